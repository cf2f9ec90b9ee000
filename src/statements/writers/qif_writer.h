#pragma once

// The QIF writer: the lines of one account header, one account list or one
// transaction record, shaped for a target application chosen by its
// position in the QIF target list. Options are module-wide. The reading
// side of the format is TQIFParser (readers/qif_reader.h); of its options
// only the field remap codes belong to reading.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace ledgrove {

class TParsedAccount;
class TParsedTransaction;

// Builds the target list on its first call; copies it into `list` when given.
void BuildQIFTargetList(QStringList* list = nullptr);

class TQIFWriter {
public:
    TQIFWriter() = delete;

    // The QIF type text ("Bank", "CCard", ..., "Oth A", "Oth L") of the raw
    // type, or of the default type when the raw type is empty.
    static QString QIFAccountType(const QString& RawAccountType, const QString& DefaultAccountType);
    // Replaces QIFLines with the account header lines.
    static QStringList& QIFAccountInfo(const TParsedAccount* A, QStringList& QIFLines,
                                       const QString& DefaultAccountType,
                                       const QString& DefaultAccountLabel, std::uint8_t QIFTarget);
    // Inserts the account list block at the top of QIFLines.
    static QStringList& QIFAccountListInfo(const QList<const TParsedAccount*>& AccList,
                                           QStringList& QIFLines, const QString& DefaultAccountType,
                                           const QString& DefaultAccountLabel);
    // Replaces QIFLines with the record of T. T's reference loses every "+".
    static QStringList& TransactionToQIF(TParsedTransaction* T, QStringList& QIFLines,
                                         const QString& QIFNumberFormat,
                                         const QString& QIFSharesFormat, bool AlwaysMarkCleared,
                                         std::uint8_t QIFTarget);
    // Appends the code and the value when the value is not empty; control
    // characters in the value become blanks, so it never starts a line.
    static void TransactionItemToQIF(QStringList& QIFLines, const QString& QIFType,
                                     const QString& QIFValue);
    // "*" -> "-", "!" -> ".", "'" -> " ".
    static QString Cleanup(const QString& s);
    static QString GetInvestmentAction(const QString& RawAction);

    static void SetDateFormat(const QString& value);
    static void SetLimitMemo(bool value);
    static void SetLimitCategory(bool value);
    static void SetPassTransactionID(bool value);

    // Writes the lines as UTF-8 without byte-order mark, atomically.
    // Throws ledgrove::Error.
    static void SaveToFile(const QStringList& QIFLines, const QString& path);
};

// Every option back to its start value (tests).
void resetQIFWriterOptions();

}  // namespace ledgrove
