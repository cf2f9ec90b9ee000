#pragma once

// Byte-order routines and bounds-checked big-endian access to font buffers.
// Font files are untrusted input: every access checks its range and a bad
// one raises Error("TrueType font format error") instead of touching memory
// outside the buffer.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace ledgrove {

class TTF_Helpers {
public:
    static const std::uint8_t* Increment(const std::uint8_t* ptr, std::size_t cbSize)
    {
        return ptr + cbSize;
    }
    static std::int16_t SwapInt16(std::int16_t v)
    {
        return static_cast<std::int16_t>(SwapUInt16(static_cast<std::uint16_t>(v)));
    }
    static std::uint16_t SwapUInt16(std::uint16_t v)
    {
        return static_cast<std::uint16_t>((v >> 8) | (v << 8));
    }
    static std::int32_t SwapInt32(std::int32_t v)
    {
        return static_cast<std::int32_t>(SwapUInt32(static_cast<std::uint32_t>(v)));
    }
    static std::uint32_t SwapUInt32(std::uint32_t v)
    {
        return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    }
    static std::uint64_t SwapUInt64(std::uint64_t v)
    {
        return (static_cast<std::uint64_t>(SwapUInt32(static_cast<std::uint32_t>(v))) << 32) |
               SwapUInt32(static_cast<std::uint32_t>(v >> 32));
    }

    [[noreturn]] static void formatError();
    // Throws formatError() unless [offset, offset + length) lies in `buf`.
    static void checkRange(const QByteArray& buf, qint64 offset, qint64 length);

    static std::uint8_t readU8(const QByteArray& buf, qint64 offset);
    static std::uint16_t readU16(const QByteArray& buf, qint64 offset);
    static std::int16_t readI16(const QByteArray& buf, qint64 offset)
    {
        return static_cast<std::int16_t>(readU16(buf, offset));
    }
    static std::uint32_t readU32(const QByteArray& buf, qint64 offset);
    static void writeU16(QByteArray& buf, qint64 offset, std::uint16_t v);
    static void writeU32(QByteArray& buf, qint64 offset, std::uint32_t v);
    // Copies `length` bytes of `src` at `srcOffset` to `dst` at `dstOffset`;
    // `dst` grows (zero-filled) when needed. Overlap within one buffer is safe.
    static void copyBytes(const QByteArray& src, qint64 srcOffset, QByteArray& dst,
                          qint64 dstOffset, qint64 length);
    // Zero-fills `dst` from `from` up to `to`, growing it when needed.
    static void zeroFill(QByteArray& dst, qint64 from, qint64 to);

    // Sum of big-endian 32-bit words over `length` bytes; a last partial word
    // counts with its missing bytes as zero.
    static std::uint32_t CalcTableChecksum(const QByteArray& buf, qint64 offset, qint64 length);

    static constexpr std::uint32_t roundUp4(std::uint32_t v) { return (v + 3u) & ~3u; }
};

// A tag as the big-endian number of its four bytes, so numeric order is
// byte order: tag("head") == 0x68656164.
constexpr std::uint32_t ttfTag(const char (&s)[5])
{
    return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
           (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}
QString tagText(std::uint32_t tag);

// Reads or writes a record field by field at a cursor, inside [begin, limit).
// Fields beyond the limit are left untouched (reading) or not written, so a
// record longer than a short table never reads or writes past it.
class RecordReader {
public:
    RecordReader(const QByteArray& buf, qint64 begin, qint64 limit)
        : buf_(buf), pos_(begin), limit_(limit)
    {
    }
    void operator()(std::uint16_t& v)
    {
        if (fits(2)) v = TTF_Helpers::readU16(buf_, pos_);
        pos_ += 2;
    }
    void operator()(std::int16_t& v)
    {
        if (fits(2)) v = TTF_Helpers::readI16(buf_, pos_);
        pos_ += 2;
    }
    void operator()(std::uint32_t& v)
    {
        if (fits(4)) v = TTF_Helpers::readU32(buf_, pos_);
        pos_ += 4;
    }
    void operator()(std::int32_t& v)
    {
        if (fits(4)) v = static_cast<std::int32_t>(TTF_Helpers::readU32(buf_, pos_));
        pos_ += 4;
    }
    void operator()(std::uint64_t& v)
    {
        if (fits(8))
            v = (std::uint64_t(TTF_Helpers::readU32(buf_, pos_)) << 32) |
                TTF_Helpers::readU32(buf_, pos_ + 4);
        pos_ += 8;
    }
    template <std::size_t N>
    void operator()(std::array<std::uint8_t, N>& v)
    {
        for (auto& b : v) {
            if (fits(1)) b = TTF_Helpers::readU8(buf_, pos_);
            ++pos_;
        }
    }

private:
    bool fits(qint64 n) const { return pos_ + n <= limit_; }
    const QByteArray& buf_;
    qint64 pos_, limit_;
};

class RecordWriter {
public:
    RecordWriter(QByteArray& buf, qint64 begin, qint64 limit)
        : buf_(buf), pos_(begin), limit_(limit)
    {
    }
    void operator()(std::uint16_t v)
    {
        if (fits(2)) TTF_Helpers::writeU16(buf_, pos_, v);
        pos_ += 2;
    }
    void operator()(std::int16_t v) { (*this)(static_cast<std::uint16_t>(v)); }
    void operator()(std::uint32_t v)
    {
        if (fits(4)) TTF_Helpers::writeU32(buf_, pos_, v);
        pos_ += 4;
    }
    void operator()(std::int32_t v) { (*this)(static_cast<std::uint32_t>(v)); }
    void operator()(std::uint64_t v)
    {
        (*this)(static_cast<std::uint32_t>(v >> 32));
        (*this)(static_cast<std::uint32_t>(v));
    }
    template <std::size_t N>
    void operator()(const std::array<std::uint8_t, N>& v)
    {
        for (auto b : v) {
            if (fits(1)) {
                TTF_Helpers::checkRange(buf_, pos_, 1);
                buf_.data()[pos_] = static_cast<char>(b);
            }
            ++pos_;
        }
    }

private:
    bool fits(qint64 n) const { return pos_ + n <= limit_; }
    QByteArray& buf_;
    qint64 pos_, limit_;
};

}  // namespace ledgrove
