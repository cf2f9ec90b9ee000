#pragma once

#include "pdf/truetype/true_type_table.h"
#include "pdf/truetype/ttf_records.h"

namespace ledgrove {

// 'maxp'. A short version 0.5 table reads what it has and is carried over as is.
class MaximumProfileClass : public TrueTypeTable {
public:
    using TrueTypeTable::TrueTypeTable;
    void Load(TrueTypeFont& font) override;
    std::uint32_t Save(TrueTypeFont& font, std::uint32_t offset) override;

    MaximumProfile max_profile;
};

}  // namespace ledgrove
