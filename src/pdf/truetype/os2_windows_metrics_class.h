#pragma once

#include <memory>

#include "pdf/truetype/true_type_table.h"
#include "pdf/truetype/ttf_records.h"

namespace ledgrove {

// 'OS/2'. The record covers the first 96 bytes; a shorter table (versions 0
// and 1) is read and written within its own length, and the bytes of a
// longer one beyond the record are carried over.
class OS2WindowsMetricsClass : public TrueTypeTable {
public:
    explicit OS2WindowsMetricsClass(const TableEntry& src)
        : TrueTypeTable(src), win_metrix(std::make_unique<OS2WindowsMetrics>())
    {
    }
    void Load(TrueTypeFont& font) override;
    std::uint32_t Save(TrueTypeFont& font, std::uint32_t offset) override;

    std::int16_t AvgCharWidth() const { return win_metrix->xAvgCharWidth; }
    std::uint16_t Ascent() const { return win_metrix->usWinAscent; }
    std::uint16_t Descent() const { return win_metrix->usWinDescent; }
    std::uint16_t DefaultChar() const { return win_metrix->usDefaultChar; }
    std::uint16_t BreakChar() const { return win_metrix->usBreakChar; }
    std::uint16_t FirstCharIndex() const { return win_metrix->usFirstCharIndex; }
    std::uint16_t LastCharIndex() const { return win_metrix->usLastCharIndex; }

private:
    std::unique_ptr<OS2WindowsMetrics> win_metrix;
};

}  // namespace ledgrove
