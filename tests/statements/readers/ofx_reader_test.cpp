/*
 * Drives the OFX reader through ParseStrings, ParseLines and ParseFile on statements built in code
 * or read from test data, checking the transactions it hands over, the progress calls it makes and
 * the outcome it reports. A small Node tree renders one statement in four shapes, SGML on lines or
 * on one line and XML indented or on one line, so a test can read every shape alike or cut and
 * edit the text and compare it with the intact read. Tests reset parsed accounts, and where
 * securities matter the security registry, after each read, because the reader leaves state there
 * that the next read would see.
 */
#include "statements/readers/ofx_reader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/dates.h"
#include "platform/error.h"
#include "platform/legacy_text.h"
#include "platform/numbers.h"
#include "statements/model/parsed_account.h"
#include "statements/model/parsed_transaction.h"
#include "statements/readers/reader_dispatcher.h"
#include "statements/readers/reader_test_support.h"
#include "support/test_env.h"

namespace ledgrove::test {
namespace {

using platform::fromYmd;

// A small OFX element tree, written out in the shapes real files use.
struct Node {
    // The tag name without angle brackets.
    QString name;
    QString value;  // leaf when children is empty
    // Nested elements in the order they are written.
    std::vector<Node> children;
};

// Names are Latin-1 while values are UTF-8, so a value may carry non-ASCII text.
Node leaf(const char* name, const char* value)
{
    return Node{QString::fromLatin1(name), QString::fromUtf8(value), {}};
}
// An aggregate has no value of its own; render writes its start tag, its children and an end tag.
Node agg(const char* name, std::vector<Node> children)
{
    return Node{QString::fromLatin1(name), QString(), std::move(children)};
}

// SGML shapes leave leaf end tags out; the one-line shapes put the whole element tree on a single
// line.
enum class Shape { SgmlLines, SgmlOneLine, XmlIndented, XmlOneLine };

// Appends one line per tag: a leaf gives "<NAME>value", plus "</NAME>" only in the XML shapes; an
// aggregate gives its start tag, its children one level deeper and its end tag in every shape.
// Only XmlIndented indents, by two blanks per level, e.g. a TRNAMT leaf at depth 3 becomes six
// blanks then "<TRNAMT>-80</TRNAMT>".
void render(const Node& n, Shape shape, int depth, QStringList& out)
{
    const bool xml = shape == Shape::XmlIndented || shape == Shape::XmlOneLine;
    const QString indent =
        shape == Shape::XmlIndented ? QString(depth * 2, QLatin1Char(' ')) : QString();
    if (n.children.empty()) {
        QString line = indent + QLatin1Char('<') + n.name + QLatin1Char('>') + n.value;
        if (xml) line += QStringLiteral("</") + n.name + QLatin1Char('>');
        out << line;
        return;
    }
    out << indent + QLatin1Char('<') + n.name + QLatin1Char('>');
    for (const Node& c : n.children) render(c, shape, depth + 1, out);
    out << indent + QStringLiteral("</") + n.name + QLatin1Char('>');
}

// The header stays on its own lines in every shape; the SGML header ends with an empty line before
// the root.
QStringList ofxFile(const Node& body, Shape shape)
{
    QStringList lines;
    if (shape == Shape::SgmlLines || shape == Shape::SgmlOneLine)
        lines << "OFXHEADER:100"
              << "DATA:OFXSGML"
              << "VERSION:102"
              << "";
    else
        lines << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              << "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\"?>";
    QStringList tree;
    // Every body is wrapped in the OFX root here, so callers build only what goes inside it.
    render(agg("OFX", {body}), shape, 0, tree);
    // The one-line shapes join the tags with nothing between them, so a value ends directly at the
    // next tag.
    if (shape == Shape::SgmlOneLine || shape == Shape::XmlOneLine)
        lines << tree.join(QString());
    else
        lines << tree;
    return lines;
}

// Leaves come in the order TRNTYPE, DTPOSTED, TRNAMT, FITID, then CHECKNUM when given, NAME, and
// MEMO when given.
Node bankTrn(const char* type, const char* posted, const char* amount, const char* id,
             const char* name, const char* memo = nullptr, const char* check = nullptr)
{
    Node t = agg("STMTTRN", {leaf("TRNTYPE", type), leaf("DTPOSTED", posted),
                             leaf("TRNAMT", amount), leaf("FITID", id)});
    if (check) t.children.push_back(leaf("CHECKNUM", check));
    t.children.push_back(leaf("NAME", name));
    if (memo) t.children.push_back(leaf("MEMO", memo));
    return t;
}

// Bank id, account type, currency and the ledger balance's date are fixed; only account,
// transactions and balance vary.
Node bankStatement(const char* acct, std::vector<Node> trns, const char* balance)
{
    return agg(
        "BANKMSGSRSV1",
        {agg("STMTTRNRS",
             {leaf("TRNUID", "1"),
              agg("STMTRS",
                  {leaf("CURDEF", "USD"),
                   agg("BANKACCTFROM", {leaf("BANKID", "121000248"), leaf("ACCTID", acct),
                                        leaf("ACCTTYPE", "CHECKING")}),
                   agg("BANKTRANLIST", std::move(trns)),
                   agg("LEDGERBAL", {leaf("BALAMT", balance), leaf("DTASOF", "20240131")})})})});
}

// Three transactions, oldest first: the first carries a time with a zone, an escaped ampersand, a
// memo and a check number; the third has a bank phrase as payee and the place in its memo.
Node sampleBank()
{
    return bankStatement(
        "1234567",
        {bankTrn("DEBIT", "20240103120000.000[-5:EST]", "-45.10", "T1", "Tom &amp; Jerry",
                 "Weekly shop", "1001"),
         bankTrn("CREDIT", "20240110", "1200.00", "T2", "Payroll"),
         bankTrn("DEBIT", "20240115", "-80", "T3", "POS PURCHASE", "Fuel Station 12")},
        "2000.00");
}

// Everything a reader hands over about one transaction, as one text.
QString describe(const TParsedTransaction& t)
{
    // Dates and amounts go through floatToStr with a '.' so the text does not depend on the pinned
    // locale.
    return QStringList{QString::number(t.Row()),
                       platform::floatToStr(t.Date(), '.'),
                       platform::floatToStr(t.InitiatedDate(), '.'),
                       platform::floatToStr(t.AmountIn(), '.'),
                       platform::floatToStr(t.AmountOut(), '.'),
                       platform::floatToStr(t.Balance(), '.'),
                       t.Payee(),
                       t.Memo(),
                       t.CheckNum(),
                       t.Reference(),
                       t.TransType(),
                       t.AccountID(),
                       t.BankID(),
                       t.AccountRawType(),
                       QString::number(t.AccountType()),
                       t.Currency(),
                       t.FileName()}
        .join(QLatin1Char('|'));
}

class OfxReaderTest : public ReaderTest {
protected:
    // The default name has a dotted directory, while the expected file name is only the base name.
    int read(const QStringList& lines, const QString& name = QStringLiteral("/data/my.files/s.ofx"))
    {
        return TOFXParser::ParseStrings(lines, name, spy.load(), spy.view());
    }
    int readSgml(const Node& body) { return read(ofxFile(body, Shape::SgmlLines)); }
};

TEST_F(OfxReaderTest, FourShapesOfOneStatementReadAlike)
{
    // Every shape must give the same three descriptions as the first one read.
    const Shape shapes[] = {Shape::SgmlLines, Shape::SgmlOneLine, Shape::XmlIndented,
                            Shape::XmlOneLine};
    QStringList reference;
    for (Shape shape : shapes) {
        SCOPED_TRACE(int(shape));
        // Each shape gets its own spy and a reset afterwards, so rows and accounts start fresh and
        // the descriptions can match exactly.
        ReaderSpy local;
        ASSERT_EQ(TOFXParser::ParseStrings(ofxFile(sampleBank(), shape), "/x/s.ofx", local.load(),
                                           local.view()),
                  3);
        local.expectWellFormedProgress();
        QStringList got;
        for (const auto& t : local.items) got << describe(*t);
        if (reference.isEmpty()) reference = got;
        EXPECT_EQ(got, reference);
        local = ReaderSpy();
        resetParsedAccounts();
    }
    // Balances count back from the ledger 2000 on the last: the third holds 2000, the second 2000
    // + 80 = 2080, the first 2080 - 1200 = 880, which the first description expects along with out
    // 45.1, the 12:00 time with its zone dropped, the decoded ampersand and account type 1.
    ASSERT_EQ(reference.size(), 3);
    // Oldest first: the last transaction carries the ledger balance.
    EXPECT_EQ(reference.at(0),
              QString("1|") + platform::floatToStr(fromYmd(2024, 1, 3, 12), '.') + "|" +
                  platform::floatToStr(fromYmd(2024, 1, 3, 12), '.') +
                  "|0|45.1|880|Tom & Jerry|Weekly shop|1001|T1|DEBIT|1234567|121000248|"
                  "CHECKING|1|USD|s.ofx");
    // The bank phrase payee takes the memo.
    EXPECT_TRUE(reference.at(2).contains("|2000|Fuel Station 12|Fuel Station 12|"));
}

TEST_F(OfxReaderTest, RecordCompletion)
{
    // Each case gives the text inside one record and what its four dates, amounts, payee and memo
    // must become.
    struct Case {
        const char* body;
        platform::DateTime date, initiated, settle, trade;
        double in, out;
        const char* payee;
        const char* memo;
    };
    const double d1 = fromYmd(2024, 2, 1), d2 = fromYmd(2024, 2, 2), d3 = fromYmd(2024, 2, 3),
                 d4 = fromYmd(2024, 2, 4);
    // A missing date takes the transaction's Date, which comes from the posted date, else the
    // user, settle or trade date in that order; e.g. settle and trade alone give Date d3,
    // initiated d3, settle d3 and trade d4. Positive amounts go in, negative ones out as positive
    // values. Entities decode in any letter case while "&lt;" stays; CDATA is kept literally; a
    // value broken over lines is joined with the blanks at the break dropped; "1.234,56" reads as
    // 1234.56 under US settings.
    const Case cases[] = {
        {"<DTPOSTED>20240201<DTUSER>20240202<DTSETTLE>20240203<DTTRADE>20240204<TRNAMT>80", d1, d2,
         d3, d4, 80, 0, "", ""},
        {"<DTUSER>20240202<TRNAMT>-80", d2, d2, d2, d2, 0, 80, "", ""},
        {"<DTSETTLE>20240203<DTTRADE>20240204<TRNAMT>0.00", d3, d3, d3, d4, 0, 0, "", ""},
        {"<DTTRADE>20240204<NAME>x", d4, d4, d4, d4, 0, 0, "x", ""},
        {"<NAME>No date", 0, 0, 0, 0, 0, 0, "No date", ""},
        {"<NAME>Tom &amp; Jerry &AMP; Co &lt;3<MEMO>a&Amp;b", 0, 0, 0, 0, 0, 0,
         "Tom & Jerry & Co &lt;3", "a&b"},
        {"<NAME><![CDATA[Caf\xC3\xA9 <Rue> &amp; Co]]><MEMO> <![CDATA[x]]> ", 0, 0, 0, 0, 0, 0,
         "Caf\xC3\xA9 <Rue> &amp; Co", "x"},
        {"<NAME>Split\n memo <MEMO>first\npart", 0, 0, 0, 0, 0, 0, "Splitmemo", "firstpart"},
        {"<TRNAMT>1.234,56", 0, 0, 0, 0, 1234.56, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A minimal root with no header; splitting at '\n' lets a value span two lines.
        const QString text = QStringLiteral("<OFX><STMTRS><STMTTRN>") + QString::fromUtf8(c.body) +
                             QStringLiteral("</STMTTRN></STMTRS></OFX>");
        ReaderSpy local;
        ASSERT_EQ(TOFXParser::ParseStrings(text.split('\n'), "s.ofx", local.load(), local.view()),
                  1);
        ASSERT_EQ(local.items.size(), 1u);
        const TParsedTransaction& t = *local.items.front();
        EXPECT_EQ(t.Date(), c.date);
        EXPECT_EQ(t.InitiatedDate(), c.initiated);
        EXPECT_EQ(t.SettleDate(), c.settle);
        EXPECT_EQ(t.TradeDate(), c.trade);
        EXPECT_EQ(t.AmountIn(), c.in);
        EXPECT_EQ(t.AmountOut(), c.out);
        // A zero amount must not leave out as negative zero.
        EXPECT_FALSE(std::signbit(t.AmountOut()));
        EXPECT_EQ(t.Payee(), QString::fromUtf8(c.payee));
        EXPECT_EQ(t.Memo(), QString::fromUtf8(c.memo));
        local = ReaderSpy();
        resetParsedAccounts();
    }
}

TEST_F(OfxReaderTest, InitiatedDateDoesNotCarryOverToTheNextRecord)
{
    // The second record has no DTUSER, so its initiated date must be its own posted date, 5
    // February, not the first record's 30 January.
    ASSERT_EQ(read(linesOf("<OFX><STMTRS>"
                           "<STMTTRN><DTPOSTED>20240201<DTUSER>20240130<TRNAMT>1</STMTTRN>"
                           "<STMTTRN><DTPOSTED>20240205<TRNAMT>2</STMTTRN>"
                           "<STMTTRN></STMTTRN></STMTRS></OFX>")),
              2);  // the empty record is not kept
    EXPECT_EQ(spy.items.at(1)->InitiatedDate(), fromYmd(2024, 2, 5));
}

TEST_F(OfxReaderTest, StatementsBecomeAccounts)
{
    // A card statement holding two transactions, read after the bank statement in one file.
    Node card = agg(
        "CREDITCARDMSGSRSV1",
        {agg("CCSTMTTRNRS",
             {agg("CCSTMTRS",
                  {leaf("CURDEF", "EUR"), agg("CCACCTFROM", {leaf("ACCTID", "4111")}),
                   agg("BANKTRANLIST", {bankTrn("DEBIT", "20240120", "-5", "C1", "Cafe"),
                                        bankTrn("DEBIT", "20240121", "-6", "C2", "Cafe")})})})});
    // A bank statement with no transactions, which is expected to create no account.
    Node empty = bankStatement("999", {}, "1.00");
    const QStringList lines = ofxFile(agg("MSGS", {sampleBank(), empty, card}), Shape::SgmlLines);
    // Counted relative to before, so accounts left from earlier reads do not matter.
    const int before = ParsedAccounts().count();
    ASSERT_EQ(read(lines), 5);
    ASSERT_EQ(ParsedAccounts().count() - before, 2);  // the empty statement leaves nothing
    ASSERT_EQ(spy.items.size(), 5u);
    // Bank transactions get account type 1; the card's get type 2 with raw type "Credit Card".
    for (int i = 0; i < 3; ++i) EXPECT_EQ(spy.items[i]->AccountType(), 1);
    EXPECT_EQ(spy.items[3]->AccountType(), 2);
    EXPECT_EQ(spy.items[3]->AccountRawType(), "Credit Card");
    EXPECT_EQ(spy.items[3]->AccountID(), "4111");
    EXPECT_EQ(spy.items[3]->Currency(), "EUR");
    // Rows run on across accounts: the card's second transaction is row 5 of the file.
    EXPECT_EQ(spy.items[4]->Row(), 5);
    // Hand-over progress counts within each account.
    std::vector<int> handOverCounts;
    // A mode 9 entry marks a hand-over; the entry after it carries that transaction's index within
    // its account, so the bank's three give 0, 1, 2 and the card's two give 0, 1.
    for (size_t i = 1; i < spy.progress.size(); ++i)
        if (spy.progress[i - 1].first == 9) handOverCounts.push_back(spy.progress[i].second);
    EXPECT_EQ(handOverCounts, (std::vector<int>{0, 1, 2, 0, 1}));
}

// While reading, mode 1 carries the number of records kept so far; the
// hand-over follows the whole read, each transaction then its index.
TEST_F(OfxReaderTest, ProgressSequence)
{
    ASSERT_EQ(read(ofxFile(sampleBank(), Shape::SgmlLines)), 3);
    // Everything before the first hand-over belongs to the reading phase.
    const auto firstHandOver =
        std::find_if(spy.progress.begin(), spy.progress.end(),
                     [](const std::pair<int, int>& p) { return p.first == 9; });
    std::vector<int> reading;
    // Starts past the first entry; every later reading entry must be mode 1.
    for (auto it = spy.progress.begin() + 1; it != firstHandOver; ++it) {
        EXPECT_EQ(it->first, 1);
        // Repeated counts are collapsed, so only the sequence of distinct counts is compared.
        if (reading.empty() || reading.back() != it->second) reading.push_back(it->second);
    }
    EXPECT_EQ(reading, (std::vector<int>{0, 1, 2, 3}));
    const std::vector<std::pair<int, int>> handOver(firstHandOver, spy.progress.end());
    // Each transaction's hand-over is followed by its index, and the read closes with a single
    // mode 2 entry.
    EXPECT_EQ(handOver, (std::vector<std::pair<int, int>>{
                            {9, 1}, {1, 0}, {9, 2}, {1, 1}, {9, 3}, {1, 2}, {2, 0}}));
}

TEST_F(OfxReaderTest, CardTransfersSplitSubAccounts)
{
    // The statement's own account id is C-1; each record names a sub-account in CCACCTTO.
    QString text = "<OFX><CCSTMTRS><CCACCTFROM><ACCTID>C-1</CCACCTFROM>";
    for (const char* sub : {"A", "A", "B", "A"})
        text += QString("<STMTTRN><TRNAMT>-1<CCACCTTO><ACCTID>%1</CCACCTTO></STMTTRN>").arg(sub);
    text += "</CCSTMTRS></OFX>";
    // The text is one line, passed as a one-line list.
    ASSERT_EQ(read({text}), 4);
    QStringList subs;
    for (const auto& t : spy.items)
        subs << t->Account()->SubAccountID() + ":" + t->Account()->AccountID() + ":" +
                    t->Account()->ListID();
    ASSERT_EQ(subs.size(), 4);
    // The first two records name A in a row, so they share one account.
    EXPECT_EQ(subs[0], subs[1]);
    EXPECT_TRUE(subs[2].startsWith("B:C-1:"));
    EXPECT_TRUE(subs[3].startsWith("A:C-1:"));
    // Going back to A after B opens a new account, so it differs from the first in its list id.
    EXPECT_NE(subs[3], subs[0]);  // a third account, not the first again
}

TEST_F(OfxReaderTest, TransferDestinationsKeepTheStatementsAccount)
{
    // Both forms of transfer destination inside a record must leave the statement's own account
    // fields alone.
    for (const char* block : {"BANKACCTTO", "ACCTTO"}) {
        SCOPED_TRACE(block);
        const QString text =
            QString(
                "<OFX><STMTRS><BANKACCTFROM><BANKID>1<ACCTID>OWN<ACCTTYPE>CHECKING</BANKACCTFROM>"
                "<STMTTRN><TRNAMT>-9<%1><BANKID>2<ACCTID>OTHER<ACCTTYPE>SAVINGS</%1></STMTTRN>"
                "<STMTTRN><TRNAMT>-8</STMTTRN></STMTRS></OFX>")
                .arg(block);
        ReaderSpy local;
        ASSERT_EQ(TOFXParser::ParseStrings({text}, "s.ofx", local.load(), local.view()), 2);
        for (const auto& t : local.items) {
            EXPECT_EQ(t->AccountID(), "OWN");
            EXPECT_EQ(t->BankID(), "1");
            // Type 1 is the statement's CHECKING, not the destination's SAVINGS.
            EXPECT_EQ(t->AccountType(), 1);
        }
        local = ReaderSpy();
        resetParsedAccounts();
    }
}

TEST_F(OfxReaderTest, InvestmentRecordsWithSecuritiesListedAfterwards)
{
    // The security list comes after the statement, yet the records must still get the name and
    // ticker from it; the BUYSTOCK end tag is left out before INCOME begins.
    const char* text =
        "<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><CURDEF>USD"
        "<INVACCTFROM><BROKERID>b.example<ACCTID>INV-9</INVACCTFROM><INVTRANLIST>"
        "<BUYSTOCK><INVBUY><INVTRAN><FITID>B1<DTTRADE>20240301<DTSETTLE>20240304</INVTRAN>"
        "<SECID><UNIQUEID>037833100<UNIQUEIDTYPE>CUSIP</SECID><UNITS>10<UNITPRICE>150.5"
        "<COMMISSION>4.95<FEES>1<TOTAL>-1510.95</INVBUY><BUYTYPE>BUY"
        "<INCOME><INVTRAN><FITID>I1<DTTRADE>20240315</INVTRAN><SECID><UNIQUEID>037833100"
        "<UNIQUEIDTYPE>CUSIP</SECID><INCOMETYPE>DIV<TOTAL>12.00"
        "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>"
        "<SECLISTMSGSRSV1><SECLIST><STOCKINFO><SECINFO><SECID><UNIQUEID>037833100"
        "<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>Orchard Computer<TICKER>ORCH</SECINFO>"
        "</STOCKINFO></SECLIST></SECLISTMSGSRSV1></OFX>";
    ASSERT_EQ(read(linesOf(text)), 2);
    ASSERT_EQ(spy.items.size(), 2u);
    const TParsedTransaction& buy = *spy.items[0];
    EXPECT_EQ(buy.InvestmentAction(), "BUYSTOCK");
    // Investment records get account type 4.
    EXPECT_EQ(buy.AccountType(), 4);
    EXPECT_EQ(buy.Date(), fromYmd(2024, 3, 4));  // settle date before trade date
    EXPECT_EQ(buy.TradeDate(), fromYmd(2024, 3, 1));
    EXPECT_EQ(buy.Quantity(), 10);
    EXPECT_EQ(buy.Price(), 150.5);
    EXPECT_EQ(buy.Commission(), 4.95);
    EXPECT_EQ(buy.Fees(), 1);
    // The TOTAL of -1510.95 goes out as a positive 1510.95.
    EXPECT_EQ(buy.AmountOut(), 1510.95);
    EXPECT_EQ(buy.SecurityID(), "037833100");
    EXPECT_EQ(buy.SecurityName(), "Orchard Computer");
    EXPECT_EQ(buy.Ticker(), "ORCH");
    const TParsedTransaction& income = *spy.items[1];
    EXPECT_EQ(income.InvestmentAction(), "INCOME");  // opened while BUYSTOCK was still open
    EXPECT_EQ(income.AmountIn(), 12);
    EXPECT_EQ(income.Ticker(), "ORCH");
    // The record opened while the purchase was open still joins the same account.
    EXPECT_EQ(income.Account(), buy.Account());
}

TEST_F(OfxReaderTest, RunningBalances)
{
    // Records, ledger balance text and the balance each record must carry, with comma true pinning
    // a decimal comma and a dot thousand separator.
    struct Case {
        const char* trns;
        const char* balance;
        std::vector<double> expected;
        bool comma;
    };
    // Newest first, the first record holds the ledger 100 and the older one before the -5 holds
    // 105. With an undated record, the dated pair's order is used: 65 on the last, 65 + 5 = 70
    // before it, 70 + 30 = 100 first. "1234,56" reads as 1234.56 under either setting, and
    // "1234.56" does too under the comma setting.
    const Case cases[] = {
        // Oldest first: the last transaction carries the ledger balance.
        {"<STMTTRN><DTPOSTED>20240101<TRNAMT>20</STMTTRN>"
         "<STMTTRN><DTPOSTED>20240102<TRNAMT>-5</STMTTRN>",
         "100",
         {105, 100},
         false},
        // Newest first: the first one does.
        {"<STMTTRN><DTPOSTED>20240102<TRNAMT>-5</STMTTRN>"
         "<STMTTRN><DTPOSTED>20240101<TRNAMT>20</STMTTRN>",
         "100",
         {100, 105},
         false},
        // A record without a date tells nothing of the order.
        {"<STMTTRN><DTPOSTED>20240101<TRNAMT>100</STMTTRN>"
         "<STMTTRN><DTPOSTED>20240102<TRNAMT>-30</STMTTRN><STMTTRN><TRNAMT>-5</STMTTRN>",
         "65",
         {100, 70, 65},
         false},
        {"<STMTTRN><TRNAMT>-5</STMTTRN><STMTTRN><DTPOSTED>20240102<TRNAMT>-30</STMTTRN>"
         "<STMTTRN><DTPOSTED>20240101<TRNAMT>100</STMTTRN>",
         "65",
         {65, 70, 100},
         false},
        // A decimal comma is the decimal point.
        {"<STMTTRN><DTPOSTED>20240101<TRNAMT>1</STMTTRN>", "1234,56", {1234.56}, false},
        {"<STMTTRN><DTPOSTED>20240101<TRNAMT>1</STMTTRN>", "1234,56", {1234.56}, true},
        {"<STMTTRN><DTPOSTED>20240101<TRNAMT>1</STMTTRN>", "1234.56", {1234.56}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.trns, c.balance).arg(c.comma).toStdString());
        platform::FormatSettings fs = platform::FormatSettings::usEnglish();
        if (c.comma) {
            fs.decimalSeparator = QLatin1Char(',');
            fs.thousandSeparator = QLatin1Char('.');
        }
        // The pinned settings last for this case only, so the next case starts from US English.
        platform::ScopedFormatSettings pinned(fs);
        // AVAILBAL carries 7, which no expected balance uses: only the ledger balance counts.
        const QString text = QString(
                                 "<OFX><STMTRS>%1<LEDGERBAL><BALAMT>%2</LEDGERBAL>"
                                 "<AVAILBAL><BALAMT>7</AVAILBAL></STMTRS></OFX>")
                                 .arg(c.trns, c.balance);
        ReaderSpy local;
        TOFXParser::ParseStrings({text}, "s.ofx", local.load(), local.view());
        std::vector<double> got;
        for (const auto& t : local.items) got.push_back(t->Balance());
        EXPECT_EQ(got, c.expected);
        if (c.comma && !local.items.empty()) {
            // The account keeps the balance text as written, decimal comma included.
            EXPECT_EQ(local.items[0]->Account()->RawBalance(), "1234,56");
        }
        local = ReaderSpy();
        resetParsedAccounts();
    }
}

TEST_F(OfxReaderTest, StartOfText)
{
    struct Case {
        const char* text;
        int expected;
    };
    // An SGML header or XML prolog before the root, and an OFC root, are accepted; a lower-case
    // root or one with an attribute is not a statement. A record that ends with the text is
    // dropped, and the first case shows a missing root end tag does not lose records that closed.
    const Case cases[] = {
        {"OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><STMTRS><STMTTRN><TRNAMT>1</STMTTRN></STMTRS>", 1},
        {"<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\"?>\n<OFX>\n<STMTRS>\n"
         "<STMTTRN><TRNAMT>1</TRNAMT></STMTTRN>\n</STMTRS>\n</OFX>",
         1},
        {"<OFC><STMTRS><STMTTRN><TRNAMT>1</STMTTRN></STMTRS></OFC>", 1},
        {"<ofx><STMTRS><STMTTRN><TRNAMT>1</STMTTRN></STMTRS></ofx>", 0},
        {"<OFX lang=\"en\"><STMTRS><STMTTRN><TRNAMT>1</STMTTRN></STMTRS>", 0},
        {"", 0},
        // A record the text cuts off is dropped; the ones before it stay.
        {"<OFX><STMTRS><STMTTRN><TRNAMT>3<NAME>cut", 0},
        {"<OFX><STMTRS><STMTTRN><TRNAMT>3</STMTTRN><STMTTRN><TRNAMT>4<NAME>cut", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ReaderSpy local;
        EXPECT_EQ(TOFXParser::ParseStrings(linesOf(c.text), "s.ofx", local.load(), local.view()),
                  c.expected);
        EXPECT_EQ(int(local.items.size()), c.expected);
        // Progress must be well formed even when nothing is read.
        local.expectWellFormedProgress();
        local = ReaderSpy();
        resetParsedAccounts();
    }
}

// A file cut inside a statement is reported; the records before the cut are
// read and handed over, the one it cuts off is not.
TEST_F(OfxReaderTest, TextEndingInsideAStatementIsReported)
{
    struct Case {
        const char* what;
        Shape shape;
        const char* cutBefore;  // the last occurrence of this text, plus `skip` characters
        int skip;
        int kept;
        ReadOutcome outcome;
    };
    // The cut is at the last occurrence of cutBefore plus skip, e.g. "Payroll" plus 3 leaves "Pay"
    // inside the second record, so only the first is kept; "</STMTRS>" plus 4 leaves "</ST". Every
    // cut before the root's end reports EndsEarly, and only the intact text reports Whole.
    const Case cases[] = {
        {"SGML, inside a record", Shape::SgmlLines, "Payroll", 3, 1, ReadOutcome::EndsEarly},
        {"SGML, between records", Shape::SgmlLines, "<STMTTRN>", 0, 2, ReadOutcome::EndsEarly},
        {"XML, inside a record", Shape::XmlIndented, "Payroll", 3, 1, ReadOutcome::EndsEarly},
        {"XML, right after a record", Shape::XmlIndented, "</BANKTRANLIST>", 0, 3,
         ReadOutcome::EndsEarly},
        {"XML, between records", Shape::XmlIndented, "<STMTTRN>", 0, 2, ReadOutcome::EndsEarly},
        {"XML, inside the statement's end tag", Shape::XmlIndented, "</STMTRS>", 4, 3,
         ReadOutcome::EndsEarly},
        {"XML, after the statement", Shape::XmlIndented, "</STMTTRNRS>", 0, 3,
         ReadOutcome::EndsEarly},
        {"XML, inside the root's end tag", Shape::XmlIndented, "</OFX>", 3, 3,
         ReadOutcome::EndsEarly},
        {"SGML, whole", Shape::SgmlOneLine, "", 0, 3, ReadOutcome::Whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString text = ofxFile(sampleBank(), c.shape).join(QLatin1Char('\n'));
        // An empty cutBefore leaves the text intact.
        if (*c.cutBefore) text.truncate(text.lastIndexOf(QLatin1String(c.cutBefore)) + c.skip);
        ReaderSpy local;
        // Preset to a value the reader must overwrite, so the check shows what it wrote.
        ReadOutcome outcome = ReadOutcome::NotAStatement;
        EXPECT_EQ(TOFXParser::ParseStrings(text.split(QLatin1Char('\n')), "s.ofx", local.load(),
                                           local.view(), &outcome),
                  c.kept);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(int(local.items.size()), c.kept);
        local.expectWellFormedProgress();
        resetParsedAccounts();
    }
}

Node cardStatement()
{
    // A card statement with its own ledger balance, used for a second statement in one file.
    return agg(
        "CREDITCARDMSGSRSV1",
        {agg("CCSTMTTRNRS",
             {leaf("TRNUID", "2"),
              agg("CCSTMTRS",
                  {leaf("CURDEF", "EUR"), agg("CCACCTFROM", {leaf("ACCTID", "4111")}),
                   agg("BANKTRANLIST", {bankTrn("DEBIT", "20240120", "-5", "C1", "Cafe"),
                                        bankTrn("DEBIT", "20240121", "-6", "C2", "Cafe")}),
                   agg("LEDGERBAL", {leaf("BALAMT", "-11"), leaf("DTASOF", "20240131")})})})});
}

Node investmentStatement()
{
    // One purchase with a trade date only; its end tags are all present.
    Node buy =
        agg("BUYSTOCK",
            {agg("INVBUY",
                 {agg("INVTRAN", {leaf("FITID", "B1"), leaf("DTTRADE", "20240301")}),
                  agg("SECID", {leaf("UNIQUEID", "037833100"), leaf("UNIQUEIDTYPE", "CUSIP")}),
                  leaf("UNITS", "10"), leaf("UNITPRICE", "150.5"), leaf("TOTAL", "-1505")}),
             leaf("BUYTYPE", "BUY")});
    return agg(
        "INVSTMTMSGSRSV1",
        {agg("INVSTMTTRNRS", {leaf("TRNUID", "3"),
                              agg("INVSTMTRS", {leaf("CURDEF", "USD"),
                                                agg("INVACCTFROM", {leaf("BROKERID", "b.example"),
                                                                    leaf("ACCTID", "INV-9")}),
                                                agg("INVTRANLIST", {buy})})})});
}

// The security the purchase names, given a name and ticker only in this list.
Node securityList()
{
    return agg("SECLISTMSGSRSV1",
               {agg("SECLIST", {agg("STOCKINFO",
                                    {agg("SECINFO", {agg("SECID", {leaf("UNIQUEID", "037833100"),
                                                                   leaf("UNIQUEIDTYPE", "CUSIP")}),
                                                     leaf("SECNAME", "Orchard Computer"),
                                                     leaf("TICKER", "ORCH")})})})});
}

// Four statements (bank, card, investment, bank) and the security list
// after them, as one download holds them.
Node fourStatements()
{
    // Seven transactions in all: 3 bank, 2 card, 1 investment and 1 savings.
    Node savings =
        bankStatement("7654321", {bankTrn("CREDIT", "20240201", "50", "S1", "Interest")}, "950");
    return agg("MSGS",
               {sampleBank(), cardStatement(), investmentStatement(), savings, securityList()});
}

struct ReadResult {
    // Starts at -1 and NotAStatement, both overwritten by the read.
    int count = -1;
    ReadOutcome outcome = ReadOutcome::NotAStatement;
    QStringList items;  // describe() of each, its security and its action
};

// Resets accounts and the registry after the read, so a second read of another text does not find
// names or accounts left by this one.
ReadResult readText(const QString& text, const QString& name = QStringLiteral("s.ofx"))
{
    ReaderSpy local;
    ReadResult r;
    r.count = TOFXParser::ParseStrings(text.split(QLatin1Char('\n')), name, local.load(),
                                       local.view(), &r.outcome);
    for (const auto& t : local.items)
        r.items << describe(*t) + "|" + t->SecurityName() + "|" + t->Ticker() + "|" +
                       t->InvestmentAction();
    local.expectWellFormedProgress();
    local = ReaderSpy();
    resetParsedAccounts();
    resetSecurityRegistry();
    return r;
}

// `text` reads whole, with the items of `reference`.
void expectReadsAsWhole(const QString& text, const ReadResult& reference,
                        const QString& name = QStringLiteral("s.ofx"))
{
    const ReadResult r = readText(text, name);
    EXPECT_EQ(r.count, reference.count);
    EXPECT_EQ(r.outcome, ReadOutcome::Whole);
    EXPECT_EQ(r.items, reference.items);
}

// A statement's end tag left out is implied by the end tag of what holds
// it, as in SGML, and an end tag may carry blanks before its ">": such a
// file reads as the one with every end tag in place.
TEST_F(OfxReaderTest, EndTagsLeftOutOrPaddedReadAsTheWholeFile)
{
    using Change = std::function<QString(QString)>;
    // Removes every occurrence of the tag.
    const auto without = [](const char* tag) -> Change {
        return [tag](QString text) { return text.remove(QLatin1String(tag)); };
    };
    // Removes only the last occurrence, leaving earlier statements closed.
    const auto withoutLast = [](const char* tag) -> Change {
        return [tag](QString text) {
            return text.remove(text.lastIndexOf(QLatin1String(tag)), int(qstrlen(tag)));
        };
    };
    // Adds a blank and a tab before the ">" of each match, e.g. "</CCSTMTRS>" becomes "</CCSTMTRS
    // \t>".
    const auto padded = [](const char* pattern) -> Change {
        return [pattern](QString text) {
            return text.replace(QRegularExpression(QLatin1String(pattern)), "\\1 \t>");
        };
    };
    const struct {
        const char* what;
        Node body;
        Change change;
    } cases[] = {
        {"a bank statement without </STMTRS>", sampleBank(), without("</STMTRS>")},
        {"a card statement without </CCSTMTRS>", cardStatement(), without("</CCSTMTRS>")},
        {"a card statement with </CCSTMTRS >", cardStatement(), padded("(</CCSTMTRS)>")},
        {"an investment statement without </INVSTMTRS>",
         agg("MSGS", {investmentStatement(), securityList()}), without("</INVSTMTRS>")},
        {"four statements without </STMTRS>", fourStatements(), without("</STMTRS>")},
        {"the last of four statements unclosed", fourStatements(), withoutLast("</STMTRS>")},
        {"every end tag padded", fourStatements(), padded("(</[A-Z0-9.]+)>")},
    };
    // The one-line SGML shape is not among the shapes read here.
    for (Shape shape : {Shape::SgmlLines, Shape::XmlIndented, Shape::XmlOneLine}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QString("%1 %2").arg(int(shape)).arg(c.what).toStdString());
            const QString whole = ofxFile(c.body, shape).join(QLatin1Char('\n'));
            // The intact text must itself read whole, or the comparison would prove nothing.
            const ReadResult reference = readText(whole);
            ASSERT_GT(reference.count, 0);
            ASSERT_EQ(reference.outcome, ReadOutcome::Whole);
            const QString changed = c.change(whole);
            // A change that matched nothing would compare the text with itself.
            ASSERT_NE(changed, whole);
            expectReadsAsWhole(changed, reference);
        }
    }

    // The card form: its statements wrapped in one more element.
    const QString ofc =
        "<OFC><ACCTSTMT><STMTRS><LEDGER>5<STMTTRN><TRNTYPE>1<DTPOSTED>20240105<TRNAMT>12.00"
        "<NAME>a</STMTTRN><STMTTRN><TRNTYPE>1<DTPOSTED>20240106<TRNAMT>-7<NAME>b</STMTTRN>"
        "</STMTRS></ACCTSTMT><ACCTSTMT><STMTRS><STMTTRN><TRNTYPE>1<DTPOSTED>20240107"
        "<TRNAMT>-1<NAME>c</STMTTRN></STMTRS></ACCTSTMT></OFC>";
    // The ".ofc" name is kept for both the reference and the changed reads.
    const ReadResult reference = readText(ofc, "s.ofc");
    ASSERT_EQ(reference.count, 3);
    // Every ACCTSTMT end tag gone, only the last one gone, or both ACCTSTMT and STMTRS end tags
    // gone.
    for (const QString& text : {without("</ACCTSTMT>")(ofc), withoutLast("</ACCTSTMT>")(ofc),
                                without("</STMTRS>")(without("</ACCTSTMT>")(ofc))}) {
        SCOPED_TRACE(text.toStdString());
        expectReadsAsWhole(text, reference, "s.ofc");
    }
}

// Blanks or a line end before the ">" of the root's start tag, as before
// any other tag's ">": the file reads as the intact one.
TEST_F(OfxReaderTest, PaddedRootStartTagReadsAsTheIntactFile)
{
    // Blanks, tabs and line ends in several mixes, including line ends that split the root tag
    // across lines.
    const char* paddings[] = {" ", " \t", "\n", " \n", "\n\n  ", "\t\n \n"};
    for (Shape shape :
         {Shape::SgmlLines, Shape::SgmlOneLine, Shape::XmlIndented, Shape::XmlOneLine}) {
        const QString whole = ofxFile(fourStatements(), shape).join(QLatin1Char('\n'));
        const ReadResult reference = readText(whole);
        ASSERT_EQ(reference.count, 7);
        for (const char* padding : paddings) {
            SCOPED_TRACE(QString("%1 [%2]").arg(int(shape)).arg(padding).toStdString());
            QString text = whole;
            // "<OFX>" occurs once, as the root, so only the root's start tag changes.
            text.replace(QLatin1String("<OFX>"),
                         QLatin1String("<OFX") + QLatin1String(padding) + QLatin1Char('>'));
            ASSERT_NE(text, whole);
            expectReadsAsWhole(text, reference);
        }
    }

    const QString ofc =
        "<OFC><ACCTSTMT><STMTRS><STMTTRN><TRNTYPE>1<DTPOSTED>20240105"
        "<TRNAMT>12.00<NAME>a</STMTTRN></STMTRS></ACCTSTMT></OFC>";
    const ReadResult reference = readText(ofc, "s.ofc");
    ASSERT_EQ(reference.count, 1);
    // The OFC root takes the same padding.
    for (const char* root : {"<OFC >", "<OFC\n>", "<OFC \n\n >"}) {
        SCOPED_TRACE(root);
        expectReadsAsWhole(QString(ofc).replace("<OFC>", root), reference, "s.ofc");
    }

    // Only blanks may stand there: a tag with more in it is no root.
    for (const char* text : {"<OFX\nX><STMTRS><STMTTRN><TRNAMT>1</STMTTRN></STMTRS></OFX>",
                             "<OFXY><STMTRS><STMTTRN><TRNAMT>1</STMTTRN></STMTRS></OFX>",
                             "<OFX\n<STMTRS><STMTTRN><TRNAMT>1</STMTTRN></STMTRS></OFX>"}) {
        SCOPED_TRACE(text);
        const ReadResult r = readText(text);
        // A root followed by more than blanks, a longer name, or a tag without ">" gives no
        // records.
        EXPECT_EQ(r.count, 0);
        EXPECT_EQ(r.outcome, ReadOutcome::NotAStatement);
    }
}

// An income record whose INVTRAN carries its own MEMO, so a record left open must not take a later
// MEMO over it.
Node incomeOn(const char* security, const char* id, const char* total)
{
    return agg(
        "INCOME",
        {agg("INVTRAN", {leaf("FITID", id), leaf("DTTRADE", "20240315"), leaf("MEMO", "Dividend")}),
         agg("SECID", {leaf("UNIQUEID", security), leaf("UNIQUEIDTYPE", "CUSIP")}),
         leaf("INCOMETYPE", "DIV"), leaf("TOTAL", total), leaf("SUBACCTSEC", "CASH"),
         leaf("SUBACCTFUND", "CASH")});
}

// A purchase on the given security with 10 units at 150.5.
Node buyOn(const char* security)
{
    return agg(
        "BUYSTOCK",
        {agg("INVBUY", {agg("INVTRAN", {leaf("FITID", "B1"), leaf("DTTRADE", "20240301")}),
                        agg("SECID", {leaf("UNIQUEID", security), leaf("UNIQUEIDTYPE", "CUSIP")}),
                        leaf("UNITS", "10"), leaf("UNITPRICE", "150.5"), leaf("TOTAL", "-1505")}),
         leaf("BUYTYPE", "BUY")});
}

// An investment statement whose records are followed by positions and a
// balance list: texts a record left open must not take.
Node investmentWithPositions(std::vector<Node> records)
{
    Node positions =
        agg("INVPOSLIST",
            {agg("POSSTOCK",
                 {agg("INVPOS",
                      {agg("SECID", {leaf("UNIQUEID", "999999999"), leaf("UNIQUEIDTYPE", "CUSIP")}),
                       leaf("HELDINACCT", "CASH"), leaf("POSTYPE", "LONG"), leaf("UNITS", "100"),
                       leaf("UNITPRICE", "20.25"), leaf("MKTVAL", "2025"),
                       leaf("DTPRICEASOF", "20240331"), leaf("MEMO", "Position held")})})});
    Node balances = agg(
        "INVBAL",
        {leaf("AVAILCASH", "10"), leaf("MARGINBALANCE", "0"), leaf("SHORTBALANCE", "0"),
         agg("BALLIST", {agg("BAL", {leaf("NAME", "Available to Borrow"), leaf("DESC", "Margin"),
                                     leaf("BALTYPE", "DOLLAR"), leaf("VALUE", "500")})})});
    return agg(
        "INVSTMTMSGSRSV1",
        {agg("INVSTMTTRNRS",
             {leaf("TRNUID", "3"),
              agg("INVSTMTRS",
                  {leaf("CURDEF", "USD"),
                   agg("INVACCTFROM", {leaf("BROKERID", "b.example"), leaf("ACCTID", "INV-9")}),
                   agg("INVTRANLIST", std::move(records)), positions, balances})})});
}

// A bank statement whose last record is followed by a list of balances.
Node bankWithBalanceList()
{
    return agg(
        "BANKMSGSRSV1",
        {agg("STMTTRNRS",
             {leaf("TRNUID", "1"),
              agg("STMTRS",
                  {leaf("CURDEF", "USD"),
                   agg("BANKACCTFROM", {leaf("BANKID", "121000248"), leaf("ACCTID", "1234567"),
                                        leaf("ACCTTYPE", "CHECKING")}),
                   agg("BANKTRANLIST",
                       {bankTrn("DEBIT", "20240103", "-45.10", "T1", "Grocer"),
                        bankTrn("CREDIT", "20240131", "0.12", "T2", "INTEREST EARNED")}),
                   agg("LEDGERBAL", {leaf("BALAMT", "2000.00"), leaf("DTASOF", "20240131")}),
                   agg("BALLIST",
                       {agg("BAL", {leaf("NAME", "Available to Borrow"),
                                    leaf("DESC", "Overdraft line"), leaf("BALTYPE", "DOLLAR"),
                                    leaf("VALUE", "500"), leaf("MEMO", "Ask us")})})})})});
}

// A record whose end tag is left out ends at the end of the list that holds
// it (or at the next record): it takes nothing from what follows the list.
TEST_F(OfxReaderTest, RecordLeftOpenEndsWithItsList)
{
    using Change = std::function<QString(QString)>;
    // Removes the last occurrence of each tag in turn, so a record and its inner INVBUY can both
    // lose their end tags.
    const auto withoutLast = [](std::vector<const char*> tags) -> Change {
        return [tags](QString text) {
            for (const char* tag : tags)
                text.remove(text.lastIndexOf(QLatin1String(tag)), int(qstrlen(tag)));
            return text;
        };
    };
    const struct {
        const char* what;
        Node body;
        Change change;
    } cases[] = {
        {"a bank record before a balance list", bankWithBalanceList(), withoutLast({"</STMTTRN>"})},
        {"an income before the positions",
         investmentWithPositions({buyOn("037833100"), incomeOn("037833100", "I1", "12.00")}),
         withoutLast({"</INCOME>"})},
        {"a purchase before the positions",
         investmentWithPositions({incomeOn("037833100", "I1", "12.00"), buyOn("037833100")}),
         withoutLast({"</BUYSTOCK>"})},
        {"a purchase and its inner record",
         investmentWithPositions({incomeOn("037833100", "I1", "12.00"), buyOn("037833100")}),
         withoutLast({"</BUYSTOCK>", "</INVBUY>"})},
        {"every record of a list",
         investmentWithPositions(
             {incomeOn("037833100", "I1", "12.00"), incomeOn("037833100", "I2", "13.00")}),
         [](QString text) { return text.remove(QLatin1String("</INCOME>")); }},
    };
    for (Shape shape : {Shape::SgmlLines, Shape::XmlIndented, Shape::XmlOneLine}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QString("%1 %2").arg(int(shape)).arg(c.what).toStdString());
            const QString whole = ofxFile(c.body, shape).join(QLatin1Char('\n'));
            const ReadResult reference = readText(whole);
            // Every case holds exactly two records.
            ASSERT_EQ(reference.count, 2);
            // The intact read must not hold the texts that follow the list, or a match with it
            // would not show they were left out.
            ASSERT_FALSE(reference.items.join("").contains("Available to Borrow"));
            ASSERT_FALSE(reference.items.join("").contains("Position held"));
            const QString changed = c.change(whole);
            ASSERT_NE(changed, whole);
            expectReadsAsWhole(changed, reference);
            // What describe() leaves out: the security, price and quantity.
            ReaderSpy local;
            TOFXParser::ParseStrings(changed.split('\n'), "s.ofx", local.load(), local.view());
            ASSERT_EQ(local.items.size(), 2u);
            for (const auto& t : local.items) {
                EXPECT_NE(t->SecurityID(), "999999999");
                EXPECT_NE(t->Quantity(), 100);
                EXPECT_NE(t->Price(), 20.25);
            }
            local = ReaderSpy();
            resetParsedAccounts();
            resetSecurityRegistry();
        }
    }
}

// A list of three securities, the option last with its underlying stock's
// id after its SECINFO, and a record on each.
Node securitiesWithAnOption()
{
    // One SECINFO with a CUSIP identifier, a name and a ticker.
    const auto secInfo = [](const char* id, const char* name, const char* ticker) {
        return agg("SECINFO", {agg("SECID", {leaf("UNIQUEID", id), leaf("UNIQUEIDTYPE", "CUSIP")}),
                               leaf("SECNAME", name), leaf("TICKER", ticker)});
    };
    // STOCKINFO and MFINFO carry fields after their SECINFO, and OPTINFO carries the underlying
    // stock's SECID after its own SECINFO, which must not replace the option's identifier.
    Node list = agg(
        "SECLISTMSGSRSV1",
        {agg("SECLIST", {agg("STOCKINFO", {secInfo("037833100", "Orchard Computer", "ORCH"),
                                           leaf("STOCKTYPE", "COMMON"), leaf("YIELD", "1.5")}),
                         agg("MFINFO", {secInfo("922908363", "Index Fund", "IDXF"),
                                        leaf("MFTYPE", "OPENEND")}),
                         agg("OPTINFO", {secInfo("ORCH240621C", "Orchard Jun 24 Call", "ORCHC"),
                                         leaf("OPTTYPE", "CALL"), leaf("STRIKEPRICE", "150"),
                                         leaf("DTEXPIRE", "20240621"), leaf("SHPERCTRCT", "100"),
                                         agg("SECID", {leaf("UNIQUEID", "037833100"),
                                                       leaf("UNIQUEIDTYPE", "CUSIP")})})})});
    // One income per security, so each record shows which security it got.
    Node statement =
        investmentWithPositions({incomeOn("037833100", "I1", "1"), incomeOn("922908363", "I2", "2"),
                                 incomeOn("ORCH240621C", "I3", "3")});
    return agg("MSGS", {statement, list});
}

// Each record names its security, also when a SECINFO's end tag is left
// out and when an option's underlying stands after the option's SECINFO.
TEST_F(OfxReaderTest, SecurityLeftOpenEndsAtTheNextOrAtItsHolder)
{
    const QStringList names{"037833100|Orchard Computer|ORCH", "922908363|Index Fund|IDXF",
                            "ORCH240621C|Orchard Jun 24 Call|ORCHC"};
    // Reads the text and lists identifier, name and ticker for each record, resetting accounts and
    // registry afterwards.
    const auto securities = [](const QString& text) {
        ReaderSpy local;
        TOFXParser::ParseStrings(text.split('\n'), "s.ofx", local.load(), local.view());
        QStringList got;
        for (const auto& t : local.items)
            got << t->SecurityID() + "|" + t->SecurityName() + "|" + t->Ticker();
        local = ReaderSpy();
        resetParsedAccounts();
        resetSecurityRegistry();
        return got;
    };
    for (Shape shape : {Shape::SgmlLines, Shape::XmlIndented, Shape::XmlOneLine}) {
        SCOPED_TRACE(int(shape));
        const QString whole = ofxFile(securitiesWithAnOption(), shape).join(QLatin1Char('\n'));
        EXPECT_EQ(securities(whole), names);
        const struct {
            const char* what;
            QString text;
        } cases[] = {
            {"no </SECINFO>", QString(whole).remove(QLatin1String("</SECINFO>"))},
            {"no </SECINFO> and no holder's end", QString(whole)
                                                      .remove(QLatin1String("</SECINFO>"))
                                                      .remove(QLatin1String("</STOCKINFO>"))
                                                      .remove(QLatin1String("</MFINFO>"))},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_NE(c.text, whole);
            EXPECT_EQ(securities(c.text), names);
            // Leaving these end tags out must not make the file count as cut.
            EXPECT_EQ(readText(c.text).outcome, ReadOutcome::Whole);
        }
    }
}

// Two downloads in one file: one that ends after the first document's root
// has begun the second one's header is cut, wherever in that header.
TEST_F(OfxReaderTest, SecondDocumentCutInItsHeaderIsReported)
{
    for (Shape shape : {Shape::SgmlLines, Shape::XmlIndented, Shape::XmlOneLine}) {
        const QString first = ofxFile(sampleBank(), shape).join(QLatin1Char('\n'));
        const QString second = ofxFile(cardStatement(), shape).join(QLatin1Char('\n'));
        const QString both = first + QLatin1Char('\n') + second;
        // In SGML the second header begins with "OFXHEADER"; in both XML shapes with the XML
        // prolog.
        const bool xml = shape != Shape::SgmlLines;
        const struct {
            const char* what;
            const char* cutAt;  // in the second document, plus `skip` characters
            int skip;
            ReadOutcome outcome;
            int kept;
        } cases[] = {
            {"right after the first document", xml ? "<?xml" : "OFXHEADER", 0, ReadOutcome::Whole,
             3},
            {"in the header's first word", xml ? "<?xml" : "OFXHEADER", 1, ReadOutcome::EndsEarly,
             3},
            {"in the header's first word", xml ? "<?xml" : "OFXHEADER", 4, ReadOutcome::EndsEarly,
             3},
            {"after the header's first line", xml ? "<?OFX" : "DATA:", 0, ReadOutcome::EndsEarly,
             3},
            {"inside the header", xml ? "VERSION=" : "VERSION:", 3, ReadOutcome::EndsEarly, 3},
            {"before the root", "<OFX>", 0, ReadOutcome::EndsEarly, 3},
            {"inside the root's tag", "<OFX>", 3, ReadOutcome::EndsEarly, 3},
            {"whole", nullptr, 0, ReadOutcome::Whole, 5},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(QString("%1 %2 %3").arg(int(shape)).arg(c.what).arg(c.skip).toStdString());
            QString text = both;
            if (c.cutAt) {
                // The search starts past the first document, so its own header is not found.
                const qsizetype at = both.indexOf(QLatin1String(c.cutAt), first.size());
                // The line end between the two documents puts every found position beyond the
                // first's length.
                ASSERT_GT(at, first.size());
                text.truncate(at + c.skip);
            }
            const ReadResult r = readText(text);
            EXPECT_EQ(r.outcome, c.outcome);
            EXPECT_EQ(r.count, c.kept);
        }
    }
    // Other text after the root's end begins no document.
    for (const char* tail : {"\nThank you", "\n<!-- end -->", "\nOFX download", "\n>"}) {
        SCOPED_TRACE(tail);
        const ReadResult r =
            readText(ofxFile(sampleBank(), Shape::SgmlLines).join('\n') + QLatin1String(tail));
        EXPECT_EQ(r.outcome, ReadOutcome::Whole);
        EXPECT_EQ(r.count, 3);
    }
}

// A download can stop anywhere: until the root's end tag is read, the file
// is cut, also between statements, before the first one, inside a start tag
// or in the security list after the statements.
TEST_F(OfxReaderTest, TextEndingBeforeTheRootsEndTagIsReported)
{
    // Each cut is at the first occurrence plus skip, e.g. "<SECNAME>" plus 12 leaves
    // "<SECNAME>Orc": all seven records are kept, yet the root's end tag is missing, so the
    // outcome is EndsEarly.
    const struct {
        const char* what;
        const char* cutBefore;  // the first occurrence of this text, plus `skip` characters
        int skip;
        int kept;
    } cases[] = {
        {"before the first statement", "<STMTRS>", 0, 0},
        {"inside the header of the file", "<BANKMSGSRSV1>", 3, 0},
        {"between two statements", "<CREDITCARDMSGSRSV1>", 0, 3},
        {"right after a statement", "</STMTTRNRS>", 0, 3},
        {"inside a statement's start tag", "<CCSTMTRS>", 4, 3},
        {"inside the security list", "<SECNAME>", 12, 7},
        {"after the security list", "</SECLISTMSGSRSV1>", 0, 7},
    };
    // The two shapes differ in whether end tags of leaves are written, and the one-line shape has
    // no line ends to cut at.
    for (Shape shape : {Shape::SgmlLines, Shape::XmlOneLine}) {
        const QString whole = ofxFile(fourStatements(), shape).join(QLatin1Char('\n'));
        for (const auto& c : cases) {
            SCOPED_TRACE(QString("%1 %2").arg(int(shape)).arg(c.what).toStdString());
            const qsizetype at = whole.indexOf(QLatin1String(c.cutBefore));
            ASSERT_GE(at, 0);
            const ReadResult r = readText(whole.left(at + c.skip));
            EXPECT_EQ(r.count, c.kept);
            EXPECT_EQ(r.items.size(), c.kept);
            EXPECT_EQ(r.outcome, ReadOutcome::EndsEarly);
        }
    }
}

// A record the end of the text cuts off is dropped, whatever of it is cut:
// the file cut before its date (or inside its amount or payee) reads as the
// file cut just before that record, balances included.
TEST_F(OfxReaderTest, ARecordTheTextCutsOffIsDropped)
{
    for (Shape shape : {Shape::SgmlLines, Shape::XmlIndented}) {
        SCOPED_TRACE(int(shape));
        const QString whole = ofxFile(sampleBank(), shape).join(QLatin1Char('\n'));
        // The third record starts at the last STMTTRN start tag; the text before it is the
        // reference.
        const qsizetype third = whole.lastIndexOf(QLatin1String("<STMTTRN>"));
        // With the ledger balance also cut away, the reference's balances are what the cut cases
        // must show too.
        const ReadResult reference = readText(whole.left(third));
        ASSERT_EQ(reference.count, 2);
        const struct {
            const char* what;
            const char* cutBefore;  // the last occurrence, plus `skip`
            int skip;
        } cases[] = {
            {"before its date", "<DTPOSTED>", 0},
            {"inside its amount", "-80", 2},
            {"inside its payee", "POS PURCHASE", 3},
            {"inside its last tag", "</STMTTRN>", 3},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const qsizetype at = whole.lastIndexOf(QLatin1String(c.cutBefore));
            // Every cut must fall inside the third record, after its start.
            ASSERT_GT(at, third);
            const ReadResult r = readText(whole.left(at + c.skip));
            EXPECT_EQ(r.count, 2);
            EXPECT_EQ(r.outcome, ReadOutcome::EndsEarly);
            EXPECT_EQ(r.items, reference.items);
        }
    }
}

TEST_F(OfxReaderTest, OutcomeOfTextsThatAreNoWholeStatement)
{
    struct Case {
        const char* text;
        ReadOutcome outcome;
        int kept;
    };
    // Text that has no root is NotAStatement; a root with no statements, or a statement with none
    // of its transactions, is Whole with 0. An OFC root closed by "</OFX>" never ends, so that
    // read is EndsEarly. An open purchase is kept only when the root's end tag closes it.
    const Case cases[] = {
        {"", ReadOutcome::NotAStatement, 0},
        {"x", ReadOutcome::NotAStatement, 0},
        {"<html><body><h1>Service unavailable</h1></body></html>", ReadOutcome::NotAStatement, 0},
        {"<ofx><STMTRS><STMTTRN><TRNAMT>1</STMTTRN></STMTRS></ofx>", ReadOutcome::NotAStatement, 0},
        // A statement without transactions in its period is a statement.
        {"<OFX><STMTRS><BANKTRANLIST></BANKTRANLIST></STMTRS></OFX>", ReadOutcome::Whole, 0},
        {"<OFX><SIGNONMSGSRSV1></SIGNONMSGSRSV1></OFX>", ReadOutcome::Whole, 0},
        {"<OFC><ACCTSTMT><STMTRS><STMTTRN><TRNAMT>1</STMTTRN></STMTRS></ACCTSTMT></OFC>",
         ReadOutcome::Whole, 1},
        {"<OFC><ACCTSTMT><STMTRS><STMTTRN><TRNAMT>1</STMTTRN></STMTRS>", ReadOutcome::EndsEarly, 1},
        {"<OFC><STMTRS><STMTTRN><TRNAMT>1</STMTTRN></STMTRS></ACCTSTMT></OFX>",
         ReadOutcome::EndsEarly, 1},
        {"<OFX><CCSTMTRS><STMTTRN><TRNAMT>1</STMTTRN>", ReadOutcome::EndsEarly, 1},
        {"<OFX><CCSTMTRS><STMTTRN><TRNAMT>1</STMTTRN></CCSTMTRS>", ReadOutcome::EndsEarly, 1},
        {"<OFX><INVSTMTRS><BUYSTOCK><TOTAL>-5", ReadOutcome::EndsEarly, 0},
        // The root's end tag closes what is still open inside it.
        {"<OFX><INVSTMTRS><BUYSTOCK><TOTAL>-5</OFX>", ReadOutcome::Whole, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Preset to EndsEarly, so a Whole or NotAStatement result shows the reader wrote it.
        ReadOutcome outcome = ReadOutcome::EndsEarly;
        // Empty callbacks: the count is still returned though nothing is handed over.
        EXPECT_EQ(TOFXParser::ParseStrings(linesOf(c.text), "s.ofx", {}, {}, &outcome), c.kept);
        EXPECT_EQ(outcome, c.outcome);
        resetParsedAccounts();
    }
    // A cancel is no fault of the file.
    ReaderSpy local;
    // A cancel part way through reading must still report Whole.
    local.cancelAtStep = 5;
    ReadOutcome outcome = ReadOutcome::EndsEarly;
    TOFXParser::ParseStrings(ofxFile(sampleBank(), Shape::SgmlLines), "s.ofx", local.load(),
                             local.view(), &outcome);
    EXPECT_EQ(outcome, ReadOutcome::Whole);
}

TEST(OfxStrToDate, Conversions)
{
    struct Case {
        const char* text;
        platform::DateTime expected;
    };
    // Accepted forms run from the date alone to hours, minutes, seconds and a fraction, with a
    // bracketed zone ignored; ".5" is 500 milliseconds. Invalid dates give 0: 29 February 2023,
    // month 13, hour 25, dashes, and empty or garbled text.
    const Case cases[] = {
        {"20050824080000.000[-5:EST]", fromYmd(2005, 8, 24, 8)},
        {"20050824", fromYmd(2005, 8, 24)},
        {"20050824083015.250", fromYmd(2005, 8, 24, 8, 30, 15, 250)},
        {"200508241230", fromYmd(2005, 8, 24, 12, 30)},
        {"2005082412", fromYmd(2005, 8, 24, 12)},
        {"20050824120000.5[0]", fromYmd(2005, 8, 24, 12, 0, 0, 500)},
        {"0005082 12", 0},
        {"20240229", fromYmd(2024, 2, 29)},
        {"20230229", 0},
        {"2005-08-24", 0},
        {"20051324", 0},
        {"20050824250000", 0},
        {"", 0},
        {"garbage", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TOFXParser::OFXStrToDate(c.text), c.expected);
    }
    // The fraction is read the same under a decimal-comma locale.
    platform::FormatSettings fs = platform::FormatSettings::usEnglish();
    fs.decimalSeparator = QLatin1Char(',');
    platform::ScopedFormatSettings pinned(fs);
    EXPECT_EQ(TOFXParser::OFXStrToDate("20050824083015.250"), fromYmd(2005, 8, 24, 8, 30, 15, 250));
}

// Every possible cancel point: reading stops but what was read is handed
// over; during the hand-over only the current account stops.
TEST_F(OfxReaderTest, CancelAtEveryStep)
{
    // A second statement with two transactions and no account block, so the hand-over spans two
    // accounts.
    Node card =
        agg("CCSTMTRS", {agg("BANKTRANLIST", {bankTrn("DEBIT", "20240120", "-5", "C1", "A"),
                                              bankTrn("DEBIT", "20240121", "-6", "C2", "B")})});
    const QStringList lines = ofxFile(agg("MSGS", {sampleBank(), card}), Shape::SgmlLines);
    // An uncancelled read first counts every step of the run.
    ASSERT_EQ(read(lines), 5);
    const int total = spy.steps;
    // The last five steps are the five hand-overs; the ones before are reading.
    const int reading = total - 5;
    spy = ReaderSpy();
    resetParsedAccounts();

    // Cancels once at each step in turn, from the first to the last.
    for (int k = 1; k <= total; ++k) {
        SCOPED_TRACE(k);
        ReaderSpy local;
        local.cancelAtStep = k;
        const int got = TOFXParser::ParseStrings(lines, "s.ofx", local.load(), local.view());
        local.expectWellFormedProgress();
        // A cancel while reading stops the read, and the returned count equals what was handed
        // over.
        if (k <= reading) {
            EXPECT_EQ(size_t(got), local.items.size());
            EXPECT_LE(got, 5);
        } else {
            const int index = k - reading - 1;  // hand-over of transaction #index
            // The bank account's three, then the card account's two.
            const size_t expected = index < 3 ? size_t(index + 1 + 2) : size_t(index + 1);
            // The count read does not shrink when a cancel comes during the hand-over.
            EXPECT_EQ(got, 5);
            EXPECT_EQ(local.items.size(), expected);
        }
        local = ReaderSpy();
        resetParsedAccounts();
    }
}

// A callback that throws ends the read with mode 2 and leaves nothing
// leaked or freed twice (the sanitizer build checks the latter).
TEST_F(OfxReaderTest, ThrowingCallbacks)
{
    const QStringList lines = ofxFile(sampleBank(), Shape::SgmlLines);
    struct Case {
        int throwAtMode;  // progress mode that throws, or 9 for the item callback
        int atCall;
    };
    // Throws on the first opening call, the first and fortieth reading call, or the first or
    // second hand-over; the call number 1000 is never reached, so that case reads to the end.
    const Case cases[] = {{0, 1}, {1, 1}, {1, 40}, {9, 1}, {9, 2}, {1, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.throwAtMode << "/" << c.atCall);
        std::vector<std::pair<int, int>> log;
        std::vector<std::unique_ptr<TParsedTransaction>> kept;
        int calls = 0;
        // calls counts only the calls of the chosen mode, so atCall picks that mode's nth call.
        auto load = [&](std::int32_t mode, std::int32_t n) {
            log.emplace_back(mode, n);
            if (mode == c.throwAtMode && ++calls == c.atCall) throw std::runtime_error("stop");
            return true;
        };
        // The view logs each hand-over as mode 9 with the row, as the spy's progress does.
        auto view = [&](std::unique_ptr<TParsedTransaction> t) {
            log.emplace_back(9, t->Row());
            if (c.throwAtMode == 9 && ++calls == c.atCall)
                throw std::runtime_error("stop");  // the transaction dies with the argument
            kept.push_back(std::move(t));
        };
        bool threw = false;
        try {
            TOFXParser::ParseStrings(lines, "s.ofx", load, view);
        } catch (const std::runtime_error&) {
            threw = true;
        }
        // Only the case that never reaches its call must finish without throwing.
        EXPECT_EQ(threw, c.atCall != 1000);
        ASSERT_FALSE(log.empty());
        // Whatever throws, the progress closes with mode 2 exactly once, and it is the last entry.
        EXPECT_EQ(log.back(), std::make_pair(2, 0));
        EXPECT_EQ(std::count(log.begin(), log.end(), std::make_pair(2, 0)), 1);
        // The handed-over transactions are released before the accounts are reset.
        kept.clear();
        resetParsedAccounts();  // frees what was not handed over
    }
}

TEST_F(OfxReaderTest, EmptyCallbacksAreNoOps)
{
    const QStringList lines = ofxFile(sampleBank(), Shape::SgmlLines);
    // Empty callbacks still give the count of 3.
    EXPECT_EQ(TOFXParser::ParseStrings(lines, "s.ofx", {}, {}), 3);
    // Nothing was handed over, so the account still owns its transactions.
    ASSERT_GE(ParsedAccounts().count(), 1);
    EXPECT_EQ(ParsedAccounts().items().last()->Transactions().size(), 3);
}

TEST_F(OfxReaderTest, ReceiverMayDropWhatItIsHanded)
{
    int handed = 0;
    // The receiver lets each handed transaction go at once; the count and progress must not depend
    // on it keeping them.
    const int got =
        TOFXParser::ParseStrings(ofxFile(sampleBank(), Shape::SgmlLines), "s.ofx", spy.load(),
                                 [&](std::unique_ptr<TParsedTransaction>) { ++handed; });
    EXPECT_EQ(got, 3);
    EXPECT_EQ(handed, 3);
    spy.expectWellFormedProgress();
}

TEST_F(OfxReaderTest, ParseFileUsesTheSharedDecoder)
{
    // The file holds a payee byte that is not UTF-8 on its own, and a CRLF line end.
    const QString path = scratchDir() + "/latin.qfx";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<OFX><STMTRS><STMTTRN><TRNAMT>-1<NAME>Caf\xE9</STMTTRN></STMTRS></OFX>\r\n");
    f.close();
    EXPECT_EQ(TOFXParser::ParseFile(path, spy.load(), spy.view()), 1);
    ASSERT_EQ(spy.items.size(), 1u);
    // ParseFile decodes the bytes, so the payee arrives as the UTF-8 text the test expects.
    EXPECT_EQ(spy.items[0]->Payee(), QString::fromUtf8("Caf\xC3\xA9"));
    spy = ReaderSpy();
    // A missing file gives 0 transactions and still a well-formed progress.
    EXPECT_EQ(TOFXParser::ParseFile(scratchDir() + "/missing.ofx", spy.load(), spy.view()), 0);
    spy.expectWellFormedProgress();
}

// Pulled from the file line by line, the statements read as from the list.
TEST_F(OfxReaderTest, StreamedFileReadsAsItsLines)
{
    // Turns one read into its count, each description and each progress entry, so the list and
    // streamed reads compare in full.
    const auto read = [](ReaderSpy& into, auto&& parse) {
        const int count = parse(into);
        QStringList out{QString::number(count)};
        for (const auto& t : into.items) out << describe(*t);
        for (const auto& p : into.progress)
            out << QStringLiteral("%1:%2").arg(p.first).arg(p.second);
        resetParsedAccounts();
        return out;
    };
    for (const char* name : {"bank_statement.ofx", "card_statement.qfx", "savings_one_line.qbo"}) {
        SCOPED_TRACE(name);
        const QString path = testDataDir() + QStringLiteral("/ofx/") + QLatin1String(name);
        ReaderSpy fromList;
        const QStringList expected = read(fromList, [&](ReaderSpy& s) {
            return TOFXParser::ParseStrings(platform::readTextFileLines(path), path, s.load(),
                                            s.view());
        });
        // The list read must find records, or agreement with the streamed read would prove
        // nothing.
        ASSERT_GT(expected.first().toInt(), 0);
        // Both sizes must give the same reads, so results do not depend on where the file is split
        // into reads.
        for (const qsizetype chunk : {7, 65536}) {
            ReaderSpy streamed;
            EXPECT_EQ(read(streamed,
                           [&](ReaderSpy& s) {
                               platform::FileLineSource lines(path, chunk);
                               return TOFXParser::ParseLines(lines, path, s.load(), s.view());
                           }),
                      expected);
        }
    }
}

// A source that fails part way: the failure passes through, nothing is
// handed over, and the progress is closed.
TEST_F(OfxReaderTest, SourceFailingPartWayHandsNothingOver)
{
    // A line source that throws once its lines run out instead of reporting the end.
    struct Failing : platform::LineSource {
        QStringList lines;
        qsizetype at = 0;
        bool next(QString& line) override
        {
            if (at == lines.size()) throw Error(QStringLiteral("read failed"));
            line = lines.at(at++);
            return true;
        }
    } source;
    source.lines = ofxFile(sampleBank(), Shape::SgmlLines);
    // Dropping the last line makes the read ask beyond the lines, so the throw happens before the
    // root's end.
    source.lines.removeLast();
    EXPECT_THROW(TOFXParser::ParseLines(source, QStringLiteral("s.ofx"), spy.load(), spy.view()),
                 Error);
    // The failure reaches the caller before any hand-over, so nothing is handed.
    EXPECT_TRUE(spy.items.empty());
    spy.expectWellFormedProgress();
}

}  // namespace
}  // namespace ledgrove::test
