#pragma once

#include <vector>

#include "pdf/truetype/true_type_table.h"

namespace ledgrove {

// 'cmap': the Windows Unicode BMP subtable (format 4) maps character codes to
// glyph ids. The table is carried over unchanged.
class CmapTableClass : public TrueTypeTable {
public:
    using TrueTypeTable::TrueTypeTable;
    void LoadCmapTable(TrueTypeFont& font);
    // Glyph id of a 16-bit character code; 0 when unmapped.
    std::uint16_t GetGlyphIndex(std::uint16_t ch) const;

private:
    void loadFormat4(const QByteArray& buf, qint64 sub, qint64 tableEnd);

    std::vector<std::uint16_t> endCount;
    std::vector<std::uint16_t> GlyphIndexArray;
    std::vector<std::int16_t> idDelta;
    std::vector<std::uint16_t> idRangeOffset;
    std::vector<std::uint16_t> startCount;
    int segment_count = 0;
};

}  // namespace ledgrove
