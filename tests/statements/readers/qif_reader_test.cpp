/*
 * Exercises TQIFParser::ParseStrings and ParseFile through the fixture's spy, whose callbacks log
 * progress calls, take ownership of handed-over transactions, categories and memorized records,
 * and can stop a read at a chosen step. Tests check record fields, the parsed accounts that
 * headers create, split parts, progress order, cancellation, exceptions and date-order restart
 * requests. ParsedAccounts is shared by every read, so tests note its count before a read and
 * inspect only what was added. The progress pattern the tests rely on is one mode 0 call, one mode
 * 1 call per line, hand-overs as records end, and a single mode 2 call last.
 */
#include "statements/readers/qif_reader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/dates.h"
#include "statements/model/parsed_account.h"
#include "statements/model/parsed_transaction.h"
#include "statements/model/security_registry.h"
#include "statements/model/statement_fixture.h"
#include "statements/readers/reader_test_support.h"
#include "support/test_env.h"

namespace ledgrove::test {
namespace {

using platform::fromYmd;

class QifReaderTest : public ReaderTest {
protected:
    // Passing withOptional false gives empty category and memorized callbacks, the case
    // CategoriesAndMemorized checks second; the date order m/d/y and currency USD are fixed, and
    // USD is what an account without its own currency reports.
    int read(const char* text, bool withOptional = true,
             const QString& name = QStringLiteral("/home/u/files/money.qif"))
    {
        return TQIFParser::ParseStrings(
            linesOf(text), name, spy.load(), spy.view(),
            withOptional ? spy.categoryView() : TImportCategoryItemCallback(),
            withOptional ? spy.memorizedView() : TImportMemorizedItemCallback(), {},
            QStringLiteral("m/d/y"), QStringLiteral("USD"));
    }
    // Accounts appended since a count taken before the read; the accounts of earlier reads stay in
    // the shared list.
    QList<TParsedAccount*> accountsSince(int before) const
    {
        return ParsedAccounts().items().mid(before);
    }
};

TEST_F(QifReaderTest, RecordFields)
{
    platform::FakeClock clock;
    // Pinned so that a date that cannot be read falls back to a known day: "Dnot a date" gives
    // 2020-05-06, while readable dates land at hour 13 of their day.
    clock.current = fromYmd(2020, 5, 6, 15, 30);
    platform::ScopedClock pinned(clock);
    struct Case {
        const char* lines;
        std::function<void(const TParsedTransaction&)> check;
    };
    // A negative T goes to AmountOut, a positive one to AmountIn; U is used only when T is zero or
    // absent, so T50 with U70 stays 50, and T0 gives +0, not -0. A lone $ acts as the amount, but
    // after T it becomes AmountTransferred: T-10 and $-12 give out 10, transferred -12. A lines
    // join with no separator, and the lower-case p line does not replace the payee from the quoted
    // P line.
    const Case cases[] = {
        {"D12/31/2016\nT-1,234.56\nPShop",
         [](const TParsedTransaction& t) {
             EXPECT_EQ(t.Date(), fromYmd(2016, 12, 31, 13));
             EXPECT_EQ(t.AmountOut(), 1234.56);
             EXPECT_EQ(t.AmountIn(), 0);
             EXPECT_EQ(t.Payee(), "Shop");
         }},
        {"D12/ 31/ 2016", [](const auto& t) { EXPECT_EQ(t.Date(), fromYmd(2016, 12, 31, 13)); }},
        {"Dnot a date", [](const auto& t) { EXPECT_EQ(t.Date(), fromYmd(2020, 5, 6)); }},
        {"MNote: more", [](const auto& t) { EXPECT_EQ(t.Memo(), "Note: more"); }},
        {"T50\nU70", [](const auto& t) { EXPECT_EQ(t.AmountIn(), 50); }},
        {"U-70", [](const auto& t) { EXPECT_EQ(t.AmountOut(), 70); }},
        {"T0\nU-70", [](const auto& t) { EXPECT_EQ(t.AmountOut(), 70); }},
        {"T0", [](const auto& t) { EXPECT_FALSE(std::signbit(t.AmountOut())); }},
        {"A1 Main St\nASpringfield",
         [](const auto& t) { EXPECT_EQ(t.Address(), "1 Main StSpringfield"); }},
        {"$-12", [](const auto& t) { EXPECT_EQ(t.AmountOut(), 12); }},
        {"T-10\n$-12",
         [](const auto& t) {
             EXPECT_EQ(t.AmountOut(), 10);
             EXPECT_EQ(t.AmountTransferred(), -12);
         }},
        {"NBuy", [](const auto& t) { EXPECT_EQ(t.CheckNum(), "Buy"); }},
        {"LFood:Groceries\nCX\nFR\nKE",
         [](const auto& t) {
             // CX and FR keep their raw letters, while the K letter E becomes a descriptive
             // transaction type.
             EXPECT_EQ(t.RawCategory(), "Food:Groceries");
             EXPECT_EQ(t.Cleared(), "X");
             EXPECT_EQ(t.Reimbursed(), "R");
             EXPECT_EQ(t.TransType(), "Electronic payee transaction");
         }},
        {"\"PQuoted\"\npLower", [](const auto& t) { EXPECT_EQ(t.Payee(), "Quoted"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        spy = ReaderSpy();
        // The record end is appended so each case hands over exactly one record; read returns the
        // count of records kept.
        const QByteArray text = QByteArray(c.lines) + "\n^";
        ASSERT_EQ(read(text.constData()), 1);
        ASSERT_EQ(spy.items.size(), 1u);
        c.check(*spy.items[0]);
        spy.expectWellFormedProgress();
    }
}

TEST_F(QifReaderTest, NoHeaderReadsTransactionsIntoOneAccount)
{
    // Without headers every record goes into one account with no name, type 0, the file's base
    // name and the currency given to read. Balances run in order, 100 then 100 - 30 = 70, and the
    // empty record between the last two record ends is not counted.
    const int before = ParsedAccounts().count();
    ASSERT_EQ(read("D1/2/2024\nT100\n^\nD1/3/2024\nT-30\n^\n\n^"), 2);
    const auto accounts = accountsSince(before);
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(accounts[0]->FileName(), "money.qif");
    EXPECT_EQ(accounts[0]->AccountName(), "");
    EXPECT_EQ(accounts[0]->AccountType(), 0);
    EXPECT_EQ(accounts[0]->Currency(), "USD");
    ASSERT_EQ(spy.items.size(), 2u);
    EXPECT_EQ(spy.items[0]->Balance(), 100);
    EXPECT_EQ(spy.items[1]->Balance(), 70);
    EXPECT_EQ(spy.items[1]->Row(), 2);
}

TEST_F(QifReaderTest, AccountsFromHeaders)
{
    const int before = ParsedAccounts().count();
    // Checking takes the Bank block (type 1, balance 10); the CCard block after bank records opens
    // a new account named CCard; the Card account takes the next CCard block; the lower-case
    // !account header's account, with no T line, is the one the !TYPE:oth l header names and
    // types, whatever its case, so four accounts result, not five.
    ASSERT_EQ(read("!Account\nNChecking\nTBank\n^\n!Type:Bank\nT10\n^\n!Type:CCard\nT-3\n^\n"
                   "!Account\nNCard\nTCCard\n^\n!Type:CCard\nT-5\n^\n"
                   "!account\nNUnused\n^\n!TYPE:oth l\nT1\n^"),
              4);
    const auto accounts = accountsSince(before);
    ASSERT_EQ(accounts.size(), 4);  // the fourth header's account got the last record
    EXPECT_EQ(accounts[0]->AccountName(), "Checking");
    EXPECT_EQ(accounts[0]->AccountType(), 1);
    EXPECT_EQ(accounts[0]->Balance(), 10);
    // The card block after the bank block is another account's, named after
    // its type.
    EXPECT_EQ(accounts[1]->AccountName(), "CCard");
    EXPECT_EQ(accounts[1]->AccountType(), 2);
    EXPECT_EQ(accounts[1]->Balance(), -3);
    EXPECT_EQ(spy.items[1]->Account(), accounts[1]);
    EXPECT_EQ(spy.items[1]->Balance(), -3);
    EXPECT_EQ(accounts[2]->AccountName(), "Card");
    EXPECT_EQ(accounts[2]->AccountType(), 2);
    EXPECT_EQ(accounts[2]->Balance(), -5);
    // A type header on an account of unknown type names it after the type.
    EXPECT_EQ(accounts[3]->AccountName(), "oth l");
    EXPECT_EQ(accounts[3]->AccountRawType(), "oth l");
    EXPECT_EQ(accounts[3]->AccountType(), 6);

    // The same type again goes on in the same account.
    spy = ReaderSpy();
    const int same = ParsedAccounts().count();
    // A second Bank header adds to the same account: 10 - 3 = 7.
    ASSERT_EQ(read("!Account\nNChecking\nTBank\n^\n!Type:Bank\nT10\n^\n!Type:Bank\nT-3\n^"), 2);
    const auto one = accountsSince(same);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0]->Balance(), 7);
    EXPECT_EQ(spy.items[1]->Balance(), 7);

    // A type header on a fresh account names it after the type.
    spy = ReaderSpy();
    const int again = ParsedAccounts().count();
    ASSERT_EQ(read("!Type:Invst\nNBuy\nYAcme Fund\nQ10\nI12.5\nO1\nT-126\n^"), 1);
    const auto invest = accountsSince(again);
    ASSERT_EQ(invest.size(), 1);
    EXPECT_EQ(invest[0]->AccountType(), 4);
    EXPECT_EQ(invest[0]->AccountName(), "Invst");
    const TParsedTransaction& t = *spy.items.at(0);
    EXPECT_EQ(t.InvestmentAction(), "Buy");
    EXPECT_EQ(t.RawInvestmentAction(), "Buy");
    EXPECT_EQ(t.CheckNum(), "");
    EXPECT_EQ(t.SecurityName(), "Acme Fund");
    EXPECT_EQ(t.Quantity(), 10);
    EXPECT_EQ(t.Price(), 12.5);
    EXPECT_EQ(t.Commission(), 1);
}

// Records of another type after an account's records, without an account
// header between them, are another account's: investment records after bank
// records read their actions.
TEST_F(QifReaderTest, ATypeHeaderOfAnotherTypeAfterRecordsStartsAnAccount)
{
    const int before = ParsedAccounts().count();
    // Bank, Invst, Bank, CCard: each header of another type after records opens an account, even
    // the return to Bank, so the types read 1, 4, 1, 2 and each account holds one record.
    ASSERT_EQ(read("!Type:Bank\nD01/05/2024\nT-20\nN101\nPShop\n^\n"
                   "!Type:Invst\nD01/06/2024\nNBuy\nYAcme Fund\nQ10\nT-126\n^\n"
                   "!Type:Bank\nT5\n^\n"
                   "!Type:CCard\nT-7\n^"),
              4);
    const auto accounts = accountsSince(before);
    ASSERT_EQ(accounts.size(), 4);
    const std::pair<int, double> expected[] = {{1, -20}, {4, -126}, {1, 5}, {2, -7}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(accounts[i]->AccountType(), expected[i].first);
        EXPECT_EQ(accounts[i]->Balance(), expected[i].second);
        EXPECT_EQ(spy.items.at(std::size_t(i))->Account(), accounts[i]);
    }
    EXPECT_EQ(spy.items[0]->CheckNum(), "101");
    EXPECT_EQ(spy.items[1]->InvestmentAction(), "Buy");
    EXPECT_EQ(spy.items[1]->CheckNum(), "");
    EXPECT_EQ(spy.items[1]->SecurityName(), "Acme Fund");
}

TEST_F(QifReaderTest, SplitsAreHandedOverWithTheirParent)
{
    // S opens a part with its category, $ sets its amount and E its memo. Eweekly fills the Food
    // part; Eextra opens a second part, which SFuel then fills instead of opening a third, so two
    // parts result.
    ASSERT_EQ(read("!Type:Bank\nD3/1/2024\nPMarket\nT-100\nSFood\n$-60\nEweekly\nEextra\n"
                   "SFuel\n$-40\n^"),
              1);
    ASSERT_EQ(spy.items.size(), 1u);
    const TParsedTransaction& t = *spy.items[0];
    EXPECT_TRUE(t.SplitParent());
    EXPECT_EQ(t.AmountOut(), 100);
    ASSERT_EQ(t.Split().size(), 2);
    const TParsedTransaction* food = t.Split()[0];
    EXPECT_TRUE(food->SplitPart());
    EXPECT_EQ(food->RawCategory(), "Food");
    EXPECT_EQ(food->SplitAmount(), -60);
    EXPECT_EQ(food->Memo(), "weekly");
    // Parts take the parent's payee and date.
    EXPECT_EQ(food->Payee(), "Market");
    EXPECT_EQ(food->Date(), t.Date());
    // A second memo opens a part; the next category fills it.
    EXPECT_EQ(t.Split()[1]->Memo(), "extra");
    EXPECT_EQ(t.Split()[1]->RawCategory(), "Fuel");
    EXPECT_EQ(t.Split()[1]->SplitAmount(), -40);
    // The parts stay with the account for the receiver to show.
    EXPECT_EQ(t.Account()->Transactions().size(), 3);
}

TEST_F(QifReaderTest, CategoriesAndMemorized)
{
    // Memorized: KC and KD choose check and deposit types, and these records go to an account with
    // file name Memorized(Internal). Categories: N, D, E or I, B, T and R give name, description,
    // type, budget, tax flag and schedule, and NOpen has no record end. Category rows count on
    // their own, while the bank record's row 3 follows the two memorized records.
    ASSERT_EQ(read("!Type:Memorized\nKC\nPRent\nT-900\n^\nKD\nPPay\nT2000\n^\n"
                   "!Type:Cat\nNFood\nDGroceries\nE\nB250\n^\nNSalary\nI\nT\nRW-2\n^\nNOpen\n"
                   "!Type:Bank\nT-1\n^"),
              3);
    ASSERT_EQ(spy.memorized.size(), 2u);
    EXPECT_EQ(spy.memorized[0]->TransType(), "Check transaction");
    EXPECT_EQ(spy.memorized[1]->TransType(), "Deposit transaction");
    EXPECT_EQ(spy.memorized[0]->FileName(), "Memorized(Internal)");
    ASSERT_EQ(spy.categories.size(), 3u);  // the open one ends at the next block's line
    EXPECT_EQ(spy.categories[0]->Row(), 1);
    EXPECT_EQ(spy.categories[0]->CategoryType(), "E");
    EXPECT_EQ(spy.categories[0]->Description(), "Groceries");
    EXPECT_EQ(spy.categories[0]->Budget(), 250);
    EXPECT_EQ(spy.categories[1]->Row(), 2);
    EXPECT_EQ(spy.categories[1]->CategoryType(), "I");
    EXPECT_TRUE(spy.categories[1]->Tax());
    EXPECT_EQ(spy.categories[1]->TaxSchedule(), "W-2");
    EXPECT_EQ(spy.categories[2]->Name(), "Open");
    ASSERT_EQ(spy.items.size(), 1u);
    EXPECT_EQ(spy.items[0]->Row(), 3);  // memorized records count too

    // Without the optional receivers: categories are freed, memorized
    // records stay with their account and are still counted.
    spy = ReaderSpy();
    // The memorized record, with no receiver for it, is still counted in the returned 1 although
    // spy.items stays empty.
    ASSERT_EQ(read("!Type:Cat\nNFood\n^\nNOpen\n!Type:Memorized\nPRent\n^", false), 1);
    EXPECT_TRUE(spy.items.empty());
    EXPECT_EQ(ParsedAccounts().items().last()->FileName(), "Memorized(Internal)");
    EXPECT_EQ(ParsedAccounts().items().last()->Transactions().size(), 1);
}

TEST_F(QifReaderTest, SecurityRecordsStartEmpty)
{
    // Security block: N name, S ticker, T type. The registry ends with one entry, that of the
    // record with an S line. The unterminated investment record names the security "acme corp "
    // and still finds Acme Corp.
    ASSERT_EQ(read("!Type:Security\nNAcme Corp\nSACME\nTStock\n^\nNNo Symbol Inc\nTBond\n^\n"
                   "!Type:Invst\nNBuy\nYacme corp \nT-10"),
              1);
    const TSecurityRegistry& reg = SecurityRegistry();
    ASSERT_EQ(reg.count(), 1);
    EXPECT_EQ(reg.at(0)->Name, "Acme Corp");
    EXPECT_EQ(reg.at(0)->Ticker, "ACME");
    EXPECT_EQ(reg.at(0)->TypeID, "Stock");
    // A record open at the end of the file is completed from the registry.
    ASSERT_EQ(spy.items.size(), 1u);
    EXPECT_EQ(spy.items[0]->Ticker(), "ACME");
    EXPECT_EQ(spy.items[0]->SecurityID(), reg.at(0)->ID);
}

TEST_F(QifReaderTest, IgnoredBlocksAndHeaders)
{
    // The AutoSwitch account list and the Class block hand nothing over, and !Option:Other inside
    // the Bank block does not end it; the one bank record lands in account A with 5 in.
    ASSERT_EQ(read("!Option:AutoSwitch\n!Account\nNA\nTBank\n^\nNB\nTCCard\n^\n"
                   "!Clear:AutoSwitch\n!Type:Class\nNHome\n^\n!Type:Bank\n!Option:Other\nT5\n^"),
              1);
    EXPECT_EQ(spy.items.at(0)->AccountName(), "A");
    EXPECT_EQ(spy.items.at(0)->AmountIn(), 5);
}

// Mode 1 before every line with the count so far; hand-overs (logged as
// 9) as records end, the open record's at the end of input.
TEST_F(QifReaderTest, ProgressSequence)
{
    // Seven lines, seven mode 1 calls, whose count is the transactions kept so far: 0 up to the
    // end of the T5 record, 1 before line T-1. The category is handed over at the first ^, T5 at
    // the second, and the unterminated T-1 just before the single mode 2 call.
    ASSERT_EQ(read("!Type:Cat\nNFood\n^\n!Type:Bank\nT5\n^\nT-1"), 2);
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {1, 0}, {1, 0},
                                                       {9, 1}, {1, 0}, {1, 0}, {1, 0},
                                                       {9, 1}, {1, 1}, {9, 2}, {2, 0}};
    EXPECT_EQ(spy.progress, expected);
}

TEST_F(QifReaderTest, CancelAtEveryLine)
{
    const char* text = "!Type:Cat\nNFood\nE\n!Type:Bank\nD1/2/2024\nT-5\n^\nD1/3/2024\nT-6\n";
    const int lines = linesOf(text).size();
    for (int k = 1; k <= lines; ++k) {
        SCOPED_TRACE(k);
        spy = ReaderSpy();
        spy.cancelAtStep = k;
        const int got = read(text);
        spy.expectWellFormedProgress();
        // The read makes exactly k mode 1 calls, the last being the one that stops it.
        EXPECT_EQ(spy.modeCount(1), k);
        EXPECT_EQ(size_t(got), spy.items.size());
        // The category opened by line 2 is handed over however early the stop.
        EXPECT_EQ(spy.categories.size(), k > 2 ? 1u : 0u);
        // An open, filled record is completed at the stop.
        const int expected = k <= 5 ? 0 : k <= 8 ? 1 : 2;
        EXPECT_EQ(got, expected);
    }
}

TEST_F(QifReaderTest, ThrowingCallbacks)
{
    const char* text = "!Type:Cat\nNFood\n^\n!Type:Bank\nT-5\nSA\n$-5\n^\nT-6\n^\nT-7";
    struct Case {
        const char* what;
        int atCall;
    };
    // Each case throws from one callback at a chosen call: the first mode 0, the fifth mode 1, the
    // first or second transaction hand-over, or the first category hand-over.
    const Case cases[] = {{"load0", 1}, {"load1", 5}, {"item", 1}, {"item", 2}, {"cat", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << "/" << c.atCall);
        std::vector<std::pair<int, int>> log;
        int calls = 0;
        const QString what = QString::fromLatin1(c.what);
        auto maybeThrow = [&](const char* here) {
            if (what == QLatin1String(here) && ++calls == c.atCall)
                throw std::runtime_error("stop");
        };
        std::vector<std::unique_ptr<TParsedTransaction>> kept;
        EXPECT_THROW(TQIFParser::ParseStrings(
                         linesOf(text), "x.qif",
                         [&](std::int32_t mode, std::int32_t n) {
                             log.emplace_back(mode, n);
                             if (mode == 0) maybeThrow("load0");
                             if (mode == 1) maybeThrow("load1");
                             return true;
                         },
                         [&](std::unique_ptr<TParsedTransaction> t) {
                             log.emplace_back(9, 0);
                             maybeThrow("item");
                             kept.push_back(std::move(t));
                         },
                         [&](std::unique_ptr<TParsedCategory>) {
                             log.emplace_back(9, 0);
                             maybeThrow("cat");
                         },
                         {}, {}, "m/d/y", ""),
                     std::runtime_error);
        // Whichever callback throws, the exception leaves ParseStrings, yet the log ends with one
        // and only one mode 2 call.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), std::make_pair(2, 0));
        EXPECT_EQ(std::count(log.begin(), log.end(), std::make_pair(2, 0)), 1);
        // kept is emptied before resetParsedAccounts so no handed-over transaction outlives the
        // accounts of its case.
        kept.clear();
        resetParsedAccounts();
    }
}

// A file is read with one date order. When a date converts only under
// another order, and one order converts them all and reads some date
// otherwise, the reader asks, once every record is handed over, for a read
// with that order: one restart request per step along "m/d/y", "d/m/y",
// "y/m/d".
TEST_F(QifReaderTest, DatesOfAnotherOrderAskForAReadWithIt)
{
    struct Case {
        const char* what;
        const char* dates;  // one record per date
        const char* order;
        int restarts;
        bool german = false;
    };
    // For "month first" read with d/m/y, 02/25/2024 converts only under m/d/y, two steps on from
    // d/m/y (d/m/y, y/m/d, m/d/y), hence two requests; "day first" under m/d/y is one step to
    // d/m/y. Dates with no day above 12 already read under m/d/y, and 03/02, 25/02 and 02/26
    // together fit no order and ask nothing.
    const Case cases[] = {
        {"day first", "03/02/2024 10/02/2024 25/02/2024", "m/d/y", 1},
        {"day first, read with its order", "03/02/2024 10/02/2024 25/02/2024", "d/m/y", 0},
        {"month first", "02/03/2024 02/10/2024 02/25/2024", "d/m/y", 2},
        {"month first, German settings", "02/03/2024 02/10/2024 02/25/2024", "d/m/y", 2, true},
        {"month first, read with its order", "02/03/2024 02/10/2024 02/25/2024", "m/d/y", 0},
        {"day first with dots", "03.02.2024 25.02.2024", "m/d/y", 1},
        {"year first", "2024/02/03 2024/12/25", "m/d/y", 0},
        {"no day above 12", "03/02/2024 10/02/2024", "m/d/y", 0},
        {"no order fits every date", "03/02/2024 25/02/2024 02/26/2024", "m/d/y", 0},
        {"a date no order reads", "03/02/2024 25/02/2024 31/31/2024", "m/d/y", 1},
        // Another order would give every date the day it has already.
        {"only unambiguous dates", "25/02/2024 8-Mar-2024", "m/d/y", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<platform::ScopedFormatSettings> german;
        if (c.german) german.emplace(germanSettings());
        spy = ReaderSpy();
        const QList<QByteArray> dates = QByteArray(c.dates).split(' ');
        QByteArray text = "!Type:Bank\n";
        for (const QByteArray& d : dates) text += "D" + d + "\nT-1\n^\n";
        int restarts = 0;
        EXPECT_EQ(TQIFParser::ParseStrings(
                      linesOf(text.constData()), "d.qif", spy.load(), spy.view(), {}, {},
                      [&] {
                          EXPECT_EQ(spy.modeCount(2), 0) << "before the read ends";
                          EXPECT_EQ(spy.items.size(), std::size_t(dates.size()))
                              << "after every record";
                          ++restarts;
                      },
                      QString::fromLatin1(c.order), QString()),
                  dates.size());
        EXPECT_EQ(restarts, c.restarts);
        spy.expectWellFormedProgress();
    }
}

TEST_F(QifReaderTest, ADayFirstFileReadWithItsOrderHasOneOrder)
{
    const char* text = "!Type:Bank\nD03/02/2024\nT-1\n^\nD10/02/2024\nT-2\n^\nD25/02/2024\nT-3\n^";
    // Read with d/m/y, 03/02/2024 is 3 February, and the restart callback must not be called.
    ASSERT_EQ(TQIFParser::ParseStrings(
                  linesOf(text), "d.qif", spy.load(), spy.view(), {}, {},
                  [] { ADD_FAILURE() << "no restart"; }, QStringLiteral("d/m/y"), QString()),
              3);
    EXPECT_EQ(spy.items[0]->Date(), fromYmd(2024, 2, 3, 13));
    EXPECT_EQ(spy.items[1]->Date(), fromYmd(2024, 2, 10, 13));
    EXPECT_EQ(spy.items[2]->Date(), fromYmd(2024, 2, 25, 13));
}

TEST_F(QifReaderTest, TextWithoutHeaderOrRecordIsNoStatement)
{
    struct Case {
        const char* what;
        const char* text;
        ReadOutcome outcome;
        int kept;
    };
    // Only text with neither a header nor a record is NotAStatement; one header or one record,
    // even with nothing kept, makes the read Whole. The outcome starts as EndsEarly so each case
    // shows it is overwritten, and empty callbacks are accepted.
    const Case cases[] = {
        {"empty", "", ReadOutcome::NotAStatement, 0},
        {"one byte", "x", ReadOutcome::NotAStatement, 0},
        {"only record ends", "^\n^", ReadOutcome::NotAStatement, 0},
        {"records without a header", "D1/2/2024\nT100\n^", ReadOutcome::Whole, 1},
        {"a header and no records", "!Type:Bank\n", ReadOutcome::Whole, 0},
        {"only categories", "!Type:Cat\nNFood\n^", ReadOutcome::Whole, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadOutcome outcome = ReadOutcome::EndsEarly;
        EXPECT_EQ(TQIFParser::ParseStrings(linesOf(c.text), "x.qif", {}, {}, {}, {}, {},
                                           QStringLiteral("m/d/y"), QString(), &outcome),
                  c.kept);
        EXPECT_EQ(outcome, c.outcome);
    }
}

TEST_F(QifReaderTest, ParseFile)
{
    const QString path = scratchDir() + "/latin.qif";
    // The file has CRLF line ends and a lone 0xE9 byte, which is not valid UTF-8; the payee comes
    // out as é, so the bytes are read as Latin-1.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("!Type:Bank\r\nPCaf\xE9\r\nT-2\r\n^\r\n");
    f.close();
    EXPECT_EQ(TQIFParser::ParseFile(path, spy.load(), spy.view(), {}, {}, {}, "m/d/y", ""), 1);
    EXPECT_EQ(spy.items.at(0)->Payee(), QString::fromUtf8("Caf\xC3\xA9"));
    spy = ReaderSpy();
    // A missing file gives 0; below, a throwing callback also ends in 0 instead of escaping, as it
    // does from ParseStrings.
    EXPECT_EQ(TQIFParser::ParseFile(scratchDir() + "/none.qif", spy.load(), spy.view(), {}, {}, {},
                                    "m/d/y", ""),
              0);
    // A callback failure gives 0 too.
    EXPECT_EQ(TQIFParser::ParseFile(
                  path, {}, [](std::unique_ptr<TParsedTransaction>) { throw std::bad_alloc(); }, {},
                  {}, {}, "m/d/y", ""),
              0);
}

}  // namespace
}  // namespace ledgrove::test
