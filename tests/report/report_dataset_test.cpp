/*
 * Exercises TClientDataSet as an in-memory table. Fields are declared with AddField before
 * CreateDataSet opens the set. Rows are started by Append, filled through TField setters, and then
 * stored by Post or dropped by Cancel. They are read back either with First/Next/Eof or directly
 * with RowValue. The tests also cover the refused cases (a duplicate or late field, appending
 * while closed, unparsable numbers), text cut to its declared size, and the counting of
 * DisableControls/EnableControls.
 */
#include "report/report_dataset.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/format_settings.h"
#include "report/transaction_table.h"

namespace ledgrove {
namespace {

TEST(ReportDataset, AppendsAndPostsRowsAndReadsThemBack)
{
    TClientDataSet ds;
    test::addTransactionFields(ds);
    ds.CreateDataSet();
    // A freshly created set holds no rows and its cursor already reports Eof.
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_TRUE(ds.Eof());
    test::fillGeneratedRows(ds, 3);
    ASSERT_EQ(ds.RecordCount(), 3);

    // The reference returned by FieldByName follows the cursor, so the loop below reads each row
    // through the same field object.
    const TField& payee = ds.FieldByName(QStringLiteral("PAYEE"));  // any letter case
    EXPECT_EQ(payee.DisplayLabel, QStringLiteral("Payee"));
    ds.First();
    QStringList seen;
    for (; !ds.Eof(); ds.Next()) seen << payee.AsString();
    EXPECT_EQ(seen, QStringList({"Payee 0", "Payee 1", "Payee 2"}));
    EXPECT_EQ(ds.RowValue(1, ds.FieldByName(QStringLiteral("outflow")).Index()).toDouble(), 2.0);
    // RowValue takes a row and a field index without moving the cursor; a row past the last one
    // gives an invalid QVariant instead of throwing.
    EXPECT_FALSE(ds.RowValue(7, 0).isValid());

    // A cancelled row is not stored; Close drops the rows, Open keeps none.
    ds.Append();
    // The value set here exists only in the pending row, so Cancel discards it and the count stays
    // at 3.
    ds.FieldByName(QStringLiteral("payee")).SetAsString(QStringLiteral("dropped"));
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.Close();
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 0);
}

TEST(ReportDataset, KeepsTextWithinItsSizeAndRefusesMisuse)
{
    // Numbers in text follow the format settings; pin ".".
    const platform::ScopedFormatSettings us(platform::FormatSettings::usEnglish());
    TClientDataSet ds;
    ds.AddField(QStringLiteral("t"), ftString, 5);
    ds.AddField(QStringLiteral("n"), ftCurrency);
    // Field names clash regardless of letter case, so "T" is refused next to "t".
    EXPECT_THROW(ds.AddField(QStringLiteral("T"), ftString), Error);
    EXPECT_THROW(ds.Append(), Error);  // closed
    ds.CreateDataSet();
    EXPECT_THROW(ds.AddField(QStringLiteral("late"), ftString), Error);
    EXPECT_THROW(ds.FieldByName(QStringLiteral("missing")), Error);

    ds.Append();
    ds.FieldByName(QStringLiteral("t")).SetAsString(QStringLiteral("abcdefgh"));
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("n")).IsNull());
    // Text that is not wholly a number in the pinned format throws Error.
    EXPECT_THROW(ds.FieldByName(QStringLiteral("n")).SetAsString(QStringLiteral("12,5x")), Error);
    ds.FieldByName(QStringLiteral("n")).SetAsString(QStringLiteral("12.5"));
    ds.Post();
    // The size 5 given to AddField keeps only "abcde" of "abcdefgh".
    EXPECT_EQ(ds.FieldByName(QStringLiteral("t")).AsString(), QStringLiteral("abcde"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("n")).AsFloat(), 12.5);
}

TEST(ReportDataset, ControlsNestWithoutGoingNegative)
{
    TClientDataSet ds;
    ds.DisableControls();
    ds.DisableControls();
    ds.EnableControls();
    // Disabling counts up and enabling counts down: two disables and one enable still leave
    // controls disabled. Surplus enables stop at zero, so a single disable after them disables
    // again.
    EXPECT_TRUE(ds.ControlsDisabled());
    ds.EnableControls();
    ds.EnableControls();
    EXPECT_FALSE(ds.ControlsDisabled());
    ds.DisableControls();
    EXPECT_TRUE(ds.ControlsDisabled());
}

}  // namespace
}  // namespace ledgrove
