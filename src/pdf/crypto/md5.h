#pragma once

// MD5 as the PDF security handler and file identifier use it.

#include <QByteArray>
#include <cstdint>

#include "pdf/crypto/md5_core.h"

namespace ledgrove {

class TMD5 {
public:
    TMD5() { Init(); }
    void Init();
    void Update(const void* data, std::size_t length);
    void Update(const QByteArray& data) { Update(data.constData(), std::size_t(data.size())); }
    // Pads, stores the digest and wipes the working state; Init before reuse.
    void Finalize();
    const std::uint8_t* Digest() const { return m_Digest; }
    QByteArray DigestBytes() const;

private:
    Md5StateWords m_State{};
    std::uint64_t m_Count = 0;  // bits hashed
    std::uint8_t m_Buffer[64]{};
    std::uint8_t m_Digest[16]{};
};

// 32 lower-case hex digits of the MD5 of `s`.
QByteArray Md5Hex(const QByteArray& s);
// The 16 digest bytes.
QByteArray Md5Bytes(const void* data, std::size_t length);
inline QByteArray Md5Bytes(const QByteArray& data)
{
    return Md5Bytes(data.constData(), std::size_t(data.size()));
}

}  // namespace ledgrove
