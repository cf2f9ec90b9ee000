/*
 * Loads and rewrites a TrueType font's 'head' table through the shared record field list. Load
 * reads it from the font buffer and range-checks unitsPerEm. SaveFontHeader writes it back with a
 * supplied checksum adjustment.
 */
#include "pdf/truetype/font_header_class.h"

#include "pdf/truetype/true_type_font.h"

namespace ledgrove {

void FontHeaderClass::Load(TrueTypeFont& font)
{
    // The fixed-size record must fit in the table before any field is read.
    if (entry.length < FontHeader::kSize) formatError();
    checkInBuffer(font);
    FontHeader::fields(font_header, RecordReader(font.buffer(), entry.offset,
                                                 qint64(entry.offset) + FontHeader::kSize));
    // Every scaled width divides by it.
    if (font_header.unitsPerEm < 16 || font_header.unitsPerEm > 16384) formatError();
    writeU32(font.buffer(), qint64(entry.offset) + 8, 0);
}

void FontHeaderClass::SaveFontHeader(QByteArray& buf, std::uint32_t CheckSum)
{
    checkRange(buf, entry.offset, FontHeader::kSize);
    // A copy takes the new adjustment, so font_header keeps its loaded value for a later save.
    FontHeader h = font_header;
    h.checkSumAdjustment = CheckSum;
    FontHeader::fields(h,
                       RecordWriter(buf, entry.offset, qint64(entry.offset) + FontHeader::kSize));
}

}  // namespace ledgrove
