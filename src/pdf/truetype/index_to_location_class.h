#pragma once

#include <vector>

#include "pdf/truetype/true_type_table.h"
#include "pdf/truetype/ttf_records.h"

namespace ledgrove {

// 'loca': where each glyph lies in 'glyf'; rewritten when the font is packed.
class IndexToLocationClass : public TrueTypeTable {
public:
    using TrueTypeTable::TrueTypeTable;
    void LoadIndexToLocation(TrueTypeFont& font, const FontHeader& font_header);
    // Length of glyph `i2l_idx`; its offset within 'glyf' goes to `location`.
    // An id past the table or entries that run backwards raise a format error.
    std::uint32_t GetGlyph(int i2l_idx, const FontHeader& font_header,
                           std::uint32_t& location) const;
    std::uint32_t Save(TrueTypeFont& font, std::uint32_t offset) override;

    // Number of entries (glyph count + 1).
    int entryCount() const;
    // The entries as the table's big-endian bytes.
    QByteArray bytes() const;
    // Makes the table `count` entries long, new entries at the last one's offset.
    void setEntryCount(int count);
    // Sets entry `i` to the glyph data offset `byteOffset` (halved in the short format).
    void setEntry(int i, std::uint32_t byteOffset);

    std::vector<std::uint32_t> LongIndexToLocation;
    std::vector<std::uint16_t> ShortIndexToLocation;

private:
    int format_ = 0;
};

}  // namespace ledgrove
