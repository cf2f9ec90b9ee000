#pragma once

#include "pdf/truetype/true_type_table.h"
#include "pdf/truetype/ttf_records.h"

namespace ledgrove {

// 'hhea': numberOfHMetrics tells how many records 'hmtx' has.
class HorizontalHeaderClass : public TrueTypeTable {
public:
    using TrueTypeTable::TrueTypeTable;
    void Load(TrueTypeFont& font) override;
    std::uint32_t Save(TrueTypeFont& font, std::uint32_t offset) override;

    HorizontalHeader horizontal_header;
};

}  // namespace ledgrove
