/*
 * Holds the 'loca' table of glyph offsets in either of two encodings, chosen by the header's
 * indexToLocFormat. Format 0 keeps 16-bit entries that are half the byte offset, and format 1
 * keeps 32-bit byte offsets. GetGlyph turns a pair of neighbouring entries into a glyph's offset
 * and size. setEntryCount and setEntry rebuild the list, and bytes and Save write it out.
 * LoadIndexToLocation must run first, since it sets the format every other method branches on.
 */
#include "pdf/truetype/index_to_location_class.h"

#include "pdf/truetype/true_type_font.h"
#include "platform/error.h"

namespace ledgrove {

void IndexToLocationClass::LoadIndexToLocation(TrueTypeFont& font, const FontHeader& font_header)
{
    checkInBuffer(font);
    format_ = font_header.indexToLocFormat;
    LongIndexToLocation.clear();
    ShortIndexToLocation.clear();
    if (format_ == 0) {
        // A trailing odd byte is left out of the count, as are up to three trailing bytes in
        // format 1.
        ShortIndexToLocation.resize(entry.length / 2);
        for (size_t i = 0; i < ShortIndexToLocation.size(); ++i)
            ShortIndexToLocation[i] = readU16(font.buffer(), qint64(entry.offset) + 2 * qint64(i));
    } else if (format_ == 1) {
        LongIndexToLocation.resize(entry.length / 4);
        for (size_t i = 0; i < LongIndexToLocation.size(); ++i)
            LongIndexToLocation[i] = readU32(font.buffer(), qint64(entry.offset) + 4 * qint64(i));
    } else {
        throw Error(QStringLiteral("Unsupported Index to Location format"));
    }
}

int IndexToLocationClass::entryCount() const
{
    return static_cast<int>(format_ == 0 ? ShortIndexToLocation.size()
                                         : LongIndexToLocation.size());
}

std::uint32_t IndexToLocationClass::GetGlyph(int i2l_idx, const FontHeader& font_header,
                                             std::uint32_t& location) const
{
    location = 0;
    // A header whose format differs from the loaded one yields size 0 at location 0 instead of
    // misreading entries.
    if (font_header.indexToLocFormat != format_) return 0;
    // Glyph i needs entries i and i + 1, so n entries describe n - 1 glyphs.
    if (i2l_idx < 0 || i2l_idx + 1 >= entryCount()) formatError();
    std::uint32_t start, end;
    if (format_ == 0) {
        // Short entries double back to bytes: entries 10 and 25 give location 20 and size 30.
        start = 2u * ShortIndexToLocation[i2l_idx];
        end = 2u * ShortIndexToLocation[i2l_idx + 1];
    } else {
        start = LongIndexToLocation[i2l_idx];
        end = LongIndexToLocation[i2l_idx + 1];
    }
    if (end < start) formatError();
    location = start;
    return end - start;
}

void IndexToLocationClass::setEntryCount(int count)
{
    if (format_ == 0) {
        // New entries repeat the last offset, so added glyphs have size 0; shrinking just drops
        // entries.
        ShortIndexToLocation.resize(size_t(count),
                                    ShortIndexToLocation.empty() ? 0 : ShortIndexToLocation.back());
        // The table length follows the count: 5 entries in format 0 make 10 bytes.
        entry.length = std::uint32_t(2 * count);
    } else {
        LongIndexToLocation.resize(size_t(count),
                                   LongIndexToLocation.empty() ? 0 : LongIndexToLocation.back());
        entry.length = std::uint32_t(4 * count);
    }
}

void IndexToLocationClass::setEntry(int i, std::uint32_t byteOffset)
{
    if (i < 0 || i >= entryCount()) formatError();
    if (format_ == 0) {
        if (byteOffset / 2 > 0xFFFF) formatError();
        // Halving drops the low bit: an offset of 7 is stored as 3 and reads back as 6. The
        // largest storable offset is 131071.
        ShortIndexToLocation[i] = static_cast<std::uint16_t>(byteOffset / 2);
    } else {
        LongIndexToLocation[i] = byteOffset;
    }
}

QByteArray IndexToLocationClass::bytes() const
{
    QByteArray out;
    if (format_ == 0) {
        out.resize(qsizetype(2 * ShortIndexToLocation.size()));
        for (size_t i = 0; i < ShortIndexToLocation.size(); ++i)
            writeU16(out, 2 * qint64(i), ShortIndexToLocation[i]);
    } else {
        out.resize(qsizetype(4 * LongIndexToLocation.size()));
        for (size_t i = 0; i < LongIndexToLocation.size(); ++i)
            writeU32(out, 4 * qint64(i), LongIndexToLocation[i]);
    }
    return out;
}

std::uint32_t IndexToLocationClass::Save(TrueTypeFont& font, std::uint32_t offset)
{
    // Bytes past the last whole entry (an odd table length) stay zero.
    const std::uint32_t end = offset + roundUp4(entry.length);
    // The whole padded span is zeroed before the entries are copied over its start.
    zeroFill(font.packBuffer(), offset, end);
    const QByteArray data = bytes();
    copyBytes(data, 0, font.packBuffer(), offset, data.size());
    // entry.offset now names the table's position in the pack buffer.
    entry.offset = offset;
    return end;
}

}  // namespace ledgrove
