/*
 * Gives bounds-checked big-endian reads and writes on QByteArray buffers, copying and zero-filling
 * that grow the destination, the 32-bit word sum used for table checksums, and tag-to-text
 * conversion. Every read and write first passes checkRange, which throws the format Error, so a
 * bad offset stops the parse before any byte is touched. zeroFill and copyBytes check only their
 * source and their offsets, and resize the destination instead of rejecting a range past its end.
 */
#include "pdf/truetype/ttf_helpers.h"

#include <cstring>

#include "platform/error.h"

namespace ledgrove {

void TTF_Helpers::formatError()
{
    throw Error(QStringLiteral("TrueType font format error"));
}

void TTF_Helpers::checkRange(const QByteArray& buf, qint64 offset, qint64 length)
{
    // The test is length > size - offset rather than offset + length > size, so the sum cannot
    // overflow. For size 10, offset 8 and length 4, 4 > 2 throws. offset == size with length 0
    // passes as an empty range at the end.
    if (offset < 0 || length < 0 || offset > buf.size() || length > buf.size() - offset)
        formatError();
}

std::uint8_t TTF_Helpers::readU8(const QByteArray& buf, qint64 offset)
{
    checkRange(buf, offset, 1);
    return static_cast<std::uint8_t>(buf.constData()[offset]);
}

std::uint16_t TTF_Helpers::readU16(const QByteArray& buf, qint64 offset)
{
    checkRange(buf, offset, 2);
    const auto* p = reinterpret_cast<const std::uint8_t*>(buf.constData()) + offset;
    // The first byte is the high byte, so 0x12 0x34 reads as 0x1234.
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t TTF_Helpers::readU32(const QByteArray& buf, qint64 offset)
{
    checkRange(buf, offset, 4);
    const auto* p = reinterpret_cast<const std::uint8_t*>(buf.constData()) + offset;
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           p[3];
}

void TTF_Helpers::writeU16(QByteArray& buf, qint64 offset, std::uint16_t v)
{
    checkRange(buf, offset, 2);
    char* p = buf.data() + offset;
    p[0] = static_cast<char>(v >> 8);
    p[1] = static_cast<char>(v);
}

void TTF_Helpers::writeU32(QByteArray& buf, qint64 offset, std::uint32_t v)
{
    checkRange(buf, offset, 4);
    char* p = buf.data() + offset;
    p[0] = static_cast<char>(v >> 24);
    p[1] = static_cast<char>(v >> 16);
    p[2] = static_cast<char>(v >> 8);
    p[3] = static_cast<char>(v);
}

void TTF_Helpers::zeroFill(QByteArray& dst, qint64 from, qint64 to)
{
    // Only a reversed or negative range is rejected. to == from writes nothing but may still grow
    // dst.
    if (from < 0 || to < from) formatError();
    if (dst.size() < to) dst.resize(to);
    if (to > from) std::memset(dst.data() + from, 0, static_cast<size_t>(to - from));
}

void TTF_Helpers::copyBytes(const QByteArray& src, qint64 srcOffset, QByteArray& dst,
                            qint64 dstOffset, qint64 length)
{
    checkRange(src, srcOffset, length);
    if (dstOffset < 0) formatError();
    // A copy first: `src` and `dst` may be the same buffer, and growing
    // `dst` may move its bytes.
    const QByteArray part = src.mid(srcOffset, length);
    // A shorter dst is resized to exactly dstOffset + length; a longer one keeps its bytes after
    // the copy.
    if (dst.size() < dstOffset + length) dst.resize(dstOffset + length);
    if (length > 0)
        std::memcpy(dst.data() + dstOffset, part.constData(), static_cast<size_t>(length));
}

std::uint32_t TTF_Helpers::CalcTableChecksum(const QByteArray& buf, qint64 offset, qint64 length)
{
    checkRange(buf, offset, length);
    const auto* p = reinterpret_cast<const std::uint8_t*>(buf.constData()) + offset;
    std::uint32_t sum = 0;
    qint64 i = 0;
    // Whole big-endian words are added with wraparound modulo 2^32.
    for (; i + 4 <= length; i += 4)
        sum += (std::uint32_t(p[i]) << 24) | (std::uint32_t(p[i + 1]) << 16) |
               (std::uint32_t(p[i + 2]) << 8) | p[i + 3];
    std::uint32_t last = 0;
    // The 1 to 3 leftover bytes fill a last word from its high end: leftover bytes AA BB add
    // 0xAABB0000.
    for (int shift = 24; i < length; ++i, shift -= 8) last |= std::uint32_t(p[i]) << shift;
    return sum + last;
}

QString tagText(std::uint32_t tag)
{
    QString s;
    // Each byte, high byte first, becomes one QChar with that code, so tagText(ttfTag("head"))
    // gives "head".
    for (int shift = 24; shift >= 0; shift -= 8) s.append(QChar(char16_t((tag >> shift) & 0xFF)));
    return s;
}

}  // namespace ledgrove
