#pragma once

// The report template: one page definition with bands of memo cells, read
// from our own XML format.

#include <QString>
#include <cstdint>
#include <vector>

#include "report/report_font.h"
#include "report/report_frame.h"
#include "report/report_view.h"

class QIODevice;

namespace ledgrove {

enum TBandType : std::uint8_t {
    btReportTitle,
    btPageHeader,
    btColumnHeader,
    btMasterData,
    btColumnFooter,
    btReportSummary,
    btPageFooter,
};

// How a cell's values are written.
enum TFormatKind : std::uint8_t {
    fkText,      // as they are: numbers in general form, dates as short dates
    fkNumeric,   // FormatStr as "%w.dn" and its kin
    fkDateTime,  // FormatStr as a date picture; empty means the short date
};

struct TDisplayFormat {
    TFormatKind Kind = fkText;
    QString FormatStr;
};

struct TTemplateMemo {
    QString Name;
    double Left = 0;  // pixels, relative to the band
    double Top = 0;
    double Width = 0;
    double Height = 0;
    QString Text;  // with "[expression]" parts; lines separated by line feeds
    TReportFont Font;
    THAlign HAlign = haLeft;
    TVAlign VAlign = vaTop;
    TFrame Frame;
    TColor Color = clNone;
    TDisplayFormat DisplayFormat;
    bool HideZeros = false;
    bool Stretch = false;  // grows to its text
    bool WordWrap = true;
    double GapX = 2;
    double GapY = 1;
    double LineSpacing = 2;
};

struct TTemplateBand {
    TBandType Type = btMasterData;
    QString Name;
    double Height = 0;
    QString DataSetName;       // data bands
    bool PrintIfEmpty = false;  // data bands: printed once without rows
    bool Stretch = false;       // grows with its stretching cells
    std::vector<TTemplateMemo> Memos;
};

struct TReportTemplate {
    QString Name;
    double PaperWidth = 210;  // millimetres
    double PaperHeight = 297;
    int PaperSize = 9;  // paper size code, kept for printing
    double LeftMargin = 10;
    double TopMargin = 10;
    double RightMargin = 10;
    double BottomMargin = 10;
    std::vector<TTemplateBand> Bands;  // in template order

    // The first band of a type, or null.
    const TTemplateBand* FindBand(TBandType type) const;
};

// Reads a template; throws Error with the line of the fault when the XML or
// a value in it is invalid.
TReportTemplate LoadReportTemplate(QIODevice& stream);

}  // namespace ledgrove
