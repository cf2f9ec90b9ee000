/*
 * Each setter stores a frame-wide colour, style or width and copies it to all four sides,
 * overwriting any value a side held.
 */
#include "report/report_frame.h"

namespace ledgrove {

void TFrame::setColor(TColor c)
{
    Color = c;
    LeftLine.Color = TopLine.Color = RightLine.Color = BottomLine.Color = c;
}

void TFrame::setStyle(TFrameStyle s)
{
    Style = s;
    LeftLine.Style = TopLine.Style = RightLine.Style = BottomLine.Style = s;
}

void TFrame::setWidth(double w)
{
    Width = w;
    LeftLine.Width = TopLine.Width = RightLine.Width = BottomLine.Width = w;
}

}  // namespace ledgrove
