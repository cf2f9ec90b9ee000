/*
 * Tests TTransactionPrinter, which fills a report dataset from the presenter's statement list. The
 * printer's dataset is filled with one row per checked transaction or split part, and the built-in
 * template is prepared over it through a TDBDataset named ReportDB. The usual order is GetDataset,
 * AddTransactions, then PDF, Print or prepare. The tests check the field layout, cell values,
 * running balances, page headers and footers, page counts and printing selected pages. They also
 * check that text in many scripts survives PDF output and reads back through external text
 * extractors.
 */
#include "app/report/transaction_printer.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVariant>
#include <set>

#include "app/presenter/presenter_fixture.h"
#include "pdf/writer/pdf_export.h"
#include "pdf/writer/pdf_text_fixture.h"
#include "platform/dates.h"
#include "platform/error.h"
#include "platform/picture_format.h"
#include "report/export_driver.h"
#include "report/preview_window.h"
#include "report/report.h"
#include "report/report_dataset.h"

namespace ledgrove {
namespace {

// The built-in template's resource name; every template test loads it.
const QString kTemplate = QStringLiteral("REP_PARSED_TRANSACTIONS");

class TransactionPrinterTest : public test::PresenterFixture {
protected:
    // A bank QIF file: a check split in two parts, a record without a date
    // and a deposit.
    QString splitQif()
    {
        // QIF records end with "^"; the S, $ and E lines give each split part its category, amount
        // and memo, and the 5.00 record has no D line.
        return writeFile(
            QStringLiteral("split.qif"),
            {"!Type:Bank", "D03/15/2021", "T-100.00", "N1042",    "PGrocer",    "MWeekly",
             "LShopping",  "SFood",       "$-60.00",  "EBread",   "SHousehold", "$-40.00",
             "ESoap",      "^",           "T5.00",    "PNo date", "^",          "D03/16/2021",
             "T250.00",    "PSalary",     "^"});
    }

    // Appends `count` checked transactions of one OFX account.
    QString ofxFile(const QString& name, int count)
    {
        // Header lines, a blank line, then the SGML body for one checking account, followed by its
        // transaction list.
        QStringList lines{"OFXHEADER:100", "DATA:OFXSGML", "VERSION:102", "",
                          "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD<BANKACCTFROM>"
                          "<BANKID>1<ACCTID>42<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>"};
        // Day i % 28 + 1, zero-padded, keeps every date inside February 2024; even i gives 10.00
        // and odd i gives -2.50, and i makes each FITID, name and memo distinct.
        for (int i = 0; i < count; ++i)
            lines << QStringLiteral(
                         "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>202402%1<TRNAMT>%2"
                         "<FITID>F%3<NAME>Shop %3<MEMO>Memo %3</STMTTRN>")
                         .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                         .arg(i % 2 ? QStringLiteral("-2.50") : QStringLiteral("10.00"))
                         .arg(i);
        // Ledger balance 100.00 as of the last day of February; running balances are checked
        // against it below.
        lines << "</BANKTRANLIST><LEDGERBAL><BALAMT>100.00<DTASOF>20240229</LEDGERBAL>"
                 "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
        return writeFile(name, lines);
    }

    // Formats one cell for comparison: a null shows as "<null>", so an empty date is told apart
    // from day 0; dates are formatted as yyyy-mm-dd from their day number, and currency with two
    // decimals.
    static QString cell(const TDataSet& ds, int row, const char* field)
    {
        const TField& f = ds.FieldByName(QString::fromLatin1(field));
        const QVariant v = ds.RowValue(row, f.Index());
        if (v.isNull()) return QStringLiteral("<null>");
        if (f.DataType == ftDate)
            return platform::formatDateTime(QStringLiteral("yyyy-mm-dd"), v.toDouble());
        if (f.DataType == ftCurrency) return QString::number(v.toDouble(), 'f', 2);
        return v.toString();
    }
};

TEST_F(TransactionPrinterTest, TheTableHasTheReportsFieldsInOrder)
{
    TTransactionPrinter printer;
    TDataSet* ds = printer.GetDataset();
    ASSERT_NE(ds, nullptr);
    // A second call returns the same dataset rather than building another.
    EXPECT_EQ(printer.GetDataset(), ds) << "created once";
    EXPECT_TRUE(ds->Active());
    const struct {
        const char* name;
        TFieldType type;
        const char* label;
    } fields[] = {{"tdate", ftDate, "Date"},          {"amount", ftCurrency, "Amount"},
                  {"inflow", ftCurrency, "In"},       {"outflow", ftCurrency, "Out"},
                  {"balance", ftCurrency, "Balance"}, {"payee", ftString, "Payee"},
                  {"memo", ftString, "Memo"},         {"category", ftString, "Category"},
                  {"checknum", ftString, "Check #"},  {"filename", ftString, "File Name"}};
    ASSERT_EQ(ds->FieldCount(), int(std::size(fields)));
    for (int i = 0; i < ds->FieldCount(); ++i) {
        SCOPED_TRACE(fields[i].name);
        EXPECT_EQ(ds->Field(i).FieldName, QString::fromLatin1(fields[i].name));
        EXPECT_EQ(ds->Field(i).DataType, fields[i].type);
        EXPECT_EQ(ds->Field(i).DisplayLabel, QString::fromLatin1(fields[i].label));
        // String fields are 255 wide; date and currency fields have size 0.
        EXPECT_EQ(ds->Field(i).Size, fields[i].type == ftString ? 255 : 0);
    }
}

TEST_F(TransactionPrinterTest, CheckedTransactionsAndTheirSplitPartsBecomeRows)
{
    ASSERT_GT(presenter().ShowFile(splitQif(), QString(), 0), 0);
    ASSERT_EQ(transactions.count(), 5);  // parent, two parts, undated, salary
    // Item 4, the salary, is unchecked, so 4 of the 5 items become rows.
    transactions.setChecked(4, false);   // the salary is left out

    TTransactionPrinter printer;
    TDataSet* ds = printer.GetDataset();
    printer.AddTransactions(ds, transactions);
    ASSERT_EQ(ds->RecordCount(), 4);
    // Filling the table disables its controls while rows are added and enables them again at the
    // end.
    EXPECT_FALSE(ds->ControlsDisabled()) << "re-enabled at the end";

    const struct {
        const char *date, *amount, *in, *out, *payee, *memo, *category, *checknum;
    } rows[] = {
        {"2021-03-15", "-100.00", "0.00", "100.00", "Grocer", "Weekly", "Shopping", "1042"},
        // Parts carry the parent's date and payee and their own memo; their
        // share of the amount is a split amount, so in and out stay empty and
        // the totals count the parent only.
        {"2021-03-15", "0.00", "0.00", "0.00", "Grocer", "Bread", "Food", ""},
        {"2021-03-15", "0.00", "0.00", "0.00", "Grocer", "Soap", "Household", ""},
        // No date stays empty rather than becoming day 0 (1899-12-30).
        {"<null>", "5.00", "5.00", "0.00", "No date", "", "", ""},
    };
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(cell(*ds, r, "tdate"), rows[r].date);
        EXPECT_EQ(cell(*ds, r, "amount"), rows[r].amount);
        EXPECT_EQ(cell(*ds, r, "inflow"), rows[r].in);
        EXPECT_EQ(cell(*ds, r, "outflow"), rows[r].out);
        EXPECT_EQ(cell(*ds, r, "payee"), rows[r].payee);
        EXPECT_EQ(cell(*ds, r, "memo"), rows[r].memo);
        EXPECT_EQ(cell(*ds, r, "category"), rows[r].category);
        EXPECT_EQ(cell(*ds, r, "checknum"), rows[r].checknum);
        EXPECT_EQ(cell(*ds, r, "filename"), QStringLiteral("split.qif"));
    }

    // A second fill starts from an empty table.
    printer.AddTransactions(ds, transactions);
    // Still 4, not 8: the second fill does not append to the first.
    EXPECT_EQ(ds->RecordCount(), 4);
}

TEST_F(TransactionPrinterTest, RunningBalancesAndFileNamesComeFromEachAccount)
{
    ASSERT_GT(presenter().ShowFile(ofxFile(QStringLiteral("a.ofx"), 3), QString(), 0), 0);
    // Three OFX transactions followed by one QIF record, so rows 0 to 2 come from a.ofx and row 3
    // from b.qif.
    ASSERT_GT(presenter().ShowFile(bankQif(QStringLiteral("b.qif"), {"Cafe"}), QString(), 0), 0);
    ASSERT_EQ(transactions.count(), 4);

    TTransactionPrinter printer;
    TDataSet* ds = printer.GetDataset();
    printer.AddTransactions(ds, transactions);
    ASSERT_EQ(ds->RecordCount(), 4);
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const TParsedTransaction& t = *transactions.item(r).transaction;
        // The printed balance is the transaction's own Balance(), each account running separately.
        EXPECT_EQ(cell(*ds, r, "balance"), QString::number(t.Balance(), 'f', 2));
        EXPECT_EQ(cell(*ds, r, "filename"),
                  r < 3 ? QStringLiteral("a.ofx") : QStringLiteral("b.qif"));
    }
    // The OFX account's balances run up to its ledger balance.
    EXPECT_EQ(cell(*ds, 2, "balance"), QStringLiteral("100.00"));
    // The amounts are 10.00, -2.50 and 10.00 for i = 0, 1, 2, so working back from 100.00 gives
    // 100 - 10 = 90.00, then 90 + 2.50 = 92.50.
    EXPECT_EQ(cell(*ds, 1, "balance"), QStringLiteral("90.00"));
    EXPECT_EQ(cell(*ds, 0, "balance"), QStringLiteral("92.50"));
}

TEST_F(TransactionPrinterTest, NothingHappensWithoutATable)
{
    ASSERT_GT(presenter().ShowFile(splitQif(), QString(), 0), 0);
    TTransactionPrinter printer;
    // A null dataset makes AddTransactions, PDF and Print do nothing: no file appears and no
    // preview runs.
    printer.AddTransactions(nullptr, transactions);
    printer.PDF(test::artifactDir(QStringLiteral("printer")) + QStringLiteral("/none.pdf"),
                kTemplate, QString(), nullptr);
    EXPECT_FALSE(
        QFile::exists(test::artifactDir(QStringLiteral("printer")) + QStringLiteral("/none.pdf")));
    bool shown = false;
    // SetPreviewRunner returns the runner it replaces, restored right after so later tests see the
    // original one.
    const auto previous =
        TTransactionPrinter::SetPreviewRunner([&](TPreviewWindow&) { shown = true; });
    printer.Print(kTemplate, QString(), nullptr);
    TTransactionPrinter::SetPreviewRunner(previous);
    EXPECT_FALSE(shown);
}

TEST_F(TransactionPrinterTest, AMissingTemplateFailsBeforeAnythingIsWritten)
{
    TTransactionPrinter printer;
    TDataSet* ds = printer.GetDataset();
    const QString file =
        test::artifactDir(QStringLiteral("printer")) + QStringLiteral("/missing-template.pdf");
    QFile::remove(file);
    // An unknown template name throws Error before the file is created, and the dataset's controls
    // are left enabled.
    EXPECT_THROW(printer.PDF(file, QStringLiteral("REP_NONE"), QString(), ds), Error);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(ds->ControlsDisabled());
}

// The built-in template over the printer's table, with the program's real
// text measurements.
class StatementTemplateTest : public TransactionPrinterTest {
protected:
    // Binds the dataset under the name ReportDB, loads the template, adds the adapter and prepares
    // the pages. db and report are fixture members, so the prepared pages outlive the call and the
    // returned reference stays valid.
    TReport& prepare(TDataSet* ds)
    {
        db.UserName = QStringLiteral("ReportDB");
        db.DataSet = ds;
        report.LoadFromResource(kTemplate);
        report.AddDataSet(&db);
        report.PrepareReport();
        return report;
    }
    // Text of the first memo called `memo` in the first band called `band` on one page;
    // "<missing>" makes a failed lookup show up as a plain mismatch.
    static QString text(const TPreparedPage& page, const char* band, const char* memo)
    {
        for (const auto& b : page.Bands)
            if (b->Name == QLatin1String(band))
                for (const auto& v : b->Objects)
                    if (v->Name == QLatin1String(memo))
                        return static_cast<const TMemoView&>(*v).Text();
        return QStringLiteral("<missing>");
    }
    // Collects one memo's text from every MasterData1 band on every page in print order, giving
    // one entry per printed data row.
    static QStringList column(const TReport& r, const char* memo)
    {
        QStringList out;
        for (int p = 0; p < r.PreparedPages.Count(); ++p)
            for (const auto& b : r.PreparedPages.Page(p)->Bands)
                if (b->Name == QLatin1String("MasterData1"))
                    for (const auto& v : b->Objects)
                        if (v->Name == QLatin1String(memo))
                            out << static_cast<const TMemoView&>(*v).Text();
        return out;
    }

    TDBDataset db;
    TReport report;
};

TEST_F(StatementTemplateTest, RowsShowHiddenZerosBlankDatesAndTotals)
{
    ASSERT_GT(presenter().ShowFile(splitQif(), QString(), 0), 0);
    TTransactionPrinter printer;
    TDataSet* ds = printer.GetDataset();
    printer.AddTransactions(ds, transactions);
    const TReport& r = prepare(ds);
    ASSERT_EQ(r.PreparedPages.Count(), 1);

    // Memo11 holds the dates; the undated record prints an empty cell.
    EXPECT_EQ(column(r, "Memo11"),
              (QStringList{"2021-03-15", "2021-03-15", "2021-03-15", "", "2021-03-16"}));
    // The payee and the memo share one cell, separated by a newline.
    EXPECT_EQ(column(r, "Memo12"), (QStringList{"Grocer\nWeekly", "Grocer\nBread", "Grocer\nSoap",
                                                "No date", "Salary"}));
    EXPECT_EQ(column(r, "Memo13"), (QStringList{"1042", "", "", "", ""}));
    // Zero amounts print blank, so parts and the parent show nothing under In.
    EXPECT_EQ(column(r, "Memo14"), (QStringList{"", "", "", "5.00", "250.00"}));
    EXPECT_EQ(column(r, "Memo15"), (QStringList{"100.00", "", "", "", ""}));
    // The running balance; split parts have none.
    EXPECT_EQ(column(r, "Memo16"), (QStringList{"-100.00", "", "", "-95.00", "155.00"}));

    const TPreparedPage& page = *r.PreparedPages.Page(0);
    EXPECT_EQ(text(page, "PageHeader1", "Memo3"), QStringLiteral("split.qif"));
    // The footer counts the rows printed, split parts included.
    EXPECT_EQ(text(page, "ColumnFooter1", "Memo17"), QStringLiteral("5 transaction(s)"));
    // In total 5 + 250 = 255.00; the Out total 100.00 counts the parent only, not its 60 + 40
    // parts again.
    EXPECT_EQ(text(page, "ColumnFooter1", "Memo19"), QStringLiteral("255.00"));
    EXPECT_EQ(text(page, "ColumnFooter1", "Memo20"), QStringLiteral("100.00"));
    EXPECT_EQ(text(page, "PageFooter1", "Memo21"), QStringLiteral("Page 1 of 1"));
}

TEST_F(StatementTemplateTest, ARealBalanceOfZeroPrintsSplitPartsPrintNone)
{
    // A deposit, then a split check that takes the account back to 0.
    const QString file =
        writeFile(QStringLiteral("zero.qif"),
                  {"!Type:Bank", "D03/14/2021", "T100.00", "PSalary", "^", "D03/15/2021",
                   "T-100.00", "PGrocer", "SFood", "$-60.00", "SHousehold", "$-40.00", "^"});
    ASSERT_GT(presenter().ShowFile(file, QString(), 0), 0);
    TTransactionPrinter printer;
    TDataSet* ds = printer.GetDataset();
    printer.AddTransactions(ds, transactions);
    // The deposit brings the balance to 100.00 and the check brings it to 0.00, which still prints
    // because it is a real balance; the two parts print none.
    EXPECT_EQ(column(prepare(ds), "Memo16"), (QStringList{"100.00", "0.00", "", ""}));
}

TEST_F(StatementTemplateTest, APayeeWithoutMemoKeepsItsRowOneLineHigh)
{
    ASSERT_GT(presenter().ShowFile(splitQif(), QString(), 0), 0);
    TTransactionPrinter printer;
    TDataSet* ds = printer.GetDataset();
    printer.AddTransactions(ds, transactions);
    const TReport& r = prepare(ds);
    ASSERT_EQ(r.PreparedPages.Count(), 1);
    std::vector<double> heights;
    for (const auto& b : r.PreparedPages.Page(0)->Bands)
        if (b->Name == QLatin1String("MasterData1")) heights.push_back(b->Height);
    ASSERT_EQ(heights.size(), 5u);
    // Grocer with a memo on rows 0 to 2; "No date" and "Salary" have none.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // 18.90 is the height of a one-line row; a second line adds well over a point.
        if (i < 3)
            EXPECT_GT(heights[size_t(i)], 18.90 + 1) << "two lines grow the row";
        else
            EXPECT_NEAR(heights[size_t(i)], 18.90, 0.01) << "the empty second line adds nothing";
    }
}

TEST_F(StatementTemplateTest, EachPageHeaderNamesTheFileOfItsFirstRow)
{
    // Two files of 40 rows each: the header follows the row being printed.
    ASSERT_GT(presenter().ShowFile(ofxFile(QStringLiteral("first.ofx"), 40), QString(), 0), 0);
    QStringList payees;
    for (int i = 0; i < 40; ++i) payees << QStringLiteral("Payee %1").arg(i);
    ASSERT_GT(presenter().ShowFile(bankQif(QStringLiteral("second.qif"), payees), QString(), 0), 0);
    TTransactionPrinter printer;
    TDataSet* ds = printer.GetDataset();
    printer.AddTransactions(ds, transactions);
    ASSERT_EQ(ds->RecordCount(), 80);
    const TReport& r = prepare(ds);
    ASSERT_GE(r.PreparedPages.Count(), 3);

    // Counting data bands page by page gives the index of the row each page begins with.
    int row = 0;  // the first row of each page, counted across pages
    for (int p = 0; p < r.PreparedPages.Count(); ++p) {
        SCOPED_TRACE(p);
        const TPreparedPage& page = *r.PreparedPages.Page(p);
        // A page whose first row is below 40 belongs to first.ofx.
        EXPECT_EQ(text(page, "PageHeader1", "Memo3"),
                  row < 40 ? QStringLiteral("first.ofx") : QStringLiteral("second.qif"));
        for (const auto& b : page.Bands)
            if (b->Name == QLatin1String("MasterData1")) ++row;
    }
    EXPECT_EQ(row, 80);
}

TEST_F(StatementTemplateTest, PagesForNoneOneAndManyRows)
{
    const struct {
        int rows;
        int pages;
    } cases[] = {{0, 1}, {1, 1}, {120, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        // Clears the list left by the previous case so each case starts empty.
        presenter().ClearListView(nullptr, 0);
        if (c.rows > 0) {
            ASSERT_GT(
                presenter().ShowFile(ofxFile(QStringLiteral("many.ofx"), c.rows), QString(), 0), 0);
        }
        TTransactionPrinter printer;
        TDataSet* ds = printer.GetDataset();
        printer.AddTransactions(ds, transactions);
        TDBDataset adapter;
        adapter.UserName = QStringLiteral("ReportDB");
        adapter.DataSet = ds;
        TReport r;
        r.LoadFromResource(kTemplate);
        r.AddDataSet(&adapter);
        r.PrepareReport();
        ASSERT_EQ(r.PreparedPages.Count(), c.pages);
        // An empty report still prints one blank data band, so the column has at least one entry.
        EXPECT_EQ(column(r, "Memo11").size(), std::max(c.rows, 1)) << "a blank row when empty";
        // Each page counts every row printed up to its end, so the last
        // page counts the whole report.
        int printed = 0;
        for (int p = 0; p < c.pages; ++p) {
            SCOPED_TRACE(p);
            const TPreparedPage& page = *r.PreparedPages.Page(p);
            // With no rows the blank band is not counted, so the footer must read "0
            // transaction(s)".
            if (c.rows > 0)
                for (const auto& b : page.Bands)
                    if (b->Name == QLatin1String("MasterData1")) ++printed;
            // The footer counts rows cumulatively: a page's count includes every row printed on
            // earlier pages.
            EXPECT_EQ(text(page, "ColumnFooter1", "Memo17"),
                      QStringLiteral("%1 transaction(s)").arg(printed));
            EXPECT_EQ(text(page, "PageFooter1", "Memo21"),
                      QStringLiteral("Page %1 of %2").arg(p + 1).arg(c.pages));
        }
        EXPECT_EQ(printed, c.rows);
    }
}

// A print to a PDF file from the preview is written by the report's own
// writer, with the pages the print dialog selects.
TEST_F(StatementTemplateTest, PrintToAFileWritesTheSelectedPagesWithTheReportsWriter)
{
    // 120 rows give the five pages that all three cases expect.
    ASSERT_GT(presenter().ShowFile(ofxFile(QStringLiteral("many.ofx"), 120), QString(), 0), 0);
    TTransactionPrinter printer;
    TDataSet* ds = printer.GetDataset();
    printer.AddTransactions(ds, transactions);
    const struct {
        const char* name;
        QPrinter::PrintRange range;
        int from, to;
        int current;
        std::set<int> pages;
    } cases[] = {
        {"all", QPrinter::AllPages, 0, 0, 1, {1, 2, 3, 4, 5}},
        {"range", QPrinter::PageRange, 2, 3, 1, {2, 3}},
        {"current", QPrinter::CurrentPage, 0, 0, 4, {4}},
    };
    const QString dir = test::artifactDir(QStringLiteral("printer"));
    // The runner receives the preview instead of showing it and prints from it three times, once
    // per case.
    const auto previous = TTransactionPrinter::SetPreviewRunner([&](TPreviewWindow& preview) {
        ASSERT_EQ(preview.PageCount(), 5);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const QString file = dir + QStringLiteral("/printed-%1.pdf").arg(c.name);
            QFile::remove(file);
            QPrinter toFile(QPrinter::HighResolution);
            toFile.setOutputFormat(QPrinter::PdfFormat);
            toFile.setOutputFileName(file);
            toFile.setPrintRange(c.range);
            // Only the range case sets from and to; the other ranges ignore them.
            if (c.from > 0) toFile.setFromTo(c.from, c.to);
            // The current page matters only for CurrentPage; the first case leaves it at 1.
            preview.SetPageNo(c.current);
            ASSERT_TRUE(preview.PrintTo(toFile));
            test::expectValidPdf(file);
            const QString text = test::extractedText(file);
            // Each "Page n of 5" footer must appear exactly when page n was selected.
            for (int page = 1; page <= 5; ++page)
                EXPECT_EQ(text.contains(QStringLiteral("Page %1 of 5").arg(page)),
                          c.pages.count(page) > 0)
                    << page;
            // Not the toolkit's own PDF output, which names itself.
            const test::ToolResult info = test::runTool(QStringLiteral("pdfinfo"), {file});
            // pdfinfo reports the Producer field; a value starting with Qt would mean the toolkit
            // wrote the file, not the report's writer.
            static const QRegularExpression toolkit(QStringLiteral("Producer: *Qt"));
            EXPECT_FALSE(toolkit.match(QString::fromUtf8(info.output)).hasMatch())
                << info.output.toStdString();
        }
    });
    // Print hands the preview to the runner above, which does the checks.
    printer.Print(kTemplate, QString(), ds);
    TTransactionPrinter::SetPreviewRunner(previous);
}

// Payees and memos in many scripts: Latin with marks that have no
// precomposed letter, pointed Hebrew, Indic vowel signs drawn before their
// consonant, CJK, and control characters.
struct ScriptRow {
    // name labels the SCOPED_TRACE output; payee and memo go into the QIF record.
    const char* name;
    QString payee, memo;
};
const std::vector<ScriptRow>& scriptRows()
{
    // The last row puts a tab and a bell character in the text; comparable() turns both into
    // spaces before comparing.
    static const std::vector<ScriptRow> rows = {
        {"latin", QString::fromUtf8("Café Müller"), QString::fromUtf8("Crème brûlée")},
        {"decomposed", QString::fromUtf8("Cafe\u0301 Mu\u0308ller"),
         QString::fromUtf8("x\u0303yq\u0301z")},
        {"greek", QString::fromUtf8("Ταβέρνα Νίκος"), QString::fromUtf8("Δείπνο")},
        {"cyrillic", QString::fromUtf8("Магазин Ёлка"), QString::fromUtf8("Продукты")},
        {"hebrew", QString::fromUtf8("שָׁלוֹם"), QString::fromUtf8("מַכֹּלֶת")},
        {"arabic", QString::fromUtf8("بنك الراجحي"), QString::fromUtf8("تحويل سلام")},
        {"thai", QString::fromUtf8("ร้านกาแฟ"), QString::fromUtf8("สวัสดี")},
        {"devanagari", QString::fromUtf8("नमस्ते दुकान"), QString::fromUtf8("बाज़ार")},
        {"hindi", QString::fromUtf8("दुनिया बैंक"), QString::fromUtf8("किताब")},
        {"chinese", QString::fromUtf8("中国银行"), QString::fromUtf8("工资")},
        {"japanese", QString::fromUtf8("みずほ銀行"), QString::fromUtf8("カフェ")},
        {"korean", QString::fromUtf8("국민은행"), QString::fromUtf8("식료품")},
        {"tab", QStringLiteral("Tab\there"), QStringLiteral("Bell\x07here")},
    };
    return rows;
}

// Scripts whose clusters are drawn in another order than their characters
// or with more glyphs than characters: split vowels, conjuncts, reph, forms
// made with a zero-width joiner, stacked vowels.
const std::vector<ScriptRow>& indicRows()
{
    // The Sinhala payee types a zero-width joiner on purpose; the invisible-character check later
    // removes typed texts before searching, so this joiner is not counted.
    static const std::vector<ScriptRow> rows = {
        {"bengali", QString::fromUtf8("কোলকাতা ব্যাংক"), QString::fromUtf8("বাজার খরচ")},
        {"bengali split", QString::fromUtf8("সোনালী কৌশল"), QString::fromUtf8("কোম্পানি")},
        {"tamil", QString::fromUtf8("கொடுப்பனவு"), QString::fromUtf8("வங்கி கணக்கு")},
        {"tamil split", QString::fromUtf8("சென்னை கோவில்"), QString::fromUtf8("கௌரவம் கொள்முதல்")},
        {"gurmukhi", QString::fromUtf8("ਪੰਜਾਬ ਬੈਂਕ"), QString::fromUtf8("ਕਿਰਾਇਆ ਪ੍ਰਤੀ")},
        {"gujarati", QString::fromUtf8("ગુજરાત બેંક"), QString::fromUtf8("કરિયાણું ક્રિયા")},
        {"oriya", QString::fromUtf8("ଓଡ଼ିଶା ବ୍ୟାଙ୍କ"), QString::fromUtf8("ଦୋକାନ କୌଶଳ")},
        {"malayalam", QString::fromUtf8("ബാങ്ക്"), QString::fromUtf8("കേരള സ്റ്റോർ")},
        {"sinhala", QString::fromUtf8("ශ්\u200Dරී ලංකා"), QString::fromUtf8("කොළඹ බැංකුව")},
        {"khmer", QString::fromUtf8("ធនាគារ ជាតិ"), QString::fromUtf8("ការទិញ ស្រូវ")},
        {"myanmar", QString::fromUtf8("မြန်မာ ဘဏ်"), QString::fromUtf8("ဈေးဝယ် ကြော်")},
        {"vietnamese", QString::fromUtf8("Ngân hàng Việt"), QString::fromUtf8("Tiền điện nước")},
        {"devanagari", QString::fromUtf8("प्रिंटिंग सेवा"), QString::fromUtf8("क्रिया शुल्क")},
        {"devanagari reph", QString::fromUtf8("स्टेट बैंक"), QString::fromUtf8("कर्म ऋण")},
        {"devanagari split", QString::fromUtf8("द्वितीय कोष"), QString::fromUtf8("श्रृंखला")},
    };
    return rows;
}

// Right-to-left phrases of a pointed word and a plain one.
const std::vector<ScriptRow>& pointedRows()
{
    // One row only, so the statement has two words to find.
    static const std::vector<ScriptRow> rows = {
        {"hebrew", QString::fromUtf8("בְּרֵאשִׁית בנק"), QString::fromUtf8("הַעֲבָרָה לחשבון")},
    };
    return rows;
}

// Words readers have copied wrongly: conjuncts with two viramas, vowels
// drawn apart from their consonant or in pieces, a consonant's vowel drawn
// before it, marks on Arabic letters, and right-to-left phrases with digits
// or ending in a mark.
const std::vector<ScriptRow>& wordRows()
{
    // Fifteen rows, each adding a payee and a memo, giving the 30 words the thresholds count from.
    static const std::vector<ScriptRow> rows = {
        {"devanagari", QString::fromUtf8("राष्ट्रीय"), QString::fromUtf8("स्वास्थ्य")},
        {"devanagari 2", QString::fromUtf8("लक्ष्मी"), QString::fromUtf8("स्त्री")},
        {"bengali", QString::fromUtf8("লক্ষ্মী"), QString::fromUtf8("স্ত্রী")},
        {"bengali 2", QString::fromUtf8("রাষ্ট্র"), QString::fromUtf8("স্বাস্থ্য")},
        {"gujarati", QString::fromUtf8("રાષ્ટ્રીય"), QString::fromUtf8("સ્વાસ્થ્ય")},
        {"telugu", QString::fromUtf8("లక్ష్మి"), QString::fromUtf8("స్వాస్థ్య")},
        {"malayalam", QString::fromUtf8("സ്വാസ്ഥ്യം"), QString::fromUtf8("ലക്ഷ്മി")},
        {"kannada", QString::fromUtf8("ಸ್ವಾಸ್ಥ್ಯ"), QString::fromUtf8("ಲಕ್ಷ್ಮೀ")},
        {"thai", QString::fromUtf8("ชำระ"), QString::fromUtf8("ชำระเงิน")},
        {"lao", QString::fromUtf8("ນ້ຳ"), QString::fromUtf8("ນ້ຳມັນ")},
        {"khmer", QString::fromUtf8("កើត"), QString::fromUtf8("កើតឡើង")},
        {"arabic shadda", QString::fromUtf8("محمّد"), QString::fromUtf8("مُحَمَّد")},
        {"myanmar", QString::fromUtf8("ငွေ"), QString::fromUtf8("ငွေလွှဲ")},
        {"hebrew digits", QString::fromUtf8("הַעֲבָרָה 12345 לחשבון"), QString::fromUtf8("בְּרָכָה לְךָ")},
        {"arabic digits", QString::fromUtf8("سَلَامٌ"), QString::fromUtf8("تحويل 250 ريال")},
    };
    return rows;
}

// Letters in one form, blanks as the text layout prints them, and without
// the direction marks some readers add.
QString comparable(QString s)
{
    // Left-to-right and right-to-left marks, embeddings and overrides (U+202A to U+202E) and
    // isolates (U+2066 to U+2069), which some extractors insert around right-to-left runs.
    static const QRegularExpression marks(
        QStringLiteral("[\u200E\u200F\u202A-\u202E\u2066-\u2069]"));
    // NFC, so "Cafe" plus a combining acute matches an extractor that outputs a precomposed
    // letter, and the reverse.
    s = s.normalized(QString::NormalizationForm_C);
    // Tab and bell both print as a blank, so both compare as a space.
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    s.replace(QChar(0x07), QLatin1Char(' '));
    return s.remove(marks);
}

class ScriptStatementTest : public StatementTemplateTest {
protected:
    // A statement of `rows` read, in the printer's dataset.
    void loadScripts(TTransactionPrinter& printer,
                     const std::vector<ScriptRow>& rows = scriptRows())
    {
        // One record per row, dated 01/01/2021, 01/02/2021, ... with amounts -1.00, -2.00, ...;
        // the list is cleared first so earlier loads add no rows. The ASSERTs only leave this
        // helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        QStringList qif{QStringLiteral("!Type:Bank")};
        for (size_t i = 0; i < rows.size(); ++i)
            qif << QStringLiteral("D01/%1/2021").arg(i + 1, 2, 10, QLatin1Char('0'))
                << QStringLiteral("T-%1.00").arg(i + 1) << QStringLiteral("P") + rows[i].payee
                << QStringLiteral("M") + rows[i].memo << QStringLiteral("^");
        presenter().ClearListView(nullptr, 0);
        ASSERT_GT(presenter().ShowFile(writeFile(QStringLiteral("scripts.qif"), qif), QString(), 0),
                  0);
        printer.AddTransactions(printer.GetDataset(), transactions);
        ASSERT_EQ(printer.GetDataset()->RecordCount(), int(rows.size()));
    }
};

// Payees and memos in many scripts, through Convert to PDF and through the
// preview's export: every font embedded as a subset, the text read back as
// written, and no character shown as the missing-glyph box.
TEST_F(ScriptStatementTest, EveryScriptPrintsAndReadsBack)
{
    const auto& rows = scriptRows();
    TTransactionPrinter printer;
    ASSERT_NO_FATAL_FAILURE(loadScripts(printer));
    TDataSet* ds = printer.GetDataset();

    const QString dir = test::artifactDir(QStringLiteral("printer"));
    const QString converted = dir + QStringLiteral("/scripts-convert.pdf");
    const QString exported = dir + QStringLiteral("/scripts-preview.pdf");
    const QString printed = dir + QStringLiteral("/scripts-printed.pdf");
    QFile::remove(converted);
    QFile::remove(exported);
    QFile::remove(printed);
    // The same statement goes out three ways: Convert to PDF, the preview's export, and printing
    // from the preview to a PDF file.
    printer.PDF(converted, kTemplate, QString(), ds);
    const auto previous = TTransactionPrinter::SetPreviewRunner([&](TPreviewWindow& preview) {
        // The export dialog answers OK at once; the runner is cleared right after so later exports
        // show it again.
        TPDFExport::SetDialogRunner([](TPDFExport&) { return int(platform::MrOk); });
        // Queues exported as the answer for the export's file prompt, so the file lands where the
        // checks below look.
        ui_->saveAnswers = {exported};
        EXPECT_TRUE(preview.Export());
        TPDFExport::SetDialogRunner(nullptr);
        // Printed to a PDF file: written by the same writer, without its dialog.
        QPrinter toFile(QPrinter::HighResolution);
        toFile.setOutputFormat(QPrinter::PdfFormat);
        toFile.setOutputFileName(printed);
        EXPECT_TRUE(preview.PrintTo(toFile));
    });
    printer.Print(kTemplate, QString(), ds);
    TTransactionPrinter::SetPreviewRunner(previous);

    for (const QString& path : {converted, exported, printed}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(QFile::exists(path));
        test::expectValidPdf(path);
        const std::vector<test::FontRow> fonts = test::listedFonts(path);
        // Text in scripts the main face lacks is drawn with fallback faces, each a font of its
        // own, so at least four fonts are listed.
        EXPECT_GE(fonts.size(), 4u) << "fallback faces are fonts of their own";
        for (const test::FontRow& f : fonts) {
            SCOPED_TRACE(f.name.toStdString());
            EXPECT_TRUE(f.embedded);
            EXPECT_TRUE(f.subset);
            // A ToUnicode map is what lets extractors turn glyphs back into the characters checked
            // below.
            EXPECT_TRUE(f.toUnicode);
        }
        const QString text = comparable(test::extractedText(path));
        EXPECT_FALSE(text.contains(QChar(0xFFFD))) << "a character shown as .notdef";
        for (const auto& r : rows) {
            SCOPED_TRACE(r.name);
            EXPECT_TRUE(text.contains(comparable(r.payee))) << text.toStdString();
            EXPECT_TRUE(text.contains(comparable(r.memo)));
        }
        // Glyph id 0 is never shown.
        const test::ToolResult qdf =
            test::runTool(QStringLiteral("qpdf"),
                          {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"),
                           path, QStringLiteral("-")});
        ASSERT_EQ(qdf.exitCode, 0);
        // A hex string followed on the same line by Tj or TJ; its digits are read in groups of
        // four, one two-byte glyph id each, and "0000" would be glyph 0.
        static const QRegularExpression shown(QStringLiteral("<([0-9A-F]*)>[^\\n]*T[jJ]"));
        int strings = 0;
        for (const auto& m : shown.globalMatch(QString::fromLatin1(qdf.output))) {
            const QString hex = m.captured(1);
            ++strings;
            for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
                EXPECT_NE(hex.mid(i, 4), QStringLiteral("0000"));
        }
        // More than 20 matches shows the pattern really found the text strings, so the glyph check
        // above did not pass on nothing.
        EXPECT_GT(strings, 20);
    }
}

// The readers the statements are copied out with: poppler, PDFium, the
// browser viewer's text layer, mupdf and Ghostscript.
constexpr size_t kReaders = 5;

// The statements as the common readers copy them out: payees and memos
// whole, in logical order, no letter twice and no replacement character
// or other invisible character inside a word.
TEST_F(ScriptStatementTest, ReadersCopyEveryWordOnce)
{
    // Directory of the node reader scripts and their node_modules, set at build time.
    const QString scripts = QStringLiteral(LEDGROVE_PDFTEXT_DIR);
    const struct {
        const char* program;
        QStringList arguments;  // "%1" stands for the file
        const char* package;    // for a script run by node: the package it needs
    } readers[] = {
        {"pdftotext", {"-enc", "UTF-8", "%1", "-"}, nullptr},
        {"node", {scripts + "/pdfium-text.mjs", "%1"}, "@hyzyla/pdfium"},
        {"node", {scripts + "/pdfjs-text.mjs", "%1"}, "pdfjs-dist"},
        {"mutool", {"draw", "-q", "-F", "txt", "-o", "-", "%1"}, nullptr},
        {"gs",
         {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=txtwrite", "-sOutputFile=-", "%1"},
         nullptr},
    };
    // Each threshold array below is indexed in this table's order.
    static_assert(std::size(readers) == kReaders);
    const struct {
        const char* name;
        const std::vector<ScriptRow>& rows;
        // Payees and memos copied whole, per reader, and out of the archival
        // file (whose glyphs advance by their own widths).
        int atLeast[kReaders];
        int archivalAtLeast[kReaders];
        // Words copied with an invisible character inside.
        int invisibleAtMost[kReaders];
    } statements[] = {
        {"scripts", scriptRows(), {26, 26, 26, 22, 21}, {26, 26, 26, 22, 19}, {}},
        {"indic", indicRows(), {30, 30, 29, 30, 27}, {30, 30, 29, 30, 26}, {}},
        {"hebrew", pointedRows(), {2, 2, 2, 0, 0}, {2, 2, 2, 0, 0}, {}},
        {"words", wordRows(), {28, 30, 26, 24, 22}, {28, 30, 26, 24, 22}, {}},
    };
    QStringList absent;
    std::vector<bool> present;
    for (const auto& reader : readers) {
        const QString program = QString::fromLatin1(reader.program);
        const QString package =
            reader.package ? scripts + "/node_modules/" + QString::fromLatin1(reader.package)
                           : QString();
        // A reader counts as present when its program is on the PATH and, for node scripts, its
        // package directory exists. Absent readers are only skipped, and the test is marked
        // skipped at the end after the present ones have been checked.
        present.push_back(!QStandardPaths::findExecutable(program).isEmpty() &&
                          (package.isEmpty() || QFileInfo::exists(package)));
        if (!present.back()) absent << (package.isEmpty() ? program : package);
    }
    // Characters that show as nothing (or as a box) but make a copied word
    // another text.
    static const QRegularExpression invisibleInWord(QStringLiteral(
        "(?<=\\S)[\u00AD\u034F\u180E\u200B-\u200D\u2060-\u2064\uFEFF\uFFFD]+(?=\\S)"));
    for (const auto& statement : statements) {
        SCOPED_TRACE(statement.name);
        TTransactionPrinter printer;
        ASSERT_NO_FATAL_FAILURE(loadScripts(printer, statement.rows));
        const QString dir = test::artifactDir(QStringLiteral("printer"));
        const QString base = dir + QLatin1Char('/') + QString::fromLatin1(statement.name);
        const QString converted = base + QStringLiteral("-readers-convert.pdf");
        const QString exported = base + QStringLiteral("-readers-export.pdf");
        const QString archival = base + QStringLiteral("-readers-archival.pdf");
        // The converted file comes from the printer; the exported and archival files come from the
        // export writer with fonts embedded, the archival one as PDF/A.
        printer.PDF(converted, kTemplate, QString(), printer.GetDataset());
        for (const QString& path : {exported, archival}) {
            // What the preview's export does, without the preview.
            TPDFExport writer;
            writer.EmbeddedFonts = true;
            writer.PdfA = path == archival;
            writer.ShowDialog = false;
            writer.FileName = path;
            ASSERT_TRUE(ExportReport(prepare(printer.GetDataset()), writer));
        }
        // Every font the archival file names is embedded.
        for (const test::FontRow& f : test::listedFonts(archival)) {
            SCOPED_TRACE(f.name.toStdString());
            EXPECT_TRUE(f.embedded);
        }

        // Whitespace aside, as readers break and join lines their own way.
        auto squeezed = [](const QString& s) {
            QString out;
            for (QChar c : comparable(s))
                if (!c.isSpace()) out += c;
            return out;
        };
        // A word with an optional second copy of each letter after the marks
        // that follow it: a match longer than the word copies a letter twice.
        std::vector<QRegularExpression> doubled;
        QStringList words, texts;
        for (const ScriptRow& r : statement.rows) {
            for (const QString& text : {r.payee, r.memo}) {
                words << squeezed(text);
                const QString word = comparable(text);
                texts << word;
                QString pattern;
                for (qsizetype i = 0; i < word.size();) {
                    qsizetype end = i + 1;
                    while (end < word.size() && word[end].isMark()) ++end;
                    pattern += QRegularExpression::escape(word.mid(i, end - i)) +
                               QStringLiteral("(?:") + QRegularExpression::escape(word.mid(i, 1)) +
                               QStringLiteral(")?");
                    i = end;
                }
                doubled.emplace_back(pattern);
            }
        }
        // Every present reader reads all three files; absent readers were recorded above.
        for (size_t k = 0; k < std::size(readers); ++k) {
            const QString program = QString::fromLatin1(readers[k].program);
            if (!present[k]) continue;
            for (const QString& path : {converted, exported, archival}) {
                SCOPED_TRACE(program.toStdString() + ' ' + path.toStdString());
                QStringList arguments = readers[k].arguments;
                // "%1" in the argument list stands for the file being read.
                arguments.replaceInStrings(QStringLiteral("%1"), path);
                const test::ToolResult run = test::runTool(program, arguments);
                ASSERT_EQ(run.exitCode, 0);
                const QString text = comparable(QString::fromUtf8(run.output));
                EXPECT_EQ(text.count(QChar(0xFFFD)), 0) << text.toStdString();
                // Typed joiners (the Sinhala one) are no fault.
                QString untyped = text;
                for (const QString& typed : texts) untyped.remove(typed);
                QStringList invisible;
                // Each find is reported as its code point with up to 17 characters of context, so
                // the failure message shows which word was affected.
                for (const auto& m : invisibleInWord.globalMatch(untyped))
                    invisible << QStringLiteral("U+%1 in %2")
                                     .arg(int(m.captured()[0].unicode()), 4, 16, QLatin1Char('0'))
                                     .arg(untyped.mid(m.capturedStart() - 8, 17).trimmed());
                EXPECT_LE(invisible.size(), statement.invisibleAtMost[k])
                    << invisible.join(QLatin1String(" | ")).toStdString();
                const QString whole = squeezed(text);
                QStringList missing;
                for (const QString& word : words)
                    if (!whole.contains(word)) missing << word;
                // At least the given number of whole words, with the archival file held to its own
                // row of thresholds.
                EXPECT_GE(words.size() - missing.size(),
                          path == archival ? statement.archivalAtLeast[k] : statement.atLeast[k])
                    << "missing: " << missing.join(QLatin1String(" | ")).toStdString();
                // Any match longer than the word means some letter came out twice.
                for (size_t i = 0; i < doubled.size(); ++i)
                    for (const auto& m : doubled[i].globalMatch(text))
                        EXPECT_EQ(m.capturedLength(), texts[qsizetype(i)].size())
                            << m.captured().toStdString();
            }
        }
    }
    // Runs after all checks, so missing readers are listed without hiding failures from the
    // readers that are installed.
    if (!absent.isEmpty()) GTEST_SKIP() << "not installed: " << absent.join(' ').toStdString();
}

}  // namespace
}  // namespace ledgrove
