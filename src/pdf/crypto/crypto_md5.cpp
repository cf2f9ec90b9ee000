/*
 * Adapts the shared MD5 compression function to the chunked hash base. Reset loads the standard
 * initial words. HashBlock copies the four state words into an Md5StateWords, runs md5Transform on
 * the current 64-byte chunk and copies them back. GetDigest finishes and writes 16 bytes.
 */
#include "pdf/crypto/crypto_hash.h"
#include "pdf/crypto/md5_core.h"

namespace ledgrove {

TCryptoMD5::TCryptoMD5() : TCryptoHash(64)
{
    TCryptoMD5::Reset();
}

void TCryptoMD5::Reset()
{
    TCryptoHash::Reset();
    for (int i = 0; i < 4; ++i) FState[i] = kMd5InitialState[std::size_t(i)];
}

void TCryptoMD5::HashBlock()
{
    Md5StateWords s{FState[0], FState[1], FState[2], FState[3]};
    md5Transform(s, FChunk.data());
    for (int i = 0; i < 4; ++i) FState[i] = s[std::size_t(i)];
}

void TCryptoMD5::GetDigest(void* digest, int size)
{
    CheckDigestSize(size);
    FinishHash(8, true);
    auto* out = static_cast<std::uint8_t*>(digest);
    // Each word goes out least significant byte first, words in order 0 to 3.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = std::uint8_t(FState[i] >> (8 * j));
}

}  // namespace ledgrove
