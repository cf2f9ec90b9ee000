#pragma once

#include <vector>

#include "pdf/truetype/true_type_table.h"
#include "pdf/truetype/ttf_records.h"

namespace ledgrove {

// 'hmtx': the advance and left side bearing of the first NumberOfMetrics glyphs.
class HorizontalMetrixClass : public TrueTypeTable {
public:
    using TrueTypeTable::TrueTypeTable;
    void Load(TrueTypeFont& font) override;
    // Record of glyph `index`; raises a format error at or past NumberOfMetrics.
    longHorMetric GetItem(int index) const;

    std::uint16_t NumberOfMetrics = 0;

private:
    std::vector<longHorMetric> MetrixTable;
};

}  // namespace ledgrove
