/*
 * Reads a table's directory record and, while packing, places the table in the font's pack buffer.
 * The bytes placed are either the replacement given by setData or the source bytes copied from the
 * table's original offset, padded with zeros to a 4-byte boundary. Save returns the end offset,
 * where the next table's Save starts. StoreDescriptor then writes the record, now holding the
 * packed offset, as a directory entry.
 */
#include "pdf/truetype/true_type_table.h"

#include "pdf/truetype/true_type_font.h"

namespace ledgrove {

// Tag, checksum, offset and length sit big-endian at 0, 4, 8 and 12; a record running past the
// buffer raises the format error inside readU32.
TableEntry TrueTypeTable::readEntry(const QByteArray& buf, qint64 entryOffset)
{
    TableEntry e;
    e.tag = readU32(buf, entryOffset);
    e.checkSum = readU32(buf, entryOffset + 4);
    e.offset = readU32(buf, entryOffset + 8);
    e.length = readU32(buf, entryOffset + 12);
    return e;
}

// A plain table reads nothing at load; its bytes are only copied when saved.
void TrueTypeTable::Load(TrueTypeFont&) {}

void TrueTypeTable::checkInBuffer(const TrueTypeFont& font) const
{
    checkRange(font.buffer(), entry.offset, entry.length);
}

std::uint32_t TrueTypeTable::moveTo(TrueTypeFont& font, std::uint32_t offset, std::uint32_t length)
{
    checkRange(font.buffer(), entry.offset, length);
    // A padded end that wraps past 2^32 would give a wrong offset, so it raises the format error:
    // offset 0xFFFFFFF0 with length 0x20 wraps to 0x10, which is below the offset.
    const std::uint32_t end = offset + roundUp4(length);
    if (end < offset) formatError();
    copyBytes(font.buffer(), entry.offset, font.packBuffer(), offset, length);
    // Padding is zero so the font checksum does not depend on stray bytes.
    zeroFill(font.packBuffer(), qint64(offset) + length, end);
    // From here on the record points into the pack buffer, and StoreDescriptor writes that offset.
    entry.offset = offset;
    return end;
}

void TrueTypeTable::setData(const QByteArray& data)
{
    newData_ = data;
    hasNewData_ = true;
    entry.length = std::uint32_t(data.size());
    // The sum over the unpadded bytes equals the sum over the padded table, because a partial last
    // word counts its missing bytes as zero.
    entry.checkSum = CalcTableChecksum(data, 0, data.size());
}

std::uint32_t TrueTypeTable::Save(TrueTypeFont& font, std::uint32_t offset)
{
    if (hasNewData_) {
        // 10 replacement bytes at offset 100 fill 100–109, zeros fill 110–111, and the result is
        // 112.
        const std::uint32_t end = offset + roundUp4(entry.length);
        copyBytes(newData_, 0, font.packBuffer(), offset, newData_.size());
        zeroFill(font.packBuffer(), qint64(offset) + newData_.size(), end);
        entry.offset = offset;
        return end;
    }
    return moveTo(font, offset, entry.length);
}

qint64 TrueTypeTable::StoreDescriptor(QByteArray& buf, qint64 descriptorOffset) const
{
    writeU32(buf, descriptorOffset, entry.tag);
    writeU32(buf, descriptorOffset + 4, entry.checkSum);
    writeU32(buf, descriptorOffset + 8, entry.offset);
    writeU32(buf, descriptorOffset + 12, entry.length);
    return descriptorOffset + 16;
}

}  // namespace ledgrove
