/*
 * Converts a millimetre paper size to pixels and adds bands, which the page then owns and parents.
 */
#include "report/prepared_page.h"

namespace ledgrove {

void TPreparedPage::SetPaperSize(double widthMm, double heightMm)
{
    Width = widthMm * kPixelsPerMillimetre;
    Height = heightMm * kPixelsPerMillimetre;
}

TBand* TPreparedPage::AddBand(std::unique_ptr<TBand> band)
{
    TBand* raw = band.get();
    raw->Parent = this;
    Bands.push_back(std::move(band));
    return raw;
}

}  // namespace ledgrove
