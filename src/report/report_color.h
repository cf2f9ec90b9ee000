#pragma once

// Report colours keep the 0x00BBGGRR encoding; system colours carry the
// high byte 0xFF with a system colour index in the low byte.

#include <cstdint>

namespace ledgrove {

using TColor = std::uint32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSystemColor = 0xFF000000;

// A few system colours the templates use (the low byte is the system colour id).
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clGrayText = clSystemColor | 17;

inline constexpr TColor rgbColor(int r, int g, int b)
{
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}

bool isSystemColor(TColor c);

// The 0x00BBGGRR value a colour stands for: system colours resolve to the
// current palette (a fixed table without a GUI application), clNone
// and other out-of-range values keep their low 24 bits.
TColor colorToRGB(TColor c);

inline int colorRed(TColor rgb)
{
    return int(rgb & 0xFF);
}
inline int colorGreen(TColor rgb)
{
    return int((rgb >> 8) & 0xFF);
}
inline int colorBlue(TColor rgb)
{
    return int((rgb >> 16) & 0xFF);
}

}  // namespace ledgrove
