/*
 * Builds an OFX 1.02 SGML document as a list of text lines, one block per call, and writes it in
 * the chosen code page. All behaviour comes from one function-local static Options that the
 * setters fill and every block reads. Target checks compare the selected list position with the
 * positions that FillOFXVersions and FillQFXVersions record, so those lists must be filled before
 * the target tests can match. Each bank transaction passes through writeTransaction, which expands
 * split parents, derives payee and memo, cuts and folds them, and picks a FITID. Every element
 * value goes through AddOFXTag or addElementAlways, which flatten and escape it.
 */
#include "statements/writers/ofx_writer.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <optional>

#include "framework/util/utils_cmd.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/numbers.h"
#include "platform/picture_format.h"
#include "platform/text.h"
#include "statements/model/parsed_account.h"
#include "statements/model/parsed_transaction.h"
#include "statements/model/security_registry.h"
#include "statements/text/payee_cleaner.h"
#include "statements/writers/ascii_fold.h"
#include "statements/writers/statement_lines_file.h"

namespace ledgrove {

namespace {

using platform::copy;
using platform::trim;

// The enumerators index both kOfxTargetNames and Options::ofxPositions, so their order must match
// the names and OfxTargetCount must stay last.
enum OfxTarget {
    RegularOFX,
    QBOnline,
    YNAB,
    IBank,
    Ariett,
    MSMoney99,
    GoDaddyOutright,
    PeachTree,
    DominioContabil,
    Xero,
    SimplyAccounting,
    OfxTargetCount
};
// Same indexing rule for kQfxTargetNames and Options::qfxPositions.
enum QfxTarget {
    Quicken2017,
    Quicken2016,
    Quicken2015,
    Quicken2014,
    QfxYNAB,
    RegularQFX,
    QfxTargetCount
};
// These names are the texts AddOFXHeader and SaveToFile compare against; those two also accept
// "Unicode", which the list lacks.
constexpr int EncodingCount = 5;

// FillOFXVersions reads these as UTF-8, so non-ASCII names must be stored as UTF-8 bytes.
const char* const kOfxTargetNames[OfxTargetCount] = {"Regular OFX",
                                                     "QB Online",
                                                     "YNAB",
                                                     "iBank",
                                                     "Ariett",
                                                     "MS Money 99",
                                                     "GoDaddy Outright",
                                                     "PeachTree",
                                                     ("Dom\xc3\xadnio Cont\xc3\xa1"
                                                      "bil"),
                                                     "Xero",
                                                     "Simply Accounting"};
const char* const kQfxTargetNames[QfxTargetCount] = {
    "Quicken 2017", "Quicken 2016", "Quicken 2015", "Quicken 2014", "YNAB", "As regular QFX"};
const char* const kEncodingNames[EncodingCount] = {"Western", "UTF8", "Polish", "Hebrew",
                                                   "Japanese"};

// The field initialisers are the start values that resetOFXWriterOptions restores.
struct Options {
    // Maximum memo length in characters, applied after trimming.
    std::int32_t memoLimit = 255;
    std::int32_t ofxTarget = 0;
    std::int32_t qfxTarget = -3;
    QString encoding = QStringLiteral("Western");
    bool addDescriptionToPayee = false;
    bool switchPayeeDescription = false;
    bool payeeMemoDuplicate = true;
    bool nonNumericChecks = true;
    bool closeAllTags = false;
    // When set, the statement's own reference is ignored and a FITID is always generated.
    bool generateUniqueReference = false;
    // Chooses a hash of date, amount and payee over a time stamp when a FITID must be generated,
    // so a re-export yields the same id.
    bool deterministicReference = false;
    bool keepAsInSource = false;
    bool forceCurrency = false;
    bool makeSplitTransactionsSeparate = true;
    QString defaultAccountID = QStringLiteral("1");
    QString defaultBankID = QStringLiteral("1");
    QString defaultCurrency = QStringLiteral("USD");
    QString branchID;
    QString defaultAccountType = QStringLiteral("CHECKING");
    // Counter behind nextId. Only a reset clears it, so generated FITIDs within one run differ
    // even when the time stamp repeats.
    std::int64_t idSequence = 0;
    // Positions in the caller's choice lists; unset positions match nothing.
    std::optional<std::int32_t> ofxPositions[OfxTargetCount] = {0};
    std::optional<std::int32_t> qfxPositions[QfxTargetCount];
};

Options& options()
{
    static Options o;
    return o;
}

// True only when a position was recorded for t and equals the selected one. Example: a list
// already holding two entries is filled, Xero (index 9) is recorded at 11, and SetOFXVersion(11)
// selects it.
bool isOfxTarget(OfxTarget t)
{
    const auto& p = options().ofxPositions[t];
    return p && *p == options().ofxTarget;
}

bool isQfxTarget(QfxTarget t)
{
    const auto& p = options().qfxPositions[t];
    return p && *p == options().qfxTarget;
}

bool isWestern()
{
    // An exact, case-sensitive match; only "Western" turns on ASCII folding.
    return options().encoding == QLatin1String("Western");
}

QString tag(const char* t)
{
    return QString::fromLatin1(t);
}

QString money(double v)
{
    return platform::formatFloat(QStringLiteral("0.00;-0.00"), v);
}

QString units(double v)
{
    return platform::formatFloat(QStringLiteral("0.0000;-0.0000"), v);
}

// The account's kind: its type code, or that of the default type text.
std::uint8_t accountKind(const TParsedAccount* A)
{
    // A null account or a type code of 0 falls back to the type named by the default type text.
    const std::uint8_t code = A ? A->AccountType() : 0;
    if (code != 0) return code;
    return TParsedAccount::GetAccountType(options().defaultAccountType);
}

struct KindTags {
    const char* messageSet;
    const char* response;
    const char* statement;
    const char* accountBlock;
    const char* transactionList;
};

// Code 2 selects the credit-card element names and 4 the investment ones; every other code, 0
// included, gets the bank names.
KindTags kindTags(std::uint8_t kind)
{
    if (kind == 2)
        return {"CREDITCARDMSGSRSV1", "CCSTMTTRNRS", "CCSTMTRS", "CCACCTFROM", "BANKTRANLIST"};
    if (kind == 4)
        return {"INVSTMTMSGSRSV1", "INVSTMTTRNRS", "INVSTMTRS", "INVACCTFROM", "INVTRANLIST"};
    return {"BANKMSGSRSV1", "STMTTRNRS", "STMTRS", "BANKACCTFROM", "BANKTRANLIST"};
}

QString openTag(const char* name)
{
    return QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>');
}

QString endTag(const char* name)
{
    return QLatin1String("</") + QLatin1String(name) + QLatin1Char('>');
}

// A value as SGML text: "&", "<" and ">" as entities, so a statement's
// text can neither open an element nor start an entity of its own.
QString escapeText(const QString& s)
{
    QString r = s;
    r.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return r;
}

// An element written whatever its value (closed with CloseAllTags).
void addElementAlways(QStringList& lines, const QString& t, const QString& value)
{
    // The closing tag is t without its first character, so "<UNIQUEID>" closes as "</UNIQUEID>".
    // Unlike AddOFXTag, this writes even an empty value.
    QString line = t + escapeText(OneLineText(value));
    if (options().closeAllTags) line += QLatin1String("</") + t.mid(1);
    lines << line;
}

// "<br>" goes first in any case so no "br" text is left. Stray brackets then go but inner text
// stays: "<b>Shop</b>" becomes "bShop/b".
QString removeMarkup(const QString& s)
{
    static const QRegularExpression br(QStringLiteral("<br>"),
                                       QRegularExpression::CaseInsensitiveOption);
    QString r = s;
    r.remove(br);
    r.remove(QLatin1Char('>'));
    r.remove(QLatin1Char('<'));
    return r;
}

QString zoneSuffix()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Integer division truncates toward zero: +5:30 gives 19800/3600 = 5, "[5]". Offsets are
    // capped at +12; negative ones are not capped.
    int hours = now.isValid() ? now.offsetFromUtc() / 3600 : 0;
    if (hours > 12) hours = 12;
    return QStringLiteral("[%1]").arg(hours);
}

QString nextId()
{
    // Pre-increment, so the first generated id is "1".
    return QString::number(++options().idSequence);
}

bool isCheck(const TParsedTransaction* T)
{
    const QString& num = T->CheckNum();
    // Credit-card accounts never have checks. Otherwise any non-empty number counts when
    // nonNumericChecks is set; without it the number must parse to non-zero, so "A12" and "0" do
    // not count.
    if (num.isEmpty() || accountKind(T->Account()) == 2) return false;
    if (options().nonNumericChecks) return true;
    return platform::strToIntDef(num, 0) != 0;
}

void writeTransaction(QStringList& lines, TParsedTransaction* T)
{
    Options& o = options();
    // The parent writes no STMTTRN of its own. Each part is changed in place to take the parent's
    // date and payee, and an empty part memo becomes category plus parent memo, e.g. "Food -
    // Weekly".
    if (T->SplitParent() && o.makeSplitTransactionsSeparate) {
        const QList<TParsedTransaction*> parts = T->Split();
        for (TParsedTransaction* part : parts) {
            part->SetDate(T->Date());
            part->SetPayee(T->Payee());
            if (part->Memo().isEmpty()) {
                part->SetMemo(part->RawCategory().isEmpty()
                                  ? T->Memo()
                                  : part->RawCategory() + QStringLiteral(" - ") + T->Memo());
            }
            // A part that is a split parent itself has a split amount of 0,
            // so this never recurses further than one level.
            if (part->SplitAmount() != 0) writeTransaction(lines, part);
        }
        return;
    }
    // A split part is written with its share, not the full amount.
    const double amount = T->SplitPart() ? T->SplitAmount() : T->Amount();
    lines << tag("<STMTTRN>");
    const bool check = isCheck(T);
    QString type;
    // An amount of zero is not a credit, so it becomes CHECK or DEBIT. Xero never gets CHECK.
    if (amount > 0)
        type = QStringLiteral("CREDIT");
    else if (check && !isOfxTarget(Xero))
        type = QStringLiteral("CHECK");
    else
        type = QStringLiteral("DEBIT");
    TOFXWriter::TransactionItemToOFX(lines, tag("<TRNTYPE>"), type);
    // Computed once because the deterministic FITID hashes exactly the texts written to DTPOSTED
    // and TRNAMT.
    const QString dateText = TOFXWriter::OFXDateToStr(T->Date());
    const QString amountText = money(amount);
    TOFXWriter::TransactionItemToOFX(lines, tag("<DTPOSTED>"), dateText);
    TOFXWriter::TransactionItemToOFX(lines, tag("<TRNAMT>"), amountText);

    QString p = removeMarkup(T->Payee());
    QString m = removeMarkup(T->Memo());
    // Under "Western", payee and memo are cut and folded before being swapped or joined, so a
    // combined payee is built from folded parts.
    if (isWestern()) {
        p = TOFXWriter::NormalizeASCII(copy(trim(p), 1, 255));
        m = TOFXWriter::NormalizeASCII(copy(trim(m), 1, 255));
    }
    if (o.switchPayeeDescription) std::swap(p, m);
    if (o.addDescriptionToPayee) p = p + QLatin1Char(' ') + m;
    // Both empty gives "CHECK n" or "No Payee". For non-checks a lone payee is copied to the memo,
    // and a lone memo yields the payee through CleanPayee.
    if (o.payeeMemoDuplicate) {
        if (p.isEmpty() && m.isEmpty())
            p = check ? QStringLiteral("CHECK ") + T->CheckNum() : QStringLiteral("No Payee");
        else if (!p.isEmpty() && m.isEmpty() && !check)
            m = p;
        else if (p.isEmpty() && !m.isEmpty() && !check)
            p = CleanPayee(m);
    }
    // The payee is limited to 32 characters, or 255 for either YNAB target. '&' is replaced after
    // the cut, so NAME and MEMO never carry an &amp; entity.
    const int payeeLimit = isQfxTarget(QfxYNAB) || isOfxTarget(YNAB) ? 255 : 32;
    p = TOFXWriter::NormalizeASCII(copy(trim(p), 1, payeeLimit))
            .replace(QLatin1Char('&'), QLatin1Char(' '));
    m = TOFXWriter::NormalizeASCII(copy(trim(m), 1, o.memoLimit))
            .replace(QLatin1Char('&'), QLatin1Char(' '));

    QString fitid;
    // Priority: the statement's reference, then the hash of date text, amount text and the first
    // 30 payee characters in upper case, then the current time to milliseconds plus the sequence
    // number.
    if (!T->Reference().isEmpty() && !o.generateUniqueReference)
        fitid = T->Reference();
    else if (o.deterministicReference)
        fitid = QLatin1Char('R') +
                FNV1aHash(dateText + amountText + platform::upperText(copy(p, 1, 30)));
    else
        fitid = QLatin1Char('R') +
                platform::formatDateTime(QStringLiteral("YYYYMMDDHHNNSSZZZ"), platform::now()) +
                nextId();
    TOFXWriter::TransactionItemToOFX(lines, tag("<FITID>"), fitid);

    // For Dominio every transaction gets CHECKNUM, built from the posting date and row number.
    // Otherwise only checks get one, cut to 12 characters.
    if (isOfxTarget(DominioContabil))
        TOFXWriter::TransactionItemToOFX(
            lines, tag("<CHECKNUM>"),
            platform::formatDateTime(QStringLiteral("yyyyMMDD"), T->Date()) +
                QString::number(T->Row()));
    else if (check)
        TOFXWriter::TransactionItemToOFX(lines, tag("<CHECKNUM>"), copy(T->CheckNum(), 1, 12));

    // Dominio omits NAME when the memo already begins with the payee.
    if (!isOfxTarget(DominioContabil) || !m.startsWith(p))
        TOFXWriter::TransactionItemToOFX(lines, tag("<NAME>"), p);
    TOFXWriter::TransactionItemToOFX(lines, tag("<MEMO>"), m);
    lines << tag("</STMTTRN>");
}

}  // namespace

void resetOFXWriterOptions()
{
    // The recorded list positions are replaced too, so the choice lists must be filled again
    // before any target check can match.
    options() = Options();
}

// ---- document blocks ----

void TOFXWriter::AddOFXHeader(QStringList& OFXLines, const QString& /*INTUBID*/)
{
    // Japanese selects 932, Hebrew 1255, and UTF8 or Unicode selects UTF-8 with CSUNICODE. Every
    // other name keeps USASCII with 1252.
    const QString& enc = options().encoding;
    QString encoding = QStringLiteral("ENCODING:USASCII");
    QString charset = QStringLiteral("CHARSET:1252");
    if (enc == QLatin1String("Japanese")) {
        charset = QStringLiteral("CHARSET:932");
    } else if (enc == QLatin1String("Hebrew")) {
        charset = QStringLiteral("CHARSET:1255");
    } else if (enc == QLatin1String("Unicode") || enc == QLatin1String("UTF8")) {
        encoding = QStringLiteral("ENCODING:UTF-8");
        charset = QStringLiteral("CHARSET:CSUNICODE");
    }
    // The empty line ends the colon-separated header before the SGML body begins.
    OFXLines << QStringLiteral("OFXHEADER:100") << QStringLiteral("DATA:OFXSGML")
             << QStringLiteral("VERSION:102") << QStringLiteral("SECURITY:NONE") << encoding
             << charset << QStringLiteral("COMPRESSION:NONE") << QStringLiteral("OLDFILEUID:NONE")
             << QStringLiteral("NEWFILEUID:NONE") << QString() << tag("<OFX>")
             << tag("<SIGNONMSGSRSV1>") << tag("<SONRS>") << tag("<STATUS>");
    // Dominio drops the status MESSAGE and declares Portuguese.
    const bool dominio = isOfxTarget(DominioContabil);
    TransactionItemToOFX(OFXLines, tag("<CODE>"), QStringLiteral("0"));
    TransactionItemToOFX(OFXLines, tag("<SEVERITY>"), QStringLiteral("INFO"));
    if (!dominio) TransactionItemToOFX(OFXLines, tag("<MESSAGE>"), QStringLiteral("OK"));
    OFXLines << tag("</STATUS>");
    TransactionItemToOFX(OFXLines, tag("<DTSERVER>"), OFXDateToStr(platform::now()));
    TransactionItemToOFX(OFXLines, tag("<LANGUAGE>"),
                         dominio ? QStringLiteral("POR") : QStringLiteral("ENG"));
    OFXLines << tag("</SONRS>") << tag("</SIGNONMSGSRSV1>");
}

void TOFXWriter::AddAccountTypeHeader(QStringList& OFXLines, const TParsedAccount* A)
{
    // Header and footer each derive the tag from the account, so both must get accounts of the
    // same kind for the tags to pair.
    OFXLines << openTag(kindTags(accountKind(A)).messageSet);
}

void TOFXWriter::AddAccountTypeFooter(QStringList& OFXLines, const TParsedAccount* A)
{
    OFXLines << endTag(kindTags(accountKind(A)).messageSet);
}

void TOFXWriter::AddAccountHeader(QStringList& OFXLines, const TParsedAccount* A)
{
    // Writes nothing for a null account. The transaction list opened at the end stays open until
    // AddAccountFooter closes it.
    if (!A) return;
    const Options& o = options();
    const std::uint8_t kind = accountKind(A);
    const KindTags k = kindTags(kind);
    OFXLines << openTag(k.response);
    TransactionItemToOFX(OFXLines, tag("<TRNUID>"), QStringLiteral("0"));
    OFXLines << tag("<STATUS>");
    TransactionItemToOFX(OFXLines, tag("<CODE>"), QStringLiteral("0"));
    TransactionItemToOFX(OFXLines, tag("<SEVERITY>"), QStringLiteral("INFO"));
    if (!isOfxTarget(DominioContabil))
        TransactionItemToOFX(OFXLines, tag("<MESSAGE>"), QStringLiteral("OK"));
    OFXLines << tag("</STATUS>") << openTag(k.statement);
    if (kind == 4) TransactionItemToOFX(OFXLines, tag("<DTASOF>"), OFXDateToStr(A->MaxDate()));
    // The default currency is used when the account has none or when forcing is on.
    const QString currency =
        A->Currency().isEmpty() || o.forceCurrency ? o.defaultCurrency : A->Currency();
    TransactionItemToOFX(OFXLines, tag("<CURDEF>"), currency);
    OFXLines << openTag(k.accountBlock);
    const bool bank = kind != 2 && kind != 4;
    if (kind == 4) TransactionItemToOFX(OFXLines, tag("<BROKERID>"), QStringLiteral("1"));
    if (bank) {
        // The account's own bank ID is used only with keepAsInSource and when it is non-empty.
        const QString bankId =
            !A->BankID().isEmpty() && o.keepAsInSource ? A->BankID() : o.defaultBankID;
        TransactionItemToOFX(OFXLines, tag("<BANKID>"), trim(bankId));
        // An empty branch ID writes no element, since AddOFXTag skips empty values.
        TransactionItemToOFX(OFXLines, tag("<BRANCHID>"), o.branchID);
    }
    // Precedence is target ID, then account ID, then the default; dashes are removed, so "12-345"
    // becomes "12345".
    QString accountId = trim(A->TargetAccountID());
    if (accountId.isEmpty()) accountId = trim(A->AccountID());
    if (accountId.isEmpty()) accountId = o.defaultAccountID;
    TransactionItemToOFX(OFXLines, tag("<ACCTID>"), accountId.remove(QLatin1Char('-')));
    if (bank) {
        QString type;
        // This switches on the raw code, not accountKind: 0 writes the default type text verbatim,
        // and any code other than 7, 8 or 0 writes CHECKING.
        switch (A->AccountType()) {
            case 7:
                type = QStringLiteral("CREDITLINE");
                break;
            case 8:
                type = QStringLiteral("SAVINGS");
                break;
            case 0:
                type = o.defaultAccountType;
                break;
            default:
                type = QStringLiteral("CHECKING");
                break;
        }
        TransactionItemToOFX(OFXLines, tag("<ACCTTYPE>"), type);
    }
    OFXLines << endTag(k.accountBlock) << openTag(k.transactionList);
    TransactionItemToOFX(OFXLines, tag("<DTSTART>"), OFXDateToStr(A->MinDate()));
    TransactionItemToOFX(OFXLines, tag("<DTEND>"), OFXDateToStr(A->MaxDate()));
}

void TOFXWriter::AddAccountFooter(QStringList& OFXLines, const TParsedAccount* A)
{
    if (!A) return;
    const std::uint8_t kind = accountKind(A);
    const KindTags k = kindTags(kind);
    OFXLines << endTag(k.transactionList);
    // Investment statements get no ledger balance; their DTASOF was written in the header.
    if (kind != 4) {
        OFXLines << tag("<LEDGERBAL>");
        TransactionItemToOFX(OFXLines, tag("<BALAMT>"), money(A->Balance()));
        TransactionItemToOFX(OFXLines, tag("<DTASOF>"), OFXDateToStr(A->MaxDate()));
        OFXLines << tag("</LEDGERBAL>");
    }
    OFXLines << endTag(k.statement) << endTag(k.response);
}

void TOFXWriter::AddTransaction(QStringList& OFXLines, TParsedTransaction* T)
{
    if (T) writeTransaction(OFXLines, T);
}

void TOFXWriter::AddInvestmentTransaction(QStringList& OFXLines, const TParsedTransaction* T)
{
    if (!T) return;
    QString action = GetInvestmentAction(T->InvestmentAction());
    const bool buyOrSell = action == QLatin1String("BUY") || action == QLatin1String("SELL");
    if (!buyOrSell) {
        // Actions other than BUY or SELL take their direction from the sign of the quantity, and a
        // zero quantity writes nothing.
        if (T->Quantity() == 0) return;
        action = T->Quantity() < 0 ? QStringLiteral("SELL") : QStringLiteral("BUY");
    }
    const bool buy = action == QLatin1String("BUY");
    OFXLines << (buy ? tag("<BUYMF>") : tag("<SELLMF>"))
             << (buy ? tag("<INVBUY>") : tag("<INVSELL>")) << tag("<INVTRAN>");
    // Unlike writeTransaction, the time stamp comes from the transaction date without
    // milliseconds, and no hashed form is offered.
    const QString fitid =
        T->Reference().isEmpty() || options().generateUniqueReference
            ? QLatin1Char('R') +
                  platform::formatDateTime(QStringLiteral("YYYYMMDDHHNNSS"), T->Date()) + nextId()
            : T->Reference();
    TransactionItemToOFX(OFXLines, tag("<FITID>"), fitid);
    const QString date = OFXDateToStr(T->Date());
    TransactionItemToOFX(OFXLines, tag("<DTTRADE>"), date);
    TransactionItemToOFX(OFXLines, tag("<DTSETTLE>"), date);
    OFXLines << tag("</INVTRAN>") << tag("<SECID>");
    TransactionItemToOFX(OFXLines, tag("<UNIQUEID>"), T->SecurityID());
    TransactionItemToOFX(OFXLines, tag("<UNIQUEIDTYPE>"), T->SecurityType());
    OFXLines << tag("</SECID>");
    const double quantity = std::fabs(T->Quantity());
    const double amount = std::fabs(T->Amount());
    // Signs are set from the action, not the source: selling 10 units for 500 writes UNITS
    // -10.0000 and TOTAL 500.00; a buy writes positive units and a negative total.
    TransactionItemToOFX(OFXLines, tag("<UNITS>"), units(buy ? quantity : -quantity));
    TransactionItemToOFX(OFXLines, tag("<UNITPRICE>"), units(std::fabs(T->Price())));
    TransactionItemToOFX(OFXLines, tag("<COMMISSION>"), money(std::fabs(T->Commission())));
    TransactionItemToOFX(OFXLines, tag("<TOTAL>"), money(buy ? -amount : amount));
    TransactionItemToOFX(OFXLines, tag("<SUBACCTSEC>"), QStringLiteral("CASH"));
    TransactionItemToOFX(OFXLines, tag("<SUBACCTFUND>"), QStringLiteral("CASH"));
    if (buy)
        OFXLines << tag("</INVBUY>") << tag("<BUYTYPE>BUY</BUYTYPE>") << tag("</BUYMF>");
    else
        OFXLines << tag("</INVSELL>") << tag("<SELLTYPE>SELL</SELLTYPE>") << tag("</SELLMF>");
}

void TOFXWriter::AddInvestmentBankTransaction(QStringList& OFXLines, TParsedTransaction* T)
{
    // Zero amounts are skipped. Since writeTransaction may expand a split, the wrapper can enclose
    // several STMTTRN blocks.
    if (!T || T->Amount() == 0) return;
    OFXLines << tag("<INVBANKTRAN>");
    writeTransaction(OFXLines, T);
    OFXLines << tag("<SUBACCTFUND>CASH</SUBACCTFUND>") << tag("</INVBANKTRAN>");
}

void TOFXWriter::OFXSecurities(QStringList& OFXLines, const QList<const TSecurity*>& LSecurities)
{
    OFXLines << tag("<SECLISTMSGSRSV1>") << tag("<SECLIST>");
    for (const TSecurity* s : LSecurities) {
        // Null entries are skipped. Identifier, type, name and MFTYPE are written even when empty,
        // while an empty ticker is dropped.
        if (!s) continue;
        OFXLines << tag("<MFINFO>") << tag("<SECINFO>") << tag("<SECID>");
        addElementAlways(OFXLines, tag("<UNIQUEID>"), s->ID);
        addElementAlways(OFXLines, tag("<UNIQUEIDTYPE>"), s->TypeID);
        OFXLines << tag("</SECID>");
        // The name stays text: the file's encoding writes its bytes, so it is
        // never encoded twice.
        addElementAlways(OFXLines, tag("<SECNAME>"), copy(s->Name, 1, 255));
        TransactionItemToOFX(OFXLines, tag("<TICKER>"), s->Ticker);
        OFXLines << tag("</SECINFO>");
        addElementAlways(OFXLines, tag("<MFTYPE>"), QStringLiteral("OTHER"));
        OFXLines << tag("</MFINFO>");
    }
    OFXLines << tag("</SECLIST>") << tag("</SECLISTMSGSRSV1>");
}

void TOFXWriter::OFXSecurities(QStringList& OFXLines, const TSecurityRegistry& LSecurities)
{
    QList<const TSecurity*> list;
    // Collects the registry's pointers in order so both overloads share one writer.
    for (int i = 0; i < LSecurities.count(); ++i) list << LSecurities.at(i);
    OFXSecurities(OFXLines, list);
}

void TOFXWriter::AddOFXFooter(QStringList& OFXLines)
{
    OFXLines << tag("</OFX>");
}

// ---- elements and texts ----

void TOFXWriter::AddOFXTag(QStringList& OFXLines, const QString& OFXTag, const QString& value,
                           bool CloseThisTag)
{
    // A whitespace-only value writes nothing. The closing tag comes from removing every '<' from
    // the tag, so "<MEMO>" closes as "</MEMO>".
    const QString v = trim(OneLineText(value));
    if (v.isEmpty()) return;
    QString line = OFXTag + escapeText(v);
    if (CloseThisTag || options().closeAllTags)
        line += QLatin1String("</") + platform::replaceText(OFXTag, QStringLiteral("<"), QString());
    OFXLines << line;
}

void TOFXWriter::TransactionItemToOFX(QStringList& OFXLines, const QString& OFXType,
                                      const QString& OFXValue)
{
    AddOFXTag(OFXLines, OFXType, OFXValue, false);
}

QString TOFXWriter::OFXDateToStr(platform::DateTime d, const QString& ADateFormat)
{
    const QString defaultFormat = QStringLiteral("yyyyMMDDHHNNSS'.000'");
    QString format = ADateFormat.isEmpty() ? defaultFormat : ADateFormat;
    // The target's format overrides the caller's, so OFXDateToStrShort also gives PeachTree's or
    // MS Money's form under those targets.
    if (isOfxTarget(PeachTree))
        format = QStringLiteral("yyyyMMDD");
    else if (isOfxTarget(MSMoney99) || isOfxTarget(DominioContabil))
        format = QStringLiteral("YYYYMMDDHHNNSS");
    QString suffix;
    // Only targets that get the zone suffix replace a zero date with now; PeachTree and MS Money
    // 99 format the given value as it is.
    if (!isOfxTarget(PeachTree) && !isOfxTarget(MSMoney99)) {
        if (d == 0) d = platform::now();
        suffix = zoneSuffix();
    }
    try {
        return platform::formatDateTime(format, d) + suffix;
    } catch (const Error&) {
        // If formatting throws, the current time in the default form is written instead, still
        // with the suffix.
        return platform::formatDateTime(defaultFormat, platform::now()) + suffix;
    }
}

QString TOFXWriter::OFXDateToStrShort(platform::DateTime d)
{
    return OFXDateToStr(d, QStringLiteral("YYYYMMDD"));
}

QString TOFXWriter::GetInvestmentAction(const QString& RawAction)
{
    // Any trimmed, upper-cased action beginning with BUY or SELL collapses to that word, e.g. "
    // buy shares" gives "BUY"; others come back upper-cased.
    const QString s = platform::upperText(trim(RawAction));
    if (s.startsWith(QLatin1String("BUY"))) return QStringLiteral("BUY");
    if (s.startsWith(QLatin1String("SELL"))) return QStringLiteral("SELL");
    return s;
}

QString TOFXWriter::NormalizeASCII(const QString& s)
{
    return isWestern() ? FoldToAscii(s) : s;
}

// ---- lists ----

void TOFXWriter::FillOFXVersions(QStringList& list)
{
    for (int i = 0; i < OfxTargetCount; ++i) {
        // Each position is the list size before appending, so entries already in the list shift
        // it. Filling again overwrites the earlier positions.
        options().ofxPositions[i] = static_cast<std::int32_t>(list.size());
        list << QString::fromUtf8(kOfxTargetNames[i]);
    }
}

void TOFXWriter::FillQFXVersions(QStringList& list)
{
    for (int i = 0; i < QfxTargetCount; ++i) {
        options().qfxPositions[i] = static_cast<std::int32_t>(list.size());
        list << QString::fromUtf8(kQfxTargetNames[i]);
    }
}

void TOFXWriter::FillOFXEncoding(QStringList& list)
{
    // Records no positions; SetEncoding takes the name text itself.
    for (const char* name : kEncodingNames) list << QString::fromLatin1(name);
}

// ---- option values ----

QString TOFXWriter::GetDefaultAccountID()
{
    return options().defaultAccountID;
}
QString TOFXWriter::GetDefaultAccountType()
{
    return options().defaultAccountType;
}
QString TOFXWriter::GetDefaultBankID()
{
    return options().defaultBankID;
}
QString TOFXWriter::GetDefaultCurrency()
{
    return options().defaultCurrency;
}

void TOFXWriter::SetOFXVersion(std::int32_t position)
{
    options().ofxTarget = position;
}
void TOFXWriter::SetQFXVersion(std::int32_t position)
{
    options().qfxTarget = position;
}
void TOFXWriter::SetEncoding(const QString& value)
{
    options().encoding = value;
}
void TOFXWriter::SetAddDescriptionToPayee(bool value)
{
    options().addDescriptionToPayee = value;
}
void TOFXWriter::SetSwitchPayeeDescription(bool value)
{
    options().switchPayeeDescription = value;
}
void TOFXWriter::SetPayeeMemoDuplicate(bool value)
{
    options().payeeMemoDuplicate = value;
}
void TOFXWriter::SetNonNumericChecks(bool value)
{
    options().nonNumericChecks = value;
}
void TOFXWriter::SetCloseAllTags(bool value)
{
    options().closeAllTags = value;
}
void TOFXWriter::SetGenerateUniqueReference(bool value)
{
    options().generateUniqueReference = value;
}
void TOFXWriter::SetDeterministicReference(bool value)
{
    options().deterministicReference = value;
}
void TOFXWriter::SetKeepAsInSource(bool value)
{
    options().keepAsInSource = value;
}
void TOFXWriter::MakeSplitTransactionsSeparate(bool value)
{
    options().makeSplitTransactionsSeparate = value;
}
void TOFXWriter::SetLimitMemo(bool /*value*/, std::int32_t limit)
{
    options().memoLimit = limit;
}
void TOFXWriter::SetForceCurrency(bool value, const QString& currency)
{
    // The currency becomes the default whether or not forcing is switched on.
    options().forceCurrency = value;
    options().defaultCurrency = currency;
}
void TOFXWriter::SetDefaultAccountID(const QString& value)
{
    const QString v = trim(value);
    // A blank value falls back to "1", the start value.
    options().defaultAccountID = v.isEmpty() ? QStringLiteral("1") : v;
}
void TOFXWriter::SetDefaultBankID(const QString& value)
{
    const QString v = trim(value);
    options().defaultBankID = v.isEmpty() ? QStringLiteral("1") : v;
}
void TOFXWriter::SetDefaultAccountType(const QString& value)
{
    // Stored untrimmed and used verbatim in ACCTTYPE and by accountKind.
    options().defaultAccountType = value;
}
void TOFXWriter::SetDefaultCurrency(const QString& value)
{
    options().defaultCurrency = value;
}
void TOFXWriter::SetBranchID(const QString& value)
{
    options().branchID = trim(value);
}

void TOFXWriter::SaveToFile(const QStringList& OFXLines, const QString& path)
{
    const QString& enc = options().encoding;
    QByteArray name = "windows-1252";
    // Names are compared exactly; any unlisted name is written as windows-1252.
    if (enc == QLatin1String("UTF8") || enc == QLatin1String("Unicode"))
        name = "UTF-8";
    else if (enc == QLatin1String("Polish"))
        name = "windows-1250";  // 1252 would turn most Polish letters into "?"
    else if (enc == QLatin1String("Hebrew"))
        name = "windows-1255";
    else if (enc == QLatin1String("Japanese"))
        name = "Shift_JIS";
    SaveStatementLines(OFXLines, path, name);
}

}  // namespace ledgrove
