#include "platform/legacy_text.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/error.h"
#include "platform/file_failure.h"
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
    throw FileError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, f.errorString()),
                    f.errorString());
}

QFile& openForReading(QFile& f, const QString& path, QIODevice::OpenMode extra = {})
{
    if (!f.open(QIODevice::ReadOnly | extra)) {
        const QString reason = openFailureReason(path, FileAccess::Read, f);
        throw FileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason), reason);
    }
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

// Decodes one line's bytes; `ascii` says no byte is above 0x7F, `first`
// that it is the file's first line.
QString decodeLine(const char* p, qsizetype n, bool ascii, LineCoding coding, bool first)
{
    if (ascii) return QString::fromLatin1(p, n);
    switch (coding) {
        case LineCoding::Utf8AfterMark:
            // The first line after the file's mark decodes as the whole text would.
            if (first) return QString::fromUtf8(p, n);
            [[fallthrough]];
        case LineCoding::Utf8:
            return fromUtf8KeepingMarks(p, n);
        case LineCoding::Cp1252:
            return decodeCp1252(p, n);
    }
    return QString();
}

// Cuts the file from byte `from` on into lines, reading `chunk` bytes at a
// time, and hands out each line's bytes straight from the chunk, so the
// whole file is never held; a line longer than a chunk grows the buffer.
// Line breaks are ASCII and never inside a UTF-8 sequence, so a file is
// strict UTF-8 exactly when each of its lines is.
class ChunkedLines {
public:
    ChunkedLines(QFile& f, const QString& path, qint64 from, qsizetype chunk)
        : f_(f), path_(path), buf_(std::size_t(std::max<qsizetype>(chunk, 1)))
    {
        if (!f_.seek(from)) throwReadError(f_, path_);
    }

    // The next line's bytes, valid until the next call; `ascii` says none is
    // above 0x7F. False at the end.
    bool next(const char*& line, qsizetype& n, bool& ascii)
    {
        for (;;) {
            const char* p = buf_.data();
            while (i_ < end_) {
                const char c = p[i_];
                if (c == '\n' || c == '\r') {
                    line = p + b_;
                    n = i_ - b_;
                    ascii = high_ < 0x80;
                    high_ = 0;
                    ++i_;
                    if (c == '\r') {
                        if (i_ == end_)
                            pairLf_ = true;
                        else if (p[i_] == '\n')
                            ++i_;
                    }
                    b_ = i_;
                    return true;
                }
                high_ |= static_cast<unsigned char>(c);
                ++i_;
            }
            if (ended_) return false;
            // Keep the unfinished line's bytes at the front and read on.
            const qsizetype held = end_ - b_;
            if (held > 0 && b_ > 0) std::memmove(buf_.data(), p + b_, std::size_t(held));
            b_ = 0;
            i_ = end_ = held;
            if (held == qsizetype(buf_.size())) buf_.resize(buf_.size() * 2);
            const qint64 got = f_.read(buf_.data() + held, qint64(buf_.size()) - held);
            if (got < 0) throwReadError(f_, path_);
            if (got == 0) {
                ended_ = true;
                if (held == 0) return false;
                line = buf_.data();
                n = held;
                ascii = high_ < 0x80;
                b_ = i_ = end_ = 0;
                return true;
            }
            end_ = held + qsizetype(got);
            if (pairLf_) {
                pairLf_ = false;
                if (buf_[std::size_t(i_)] == '\n') b_ = ++i_;
            }
        }
    }

private:
    QFile& f_;
    const QString& path_;
    std::vector<char> buf_;
    qsizetype b_ = 0;         // start of the line being cut
    qsizetype i_ = 0;         // next byte to look at
    qsizetype end_ = 0;       // end of the bytes read
    unsigned char high_ = 0;  // the bits of the line's bytes so far ored together
    bool pairLf_ = false;     // the last chunk ended in CR: a LF next belongs to it
    bool ended_ = false;
};

bool isValidUtf8Line(const char* p, qsizetype n, bool ascii)
{
    return ascii || isValidUtf8(p, n);
}

// Decodes every line onto `out`. False when a line is not strict UTF-8 and
// that was asked for.
bool readLines(QFile& f, const QString& path, qint64 from, qsizetype chunk, LineCoding coding,
               QStringList& out)
{
    ChunkedLines lines(f, path, from, chunk);
    const char* p = nullptr;
    qsizetype n = 0;
    bool ascii = true;
    while (lines.next(p, n, ascii)) {
        if (coding == LineCoding::Utf8 && !isValidUtf8Line(p, n, ascii)) return false;
        out.append(decodeLine(p, n, ascii, coding, out.isEmpty()));
    }
    return true;
}

enum class FileLayout { Whole, Mark, Plain };

// Opens the file and looks at its first bytes. A pipe can't be read twice,
// and text in UTF-16 is rare: both are read whole into `whole`.
FileLayout openLines(QFile& f, const QString& path, QStringList& whole)
{
    openForReading(f, path, QIODevice::Unbuffered);
    const QByteArray head = f.read(3);
    if (f.error() != QFileDevice::NoError) throwReadError(f, path);
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(head[i]); };
    const bool utf16 =
        head.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF));
    if (f.isSequential() || utf16) {
        whole = splitLines(decodeLegacyText(head + readRest(f, path)));
        return FileLayout::Whole;
    }
    const bool mark = head.size() == 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF;
    return mark ? FileLayout::Mark : FileLayout::Plain;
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
    QStringList lines;
    switch (openLines(f, path, lines)) {
        case FileLayout::Whole:
            break;
        case FileLayout::Mark:
            readLines(f, path, 3, chunkBytes, LineCoding::Utf8AfterMark, lines);
            break;
        case FileLayout::Plain:
            // UTF-8 is assumed while reading; on the first line that isn't,
            // the whole file is read again as Windows-1252.
            if (!readLines(f, path, 0, chunkBytes, LineCoding::Utf8, lines)) {
                lines.clear();
                readLines(f, path, 0, chunkBytes, LineCoding::Cp1252, lines);
            }
            break;
    }
    return lines;
}

struct FileLineSource::State {
    QFile file;
    QString path;
    QStringList whole;
    qsizetype wholeAt = 0;
    LineCoding coding = LineCoding::Utf8;
    std::optional<ChunkedLines> lines;
    bool first = true;
};

FileLineSource::FileLineSource(const QString& path, qsizetype chunkBytes)
    : d_(std::make_unique<State>())
{
    d_->path = path;
    d_->file.setFileName(path);
    qint64 from = 0;
    switch (openLines(d_->file, d_->path, d_->whole)) {
        case FileLayout::Whole:
            return;
        case FileLayout::Mark:
            d_->coding = LineCoding::Utf8AfterMark;
            from = 3;
            break;
        case FileLayout::Plain: {
            // Lines already handed out can't be taken back: the coding is
            // settled over the whole file first (it is in the page cache by
            // then, so the second pass is cheap).
            ChunkedLines check(d_->file, d_->path, 0, chunkBytes);
            const char* p = nullptr;
            qsizetype n = 0;
            bool ascii = true;
            while (check.next(p, n, ascii)) {
                if (!isValidUtf8Line(p, n, ascii)) {
                    d_->coding = LineCoding::Cp1252;
                    break;
                }
            }
            break;
        }
    }
    d_->lines.emplace(d_->file, d_->path, from, chunkBytes);
}

FileLineSource::~FileLineSource() = default;

bool FileLineSource::next(QString& line)
{
    State& d = *d_;
    if (!d.lines) {
        if (d.wholeAt >= d.whole.size()) return false;
        line = d.whole.at(d.wholeAt++);
        return true;
    }
    const char* p = nullptr;
    qsizetype n = 0;
    bool ascii = true;
    try {
        if (!d.lines->next(p, n, ascii)) return false;
    } catch (...) {
        failed_ = true;
        throw;
    }
    // A plain line is written over the last one's storage, so a reader that
    // pulls into the same string allocates nothing per line.
    if (ascii)
        line = QLatin1String(p, n);
    else
        line = decodeLine(p, n, ascii, d.coding, d.first);
    d.first = false;
    return true;
}

}  // namespace ledgrove::platform
