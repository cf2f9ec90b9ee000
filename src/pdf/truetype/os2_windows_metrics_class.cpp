#include "pdf/truetype/os2_windows_metrics_class.h"

#include <algorithm>

#include "pdf/truetype/true_type_font.h"

namespace ledgrove {

void OS2WindowsMetricsClass::Load(TrueTypeFont& font)
{
    checkInBuffer(font);
    const qint64 size = std::min<qint64>(entry.length, OS2WindowsMetrics::kSize);
    OS2WindowsMetrics::fields(
        *win_metrix, RecordReader(font.buffer(), entry.offset, qint64(entry.offset) + size));
}

std::uint32_t OS2WindowsMetricsClass::Save(TrueTypeFont& font, std::uint32_t offset)
{
    // The bytes first (this also carries anything past the record), then the
    // record over them within the table's length.
    const std::uint32_t end = moveTo(font, offset, entry.length);
    const qint64 size = std::min<qint64>(entry.length, OS2WindowsMetrics::kSize);
    OS2WindowsMetrics::fields(*win_metrix,
                              RecordWriter(font.packBuffer(), offset, qint64(offset) + size));
    return end;
}

}  // namespace ledgrove
