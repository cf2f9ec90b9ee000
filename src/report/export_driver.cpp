#include "report/export_driver.h"

#include <exception>

#include "platform/clock.h"
#include "report/export_filter.h"
#include "report/page_list.h"
#include "report/report.h"
#include "report/report_preparer.h"

namespace ledgrove {

namespace {

// The page's colour, frame and background picture, placed inside the margins.
std::unique_ptr<TPictureView> makePageBackground(TPreparedPage& page)
{
    auto bg = std::make_unique<TPictureView>();
    bg->Name = QStringLiteral("_pagebackground");
    bg->Parent = &page;
    bg->Left = 0;
    bg->Top = 0;
    bg->Width = page.Width - (page.LeftMargin + page.RightMargin) * kPixelsPerMillimetre;
    bg->Height = page.Height - (page.TopMargin + page.BottomMargin) * kPixelsPerMillimetre;
    bg->Color = page.Color;
    bg->Frame = page.Frame;
    bg->Picture = page.BackPicture;
    bg->Stretched = true;
    bg->KeepAspectRatio = false;
    return bg;
}

void exportPage(TCustomExportFilter& filter, TPreparedPage& page, int index)
{
    filter.StartPage(page, index);
    try {
        page.Left = page.LeftMargin * kPixelsPerMillimetre;
        page.Top = page.TopMargin * kPixelsPerMillimetre;
        auto background = makePageBackground(page);
        filter.ExportObject(*background);
        for (const auto& band : page.Bands) {
            if (!band->Visible) continue;
            filter.ExportObject(*band);
            for (const auto& view : band->Objects)
                if (view->Visible) filter.ExportObject(*view);
        }
    } catch (...) {
        try {
            filter.FinishPage(page, index);
        } catch (...) {
            // The page's own error is the one to report.
        }
        throw;
    }
    filter.FinishPage(page, index);
}

// Start (after the dialog); false when the export does not go ahead.
bool startExport(TReport& report, TCustomExportFilter& filter)
{
    filter.Report = &report;
    filter.CreationTime = platform::now();
    if (filter.ShowDialog && filter.ShowModal() != 1) return false;
    if (filter.CurPage)
        filter.PageNumbers = QString::number(report.Preview ? report.Preview->PageNo() : 1);
    return filter.Start();
}

// Runs the pages of a started export, then Finish. An error of a page's
// export still finishes the document with what was written; a stop asked
// for by the user, or an error while laying the pages out (`layoutFailed`),
// cancels it, so nothing half-made is left behind.
template <typename Pages>
void runExport(TCustomExportFilter& filter, Pages&& exportPages, const bool& layoutFailed = false)
{
    try {
        exportPages();
    } catch (const TReportCancelled&) {
        filter.Cancel();
        throw;
    } catch (...) {
        if (layoutFailed) {
            filter.Cancel();
            throw;
        }
        try {
            filter.Finish();
        } catch (...) {
            // Keep the first error.
        }
        throw;
    }
    filter.Finish();
}

}  // namespace

bool ExportReport(TReport& report, TCustomExportFilter& filter)
{
    if (!startExport(report, filter)) return false;
    TPreparedPages& pages = report.PreparedPages;
    runExport(filter, [&] {
        const std::vector<int> selected = ParsePageNumbers(filter.PageNumbers, pages.Count());
        const int total = selected.empty() ? pages.Count() : int(selected.size());
        int done = 0;
        auto one = [&](int index) {
            report.ReportProgress(TReportWork::Pages, done, total);
            exportPage(filter, *pages.Page(index), index);
            ++done;
        };
        if (selected.empty()) {
            for (int i = 0; i < pages.Count(); ++i) one(i);
        } else {
            for (int number : selected) one(number - 1);
        }
        report.ReportProgress(TReportWork::Pages, done, total);
    });
    return true;
}

bool PrepareAndExportReport(TReport& report, TCustomExportFilter& filter)
{
    // A dialog may ask for a page range, which needs every page first.
    if (filter.ShowDialog || filter.CurPage || !filter.PageNumbers.isEmpty()) {
        PrepareReportPages(report);
        return ExportReport(report, filter);
    }
    if (!startExport(report, filter)) return false;
    bool layoutFailed = true;  // until a page is being exported
    runExport(
        filter,
        [&] {
            int index = 0;
            PreparePagesInto(report, [&](std::unique_ptr<TPreparedPage> page, int total) {
                report.ReportProgress(TReportWork::Pages, index, total);
                layoutFailed = false;
                exportPage(filter, *page, index);
                layoutFailed = true;
                ++index;
            });
            report.ReportProgress(TReportWork::Pages, index, index);
        },
        layoutFailed);
    return true;
}

}  // namespace ledgrove
