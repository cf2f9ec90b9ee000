/*
 * Holds the fixed records of the 'head', 'hhea', 'GSUB' header, 'post' header, 'maxp' and 'OS/2'
 * tables, plus small header and metric structs that have no visitor. Each record's fields()
 * template calls a visitor on its members one after another. A RecordReader or RecordWriter passed
 * as that visitor reads or writes them big-endian at consecutive offsets. The order inside
 * fields(), not the order of declaration, therefore defines the byte layout, and kSize is the
 * total of the visited field sizes. With the limit at the table's end, a shorter version of a
 * table is read in part; the rest keep their zero defaults and are not written.
 */
#pragma once

// The fixed records of the tables the subsetter understands, in native byte
// order, with one field visitor each so reading and writing share the layout.

#include <array>
#include <cstdint>

namespace ledgrove {

// The visited sizes add to kSize: four 32-bit fields (16), two 16-bit (4), two 64-bit (16), four
// 16-bit (8), two 16-bit (4) and three 16-bit (6), giving 54.
struct FontHeader {  // 'head', 54 bytes
    // checkSumAdjustment is the field the font zeroes in its buffer when reading and writes again
    // after packing.
    std::uint32_t version = 0, revision = 0, checkSumAdjustment = 0, magicNumber = 0;
    std::uint16_t flags = 0, unitsPerEm = 0;
    // Each 64-bit field is read as two big-endian 32-bit halves, high half first, and is written
    // the same way.
    std::uint64_t CreatedDateTime = 0, ModifiedDateTime = 0;
    std::int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::uint16_t macStyle = 0, lowestRecPPEM = 0;
    // In the TrueType format, indexToLocFormat 0 selects 16-bit 'loca' offsets stored halved and 1
    // selects 32-bit offsets.
    std::int16_t fontDirectionHint = 0, indexToLocFormat = 0, glyphDataFormat = 0;
    static constexpr int kSize = 54;
    template <class R, class V>
    static void fields(R& r, V&& v)
    {
        // The comma operator runs the calls left to right, so this list is the file layout; moving
        // a field here moves its bytes.
        v(r.version), v(r.revision), v(r.checkSumAdjustment), v(r.magicNumber), v(r.flags),
            v(r.unitsPerEm), v(r.CreatedDateTime), v(r.ModifiedDateTime), v(r.xMin), v(r.yMin),
            v(r.xMax), v(r.yMax), v(r.macStyle), v(r.lowestRecPPEM), v(r.fontDirectionHint),
            v(r.indexToLocFormat), v(r.glyphDataFormat);
    }
};

// 4 + three 16-bit fields (6) + 2 + eleven 16-bit fields (22) + 2 gives 36.
struct HorizontalHeader {  // 'hhea', 36 bytes
    std::uint32_t Version = 0;
    std::int16_t Ascender = 0, Descender = 0, LineGap = 0;
    std::uint16_t advanceWidthMax = 0;
    std::int16_t minLeftSideBearing = 0, minRightSideBearing = 0, xMaxExtent = 0,
                 caretSlopeRise = 0, caretSlopeRun = 0, reserved1 = 0, reserved2 = 0, reserved3 = 0,
                 reserved4 = 0, reserved5 = 0, metricDataFormat = 0;
    // In the TrueType format this counts the full advance-and-bearing entries in 'hmtx'; later
    // glyphs reuse the last advance.
    std::uint16_t numberOfHMetrics = 0;
    static constexpr int kSize = 36;
    template <class R, class V>
    static void fields(R& r, V&& v)
    {
        v(r.Version), v(r.Ascender), v(r.Descender), v(r.LineGap), v(r.advanceWidthMax),
            v(r.minLeftSideBearing), v(r.minRightSideBearing), v(r.xMaxExtent), v(r.caretSlopeRise),
            v(r.caretSlopeRun), v(r.reserved1), v(r.reserved2), v(r.reserved3), v(r.reserved4),
            v(r.reserved5), v(r.metricDataFormat), v(r.numberOfHMetrics);
    }
};

// A 4-byte pair with no fields() or kSize, so the visitors do not handle it.
struct longHorMetric {
    std::uint16_t advanceWidth = 0;
    std::int16_t lsb = 0;
};

struct GSUB_Header {
    std::uint32_t Version = 0;
    // In the TrueType format these are 16-bit offsets counted from the start of the 'GSUB' table;
    // 4 + 3 × 2 gives 10.
    std::uint16_t ScriptList = 0, FeatureList = 0, LookupList = 0;
    static constexpr int kSize = 10;
    template <class R, class V>
    static void fields(R& r, V&& v)
    {
        v(r.Version), v(r.ScriptList), v(r.FeatureList), v(r.LookupList);
    }
};

// Like the next two structs, this is a plain holder with no visitor or size.
struct KerningTableHeader {
    std::uint16_t Version = 0, nTables = 0;
};
struct CommonKerningHeader {
    std::uint16_t Coverage = 0, Length = 0, Version = 0;
};

struct NamingTableHeader {
    std::uint16_t TableVersion = 0, Count = 0, stringOffset = 0;
};

// 4 + 4 + 2 + 2 + five 32-bit fields (20) gives 32.
struct PostScript {  // 'post' header, 32 bytes
    std::uint32_t Version = 0;
    // In the TrueType format this is a signed 16.16 fixed-point value, read here as one 32-bit
    // integer.
    std::int32_t ItalicAngle = 0;
    std::int16_t underlinePosition = 0, underlineThickness = 0;
    std::uint32_t isFixedPitch = 0, minMemType42 = 0, maxMemType42 = 0, minMemType1 = 0,
                  maxMemType1 = 0;
    static constexpr int kSize = 32;
    template <class R, class V>
    static void fields(R& r, V&& v)
    {
        v(r.Version), v(r.ItalicAngle), v(r.underlinePosition), v(r.underlineThickness),
            v(r.isFixedPitch), v(r.minMemType42), v(r.maxMemType42), v(r.minMemType1),
            v(r.maxMemType1);
    }
};

// 4 + fourteen 16-bit fields (28) gives 32. A version 0.5 'maxp' is 6 bytes, so with the limit at
// its end only Version and numGlyphs are filled.
struct MaximumProfile {  // 'maxp' version 1.0, 32 bytes
    std::uint32_t Version = 0;
    std::uint16_t numGlyphs = 0, maxPoints = 0, maxContours = 0, maxCompositePoints = 0,
                  maxCompositeContours = 0, maxZones = 0, maxTwilightPoints = 0, maxStorage = 0,
                  maxFunctionDefs = 0, maxInstructionDefs = 0, maxStackElements = 0,
                  maxSizeOfInstructions = 0, maxComponentElements = 0, maxComponentDepth = 0;
    static constexpr int kSize = 32;
    template <class R, class V>
    static void fields(R& r, V&& v)
    {
        v(r.Version), v(r.numGlyphs), v(r.maxPoints), v(r.maxContours), v(r.maxCompositePoints),
            v(r.maxCompositeContours), v(r.maxZones), v(r.maxTwilightPoints), v(r.maxStorage),
            v(r.maxFunctionDefs), v(r.maxInstructionDefs), v(r.maxStackElements),
            v(r.maxSizeOfInstructions), v(r.maxComponentElements), v(r.maxComponentDepth);
    }
};

using TPanose = std::array<std::uint8_t, 10>;
using TVendorID = std::array<std::uint8_t, 4>;

// The visited sizes add to 96. Per the OS/2 versions, a version 0 table ends after usWinDescent
// (78 bytes) and version 1 after ulCodePageRange2 (86), so under a limit the later fields keep
// their zero defaults.
struct OS2WindowsMetrics {  // 'OS/2' up to usMaxContext, 96 bytes
    std::uint16_t Version = 0;
    std::int16_t xAvgCharWidth = 0;
    std::uint16_t usWeightClass = 0, usWidthClass = 0, fsType = 0;
    std::int16_t ySubscriptXSize = 0, ySubscriptYSize = 0, ySubscriptXOffset = 0,
                 ySubscriptYOffset = 0, ySuperscriptXSize = 0, ySuperscriptYSize = 0,
                 ySuperscriptXOffset = 0, ySuperscriptYOffset = 0, yStrikeoutSize = 0,
                 yStrikeoutPosition = 0, sFamilyClass = 0;
    // panose and achVendID are byte arrays: the visitors move them one byte at a time, in order,
    // with no byte swapping.
    TPanose panose{};
    std::uint32_t ulUnicodeRange1 = 0, ulUnicodeRange2 = 0, ulUnicodeRange3 = 0,
                  ulUnicodeRange4 = 0;
    TVendorID achVendID{};
    std::uint16_t fsSelection = 0, usFirstCharIndex = 0, usLastCharIndex = 0;
    std::int16_t sTypoAscender = 0, sTypoDescender = 0, sTypoLineGap = 0;
    std::uint16_t usWinAscent = 0, usWinDescent = 0;
    std::uint32_t ulCodePageRange1 = 0, ulCodePageRange2 = 0;
    std::int16_t sxHeight = 0, sCapHeight = 0;
    std::uint16_t usDefaultChar = 0, usBreakChar = 0, usMaxContext = 0;
    static constexpr int kSize = 96;
    template <class R, class V>
    static void fields(R& r, V&& v)
    {
        // This order must match the file layout exactly; the two arrays take 10 and 4 bytes at
        // their positions in the list.
        v(r.Version), v(r.xAvgCharWidth), v(r.usWeightClass), v(r.usWidthClass), v(r.fsType),
            v(r.ySubscriptXSize), v(r.ySubscriptYSize), v(r.ySubscriptXOffset),
            v(r.ySubscriptYOffset), v(r.ySuperscriptXSize), v(r.ySuperscriptYSize),
            v(r.ySuperscriptXOffset), v(r.ySuperscriptYOffset), v(r.yStrikeoutSize),
            v(r.yStrikeoutPosition), v(r.sFamilyClass), v(r.panose), v(r.ulUnicodeRange1),
            v(r.ulUnicodeRange2), v(r.ulUnicodeRange3), v(r.ulUnicodeRange4), v(r.achVendID),
            v(r.fsSelection), v(r.usFirstCharIndex), v(r.usLastCharIndex), v(r.sTypoAscender),
            v(r.sTypoDescender), v(r.sTypoLineGap), v(r.usWinAscent), v(r.usWinDescent),
            v(r.ulCodePageRange1), v(r.ulCodePageRange2), v(r.sxHeight), v(r.sCapHeight),
            v(r.usDefaultChar), v(r.usBreakChar), v(r.usMaxContext);
    }
};

}  // namespace ledgrove
