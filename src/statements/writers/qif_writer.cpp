/*
 * Turns parsed accounts and transactions into QIF text lines, shaped by a target application
 * picked by its index into kTargets, which is also its position in the list BuildQIFTargetList
 * hands out. The target decides four things: whether an account header block is written, which
 * fixed date pattern applies (or the date-format option when it has none), whether records carry a
 * cleared line, and, for target 9, that numbers keep the locale's decimal separator. The
 * TQIFWriter setters write one function-local static Options that every later call reads, until
 * resetQIFWriterOptions restores the defaults. QIFAccountListInfo prepends its block to lines
 * already built. SaveToFile then writes the finished list as UTF-8 with CR LF after each line.
 */
#include "statements/writers/qif_writer.h"

#include <cmath>

#include "platform/format_settings.h"
#include "platform/picture_format.h"
#include "platform/text.h"
#include "statements/model/parsed_account.h"
#include "statements/model/parsed_transaction.h"
#include "statements/writers/statement_lines_file.h"

namespace ledgrove {

namespace {

using platform::copy;
using platform::trim;

// Whether a target gets the !ACCOUNT block before the !Type line: for every account, only for
// accounts whose QIF type is Invst, or never.
enum class Header { Always, InvestmentOnly, None };

// One row per target application; its index in kTargets is the QIFTarget number callers pass to
// the writers.
struct Target {
    const char* name;
    const char* datePattern;  // null: the date-format option
    Header header;
    // false drops the C line from every record of this target, whatever AlwaysMarkCleared says.
    bool clearedLine;
};

// Index into kTargets of the only target whose numbers keep the locale's decimal and grouping
// separators in TransactionToQIF.
constexpr int OldMSMoneyNonUS = 9;

// The row order fixes the QIFTarget numbers, so inserting or moving a row renumbers every later
// target for callers and shifts what OldMSMoneyNonUS points at.
constexpr Target kTargets[] = {
    {"Quicken 2017 for PC", "MM/DD'YYYY", Header::Always, true},
    {"Quicken 2015-16 for PC", "MM/DD'YYYY", Header::InvestmentOnly, true},
    {"Quicken 2014 or earlier", "MM/DD'YYYY", Header::Always, true},
    {"Quicken 2007 for Mac", "MM/DD'YYYY", Header::Always, true},
    {"YNAB", nullptr, Header::None, true},
    {"MS Money or other", nullptr, Header::None, true},
    {"NetSuite", "DD/MM/YYYY", Header::None, false},
    {"MYOB", "DD/MM/YYYY", Header::None, false},
    {"AccountEdge", "DD/MM/YYYY", Header::None, false},
    {"old MS Money non US", "DD/MM/YYYY", Header::None, false},
    {"Quicken French 2015-16", "MM/DD'YYYY", Header::InvestmentOnly, true},
    {"Quicken French before 2015-16", "MM/DD'YYYY", Header::Always, true},
};
// 12 rows. Any QIFTarget at or above this count has no row; the writers then use Header::None, the
// date-format option and a C line.
constexpr int kTargetCount = int(sizeof(kTargets) / sizeof(kTargets[0]));

// limitMemo cuts payee and memo to 64 characters instead of 255, limitCategory cuts the category
// to 32 instead of 255, and passTransactionID fills an empty check number from the reference.
struct Options {
    QString dateFormat = QStringLiteral("MM/DD'YYYY");
    bool limitMemo = false;
    bool limitCategory = false;
    bool passTransactionID = false;
};

// One instance for the process, made on first use; the setters write it and TransactionToQIF reads
// it on every call, so a change affects every later record.
Options& options()
{
    static Options o;
    return o;
}

// Filled once by BuildQIFTargetList and kept for the life of the process.
QStringList& targetList()
{
    static QStringList list;
    return list;
}

// The date pattern for the picture formatter: double quotes dropped and the
// separators written as they are, whatever the locale's date separator.
QString datePicture(const QString& pattern)
{
    // Trace for "MM/DD'YYYY": M and M stay, / becomes '/', D and D stay, the apostrophe becomes
    // "'" in double quotes, and YYYY stays, giving MM'/'DD"'"YYYY.
    QString out;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('"')) continue;
        if (c == QLatin1Char('\''))
            out += QLatin1String("\"'\"");
        else if (c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/'))
            out += QLatin1Char('\'') + c + QLatin1Char('\'');
        else
            out += c;
    }
    return out;
}

QString accountName(const TParsedAccount* A, const QString& DefaultAccountLabel)
{
    // The target account name wins over the account name, and both fall back to the label when
    // empty or when A is null; OneLineText keeps a name from ending the N line.
    QString name = DefaultAccountLabel;
    if (A && !A->TargetAccountName().isEmpty())
        name = A->TargetAccountName();
    else if (A && !A->AccountName().isEmpty())
        name = A->AccountName();
    return OneLineText(name);
}

QString accountTypeText(const TParsedAccount* A, const QString& DefaultAccountType)
{
    // A null account gives an empty raw type, so QIFAccountType falls back to the default type.
    return TQIFWriter::QIFAccountType(A ? A->FinalAccountType() : QString(), DefaultAccountType);
}

// "Trip, Work" -> " /Trip /Work".
QString tagPart(const QString& rawTag)
{
    // An empty tag yields nothing, so no lone blank follows the category.
    if (rawTag.isEmpty()) return QString();
    QString t = trim(rawTag);
    // A tag that already starts with / does not get a second one.
    if (!t.startsWith(QLatin1Char('/'))) t.prepend(QLatin1Char('/'));
    // ", " is replaced before the bare comma. Otherwise "Trip, Work" would come out as "/Trip /
    // Work".
    t.replace(QLatin1String(", "), QLatin1String(" /"));
    t.replace(QLatin1Char(','), QLatin1String(" /"));
    return QLatin1Char(' ') + t;
}

}  // namespace

void BuildQIFTargetList(QStringList* list)
{
    // Built only while empty, so repeated calls keep one copy in kTargets order, with positions
    // matching QIFTarget numbers.
    QStringList& targets = targetList();
    if (targets.isEmpty())
        for (const Target& t : kTargets) targets << QString::fromLatin1(t.name);
    // A null list only builds the cached list.
    if (list) *list = targets;
}

void resetQIFWriterOptions()
{
    // Assigns a default-constructed Options over the shared instance, restoring "MM/DD'YYYY" and
    // all three flags off.
    options() = Options();
}

QString TQIFWriter::QIFAccountType(const QString& RawAccountType, const QString& DefaultAccountType)
{
    // An empty raw type takes the default. A non-empty one is used as it stands, and codes outside
    // 2 to 6 all end as Bank.
    const QString raw = RawAccountType.isEmpty() ? DefaultAccountType : RawAccountType;
    // The two QIF types no word of the type table names keep their own type
    // rather than becoming "Bank".
    std::uint8_t code = TParsedAccount::GetAccountType(raw);
    // Compared after trimming, and applied after GetAccountType, so these two texts override
    // whatever code the table returned.
    if (platform::sameTextAscii(trim(raw), QLatin1String("Oth A")))
        code = 5;
    else if (platform::sameTextAscii(trim(raw), QLatin1String("Oth L")))
        code = 6;
    // Codes 2 to 6 map to CCard, Cash, Invst, Oth A and Oth L in turn; every other code falls to
    // the default branch.
    switch (code) {
        case 2:
            return QStringLiteral("CCard");
        case 3:
            return QStringLiteral("Cash");
        case 4:
            return QStringLiteral("Invst");
        case 5:
            return QStringLiteral("Oth A");
        case 6:
            return QStringLiteral("Oth L");
        default:
            return QStringLiteral("Bank");
    }
}

QStringList& TQIFWriter::QIFAccountInfo(const TParsedAccount* A, QStringList& QIFLines,
                                        const QString& DefaultAccountType,
                                        const QString& DefaultAccountLabel, std::uint8_t QIFTarget)
{
    // Starts from an empty list, so lines passed in are discarded.
    QIFLines.clear();
    const QString type = accountTypeText(A, DefaultAccountType);
    // An unknown target writes no header, only the !Type line.
    const Header header = QIFTarget < kTargetCount ? kTargets[QIFTarget].header : Header::None;
    // Example: target 1 writes the block for an Invst account only, while a Bank account there
    // gets just "!Type:Bank".
    if (header == Header::Always ||
        (header == Header::InvestmentOnly && type == QLatin1String("Invst"))) {
        QIFLines << QStringLiteral("!ACCOUNT")
                 << QLatin1Char('N') + accountName(A, DefaultAccountLabel)
                 << QLatin1Char('T') + type << QStringLiteral("^");
    }
    // Written for every target, after the header block when there is one.
    QIFLines << QStringLiteral("!Type:") + type;
    return QIFLines;
}

QStringList& TQIFWriter::QIFAccountListInfo(const QList<const TParsedAccount*>& AccList,
                                            QStringList& QIFLines,
                                            const QString& DefaultAccountType,
                                            const QString& DefaultAccountLabel)
{
    QStringList block;
    block << QStringLiteral("!OPTION:AUTOSWITCH");
    // Each account gives the same N, T and ^ lines as a header block, with the same name and type
    // fallbacks.
    for (const TParsedAccount* A : AccList) {
        block << QLatin1Char('N') + accountName(A, DefaultAccountLabel)
              << QLatin1Char('T') + accountTypeText(A, DefaultAccountType) << QStringLiteral("^");
    }
    // An empty AccList still yields the opening option line and these two.
    block << QStringLiteral("!CLEAR:AUTOSWITCH") << QStringLiteral("!OPTION:AUTOSWITCH");
    // Prepends the block: whatever QIFLines already held, such as account headers and records,
    // stays after it.
    QIFLines = block + QIFLines;
    return QIFLines;
}

QStringList& TQIFWriter::TransactionToQIF(TParsedTransaction* T, QStringList& QIFLines,
                                          const QString& QIFNumberFormat,
                                          const QString& QIFSharesFormat, bool AlwaysMarkCleared,
                                          std::uint8_t QIFTarget)
{
    // Cleared first, so a null T returns an empty list rather than the caller's old lines.
    QIFLines.clear();
    if (!T) return QIFLines;
    const Options& o = options();
    // Targets past the end of kTargets count as unknown: the date comes from the date-format
    // option and a C line is written.
    const bool known = QIFTarget < kTargetCount;

    // Numbers use "." for every target but one, without touching the
    // process-wide settings; a "." grouping would then read as a second
    // decimal point, so grouping falls back to ",".
    platform::FormatSettings fs = platform::formatSettings();
    // Target 9 keeps the locale's decimal separator and grouping as they are.
    if (QIFTarget != OldMSMoneyNonUS) {
        fs.decimalSeparator = QLatin1Char('.');
        if (fs.thousandSeparator == QLatin1Char('.')) fs.thousandSeparator = QLatin1Char(',');
    }
    const auto number = [&fs](const QString& pattern, double v) {
        return platform::formatFloat(pattern, v, fs);
    };

    // Targets with a null pattern, and unknown targets, use the date-format option set by
    // SetDateFormat.
    const QString pattern = known && kTargets[QIFTarget].datePattern
                                ? QString::fromLatin1(kTargets[QIFTarget].datePattern)
                                : o.dateFormat;
    TransactionItemToQIF(QIFLines, QStringLiteral("D"),
                         platform::formatDateTime(datePicture(pattern), T->Date(), fs));

    // The check number is captured before the reference is touched.
    QString check = T->CheckNum();
    // The '+' removal changes T itself. It runs before the fallback below, so a passed-on
    // reference never carries a '+': "A+12" becomes "A12".
    if (T->Reference().contains(QLatin1Char('+')))
        T->SetReference(QString(T->Reference()).remove(QLatin1Char('+')));
    // Only an empty check number is replaced, and only after SetPassTransactionID(true).
    if (o.passTransactionID && check.isEmpty()) check = T->Reference();

    // Normalized and upper-cased, so "Buy" and "BUYSTOCK" both become "BUY".
    QString action = platform::upperText(GetInvestmentAction(T->InvestmentAction()));
    // For a security trade the N line carries the action instead, so the check number is written
    // only when there is no security or no quantity.
    if (T->SecurityName().isEmpty() || T->Quantity() == 0)
        TransactionItemToQIF(QIFLines, QStringLiteral("N"), check);

    // True only for BUY of a named security with a non-zero quantity.
    const bool buyOfSecurity =
        !T->SecurityName().isEmpty() && T->Quantity() != 0 && action == QLatin1String("BUY");
    // Such a buy writes its amount unsigned, so -126 is formatted as 126; every other record keeps
    // the sign.
    TransactionItemToQIF(
        QIFLines, QStringLiteral("T"),
        number(QIFNumberFormat, buyOfSecurity ? std::fabs(T->Amount()) : T->Amount()));
    TransactionItemToQIF(QIFLines, QStringLiteral("A"), T->Address());

    // Payee and memo share one limit, and copy from position 1 keeps their first 64 or 255
    // characters.
    const int textLimit = o.limitMemo ? 64 : 255;
    // Cleanup replaces one character with one, so it runs before the cut without moving the limit.
    const QString payee = copy(Cleanup(T->Payee()), 1, textLimit);
    const QString memo = copy(Cleanup(T->Memo()), 1, textLimit);
    const QString category = copy(T->RawJustCategory(), 1, o.limitCategory ? 32 : 255);

    QString categoryLine;
    // A TRANSFER category writes, as L, the text after "TRANSFER FROM " or "TRANSFER TO " in the
    // payee. A payee with neither phrase leaves L empty, and no L line is written.
    if (platform::sameText(T->RawCategory(), QStringLiteral("TRANSFER"))) {
        const QString from = QStringLiteral("TRANSFER FROM ");
        const QString to = QStringLiteral("TRANSFER TO ");
        if (const int at = platform::posIgnoreCase(from, payee); at > 0)
            categoryLine = platform::copyFrom(payee, at + int(from.size()));
        else if (const int at2 = platform::posIgnoreCase(to, payee); at2 > 0)
            categoryLine = platform::copyFrom(T->Payee(), at2 + int(to.size()));
    } else {
        QString c = category;
        // Commas and periods are removed, so category "Food, Dining." becomes "Food Dining", and
        // with tag "Trip" the L value is "Food Dining /Trip".
        c.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
        // The tag part, leading blank included, is cut to 32 characters whatever limitCategory
        // says.
        categoryLine = c + copy(tagPart(T->RawTag()), 1, 32);
    }
    TransactionItemToQIF(QIFLines, QStringLiteral("L"), categoryLine);

    // AlwaysMarkCleared writes "*" in place of the transaction's own status; an empty status
    // writes no C line.
    if (!known || kTargets[QIFTarget].clearedLine)
        TransactionItemToQIF(QIFLines, QStringLiteral("C"),
                             AlwaysMarkCleared ? QStringLiteral("*") : T->Cleared());
    TransactionItemToQIF(QIFLines, QStringLiteral("F"), T->Reimbursed());

    // A security name of blanks only counts as none.
    const QString security = trim(T->SecurityName());
    if (!security.isEmpty()) {
        // Only these two actions are renamed; any other upper-cased action, such as SELL, is
        // written as it is.
        if (action == QLatin1String("BUY") &&
            platform::sameText(T->Memo(), QStringLiteral("CHANGE IN MARKET VALUE")))
            action = QStringLiteral("ReinvDiv");
        else if (action == QLatin1String("INTEREST INCOME"))
            action = QStringLiteral("INTINC");
        TransactionItemToQIF(QIFLines, QStringLiteral("Y"), security);
        TransactionItemToQIF(QIFLines, QStringLiteral("N"), action);
        // Price, quantity and commission use the shares format, not the amount format; O appears
        // only for a non-zero commission.
        TransactionItemToQIF(QIFLines, QStringLiteral("I"), number(QIFSharesFormat, T->Price()));
        TransactionItemToQIF(QIFLines, QStringLiteral("Q"), number(QIFSharesFormat, T->Quantity()));
        if (T->Commission() != 0)
            TransactionItemToQIF(QIFLines, QStringLiteral("O"),
                                 number(QIFSharesFormat, T->Commission()));
    } else if (action == QLatin1String("REMINDER")) {
        // Without a security, only a REMINDER action is written; other actions of a plain record
        // leave no N line for the action.
        TransactionItemToQIF(QIFLines, QStringLiteral("N"), action);
    }
    // M is left out when it equals the payee after both were cleaned and cut, so the same text is
    // not written twice.
    if (memo != payee) TransactionItemToQIF(QIFLines, QStringLiteral("M"), memo);
    TransactionItemToQIF(QIFLines, QStringLiteral("P"), payee);

    const QList<TParsedTransaction*> parts = T->Split();
    // Splits are written only when at least two parts have non-zero amounts, and then every part,
    // zero ones included, gets its lines. A single non-zero part among zeros writes no split at
    // all.
    int nonZero = 0;
    for (const TParsedTransaction* part : parts) nonZero += part->SplitAmount() != 0 ? 1 : 0;
    if (nonZero > 1) {
        for (const TParsedTransaction* part : parts) {
            // The memo is cut to 64 before Cleanup and the category to 40; each empty value skips
            // its line.
            TransactionItemToQIF(QIFLines, QStringLiteral("E"), Cleanup(copy(part->Memo(), 1, 64)));
            TransactionItemToQIF(QIFLines, QStringLiteral("S"),
                                 Cleanup(copy(part->RawCategory(), 1, 40)));
            TransactionItemToQIF(QIFLines, QStringLiteral("$"),
                                 number(QIFNumberFormat, part->SplitAmount()));
        }
    }
    // Every record ends with ^, even one with no other lines.
    QIFLines << QStringLiteral("^");
    return QIFLines;
}

void TQIFWriter::TransactionItemToQIF(QStringList& QIFLines, const QString& QIFType,
                                      const QString& QIFValue)
{
    if (!QIFValue.isEmpty()) QIFLines << QIFType + OneLineText(QIFValue);
}

QString TQIFWriter::Cleanup(const QString& s)
{
    QString r = s;
    r.replace(QLatin1Char('*'), QLatin1Char('-'));
    r.replace(QLatin1Char('!'), QLatin1Char('.'));
    r.replace(QLatin1Char('\''), QLatin1Char(' '));
    return r;
}

QString TQIFWriter::GetInvestmentAction(const QString& RawAction)
{
    // Trimmed and upper-cased first, so " buy " gives BUY.
    const QString s = platform::upperText(trim(RawAction));
    // Any other word starting with BUY or SELL collapses to BUY or SELL. Exactly BUYX and SELLX
    // stay, as does every other action, upper-cased.
    if (s.startsWith(QLatin1String("BUY")) && s != QLatin1String("BUYX"))
        return QStringLiteral("BUY");
    if (s.startsWith(QLatin1String("SELL")) && s != QLatin1String("SELLX"))
        return QStringLiteral("SELL");
    return s;
}

void TQIFWriter::SetDateFormat(const QString& value)
{
    // Read by later TransactionToQIF calls for targets whose row has no date pattern, and for
    // unknown targets.
    options().dateFormat = value;
}
void TQIFWriter::SetLimitMemo(bool value)
{
    options().limitMemo = value;
}
void TQIFWriter::SetLimitCategory(bool value)
{
    options().limitCategory = value;
}
void TQIFWriter::SetPassTransactionID(bool value)
{
    options().passTransactionID = value;
}

void TQIFWriter::SaveToFile(const QStringList& QIFLines, const QString& path)
{
    // Always UTF-8, whatever the target.
    SaveStatementLines(QIFLines, path, "UTF-8");
}

}  // namespace ledgrove
