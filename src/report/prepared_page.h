#pragma once

// One page of a prepared report: paper size in pixels, margins in
// millimetres, page colour, frame, background picture and its bands.

#include <QImage>
#include <memory>
#include <vector>

#include "report/report_band.h"

namespace ledgrove {

inline constexpr double kPixelsPerMillimetre = 3.77953;

class TPreparedPage final : public TReportComponent {
public:
    QString ClassName() const override { return QStringLiteral("TReportPage"); }

    // Sets Width and Height from a paper size in millimetres.
    void SetPaperSize(double widthMm, double heightMm);

    TBand* AddBand(std::unique_ptr<TBand> band);

    double LeftMargin = 0;  // millimetres
    double TopMargin = 0;
    double RightMargin = 0;
    double BottomMargin = 0;
    TColor Color = clNone;
    TFrame Frame;
    QImage BackPicture;
    std::vector<std::unique_ptr<TBand>> Bands;
};

}  // namespace ledgrove
