#pragma once

// The band preparer: lays the template's bands out over the rows of the
// data band's dataset and fills the report's prepared pages.

namespace ledgrove {

class TReport;
class TDrawText;
class TCustomMemoView;

// Clears and fills report.PreparedPages; throws Error on a missing
// template or dataset, or a faulty expression.
void PrepareReportPages(TReport& report);

// Sets the layout object up for a memo exactly as the PDF writer does
// before it writes the memo's text: font, options, gaps, the text
// rectangle inside frame and gaps, and the memo's lines.
void LayoutMemo(TDrawText& drawText, const TCustomMemoView& memo);

}  // namespace ledgrove
