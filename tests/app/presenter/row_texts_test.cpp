/*
 * Checks the text each list shows for a parsed item, column by column. PopulateHeaderOrRow and its
 * category and memorized variants fill a row of cell strings. CellTexts::cell must agree with
 * cellText for every kind, column and format pattern. headerCaptions and rightAlignment follow the
 * caption table of the moment, including translated captions. CompareItems orders numeric columns
 * by value and leaves text columns to the default comparison. The fixture resets the captions
 * around each test and the parsed accounts afterwards.
 */
#include "app/presenter/row_texts.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/presenter/column_captions.h"
#include "platform/dates.h"
#include "platform/format_settings.h"
#include "statements/model/parsed_account.h"

namespace ledgrove {
namespace {

// These are the same three patterns the presenter fixture pins, so the expected texts below match
// what the presenter shows.
const DisplayFormats kFormats{QStringLiteral("yyyy-mm-dd"), QStringLiteral("0.00;-0.00"),
                              QStringLiteral("0.0000;-0.0000")};

class RowTextsTest : public ::testing::Test {
protected:
    void SetUp() override { resetColumnCaptions(); }
    void TearDown() override
    {
        resetParsedAccounts();
        resetColumnCaptions();
    }
    platform::ScopedFormatSettings fs_{platform::FormatSettings::usEnglish()};
};

TEST_F(RowTextsTest, TransactionCellsFollowTheEmptyWhenRules)
{
    // Each case starts from a default transaction, applies setup and then checks only the listed
    // columns. Columns not listed are not checked.
    struct Case {
        const char* name;
        std::function<void(TParsedTransaction&)> setup;
        std::vector<std::pair<int, QString>> expected;
    };
    // The rules the cases pin down are these. A zero amount leaves Amount, In and Out empty, but a
    // zero balance still shows "0.00". A split part never shows Amount and shows Balance only when
    // it is non-zero. Option buy and sell types stay empty without a trade date.
    const Case cases[] = {
        {"no money in or out",
         [](TParsedTransaction& t) { t.SetBalance(0); },
         {{tcAmount, ""}, {tcIn, ""}, {tcOut, ""}, {tcBalance, "0.00"}}},
        {"money in",
         [](TParsedTransaction& t) {
             // A positive amount also fills In and leaves Out empty, so 12.5 appears in both
             // Amount and In as "12.50".
             t.SetAmount(12.5);
             t.SetBalance(-3);
         },
         {{tcAmount, "12.50"}, {tcIn, "12.50"}, {tcOut, ""}, {tcBalance, "-3.00"}}},
        {"split part with balance 0",
         [](TParsedTransaction& t) {
             t.SetSplitPart(true);
             t.SetAmountOut(40);
         },
         {{tcAmount, ""}, {tcOut, "40.00"}, {tcBalance, ""}}},
        {"split part with a balance",
         [](TParsedTransaction& t) {
             t.SetSplitPart(true);
             t.SetAmountIn(7);
             t.SetBalance(99);
         },
         {{tcAmount, ""}, {tcIn, "7.00"}, {tcBalance, "99.00"}}},
        {"no date gives an empty date cell",
         [](TParsedTransaction&) {},
         {{tcDate, ""}, {tcTradeDate, ""}, {tcInitiated, ""}, {tcSettleDate, ""}}},
        {"dates",
         [](TParsedTransaction& t) {
             // No initiated date is set, yet the Initiated column repeats the date, "2021-03-04".
             t.SetDate(platform::fromYmd(2021, 3, 4));
             t.SetSettleDate(platform::fromYmd(2021, 3, 6));
         },
         {{tcDate, "2021-03-04"}, {tcInitiated, "2021-03-04"}, {tcSettleDate, "2021-03-06"}}},
        {"option types need a trade date",
         [](TParsedTransaction& t) {
             t.SetOptionSellType("SELLTOCLOSE");
             t.SetOptionBuyType("BUYTOOPEN");
         },
         {{tcSellType, ""}, {tcBuyType, ""}}},
        {"option types with a trade date",
         [](TParsedTransaction& t) {
             t.SetTradeDate(platform::fromYmd(2020, 1, 2));
             t.SetOptionSellType("SELLTOCLOSE");
         },
         {{tcTradeDate, "2020-01-02"}, {tcSellType, "SELLTOCLOSE"}}},
        {"shares pattern for price, quantity and commission",
         [](TParsedTransaction& t) {
             t.SetPrice(12.5);
             t.SetQuantity(3);
             t.SetCommission(1.25);
         },
         {{tcPrice, "12.5000"}, {tcQuantity, "3.0000"}, {tcCommission, "1.2500"}}},
        {"computed price",
         [](TParsedTransaction& t) {
             // The price column is derived when no price is set. (1000 − 10) / 7 = 141.428571…,
             // which the shares pattern rounds to "141.4286".
             t.SetAmount(-1000);
             t.SetCommission(10);
             t.SetQuantity(7);
         },
         {{tcPrice, "141.4286"}}},
        {"texts as they stand",
         [](TParsedTransaction& t) {
             t.SetRow(42);
             t.SetPayee("Shop");
             t.SetMemo("m");
             // The leading zeros of "0012" survive, because check numbers are shown as text, not
             // as numbers.
             t.SetCheckNum("0012");
             t.SetReference("REF");
             t.SetTransType("DEBIT");
         },
         {{tcRow, "42"},
          {tcPayee, "Shop"},
          {tcMemo, "m"},
          {tcCheckNum, "0012"},
          {tcReference, "REF"},
          {tcTransType, "DEBIT"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TParsedTransaction t;
        c.setup(t);
        QStringList cells;
        PopulateHeaderOrRow(cells, &t, kFormats);
        // Checking the count first makes every cells.at below a valid index.
        ASSERT_EQ(cells.size(), TransactionColumnCount);
        for (const auto& [col, text] : c.expected)
            EXPECT_EQ(cells.at(col), text) << "column " << col;
    }
}

TEST_F(RowTextsTest, AccountValuesComeFromTheAccount)
{
    auto* account = new TParsedAccount(QStringLiteral("bank.ofx"));
    account->SetAccountID(QStringLiteral("12345"));
    account->SetAccountRawType(QStringLiteral("CHECKING"));
    account->SetCurrency(QStringLiteral("EUR"));
    // Claim takes ownership of the new transaction, while the account itself is only handed to its
    // constructor.
    auto t = TParsedTransaction::Claim(new TParsedTransaction(account));
    QStringList cells;
    PopulateHeaderOrRow(cells, t.get(), kFormats);
    EXPECT_EQ(cells.at(tcCurrency), QStringLiteral("EUR"));
    EXPECT_EQ(cells.at(tcAccountNumber), QStringLiteral("12345"));
    EXPECT_EQ(cells.at(tcAccountType), QStringLiteral("CHECKING"));
    EXPECT_EQ(cells.at(tcFileName), QStringLiteral("bank.ofx"));
}

// A single CellTexts object serves every row and kind here, so nothing it keeps between calls may
// carry a previous row's account, dates or patterns into the next row.
TEST_F(RowTextsTest, CellViewsOfAPassMatchTheListTexts)
{
    // Rows of two accounts in turn (one with a sub-account), an account-less
    // row, dates shared between rows, a second date pattern, and the other
    // kinds: what a file writer reads must be what the list shows.
    auto* first = new TParsedAccount(QStringLiteral("one.ofx"));
    first->SetAccountID(QStringLiteral("111"));
    first->SetSubAccountID(QStringLiteral("22"));
    first->SetCurrency(QStringLiteral("EUR"));
    first->SetAccountRawType(QStringLiteral("SAVINGS"));
    auto* second = new TParsedAccount(QStringLiteral("two.qif"));
    second->SetSubAccountID(QStringLiteral("9"));
    // The second set of patterns uses a two-digit year, a grouped currency and an optional-digit
    // shares pattern, so each text must follow the patterns passed with its row.
    const DisplayFormats other{QStringLiteral("dd.mm.yy"), QStringLiteral("#,##0.00"),
                               QStringLiteral("0.###")};

    struct Row {
        TParsedAccount* account;
        std::function<void(TParsedTransaction&)> setup;
        const DisplayFormats* formats;
    };
    const Row rows[] = {
        {first,
         [](TParsedTransaction& t) {
             t.SetRow(1);
             t.SetDate(platform::fromYmd(2023, 5, 1));
             t.SetAmount(-1234.5);
             t.SetBalance(100);
             // The comma and the quotes in the payee check that both paths give the same text for
             // characters that need quoting in delimited output.
             t.SetPayee(QStringLiteral("Shop, \"Main\""));
             t.SetCheckNum(QStringLiteral("123456789012"));
         },
         &kFormats},
        {second,
         [](TParsedTransaction& t) {
             t.SetRow(-7);
             t.SetDate(platform::fromYmd(2023, 5, 1));
             t.SetSettleDate(platform::fromYmd(2023, 5, 3));
             t.SetTradeDate(platform::fromYmd(2023, 5, 2));
             t.SetOptionBuyType(QStringLiteral("BUYTOOPEN"));
             t.SetQuantity(3.5);
             t.SetCommission(0.125);
             t.SetAmount(-100);
             t.SetInvestmentAction(QStringLiteral("Buy"));
             t.SetSecurityID(QStringLiteral("US0000001"));
             t.SetSecurityName(QStringLiteral("Fund"));
             t.SetTicker(QStringLiteral("FND"));
         },
         &kFormats},
        {first,
         [](TParsedTransaction& t) {
             // The largest int as a row number and a memo with a newline test the extreme row
             // value and multi-line text.
             t.SetRow(2147483647);
             t.SetSplitPart(true);
             t.SetAmountIn(5);
             t.SetMemo(QStringLiteral("line\nbreak"));
         },
         &other},
        {nullptr,
         [](TParsedTransaction& t) {
             t.SetRow(0);
             t.SetDate(platform::fromYmd(1999, 12, 31));
             // 0.004 rounds to zero under "#,##0.00", so both paths must give the same text for a
             // value that is non-zero but prints as zero.
             t.SetAmount(0.004);
             t.SetReference(QStringLiteral("R1"));
         },
         &other},
        {second, [](TParsedTransaction& t) { t.SetDate(platform::fromYmd(2023, 5, 1)); },
         &kFormats},
    };
    std::vector<StatementItem> items;
    for (const Row& r : rows) {
        StatementItem item;
        // Rows without an account get a plain transaction, so the account columns are compared for
        // the account-less case too.
        item.transaction = r.account ? TParsedTransaction::Claim(new TParsedTransaction(r.account))
                                     : std::make_unique<TParsedTransaction>();
        r.setup(*item.transaction);
        items.push_back(std::move(item));
    }
    CellTexts texts;
    for (size_t i = 0; i < items.size(); ++i) {
        // The loop goes one past the last column, so both functions must also agree on an
        // out-of-range column.
        for (int c = 0; c < TransactionColumnCount + 1; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << i << ", column " << c);
            EXPECT_EQ(texts.cell(ListKind::Transactions, items[i], c, *rows[i].formats).toString(),
                      cellText(ListKind::Transactions, items[i], c, *rows[i].formats));
        }
    }

    StatementItem category;
    category.category = std::make_unique<TParsedCategory>();
    category.category->SetRow(4);
    category.category->SetName(QStringLiteral("Food"));
    category.category->SetBudget(250);
    category.category->SetTax(true);
    StatementItem memorized;
    memorized.transaction = std::make_unique<TParsedTransaction>();
    memorized.transaction->SetPayee(QStringLiteral("Rent"));
    memorized.transaction->SetAmount(-900);
    const std::pair<ListKind, const StatementItem*> others[] = {
        {ListKind::Categories, &category}, {ListKind::Memorized, &memorized},
        {ListKind::Categories, &items[0]},  // not of the list's kind
    };
    for (const auto& [kind, item] : others) {
        for (int c = 0; c < columnCount(kind); ++c) {
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << ", column " << c);
            EXPECT_EQ(texts.cell(kind, *item, c, kFormats).toString(),
                      cellText(kind, *item, c, kFormats));
        }
    }
}

TEST_F(RowTextsTest, CategoryAndMemorizedCells)
{
    TParsedCategory c;
    c.SetRow(3);
    c.SetName(QStringLiteral("Food"));
    c.SetTax(true);
    QStringList cells;
    PopulateHeaderOrRowCategory(cells, &c, kFormats);
    // A category with only row, name and tax set shows an empty description, type "E", budget
    // "0.00", "Yes" and an empty tax schedule.
    EXPECT_EQ(cells, (QStringList{"3", "Food", "", "E", "0.00", "Yes", ""}));
    c.SetTax(false);
    // The same list is filled again, and the expected "No" shows that the second call replaces the
    // earlier tax text.
    PopulateHeaderOrRowCategory(cells, &c, kFormats);
    EXPECT_EQ(cells.at(ccTax), QStringLiteral("No"));

    TParsedTransaction m;
    m.SetPayee(QStringLiteral("Rent"));
    // cells still holds the seven category texts at this point. Comparing it with exactly five
    // entries shows that each Populate call replaces the list rather than appending to it.
    PopulateHeaderOrRowMemorized(cells, &m, kFormats);
    EXPECT_EQ(cells, (QStringList{"0", "Rent", "", "0.00", ""})) << "amount shown also when 0";
}

TEST_F(RowTextsTest, HeadersAndAlignmentFollowTheCaptionsOfTheMoment)
{
    const QStringList tx = headerCaptions(ListKind::Transactions);
    // Twenty-seven captions are expected, which is one per transaction column, from "Row #" to
    // "FileName".
    ASSERT_EQ(tx.size(), 27);
    EXPECT_EQ(tx.first(), QStringLiteral("Row #"));
    EXPECT_EQ(tx.at(tcReference), QStringLiteral("Unique Trans. ID"));
    EXPECT_EQ(tx.last(), QStringLiteral("FileName"));
    EXPECT_EQ(
        headerCaptions(ListKind::Categories),
        (QStringList{"Row #", "Name", "Description", "Type", "Budget", "Tax", "Tax Schedule"}));
    EXPECT_EQ(headerCaptions(ListKind::Memorized),
              (QStringList{"Row", "Payee", "Memo", "Amount", "Type"}));

    // Alignment is worked out from the caption list passed in, so it is checked against the
    // captions currently in force.
    QList<bool> right = rightAlignment(ListKind::Transactions, tx);
    for (int col : {tcRow, tcAmount, tcIn, tcOut, tcBalance, tcPrice, tcQuantity, tcCommission})
        EXPECT_TRUE(right.at(col)) << col;
    EXPECT_FALSE(right.at(tcDate));
    EXPECT_EQ(rightAlignment(ListKind::Categories, headerCaptions(ListKind::Categories)),
              (QList<bool>{false, false, false, false, true, false, false}));
    EXPECT_EQ(rightAlignment(ListKind::Memorized, headerCaptions(ListKind::Memorized)),
              (QList<bool>{false, false, false, true, false}));

    // The memorized group keeps its own "Row"; "Payee" is shared with the
    // transaction list.
    translateColumnCaption(10017, QStringLiteral("Zeile"));
    translateColumnCaption(10072, QStringLiteral("Empfänger"));
    // After the two translations, the transaction and category lists share the new first caption.
    // The memorized list keeps "Row" and only picks up the translated payee caption.
    EXPECT_EQ(headerCaptions(ListKind::Transactions).first(), QStringLiteral("Zeile"));
    EXPECT_EQ(headerCaptions(ListKind::Categories).first(), QStringLiteral("Zeile"));
    EXPECT_EQ(headerCaptions(ListKind::Memorized),
              (QStringList{"Row", "Empfänger", "Memo", "Amount", "Type"}));
    // A false result shows that translateColumnCaption does not accept every id.
    EXPECT_FALSE(translateColumnCaption(10003, QStringLiteral("x")));
}

TEST_F(RowTextsTest, NumericColumnsCompareByValue)
{
    StatementItem a, b;
    a.transaction = std::make_unique<TParsedTransaction>();
    b.transaction = std::make_unique<TParsedTransaction>();
    a.transaction->SetAmountIn(100);
    b.transaction->SetAmountIn(20);
    a.transaction->SetBalance(-5);
    b.transaction->SetBalance(3);
    a.transaction->SetDate(platform::fromYmd(2021, 12, 1));
    b.transaction->SetDate(platform::fromYmd(2021, 2, 1));
    bool doDefault = true;
    // Each call sets doDefault anew. A numeric column clears it and returns 1, 0 or −1 by value,
    // so In 100 against 20 gives 1, although the text "100.00" sorts before "20.00".
    EXPECT_EQ(CompareItems(a, b, tcIn, doDefault), 1);
    EXPECT_FALSE(doDefault);
    EXPECT_EQ(CompareItems(a, b, tcBalance, doDefault), -1);
    // Dates compare by value, so the December date sorts after the February one.
    EXPECT_EQ(CompareItems(a, b, tcDate, doDefault), 1);
    EXPECT_EQ(CompareItems(a, a, tcOut, doDefault), 0);
    // Payee is a text column, so the call sets doDefault back to true, leaving the order to the
    // cell texts.
    CompareItems(a, b, tcPayee, doDefault);
    EXPECT_TRUE(doDefault) << "text columns compare their cell texts";
    StatementItem empty;
    // An item without a transaction compares equal on a numeric column, and doDefault is still
    // cleared.
    EXPECT_EQ(CompareItems(a, empty, tcIn, doDefault), 0);
    EXPECT_FALSE(doDefault);
}

}  // namespace
}  // namespace ledgrove
