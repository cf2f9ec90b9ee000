/*
 * Keeps a 32-bit running hash over the 64-byte chunks handed in by the hash base. HashBlock folds
 * in each chunk byte with an add, a shift-add by 10 and an xor-shift by 6. GetDigest lets the base
 * finish, applies three more shift steps and emits four bytes.
 */
#include "pdf/crypto/crypto_hash.h"

namespace ledgrove {

TCryptoJenkins::TCryptoJenkins() : TCryptoHash(64)
{
    TCryptoJenkins::Reset();
}

void TCryptoJenkins::Reset()
{
    TCryptoHash::Reset();
    FState = 0;
}

void TCryptoJenkins::HashBlock()
{
    std::uint32_t h = FState;
    for (std::uint8_t b : FChunk) {
        h += b;
        h += h << 10;
        h ^= h >> 6;
    }
    FState = h;
}

void TCryptoJenkins::FinishHash(int lengthSize, bool littleEndian)
{
    TCryptoHash::FinishHash(lengthSize, littleEndian);
    std::uint32_t h = FState;
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    FState = h;
}

void TCryptoJenkins::GetDigest(void* digest, int size)
{
    CheckDigestSize(size);
    FinishHash(32, true);
    auto* out = static_cast<std::uint8_t*>(digest);
    // Least significant byte first: a state of 0x11223344 comes out as 44 33 22 11.
    for (int i = 0; i < 4; ++i) out[i] = std::uint8_t(FState >> (8 * i));
}

}  // namespace ledgrove
