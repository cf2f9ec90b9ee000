#pragma once

// Scanning helpers of the OFX tokenizer, kept in a header so that its usual
// steps can be inlined into the reader's loop.

#include <QChar>
#include <QtGlobal>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ledgrove::ofx_scan {

inline bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// Four code units at a time in one 64-bit word; lane k is data[i + k] on a
// little-endian machine, elsewhere the plain loops do all the work.
constexpr bool kWordLanes = std::endian::native == std::endian::little;
constexpr std::uint64_t kLanes = 0x0001000100010001u;
constexpr std::uint64_t kLaneTops = 0x8000800080008000u;

inline std::uint64_t loadWord(const char16_t* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The top bit of each lane that holds c; only the lowest flag is exact.
inline std::uint64_t lanesHolding(std::uint64_t w, char16_t c)
{
    const std::uint64_t x = w ^ (kLanes * c);
    return (x - kLanes) & ~x & kLaneTops;
}

// Index of the first c in data[from, to), or `to`.
inline qsizetype findUnit(const char16_t* data, qsizetype from, qsizetype to, char16_t c)
{
    qsizetype i = from;
    if constexpr (kWordLanes) {
        for (; i + 4 <= to; i += 4)
            if (const std::uint64_t m = lanesHolding(loadWord(data + i), c))
                return i + std::countr_zero(m) / 16;
    }
    while (i < to && data[i] != c) ++i;
    return i;
}

// Copies n units from s to d (not overlapping); short runs in a few
// register-sized moves that may overlap each other.
inline void copyUnits(char16_t* d, const char16_t* s, std::size_t n)
{
    using Block = unsigned char[16];
    const auto move16 = [&](std::size_t at) {
        Block b;
        std::memcpy(b, s + at, sizeof b);
        std::memcpy(d + at, b, sizeof b);
    };
    if (n > 32) {
        std::memcpy(d, s, n * sizeof(char16_t));
    } else if (n > 16) {
        move16(0);
        move16(8);
        move16(n - 16);
        move16(n - 8);
    } else if (n >= 8) {
        move16(0);
        move16(n - 8);
    } else if (n >= 4) {
        std::uint64_t a, b;
        std::memcpy(&a, s, sizeof a);
        std::memcpy(&b, s + n - 4, sizeof b);
        std::memcpy(d, &a, sizeof a);
        std::memcpy(d + n - 4, &b, sizeof b);
    } else {
        for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
    }
}

inline char16_t upperAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

// Index of the first '>' in data[from, to), or `to`, upper-casing a-z
// before it on the way.
inline qsizetype upperToGreater(char16_t* data, qsizetype from, qsizetype to)
{
    qsizetype i = from;
    if constexpr (kWordLanes) {
        for (; i + 4 <= to; i += 4) {
            std::uint64_t w = loadWord(data + i);
            if ((w & (kLanes * 0xFF80u)) != 0) break;
            // All four are ASCII: flag a..z and subtract 0x20 from those,
            // in the lanes before a '>' only.
            const std::uint64_t fromA = (w + kLanes * (0x8000u - u'a')) & kLaneTops;
            const std::uint64_t pastZ = (w + kLanes * (0x8000u - u'z' - 1)) & kLaneTops;
            std::uint64_t lower = fromA & ~pastZ;
            const std::uint64_t gt = lanesHolding(w, u'>');
            const int lane = gt ? std::countr_zero(gt) / 16 : 4;
            if (lane < 4) lower &= lane ? ~std::uint64_t(0) >> (64 - 16 * lane) : 0;
            w -= lower >> 10;
            std::memcpy(data + i, &w, sizeof w);
            if (lane < 4) return i + lane;
        }
    }
    for (; i < to && data[i] != u'>'; ++i) data[i] = upperAscii(data[i]);
    return i;
}

}  // namespace ledgrove::ofx_scan
