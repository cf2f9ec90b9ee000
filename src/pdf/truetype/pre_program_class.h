#pragma once

#include "pdf/truetype/true_type_table.h"

namespace ledgrove {

// 'prep': kept as a copy with its length rounded up to a multiple of 4.
class PreProgramClass : public TrueTypeTable {
public:
    using TrueTypeTable::TrueTypeTable;
    void Load(TrueTypeFont& font) override;
    std::uint32_t Save(TrueTypeFont& font, std::uint32_t offset) override;

private:
    QByteArray pre_program;
};

}  // namespace ledgrove
