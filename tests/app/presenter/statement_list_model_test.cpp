/*
 * Tests StatementListModel and StatementListView together: the fixture appends checked statement
 * items whose transactions belong to one parsed account, and each test drives the model directly
 * or through a view. The tests check that nested beginUpdate/endUpdate calls hold back row
 * notifications until the outermost end. They also check that truncate drops trailing items along
 * with their account entries, and that the view sorts, fits column widths once shown, toggles
 * check boxes with Space and bands rows. TearDown truncates before resetting parsed accounts, so
 * items go while the account they point into still exists.
 */
#include "app/presenter/statement_list_model.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include "app/presenter/row_texts.h"
#include "app/presenter/statement_list_view.h"
#include "app/presenter/statement_sort_proxy.h"
#include "platform/format_settings.h"
#include "statements/model/parsed_account.h"

namespace ledgrove {
namespace {

// Date, amount and a four-decimal format; the money column renders 12.5 as "12.50" and
// 123456789.25 as "123456789.25" under the second pattern.
const DisplayFormats kFormats{QStringLiteral("yyyy-mm-dd"), QStringLiteral("0.00;-0.00"),
                              QStringLiteral("0.0000;-0.0000")};

class StatementListModelTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Emptying the model first removes the items and their account entries (as the truncate
        // test shows) before the accounts themselves are reset.
        model.truncate(0);
        resetParsedAccounts();
    }

    // Builds one checked item with the given payee and inflow on the fixture account and appends
    // it, so a test can set up rows in one line each.
    void add(const QString& payee, double in)
    {
        StatementItem item;
        item.transaction = TParsedTransaction::Claim(new TParsedTransaction(account));
        item.transaction->SetPayee(payee);
        item.transaction->SetAmountIn(in);
        // count() includes items appended while updates are suspended, so rows number 1, 2, 3
        // without gaps even inside beginUpdate; the third add gets row 3.
        item.transaction->SetRow(model.count() + 1);
        item.checked = true;
        model.append(std::move(item), kFormats);
    }

    // Declared first, so it is destroyed last and the US English settings stay in force for the
    // whole life of the model and the view.
    platform::ScopedFormatSettings fs_{platform::FormatSettings::usEnglish()};
    // The truncate test reads this account's Transactions() to see that removed items take their
    // entries with them.
    TParsedAccount* account = new TParsedAccount(QStringLiteral("f.qif"));
    StatementListModel model{ListKind::Transactions};
};

TEST_F(StatementListModelTest, SuspendedAppendsReachTheViewsInOneStep)
{
    // rowsInserted carries (parent, first, last), read below as at(1) and at(2).
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.beginUpdate();
    // A nested begin: the inner endUpdate must not flush, so rowCount stays 0 while count already
    // reports both items.
    model.beginUpdate();
    add("a", 1);
    add("b", 2);
    model.endUpdate();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.count(), 2);
    // Only the outermost end reports, with one rowsInserted covering rows 0 to 1 instead of one
    // signal per append.
    model.endUpdate();
    EXPECT_EQ(model.rowCount(), 2);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 1);
}

TEST_F(StatementListModelTest, TruncateFreesTheLastItemsAndTheirAccountEntries)
{
    add("a", 1);
    add("b", 2);
    model.beginUpdate();
    add("c", 3);  // not yet reported
    // Cuts both "b", already reported, and "c", still pending, so the views end up seeing just one
    // row and never see "c".
    model.truncate(1);
    model.endUpdate();
    EXPECT_EQ(model.count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(account->Transactions().size(), 1);
    // Truncating to more rows than exist changes nothing.
    model.truncate(5);
    EXPECT_EQ(model.count(), 1);
}

TEST_F(StatementListModelTest, CheckStateAndCellsThroughTheModelInterface)
{
    add("Shop", 12.5);
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(model.data(first, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(model.flags(first) & Qt::ItemIsUserCheckable);
    // setData with CheckStateRole returns true and writes through to the stored item.
    EXPECT_TRUE(model.setData(first, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(model.item(0).checked);
    EXPECT_EQ(model.data(model.index(0, tcIn)).toString(), QStringLiteral("12.50"));
    // Masked with AlignRight because the alignment may carry a vertical flag as well.
    EXPECT_EQ(model.data(model.index(0, tcIn), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignRight,
              Qt::AlignRight);
}

TEST_F(StatementListModelTest, ViewSortsMoneyByValueAndTextByText)
{
    // Payees mix cases and amounts differ in digit count: as plain text "100.00" would sort before
    // "20.00" and "C" before "a", so the expected orders prove value and case-blind sorting.
    add("b", 100);
    add("C", 20);
    add("a", 3);
    // view.model() is what the view shows, so texts() reads rows in display order.
    StatementListView view(&model);
    auto texts = [&](int col) {
        QStringList r;
        for (int i = 0; i < view.model()->rowCount(); ++i)
            r << view.model()->index(i, col).data().toString();
        return r;
    };
    EXPECT_EQ(texts(tcPayee), (QStringList{"b", "C", "a"})) << "load order until sorted";
    view.sortByColumn(tcIn, Qt::AscendingOrder);
    EXPECT_EQ(texts(tcIn), (QStringList{"3.00", "20.00", "100.00"}));
    view.sortByColumn(tcIn, Qt::DescendingOrder);
    EXPECT_EQ(texts(tcIn), (QStringList{"100.00", "20.00", "3.00"}));
    view.sortByColumn(tcPayee, Qt::AscendingOrder);
    EXPECT_EQ(texts(tcPayee), (QStringList{"a", "b", "C"}));
    // After sorting by payee, the first shown row "a" maps back to model row 2, the third item
    // added.
    EXPECT_EQ(view.sourceRow(0), 2);
}

TEST_F(StatementListModelTest, FittingCountsEveryRowAndWaitsUntilTheListIsShown)
{
    // The widest texts come late in a long list.
    const QString longPayee = QStringLiteral("Municipal Water and Sewer Authority, District 7");
    for (int i = 0; i < 1500; ++i) {
        // The long payee sits at item 1400 and the large amount at item 1450, while other amounts
        // stay between 1 and 9, so a fit that looked only at early rows would come out too narrow.
        add(i == 1400 ? longPayee : QStringLiteral("Shop"), i == 1450 ? 123456789.25 : 1 + i % 9);
    }
    StatementListView view(&model);
    const int narrowIn = view.columnWidth(tcIn);
    // The 30 passed here is the caption margin the Memo check below expects once the list is
    // shown.
    model.adjustColumnWidths(30);
    EXPECT_EQ(view.columnWidth(tcIn), narrowIn) << "a hidden list measures nothing yet";

    // Showing the view carries out the pending fit.
    view.show();
    const QFontMetrics fm = view.fontMetrics();
    const struct {
        int column;
        QString widest;
    } cases[] = {
        {tcPayee, longPayee},
        {tcIn, QStringLiteral("123456789.25")},
        {tcRow, QStringLiteral("1500")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // Strictly greater: the fitted width leaves padding beyond the text itself.
        EXPECT_GT(view.columnWidth(c.column), fm.horizontalAdvance(c.widest));
    }
    // A caption wider than every cell keeps its margin.
    EXPECT_GE(view.columnWidth(tcMemo), view.horizontalHeader()->fontMetrics().horizontalAdvance(
                                            QStringLiteral("Memo")) + 30);

    // Cutting the list back forgets the rows that went.
    model.truncate(1000);
    // Only rows 1 to 1000 remain, so the long payee at 1400 no longer widens its column.
    model.fitColumnsToContents();
    EXPECT_LT(view.columnWidth(tcPayee), fm.horizontalAdvance(longPayee));
}

TEST_F(StatementListModelTest, SpaceTogglesTheCheckBoxOfTheCurrentRowFromAnyOfItsCells)
{
    add("a", 1);
    add("b", 2);
    add("c", 3);
    StatementListView view(&model);
    // Descending payee order shows "c", model item 2, as view row 0.
    view.sortByColumn(tcPayee, Qt::DescendingOrder);  // "c" first
    // Column 0, the payee and the amount cells all toggle the same row's check box.
    for (int column : {0, int(tcPayee), int(tcIn)}) {
        SCOPED_TRACE(column);
        view.setCurrentIndex(view.model()->index(0, column));
        QTest::keyClick(&view, Qt::Key_Space);
        EXPECT_FALSE(model.item(2).checked);
        EXPECT_TRUE(model.item(0).checked);
        EXPECT_TRUE(model.item(1).checked);
        // The second press restores the check, so each column starts from a checked row.
        QTest::keyClick(&view, Qt::Key_Space);
        EXPECT_TRUE(model.item(2).checked);
    }
}

// Transaction lists band alternate rows in a fixed alternate-base colour; category lists do not
// band.
TEST_F(StatementListModelTest, TransactionViewBandsOddRows)
{
    StatementListView view(&model);
    EXPECT_TRUE(view.alternatingRowColors());
    EXPECT_EQ(view.palette().color(QPalette::AlternateBase), QColor(224, 255, 255));
    StatementListModel cats(ListKind::Categories);
    StatementListView catView(&cats);
    EXPECT_FALSE(catView.alternatingRowColors());
}

}  // namespace
}  // namespace ledgrove
