/*
 * Streams bytes through the shared MD5 compression function. Update fills a 64-byte buffer and
 * compresses every complete block. Finalize pads, appends the bit count, stores the digest and
 * clears the working state. The free functions wrap a single pass, and Init must run again before
 * an object is reused after Finalize.
 */
#include "pdf/crypto/md5.h"

#include <algorithm>
#include <cstring>

namespace ledgrove {

void TMD5::Init()
{
    m_State = kMd5InitialState;
    m_Count = 0;
    std::memset(m_Buffer, 0, sizeof m_Buffer);
}

void TMD5::Update(const void* data, std::size_t length)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    // Bytes already buffered: the byte count modulo 64, taken from the bit counter.
    std::size_t used = std::size_t((m_Count >> 3) & 63);
    // The counter grows before any copying, so it covers bytes left in the buffer; it wraps modulo
    // 2^64 bits.
    m_Count += std::uint64_t(length) << 3;
    if (used) {
        const std::size_t take = std::min(length, 64 - used);
        std::memcpy(m_Buffer + used, p, take);
        used += take;
        p += take;
        length -= take;
        // Example: 16 bytes buffered plus 20 new leaves 36 and returns here without compressing.
        if (used < 64) return;
        md5Transform(m_State, m_Buffer);
    }
    // Whole blocks are compressed straight from the input, skipping the buffer.
    while (length >= 64) {
        md5Transform(m_State, p);
        p += 64;
        length -= 64;
    }
    if (length) std::memcpy(m_Buffer, p, length);
}

void TMD5::Finalize()
{
    // Taken before padding, since the Update calls below advance m_Count.
    const std::uint64_t bits = m_Count;
    std::uint8_t pad[72] = {0x80};
    const std::size_t used = std::size_t((m_Count >> 3) & 63);
    // Padding stops at byte 56 of a block: with 55 buffered only the 0x80 byte goes in, with 56 a
    // full 64, with 63 it is 57. pad holds the largest case.
    const std::size_t padLen = used < 56 ? 56 - used : 120 - used;
    Update(pad, padLen);
    std::uint8_t len[8];
    // The 64-bit bit count goes in least significant byte first and completes the last block.
    for (int i = 0; i < 8; ++i) len[i] = std::uint8_t(bits >> (8 * i));
    Update(len, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_Digest[4 * i + j] = std::uint8_t(m_State[size_t(i)] >> (8 * j));
    m_State = {};
    m_Count = 0;
    std::memset(m_Buffer, 0, sizeof m_Buffer);
}

QByteArray TMD5::DigestBytes() const
{
    return QByteArray(reinterpret_cast<const char*>(m_Digest), 16);
}

QByteArray Md5Bytes(const void* data, std::size_t length)
{
    TMD5 md5;
    md5.Update(data, length);
    md5.Finalize();
    return md5.DigestBytes();
}

QByteArray Md5Hex(const QByteArray& s)
{
    // toHex gives lower-case digits, two per byte.
    return Md5Bytes(s).toHex();
}

}  // namespace ledgrove
