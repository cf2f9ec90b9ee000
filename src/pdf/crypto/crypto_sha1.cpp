/*
 * Computes SHA-1 over the 64-byte chunks supplied by the hash base. Reset sets the five starting
 * words. HashBlock expands each chunk into an 80-word schedule, runs 80 rounds in four stages of
 * 20 and adds the result back into the state. GetDigest has the base finish with littleEndian
 * false and writes 20 bytes.
 */
#include "pdf/crypto/crypto_hash.h"

namespace ledgrove {

namespace {

// Only called with counts 1, 5 and 30; a count of 0 would make the right shift 32 bits, which C++
// leaves undefined.
inline std::uint32_t rotl(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

}  // namespace

TCryptoSHA1::TCryptoSHA1() : TCryptoHash(64)
{
    TCryptoSHA1::Reset();
}

void TCryptoSHA1::Reset()
{
    TCryptoHash::Reset();
    FState[0] = 0x67452301u;
    FState[1] = 0xEFCDAB89u;
    FState[2] = 0x98BADCFEu;
    FState[3] = 0x10325476u;
    FState[4] = 0xC3D2E1F0u;
}

void TCryptoSHA1::HashBlock()
{
    std::uint32_t w[80];
    const std::uint8_t* b = FChunk.data();
    // Words are read big-endian: bytes 01 02 03 04 give 0x01020304.
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t(b[4 * i]) << 24) | (std::uint32_t(b[4 * i + 1]) << 16) |
               (std::uint32_t(b[4 * i + 2]) << 8) | std::uint32_t(b[4 * i + 3]);
    // Each later word is the xor of four earlier ones rotated left by 1; w[16] uses w[13], w[8],
    // w[2] and w[0].
    for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = FState[0], bb = FState[1], c = FState[2], d = FState[3], e = FState[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (bb & c) | (~bb & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = bb ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (bb & c) | (bb & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = bb ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
        // The five working words move down one place each round, and b is rotated by 30 on its way
        // to c.
        e = d;
        d = c;
        c = rotl(bb, 30);
        bb = a;
        a = t;
    }
    // Adding rather than replacing carries the earlier chunks into this one.
    FState[0] += a;
    FState[1] += bb;
    FState[2] += c;
    FState[3] += d;
    FState[4] += e;
}

void TCryptoSHA1::GetDigest(void* digest, int size)
{
    CheckDigestSize(size);
    FinishHash(8, false);
    auto* out = static_cast<std::uint8_t*>(digest);
    // Most significant byte first, so the digest starts with the top byte of FState[0].
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = std::uint8_t(FState[i] >> (24 - 8 * j));
}

}  // namespace ledgrove
