#include "pdf/truetype/horizontal_header_class.h"

#include "pdf/truetype/true_type_font.h"

namespace ledgrove {

void HorizontalHeaderClass::Load(TrueTypeFont& font)
{
    if (entry.length < HorizontalHeader::kSize) formatError();
    checkInBuffer(font);
    HorizontalHeader::fields(
        horizontal_header,
        RecordReader(font.buffer(), entry.offset, qint64(entry.offset) + HorizontalHeader::kSize));
}

std::uint32_t HorizontalHeaderClass::Save(TrueTypeFont& font, std::uint32_t offset)
{
    if (hasNewData()) return TrueTypeTable::Save(font, offset);
    // Unchanged; the end is not rounded, so an odd length ends packing with "Align error".
    moveTo(font, offset, entry.length);
    return offset + entry.length;
}

}  // namespace ledgrove
