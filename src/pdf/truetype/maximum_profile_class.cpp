/*
 * Reads 'maxp' into its record, stopping at the table's length, so a short version 0.5 table
 * yields only what it holds; saving moves the original bytes unless new data has been set on the
 * table.
 */
#include "pdf/truetype/maximum_profile_class.h"

#include <algorithm>

#include "pdf/truetype/true_type_font.h"

namespace ledgrove {

void MaximumProfileClass::Load(TrueTypeFont& font)
{
    checkInBuffer(font);
    const qint64 size = std::min<qint64>(entry.length, MaximumProfile::kSize);
    MaximumProfile::fields(max_profile,
                           RecordReader(font.buffer(), entry.offset, qint64(entry.offset) + size));
}

std::uint32_t MaximumProfileClass::Save(TrueTypeFont& font, std::uint32_t offset)
{
    if (hasNewData()) return TrueTypeTable::Save(font, offset);
    moveTo(font, offset, entry.length);
    return offset + entry.length;
}

}  // namespace ledgrove
