#include "statements/readers/text_table.h"

#include <cstdint>
#include <cstring>

namespace ledgrove {

// Four characters at a time: a character-by-character hash was a chain of
// multiplications as long as the text.
std::size_t hashText(QStringView s)
{
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15u;
    const char16_t* p = s.utf16();
    qsizetype n = s.size();
    std::uint64_t h = std::uint64_t(n) * kMul;
    for (; n >= 4; p += 4, n -= 4) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        h = (h ^ w) * kMul;
        h ^= h >> 32;
    }
    std::uint64_t w = 0;
    if (n > 0) std::memcpy(&w, p, std::size_t(n) * sizeof(char16_t));
    h = (h ^ w) * kMul;
    return std::size_t(h ^ (h >> 29));
}

QString SharedTexts::share(QStringView v)
{
    if (off_ || v.isEmpty()) return v.toString();
    const std::size_t h = hashText(v);
    const std::size_t i = find(h, v);
    if (seen(i)) return slots_[i].text;
    QString text = v.toString();
    keep(text, h, i);
    return text;
}

const QString& SharedTexts::share(const QString& s)
{
    if (off_ || s.isEmpty()) return s;
    const std::size_t h = hashText(s);
    const std::size_t i = find(h, s);
    if (seen(i)) return slots_[i].text;
    keep(s, h, i);
    return s;
}

bool SharedTexts::seen(std::size_t i)
{
    ++lookups_;
    if (!slots_[i].used) return false;
    ++hits_;
    return true;
}

void SharedTexts::keep(const QString& text, std::size_t h, std::size_t i)
{
    // Texts that seldom recur (a memo numbered per record) soon stop costing
    // a lookup: after the trial, or once the table is full.
    const bool full = used_ >= kMaxSlots / 2;
    if ((lookups_ == kTrialLookups || full) && hits_ * 4 < lookups_) {
        off_ = true;
        slots_ = {};
    } else if (!full) {
        if ((used_ + 1) * 2 > slots_.size()) {
            doubleSlots(slots_);
            i = find(h, text);
        }
        slots_[i] = Slot{text, h, true};
        ++used_;
    }
}

std::size_t SharedTexts::find(std::size_t h, QStringView v) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = h & mask;
    while (slots_[i].used && !(slots_[i].hash == h && slots_[i].text == v)) i = (i + 1) & mask;
    return i;
}

}  // namespace ledgrove
