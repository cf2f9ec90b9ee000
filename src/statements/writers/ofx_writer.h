#pragma once

// The OFX writer: appends the lines of an OFX 1.02 document in SGML form,
// one building block per call, shaped by module-wide options for a chosen
// target application. A caller assembles a document in this order:
// AddOFXHeader; per group of accounts of one kind AddAccountTypeHeader, per
// account AddAccountHeader, its transactions (AddTransaction, or in
// investment accounts AddInvestmentTransaction / AddInvestmentBankTransaction)
// and AddAccountFooter, then AddAccountTypeFooter; OFXSecurities when
// securities exist; AddOFXFooter. SaveToFile writes the lines.
//
// The reading side of the format is TOFXParser (readers/ofx_reader.h); the
// two share no state.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/dates.h"

namespace ledgrove {

class TParsedAccount;
class TParsedTransaction;
class TSecurity;
class TSecurityRegistry;

class TOFXWriter {
public:
    TOFXWriter() = delete;

    // Document blocks; each appends to OFXLines.
    static void AddOFXHeader(QStringList& OFXLines, const QString& INTUBID = QString());
    static void AddAccountTypeHeader(QStringList& OFXLines, const TParsedAccount* A);
    static void AddAccountHeader(QStringList& OFXLines, const TParsedAccount* A);
    // Writing a split parent also sets its parts' date, payee and (when
    // empty) memo.
    static void AddTransaction(QStringList& OFXLines, TParsedTransaction* T);
    static void AddInvestmentTransaction(QStringList& OFXLines, const TParsedTransaction* T);
    static void AddInvestmentBankTransaction(QStringList& OFXLines, TParsedTransaction* T);
    static void AddAccountFooter(QStringList& OFXLines, const TParsedAccount* A);
    static void AddAccountTypeFooter(QStringList& OFXLines, const TParsedAccount* A);
    static void OFXSecurities(QStringList& OFXLines, const QList<const TSecurity*>& LSecurities);
    static void OFXSecurities(QStringList& OFXLines, const TSecurityRegistry& LSecurities);
    static void AddOFXFooter(QStringList& OFXLines);

    // One element line: tag and trimmed value, closed when CloseThisTag or
    // the CloseAllTags option holds; nothing for an empty value. The value
    // is plain text: control characters become blanks and "&", "<", ">"
    // entities.
    static void AddOFXTag(QStringList& OFXLines, const QString& OFXTag, const QString& value,
                          bool CloseThisTag);
    static void TransactionItemToOFX(QStringList& OFXLines, const QString& OFXType,
                                     const QString& OFXValue);

    // Date text with the zone suffix the target wants; an empty format means
    // the full date-time form.
    static QString OFXDateToStr(platform::DateTime d, const QString& ADateFormat = QString());
    static QString OFXDateToStrShort(platform::DateTime d);
    static QString GetInvestmentAction(const QString& RawAction);
    static QString NormalizeASCII(const QString& s);

    // Choice lists; filling records each entry's position in `list`.
    static void FillOFXVersions(QStringList& list);
    static void FillQFXVersions(QStringList& list);
    static void FillOFXEncoding(QStringList& list);

    static QString GetDefaultAccountID();
    static QString GetDefaultAccountType();
    static QString GetDefaultBankID();
    static QString GetDefaultCurrency();

    static void SetOFXVersion(std::int32_t position);
    static void SetQFXVersion(std::int32_t position);
    static void SetEncoding(const QString& value);
    static void SetAddDescriptionToPayee(bool value);
    static void SetSwitchPayeeDescription(bool value);
    static void SetPayeeMemoDuplicate(bool value);
    static void SetNonNumericChecks(bool value);
    static void SetCloseAllTags(bool value);
    static void SetGenerateUniqueReference(bool value);
    static void SetDeterministicReference(bool value);
    static void SetKeepAsInSource(bool value);
    static void MakeSplitTransactionsSeparate(bool value);
    // The flag has no effect; the limit cuts memos.
    static void SetLimitMemo(bool value, std::int32_t limit);
    static void SetForceCurrency(bool value, const QString& currency);
    static void SetDefaultAccountID(const QString& value);
    static void SetDefaultBankID(const QString& value);
    static void SetDefaultAccountType(const QString& value);
    static void SetDefaultCurrency(const QString& value);
    static void SetBranchID(const QString& value);

    // Writes the lines atomically in the encoding the option names: UTF-8
    // for "UTF8"/"Unicode", code page 1250 for "Polish", 1255 for "Hebrew",
    // 932 for "Japanese", else 1252. Throws ledgrove::Error.
    static void SaveToFile(const QStringList& OFXLines, const QString& path);
};

// Every option, the id sequence and the list positions back to their start
// values (tests).
void resetOFXWriterOptions();

}  // namespace ledgrove
