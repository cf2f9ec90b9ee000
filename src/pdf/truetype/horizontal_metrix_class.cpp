/*
 * Reads the 'hmtx' metric records into a vector. NumberOfMetrics must be set before Load: Load
 * reads exactly that many 4-byte records and leaves the vector empty when it is 0.
 */
#include "pdf/truetype/horizontal_metrix_class.h"

#include "pdf/truetype/true_type_font.h"

namespace ledgrove {

void HorizontalMetrixClass::Load(TrueTypeFont& font)
{
    checkInBuffer(font);
    if (qint64(NumberOfMetrics) * 4 > entry.length) formatError();
    MetrixTable.resize(NumberOfMetrics);
    for (int i = 0; i < NumberOfMetrics; ++i) {
        // Each record holds an unsigned advance followed by a signed bearing.
        const qint64 at = qint64(entry.offset) + 4 * i;
        MetrixTable[i].advanceWidth = readU16(font.buffer(), at);
        MetrixTable[i].lsb = readI16(font.buffer(), at + 2);
    }
}

longHorMetric HorizontalMetrixClass::GetItem(int index) const
{
    if (index < 0 || index >= static_cast<int>(MetrixTable.size())) formatError();
    return MetrixTable[index];
}

}  // namespace ledgrove
