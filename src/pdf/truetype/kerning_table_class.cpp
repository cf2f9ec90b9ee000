/*
 * Reads the 'kern' header and makes one subtable object for each subtable that the table's length
 * leaves room for. Lookups go to the first subtable, whose pairs are never read, so every kerning
 * value comes out 0.
 */
#include "pdf/truetype/kerning_table_class.h"

#include <algorithm>

#include "pdf/truetype/true_type_font.h"

namespace ledgrove {

int KerningSubtableClass::get_Item(std::uint32_t) const
{
    return 0;
}

void KerningTableClass::Load(TrueTypeFont& font)
{
    checkInBuffer(font);
    if (entry.length < 4) formatError();
    kerning_table_header.Version = readU16(font.buffer(), entry.offset);
    kerning_table_header.nTables = readU16(font.buffer(), qint64(entry.offset) + 2);
    // No more subtables than their 6-byte headers leave room for.
    const int count = std::min<int>(kerning_table_header.nTables, (entry.length - 4) / 6);
    for (int i = 0; i < count; ++i)
        kerning_subtables_collection.push_back(
            std::make_unique<KerningSubtableClass>(qint64(entry.offset) + 4));
}

int KerningTableClass::get_Item(std::uint32_t idx) const
{
    // With no subtables, as when the table lists none or is too short for one 6-byte header, the
    // answer is 0 as well.
    if (kerning_subtables_collection.empty()) return 0;
    return kerning_subtables_collection.front()->get_Item(idx);
}

}  // namespace ledgrove
