#pragma once

// Streams over an archive: a read-only window on an entry's stored bytes, a
// raw-inflate reader over such a window, and on the writing side the raw
// deflater that receives a new entry's data.

#include <zlib.h>

#include <QIODevice>
#include <QPointer>
#include <cstdint>
#include <memory>

namespace ledgrove {

class TZipEntry;

// A read-only window of `size` bytes over the archive stream (not owned).
// Every read positions the base stream anew, so several windows over one
// archive can be read in turns.
class TZipSubStream : public QIODevice {
public:
    TZipSubStream(QIODevice* stream, qint64 Offset, qint64 Size);
    bool isSequential() const override { return false; }
    qint64 size() const override { return FSize; }
    // Throws "negative position" / "invalid position" outside 0..size.
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;  // throws

private:
    // Cleared when the archive's stream goes first: reads then fail.
    QPointer<QIODevice> FBaseStream;
    qint64 FOffset;
    qint64 FSize;
};

// Raw inflate (no zlib header) over a window it owns. Corrupt or cut data
// throws.
class TZipInflateStream : public QIODevice {
public:
    explicit TZipInflateStream(std::unique_ptr<TZipSubStream> source);
    ~TZipInflateStream() override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;  // throws

private:
    std::unique_ptr<TZipSubStream> FSource;
    z_stream FZ{};
    QByteArray FInput;
    bool FEnded = false;
};

// The sink below the deflater: appends to the archive stream at its
// current position.
class TZipOutputSubStream : public QIODevice {
public:
    explicit TZipOutputSubStream(QIODevice* outputstream);
    bool isSequential() const override { return false; }
    qint64 size() const override { return FSize; }
    bool seek(qint64 pos) override;  // only to where it is

protected:
    qint64 readData(char* data, qint64 maxSize) override;  // throws
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QIODevice* FBaseStream;
    qint64 FOffset;
    qint64 FSize = 0;
};

// Receives a new file entry's uncompressed data. close() (also run by the
// destructor) completes the deflate data and records CRC-32 and sizes in
// the local header and the central directory record; call it yourself to
// see its errors.
class TZipOutputStream : public QIODevice {
public:
    TZipOutputStream(QIODevice* stream, TZipEntry* entry);
    ~TZipOutputStream() override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return FPosition; }
    bool seek(qint64 pos) override;  // only to where it is
    void close() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;  // throws
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    void deflateChunk(const char* data, qint64 size, int flush);

    QIODevice* FBaseStream;
    std::unique_ptr<TZipOutputSubStream> FSubStream;
    qint64 FPosition = 0;
    qint64 FStartOffset;
    std::uint32_t FCrc32 = 0;
    TZipEntry* FZipEntry;
    z_stream FZ{};
    bool FZOpen = false;
};

}  // namespace ledgrove
