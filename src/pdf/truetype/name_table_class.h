#pragma once

#include "pdf/truetype/true_type_table.h"
#include "pdf/truetype/ttf_records.h"

namespace ledgrove {

// 'name': strings of the Unicode and Windows Unicode records by name id.
class NameTableClass : public TrueTypeTable {
public:
    using TrueTypeTable::TrueTypeTable;
    void Load(TrueTypeFont& font) override;
    // First Unicode or Windows Unicode (3,1) string with name id `nameId`
    // (low 8 bits compared); empty when there is none.
    QString get_Item(int nameId) const;

    NamingTableHeader name_header;

private:
    QByteArray table_;  // a copy: packing rewrites the font buffer
    qint64 namerecord_ptr = 6;
    qint64 string_storage_ptr = 0;
};

}  // namespace ledgrove
