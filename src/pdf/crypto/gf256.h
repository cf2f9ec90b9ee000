#pragma once

#include <cstdint>

namespace ledgrove {

// Product in GF(2^8) modulo the polynomial `poly` (0x11B for AES, 0x11D for
// Whirlpool).
inline std::uint8_t gfMul(std::uint8_t a, std::uint8_t b, unsigned poly)
{
    unsigned x = a;
    unsigned r = 0;
    while (b) {
        if (b & 1) r ^= x;
        x <<= 1;
        if (x & 0x100) x ^= poly;
        b >>= 1;
    }
    return std::uint8_t(r);
}

}  // namespace ledgrove
