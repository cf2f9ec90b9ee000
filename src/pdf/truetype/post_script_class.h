#pragma once

#include "pdf/truetype/true_type_table.h"
#include "pdf/truetype/ttf_records.h"

namespace ledgrove {

// 'post': packed as a bare format 3.0 header (no glyph names).
class PostScriptClass : public TrueTypeTable {
public:
    using TrueTypeTable::TrueTypeTable;
    void Load(TrueTypeFont& font) override;
    std::uint32_t Save(TrueTypeFont& font, std::uint32_t offset) override;

    PostScript post_script;
};

}  // namespace ledgrove
