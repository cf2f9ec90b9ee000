/*
 * A report font: typeface name, size in whole points, style bits that combine by OR, and a colour;
 * two fonts are equal when every member matches.
 */
#pragma once

#include <QString>
#include <cstdint>

#include "report/report_color.h"

namespace ledgrove {

enum TFontStyle : std::uint8_t {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};
using TFontStyles = std::uint8_t;

struct TReportFont {
    QString Name = QStringLiteral("Arial");
    int Size = 10;  // whole points
    TFontStyles Style = 0;
    TColor Color = clBlack;

    // True when bit s is set in Style.
    bool has(TFontStyle s) const { return (Style & s) != 0; }
    bool operator==(const TReportFont&) const = default;
};

}  // namespace ledgrove
