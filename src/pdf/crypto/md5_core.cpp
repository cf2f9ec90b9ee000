/*
 * Provides the MD5 compression step shared by both MD5 front ends. The sine-derived additive
 * constants are computed once on first use. md5Transform reads a 64-byte block as sixteen
 * little-endian words and runs 64 steps in four stages of 16, each with its own mixing function
 * and word order. It then adds the result into the caller's state.
 */
#include "pdf/crypto/md5_core.h"

#include <cmath>

namespace ledgrove {

namespace {

struct Md5Tables {
    std::uint32_t k[64];
    Md5Tables()
    {
        // The integer part of |sin(i)| * 2^32, i = 1..64.
        for (int i = 0; i < 64; ++i)
            k[i] = std::uint32_t(std::floor(std::fabs(std::sin(double(i + 1))) * 4294967296.0));
    }
};

const Md5Tables& tables()
{
    static const Md5Tables t;
    return t;
}

// Per-step rotation counts; each stage repeats its own four.
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// kShift holds only counts from 4 to 23, so the shift by 32 - n stays below 32.
inline std::uint32_t rotl(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

}  // namespace

void md5Transform(Md5StateWords& state, const std::uint8_t* block)
{
    const std::uint32_t* k = tables().k;
    std::uint32_t m[16];
    // Little-endian: bytes 01 02 03 04 give 0x04030201.
    for (int i = 0; i < 16; ++i)
        m[i] = std::uint32_t(block[4 * i]) | (std::uint32_t(block[4 * i + 1]) << 8) |
               (std::uint32_t(block[4 * i + 2]) << 16) | (std::uint32_t(block[4 * i + 3]) << 24);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Word (5i+1) mod 16: step 17 uses m[6].
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            // Step 33 uses m[(99+5) mod 16], which is m[8].
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            // Step 49 uses m[343 mod 16], which is m[7].
            g = (7 * i) % 16;
        }
        // The four words rotate one place, and only the new b takes in the step's result.
        const std::uint32_t tmp = d;
        d = c;
        c = b;
        b = b + rotl(a + f + k[i] + m[g], kShift[i]);
        a = tmp;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace ledgrove
