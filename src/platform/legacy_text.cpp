#include "platform/legacy_text.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"

namespace ledgrove::platform {

namespace {

// Windows-1252 for 0x80..0x9F; the five unassigned bytes map to the C1
// control of the same value, as the system's converter does.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const char* bytes, qsizetype n)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned lo = 0x80;
        unsigned hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
        } else if (b == 0xE0) {
            extra = 2;
            lo = 0xA0;
        } else if (b >= 0xE1 && b <= 0xEC) {
            extra = 2;
        } else if (b == 0xED) {
            extra = 2;
            hi = 0x9F;
        } else if (b >= 0xEE && b <= 0xEF) {
            extra = 2;
        } else if (b == 0xF0) {
            extra = 3;
            lo = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            extra = 3;
        } else if (b == 0xF4) {
            extra = 3;
            hi = 0x8F;
        } else {
            return false;
        }
        if (i + extra >= n) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (int k = 2; k <= extra; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        i += extra + 1;
    }
    return true;
}

QString decodeCp1252(const char* bytes, qsizetype n)
{
    QString out(n, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : char16_t(b);
    }
    return out;
}

QString decodeUtf16(const QByteArray& bytes, qsizetype from, bool bigEndian)
{
    QString out;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = from; i + 1 < bytes.size(); i += 2) {
        const char16_t u =
            bigEndian ? char16_t(p[i] << 8 | p[i + 1]) : char16_t(p[i + 1] << 8 | p[i]);
        out += QChar(u);
    }
    return out;
}

[[noreturn]] void throwReadError(const QFile& f, const QString& path)
{
    throw Error(QStringLiteral("Cannot read file \"%1\". %2").arg(path, f.errorString()));
}

QFile& openForReading(QFile& f, const QString& path, QIODevice::OpenMode extra = {})
{
    if (!f.open(QIODevice::ReadOnly | extra))
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    return f;
}

QByteArray readRest(QFile& f, const QString& path)
{
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) throwReadError(f, path);
    return bytes;
}

enum class LineCoding { Utf8AfterMark, Utf8, Cp1252 };

// UTF-8 as decoding the whole text gives it: the library's decoder drops a
// byte-order mark at the start of what it is given, which only the file's
// own first one may lose.
QString fromUtf8KeepingMarks(const char* p, qsizetype n)
{
    qsizetype marks = 0;
    while (n - 3 * marks >= 3 && std::memcmp(p + 3 * marks, "\xEF\xBB\xBF", 3) == 0) ++marks;
    if (marks == 0) return QString::fromUtf8(p, n);
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(p + 3 * marks, n - 3 * marks);
}

// Decodes one line's bytes onto `out`; false when they are not strict UTF-8
// and that was asked for. `ascii` says no byte is above 0x7F.
bool appendLine(QStringList& out, const char* p, qsizetype n, bool ascii, LineCoding coding)
{
    if (ascii) {
        out.append(QString::fromLatin1(p, n));
        return true;
    }
    switch (coding) {
        case LineCoding::Utf8:
            if (!isValidUtf8(p, n)) return false;
            [[fallthrough]];
        case LineCoding::Utf8AfterMark:
            // The first line after the file's mark decodes as the whole text would.
            out.append(coding == LineCoding::Utf8AfterMark && out.isEmpty()
                           ? QString::fromUtf8(p, n)
                           : fromUtf8KeepingMarks(p, n));
            return true;
        case LineCoding::Cp1252:
            out.append(decodeCp1252(p, n));
            return true;
    }
    return true;
}

// Reads the file from byte `from` on, `chunk` bytes at a time, and decodes
// each line straight from the chunk, so neither the whole file's bytes nor
// its whole text are ever held; a line longer than a chunk grows the
// buffer. False when a line is not strict UTF-8 and that was asked for.
bool readLines(QFile& f, const QString& path, qint64 from, qsizetype chunk, LineCoding coding,
               QStringList& out)
{
    if (!f.seek(from)) throwReadError(f, path);
    std::vector<char> buf(std::size_t(std::max<qsizetype>(chunk, 1)));
    qsizetype held = 0;      // bytes of an unfinished line at the front of buf
    unsigned char high = 0;  // the bits of those bytes ored together
    bool pairLf = false;     // the last chunk ended in CR: a LF next belongs to it
    for (;;) {
        if (held == qsizetype(buf.size())) buf.resize(buf.size() * 2);
        const qint64 got = f.read(buf.data() + held, qint64(buf.size()) - held);
        if (got < 0) throwReadError(f, path);
        const char* p = buf.data();
        if (got == 0) return held == 0 || appendLine(out, p, held, high < 0x80, coding);
        const qsizetype end = held + qsizetype(got);
        qsizetype b = 0;
        qsizetype i = held;
        if (pairLf) {
            pairLf = false;
            if (p[i] == '\n') b = ++i;
        }
        while (i < end) {
            const char c = p[i];
            if (c == '\n' || c == '\r') {
                if (!appendLine(out, p + b, i - b, high < 0x80, coding)) return false;
                high = 0;
                ++i;
                if (c == '\r') {
                    if (i == end)
                        pairLf = true;
                    else if (p[i] == '\n')
                        ++i;
                }
                b = i;
            } else {
                high |= static_cast<unsigned char>(c);
                ++i;
            }
        }
        held = end - b;
        if (held > 0 && b > 0) std::memmove(buf.data(), p + b, std::size_t(held));
    }
}

}  // namespace

QString decodeLegacyText(const QByteArray& bytes)
{
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) return decodeUtf16(bytes, 2, false);
    if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) return decodeUtf16(bytes, 2, true);
    if (isValidUtf8(bytes.constData(), bytes.size())) return QString::fromUtf8(bytes);
    return decodeCp1252(bytes.constData(), bytes.size());
}

QByteArray readFileBytes(const QString& path)
{
    QFile f(path);
    return readRest(openForReading(f, path), path);
}

QString readTextFile(const QString& path)
{
    return decodeLegacyText(readFileBytes(path));
}

QStringList readTextFileLines(const QString& path, qsizetype chunkBytes)
{
    QFile f(path);
    openForReading(f, path, QIODevice::Unbuffered);
    // A pipe can't be read twice, and text in UTF-16 is rare: both the old way.
    const QByteArray head = f.read(3);
    if (f.error() != QFileDevice::NoError) throwReadError(f, path);
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(head[i]); };
    const bool utf16 = head.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) ||
                                            (at(0) == 0xFE && at(1) == 0xFF));
    if (f.isSequential() || utf16) return splitLines(decodeLegacyText(head + readRest(f, path)));
    const bool mark = head.size() == 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF;
    QStringList lines;
    if (mark) {
        readLines(f, path, 3, chunkBytes, LineCoding::Utf8AfterMark, lines);
    } else if (!readLines(f, path, 0, chunkBytes, LineCoding::Utf8, lines)) {
        // Not UTF-8 after all: the whole file is Windows-1252.
        lines.clear();
        readLines(f, path, 0, chunkBytes, LineCoding::Cp1252, lines);
    }
    return lines;
}

}  // namespace ledgrove::platform
