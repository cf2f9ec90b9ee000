/*
 * Implements the AES cipher on one 16-byte block at a time. The S-box and its inverse are built
 * once on first use and shared by every instance. The constructor expands the key into FNr + 1
 * round keys in FW. Encrypt and Decrypt load the block column by column into a 4x4 state, run the
 * rounds through the virtual EncryptState or DecryptState, and store the state back in the same
 * order.
 */
#include "pdf/crypto/crypto_aes.h"

#include <utility>

#include "pdf/crypto/gf256.h"

namespace ledgrove {

namespace {

struct AesTables {
    std::uint8_t sbox[256];
    std::uint8_t inv[256];

    AesTables()
    {
        for (int x = 0; x < 256; ++x) {
            // Multiplicative inverse (0 for 0), then the affine map with 0x63.
            std::uint8_t b = 0;
            if (x)
                for (int y = 1; y < 256; ++y)
                    if (gfMul(std::uint8_t(x), std::uint8_t(y), 0x11B) == 1) {
                        b = std::uint8_t(y);
                        break;
                    }
            std::uint8_t s = b;
            // b xored with its rotations left by 1 to 4 bits is the affine transform.
            for (int i = 1; i <= 4; ++i) s ^= std::uint8_t((b << i) | (b >> (8 - i)));
            sbox[x] = std::uint8_t(s ^ 0x63);
        }
        // Valid because the S-box is a permutation of 0..255.
        for (int x = 0; x < 256; ++x) inv[sbox[x]] = std::uint8_t(x);
    }
};

const AesTables& tables()
{
    // A function-local static is built on the first call, and C++11 makes that initialisation
    // thread-safe.
    static const AesTables t;
    return t;
}

inline std::uint8_t mul(std::uint8_t a, std::uint8_t b)
{
    return gfMul(a, b, 0x11B);
}

}  // namespace

TCryptoAES::TCryptoAES(const QByteArray& key)
{
    // A key of 16, 24 or 32 bytes gives nk 4, 6 or 8, FNr 10, 12 or 14, and 44, 52 or 60 schedule
    // words. For example, a 24-byte key gives nk 6, FNr 12 and 208 bytes in FW.
    const int nk = int(key.size()) / 4;
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
        throw ECryptoAESInvalidKeyLength(
            QStringLiteral("AES-%1 is undefined").arg(qsizetype(key.size()) * 8));
    const AesTables& t = tables();
    FNr = nk + 6;
    const int words = 4 * (FNr + 1);
    FW.assign(std::size_t(words) * 4, 0);
    for (int i = 0; i < key.size(); ++i) FW[std::size_t(i)] = std::uint8_t(key[i]);
    std::uint8_t rcon = 1;
    for (int i = nk; i < words; ++i) {
        std::uint8_t temp[4];
        for (int j = 0; j < 4; ++j) temp[j] = FW[std::size_t(4 * (i - 1) + j)];
        // Every nk-th word is the previous word rotated one byte left and substituted, with rcon
        // xored in; rcon doubles in GF(2^8) each time (1, 2, 4, ...).
        if (i % nk == 0) {
            const std::uint8_t first = temp[0];
            temp[0] = std::uint8_t(t.sbox[temp[1]] ^ rcon);
            temp[1] = t.sbox[temp[2]];
            temp[2] = t.sbox[temp[3]];
            temp[3] = t.sbox[first];
            rcon = mul(rcon, 2);
        } else if (nk > 6 && i % nk == 4) {
            // Only 32-byte keys (nk 8) substitute the middle word of each group as well.
            for (auto& b : temp) b = t.sbox[b];
        }
        for (int j = 0; j < 4; ++j)
            FW[std::size_t(4 * i + j)] = FW[std::size_t(4 * (i - nk) + j)] ^ temp[j];
    }
}

void TCryptoAES::AddRoundKey(TCryptoAESMatrix& state, int round) const
{
    // Round keys are stored column by column, so state[r][c] takes byte 16*round + 4*c + r.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) state[r][c] ^= FW[std::size_t(16 * round + 4 * c + r)];
}

void TCryptoAES::EncryptState(TCryptoAESMatrix& s) const
{
    const AesTables& t = tables();
    AddRoundKey(s, 0);
    for (int round = 1; round <= FNr; ++round) {
        for (auto& row : s)
            for (auto& b : row) b = t.sbox[b];
        // ShiftRows rotates row r left by r places, so row 1 {a,b,c,d} becomes {b,c,d,a}.
        for (int r = 1; r < 4; ++r) {
            std::uint8_t row[4];
            for (int c = 0; c < 4; ++c) row[c] = s[r][(c + r) & 3];
            for (int c = 0; c < 4; ++c) s[r][c] = row[c];
        }
        if (round != FNr)
            for (int c = 0; c < 4; ++c) {
                const std::uint8_t a0 = s[0][c], a1 = s[1][c], a2 = s[2][c], a3 = s[3][c];
                s[0][c] = std::uint8_t(mul(a0, 2) ^ mul(a1, 3) ^ a2 ^ a3);
                s[1][c] = std::uint8_t(a0 ^ mul(a1, 2) ^ mul(a2, 3) ^ a3);
                s[2][c] = std::uint8_t(a0 ^ a1 ^ mul(a2, 2) ^ mul(a3, 3));
                s[3][c] = std::uint8_t(mul(a0, 3) ^ a1 ^ a2 ^ mul(a3, 2));
            }
        AddRoundKey(s, round);
    }
}

void TCryptoAES::DecryptState(TCryptoAESMatrix& s) const
{
    const AesTables& t = tables();
    AddRoundKey(s, FNr);
    // Undoes the rounds in reverse order: rows rotated right, inverse S-box, round key, then
    // InvMixColumns except after round 0.
    for (int round = FNr - 1; round >= 0; --round) {
        for (int r = 1; r < 4; ++r) {
            std::uint8_t row[4];
            for (int c = 0; c < 4; ++c) row[(c + r) & 3] = s[r][c];
            for (int c = 0; c < 4; ++c) s[r][c] = row[c];
        }
        for (auto& row : s)
            for (auto& b : row) b = t.inv[b];
        AddRoundKey(s, round);
        if (round != 0)
            for (int c = 0; c < 4; ++c) {
                const std::uint8_t a0 = s[0][c], a1 = s[1][c], a2 = s[2][c], a3 = s[3][c];
                s[0][c] = std::uint8_t(mul(a0, 14) ^ mul(a1, 11) ^ mul(a2, 13) ^ mul(a3, 9));
                s[1][c] = std::uint8_t(mul(a0, 9) ^ mul(a1, 14) ^ mul(a2, 11) ^ mul(a3, 13));
                s[2][c] = std::uint8_t(mul(a0, 13) ^ mul(a1, 9) ^ mul(a2, 14) ^ mul(a3, 11));
                s[3][c] = std::uint8_t(mul(a0, 11) ^ mul(a1, 13) ^ mul(a2, 9) ^ mul(a3, 14));
            }
    }
}

void TCryptoAES::Encrypt(std::uint8_t* output, const std::uint8_t* input) const
{
    TCryptoAESMatrix s;
    // Byte i goes to row i mod 4, column i / 4, so byte 5 lands at [1][1].
    for (int i = 0; i < 16; ++i) s[i & 3][i >> 2] = input[i];
    EncryptState(s);
    for (int i = 0; i < 16; ++i) output[i] = s[i & 3][i >> 2];
}

void TCryptoAES::Decrypt(std::uint8_t* output, const std::uint8_t* input) const
{
    TCryptoAESMatrix s;
    for (int i = 0; i < 16; ++i) s[i & 3][i >> 2] = input[i];
    DecryptState(s);
    for (int i = 0; i < 16; ++i) output[i] = s[i & 3][i >> 2];
}

}  // namespace ledgrove
