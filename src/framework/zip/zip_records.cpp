/*
 * Encodes and decodes the local file header, the central directory record and the end of central
 * directory record as little-endian fields, and supplies the name and date rules the archive code
 * shares. Reading checks lengths and offsets against the stream size before they are used; writing
 * builds a whole header in memory and writes it in one call, throwing Error on a short write. A
 * local header written before its data is patched in place by Update once the CRC and sizes are
 * known, while the matching central record is updated in memory and stored later by the directory.
 */
#include "framework/zip/zip_records.h"

#include <QIODevice>
#include <algorithm>

#include "platform/error.h"
#include "platform/legacy_text.h"

namespace ledgrove {

namespace {

// Little-endian: bytes 0x34 then 0x12 give 0x1234.
std::uint16_t u16(const char* p)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                      (static_cast<unsigned char>(p[1]) << 8));
}

// Joins two 16-bit halves, the low half first.
std::uint32_t u32(const char* p)
{
    return static_cast<std::uint32_t>(u16(p)) | (static_cast<std::uint32_t>(u16(p + 2)) << 16);
}

void put16(QByteArray& out, std::uint16_t v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

void put32(QByteArray& out, std::uint32_t v)
{
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Exactly n bytes at the current position, or an empty array.
QByteArray readExact(QIODevice* in, qint64 n)
{
    // Zero is a valid length: the empty array then stands for success, which callers comparing
    // sizes accept.
    if (n == 0) return QByteArray();
    QByteArray data = in->read(n);
    // A short read gives an empty array, never a partial one.
    return data.size() == n ? data : QByteArray();
}

void writeAll(QIODevice* out, const QByteArray& data)
{
    if (out->write(data) != data.size())
        throw Error(QStringLiteral("Cannot write the zip archive: %1").arg(out->errorString()));
}

void seekTo(QIODevice* dev, qint64 pos)
{
    if (!dev->seek(pos))
        throw Error(QStringLiteral("Cannot move in the zip archive: %1").arg(dev->errorString()));
}

QByteArray encodeName(const QString& name)
{
    const QByteArray bytes = name.toUtf8();
    // The name length is a 16-bit field, so a longer UTF-8 name is refused.
    if (bytes.size() > 0xFFFF) throw Error(QStringLiteral("Invalid file name"));
    return bytes;
}

// The four-byte signatures that open each record; only the first four bytes are compared or
// written, never the terminating NUL.
constexpr char kLocalSig[] = "PK\x03\x04";
constexpr char kCentralSig[] = "PK\x01\x02";
constexpr char kEndSig[] = "PK\x05\x06";

}  // namespace

// Backslashes become slashes, anything up to a ":/" found past position 0 is dropped, then one
// leading slash: "C:\dir\a.txt" gives "dir/a.txt", and "\\x" gives "/x".
QString NormalizeZipName(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype drive = s.indexOf(QStringLiteral(":/"));
    if (drive > 0) s.remove(0, drive + 2);
    if (s.startsWith(QLatin1Char('/'))) s.remove(0, 1);
    return s;
}

bool IsSafeZipName(const QString& normalized)
{
    // Rejects absolute names, embedded NULs and any whole ".." segment; "a..b" and "..." pass
    // because only complete segments are compared.
    if (normalized.startsWith(QLatin1Char('/'))) return false;
    if (normalized.contains(QChar(0))) return false;
    const QStringList parts = normalized.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(),
                        [](const QString& p) { return p == QStringLiteral(".."); });
}

std::uint32_t DosDateTime(const QDateTime& date)
{
    const QDate d = date.date();
    const QTime t = date.time();
    // The year is clamped to what 7 bits after 1980 can hold. Time example: 10:30:45 gives
    // (10<<11)|(30<<5)|22 = 21462, the seconds halved so 45 is stored as 22.
    const int year = std::clamp(d.year(), 1980, 2107);
    const std::uint32_t time =
        static_cast<std::uint32_t>((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    const std::uint32_t day =
        static_cast<std::uint32_t>(((year - 1980) << 9) | (d.month() << 5) | d.day());
    // The date goes in the high 16 bits, the time in the low 16.
    return (day << 16) | time;
}

// --- local file header -----------------------------------------------------

TLocalFile::TLocalFile(const QString& AFileName, bool isFile, const QDateTime& date)
{
    // File headers are marked deflated (8) and folder headers stored (0); the CRC and sizes are
    // set later by Update.
    FVersionNeededToExtract = 20;
    FCompressionMethod = isFile ? 8 : 0;
    FLastModFileTimeDate = DosDateTime(date);
    FFileName = AFileName;
    FFileNameBytes = encodeName(AFileName);
    FFilenameLength = static_cast<std::uint16_t>(FFileNameBytes.size());
}

int TLocalFile::Parse(QIODevice* inputstream, qint64 offset)
{
    const qint64 streamSize = inputstream->size();
    // The offset and fixed header must fit inside the stream before seeking, so a bogus offset
    // from a central record is caught here.
    if (offset < 0 || offset + FMinSize > streamSize || !inputstream->seek(offset)) return -1;
    const QByteArray h = readExact(inputstream, FMinSize);
    if (h.isEmpty() || !h.startsWith(QByteArray(kLocalSig, 4))) return -1;
    const char* p = h.constData();
    FVersionNeededToExtract = u16(p + 4);
    FGeneralPurposeBitFlags = u16(p + 6);
    FCompressionMethod = u16(p + 8);
    FLastModFileTimeDate = u32(p + 10);
    FCrc32 = u32(p + 14);
    FCompressedSize = u32(p + 18);
    FUncompressedSize = u32(p + 22);
    FFilenameLength = u16(p + 26);
    FExtrafieldLength = u16(p + 28);
    FFileNameBytes = readExact(inputstream, FFilenameLength);
    if (FFileNameBytes.size() != FFilenameLength) return -1;
    // Stored names are decoded with platform::decodeLegacyText, while names written by this code
    // are UTF-8.
    FFileName = platform::decodeLegacyText(FFileNameBytes);
    // FOffset, the header start plus Size(), is taken as the start of the entry's data.
    FOffset = offset + Size();
    // The entry's data must lie inside the archive.
    if (FOffset + static_cast<qint64>(FCompressedSize) > streamSize) return -1;
    return 1;
}

void TLocalFile::Store(QIODevice* outputstream)
{
    QByteArray h(kLocalSig, 4);
    put16(h, FVersionNeededToExtract);
    put16(h, FGeneralPurposeBitFlags);
    put16(h, FCompressionMethod);
    put32(h, FLastModFileTimeDate);
    put32(h, FCrc32);
    put32(h, FCompressedSize);
    put32(h, FUncompressedSize);
    put16(h, FFilenameLength);
    // The extra field length is written as 0, and FExtrafieldLength is reset below to match the
    // bytes written.
    put16(h, 0);
    h += FFileNameBytes;
    writeAll(outputstream, h);
    FExtrafieldLength = 0;
    // FOffset is the position right after the header, where the entry's data will begin.
    FOffset = outputstream->pos();
}

void TLocalFile::Update(QIODevice* outputstream, std::uint32_t crc32, std::uint32_t compressedsize,
                        std::uint32_t auncompressedsize)
{
    FCrc32 = crc32;
    FCompressedSize = compressedsize;
    FUncompressedSize = auncompressedsize;
    // The current position is saved and restored, so the caller keeps writing data where it
    // stopped.
    const qint64 back = outputstream->pos();
    // Seeks back to the header's CRC field, 14 bytes past its start where Parse reads it, with the
    // two sizes after it; the output must be seekable.
    seekTo(outputstream, FOffset - Size() + 14);
    QByteArray b;
    put32(b, crc32);
    put32(b, compressedsize);
    put32(b, auncompressedsize);
    writeAll(outputstream, b);
    seekTo(outputstream, back);
}

// --- central directory record ----------------------------------------------

int TCentralDirectoryFile::Parse(QIODevice* inputstream)
{
    // Reads at the current position; TCentralDirectory::Parse seeks once to the directory start
    // and each call advances the stream.
    const QByteArray h = readExact(inputstream, FMinSize);
    if (h.isEmpty() || !h.startsWith(QByteArray(kCentralSig, 4))) return -1;
    const char* p = h.constData();
    FVersionMadeBy = u16(p + 4);
    FVersionNeededToExtract = u16(p + 6);
    FGeneralPurposeBitFlags = u16(p + 8);
    FCompressionMethod = u16(p + 10);
    FLastmodFileTimeDate = u32(p + 12);
    FCrc32 = u32(p + 16);
    FCompressedSize = u32(p + 20);
    FUnCompressedSize = u32(p + 24);
    FFileNameLength = u16(p + 28);
    FExtraFieldLength = u16(p + 30);
    FFileCommentLength = u16(p + 32);
    FDiscNumberStart = u16(p + 34);
    FInternalFileAttributes = u16(p + 36);
    FExternalFileAttributes = u32(p + 38);
    FRelativeOffsetOfLocalHeader = u32(p + 42);
    FFileNameBytes = readExact(inputstream, FFileNameLength);
    if (FFileNameBytes.size() != FFileNameLength) return -1;
    FFileName = platform::decodeLegacyText(FFileNameBytes);
    // The extra field and comment are skipped, not kept, and the seek past them is bounded by the
    // stream size.
    const qint64 skip = qint64(FExtraFieldLength) + FFileCommentLength;
    if (skip > 0) {
        const qint64 next = inputstream->pos() + skip;
        if (next > inputstream->size() || !inputstream->seek(next)) return -1;
    }
    return 1;
}

void TCentralDirectoryFile::create(const QString& name, bool isFile, const QDateTime& date,
                                   std::uint32_t offset)
{
    FVersionMadeBy = 20;
    FVersionNeededToExtract = 20;
    FGeneralPurposeBitFlags = 0;
    FCompressionMethod = isFile ? 8 : 0;
    FLastmodFileTimeDate = DosDateTime(date);
    FCrc32 = 0;
    FCompressedSize = 0;
    FUnCompressedSize = 0;
    FFileName = name;
    FFileNameBytes = encodeName(name);
    FFileNameLength = static_cast<std::uint16_t>(FFileNameBytes.size());
    FExtraFieldLength = 0;
    FFileCommentLength = 0;
    FDiscNumberStart = 0;
    FInternalFileAttributes = 0;
    FExternalFileAttributes = isFile ? FfaArchive : FfaDirectory;
    // The offset is where the local header begins, as taken by TZipEntry::create before writing
    // it.
    FRelativeOffsetOfLocalHeader = offset;
}

void TCentralDirectoryFile::CreateFile(const QString& filename, const QDateTime& date,
                                       std::uint32_t offset)
{
    create(filename, true, date, offset);
}

void TCentralDirectoryFile::CreateFolder(const QString& foldername, const QDateTime& date,
                                         std::uint32_t offset)
{
    create(foldername, false, date, offset);
}

void TCentralDirectoryFile::Store(QIODevice* outputstream) const
{
    QByteArray h(kCentralSig, 4);
    put16(h, FVersionMadeBy);
    put16(h, FVersionNeededToExtract);
    put16(h, FGeneralPurposeBitFlags);
    put16(h, FCompressionMethod);
    put32(h, FLastmodFileTimeDate);
    put32(h, FCrc32);
    put32(h, FCompressedSize);
    put32(h, FUnCompressedSize);
    put16(h, FFileNameLength);
    // Extra field and comment lengths are written as 0 and no bytes follow the name, whatever a
    // parsed record held.
    put16(h, 0);
    put16(h, 0);
    put16(h, FDiscNumberStart);
    put16(h, FInternalFileAttributes);
    put32(h, FExternalFileAttributes);
    put32(h, FRelativeOffsetOfLocalHeader);
    h += FFileNameBytes;
    writeAll(outputstream, h);
}

void TCentralDirectoryFile::Update(std::uint32_t aCrc32, std::uint32_t acompressedsize,
                                   std::uint32_t auncompressedsize)
{
    // Only memory changes; the record reaches the stream when TCentralDirectory::Write calls
    // Store.
    FCrc32 = aCrc32;
    FCompressedSize = acompressedsize;
    FUnCompressedSize = auncompressedsize;
}

// --- end of central directory record ----------------------------------------

void TEndOfCentralDirectoryRecord::decode(const char* p)
{
    // Offsets count from the signature start, the same layout Store writes.
    FDiskNumber = u16(p + 4);
    FStartDisk = u16(p + 6);
    FThisDiskEntries = u16(p + 8);
    FTotalEntries = u16(p + 10);
    FSizeOfCD = u32(p + 12);
    FOffsetOfStartCD = u32(p + 16);
    FCommentLen = u16(p + 20);
}

qint64 TEndOfCentralDirectoryRecord::Locate(QIODevice* inputstream)
{
    FOffsetEOCD = -1;
    const qint64 size = inputstream->size();
    // A stream no longer than the minimum end record cannot hold one.
    if (size <= FMinSize) return -1;
    // Only the last FMaxSize bytes are searched, since the end record closes the archive and only
    // its comment follows it.
    const qint64 areaStart = size - std::min<qint64>(size, FMaxSize);
    constexpr qint64 kWindow = 256;
    qint64 windowEnd = size;
    for (;;) {
        // Windows of up to 256 bytes are read backwards and each is scanned from its end, so the
        // signature nearest the stream's end wins. With a 600-byte stream and a large enough
        // FMaxSize, the windows are 344..600, 91..347 and 0..94.
        const qint64 windowStart = std::max(areaStart, windowEnd - kWindow);
        if (!inputstream->seek(windowStart)) return -1;
        const QByteArray w = readExact(inputstream, windowEnd - windowStart);
        if (w.isEmpty()) return -1;
        for (qsizetype i = w.size() - 4; i >= 0; --i) {
            if (std::equal(kEndSig, kEndSig + 4, w.constData() + i)) {
                FOffsetEOCD = windowStart + i;
                // A record wholly inside the window is decoded in place; one crossing the window's
                // end is read again from its own offset.
                if (i + FMinSize <= w.size()) {
                    decode(w.constData() + i);
                } else {
                    // A signature too near the end to hold a full record ends the search as not
                    // found.
                    if (FOffsetEOCD + FMinSize > size || !inputstream->seek(FOffsetEOCD)) {
                        FOffsetEOCD = -1;
                        return -1;
                    }
                    const QByteArray r = readExact(inputstream, FMinSize);
                    if (r.isEmpty()) {
                        FOffsetEOCD = -1;
                        return -1;
                    }
                    decode(r.constData());
                }
                return FOffsetEOCD;
            }
        }
        // Reaching the start of the search area without a signature means there is no end record.
        if (windowStart == areaStart) return -1;
        // Consecutive windows overlap by 3 bytes, so a straddling signature is seen.
        windowEnd = windowStart + 3;
    }
}

void TEndOfCentralDirectoryRecord::Store(QIODevice* outputstream)
{
    // FOffsetEOCD records where the end record is written.
    FOffsetEOCD = outputstream->pos();
    QByteArray h(kEndSig, 4);
    put16(h, FDiskNumber);
    put16(h, FStartDisk);
    // The total count is written twice, as this disk's entries and as all entries, because one
    // disk holds the whole archive.
    put16(h, FTotalEntries);
    put16(h, FTotalEntries);
    put32(h, FSizeOfCD);
    put32(h, FOffsetOfStartCD);
    // The comment length is written as 0, and FCommentLen is reset to match.
    put16(h, 0);
    FCommentLen = 0;
    writeAll(outputstream, h);
}

}  // namespace ledgrove
