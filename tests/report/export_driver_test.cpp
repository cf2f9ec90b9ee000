/*
 * Tests ExportReport, which drives a TCustomExportFilter over a report's prepared pages. The order
 * is ShowModal when ShowDialog is set, then Start. Each page gets StartPage, a page-background
 * picture, each visible band followed by its objects, and FinishPage, with Finish at the end.
 * RecordingFilter logs each call by name so the exact order can be compared. It can throw at a
 * chosen object to show that Finish still runs and the error reaches the caller.
 */
#include "report/export_driver.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/error.h"
#include "report/export_filter.h"
#include "report/report.h"

namespace ledgrove {
namespace {

// Records every call; can fail at a chosen object.
class RecordingFilter : public TCustomExportFilter {
public:
    QString Description() const override { return QStringLiteral("Recording"); }
    // Returns modalResult, 1 by default, with which the export goes on; the tests use 2 to cancel.
    int ShowModal() override
    {
        calls << "ShowModal";
        return modalResult;
    }
    bool Start() override
    {
        calls << "Start";
        return startResult;
    }
    void ExportObject(TReportComponent& object) override
    {
        QString entry = object.ClassName() + ":" + object.Name;
        // Only the page background is logged with its absolute place to one decimal, so its offset
        // by the margins can be checked.
        if (object.Name == QLatin1String("_pagebackground"))
            entry += QStringLiteral("@%1,%2")
                         .arg(object.AbsLeft(), 0, 'f', 1)
                         .arg(object.AbsTop(), 0, 'f', 1);
        calls << entry;
        // The entry is logged before throwing, so the log shows the object that failed.
        if (object.Name == failAt) throw Error(QStringLiteral("object failed"));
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

    QStringList calls;
    int modalResult = 1;
    bool startResult = true;
    QString failAt;
};

// Two pages of 100 by 100 with margins of 10 and 5 millimetres. At 96 pixels an inch these margins
// are 37.8 and 18.9 pixels, where the page background is expected.
std::unique_ptr<TReport> twoPageReport()
{
    auto report = std::make_unique<TReport>();
    for (int p = 0; p < 2; ++p) {
        auto page = std::make_unique<TPreparedPage>();
        page->SetPaperSize(100, 100);
        page->LeftMargin = 10;
        page->TopMargin = 5;
        auto band = std::make_unique<TBand>();
        band->Name = QStringLiteral("Band%1").arg(p);
        auto memo = std::make_unique<TMemoView>();
        memo->Name = QStringLiteral("Memo%1").arg(p);
        band->Add(std::move(memo));
        // The invisible line is never handed to the filter, as the expected calls show.
        auto hidden = std::make_unique<TLineView>();
        hidden->Name = QStringLiteral("Hidden");
        hidden->Visible = false;
        band->Add(std::move(hidden));
        page->AddBand(std::move(band));
        report->PreparedPages.AddPage(std::move(page));
    }
    return report;
}

TEST(ExportDriver, CallOrder)
{
    auto report = twoPageReport();
    RecordingFilter f;
    // ExportReport sets the filter's Report to the report it exports.
    EXPECT_TRUE(ExportReport(*report, f));
    EXPECT_EQ(f.Report, report.get());
    // Each page begins with a TPictureView named _pagebackground, which the test never added,
    // followed by the band and then its memo.
    const QStringList expected = {"ShowModal",
                                  "Start",
                                  "StartPage 0",
                                  "TPictureView:_pagebackground@37.8,18.9",
                                  "TBand:Band0",
                                  "TMemoView:Memo0",
                                  "FinishPage 0",
                                  "StartPage 1",
                                  "TPictureView:_pagebackground@37.8,18.9",
                                  "TBand:Band1",
                                  "TMemoView:Memo1",
                                  "FinishPage 1",
                                  "Finish"};
    EXPECT_EQ(f.calls, expected);
}

TEST(ExportDriver, SelectionDialogAndStart)
{
    auto report = twoPageReport();
    RecordingFilter cancelled;
    // A modal result of 2 ends the export before Start. Without a dialog, a failing Start ends it
    // before any page.
    cancelled.modalResult = 2;
    EXPECT_FALSE(ExportReport(*report, cancelled));
    EXPECT_EQ(cancelled.calls, QStringList{"ShowModal"});

    RecordingFilter nowhere;
    nowhere.ShowDialog = false;
    nowhere.startResult = false;
    EXPECT_FALSE(ExportReport(*report, nowhere));
    EXPECT_EQ(nowhere.calls, QStringList{"Start"});

    RecordingFilter second;
    second.ShowDialog = false;
    // PageNumbers counts from 1 and page indexes from 0, so "2" exports only index 1.
    second.PageNumbers = QStringLiteral("2");
    EXPECT_TRUE(ExportReport(*report, second));
    EXPECT_EQ(second.calls.filter("StartPage"), QStringList{"StartPage 1"});

    // The current page without a preview is the first.
    RecordingFilter current;
    // With CurPage set and no preview window, ExportReport rewrites PageNumbers to "1" and exports
    // only the first page, whatever PageNumbers held before.
    current.ShowDialog = false;
    current.CurPage = true;
    current.PageNumbers = QStringLiteral("2");
    EXPECT_TRUE(ExportReport(*report, current));
    EXPECT_EQ(current.PageNumbers, QStringLiteral("1"));
    EXPECT_EQ(current.calls.filter("StartPage"), QStringList{"StartPage 0"});
}

TEST(ExportDriver, ErrorStillFinishesAndIsPassedOn)
{
    auto report = twoPageReport();
    RecordingFilter f;
    f.ShowDialog = false;
    // Memo0 throws, so the export stops there and the second page is never started. FinishPage and
    // Finish still run before the Error reaches the caller.
    f.failAt = QStringLiteral("Memo0");
    try {
        ExportReport(*report, f);
        // Reached only if no error escaped ExportReport.
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("object failed"));
    }
    const QStringList expected = {
        "Start",       "StartPage 0",     "TPictureView:_pagebackground@37.8,18.9",
        "TBand:Band0", "TMemoView:Memo0", "FinishPage 0",
        "Finish"};
    EXPECT_EQ(f.calls, expected);
}

}  // namespace
}  // namespace ledgrove
