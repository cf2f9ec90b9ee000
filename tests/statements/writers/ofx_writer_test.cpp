/*
 * Checks how TOFXWriter turns parsed accounts, transactions and securities into OFX lines and
 * saved files. Writer settings are set through static calls and stay in force for later calls, so
 * each table-driven case first calls resetOFXWriterOptions. Where a target version matters, the
 * test also fills the version lists again before choosing the target, so the choice resolves.
 * block() captures the lines of a single transaction. Expected current-time texts and counter ids
 * are identical across tests, so the writer sees the same clock and counter start in each test.
 */
#include "statements/writers/ofx_writer.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <functional>

#include "framework/util/utils_cmd.h"
#include "statements/writers/writer_test_support.h"
#include "support/test_env.h"

namespace ledgrove::test {
namespace {

using platform::fromYmd;

// Whole hours from UTC, capped at 12 from above only. Integer division truncates toward zero, so
// an offset of 7200 s gives [2] and -34200 s gives [-9].
QString zone()
{
    int hours = QDateTime::currentDateTime().offsetFromUtc() / 3600;
    return QStringLiteral("[%1]").arg(hours > 12 ? 12 : hours);
}

// Positions as a choice box would hold them.
enum Ofx {
    RegularOFX,
    QBOnline,
    YNAB,
    IBank,
    Ariett,
    MSMoney99,
    GoDaddy,
    PeachTree,
    Dominio,
    Xero
};
// 4 matches the place of "YNAB" in the list that FillQFXVersions produces; Quicken2017 is 0.
enum Qfx { Quicken2017, QfxYNAB = 4 };

class OfxWriterTest : public WriterTest {
protected:
    // The lists are filled and thrown away: a target picked before any list is filled matches
    // nothing, as a later test shows.
    OfxWriterTest()
    {
        QStringList ofx, qfx;
        TOFXWriter::FillOFXVersions(ofx);
        TOFXWriter::FillQFXVersions(qfx);
    }
    // Starts from an empty list, so the result holds this transaction's lines only.
    static QStringList block(TParsedTransaction* t)
    {
        QStringList lines;
        TOFXWriter::AddTransaction(lines, t);
        return lines;
    }
};

TEST_F(OfxWriterTest, DefaultBankTransaction)
{
    // With no memo, the payee goes to both NAME and MEMO and the amount gets two decimals. Without
    // a reference, FITID is taken from a counter, here at 1.
    TParsedTransaction* t = transaction(account(1), fromYmd(2017, 3, 8), -12.5, "Corner Shop");
    EXPECT_EQ(block(t),
              QStringList({"<STMTTRN>", "<TRNTYPE>DEBIT", "<DTPOSTED>20170308000000.000" + zone(),
                           "<TRNAMT>-12.50", "<FITID>R202005061530000001", "<NAME>Corner Shop",
                           "<MEMO>Corner Shop", "</STMTTRN>"}));
    // The id sequence only grows.
    EXPECT_EQ(valueOf(block(t), "<FITID>"), "R202005061530000002");

    // The option stays set, so from here on each element carries its closing tag on the same line.
    TOFXWriter::SetCloseAllTags(true);
    EXPECT_TRUE(block(t).contains("<TRNAMT>-12.50</TRNAMT>"));
}

TEST_F(OfxWriterTest, PayeeMemoCheckAndTypeRules)
{
    // Account type 1 is a bank account and 2 a card, as in AccountBlocksByKind. options runs after
    // the reset to switch on the rule under test.
    struct Case {
        const char* name;
        std::uint8_t accountType;
        const char* payee;
        const char* memo;
        const char* check;
        double amount;
        std::function<void()> options;
        const char* trnType;
        const char* namePart;  // null: no NAME line
        const char* memoPart;  // null: no MEMO line
        const char* checkNum;  // null: no CHECKNUM line
    };
    const QString longPayee = QString(40, QLatin1Char('x'));
    // In these rows an empty payee becomes "No Payee", or "CHECK n" when a bank account has a
    // check. A check on a card is dropped, a positive amount is CREDIT, and a payee is copied to
    // MEMO only in rows that write no CHECKNUM. With non-numeric checks off, "abc" is dropped
    // while "0012" keeps its zeros. A long check keeps its first 12 digits. "&" becomes a space
    // and tags and stray angle brackets are removed, giving "Tom   Jerry" and "abcd".
    const Case cases[] = {
        {"nothing", 1, "", "", "", -1, {}, "DEBIT", "No Payee", nullptr, nullptr},
        {"check on bank", 1, "", "", "101", -1, {}, "CHECK", "CHECK 101", nullptr, "101"},
        {"check on card is none", 2, "", "", "101", -1, {}, "DEBIT", "No Payee", nullptr, nullptr},
        {"money in", 1, "Pay", "", "101", 5, {}, "CREDIT", "Pay", nullptr, "101"},
        {"xero never CHECK", 1, "P", "", "7", -1, [] { TOFXWriter::SetOFXVersion(Xero); }, "DEBIT",
         "P", nullptr, "7"},
        {"non-numeric check off", 1, "P", "", "abc", -1,
         [] { TOFXWriter::SetNonNumericChecks(false); }, "DEBIT", "P", "P", nullptr},
        {"numeric check stays", 1, "P", "", "0012", -1,
         [] { TOFXWriter::SetNonNumericChecks(false); }, "CHECK", "P", nullptr, "0012"},
        {"check cut to 12",
         1,
         "P",
         "M",
         "1234567890123456",
         -1,
         {},
         "CHECK",
         "P",
         "M",
         "123456789012"},
        {"memo fills payee", 1, "", "Rent", "", -1, {}, "DEBIT", "Rent", "Rent", nullptr},
        {"no duplicate", 1, "P", "", "", -1, [] { TOFXWriter::SetPayeeMemoDuplicate(false); },
         "DEBIT", "P", nullptr, nullptr},
        {"ampersand and markup",
         1,
         "Tom & Jerry<br>",
         "a<BR>b>c<d",
         "",
         -1,
         {},
         "DEBIT",
         "Tom   Jerry",
         "abcd",
         nullptr},
        {"switch", 1, "P", "M", "", -1, [] { TOFXWriter::SetSwitchPayeeDescription(true); },
         "DEBIT", "M", "P", nullptr},
        {"add description", 1, "P", "M", "", -1, [] { TOFXWriter::SetAddDescriptionToPayee(true); },
         "DEBIT", "P M", "M", nullptr},
        {"western folds",
         1,
         "Caf\xc3\xa9 \xe2\x82\xac\t1",
         "\xc5\x81\xc3\xb3"
         "dz",
         "",
         -1,
         {},
         "DEBIT",
         "Cafe ? 1",
         "?odz",
         nullptr},
        {"utf8 keeps", 1, "Caf\xc3\xa9", "", "", -1, [] { TOFXWriter::SetEncoding("UTF8"); },
         "DEBIT", "Caf\xc3\xa9", "Caf\xc3\xa9", nullptr},
        {"memo limit", 1, "P", "abcdef", "", -1, [] { TOFXWriter::SetLimitMemo(false, 3); },
         "DEBIT", "P", "abc", nullptr},
    };
    // The reset clears every rule set by an earlier row. The OFX list is filled again so that the
    // Xero choice resolves, and the row's options run last so they override the defaults.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetOFXWriterOptions();
        QStringList ofx;
        TOFXWriter::FillOFXVersions(ofx);
        if (c.options) c.options();
        TParsedTransaction* t = transaction(account(c.accountType), fromYmd(2020, 1, 2), c.amount,
                                            QString::fromUtf8(c.payee), QString::fromUtf8(c.memo));
        // An empty check text leaves the transaction without a check number.
        if (*c.check) t->SetCheckNum(c.check);
        const QStringList lines = block(t);
        EXPECT_EQ(valueOf(lines, "<TRNTYPE>"), c.trnType);
        // A null expected part compares as an empty QString, which stands for a missing line.
        EXPECT_EQ(valueOf(lines, "<NAME>"), c.namePart ? QString::fromUtf8(c.namePart) : QString());
        EXPECT_EQ(valueOf(lines, "<MEMO>"), c.memoPart ? QString::fromUtf8(c.memoPart) : QString());
        EXPECT_EQ(valueOf(lines, "<CHECKNUM>"), c.checkNum ? QString(c.checkNum) : QString());
    }
}

// A 40-character payee is cut to 32 by default. The YNAB entries of either list keep all 40, while
// Quicken 2017 keeps the 32 cut.
TEST_F(OfxWriterTest, PayeeLimitByTarget)
{
    const QString payee = QString(40, QLatin1Char('p'));
    struct Case {
        std::function<void()> choose;
        int length;
    } cases[] = {
        {[] {}, 32},
        {[] { TOFXWriter::SetOFXVersion(YNAB); }, 40},
        {[] { TOFXWriter::SetQFXVersion(QfxYNAB); }, 40},
        {[] { TOFXWriter::SetQFXVersion(Quicken2017); }, 32},
    };
    for (const Case& c : cases) {
        // Both lists are filled after each reset so that either kind of target can be chosen.
        resetOFXWriterOptions();
        QStringList ofx, qfx;
        TOFXWriter::FillOFXVersions(ofx);
        TOFXWriter::FillQFXVersions(qfx);
        c.choose();
        TParsedTransaction* t = transaction(account(1), fromYmd(2020, 1, 2), -1, payee, "m");
        EXPECT_EQ(valueOf(block(t), "<NAME>").size(), c.length);
    }
}

TEST_F(OfxWriterTest, TargetsBeforeTheListsAreFilledMatchNothing)
{
    // After this reset no list is filled, so the YNAB choice matches nothing and the default
    // 32-character cut stays.
    resetOFXWriterOptions();
    TOFXWriter::SetOFXVersion(YNAB);
    TOFXWriter::SetQFXVersion(-1);
    TParsedTransaction* t =
        transaction(account(1), fromYmd(2020, 1, 2), -1, QString(40, QLatin1Char('p')), "m");
    EXPECT_EQ(valueOf(block(t), "<NAME>").size(), 32);
}

// Without a format, RegularOFX writes seconds, ".000" and the zone, and MSMoney99 drops both the
// fraction and the zone. PeachTree writes the date only, even when a longer format is asked for.
// Dominio keeps the zone but drops the fraction. A 0 date is written as the current time.
TEST_F(OfxWriterTest, DateTextByTarget)
{
    const platform::DateTime d = fromYmd(2017, 3, 8, 9, 5, 7);
    struct Case {
        int target;
        platform::DateTime date;
        const char* format;
        QString expected;
    } cases[] = {
        {RegularOFX, d, "", "20170308090507.000" + zone()},
        {RegularOFX, d, "YYYYMMDD", "20170308" + zone()},
        {RegularOFX, 0, "", "20200506153000.000" + zone()},  // no date: now
        {MSMoney99, d, "", "20170308090507"},
        {PeachTree, d, "", "20170308"},
        {PeachTree, d, "YYYYMMDDHHNNSS", "20170308"},
        {Dominio, d, "", "20170308090507" + zone()},
    };
    // The target changes per row without a reset, so it is set back to RegularOFX afterwards for
    // the short-form check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        TOFXWriter::SetOFXVersion(c.target);
        EXPECT_EQ(TOFXWriter::OFXDateToStr(c.date, c.format), c.expected);
    }
    TOFXWriter::SetOFXVersion(RegularOFX);
    // The short form is the eight date digits followed by the zone.
    EXPECT_EQ(TOFXWriter::OFXDateToStrShort(d), "20170308" + zone());
    // A date the formatter cannot write falls back to now.
    EXPECT_EQ(TOFXWriter::OFXDateToStr(-800000), "20200506153000.000" + zone());
}

TEST_F(OfxWriterTest, TransactionIds)
{
    TParsedAccount* a = account(1);
    TParsedTransaction* withRef = transaction(a, fromYmd(2017, 3, 8), -12.5, "Shop");
    withRef->SetReference("ABC1");
    TParsedTransaction* noRef = transaction(a, fromYmd(2017, 3, 8), -12.5, "Corner Shop");
    // The transaction's own reference is used as FITID unchanged.
    EXPECT_EQ(valueOf(block(withRef), "<FITID>"), "ABC1");

    // The deterministic id is "R" followed by the FNV-1a hash of the date text, the amount text
    // and the upper-cased payee. Equal transactions therefore get equal ids on every call.
    TOFXWriter::SetDeterministicReference(true);
    const QString expected =
        "R" + FNV1aHash("20170308000000.000" + zone() + "-12.50" + "CORNER SHOP");
    EXPECT_EQ(valueOf(block(noRef), "<FITID>"), expected);
    EXPECT_EQ(valueOf(block(noRef), "<FITID>"), expected);  // stable

    // Unique generation replaces even an own reference. The counter shows 1 because earlier calls
    // in this test used the reference and the hash instead.
    TOFXWriter::SetGenerateUniqueReference(true);
    TOFXWriter::SetDeterministicReference(false);
    EXPECT_EQ(valueOf(block(withRef), "<FITID>"), "R202005061530000001");
}

TEST_F(OfxWriterTest, DominioContabilTarget)
{
    TOFXWriter::SetOFXVersion(Dominio);
    TParsedTransaction* t = transaction(account(1), fromYmd(2017, 3, 8), -3, "Loja", "Loja centro");
    t->SetRow(42);
    const QStringList lines = block(t);
    // CHECKNUM is the date digits with the row number 42 appended.
    EXPECT_EQ(valueOf(lines, "<CHECKNUM>"), "2017030842");
    EXPECT_EQ(valueOf(lines, "<NAME>"), QString());  // the memo begins with it
    EXPECT_EQ(valueOf(lines, "<MEMO>"), "Loja centro");

    QStringList header;
    // For this target the header leaves out the OK message and uses language POR.
    TOFXWriter::AddOFXHeader(header);
    EXPECT_FALSE(header.contains("<MESSAGE>OK"));
    EXPECT_TRUE(header.contains("<LANGUAGE>POR"));
}

TEST_F(OfxWriterTest, SplitParentWritesItsNonZeroParts)
{
    TParsedAccount* a = account(1);
    TParsedTransaction* parent = transaction(a, fromYmd(2017, 3, 8), -100, "Market", "Weekly");
    const struct {
        const char* category;
        const char* memo;
        double amount;
    } parts[] = {{"Food", "", -60}, {"", "", 0}, {"Fuel", "Diesel", -40}};
    for (const auto& p : parts) {
        auto* part = new TParsedTransaction(a);
        if (*p.category) part->SetRawCategory(p.category);
        if (*p.memo) part->SetMemo(p.memo);
        part->SetSplitAmount(p.amount);
        parent->AddSplitTransaction(part);
    }
    const QStringList lines = block(parent);
    EXPECT_EQ(lines.count("<STMTTRN>"), 2);
    EXPECT_EQ(lines.filter("<TRNAMT>"), QStringList({"<TRNAMT>-60.00", "<TRNAMT>-40.00"}));
    EXPECT_EQ(lines.filter("<MEMO>"), QStringList({"<MEMO>Food - Weekly", "<MEMO>Diesel"}));
    EXPECT_EQ(lines.filter("<NAME>"), QStringList({"<NAME>Market", "<NAME>Market"}));
    EXPECT_EQ(parent->Split().at(1)->Memo(), "Weekly");  // parts are completed in place
    EXPECT_EQ(parent->Split().at(2)->Date(), parent->Date());

    // With separation off, a single block carries the parent's own -100.
    TOFXWriter::MakeSplitTransactionsSeparate(false);
    const QStringList whole = block(parent);
    EXPECT_EQ(whole.count("<STMTTRN>"), 1);
    EXPECT_EQ(valueOf(whole, "<TRNAMT>"), "-100.00");
}

TEST_F(OfxWriterTest, InvestmentBlocks)
{
    // Type 4 is an investment account, as in AccountBlocksByKind.
    TParsedAccount* a = account(4);
    // A reinvest with zero quantity and zero amount produces no lines.
    TParsedTransaction* reinvest = transaction(a, fromYmd(2017, 3, 8), 0);
    reinvest->SetInvestmentAction("Reinvest");
    QStringList lines;
    TOFXWriter::AddInvestmentTransaction(lines, reinvest);
    EXPECT_TRUE(lines.isEmpty());

    // A negative quantity with no buy action gives a mutual-fund sell. Units keep their sign, the
    // -1 commission is written as 1.00, and the total and price come from the amount and the
    // price.
    reinvest->SetQuantity(-5);
    reinvest->SetAmount(52.5);
    reinvest->SetPrice(10.5);
    reinvest->SetCommission(-1);
    reinvest->SetSecurityID("123456789");
    reinvest->SetSecurityType("CUSIP");
    TOFXWriter::AddInvestmentTransaction(lines, reinvest);
    const QString date = "20170308000000.000" + zone();
    EXPECT_EQ(lines, QStringList({"<SELLMF>",
                                  "<INVSELL>",
                                  "<INVTRAN>",
                                  "<FITID>R201703080000001",
                                  "<DTTRADE>" + date,
                                  "<DTSETTLE>" + date,
                                  "</INVTRAN>",
                                  "<SECID>",
                                  "<UNIQUEID>123456789",
                                  "<UNIQUEIDTYPE>CUSIP",
                                  "</SECID>",
                                  "<UNITS>-5.0000",
                                  "<UNITPRICE>10.5000",
                                  "<COMMISSION>1.00",
                                  "<TOTAL>52.50",
                                  "<SUBACCTSEC>CASH",
                                  "<SUBACCTFUND>CASH",
                                  "</INVSELL>",
                                  "<SELLTYPE>SELL</SELLTYPE>",
                                  "</SELLMF>"}));

    // A stated buy wins over the sign of the quantity.
    TParsedTransaction* buy = transaction(a, fromYmd(2017, 3, 9), -20);
    // The action text is trimmed and matched regardless of case. Units are written as 2 even
    // though the quantity is -2, the total keeps its -20, and the own reference becomes the FITID.
    buy->SetInvestmentAction(" buymf ");
    buy->SetQuantity(-2);
    buy->SetReference("B1");
    lines.clear();
    TOFXWriter::AddInvestmentTransaction(lines, buy);
    EXPECT_EQ(lines.first(), "<BUYMF>");
    EXPECT_EQ(valueOf(lines, "<FITID>"), "B1");
    EXPECT_EQ(valueOf(lines, "<UNITS>"), "2.0000");
    EXPECT_EQ(valueOf(lines, "<TOTAL>"), "-20.00");
    EXPECT_EQ(lines.mid(lines.size() - 3),
              QStringList({"</INVBUY>", "<BUYTYPE>BUY</BUYTYPE>", "</BUYMF>"}));

    lines.clear();
    // A bank transaction of zero inside an investment account writes nothing.
    TOFXWriter::AddInvestmentBankTransaction(lines, transaction(a, fromYmd(2017, 3, 9), 0, "Z"));
    EXPECT_TRUE(lines.isEmpty());
    // A nonzero one wraps the usual STMTTRN block in INVBANKTRAN, with SUBACCTFUND CASH after it.
    TOFXWriter::AddInvestmentBankTransaction(lines,
                                             transaction(a, fromYmd(2017, 3, 9), 7, "Dividend"));
    EXPECT_EQ(lines.first(), "<INVBANKTRAN>");
    EXPECT_EQ(lines.at(1), "<STMTTRN>");
    EXPECT_EQ(lines.mid(lines.size() - 3),
              QStringList({"</STMTTRN>", "<SUBACCTFUND>CASH</SUBACCTFUND>", "</INVBANKTRAN>"}));
}

TEST_F(OfxWriterTest, AccountBlocksByKind)
{
    const QString z = zone();
    const QString d1 = "20170301000000.000" + z;
    const QString d2 = "20170308000000.000" + z;
    // Type codes used here: 1 checking, 8 savings, 7 credit line, 2 card, 4 investment, and 0 for
    // the default type text.
    struct Case {
        const char* name;
        std::uint8_t type;
        const char* id;
        std::function<void(TParsedAccount*)> prepare;
        QStringList header;
        QStringList footer;
    };
    const Case cases[] = {
        {"bank without id",
         1,
         "",
         {},
         {"<STMTTRNRS>", "<TRNUID>0", "<STATUS>", "<CODE>0", "<SEVERITY>INFO", "<MESSAGE>OK",
          "</STATUS>", "<STMTRS>", "<CURDEF>USD", "<BANKACCTFROM>", "<BANKID>1", "<ACCTID>1",
          "<ACCTTYPE>CHECKING", "</BANKACCTFROM>", "<BANKTRANLIST>", "<DTSTART>" + d1,
          "<DTEND>" + d2},
         {"</BANKTRANLIST>", "<LEDGERBAL>", "<BALAMT>-1234.50", "<DTASOF>" + d2, "</LEDGERBAL>",
          "</STMTRS>", "</STMTTRNRS>"}},
        {"savings, id with dashes, own bank id kept",
         8,
         " 12-34-56 ",
         [](TParsedAccount* a) {
             a->SetBankID("987");
             a->SetCurrency("EUR");
             // With keep-as-source the account's own bank id 987 is written. The account id is
             // trimmed and loses its dashes, and the branch id is trimmed.
             TOFXWriter::SetKeepAsInSource(true);
             TOFXWriter::SetBranchID(" 55 ");
         },
         {"<STMTTRNRS>", "<TRNUID>0", "<STATUS>", "<CODE>0", "<SEVERITY>INFO", "<MESSAGE>OK",
          "</STATUS>", "<STMTRS>", "<CURDEF>EUR", "<BANKACCTFROM>", "<BANKID>987", "<BRANCHID>55",
          "<ACCTID>123456", "<ACCTTYPE>SAVINGS", "</BANKACCTFROM>", "<BANKTRANLIST>",
          "<DTSTART>" + d1, "<DTEND>" + d2},
         {}},
        {"credit line, target id wins, forced currency",
         7,
         "1",
         [](TParsedAccount* a) {
             // The target id wins over "1" and loses its dash, and the forced CAD replaces EUR.
             // Without keep-as-source the account's 987 is not used, and a blank default bank id
             // still yields 1.
             a->SetTargetAccountID("T-9");
             a->SetCurrency("EUR");
             a->SetBankID("987");
             TOFXWriter::SetForceCurrency(true, "CAD");
             TOFXWriter::SetDefaultBankID(" ");
         },
         {"<STMTTRNRS>", "<TRNUID>0", "<STATUS>", "<CODE>0", "<SEVERITY>INFO", "<MESSAGE>OK",
          "</STATUS>", "<STMTRS>", "<CURDEF>CAD", "<BANKACCTFROM>", "<BANKID>1", "<ACCTID>T9",
          "<ACCTTYPE>CREDITLINE", "</BANKACCTFROM>", "<BANKTRANLIST>", "<DTSTART>" + d1,
          "<DTEND>" + d2},
         {}},
        {"credit card",
         2,
         "4111",
         {},
         {"<CCSTMTTRNRS>", "<TRNUID>0", "<STATUS>", "<CODE>0", "<SEVERITY>INFO", "<MESSAGE>OK",
          "</STATUS>", "<CCSTMTRS>", "<CURDEF>USD", "<CCACCTFROM>", "<ACCTID>4111", "</CCACCTFROM>",
          "<BANKTRANLIST>", "<DTSTART>" + d1, "<DTEND>" + d2},
         {"</BANKTRANLIST>", "<LEDGERBAL>", "<BALAMT>-1234.50", "<DTASOF>" + d2, "</LEDGERBAL>",
          "</CCSTMTRS>", "</CCSTMTTRNRS>"}},
        {"investment",
         4,
         "77",
         {},
         {"<INVSTMTTRNRS>", "<TRNUID>0", "<STATUS>", "<CODE>0", "<SEVERITY>INFO", "<MESSAGE>OK",
          "</STATUS>", "<INVSTMTRS>", "<DTASOF>" + d2, "<CURDEF>USD", "<INVACCTFROM>",
          "<BROKERID>1", "<ACCTID>77", "</INVACCTFROM>", "<INVTRANLIST>", "<DTSTART>" + d1,
          "<DTEND>" + d2},
         {"</INVTRANLIST>", "</INVSTMTRS>", "</INVSTMTTRNRS>"}},
        {"type 0 takes the default type text",
         0,
         "5",
         [](TParsedAccount*) { TOFXWriter::SetDefaultAccountType("Credit Card"); },
         {"<CCSTMTTRNRS>", "<TRNUID>0", "<STATUS>", "<CODE>0", "<SEVERITY>INFO", "<MESSAGE>OK",
          "</STATUS>", "<CCSTMTRS>", "<CURDEF>USD", "<CCACCTFROM>", "<ACCTID>5", "</CCACCTFROM>",
          "<BANKTRANLIST>", "<DTSTART>" + d1, "<DTEND>" + d2},
         {}},
        {"type 0 as a bank writes the default type text",
         0,
         "5",
         [](TParsedAccount*) { TOFXWriter::SetDefaultAccountType("MONEYMRKT"); },
         {"<STMTTRNRS>", "<TRNUID>0", "<STATUS>", "<CODE>0", "<SEVERITY>INFO", "<MESSAGE>OK",
          "</STATUS>", "<STMTRS>", "<CURDEF>USD", "<BANKACCTFROM>", "<BANKID>1", "<ACCTID>5",
          "<ACCTTYPE>MONEYMRKT", "</BANKACCTFROM>", "<BANKTRANLIST>", "<DTSTART>" + d1,
          "<DTEND>" + d2},
         {}},
    };
    // Each row starts from a reset, so options set by one row's prepare do not reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetOFXWriterOptions();
        TParsedAccount* a = account(c.type, c.id);
        a->SetBalance(-1234.5);
        // Transactions go in latest first, yet DTSTART and DTEND show the earliest and latest
        // dates, so the range comes from the dates and not from insertion order.
        transaction(a, fromYmd(2017, 3, 8), 1, "x");
        transaction(a, fromYmd(2017, 3, 1), 1, "y");
        // prepare runs after the account and transactions exist, so it can override account fields
        // as well as writer options.
        if (c.prepare) c.prepare(a);
        QStringList header, footer, typeLines;
        TOFXWriter::AddAccountHeader(header, a);
        TOFXWriter::AddAccountFooter(footer, a);
        EXPECT_EQ(header, c.header);
        // Rows with an empty footer leave the footer unchecked.
        if (!c.footer.isEmpty()) {
            EXPECT_EQ(footer, c.footer);
        }
        TOFXWriter::AddAccountTypeHeader(typeLines, a);
        TOFXWriter::AddAccountTypeFooter(typeLines, a);
        // The message-set wrapper follows the account kind that the header's first tag shows.
        const QString set = c.header.first() == "<STMTTRNRS>"     ? "BANKMSGSRSV1"
                            : c.header.first() == "<CCSTMTTRNRS>" ? "CREDITCARDMSGSRSV1"
                                                                  : "INVSTMTMSGSRSV1";
        EXPECT_EQ(typeLines, QStringList({"<" + set + ">", "</" + set + ">"}));
    }
}

TEST_F(OfxWriterTest, HeaderEncodingPairs)
{
    struct Case {
        const char* encoding;
        const char* first;
        const char* second;
    } cases[] = {
        {"Western", "ENCODING:USASCII", "CHARSET:1252"},
        {"Polish", "ENCODING:USASCII", "CHARSET:1252"},
        {"UTF8", "ENCODING:UTF-8", "CHARSET:CSUNICODE"},
        {"Unicode", "ENCODING:UTF-8", "CHARSET:CSUNICODE"},
        {"Hebrew", "ENCODING:USASCII", "CHARSET:1255"},
        {"Japanese", "ENCODING:USASCII", "CHARSET:932"},
    };
    // The encoding is not reset between rows; each row sets its own. Polish shares the Western
    // pair and Unicode shares the UTF8 pair.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        TOFXWriter::SetEncoding(c.encoding);
        QStringList lines;
        // The second argument has no effect on the lines that are written.
        TOFXWriter::AddOFXHeader(lines, "ignored");
        EXPECT_EQ(lines, QStringList({"OFXHEADER:100",
                                      "DATA:OFXSGML",
                                      "VERSION:102",
                                      "SECURITY:NONE",
                                      c.first,
                                      c.second,
                                      "COMPRESSION:NONE",
                                      "OLDFILEUID:NONE",
                                      "NEWFILEUID:NONE",
                                      "",
                                      "<OFX>",
                                      "<SIGNONMSGSRSV1>",
                                      "<SONRS>",
                                      "<STATUS>",
                                      "<CODE>0",
                                      "<SEVERITY>INFO",
                                      "<MESSAGE>OK",
                                      "</STATUS>",
                                      "<DTSERVER>20200506153000.000" + zone(),
                                      "<LANGUAGE>ENG",
                                      "</SONRS>",
                                      "</SIGNONMSGSRSV1>"}));
    }
}

TEST_F(OfxWriterTest, SecurityList)
{
    // The name is escaped for "&", "<" and ">". An empty ticker drops the TICKER line, but an
    // empty id and type still write empty UNIQUEID lines. Each security becomes an MFINFO with
    // MFTYPE OTHER.
    TSecurity plain{"1", "CUSIP", "Acme & <Sons>", "ACME"};
    TSecurity bare{"", "", QString::fromUtf8("Soci\xc3\xa9t\xc3\xa9"), ""};
    QStringList lines;
    TOFXWriter::OFXSecurities(lines, QList<const TSecurity*>{&plain, &bare});
    EXPECT_EQ(lines, QStringList({"<SECLISTMSGSRSV1>",
                                  "<SECLIST>",
                                  "<MFINFO>",
                                  "<SECINFO>",
                                  "<SECID>",
                                  "<UNIQUEID>1",
                                  "<UNIQUEIDTYPE>CUSIP",
                                  "</SECID>",
                                  "<SECNAME>Acme &amp; &lt;Sons&gt;",
                                  "<TICKER>ACME",
                                  "</SECINFO>",
                                  "<MFTYPE>OTHER",
                                  "</MFINFO>",
                                  "<MFINFO>",
                                  "<SECINFO>",
                                  "<SECID>",
                                  "<UNIQUEID>",
                                  "<UNIQUEIDTYPE>",
                                  "</SECID>",
                                  QString::fromUtf8("<SECNAME>Soci\xc3\xa9t\xc3\xa9"),
                                  "</SECINFO>",
                                  "<MFTYPE>OTHER",
                                  "</MFINFO>",
                                  "</SECLIST>",
                                  "</SECLISTMSGSRSV1>"}));
}

TEST_F(OfxWriterTest, ElementRuleAndSmallHelpers)
{
    QStringList lines;
    // A blank value writes no line, values are trimmed, and a true last argument closes the tag on
    // the same line.
    TOFXWriter::AddOFXTag(lines, "<A>", "  ", true);
    TOFXWriter::AddOFXTag(lines, "<A>", " v ", false);
    TOFXWriter::AddOFXTag(lines, "<B>", "w", true);
    EXPECT_EQ(lines, QStringList({"<A>v", "<B>w</B>"}));

    struct Case {
        const char* raw;
        // Text is trimmed and matched regardless of case: " buyStock" and "BUYX" both give BUY,
        // and an empty text gives an empty action.
        const char* action;
    } actions[] = {{" buyStock", "BUY"},
                   {"BUYX", "BUY"},
                   {"sellmf", "SELL"},
                   {" Reinvest ", "REINVEST"},
                   {"", ""}};
    for (const Case& c : actions) EXPECT_EQ(TOFXWriter::GetInvestmentAction(c.raw), c.action);

    QStringList ofx{"first"}, qfx, enc;
    TOFXWriter::FillOFXVersions(ofx);
    TOFXWriter::FillQFXVersions(qfx);
    TOFXWriter::FillOFXEncoding(enc);
    // 12 is the caller's "first" plus the 11 entries the writer appends, so each writer position
    // shifts by one and Dominio (8) sits at 9.
    EXPECT_EQ(ofx.size(), 12);
    EXPECT_EQ(ofx.at(9), QString::fromUtf8("Dom\xc3\xadnio Cont\xc3\xa1"
                                           "bil"));
    EXPECT_EQ(qfx, QStringList({"Quicken 2017", "Quicken 2016", "Quicken 2015", "Quicken 2014",
                                "YNAB", "As regular QFX"}));
    EXPECT_EQ(enc, QStringList({"Western", "UTF8", "Polish", "Hebrew", "Japanese"}));
    // Positions follow the caller's list: "YNAB" now stands at 3.
    TOFXWriter::SetOFXVersion(3);
    TParsedTransaction* t =
        transaction(account(1), fromYmd(2020, 1, 2), -1, QString(40, QLatin1Char('p')), "m");
    EXPECT_EQ(valueOf(block(t), "<NAME>").size(), 40);

    // A blank account id falls back to 1 and a bank id is trimmed to 9. The type and currency keep
    // CHECKING and USD.
    TOFXWriter::SetDefaultAccountID("  ");
    TOFXWriter::SetDefaultBankID(" 9 ");
    EXPECT_EQ(TOFXWriter::GetDefaultAccountID(), "1");
    EXPECT_EQ(TOFXWriter::GetDefaultBankID(), "9");
    EXPECT_EQ(TOFXWriter::GetDefaultAccountType(), "CHECKING");
    EXPECT_EQ(TOFXWriter::GetDefaultCurrency(), "USD");
}

TEST_F(OfxWriterTest, SavedBytesFollowTheEncodingOption)
{
    struct Case {
        const char* encoding;
        const char* payee;
        QByteArray name;
    } cases[] = {
        {"Western",
         "\xc5\x81\xc3\xb3"
         "d\xc5\xba",
         "?od?"},
        {"Polish",
         "\xc5\x81\xc3\xb3"
         "d\xc5\xba",
         "\xa3\xf3"
         "d\x9f"},
        {"Hebrew", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "\xf9\xec\xe5\xed"},
        {"Japanese", "\xe6\x97\xa5\xe6\x9c\xac", "\x93\xfa\x96\x7b"},
        {"UTF8",
         "\xc5\x81\xc3\xb3"
         "d\xc5\xba",
         "\xc5\x81\xc3\xb3"
         "d\xc5\xba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        resetOFXWriterOptions();
        TOFXWriter::SetEncoding(c.encoding);
        QStringList lines;
        TOFXWriter::AddOFXHeader(lines);
        TOFXWriter::AddTransaction(
            lines, transaction(account(1), fromYmd(2020, 1, 2), -1, QString::fromUtf8(c.payee)));
        const QString path = artifactDir(QStringLiteral("writers")) +
                             QStringLiteral("/encoding_%1.ofx").arg(c.encoding);
        // The file goes into the test's artifact directory and is read back as raw bytes.
        TOFXWriter::SaveToFile(lines, path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Both counts equal the line count, so every line ends in CRLF and no bare LF appears.
        EXPECT_EQ(bytes.count("\r\n"), lines.size());
        EXPECT_EQ(bytes.count('\n'), lines.size());
        // The bytes between "<NAME>" and the line end must equal the row's bytes for that
        // encoding. For UTF8 these are the source bytes.
        const qsizetype at = bytes.indexOf("<NAME>") + 6;
        EXPECT_EQ(bytes.mid(at, bytes.indexOf("\r\n", at) - at), c.name);
    }
}

}  // namespace
}  // namespace ledgrove::test
