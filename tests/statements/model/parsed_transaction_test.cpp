/*
 * Tests TParsedTransaction: construction with and without an account, and which setters mark it
 * touched. Other cases cover the split of an amount into in and out without negative zero, date
 * tracking, price derivation with half-to-even rounding, text views, category and memo flags, and
 * split parents and parts. The rest cover EnhanceMemo's rewriting, NeedReverse's opinions, and the
 * label constructor that finds or creates its account, with a final check of TParsedCategory and
 * TParsedMemorized defaults.
 */
#include "statements/model/parsed_transaction.h"

#include <cmath>
#include <functional>

#include "statements/model/parsed_category.h"
#include "statements/model/statement_fixture.h"

namespace ledgrove {
namespace {

using platform::fromYmd;

class ParsedTransactionTest : public test::StatementTest {};

TEST_F(ParsedTransactionTest, NewWithAccountIsListedAndUntouched)
{
    TParsedAccount a(QStringLiteral("f.ofx"));
    a.SetAccountName(QStringLiteral("Main"));
    a.SetAccountID(QStringLiteral("1"));
    a.SetSubAccountID(QStringLiteral("2"));
    a.SetCurrency(QStringLiteral("EUR"));
    a.SetBalance(42);
    // A transaction made on an account is listed there and untouched, and reads file, ID, name,
    // currency and balance through it; AccountID joins id and sub-ID as 1-2.
    auto* t = new TParsedTransaction(&a);
    EXPECT_FALSE(t->isTouched());
    EXPECT_EQ(t->Account(), &a);
    EXPECT_TRUE(a.Transactions().contains(t));
    EXPECT_EQ(t->Amount(), 0);
    EXPECT_EQ(t->Balance(), 0);
    EXPECT_EQ(t->Price(), 0);
    EXPECT_EQ(t->FileName(), QStringLiteral("f.ofx"));
    EXPECT_EQ(t->AccountID(), QStringLiteral("1-2"));
    EXPECT_EQ(t->AccountName(), QStringLiteral("Main"));
    EXPECT_EQ(t->Currency(), QStringLiteral("EUR"));
    EXPECT_EQ(t->AccountBalance(), 42);
    EXPECT_EQ(t->ParentAccountName(), QString());

    // Without an account, every account-derived getter returns an empty string or 0.
    TParsedTransaction blank;
    EXPECT_EQ(blank.AccountID(), QString());
    EXPECT_EQ(blank.AccountType(), 0);
    EXPECT_EQ(blank.AccountBalance(), 0);
    EXPECT_EQ(blank.ParentAccountID(), QString());
}

TEST_F(ParsedTransactionTest, TouchedFlagBySetter)
{
    TParsedAccount other;
    struct Case {
        const char* what;
        std::function<void(TParsedTransaction&)> change;
        bool touches;
    } cases[] = {
        {"Row", [](TParsedTransaction& t) { t.SetRow(1); }, true},
        {"Date", [](TParsedTransaction& t) { t.SetDate(1); }, true},
        {"SettleDate", [](TParsedTransaction& t) { t.SetSettleDate(1); }, true},
        {"AmountIn", [](TParsedTransaction& t) { t.SetAmountIn(1); }, true},
        {"Amount", [](TParsedTransaction& t) { t.SetAmount(0); }, true},
        {"RawCategory", [](TParsedTransaction& t) { t.SetRawCategory({}); }, true},
        {"Payee", [](TParsedTransaction& t) { t.SetPayee({}); }, true},
        {"Memo", [](TParsedTransaction& t) { t.SetMemo({}); }, true},
        {"CheckNum", [](TParsedTransaction& t) { t.SetCheckNum("1"); }, true},
        {"Billable", [](TParsedTransaction& t) { t.SetBillable(true); }, true},
        {"Price", [](TParsedTransaction& t) { t.SetPrice(1); }, true},
        {"SplitAmount", [](TParsedTransaction& t) { t.SetSplitAmount(1); }, true},
        {"Ticker", [](TParsedTransaction& t) { t.SetTicker("X"); }, true},
        {"Ticker blank", [](TParsedTransaction& t) { t.SetTicker({}); }, true},
        {"Fees zero", [](TParsedTransaction& t) { t.SetFees(0); }, true},
        {"SetBalance", [](TParsedTransaction& t) { t.SetBalance(3); }, true},
        {"SetTouched", [](TParsedTransaction& t) { t.SetTouched(); }, true},
        {"AssignAccount",
         [](TParsedTransaction& t) { t.AssignAccount(QStringLiteral("L"), QString()); }, true},
        {"SwitchAccount", [&other](TParsedTransaction& t) { t.SwitchAccount(&other); }, true},
        {"SwitchAccount(null)", [](TParsedTransaction& t) { t.SwitchAccount(nullptr); }, false},
        {"AddSplitTransaction(null)", [](TParsedTransaction& t) { t.AddSplitTransaction(nullptr); },
         false},
        {"RawTag", [](TParsedTransaction& t) { t.SetRawTag("T"); }, false},
        {"RawInvestmentAction", [](TParsedTransaction& t) { t.SetRawInvestmentAction("B"); },
         false},
        {"EnhanceMemo",
         [](TParsedTransaction& t) {
             t.SetPayee(QStringLiteral("POS PURCHASE"));
             // Touched is cleared after SetPayee so that only EnhanceMemo's own effect is
             // measured.
             t.SetNotTouched();
             t.EnhanceMemo();
         },
         false},
        {"account AddTransaction", [&other](TParsedTransaction& t) { other.AddTransaction(&t); },
         false},
    };
    // Each case gets a fresh account and a claimed transaction. t is declared after a, so it is
    // destroyed first, while its account still exists. Setters touch even with zero or blank
    // values, while null arguments, raw tag and action setters, EnhanceMemo and an account's
    // AddTransaction do not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TParsedAccount a;
        auto t = TParsedTransaction::Claim(new TParsedTransaction(&a));
        c.change(*t);
        EXPECT_EQ(t->isTouched(), c.touches);
    }
}

TEST_F(ParsedTransactionTest, AmountSplitsIntoInAndOut)
{
    struct Case {
        double value;
        double in;
        double out;
    } cases[] = {{-12.5, 0, 12.5}, {7.25, 7.25, 0}, {0.0, 0, 0}, {-0.0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TParsedTransaction t;
        // Setting AmountIn to 99 first shows that SetAmount overwrites both sides; -12.5 becomes
        // in 0 and out 12.5.
        t.SetAmountIn(99);
        t.SetAmount(c.value);
        EXPECT_EQ(t.AmountIn(), c.in);
        EXPECT_EQ(t.AmountOut(), c.out);
        EXPECT_EQ(t.Amount(), c.in - c.out);
        // A zero amount must never carry a sign ("-0.00" on screen).
        EXPECT_FALSE(std::signbit(t.AmountIn()));
        EXPECT_FALSE(std::signbit(t.AmountOut()));
        if (c.value == 0) {
            EXPECT_FALSE(std::signbit(t.Amount()));
        }
        EXPECT_TRUE(t.HasAmount());
        EXPECT_TRUE(t.isTouched());
    }
}

TEST_F(ParsedTransactionTest, DateSetsInitiatedDateOnlyOnceAndMovesAccountDates)
{
    TParsedAccount a;
    auto* t = new TParsedTransaction(&a);
    t->SetDate(fromYmd(2017, 5, 1));
    // InitiatedDate keeps the first date given; the second SetDate only changes Date.
    EXPECT_EQ(t->InitiatedDate(), fromYmd(2017, 5, 1));
    t->SetDate(fromYmd(2017, 5, 9));
    EXPECT_EQ(t->InitiatedDate(), fromYmd(2017, 5, 1));
    EXPECT_EQ(a.MinDate(), fromYmd(2017, 5, 1));  // only widened, never narrowed
    EXPECT_EQ(a.MaxDate(), fromYmd(2017, 5, 9));
}

TEST_F(ParsedTransactionTest, PriceComputedNetOfCommissionHalfToEven)
{
    struct Case {
        double stored;
        double amount;
        double commission;
        double quantity;
        double price;
    } cases[] = {
        {0, -1000, 10, 7, 141.4286},
        {0, -1000, 10, 0, 0},
        {12.5, -1000, 10, 7, 12.5},
        {0, 0, 10, 7, 0},
        // Exact halves of the fourth decimal go to the even neighbour.
        {0, 0.00025, 0, 1, 0.0002},
        {0, -0.00035, 0, 1, 0.0004},
        {0, 0.00045, 0, 1, 0.0004},
        {0, 2.00025, 0, 1, 2.0002},
    };
    // Worked row: -1000 with commission 10 over quantity 7 gives 990 / 7 = 141.428571..., which
    // rounds to 141.4286. A nonzero stored price wins, and a zero quantity or zero amount gives 0.
    // Results are positive even for negative amounts.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " / " << c.quantity);
        TParsedTransaction t;
        t.SetPrice(c.stored);
        t.SetAmount(c.amount);
        t.SetCommission(c.commission);
        t.SetQuantity(c.quantity);
        EXPECT_NEAR(t.Price(), c.price, 1e-12);
    }
}

TEST_F(ParsedTransactionTest, TextViews)
{
    struct Case {
        const char* payee;
        const char* memo;
        const char* cls;
        const char* tag;
        const char* description;
        const char* notesWithoutCategory;
        const char* classTag;
    } cases[] = {
        {"", "ABC", "", "T1", "ABC", "ABC", "T1"},
        {"P", "M", "C", "T", "P", "P: M", "C"},
        {"P", "", "", "", "P", "P", ""},
        {"", "", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        TParsedTransaction t;
        t.SetPayee(QString::fromLatin1(c.payee));
        t.SetMemo(QString::fromLatin1(c.memo));
        t.SetRawClass(QString::fromLatin1(c.cls));
        t.SetRawTag(QString::fromLatin1(c.tag));
        // Description is the payee, else the memo. NotesWithoutCategory is "payee: memo" when both
        // are set. ClassTag is the class, else the tag. Notes is always the memo.
        EXPECT_EQ(t.Description(), QString::fromLatin1(c.description));
        EXPECT_EQ(t.DescriptionOriginal(), t.Description());
        EXPECT_EQ(t.NotesWithoutCategory(), QString::fromLatin1(c.notesWithoutCategory));
        EXPECT_EQ(t.ClassTag(), QString::fromLatin1(c.classTag));
        EXPECT_EQ(t.Notes(), QString::fromLatin1(c.memo));
    }
}

TEST_F(ParsedTransactionTest, RawCategorySetsJustCategoryAndFlags)
{
    TParsedTransaction t;
    EXPECT_FALSE(t.HasCategoryOrMemo());
    t.SetRawCategory(QStringLiteral("Food"));
    EXPECT_EQ(t.RawJustCategory(), QStringLiteral("Food"));
    EXPECT_TRUE(t.HasCategory());
    EXPECT_FALSE(t.HasMemo());
    EXPECT_TRUE(t.HasCategoryOrMemo());
    t.SetMemo(QString());
    // The memo and category flags record that a setter was called, not whether the text is
    // non-empty.
    EXPECT_TRUE(t.HasMemo());  // set through the setter, even empty
}

TEST_F(ParsedTransactionTest, SplitAmountsAndLookups)
{
    TParsedAccount a;
    auto* parent = new TParsedTransaction(&a);
    auto* part = new TParsedTransaction(&a);
    auto* plain = new TParsedTransaction(&a);
    parent->SetAmount(-30);
    plain->SetAmount(-4);
    part->SetSplitAmount(-10);
    part->SetRawCategory(QStringLiteral("Food"));
    // AddSplitTransaction returns the new part's index in the parent's split list, here 0.
    EXPECT_EQ(parent->AddSplitTransaction(part), 0);
    EXPECT_TRUE(parent->SplitParent());
    EXPECT_TRUE(part->SplitPart());
    // A split parent reports a split amount of 0, a part reports its own, and a plain transaction
    // falls back to its amount, -4.
    EXPECT_EQ(parent->SplitAmount(), 0);
    EXPECT_EQ(part->SplitAmount(), -10);
    EXPECT_EQ(plain->SplitAmount(), -4);
    EXPECT_EQ(parent->GetSplitAmounts(0), -10);
    EXPECT_EQ(parent->GetSplitCategory(0), QStringLiteral("Food"));
    // Indices outside the list, negative or past the end, give 0 and an empty category.
    for (int outside : {-1, 1, 1000}) {
        EXPECT_EQ(parent->GetSplitAmounts(outside), 0);
        EXPECT_EQ(parent->GetSplitCategory(outside), QString());
    }
}

TEST_F(ParsedTransactionTest, EnhanceMemo)
{
    struct Case {
        const char* payee;
        const char* memo;
        const char* newPayee;
        const char* newMemo;
    } cases[] = {
        {"POS PURCHASE", "STARBUCKS 123", "STARBUCKS 123", "STARBUCKS 123"},
        {"DEBIT CARD PURCHASE - XYZ", "XYZ STORE", "XYZ STORE",
         "XYZ STORE DEBIT CARD PURCHASE - XYZ"},
        {"ACME", "BILL PAYMENT 123", "ACME", "ACME BILL PAYMENT 123"},
        {"pos purchase", "", "", ""},
        {"A  B", "C   D", "A B", "C D"},
        // Double spaces at either parity, at the start and at the end.
        {"  XY", "XY  ", " XY", "XY "},
        {"XYZ  W", "XY  Z", "XYZ W", "XY Z"},
        {"X Y Z", "X  ", "X Y Z", "X "},
        {"XBCDEFGHI  J", "XBCDEFGH IJKLMNOP  Q", "XBCDEFGHI J", "XBCDEFGH IJKLMNOP Q"},
        {"X B C D E F G H", "XBCD  EFGH", "X B C D E F G H", "XBCD EFGH"},
        // Starts with a phrase but the memo is empty or equal: left alone.
        {"BILL PAYMENT X", "", "BILL PAYMENT X", ""},
        {"BILL PAYMENT X", "BILL PAYMENT X", "BILL PAYMENT X", "BILL PAYMENT X"},
        {"Bill-Payment", "M", "Bill-Payment", "M"},
    };
    // Worked rows: a POS PURCHASE payee is replaced by the memo. Runs of two or more spaces
    // collapse to one and are not trimmed. Matching ignores case, but a hyphenated form is left
    // alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payee);
        TParsedTransaction t;
        t.SetPayee(QString::fromLatin1(c.payee));
        // SetMemo is skipped for empty memos so that HasMemo stays false, and the check below
        // shows EnhanceMemo never changes that flag.
        if (*c.memo) t.SetMemo(QString::fromLatin1(c.memo));
        const bool hadMemo = t.HasMemo();
        t.EnhanceMemo();
        EXPECT_EQ(t.Payee(), QString::fromLatin1(c.newPayee));
        EXPECT_EQ(t.Memo(), QString::fromLatin1(c.newMemo));
        EXPECT_EQ(t.HasMemo(), hadMemo);
    }
}

TEST_F(ParsedTransactionTest, NeedReverse)
{
    struct Case {
        const char* memo;
        const char* payee;
        double amount;
        int opinion;
    } cases[] = {
        {"STARBUCKS #12", "", 4.5, 1},
        {"", "Shell Oil", -40, -1},
        {"", "Shell Oil", -400, 0},
        {"", "Shell Oil", 0, 0},
        {"PAYMENT THANK", "YOU", -100, 1},
        {"Payment", "Thank you", 100, -1},
        {"McDonalds", "Payment Thank you", -10, 1},
        {"ACME", "", 5, 0},
    };
    // NeedReverse gives 1, -1 or 0. A phrase spread across memo and payee still gives an opinion.
    // The same payee yields -1 at -40 but 0 at -400 or at a zero amount.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.memo << c.payee << " " << c.amount);
        TParsedTransaction t;
        t.SetMemo(QString::fromLatin1(c.memo));
        t.SetPayee(QString::fromLatin1(c.payee));
        t.SetAmount(c.amount);
        EXPECT_EQ(t.NeedReverse(), c.opinion);
    }
}

TEST_F(ParsedTransactionTest, LabelConstructorFindsOrCreatesTheAccount)
{
    auto* a = new TParsedAccount(QStringLiteral("a.qif"));
    a->SetAccountName(QStringLiteral("Cash"));
    // The label constructor finds an existing account by name; the file name argument only matters
    // when a new account is created.
    auto* t1 = new TParsedTransaction(QStringLiteral("Cash"), QStringLiteral("x.qif"));
    EXPECT_EQ(t1->Account(), a);
    auto* t2 = new TParsedTransaction(QStringLiteral("Other"), QStringLiteral("o.qif"));
    ASSERT_NE(t2->Account(), nullptr);
    EXPECT_NE(t2->Account(), a);
    EXPECT_EQ(t2->FileName(), QStringLiteral("o.qif"));
    EXPECT_EQ(ParsedAccounts().count(), 2);
    // Moving takes it out of the old account's list.
    EXPECT_EQ(t2->AssignAccount(QStringLiteral("Cash"), QString()), a);
    EXPECT_TRUE(a->Transactions().contains(t2));
    EXPECT_EQ(ParsedAccounts().at(1)->Transactions().size(), 0);
}

TEST_F(ParsedTransactionTest, CategoryAndMemorizedDefaults)
{
    TParsedCategory c;
    // A default category has type E, no tax flag, a zero budget and row, and an empty tax
    // schedule; a memorized entry's setters do not mark it touched.
    EXPECT_EQ(c.CategoryType(), QStringLiteral("E"));
    EXPECT_FALSE(c.Tax());
    EXPECT_EQ(c.Budget(), 0);
    EXPECT_EQ(c.Row(), 0);
    EXPECT_EQ(c.TaxSchedule(), QString());

    TParsedMemorized m;
    m.SetA1(QStringLiteral("1"));
    m.SetA7(QStringLiteral("7"));
    EXPECT_EQ(m.A1(), QStringLiteral("1"));
    EXPECT_EQ(m.A7(), QStringLiteral("7"));
    EXPECT_FALSE(m.isTouched());
}

}  // namespace
}  // namespace ledgrove
