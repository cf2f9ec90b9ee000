#pragma once

// The band preparer: lays the template's bands out over the rows of the
// data band's dataset and fills the report's prepared pages.

#include <functional>
#include <memory>

namespace ledgrove {

class TPreparedPage;
class TReport;
class TDrawText;
class TCustomMemoView;

// Clears and fills report.PreparedPages; throws Error on a missing
// template or dataset, or a faulty expression, and TReportCancelled when
// the report's progress callback asks to stop.
void PrepareReportPages(TReport& report);

// The same layout, but each page is handed to `sink` as soon as it is
// complete instead of being kept; report.PreparedPages stays empty. When a
// cell shows the page total, the pages are counted first, by a layout whose
// pages are dropped at once, so at most one page is held at any time.
using TPageSink = std::function<void(std::unique_ptr<TPreparedPage> page, int totalPages)>;
void PreparePagesInto(TReport& report, const TPageSink& sink);

// The same layout, run once to count the pages and note where each begins
// (rows reported as by PrepareReportPages); report.PreparedPages then lays
// each page out again when it is asked for and holds only the last few.
// The report's template and datasets must stay as they are while its
// pages are used.
void PrepareReportOnDemand(TReport& report);

// Sets the layout object up for a memo exactly as the PDF writer does
// before it writes the memo's text: font, options, gaps, the text
// rectangle inside frame and gaps, and the memo's lines.
void LayoutMemo(TDrawText& drawText, const TCustomMemoView& memo);

}  // namespace ledgrove
