/*
 * Keeps its own copy of the 'name' table and looks strings up in it. Load checks the 6-byte header
 * and that every 12-byte name record fits. get_Item walks the records and decodes the first match
 * as 16-bit code units taken from string storage.
 */
#include "pdf/truetype/name_table_class.h"

#include "pdf/truetype/true_type_font.h"

namespace ledgrove {

void NameTableClass::Load(TrueTypeFont& font)
{
    checkInBuffer(font);
    table_ = font.buffer().mid(entry.offset, entry.length);
    if (table_.size() < 6) formatError();
    name_header.TableVersion = readU16(table_, 0);
    name_header.Count = readU16(table_, 2);
    name_header.stringOffset = readU16(table_, 4);
    // Records start right after the header at byte 6; for example, Count 10 needs 6 + 120 = 126
    // bytes.
    if (namerecord_ptr + 12 * qint64(name_header.Count) > table_.size()) formatError();
    string_storage_ptr = name_header.stringOffset;
}

QString NameTableClass::get_Item(int nameId) const
{
    for (int i = 0; i < name_header.Count; ++i) {
        const qint64 rec = namerecord_ptr + 12 * i;
        const std::uint16_t platform = readU16(table_, rec);
        const std::uint16_t encoding = readU16(table_, rec + 2);
        const std::uint16_t id = readU16(table_, rec + 6);
        if (!(platform == 0 || (platform == 3 && encoding == 1))) continue;
        if ((id & 0xFF) != (nameId & 0xFF)) continue;
        const qint64 length = readU16(table_, rec + 8);
        const qint64 at = string_storage_ptr + readU16(table_, rec + 10);
        checkRange(table_, at, length);
        QString s;
        // Two bytes make one code unit; an odd trailing byte is dropped.
        for (qint64 k = 0; k + 1 < length; k += 2)
            s.append(QChar(char16_t(readU16(table_, at + k))));
        return s;
    }
    return {};
}

}  // namespace ledgrove
