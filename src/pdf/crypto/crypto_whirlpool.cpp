/*
 * Implements a 512-bit chunked hash on 8x8 byte matrices. HashBlock encrypts each 64-byte chunk
 * with a ten-round block cipher keyed by the current state, and xors both the cipher output and
 * the chunk into the state. The key advances each round through the same round function plus a
 * round constant. The S-box, multiply tables and round constants are built once, on the first call
 * to tables(), and shared. GetDigest copies the 64 state bytes out row by row.
 */
#include <cstring>

#include "pdf/crypto/crypto_hash.h"
#include "pdf/crypto/gf256.h"

namespace ledgrove {

namespace {

constexpr int kRounds = 10;
constexpr std::uint8_t kCirculant[8] = {1, 1, 4, 1, 8, 5, 2, 9};

// Lookup tables filled in the constructor. mul[f][x] is x times f in GF(2^8) under 0x11D for f
// from 0 to 9, which covers every entry of kCirculant.
struct WhirlpoolTables {
    std::uint8_t sbox[256];
    std::uint8_t mul[10][256];  // products by the factors 0..9
    std::uint8_t rc[kRounds + 1][8];

    WhirlpoolTables()
    {
        // The S-box from its mini-boxes E, E^-1 and R.
        constexpr std::uint8_t e[16] = {0x1, 0xB, 0x9, 0xC, 0xD, 0x6, 0xF, 0x3,
                                        0xE, 0x8, 0x7, 0x4, 0xA, 0x2, 0x5, 0x0};
        constexpr std::uint8_t r[16] = {0x7, 0xC, 0xB, 0xD, 0xE, 0x4, 0x9, 0xF,
                                        0x6, 0x3, 0x8, 0xA, 0x2, 0x5, 0x1, 0x0};
        std::uint8_t einv[16];
        // Inverts E; since e[0] is 1, einv[1] becomes 0.
        for (int i = 0; i < 16; ++i) einv[e[i]] = std::uint8_t(i);
        for (int x = 0; x < 256; ++x) {
            // The high nibble goes through E and the low one through E^-1. R mixes their xor, and
            // its output is fed back into both halves.
            const std::uint8_t u = e[x >> 4];
            const std::uint8_t l = einv[x & 15];
            const std::uint8_t t = r[u ^ l];
            sbox[x] = std::uint8_t((e[u ^ t] << 4) | einv[l ^ t]);
        }
        for (int f = 0; f < 10; ++f)
            for (int x = 0; x < 256; ++x)
                mul[f][x] = gfMul(std::uint8_t(x), std::uint8_t(f), 0x11D);
        // Row 0 of rc is never filled or read. Round r takes S-box entries 8(r-1) to 8(r-1)+7, so
        // round 1 uses sbox[0..7] and round 10 uses sbox[72..79].
        for (int round = 1; round <= kRounds; ++round)
            for (int j = 0; j < 8; ++j) rc[round][j] = sbox[8 * (round - 1) + j];
    }
};

// Function-local static: built on the first call, and C++ runs that construction only once even if
// threads reach it together.
const WhirlpoolTables& tables()
{
    static const WhirlpoolTables t;
    return t;
}

using Matrix = std::uint8_t[8][8];

// One round without the key: substitution, cyclic shift of the columns, and
// the circulant diffusion; the result goes to `out`.
void roundFunction(const Matrix& in, Matrix& out)
{
    const WhirlpoolTables& t = tables();
    Matrix shifted;
    // Column j is rotated down by j rows: shifted[0][1] comes from in[7][1].
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) shifted[i][j] = t.sbox[in[(i - j + 8) & 7][j]];
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            std::uint8_t v = 0;
            // Row i times the circulant matrix: out[i][j] is the GF(2^8) sum of shifted[i][k]
            // times kCirculant[(j-k) mod 8].
            for (int k = 0; k < 8; ++k) v ^= t.mul[kCirculant[(j - k + 8) & 7]][shifted[i][k]];
            out[i][j] = v;
        }
}

}  // namespace

TCryptoWhirlpool::TCryptoWhirlpool() : TCryptoHash(64)
{
    TCryptoWhirlpool::Reset();
}

void TCryptoWhirlpool::Reset()
{
    TCryptoHash::Reset();
    std::memset(FState, 0, sizeof FState);
}

void TCryptoWhirlpool::HashBlock()
{
    const WhirlpoolTables& t = tables();
    Matrix m, key, state, tmp;
    // The chunk and the state both fill their matrices row by row; the state serves as the cipher
    // key.
    std::memcpy(m, FChunk.data(), 64);
    std::memcpy(key, FState, 64);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) state[i][j] = m[i][j] ^ key[i][j];
    for (int round = 1; round <= kRounds; ++round) {
        // The key advances first, so each round's state step uses the new round key.
        roundFunction(key, tmp);
        // The round constant enters only row 0 of the key.
        for (int j = 0; j < 8; ++j) tmp[0][j] ^= t.rc[round][j];
        std::memcpy(key, tmp, 64);
        roundFunction(state, tmp);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j) state[i][j] = tmp[i][j] ^ key[i][j];
    }
    // New state is old state xor cipher output xor chunk; FState still holds the old value here
    // because only local copies changed.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) FState[i][j] ^= state[i][j] ^ m[i][j];
}

void TCryptoWhirlpool::GetDigest(void* digest, int size)
{
    CheckDigestSize(size);
    FinishHash(32, false);
    std::memcpy(digest, FState, 64);
}

}  // namespace ledgrove
