#pragma once

#include "pdf/truetype/true_type_table.h"
#include "pdf/truetype/ttf_records.h"

namespace ledgrove {

// 'head'. Loading zeroes checkSumAdjustment in the font buffer so that table
// and font checksums see 0 there, as the format defines them.
class FontHeaderClass : public TrueTypeTable {
public:
    using TrueTypeTable::TrueTypeTable;
    void Load(TrueTypeFont& font) override;
    // Writes the header at the table's current offset of `buf` with the
    // given checksum adjustment.
    void SaveFontHeader(QByteArray& buf, std::uint32_t CheckSum);

    FontHeader font_header;
};

}  // namespace ledgrove
