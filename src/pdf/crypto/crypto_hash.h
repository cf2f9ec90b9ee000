#pragma once

// Message digests over a common block-buffering base.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/error.h"

class QIODevice;

namespace ledgrove {

class ECryptoHash : public Error {
public:
    using Error::Error;
};

class ECryptoHashUnknown : public ECryptoHash {
public:
    using ECryptoHash::ECryptoHash;
};

class TCryptoHash {
public:
    virtual ~TCryptoHash() = default;
    TCryptoHash(const TCryptoHash&) = delete;
    TCryptoHash& operator=(const TCryptoHash&) = delete;

    // "MD5", "SHA1", "Whirlpool" or "Jenkins" (exact case); null otherwise.
    static std::unique_ptr<TCryptoHash> Create(const QString& name);
    // One-shot digest; ECryptoHashUnknown for an unknown name.
    static void Hash(const QString& name, void* digest, int digestSize, const void* data,
                     std::size_t size);
    static void Hash(const QString& name, void* digest, int digestSize, const QByteArray& s);

    void Push(std::uint8_t b);
    void Push(const void* data, std::size_t size);
    // From position 0 to the end, in pieces of the block size.
    void Push(QIODevice& stream);

    int ChunkSize() const { return int(FChunk.size()); }

    virtual void Reset();
    // Finishes the message; `size` must equal DigestSize(). Reset before reuse.
    virtual void GetDigest(void* digest, int size) = 0;
    virtual int DigestSize() const = 0;

protected:
    explicit TCryptoHash(int blockSize);
    virtual void HashBlock() = 0;
    // The common padding: 0x80, zeros, then the bit length in the last
    // `lengthSize` bytes of the block.
    virtual void FinishHash(int lengthSize, bool littleEndian);
    void CheckDigestSize(int size) const;

    std::vector<std::uint8_t> FChunk;
    std::uint64_t FLength = 0;  // bytes pushed since the last reset
};

class TCryptoMD5 final : public TCryptoHash {
public:
    TCryptoMD5();
    void Reset() override;
    void GetDigest(void* digest, int size) override;
    int DigestSize() const override { return 16; }

protected:
    void HashBlock() override;

private:
    std::uint32_t FState[4];
};

class TCryptoSHA1 final : public TCryptoHash {
public:
    TCryptoSHA1();
    void Reset() override;
    void GetDigest(void* digest, int size) override;
    int DigestSize() const override { return 20; }

protected:
    void HashBlock() override;

private:
    std::uint32_t FState[5];
};

using TCryptoWhirlpoolMatrix = std::uint8_t[8][8];

class TCryptoWhirlpool final : public TCryptoHash {
public:
    TCryptoWhirlpool();
    void Reset() override;
    void GetDigest(void* digest, int size) override;
    int DigestSize() const override { return 64; }

protected:
    void HashBlock() override;

private:
    TCryptoWhirlpoolMatrix FState;
};

class TCryptoJenkins final : public TCryptoHash {
public:
    TCryptoJenkins();
    void Reset() override;
    void GetDigest(void* digest, int size) override;
    int DigestSize() const override { return 4; }

protected:
    void HashBlock() override;
    void FinishHash(int lengthSize, bool littleEndian) override;

private:
    std::uint32_t FState = 0;
};

}  // namespace ledgrove
