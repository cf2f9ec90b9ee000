#pragma once

// ZIP archives: open one from a file or a seekable stream and read its
// entries, or create one entry by entry. Entry names are looked up ignoring
// ASCII letter case.

#include <QDateTime>
#include <QIODevice>
#include <QPointer>
#include <QString>
#include <memory>

#include "framework/zip/hash_tables.h"
#include "framework/zip/zip_records.h"

namespace ledgrove {

class TZipEntry : public THashValue {
public:
    // Takes the parsed record (reading side).
    explicit TZipEntry(std::unique_ptr<TCentralDirectoryFile> cdFile = nullptr);
    ~TZipEntry() override;

    QString ZipFileName() const;  // normalised name
    QString FileName() const { return FCdFile->FileName(); }
    bool IsFolder() const { return FCdFile->IsFolder(); }
    int CompressionMethod() const { return FCdFile->CompressionMethod(); }

    // A new read stream over the entry's data (the caller owns it).
    std::unique_ptr<QIODevice> GetStream(QIODevice* inputstream);
    int ParseLocalHeader(QIODevice* inputstream);

    // Writing side: the local header goes out at once.
    std::unique_ptr<QIODevice> CreateFile(const QString& filename, const QDateTime& date,
                                          QIODevice* outputstream);
    void CreateFolder(const QString& foldername, const QDateTime& date, QIODevice* outputstream);

    TCentralDirectoryFile* CentralDirectoryFile() { return FCdFile.get(); }
    TLocalFile* LocalFile() { return FLFile.get(); }

private:
    void create(const QString& name, bool isFile, const QDateTime& date, QIODevice* out);

    std::unique_ptr<TCentralDirectoryFile> FCdFile;
    std::unique_ptr<TLocalFile> FLFile;
};

class TZipEntries {
public:
    TZipEntries();
    ~TZipEntries();
    TZipEntries(const TZipEntries&) = delete;
    TZipEntries& operator=(const TZipEntries&) = delete;

    int Count() const { return FIndexItem.Count(); }
    TZipEntry* GetEntry(int i) const;  // null outside 0..Count-1
    TZipEntry* GetEntryByName(const QString& name) const;
    bool Exists(const QString& filename) const { return GetEntryByName(filename) != nullptr; }
    // Null when there is no such entry.
    std::unique_ptr<QIODevice> OpenFile(const QString& filename, QIODevice* inputstream) const;
    std::uint32_t GetUncompressedSize(const QString& FileName) const;
    int Add(std::unique_ptr<TCentralDirectoryFile> item);
    int Add(std::unique_ptr<TZipEntry> item);

    static QString LookupKey(const QString& name);

private:
    THashInteger FNameIndex;
    TObjectArray FIndexItem{true};
};

class TCentralDirectory {
public:
    // 1 success, -1 no end record or a local header missing, -2 a central
    // directory record missing. Names are kept as stored: they are lookup
    // keys, and whoever turns one into a path checks it with IsSafeZipName.
    int Parse(QIODevice* inputstream);
    std::unique_ptr<QIODevice> CreateFile(const QString& filename, const QDateTime& date,
                                          QIODevice* outputstream);
    void CreateFolder(const QString& foldername, const QDateTime& date, QIODevice* outputstream);
    void Write(QIODevice* outputstream);

    TZipEntries& Entries() { return FZes; }
    TEndOfCentralDirectoryRecord& EndRecord() { return FEOCD; }

private:
    void addEntry(std::unique_ptr<TZipEntry> entry);

    TEndOfCentralDirectoryRecord FEOCD;
    TZipEntries FZes;
};

class TZipArchive {
public:
    TZipArchive();
    // Completes a created archive (errors are lost; call Close to see them).
    ~TZipArchive();
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;

    // Throws "Can't open zip archive".
    void OpenArchive(const QString& filename);
    void OpenArchive(QIODevice* stream);  // the caller keeps the stream
    std::unique_ptr<QIODevice> OpenFile(const QString& filename);
    bool Exists(const QString& filename) const;

    void CreateArchive(const QString& filename);
    void CreateArchive(QIODevice* stream);  // seekable; the caller keeps it
    // The entry's data goes through the returned stream; close or free it
    // before the next entry and before the archive is completed. A stream
    // still open then is completed first, so entries never interleave.
    std::unique_ptr<QIODevice> CreateFile(const QString& filename);
    void CreateFolder(const QString& foldername);
    // In create mode: writes the central directory and the end record. Closes
    // an owned file; OpenFile gives nothing afterwards. Runs once.
    void Close();

    TZipEntries& ZipEntries() { return Fcd->Entries(); }
    TArchiveMode Mode() const { return FMode; }

private:
    void parse();
    void completeOpenEntry();

    std::unique_ptr<QIODevice> FOwnedStream;
    QIODevice* FInputStream = nullptr;
    QIODevice* FOutputStream = nullptr;
    std::unique_ptr<TCentralDirectory> Fcd;
    TArchiveMode FMode = ArchiveModeNone;
    bool FClosed = false;
    // The write stream of the entry being written, until it is freed.
    QPointer<QIODevice> FOpenEntry;
};

}  // namespace ledgrove
