/*
 * Handles the 'glyf' table of a TrueType font. Load records where the table lies in the font
 * buffer. CheckGlyph reads one glyph's record to list the glyphs a composite glyph refers to. Save
 * writes either the original bytes through the base class or, after setGlyphData, the replacement
 * data padded to four bytes.
 */
#include "pdf/truetype/glyph_table_class.h"

#include "pdf/truetype/true_type_font.h"

namespace ledgrove {

namespace {
constexpr std::uint16_t ARG_1_AND_2_ARE_WORDS = 0x0001;
constexpr std::uint16_t WE_HAVE_A_SCALE = 0x0008;
constexpr std::uint16_t MORE_COMPONENTS = 0x0020;
constexpr std::uint16_t WE_HAVE_AN_X_AND_Y_SCALE = 0x0040;
constexpr std::uint16_t WE_HAVE_A_TWO_BY_TWO = 0x0080;
}  // namespace

void GlyphTableClass::Load(TrueTypeFont& font)
{
    checkInBuffer(font);
    glyph_table_ptr = entry.offset;
}

std::vector<std::uint16_t> GlyphTableClass::CheckGlyph(const TrueTypeFont& font,
                                                       std::uint32_t glyph_offset,
                                                       std::uint32_t glyph_size) const
{
    std::vector<std::uint16_t> components;
    const QByteArray& buf = font.buffer();
    // The sum is taken in 64 bits, so an offset near 2^32 cannot wrap past the check.
    if (qint64(glyph_offset) + glyph_size > entry.length) formatError();
    const qint64 start = qint64(glyph_table_ptr) + glyph_offset;
    const qint64 end = start + glyph_size;
    checkRange(buf, start, glyph_size);
    if (glyph_size < 10) formatError();
    // A non-negative contour count at the glyph's start marks a simple glyph, which has no
    // components.
    if (readI16(buf, start) >= 0) return components;

    // Components start after the 10-byte glyph header. Each holds flags, a glyph id, two arguments
    // and an optional transform.
    qint64 p = start + 10;
    std::uint16_t flags = 0;
    do {
        if (p + 4 > end) formatError();
        flags = readU16(buf, p);
        components.push_back(readU16(buf, p + 2));
        p += 4;
        // The two arguments are words or bytes.
        p += (flags & ARG_1_AND_2_ARE_WORDS) ? 4 : 2;
        // Only the first set transform flag counts. Example: flags 0x0009 make a 10-byte record: 4
        // bytes, then 4 of arguments, then 2 of scale.
        if (flags & WE_HAVE_A_SCALE)
            p += 2;
        else if (flags & WE_HAVE_AN_X_AND_Y_SCALE)
            p += 4;
        else if (flags & WE_HAVE_A_TWO_BY_TWO)
            p += 8;
        if (p > end) formatError();
    } while (flags & MORE_COMPONENTS);
    return components;
}

void GlyphTableClass::setGlyphData(const QByteArray& data)
{
    newData_ = data;
    rebuilt_ = true;
    entry.length = static_cast<std::uint32_t>(data.size());
}

std::uint32_t GlyphTableClass::Save(TrueTypeFont& font, std::uint32_t offset)
{
    if (!rebuilt_) return TrueTypeTable::Save(font, offset);
    // Length 10 ends at offset + 12; the zeroFill clears bytes 10 and 11.
    const std::uint32_t end = offset + roundUp4(entry.length);
    copyBytes(newData_, 0, font.packBuffer(), offset, newData_.size());
    zeroFill(font.packBuffer(), qint64(offset) + newData_.size(), end);
    entry.offset = offset;
    return end;
}

}  // namespace ledgrove
