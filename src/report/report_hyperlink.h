/*
 * A hyperlink is a kind plus a text value; the unnumbered kinds follow on as 3, 4 and 5.
 */
#pragma once

#include <QString>
#include <cstdint>

namespace ledgrove {

enum THyperlinkKind : std::uint8_t {
    hkURL = 0,
    hkAnchor = 1,
    hkPageNumber = 2,
    hkDetailReport,
    hkDetailPage,
    hkCustom,
};

struct THyperlink {
    THyperlinkKind Kind = hkURL;
    QString Value;
};

}  // namespace ledgrove
