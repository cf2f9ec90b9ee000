#include "report/export_driver.h"

#include <exception>

#include "platform/clock.h"
#include "report/export_filter.h"
#include "report/page_list.h"
#include "report/report.h"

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

}  // namespace

bool ExportReport(TReport& report, TCustomExportFilter& filter)
{
    filter.Report = &report;
    filter.CreationTime = platform::now();
    if (filter.ShowDialog && filter.ShowModal() != 1) return false;
    if (filter.CurPage)
        filter.PageNumbers = QString::number(report.Preview ? report.Preview->PageNo() : 1);
    if (!filter.Start()) return false;

    TPreparedPages& pages = report.PreparedPages;
    try {
        const std::vector<int> selected = ParsePageNumbers(filter.PageNumbers, pages.Count());
        if (selected.empty()) {
            for (int i = 0; i < pages.Count(); ++i) exportPage(filter, *pages.Page(i), i);
        } else {
            for (int number : selected) exportPage(filter, *pages.Page(number - 1), number - 1);
        }
    } catch (...) {
        try {
            filter.Finish();
        } catch (...) {
            // Keep the first error.
        }
        throw;
    }
    filter.Finish();
    return true;
}

}  // namespace ledgrove
