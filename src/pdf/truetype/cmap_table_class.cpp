/*
 * Reads the character-to-glyph map of a TrueType font. LoadCmapTable walks the table's encoding
 * records and keeps those for platform 3, encoding 1. It hands a format 4 subtable to loadFormat4,
 * which copies the four parallel segment arrays and the trailing glyph id array into vectors.
 * GetGlyphIndex answers lookups from those vectors alone and returns 0 until they are loaded.
 */
#include "pdf/truetype/cmap_table_class.h"

#include <algorithm>

#include "pdf/truetype/true_type_font.h"
#include "platform/error.h"

namespace ledgrove {

void CmapTableClass::LoadCmapTable(TrueTypeFont& font)
{
    checkInBuffer(font);
    const QByteArray& buf = font.buffer();
    const qint64 table = entry.offset;
    const qint64 tableEnd = table + entry.length;
    if (entry.length < 4) formatError();
    const int records = readU16(buf, table + 2);
    // Each encoding record takes 8 bytes after the 4-byte table header, so 3 records need 28
    // bytes.
    if (4 + 8 * qint64(records) > entry.length) formatError();
    for (int r = 0; r < records; ++r) {
        const qint64 rec = table + 4 + 8 * r;
        const std::uint16_t platform = readU16(buf, rec);
        const std::uint16_t encoding = readU16(buf, rec + 2);
        if (platform != 3 || encoding != 1) continue;
        // Subtable offsets count from the start of the cmap table.
        const qint64 sub = table + readU32(buf, rec + 4);
        if (sub + 2 > tableEnd) formatError();
        // Formats 0, 2 and 6 abort loading with an error and other formats are skipped. A later
        // matching format 4 record overwrites the vectors an earlier one filled.
        switch (readU16(buf, sub)) {
            case 0:
                throw Error(QStringLiteral("TO DO: ByteEncoding cmap format not implemented"));
            case 2:
                throw Error(QStringLiteral("TO DO: HighByteMapping cmap format not implemented"));
            case 6:
                throw Error(QStringLiteral("TO DO: TrimmedTable cmap format not implemented"));
            case 4:
                loadFormat4(buf, sub, tableEnd);
                break;
            default:
                break;
        }
    }
}

void CmapTableClass::loadFormat4(const QByteArray& buf, qint64 sub, qint64 tableEnd)
{
    if (sub + 14 > tableEnd) formatError();
    // The subtable's own length field, clamped to the table end.
    const qint64 subEnd = std::min<qint64>(sub + readU16(buf, sub + 2), tableEnd);
    // The file stores twice the segment count.
    segment_count = readU16(buf, sub + 6) / 2;
    const qint64 n = segment_count;
    const qint64 ends = sub + 14;
    const qint64 starts = ends + 2 * n + 2;  // after the reserved pad
    // Example with 3 segments: ends at sub+14, starts at sub+22, deltas at sub+28, ranges at
    // sub+34, glyph ids from sub+40.
    const qint64 deltas = starts + 2 * n;
    const qint64 ranges = deltas + 2 * n;
    const qint64 glyphs = ranges + 2 * n;
    if (glyphs > subEnd) formatError();
    endCount.resize(n);
    startCount.resize(n);
    idDelta.resize(n);
    idRangeOffset.resize(n);
    for (qint64 i = 0; i < n; ++i) {
        endCount[i] = readU16(buf, ends + 2 * i);
        startCount[i] = readU16(buf, starts + 2 * i);
        idDelta[i] = readI16(buf, deltas + 2 * i);
        idRangeOffset[i] = readU16(buf, ranges + 2 * i);
    }
    // Every remaining word up to the subtable end is taken as a glyph id.
    GlyphIndexArray.resize((subEnd - glyphs) / 2);
    for (size_t i = 0; i < GlyphIndexArray.size(); ++i)
        GlyphIndexArray[i] = readU16(buf, glyphs + 2 * qint64(i));
}

std::uint16_t CmapTableClass::GetGlyphIndex(std::uint16_t ch) const
{
    // Segments are scanned in file order, and the first whose end is at or above ch decides; this
    // relies on the ends being ascending.
    for (int i = 0; i < segment_count; ++i) {
        if (endCount[i] < ch) continue;
        if (ch < startCount[i]) return 0;
        // The sum wraps modulo 65536: 0x41 with delta -0x20 gives 0x21.
        if (idRangeOffset[i] == 0) return static_cast<std::uint16_t>(ch + idDelta[i]);
        // idRangeOffset is a byte distance from segment i's own idRangeOffset slot. Halving turns
        // it into words, and subtracting segment_count - i moves the origin to the glyph id array.
        // With 3 segments, i = 1, offset 6 and ch two above the start, the index is 3 + 2 + 1 - 3
        // = 3.
        const qint64 index = idRangeOffset[i] / 2 + (ch - startCount[i]) + i - segment_count;
        // An offset outside the glyph id array maps to the missing glyph.
        if (index < 0 || index >= static_cast<qint64>(GlyphIndexArray.size())) return 0;
        const std::uint16_t glyph = GlyphIndexArray[index];
        // Glyph 0 stays 0; any other glyph gets the delta added modulo 65536.
        return glyph == 0 ? 0 : static_cast<std::uint16_t>(glyph + idDelta[i]);
    }
    return 0;
}

}  // namespace ledgrove
