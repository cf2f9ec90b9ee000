#pragma once

#include <vector>

#include "pdf/truetype/true_type_table.h"

namespace ledgrove {

// 'glyf': lists the components of composite glyphs; packing replaces its
// data with the kept glyphs.
class GlyphTableClass : public TrueTypeTable {
public:
    using TrueTypeTable::TrueTypeTable;
    void Load(TrueTypeFont& font) override;
    // Component glyph ids of the glyph at `glyph_offset` (within 'glyf') of
    // `glyph_size` bytes; empty for a simple glyph. Records that run past
    // the glyph raise a format error.
    std::vector<std::uint16_t> CheckGlyph(const TrueTypeFont& font, std::uint32_t glyph_offset,
                                          std::uint32_t glyph_size) const;
    std::uint32_t Save(TrueTypeFont& font, std::uint32_t offset) override;

    // The rebuilt glyph data that Save writes; the table's length follows it.
    void setGlyphData(const QByteArray& data);

private:
    std::uint32_t glyph_table_ptr = 0;  // offset of the table in the font buffer
    QByteArray newData_;
    bool rebuilt_ = false;
};

}  // namespace ledgrove
