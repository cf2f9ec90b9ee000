/*
 * Runs the shipped transaction report template against an in-memory transaction table and inspects
 * the laid-out pages. The fixture installs a fixed text measurer so that line breaks and heights
 * are predictable. It also binds the table under the name ReportDB, loads the template and pins US
 * format settings; TearDown removes the measurer. The tests cover pagination with carried totals
 * and page numbers, stretching and zero-hiding cells, an empty table, and per-page headers. They
 * also check that kept, handed-on and on-demand pages are identical, that progress callbacks can
 * cancel, that export calls a filter in order, and that faults leave no pages.
 */
#include "report/report_preparer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QRegularExpression>

#include "platform/clock.h"
#include "platform/error.h"
#include "platform/format_settings.h"
#include "platform/picture_format.h"
#include "report/draw_text.h"
#include "report/export_driver.h"
#include "report/export_filter.h"
#include "report/fixed_measurer.h"
#include "report/report.h"
#include "report/transaction_table.h"

namespace ledgrove {
namespace {

using test::FixedMeasurer;

class ReportPreparerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The measurer is held by a process-wide singleton, so it is set before any layout and
        // cleared in TearDown to keep it from reaching other tests.
        TDrawText::Instance().SetMeasurer(std::make_shared<FixedMeasurer>());
        test::addTransactionFields(table);
        // Fields must be added before CreateDataSet, because AddField is refused once the set is
        // open.
        table.CreateDataSet();
        db.UserName = QStringLiteral("ReportDB");
        // The template's expressions name the dataset ReportDB; a report that has no such dataset
        // fails in PrepareReport, as FaultsLeaveNoPagesBehind shows.
        db.DataSet = &table;
        report.LoadFromResource(QStringLiteral("REP_PARSED_TRANSACTIONS"));
        report.AddDataSet(&db);
    }
    void TearDown() override { TDrawText::Instance().SetMeasurer(nullptr); }

    // Rows without memo (so they never stretch): in on even rows, out on odd.
    void addPlainRows(int count, int from = 0)
    {
        // Even indices get an inflow and odd ones an outflow of index + 1: rows 0, 1 and 2 carry
        // in 1, out 2 and in 3.
        for (int i = from; i < from + count; ++i) {
            test::TestRow r;
            r.date = platform::encodeDate(2024, 1, 1);
            (i % 2 == 0 ? r.in : r.out) = i + 1;
            r.payee = QStringLiteral("P%1").arg(i);
            test::appendRow(table, r);
        }
    }

    // Gives the first band of that name or nullptr; bands() below collects every match, which
    // MasterData1 needs because a page holds one per row.
    static const TBand* band(const TPreparedPage& page, const QString& name)
    {
        for (const auto& b : page.Bands)
            if (b->Name == name) return b.get();
        return nullptr;
    }
    static std::vector<const TBand*> bands(const TPreparedPage& page, const QString& name)
    {
        std::vector<const TBand*> found;
        for (const auto& b : page.Bands)
            if (b->Name == name) found.push_back(b.get());
        return found;
    }
    static const TMemoView* memo(const TBand* band, const QString& name)
    {
        if (!band) return nullptr;
        for (const auto& v : band->Objects)
            if (v->Name == name) return static_cast<const TMemoView*>(v.get());
        return nullptr;
    }
    static QString text(const TBand* band, const QString& name)
    {
        const TMemoView* m = memo(band, name);
        // "<missing>" equals no expected cell text, so a missing band or memo fails the comparison
        // instead of dereferencing null.
        return m ? m->Text() : QStringLiteral("<missing>");
    }

    // Members are built in declaration order, so the settings are pinned before the table and
    // report exist and stay pinned until the fixture is destroyed.
    platform::ScopedFormatSettings us{platform::FormatSettings::usEnglish()};
    TClientDataSet table;
    TDBDataset db;
    TReport report;
};

TEST_F(ReportPreparerTest, PagesCarryHeadersFootersCarriedTotalsAndNumbers)
{
    // 42 plain rows fit under the title on the first page, 43 on later ones.
    struct Case {
        int rows;
        int pages;
    };
    // With 42 rows on page one and 43 on each later page, 43 rows need two pages, 85 still fit in
    // two, and 86 need a third; zero rows still make one page.
    const Case cases[] = {{0, 1}, {1, 1}, {42, 1}, {43, 2}, {85, 2}, {86, 3}, {100, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        table.Close();
        // Close drops the previous case's rows and Open reopens the set empty, while the report
        // keeps its binding to the table.
        table.Open();
        addPlainRows(c.rows);
        report.PrepareReport();
        TPreparedPages& pages = report.PreparedPages;
        ASSERT_EQ(pages.Count(), c.pages);

        int first = 0;
        for (int p = 0; p < pages.Count(); ++p) {
            SCOPED_TRACE(p);
            const TPreparedPage& page = *pages.Page(p);
            // Page geometry is held in pixels, so sizes given in millimetres are scaled by
            // kPixelsPerMillimetre.
            EXPECT_DOUBLE_EQ(page.Width, 215.9 * kPixelsPerMillimetre);
            EXPECT_EQ(page.LeftMargin, 10);
            EXPECT_EQ(band(page, "ReportTitle1") != nullptr, p == 0);
            EXPECT_NE(band(page, "PageHeader1"), nullptr);
            EXPECT_NE(band(page, "ColumnHeader1"), nullptr);
            EXPECT_EQ(text(band(page, "PageFooter1"), "Memo21"),
                      QStringLiteral("Page %1 of %2").arg(p + 1).arg(c.pages));
            const TBand* footer = band(page, "PageFooter1");
            // The page footer ends at the same height on every page, however many rows the page
            // holds.
            EXPECT_NEAR(footer->Top + footer->Height, (279.4 - 20) * kPixelsPerMillimetre, 1e-9);

            // Data bands follow each other; the column footer follows them.
            const auto rows = bands(page, "MasterData1");
            const TBand* columnFooter = band(page, "ColumnFooter1");
            ASSERT_NE(columnFooter, nullptr);
            for (size_t i = 1; i < rows.size(); ++i)
                EXPECT_DOUBLE_EQ(rows[i]->Top, rows[i - 1]->Top + 18.90);
            EXPECT_DOUBLE_EQ(columnFooter->Top, rows.back()->Top + rows.back()->Height);
            EXPECT_LE(columnFooter->Top + columnFooter->Height, footer->Top);

            // The footer counts and sums every row up to the page's end, so
            // the last page's carries the whole report's.
            const int count = c.rows == 0 ? 0 : int(rows.size());
            // An empty table still prints one blank MasterData1 band, which must not be counted as
            // a transaction.
            EXPECT_EQ(text(columnFooter, "Memo17"),
                      QStringLiteral("%1 transaction(s)").arg(first + count));
            double in = 0, out = 0;
            // Rebuilds the running totals with addPlainRows' rule; after three rows in is 1 + 3 =
            // 4 and out is 2.
            for (int i = 0; i < first + count; ++i) (i % 2 == 0 ? in : out) += i + 1;
            auto money = [](double v) {
                // Zero totals are hidden, so a sum of 0 expands to an empty string rather than
                // "0.00".
                return v == 0 ? QString() : platform::formatNumberSpec("%2.2n", v);
            };
            EXPECT_EQ(text(columnFooter, "Memo19"), money(in));
            EXPECT_EQ(text(columnFooter, "Memo20"), money(out));
            first += count;
        }
        // The per-page counts together account for every row exactly once.
        EXPECT_EQ(first, c.rows);
    }
}

TEST_F(ReportPreparerTest, CellsStretchHideZerosAndKeepTheirPlaces)
{
    test::TestRow plain;
    plain.date = platform::encodeDate(2024, 2, 29);
    plain.payee = QStringLiteral("Shop");
    plain.out = 1234.5;
    plain.checknum = QStringLiteral("0");
    // A checknum of "0" is hidden as a zero, while the zero balance of this row still prints
    // "0.00".
    test::appendRow(table, plain);

    test::TestRow withMemo = plain;
    withMemo.memo = QStringLiteral("groceries");
    withMemo.in = 12;
    withMemo.out = 0;
    withMemo.checknum = QStringLiteral("1001");
    withMemo.balance = -3.456;
    test::appendRow(table, withMemo);

    test::TestRow longPayee = plain;
    // 31 characters fit on a line of the payee cell.
    longPayee.payee = QStringLiteral("aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd");
    // At 43 characters the payee takes two lines of the cell, so this band grows although Memo
    // keeps one unbroken string.
    test::appendRow(table, longPayee);

    report.PrepareReport();
    ASSERT_EQ(report.PreparedPages.Count(), 1);
    const auto rows = bands(*report.PreparedPages.Page(0), "MasterData1");
    ASSERT_EQ(rows.size(), 3u);

    struct Expect {
        QStringList payeeLines;
        double height;
        QString in, out, balance, check;
    };
    // A row with a memo shows it as a second payee line; two lines give 2 * 13 + 2 = 28, above the
    // 18.90 minimum.
    const Expect expected[] = {
        {{"Shop"}, 18.90, "", "1,234.50", "0.00", ""},
        {{"Shop", "groceries"}, 2 * 13 + 2, "12.00", "", "-3.46", "1001"},
        {{"aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd"}, 2 * 13 + 2, "", "1,234.50", "0.00", ""},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const TBand* row = rows[i];
        EXPECT_EQ(memo(row, "Memo12")->Memo, expected[i].payeeLines);
        EXPECT_DOUBLE_EQ(memo(row, "Memo12")->Height, std::max(18.90, expected[i].height));
        EXPECT_DOUBLE_EQ(row->Height, std::max(18.90, expected[i].height));
        EXPECT_EQ(text(row, "Memo11"), QStringLiteral("2024-02-29"));
        EXPECT_EQ(text(row, "Memo13"), expected[i].check);
        EXPECT_EQ(text(row, "Memo14"), expected[i].in);
        EXPECT_EQ(text(row, "Memo15"), expected[i].out);
        EXPECT_EQ(text(row, "Memo16"), expected[i].balance);
        // Only the payee cell stretches; the other cells keep their template top and height.
        for (const char* other : {"Memo11", "Memo13", "Memo14", "Memo15", "Memo16"}) {
            EXPECT_DOUBLE_EQ(memo(row, other)->Top, 0);
            EXPECT_DOUBLE_EQ(memo(row, other)->Height, 18.90);
        }
        if (i > 0) {
            // A grown band pushes the next row down by its actual height, not the template's.
            EXPECT_DOUBLE_EQ(row->Top, rows[i - 1]->Top + rows[i - 1]->Height);
        }
    }
    const TMemoView* date = memo(band(*report.PreparedPages.Page(0), "PageHeader1"), "Memo2");
    // The expected date is built from today because the header prints the date of the run.
    EXPECT_EQ(date->Text(), platform::dateToStr(platform::today()));
    EXPECT_EQ(date->HAlign, haRight);
}

TEST_F(ReportPreparerTest, EmptyTablePrintsOneBlankRow)
{
    report.PrepareReport();
    ASSERT_EQ(report.PreparedPages.Count(), 1);
    const TPreparedPage& page = *report.PreparedPages.Page(0);
    const auto rows = bands(page, "MasterData1");
    // The one blank row has every cell empty; the file name in the header is empty too.
    ASSERT_EQ(rows.size(), 1u);
    for (const auto& v : rows[0]->Objects)
        EXPECT_EQ(static_cast<const TMemoView&>(*v).Text(), QString()) << v->Name.toStdString();
    EXPECT_EQ(text(band(page, "PageHeader1"), "Memo3"), QString());
    EXPECT_EQ(text(band(page, "ColumnFooter1"), "Memo17"), QStringLiteral("0 transaction(s)"));
}

TEST_F(ReportPreparerTest, PageHeaderShowsTheFileOfTheRowPrintedNext)
{
    addPlainRows(60);
    for (int i = 0; i < 60; ++i) {
        // SetRecNo moves to an existing row so that its file name can be overwritten; rows 0–41
        // get a.ofx and fill page one.
        table.SetRecNo(i);
        table.FieldByName(QStringLiteral("filename"))
            .SetAsString(i < 42 ? QStringLiteral("a.ofx") : QStringLiteral("b.qif"));
    }
    report.PrepareReport();
    ASSERT_EQ(report.PreparedPages.Count(), 2);
    // Each page header shows the file of the first row on that page, so page two, which starts at
    // row 42, shows b.qif.
    EXPECT_EQ(text(band(*report.PreparedPages.Page(0), "PageHeader1"), "Memo3"), "a.ofx");
    EXPECT_EQ(text(band(*report.PreparedPages.Page(1), "PageHeader1"), "Memo3"), "b.qif");
}

// Records the driver's calls with the absolute position of memos.
class RecordingFilter : public TCustomExportFilter {
public:
    QString Description() const override { return QStringLiteral("Recording"); }
    bool Start() override
    {
        calls << "Start";
        return true;
    }
    void ExportObject(TReportComponent& object) override
    {
        // Only Memo11 records its coordinates, which checks placement without making the call list
        // depend on every position.
        QString entry = object.ClassName() + ":" + object.Name;
        if (object.Name == QLatin1String("Memo11"))
            entry += QStringLiteral("@%1,%2")
                         .arg(object.AbsLeft(), 0, 'f', 2)
                         .arg(object.AbsTop(), 0, 'f', 2);
        calls << entry;
    }
    void Finish() override { calls << "Finish"; }
    void FinishPage(TPreparedPage&, int index) override
    {
        calls << QStringLiteral("FinishPage %1").arg(index);
    }
    void StartPage(TPreparedPage&, int index) override
    {
        calls << QStringLiteral("StartPage %1").arg(index);
    }
    void Cancel() override { calls << "Cancel"; }
    QStringList calls;
};

// Every cell text of a page, band by band.
QStringList pageTexts(const TPreparedPage& page)
{
    // Each text is paired with its absolute top and height, so comparing two lists also compares
    // the layout.
    QStringList texts;
    for (const auto& b : page.Bands)
        for (const auto& v : b->Objects)
            texts << b->Name + '/' + v->Name + '=' + static_cast<const TMemoView&>(*v).Text() +
                         QStringLiteral("@%1+%2").arg(v->AbsTop()).arg(v->Height);
    return texts;
}

TEST_F(ReportPreparerTest, PagesHandedOnOneAtATimeOrMadeOnDemandMatchTheKeptPages)
{
    // The page total sits in a fixed cell of the shipped template; the
    // second template shows it in a cell that grows with its text, and ends
    // with a summary too tall for the last page's room.
    const QByteArray growingTotal(
        "<report format=\"1\"><page>"
        "<band type=\"MasterData\" height=\"20\" dataset=\"ReportDB\" stretch=\"true\">"
        "<memo name=\"M\" width=\"300\" height=\"20\" stretch=\"true\">"
        "[ReportDB.\"payee\"] [PAGE#]/[TOTALPAGES#]</memo></band>"
        "<band type=\"ColumnFooter\" height=\"20\">"
        "<memo name=\"F\" width=\"300\" height=\"20\">[COUNT()] "
        "[SUM(&lt;ReportDB.\"inflow\"&gt;)]</memo>"
        "</band><band type=\"ReportSummary\" height=\"1000\">"
        "<memo name=\"S\" width=\"300\" height=\"20\">[PAGE#] [COUNT()]</memo>"
        "</band></page></report>");
    // The first pass uses the shipped template. The second pass loads the inline XML, whose
    // stretching cell prints TOTALPAGES# on every row.
    for (const bool shipped : {true, false}) {
        SCOPED_TRACE(shipped);
        if (!shipped) {
            QByteArray xml = growingTotal;
            QBuffer buffer(&xml);
            report.LoadFromStream(buffer);
        }
        // 0, 1 and 130 rows cover the blank-row page, a single page and several pages; every third
        // row carries a memo and stretches.
        for (const int rows : {0, 1, 130}) {
            SCOPED_TRACE(rows);
            table.Close();
            table.Open();
            for (int i = 0; i < rows; ++i) {
                test::TestRow r;
                r.payee = QStringLiteral("Payee %1").arg(i);
                if (i % 3 == 0) r.memo = QStringLiteral("memo %1").arg(i);
                r.in = i;
                test::appendRow(table, r);
            }
            report.PrepareReport();
            std::vector<QStringList> kept;
            for (const auto& page : report.PreparedPages.Pages) kept.push_back(pageTexts(*page));
            ASSERT_GE(kept.size(), 1u);

            std::vector<QStringList> handed;
            // PreparePagesInto passes each page to the callback together with the final page count
            // and keeps none of them, leaving PreparedPages empty.
            PreparePagesInto(report, [&](std::unique_ptr<TPreparedPage> page, int total) {
                EXPECT_EQ(total, int(kept.size()));
                handed.push_back(pageTexts(*page));
            });
            EXPECT_EQ(report.PreparedPages.Count(), 0);
            EXPECT_EQ(handed, kept);

            // Made again in any order, each page is the one laid out in one go.
            PrepareReportOnDemand(report);
            // In on-demand mode only the page count is known up front: Pages stays empty until a
            // page is asked for through Page(i).
            ASSERT_EQ(report.PreparedPages.Count(), int(kept.size()));
            EXPECT_TRUE(report.PreparedPages.Pages.empty());
            // Walking backwards and asking for page 0 each time forces pages to be rebuilt out of
            // order; the held-page check afterwards shows that only a bounded number stay cached.
            for (int i = int(kept.size()) - 1; i >= 0; --i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(pageTexts(*report.PreparedPages.Page(i)), kept[size_t(i)]);
                EXPECT_EQ(pageTexts(*report.PreparedPages.Page(0)), kept[0]);
            }
            EXPECT_LE(report.PreparedPages.HeldPages(), TPreparedPages::kHeldPages);
        }
    }
}

TEST_F(ReportPreparerTest, ProgressReportsAndStopsTheWork)
{
    addPlainRows(130);
    std::vector<std::pair<TReportWork, int>> seen;
    std::pair<TReportWork, int> stopAt{TReportWork::Rows, -1};
    // The callback records each change of (work, total) and returns false, which stops the work,
    // when (work, done) equals stopAt; a done of -1 never matches.
    report.OnProgress = [&](TReportWork work, int done, int total) {
        if (seen.empty() || seen.back() != std::pair(work, total)) seen.emplace_back(work, total);
        return std::pair(work, done) != stopAt;
    };

    // Kept pages report rows; stopping leaves no pages.
    stopAt = {TReportWork::Rows, 60};
    // Stopping at row 60 throws TReportCancelled, and the pages already made are discarded.
    EXPECT_THROW(report.PrepareReport(), TReportCancelled);
    EXPECT_EQ(report.PreparedPages.Count(), 0);
    EXPECT_EQ(seen, (std::vector<std::pair<TReportWork, int>>{{TReportWork::Rows, 130}}));

    // Laid out and exported page by page: the rows while the pages are
    // counted, then the pages; a stop drops the document unfinished.
    seen.clear();
    // Exporting counts all 130 rows first and then reports 4 pages. Stopping at page 2 leaves two
    // pages started, ends with the filter's Cancel, and never reaches Finish.
    stopAt = {TReportWork::Pages, 2};
    RecordingFilter stopped;
    stopped.ShowDialog = false;
    EXPECT_THROW(PrepareAndExportReport(report, stopped), TReportCancelled);
    EXPECT_EQ(seen, (std::vector<std::pair<TReportWork, int>>{{TReportWork::Rows, 130},
                                                             {TReportWork::Pages, 4}}));
    EXPECT_EQ(stopped.calls.filter(QRegularExpression("^StartPage")).size(), 2);
    EXPECT_EQ(stopped.calls.last(), QStringLiteral("Cancel"));
    EXPECT_FALSE(stopped.calls.contains(QStringLiteral("Finish")));

    // Not stopped, every page is written and finished.
    stopAt = {TReportWork::Rows, -1};
    // With stopAt back at -1 nothing matches, so all four pages are started and finished before
    // Finish.
    RecordingFilter whole;
    whole.ShowDialog = false;
    EXPECT_TRUE(PrepareAndExportReport(report, whole));
    EXPECT_EQ(whole.calls.filter(QRegularExpression("^FinishPage")).size(), 4);
    EXPECT_EQ(whole.calls.last(), QStringLiteral("Finish"));

    // A fault of the layout after the start leaves no document either.
    report.OnProgress = nullptr;
    QByteArray xml(
        "<report format=\"1\"><page><band type=\"PageHeader\" height=\"20\">"
        "<memo name=\"M\" width=\"100\" height=\"20\">[Unknown]</memo>"
        "</band></page></report>");
    QBuffer buffer(&xml);
    report.LoadFromStream(buffer);
    RecordingFilter failed;
    failed.ShowDialog = false;
    EXPECT_THROW(PrepareAndExportReport(report, failed), Error);
    // The [Unknown] name fails after Start, so the filter sees Start and then Cancel, with no page
    // calls in between.
    EXPECT_EQ(failed.calls, QStringList({"Start", "Cancel"}));
}

TEST_F(ReportPreparerTest, ExportDrivesAFilterOverThePreparedPages)
{
    addPlainRows(50);
    report.PrepareReport();
    RecordingFilter filter;
    filter.ShowDialog = false;
    ASSERT_TRUE(report.Export(filter));
    const QStringList& calls = filter.calls;
    ASSERT_GE(calls.size(), 10);
    // The page background picture is exported before any band of the first page.
    EXPECT_EQ(calls.mid(0, 6),
              QStringList({"Start", "StartPage 0", "TPictureView:_pagebackground",
                           "TBand:ReportTitle1", "TBand:PageHeader1", "TMemoView:Memo1"}));
    EXPECT_EQ(calls.mid(calls.size() - 3),
              QStringList({"TMemoView:Memo21", "FinishPage 1", "Finish"}));
    // The first row sits under title, page header and column header, inside the margins.
    const double margin = 10 * kPixelsPerMillimetre;
    EXPECT_TRUE(calls.contains(QStringLiteral("TMemoView:Memo11@%1,%2")
                                   .arg(margin, 0, 'f', 2)
                                   .arg(margin + 23.34 + 52 + 42.16, 0, 'f', 2)));
    // Each of the 50 rows is exported as its own MasterData1 band, spread over two pages, the
    // second of which has index 1.
    EXPECT_EQ(calls.filter(QStringLiteral("TBand:MasterData1")).size(), 50);
}

TEST_F(ReportPreparerTest, FaultsLeaveNoPagesBehind)
{
    addPlainRows(3);
    report.PrepareReport();
    ASSERT_EQ(report.PreparedPages.Count(), 1);

    TReport unbound;
    unbound.LoadFromResource(QStringLiteral("REP_PARSED_TRANSACTIONS"));
    // Without AddDataSet the template's ReportDB fields cannot be resolved, so PrepareReport
    // throws and leaves no pages.
    EXPECT_THROW(unbound.PrepareReport(), Error);
    EXPECT_EQ(unbound.PreparedPages.Count(), 0);

    TReport empty;
    // A report with nothing loaded also refuses to prepare.
    EXPECT_THROW(empty.PrepareReport(), Error);

    // A name nobody supplies is an error; a value from the handler is used.
    QByteArray xml(
        "<report format=\"1\"><page><band type=\"PageHeader\" height=\"20\">"
        "<memo name=\"M\" width=\"100\" height=\"20\">[Title] [PAGE#]</memo>"
        "</band></page></report>");
    QBuffer buffer(&xml);
    TReport custom;
    custom.LoadFromStream(buffer);
    EXPECT_THROW(custom.PrepareReport(), Error);
    // Once OnGetValue supplies Title, the same template prepares, and the built-in PAGE# still
    // expands to 1.
    custom.OnGetValue = [](const QString& name, QVariant& value) {
        if (name == QLatin1String("Title")) value = QStringLiteral("Statement");
    };
    custom.PrepareReport();
    ASSERT_EQ(custom.PreparedPages.Count(), 1);
    const TBand* header = custom.PreparedPages.Page(0)->Bands.at(0).get();
    EXPECT_EQ(text(header, "M"), QStringLiteral("Statement 1"));
}

}  // namespace
}  // namespace ledgrove
