#pragma once

// The three ZIP records the archive classes read and write: local file
// header, central directory record and end of central directory record.
// Multi-disk archives, ZIP64, encryption and data descriptors are not
// supported.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>

class QIODevice;

namespace ledgrove {

enum TArchiveMode { ArchiveModeNone, ArchiveModeOpen, ArchiveModeCreate };

enum TCompressionMethod {
    cmStored,
    cmShrunk,
    cmReduced1,
    cmReduced2,
    cmReduced3,
    cmReduced4,
    cmImploded,
    cmTokenizingReserved,
    cmDeflated,
    cmDeflated64,
    cmDCLImploding,
    cmPKWAREReserved
};

// "\" -> "/", a drive prefix ("C:/") and one leading "/" removed: the form of
// a name used for lookups.
QString NormalizeZipName(const QString& name);
// Whether a normalised name stays inside the folder it would be unpacked to:
// no ".." segment, not absolute, no NUL.
bool IsSafeZipName(const QString& normalized);
// MS-DOS time (low half) and date (high half), local time in two-second steps.
std::uint32_t DosDateTime(const QDateTime& date);

class TLocalFile {
public:
    TLocalFile() = default;
    // A header to write: method 8 for a file, 0 for a folder; CRC and sizes 0.
    TLocalFile(const QString& AFileName, bool isFile, const QDateTime& date);

    // 1, or -1 when the header is missing, short or its data lies outside
    // the stream.
    int Parse(QIODevice* inputstream, qint64 offset);
    // Header and name at the current position; the data offset follows them.
    void Store(QIODevice* outputstream);
    // Overwrites CRC-32 and both sizes in the stored header, then returns to
    // the position it found.
    void Update(QIODevice* outputstream, std::uint32_t crc32, std::uint32_t compressedsize,
                std::uint32_t auncompressedsize);

    qint64 Size() const { return FMinSize + FFilenameLength + FExtrafieldLength; }
    qint64 DataOffset() const { return FOffset; }
    std::uint32_t CompressedSize() const { return FCompressedSize; }
    const QString& FileName() const { return FFileName; }

    std::uint16_t FVersionNeededToExtract = 20;
    std::uint16_t FGeneralPurposeBitFlags = 0;
    std::uint16_t FCompressionMethod = 0;
    std::uint32_t FLastModFileTimeDate = 0;
    std::uint32_t FCrc32 = 0;
    std::uint32_t FCompressedSize = 0;
    std::uint32_t FUncompressedSize = 0;
    std::uint16_t FFilenameLength = 0;
    std::uint16_t FExtrafieldLength = 0;
    QString FFileName;
    QByteArray FFileNameBytes;
    qint64 FOffset = 0;
    static constexpr int FMinSize = 30;
};

class TCentralDirectoryFile {
public:
    // 1, or -1 when the record is missing or short.
    int Parse(QIODevice* inputstream);
    void CreateFile(const QString& filename, const QDateTime& date, std::uint32_t offset);
    void CreateFolder(const QString& foldername, const QDateTime& date, std::uint32_t offset);
    void Store(QIODevice* outputstream) const;
    void Update(std::uint32_t aCrc32, std::uint32_t acompressedsize,
                std::uint32_t auncompressedsize);

    int CompressionMethod() const { return FCompressionMethod & 0xFF; }
    std::uint32_t LocalFileHeaderOffset() const { return FRelativeOffsetOfLocalHeader; }
    const QString& FileName() const { return FFileName; }
    bool IsFolder() const { return (FExternalFileAttributes & FfaDirectory) != 0; }
    qint64 Size() const
    {
        return FMinSize + FFileNameLength + FExtraFieldLength + FFileCommentLength;
    }
    std::uint32_t UnCompressedSize() const { return FUnCompressedSize; }

    std::uint16_t FVersionMadeBy = 20;
    std::uint16_t FVersionNeededToExtract = 20;
    std::uint16_t FGeneralPurposeBitFlags = 0;
    std::uint16_t FCompressionMethod = 0;
    std::uint32_t FLastmodFileTimeDate = 0;
    std::uint32_t FCrc32 = 0;
    std::uint32_t FCompressedSize = 0;
    std::uint32_t FUnCompressedSize = 0;
    std::uint16_t FFileNameLength = 0;
    std::uint16_t FExtraFieldLength = 0;
    std::uint16_t FFileCommentLength = 0;
    std::uint16_t FDiscNumberStart = 0;
    std::uint16_t FInternalFileAttributes = 0;
    std::uint32_t FExternalFileAttributes = 0;
    std::uint32_t FRelativeOffsetOfLocalHeader = 0;
    QString FFileName;
    QByteArray FFileNameBytes;
    static constexpr int FMinSize = 46;
    static constexpr std::uint32_t FfaDirectory = 16;
    static constexpr std::uint32_t FfaArchive = 32;

private:
    void create(const QString& name, bool isFile, const QDateTime& date, std::uint32_t offset);
};

class TEndOfCentralDirectoryRecord {
public:
    // Searches the last 65557 bytes backwards in overlapping windows; the
    // record's offset, or -1.
    qint64 Locate(QIODevice* inputstream);
    void Store(QIODevice* outputstream);
    void IncEntries() { ++FTotalEntries, ++FThisDiskEntries; }

    std::uint32_t OffsetOfStartCD() const { return FOffsetOfStartCD; }
    std::uint16_t TotalEntries() const { return FTotalEntries; }
    qint64 Size() const { return FMinSize + FCommentLen; }

    std::uint16_t FDiskNumber = 0;
    std::uint16_t FStartDisk = 0;
    std::uint16_t FThisDiskEntries = 0;
    std::uint16_t FTotalEntries = 0;
    std::uint32_t FSizeOfCD = 0;
    std::uint32_t FOffsetOfStartCD = 0;
    std::uint16_t FCommentLen = 0;
    qint64 FOffsetEOCD = -1;
    static constexpr int FMinSize = 22;
    static constexpr int FMaxSize = 65557;

private:
    void decode(const char* p);
};

}  // namespace ledgrove
