/*
 * Tests TParsedAccount through the StatementTest fixture, which supplies a controllable clock and
 * the global ParsedAccounts list. The cases cover list IDs built from the live account count and
 * the clock, labels and account IDs derived from name, ID and sub-ID, and account type codes from
 * raw text. They also cover MinDate and MaxDate tracking as transactions are added, dated and
 * removed, running balances, parent account lookup, and resetParsedAccounts with its
 * notifications.
 */
#include "statements/model/parsed_account.h"

#include <functional>
#include <vector>

#include "statements/model/parsed_transaction.h"
#include "statements/model/statement_fixture.h"

namespace ledgrove {
namespace {

using platform::fromYmd;
using test::StatementTest;

class ParsedAccountTest : public StatementTest {};

TEST_F(ParsedAccountTest, ListIdCountsLiveAccountsAndTicks)
{
    // ListID is "A", the number of live accounts including this one, a dash, and the clock ticks;
    // the fixture clock reads 5000 here, giving A1-5000.
    auto* a = new TParsedAccount(QStringLiteral("one.ofx"));
    EXPECT_EQ(a->ListID(), QStringLiteral("A1-5000"));
    EXPECT_EQ(a->FileName(), QStringLiteral("one.ofx"));
    clock_.ticks = 7000;
    auto* b = new TParsedAccount();
    EXPECT_EQ(b->ListID(), QStringLiteral("A2-7000"));
    delete a;
    // Deleting a account takes it out of the global list, leaving only b.
    EXPECT_EQ(ParsedAccounts().count(), 1);
    EXPECT_EQ(b->ListID(), QStringLiteral("A2-7000"));
    // After a free the count part repeats.
    auto* c = new TParsedAccount();
    // One account is live when c is made, so c is number 2 again, and with the clock still at
    // 7000, c's ID equals b's.
    EXPECT_EQ(c->ListID(), QStringLiteral("A2-7000"));
    EXPECT_EQ(ParsedAccounts().indexOf(c), 1);
}

TEST_F(ParsedAccountTest, LabelsAndIds)
{
    // Worked rows: a label is name:id when both are set, the name or the ID alone otherwise, the
    // raw type when neither is set, and Default when all are empty. The account ID joins id and
    // sub-ID with a dash unless they are equal or one is empty.
    struct Case {
        const char* name;
        const char* id;
        const char* sub;
        const char* raw;
        const char* label;
        const char* accountId;
    } cases[] = {
        {"", "", "", "BANK", "BANK", ""},
        {"", "", "", "", "Default", ""},
        {"Checking", "123", "", "", "Checking:123", "123"},
        {"Checking", "", "", "BANK", "Checking", ""},
        {"", "123", "123", "BANK", "123", "123"},
        {"", "123", "456", "", "123", "123-456"},
        {"Savings", "", "456", "", "Savings", "456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TParsedAccount a;
        a.SetAccountName(QString::fromLatin1(c.name));
        a.SetAccountID(QString::fromLatin1(c.id));
        a.SetSubAccountID(QString::fromLatin1(c.sub));
        a.SetAccountRawType(QString::fromLatin1(c.raw));
        EXPECT_EQ(a.AccountLabel(), QString::fromLatin1(c.label));
        EXPECT_EQ(a.GetAccountID(), QString::fromLatin1(c.accountId));
    }
}

TEST_F(ParsedAccountTest, AccountTypeFromRawText)
{
    struct Case {
        const char* raw;
        int code;
    } cases[] = {
        {"Debit Card", 1}, {"CREDIT CARD", 2}, {"Savings", 8},    {"MONEYMRKT", 0},
        {"InvSt", 4},      {"CREDITLINE", 7},  {"checking", 1},   {"Chequing", 1},
        {"cash", 3},       {"Visa Gold", 2},   {"MasterCard", 2}, {"American Express", 2},
        {"CCARD", 2},      {"CreditUnion", 1}, {"Bank", 1},       {"", 0},
        {"Investment", 4}, {"CreditCard", 2},
    };
    // Card brand names such as Visa Gold and MasterCard land on the same code as CREDIT CARD,
    // CreditUnion lands on 1, and MONEYMRKT and empty text give 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(TParsedAccount::GetAccountType(QString::fromLatin1(c.raw)), c.code);
    }
}

TEST_F(ParsedAccountTest, DerivedNames)
{
    // FinalAccountType prefers the target raw type over the raw type. QBJAccountName upper-cases
    // the ID and, once a name is set, puts the name and a # in front of it.
    TParsedAccount a;
    EXPECT_EQ(a.FinalAccountType(), QString());
    a.SetAccountRawType(QStringLiteral("BANK"));
    EXPECT_EQ(a.FinalAccountType(), QStringLiteral("BANK"));
    a.SetTargetAccountRawType(QStringLiteral("CCARD"));
    EXPECT_EQ(a.FinalAccountType(), QStringLiteral("CCARD"));

    EXPECT_EQ(a.QBJAccountName(), QString());
    a.SetAccountID(QStringLiteral("x1"));
    EXPECT_EQ(a.QBJAccountName(), QStringLiteral("X1"));
    a.SetAccountName(QStringLiteral("Main"));
    EXPECT_EQ(a.QBJAccountName(), QStringLiteral("MAIN#X1"));
}

TEST_F(ParsedAccountTest, AddTransactionListsOnceAndTracksDates)
{
    TParsedAccount a;
    auto* t1 = new TParsedTransaction(&a);
    // t1 is already listed by its constructor, so adding it again leaves one entry and does not
    // mark t1 touched.
    a.AddTransaction(t1);
    EXPECT_EQ(a.Transactions().size(), 1);
    EXPECT_TRUE(a.HasTransactions());
    EXPECT_FALSE(t1->isTouched());

    t1->SetDate(fromYmd(2017, 3, 5));
    auto* t2 = new TParsedTransaction(&a);
    t2->SetDate(fromYmd(2017, 1, 2));
    auto* t3 = new TParsedTransaction(&a);
    t3->SetDate(fromYmd(2017, 9, 9));
    // Each undated newcomer pulled MinDate back to 0, so the last date set won.
    EXPECT_EQ(a.MinDate(), fromYmd(2017, 9, 9));
    EXPECT_EQ(a.MaxDate(), fromYmd(2017, 9, 9));
    // RefreshMinMaxDate rescans the whole list, recovering the true minimum of January 2.
    a.RefreshMinMaxDate();
    EXPECT_EQ(a.MinDate(), fromYmd(2017, 1, 2));

    // Removing one of several recomputes from the rest.
    delete t2;
    // t2 held the minimum, so removing it recomputes from t1 and t3 and gives March 5.
    EXPECT_EQ(a.MinDate(), fromYmd(2017, 3, 5));
    delete t3;
    EXPECT_EQ(a.MaxDate(), fromYmd(2017, 3, 5));
    // Removing the last one keeps the dates.
    delete t1;
    EXPECT_FALSE(a.HasTransactions());
    EXPECT_EQ(a.MinDate(), fromYmd(2017, 3, 5));
    EXPECT_EQ(a.MaxDate(), fromYmd(2017, 3, 5));

    // A transaction without a date pulls MinDate back to 0; the next date sets it.
    new TParsedTransaction(&a);
    EXPECT_EQ(a.MinDate(), 0);
    auto* t5 = new TParsedTransaction(&a);
    t5->SetDate(fromYmd(2016, 12, 31));
    EXPECT_EQ(a.MinDate(), fromYmd(2016, 12, 31));
}

TEST_F(ParsedAccountTest, DatesAfterRemovalsMatchAFreshRescan)
{
    // Removals recompute lazily; whatever the order, the dates must equal a
    // rescan of what is left, undated transactions included.
    TParsedAccount a;
    // Forty transactions are made. Those with i % 7 == 3 stay undated (date 0). The others get
    // month 1 + 5i mod 12 and day 1 + 11i mod 28, so i = 1 gives June 12.
    std::vector<TParsedTransaction*> ts;
    for (int i = 0; i < 40; ++i) {
        auto* t = new TParsedTransaction(&a);
        if (i % 7 != 3) t->SetDate(fromYmd(2017, 1 + (i * 5) % 12, 1 + (i * 11) % 28));
        ts.push_back(t);
    }
    // An undated entry drops mn to 0, and the next entry restarts it. For dates 5, 0, 3, 7 in list
    // order, mn goes 5, 0, 3, 3. The expected minimum therefore depends on list order.
    const auto rescan = [&a] {
        double mn = 0, mx = 0;
        for (const TParsedTransaction* t : a.Transactions()) {
            if (mn == 0 || mn > t->Date()) mn = t->Date();
            if (t->Date() > mx) mx = t->Date();
        }
        return std::pair(mn, mx);
    };
    // The order removes both ends of the list, several undated transactions (3, 10, 17, 24, 31)
    // and entries from the middle.
    const int order[] = {39, 0, 20, 1, 38, 5, 3, 10, 17, 24, 31, 2, 37, 36};
    for (int i : order) {
        delete ts[i];
        SCOPED_TRACE(i);
        const auto [mn, mx] = rescan();
        EXPECT_EQ(a.MinDate(), mn);
        EXPECT_EQ(a.MaxDate(), mx);
    }
    // A date set after removals starts from the recomputed values.
    ts[4]->SetDate(fromYmd(2030, 1, 1));
    // ts[4] is not in the removal order, so it is still listed and can push MaxDate out to 2030.
    EXPECT_EQ(a.MaxDate(), fromYmd(2030, 1, 1));
}

TEST_F(ParsedAccountTest, DatesAfterARemovalAreThoseOfTheListAtThatMoment)
{
    // After a removal the dates are those of a rescan at that moment; a later
    // date change only widens them, and DestroyButKeepAccount leaves them.
    struct Case {
        const char* what;
        std::function<void(TParsedTransaction* first)> change;
        double min, max;
    } cases[] = {
        {"first moved later", [](TParsedTransaction* t) { t->SetDate(fromYmd(2017, 1, 25)); },
         fromYmd(2017, 1, 10), fromYmd(2017, 1, 25)},
        {"first destroyed, account kept",
         [](TParsedTransaction* t) {
             // Claim takes the transaction out of the account's ownership before
             // DestroyButKeepAccount frees it.
             TParsedTransaction::DestroyButKeepAccount(TParsedTransaction::Claim(t));
         },
         fromYmd(2017, 1, 10), fromYmd(2017, 1, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TParsedAccount a;
        TParsedTransaction* ts[3];
        for (int i = 0; i < 3; ++i) {
            ts[i] = new TParsedTransaction(&a);
            ts[i]->SetDate(fromYmd(2017, 1, 10 * (i + 1)));
        }
        // The dates are January 10, 20 and 30; removing the 30th leaves January 10 to 20 as the
        // rescanned range that both cases start from.
        delete ts[2];
        c.change(ts[0]);
        EXPECT_EQ(a.MinDate(), c.min);
        EXPECT_EQ(a.MaxDate(), c.max);
    }
}

TEST_F(ParsedAccountTest, ApplyBalanceBothWays)
{
    struct Case {
        const char* name;
        const char* raw;
        double start;
        bool fromBeginning;
        bool backwards;
        std::vector<double> amounts;
        std::vector<double> balances;
        double finalBalance;
    } cases[] = {
        {"forward from start", "", 10, true, false, {5, -3}, {10, 15}, 10},
        {"back from the end", "100", 0, false, false, {20, -5}, {105, 100}, 100},
        {"newest first", "100", 0, true, true, {-5, 20}, {100, 105}, 100},
        {"backwards from the end", "100", 0, false, true, {20, -5}, {95, 100}, 100},
        {"raw balance not a number", "n/a", 7, true, false, {1}, {7}, 7},
        {"decimal raw balance", "-12.5", 0, true, false, {2.5, 0}, {-12.5, -10}, -12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TParsedAccount a;
        a.SetRawBalance(QString::fromLatin1(c.raw));
        a.SetBalance(c.start);
        for (double amount : c.amounts) (new TParsedTransaction(&a))->SetAmount(amount);
        // Clearing the flag first is what lets the isTouched check below prove that ApplyBalance
        // itself touched each transaction.
        for (TParsedTransaction* t : a.Transactions()) t->SetNotTouched();
        // In the back-from-the-end case, a numeric raw balance of 100 goes to the last
        // transaction, and the one before it gets 100 - (-5) = 105. A raw balance that does not
        // parse, such as n/a, leaves the start value of 7 in place.
        a.ApplyBalance(c.fromBeginning, c.backwards);
        // The ASSERT stops the case before the index loop below could read past the list.
        ASSERT_EQ(a.Transactions().size(), static_cast<qsizetype>(c.balances.size()));
        for (size_t i = 0; i < c.balances.size(); ++i) {
            EXPECT_DOUBLE_EQ(a.Transactions().at(static_cast<qsizetype>(i))->Balance(),
                             c.balances[i])
                << "transaction " << i;
            EXPECT_TRUE(a.Transactions().at(static_cast<qsizetype>(i))->isTouched());
        }
        EXPECT_DOUBLE_EQ(a.Balance(), c.finalBalance);
    }
}

TEST_F(ParsedAccountTest, ApplyBalanceReadsTheSystemDecimalSeparator)
{
    // The German settings apply until the end of the test, so the comma is the decimal separator
    // and "100,5" reads as 100.5.
    platform::ScopedFormatSettings german(test::germanSettings());
    TParsedAccount a;
    a.SetRawBalance(QStringLiteral("100,5"));
    a.ApplyBalance(true, false);
    EXPECT_DOUBLE_EQ(a.Balance(), 100.5);
    a.SetRawBalance(QStringLiteral("1.000"));  // no grouping: not a number, kept
    a.ApplyBalance(true, false);
    EXPECT_DOUBLE_EQ(a.Balance(), 100.5);
}

TEST_F(ParsedAccountTest, AssignParentAccountFindsOrCreates)
{
    auto* parent = new TParsedAccount(QStringLiteral("p.qif"));
    parent->SetAccountName(QStringLiteral("Parent"));
    auto* child = new TParsedAccount(QStringLiteral("c.qif"));
    // The parent is found by account name; the file name argument is not used when an account
    // matches.
    EXPECT_EQ(child->AssignParentAccount(QStringLiteral("Parent"), QStringLiteral("x")), parent);
    EXPECT_EQ(child->ParentAccount(), parent);

    // No account is named Nobody, so a new one is created with the given file name and joins the
    // global list, making three accounts.
    auto* made = child->AssignParentAccount(QStringLiteral("Nobody"), QStringLiteral("n.qif"));
    EXPECT_NE(made, parent);
    EXPECT_EQ(made->FileName(), QStringLiteral("n.qif"));
    EXPECT_EQ(ParsedAccounts().count(), 3);
    // A freed parent leaves no dangling reference behind.
    delete made;
    EXPECT_EQ(child->ParentAccount(), nullptr);
}

TEST_F(ParsedAccountTest, ResetFreesLastCreatedFirstAndNotifiesAfterLeavingTheList)
{
    // The callbacks capture freed by reference; freed outlives resetParsedAccounts, which runs
    // every callback before it returns.
    std::vector<QString> freed;
    for (int i = 0; i < 3; ++i) {
        auto* a = new TParsedAccount(QString::number(i));
        new TParsedTransaction(a);
        a->AddViewNotify([&freed](TParsedAccount* sender) {
            EXPECT_EQ(ParsedAccounts().indexOf(sender), -1);
            EXPECT_FALSE(sender->HasTransactions());
            freed.push_back(sender->FileName());
        });
    }
    resetParsedAccounts();
    // Accounts are freed newest first, and each callback runs after its account has left the list
    // and lost its transactions.
    EXPECT_EQ(freed, (std::vector<QString>{"2", "1", "0"}));
    EXPECT_TRUE(ParsedAccounts().isEmpty());
}

}  // namespace
}  // namespace ledgrove
