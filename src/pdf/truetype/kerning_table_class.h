#pragma once

#include <memory>
#include <vector>

#include "pdf/truetype/true_type_table.h"
#include "pdf/truetype/ttf_records.h"

namespace ledgrove {

// One kerning subtable; pairs are not read (packing never kerns).
class KerningSubtableClass : public TTF_Helpers {
public:
    explicit KerningSubtableClass(qint64 kerning_table_offset) : offset_(kerning_table_offset) {}
    int get_Item(std::uint32_t inx) const;

    CommonKerningHeader common_header;

private:
    [[maybe_unused]] qint64 offset_;  // where the pairs would be read from
};

// 'kern': carried over unchanged; every pair value is 0.
class KerningTableClass : public TrueTypeTable {
public:
    using TrueTypeTable::TrueTypeTable;
    void Load(TrueTypeFont& font) override;
    // Kerning of a pair: first glyph in the low 16 bits, second in the high.
    int get_Item(std::uint32_t idx) const;

    KerningTableHeader kerning_table_header;

private:
    std::vector<std::unique_ptr<KerningSubtableClass>> kerning_subtables_collection;
};

}  // namespace ledgrove
