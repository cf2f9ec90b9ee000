#pragma once

// Object frames: four sides, each with its own colour, style and width.

#include <cstdint>

#include "report/report_color.h"

namespace ledgrove {

enum TFrameStyle : std::uint8_t {
    fsSolid,
    fsDash,
    fsDot,
    fsDashDot,
    fsDashDotDot,
    fsDouble,
    fsAltDot,
    fsSquare,
};

// Members of a frame's side set (`TFrame::Typ`).
enum TFrameType : std::uint8_t {
    ftLeft = 1,
    ftRight = 2,
    ftTop = 4,
    ftBottom = 8,
};
using TFrameTypes = std::uint8_t;
inline constexpr TFrameTypes ftAll = ftLeft | ftRight | ftTop | ftBottom;

struct TFrameLine {
    TColor Color = clBlack;
    TFrameStyle Style = fsSolid;
    double Width = 1;  // pixels
};

struct TFrame {
    // Members by size, without padding: a prepared page holds one per view.
    TFrameTypes Typ = 0;
    // Frame-wide values; the setters below also give them to every side.
    TFrameStyle Style = fsSolid;
    bool DropShadow = false;
    TColor Color = clBlack;
    TColor ShadowColor = clBlack;
    double Width = 1;
    double ShadowWidth = 4;
    TFrameLine LeftLine;
    TFrameLine TopLine;
    TFrameLine RightLine;
    TFrameLine BottomLine;

    bool has(TFrameType side) const { return (Typ & side) != 0; }
    void setColor(TColor c);
    void setStyle(TFrameStyle s);
    void setWidth(double w);
};

}  // namespace ledgrove
