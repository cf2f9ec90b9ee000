/*
 * Provides the shared part of the digests: lookup by name, one-shot hashing, buffering pushed
 * bytes in FChunk until a full block goes to the subclass's HashBlock, and the length padding used
 * when finishing. FLength counts every pushed byte; its remainder modulo the block size is
 * FChunk's fill level.
 */
#include "pdf/crypto/crypto_hash.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>

namespace ledgrove {

TCryptoHash::TCryptoHash(int blockSize) : FChunk(std::size_t(blockSize), 0) {}

std::unique_ptr<TCryptoHash> TCryptoHash::Create(const QString& name)
{
    if (name == QLatin1String("MD5")) return std::make_unique<TCryptoMD5>();
    if (name == QLatin1String("SHA1")) return std::make_unique<TCryptoSHA1>();
    if (name == QLatin1String("Whirlpool")) return std::make_unique<TCryptoWhirlpool>();
    if (name == QLatin1String("Jenkins")) return std::make_unique<TCryptoJenkins>();
    return nullptr;
}

void TCryptoHash::Hash(const QString& name, void* digest, int digestSize, const void* data,
                       std::size_t size)
{
    auto h = Create(name);
    if (!h) throw ECryptoHashUnknown(QStringLiteral("Hash function %1 is unknown").arg(name));
    h->Push(data, size);
    h->GetDigest(digest, digestSize);
}

void TCryptoHash::Hash(const QString& name, void* digest, int digestSize, const QByteArray& s)
{
    Hash(name, digest, digestSize, s.constData(), std::size_t(s.size()));
}

void TCryptoHash::Push(std::uint8_t b)
{
    const std::size_t bs = FChunk.size();
    FChunk[std::size_t(FLength % bs)] = b;
    ++FLength;
    // A block is hashed as soon as its last byte arrives, so FChunk is never left full.
    if (FLength % bs == 0) HashBlock();
}

void TCryptoHash::Push(const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    const std::size_t bs = FChunk.size();
    while (size > 0) {
        const std::size_t used = std::size_t(FLength % bs);
        // Takes only what fits in the current block: with a 64-byte block, FLength 60 and 10
        // bytes, 4 bytes complete and hash the block and 6 start the next.
        const std::size_t take = std::min(size, bs - used);
        std::memcpy(FChunk.data() + used, p, take);
        FLength += take;
        p += take;
        size -= take;
        if (used + take == bs) HashBlock();
    }
}

void TCryptoHash::Push(QIODevice& stream)
{
    // Always hashes the whole device from its start; a read returning 0 or -1 ends the loop.
    stream.seek(0);
    QByteArray piece(ChunkSize(), Qt::Uninitialized);
    for (;;) {
        const qint64 n = stream.read(piece.data(), piece.size());
        if (n <= 0) break;
        Push(piece.constData(), std::size_t(n));
    }
}

void TCryptoHash::Reset()
{
    FLength = 0;
}

void TCryptoHash::FinishHash(int lengthSize, bool littleEndian)
{
    const std::size_t bs = FChunk.size();
    const std::size_t n = std::size_t(lengthSize);
    const std::uint64_t bits = FLength * 8;
    // Zeros then pad up to the last lengthSize bytes of a block. A 60-byte message with a 64-byte
    // block and 8 length bytes gets 0x80 at 60, zeros that fill and hash that block, and its
    // length at 56..63 of the next block.
    Push(std::uint8_t(0x80));
    while (FLength % bs != bs - n) Push(std::uint8_t(0));
    // The length is written straight into FChunk without advancing FLength; length bytes past the
    // eighth are zero.
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t v = i < 8 ? std::uint8_t(bits >> (8 * i)) : 0;
        if (littleEndian)
            FChunk[bs - n + i] = v;
        else
            FChunk[bs - 1 - i] = v;
    }
    HashBlock();
}

void TCryptoHash::CheckDigestSize(int size) const
{
    if (size != DigestSize()) throw Error(QStringLiteral("Assertion failure"));
}

}  // namespace ledgrove
