/*
 * Reads and writes entry data inside a ZIP archive stream. Reading uses TZipSubStream, a bounded
 * window that re-seeks the shared archive device on every read, optionally wrapped by
 * TZipInflateStream, which owns the window and feeds it to zlib's raw inflater. Writing uses
 * TZipOutputStream, which deflates and CRCs the caller's bytes into a TZipOutputSubStream
 * appending at the archive's current position. Its close() finishes the deflate data and then
 * patches CRC-32 and sizes into the entry's local header and central directory record. Failures
 * are thrown as Error.
 */
#include "framework/zip/zip_streams.h"

#include <algorithm>

#include "framework/zip/zip_archive.h"
#include "platform/error.h"

namespace ledgrove {

namespace {

// Size of each compressed read taken from the window while inflating, and of the stack buffer each
// deflate call fills.
constexpr qint64 kChunk = 16384;

[[noreturn]] void unsupported(const char* what)
{
    throw Error(QString::fromLatin1(what));
}

QString zlibMessage(const z_stream& z, int code)
{
    return QStringLiteral("Decompression error in the zip archive (%1)")
        .arg(z.msg ? QString::fromLatin1(z.msg) : QString::number(code));
}

}  // namespace

// --- TZipSubStream ------------------------------------------------------------

TZipSubStream::TZipSubStream(QIODevice* stream, qint64 Offset, qint64 Size)
    : FBaseStream(stream), FOffset(Offset), FSize(Size)
{
    // Unbuffered keeps QIODevice from reading ahead, so pos() equals the bytes actually handed out
    // and each readData call serves one read by the caller.
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

bool TZipSubStream::seek(qint64 pos)
{
    if (pos < 0) throw Error(QStringLiteral("negative position"));
    if (pos > FSize) throw Error(QStringLiteral("invalid position"));
    return QIODevice::seek(pos);
}

qint64 TZipSubStream::readData(char* data, qint64 maxSize)
{
    // Clamped to what is left in the window: FSize 100, pos 90 and maxSize 64 give 10. At the end
    // n is 0, and returning 0 signals end of data.
    const qint64 n = std::min(maxSize, FSize - pos());
    if (n <= 0) return 0;
    // The base is repositioned on every call because other windows or the archive may have moved
    // it; a destroyed base (null QPointer) or a failed seek reads as -1.
    if (!FBaseStream || !FBaseStream->seek(FOffset + pos())) return -1;
    return FBaseStream->read(data, n);
}

qint64 TZipSubStream::writeData(const char*, qint64)
{
    unsupported("Unsupported feature");
}

// --- TZipInflateStream --------------------------------------------------------

TZipInflateStream::TZipInflateStream(std::unique_ptr<TZipSubStream> source)
    : FSource(std::move(source))
{
    // Negative window bits select raw deflate with no zlib header or trailer, the form ZIP method
    // 8 stores.
    if (inflateInit2(&FZ, -MAX_WBITS) != Z_OK) throw Error(QStringLiteral("Out of memory"));
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

TZipInflateStream::~TZipInflateStream()
{
    inflateEnd(&FZ);
}

qint64 TZipInflateStream::readData(char* data, qint64 maxSize)
{
    qint64 produced = 0;
    while (produced < maxSize && !FEnded) {
        // Refills only once zlib has consumed all input; FInput owns the bytes next_in points
        // into, so it must stay unchanged until they are used.
        if (FZ.avail_in == 0) {
            FInput = FSource->read(kChunk);
            FZ.next_in = reinterpret_cast<Bytef*>(FInput.data());
            FZ.avail_in = static_cast<uInt>(FInput.size());
        }
        const bool noInput = FZ.avail_in == 0;
        // avail_out is a uInt, so one inflate call gets at most 1 GiB of the caller's buffer and
        // the loop covers the rest.
        const qint64 room = std::min<qint64>(maxSize - produced, 1 << 30);
        FZ.next_out = reinterpret_cast<Bytef*>(data + produced);
        FZ.avail_out = static_cast<uInt>(room);
        const int rc = inflate(&FZ, Z_NO_FLUSH);
        produced += room - FZ.avail_out;
        if (rc == Z_STREAM_END) {
            FEnded = true;
        } else if (rc == Z_BUF_ERROR && noInput) {
            // The window ended before the deflate data did.
            throw Error(QStringLiteral("Decompression error in the zip archive (data cut short)"));
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            throw Error(zlibMessage(FZ, rc));
        }
    }
    return produced;
}

qint64 TZipInflateStream::writeData(const char*, qint64)
{
    unsupported("Unsupported feature");
}

// --- TZipOutputSubStream ------------------------------------------------------

TZipOutputSubStream::TZipOutputSubStream(QIODevice* outputstream)
    : FBaseStream(outputstream), FOffset(outputstream->pos())
{
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

bool TZipOutputSubStream::seek(qint64 pos)
{
    // Only a no-op seek succeeds, since bytes go straight into the archive and cannot be
    // revisited.
    if (pos != QIODevice::pos()) unsupported("Unsupported feature");
    return true;
}

qint64 TZipOutputSubStream::readData(char*, qint64)
{
    unsupported("Read: Unsupported feature");
}

qint64 TZipOutputSubStream::writeData(const char* data, qint64 maxSize)
{
    // A short write throws with the base device's error, so FSize equals the bytes really
    // appended; close() reads it as the compressed size.
    const qint64 n = FBaseStream->write(data, maxSize);
    if (n != maxSize)
        throw Error(
            QStringLiteral("Cannot write the zip archive: %1").arg(FBaseStream->errorString()));
    FSize += n;
    return n;
}

// --- TZipOutputStream ---------------------------------------------------------

TZipOutputStream::TZipOutputStream(QIODevice* stream, TZipEntry* entry)
    : FBaseStream(stream), FStartOffset(stream->pos()), FZipEntry(entry)
{
    FSubStream = std::make_unique<TZipOutputSubStream>(stream);
    if (deflateInit2(&FZ, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        throw Error(QStringLiteral("Out of memory"));
    // Set only after init succeeded; deflateEnd is called only while it is set.
    FZOpen = true;
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

TZipOutputStream::~TZipOutputStream()
{
    try {
        // A destructor must not let exceptions escape, so close errors are dropped here.
        close();
    } catch (...) {
        // Errors are seen by callers that close explicitly.
    }
    if (FZOpen) deflateEnd(&FZ);
}

bool TZipOutputStream::seek(qint64 pos)
{
    if (pos != QIODevice::pos()) unsupported("Unsupported feature");
    return true;
}

qint64 TZipOutputStream::readData(char*, qint64)
{
    unsupported("Read: Unsupported feature");
}

void TZipOutputStream::deflateChunk(const char* data, qint64 size, int flush)
{
    char out[kChunk];
    FZ.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    FZ.avail_in = static_cast<uInt>(size);
    int rc = Z_OK;
    // Repeats while deflate filled the whole buffer, since more output may be pending; with
    // Z_FINISH it also repeats until Z_STREAM_END, so the final block is written.
    do {
        FZ.next_out = reinterpret_cast<Bytef*>(out);
        FZ.avail_out = sizeof out;
        rc = deflate(&FZ, flush);
        if (rc == Z_STREAM_ERROR) throw Error(QStringLiteral("Compression error"));
        const qint64 have = qint64(sizeof out) - FZ.avail_out;
        if (have > 0) FSubStream->write(out, have);
    } while (FZ.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
}

qint64 TZipOutputStream::writeData(const char* data, qint64 maxSize)
{
    if (!FZOpen) return -1;
    // Checked before any byte goes out, so the sizes recorded stay true.
    if (FPosition + maxSize > 0xFFFFFFFFll)
        throw Error(QStringLiteral("The zip entry is too large"));
    qint64 done = 0;
    while (done < maxSize) {
        // Pieces of at most 1 GiB because avail_in and crc32's length are uInt.
        const qint64 n = std::min<qint64>(maxSize - done, 1 << 30);
        deflateChunk(data + done, n, Z_NO_FLUSH);
        FCrc32 = static_cast<std::uint32_t>(
            crc32(FCrc32, reinterpret_cast<const Bytef*>(data + done), static_cast<uInt>(n)));
        done += n;
    }
    FPosition += maxSize;
    return maxSize;
}

void TZipOutputStream::close()
{
    if (!FZOpen) {
        QIODevice::close();
        return;
    }
    // One attempt only: after a failure the stream never touches the archive
    // or its entry again, even when freed after them.
    FZOpen = false;
    QIODevice::close();
    try {
        // With no new input, Z_FINISH flushes what deflate holds and ends the raw stream;
        // deflateEnd runs whether or not this throws.
        deflateChunk(nullptr, 0, Z_FINISH);
    } catch (...) {
        deflateEnd(&FZ);
        throw;
    }
    deflateEnd(&FZ);
    const qint64 compressed = FSubStream->size();
    FSubStream.reset();
    if (compressed > 0xFFFFFFFFll) throw Error(QStringLiteral("The zip entry is too large"));
    const auto csize = static_cast<std::uint32_t>(compressed);
    // Cannot truncate: writeData refused any write taking the total past 0xFFFFFFFF bytes.
    const auto usize = static_cast<std::uint32_t>(FPosition);
    // The local header is patched through the archive stream first, and its Update returns to
    // where it was; the central directory record then gets the same values in memory.
    FZipEntry->LocalFile()->Update(FBaseStream, FCrc32, csize, usize);
    FZipEntry->CentralDirectoryFile()->Update(FCrc32, csize, usize);
}

}  // namespace ledgrove
