/*
 * Reads the fixed header of the 'GSUB' table, limiting the read to the table length when that is
 * shorter than the header record.
 */
#include "pdf/truetype/glyph_substitution_class.h"

#include <algorithm>

#include "pdf/truetype/true_type_font.h"

namespace ledgrove {

void GlyphSubstitutionClass::Load(TrueTypeFont& font)
{
    checkInBuffer(font);
    const qint64 size = std::min<qint64>(entry.length, GSUB_Header::kSize);
    GSUB_Header::fields(header,
                        RecordReader(font.buffer(), entry.offset, qint64(entry.offset) + size));
}

}  // namespace ledgrove
