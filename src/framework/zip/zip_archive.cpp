/*
 * Reads and writes ZIP archives in three layers: TZipArchive holds the stream and the mode,
 * TCentralDirectory parses or builds the directory, and TZipEntries indexes the entries by
 * position and by a case-folded name. Opening parses every central record and then each entry's
 * local header, so OpenFile only wraps a window over data already placed inside the stream,
 * inflating it when deflated. Creating writes each local header at once, but the central directory
 * and end record only at Close, so every CreateFile and CreateFolder must come before Close.
 */
#include "framework/zip/zip_archive.h"

#include "framework/zip/wide_file_stream.h"
#include "framework/zip/zip_streams.h"
#include "platform/error.h"
#include "platform/text.h"

namespace ledgrove {

namespace {

[[noreturn]] void invalidName()
{
    throw Error(QStringLiteral("Invalid file name"));
}

// Local header offsets and the directory start are 32-bit fields, so a position past 0xFFFFFFFF
// stops the write with an error.
std::uint32_t offset32(QIODevice* out)
{
    const qint64 pos = out->pos();
    if (pos < 0 || pos > 0xFFFFFFFFll) throw Error(QStringLiteral("The zip archive is too large"));
    return static_cast<std::uint32_t>(pos);
}

}  // namespace

// --- TZipEntry ------------------------------------------------------------------

TZipEntry::TZipEntry(std::unique_ptr<TCentralDirectoryFile> cdFile) : FCdFile(std::move(cdFile))
{
    // Writing-side entries start with an empty record that create later replaces, so FCdFile is
    // never null.
    if (!FCdFile) FCdFile = std::make_unique<TCentralDirectoryFile>();
}

TZipEntry::~TZipEntry() = default;

QString TZipEntry::ZipFileName() const
{
    return NormalizeZipName(FCdFile->FileName());
}

int TZipEntry::ParseLocalHeader(QIODevice* inputstream)
{
    auto local = std::make_unique<TLocalFile>();
    // The local header is read at the offset named by the central record; the result, 1 or
    // negative, goes back to TCentralDirectory::Parse.
    const int result = local->Parse(inputstream, FCdFile->LocalFileHeaderOffset());
    FLFile = std::move(local);
    return result;
}

std::unique_ptr<QIODevice> TZipEntry::GetStream(QIODevice* inputstream)
{
    if (FCdFile->IsFolder()) throw Error(QStringLiteral("Can't get the stream for folder"));
    if (!FLFile) throw Error(QStringLiteral("Can't open zip archive"));
    const int method = FCdFile->CompressionMethod();
    // Only stored and deflated data can be read; the window covers CompressedSize bytes from the
    // data offset found by the local header parse, and deflated data is inflated on top of it.
    if (method != cmStored && method != cmDeflated)
        throw Error(QStringLiteral("Unsupported compression method"));
    auto window = std::make_unique<TZipSubStream>(inputstream, FLFile->DataOffset(),
                                                  FLFile->CompressedSize());
    if (method == cmStored) return window;
    return std::make_unique<TZipInflateStream>(std::move(window));
}

void TZipEntry::create(const QString& name, bool isFile, const QDateTime& date, QIODevice* out)
{
    // The offset is taken before the local header is written, so it points at that header's first
    // byte; the central record keeps it for Write.
    const std::uint32_t offset = offset32(out);
    FLFile = std::make_unique<TLocalFile>(name, isFile, date);
    auto cd = std::make_unique<TCentralDirectoryFile>();
    if (isFile)
        cd->CreateFile(name, date, offset);
    else
        cd->CreateFolder(name, date, offset);
    FLFile->Store(out);
    // FCdFile is replaced only after Store succeeds, so a failed header write leaves the entry's
    // earlier record in place.
    FCdFile = std::move(cd);
}

std::unique_ptr<QIODevice> TZipEntry::CreateFile(const QString& filename, const QDateTime& date,
                                                 QIODevice* outputstream)
{
    create(filename, true, date, outputstream);
    return std::make_unique<TZipOutputStream>(outputstream, this);
}

void TZipEntry::CreateFolder(const QString& foldername, const QDateTime& date,
                             QIODevice* outputstream)
{
    create(foldername, false, date, outputstream);
}

// --- TZipEntries ----------------------------------------------------------------

TZipEntries::TZipEntries() = default;
TZipEntries::~TZipEntries() = default;

QString TZipEntries::LookupKey(const QString& name)
{
    // Keys use the normalised name with only ASCII letters folded, so "Dir\A.TXT" and "dir/a.txt"
    // find the same entry.
    return platform::lowerAscii(NormalizeZipName(name));
}

TZipEntry* TZipEntries::GetEntry(int i) const
{
    // Entries are stored under their decimal position, 0 to Count-1, so the range is checked
    // before the lookup.
    if (i < 0 || i >= Count()) return nullptr;
    return static_cast<TZipEntry*>(FIndexItem.GetValue(static_cast<std::uint32_t>(i)));
}

TZipEntry* TZipEntries::GetEntryByName(const QString& name) const
{
    const QString key = LookupKey(name);
    // KeyExists comes first because GetValue gives 0 for a missing key, which is also a valid
    // index.
    if (!FNameIndex.KeyExists(key)) return nullptr;
    return GetEntry(FNameIndex.GetValue(key));
}

std::unique_ptr<QIODevice> TZipEntries::OpenFile(const QString& filename,
                                                 QIODevice* inputstream) const
{
    TZipEntry* e = GetEntryByName(filename);
    return e ? e->GetStream(inputstream) : nullptr;
}

std::uint32_t TZipEntries::GetUncompressedSize(const QString& FileName) const
{
    TZipEntry* e = GetEntryByName(FileName);
    // A missing entry reports 0, the same as an empty one; the size comes from the central record,
    // not the local header.
    return e ? e->CentralDirectoryFile()->UnCompressedSize() : 0;
}

int TZipEntries::Add(std::unique_ptr<TCentralDirectoryFile> item)
{
    return Add(std::make_unique<TZipEntry>(std::move(item)));
}

int TZipEntries::Add(std::unique_ptr<TZipEntry> item)
{
    const int index = Count();
    const QString key = LookupKey(item->FileName());
    // The new index is the current count, so positions stay dense; the object array, built with
    // FreeOnDestroy true, owns the entry from here.
    FIndexItem.SetValue(static_cast<std::uint32_t>(index), item.release());
    // A later entry of the same name wins the name.
    FNameIndex.SetValue(key, index);
    return index;
}

// --- TCentralDirectory ------------------------------------------------------------

int TCentralDirectory::Parse(QIODevice* inputstream)
{
    // Locate also loads the entry count and directory offset the loop below relies on.
    if (FEOCD.Locate(inputstream) < 0) return -1;
    if (!inputstream->seek(FEOCD.OffsetOfStartCD())) return -2;
    // Central records are read back to back from the directory start; each record's Parse leaves
    // the stream at the next one.
    for (int i = 0; i < FEOCD.TotalEntries(); ++i) {
        auto record = std::make_unique<TCentralDirectoryFile>();
        // Any record failure is reported as -2, whatever the record returned.
        if (record->Parse(inputstream) != 1) return -2;
        FZes.Add(std::move(record));
    }
    // Local headers are read only after all central records, since each one moves the stream away
    // from the directory.
    for (int i = 0; i < FZes.Count(); ++i) {
        const int result = FZes.GetEntry(i)->ParseLocalHeader(inputstream);
        if (result != 1) return result;
    }
    return 1;
}

void TCentralDirectory::addEntry(std::unique_ptr<TZipEntry> entry)
{
    FZes.Add(std::move(entry));
    // Keeps the end record's count in step with FZes; the 0xFFFF checks in CreateFolder and
    // CreateFile read this count.
    FEOCD.IncEntries();
}

void TCentralDirectory::CreateFolder(const QString& foldername, const QDateTime& date,
                                     QIODevice* outputstream)
{
    const QString name = NormalizeZipName(foldername);
    // Names are checked after normalisation, so a drive prefix or leading slash is already gone
    // and only names without ".." segments pass.
    if (platform::trim(name).isEmpty() || !IsSafeZipName(name)) invalidName();
    qsizetype start = 0;
    while (start < name.size() && name[start] == QLatin1Char('/')) ++start;
    // Each parent level becomes its own folder entry with a trailing slash: "a/b/c" gives "a/",
    // "a/b/" and "a/b/c/".
    QStringList levels;
    for (qsizetype i = start; i < name.size(); ++i)
        if (name[i] == QLatin1Char('/')) levels.append(name.mid(start, i + 1 - start));
    if (start < name.size() && !name.endsWith(QLatin1Char('/')))
        levels.append(name.mid(start) + QLatin1Char('/'));
    for (const QString& level : levels) {
        // Existing levels are found case-insensitively and skipped, so creating "a/x" and then
        // "A/y" adds no second folder.
        if (FZes.Exists(level)) continue;
        // The entry count is a 16-bit field in the end record.
        if (FEOCD.TotalEntries() == 0xFFFF) throw Error(QStringLiteral("Too many zip entries"));
        auto entry = std::make_unique<TZipEntry>();
        entry->CreateFolder(level, date, outputstream);
        addEntry(std::move(entry));
    }
}

std::unique_ptr<QIODevice> TCentralDirectory::CreateFile(const QString& filename,
                                                         const QDateTime& date,
                                                         QIODevice* outputstream)
{
    const QString name = NormalizeZipName(filename);
    // "/" or "C:\" alone normalise to nothing: no name left to store.
    if (platform::trim(filename).isEmpty() || platform::trim(name).isEmpty() ||
        !IsSafeZipName(name))
        invalidName();
    // A name with a slash gets its parent folders first: "a/b.txt" creates "a/" before the file
    // entry.
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        CreateFolder(name.left(slash + 1), date, outputstream);
        // A name ending in a slash leaves nothing to be the file's own name.
        if (platform::trim(name.mid(slash + 1)).isEmpty()) invalidName();
    }
    // The duplicate check uses the case-folded key, so "A.txt" clashes with "a.txt".
    if (FZes.Exists(name)) throw Error(QStringLiteral("file already exist"));
    if (FEOCD.TotalEntries() == 0xFFFF) throw Error(QStringLiteral("Too many zip entries"));
    auto entry = std::make_unique<TZipEntry>();
    // The local header is written before addEntry, so if that write throws, no entry is added.
    std::unique_ptr<QIODevice> stream = entry->CreateFile(name, date, outputstream);
    addEntry(std::move(entry));
    return stream;
}

void TCentralDirectory::Write(QIODevice* outputstream)
{
    // The directory starts where the last entry's data ended; its size is the byte difference once
    // every record is stored, and both go into the end record written last.
    FEOCD.FOffsetOfStartCD = offset32(outputstream);
    for (int i = 0; i < FZes.Count(); ++i)
        FZes.GetEntry(i)->CentralDirectoryFile()->Store(outputstream);
    FEOCD.FSizeOfCD = offset32(outputstream) - FEOCD.FOffsetOfStartCD;
    FEOCD.Store(outputstream);
}

// --- TZipArchive ----------------------------------------------------------------

TZipArchive::TZipArchive() : Fcd(std::make_unique<TCentralDirectory>()) {}

TZipArchive::~TZipArchive()
{
    try {
        Close();
    } catch (...) {
        // Freeing never throws; Close reports.
    }
}

void TZipArchive::parse()
{
    // The mode is set before parsing, so a failed open still blocks a second OpenArchive on the
    // same object.
    FMode = ArchiveModeOpen;
    const int result = Fcd->Parse(FInputStream);
    if (result != 1) throw Error(QStringLiteral("Can't open zip archive"));
}

void TZipArchive::OpenArchive(const QString& filename)
{
    if (FMode != ArchiveModeNone) throw Error(QStringLiteral("Invalid operation!"));
    // The file is owned through FOwnedStream and lives until Close frees it.
    FOwnedStream = std::make_unique<TWFileStream>(filename, fmOpenRead);
    FInputStream = FOwnedStream.get();
    parse();
}

void TZipArchive::OpenArchive(QIODevice* stream)
{
    if (FMode != ArchiveModeNone) throw Error(QStringLiteral("Invalid operation!"));
    FInputStream = stream;
    parse();
}

std::unique_ptr<QIODevice> TZipArchive::OpenFile(const QString& filename)
{
    // After Close the input stream pointer is cleared, so nothing is returned instead of a stream
    // over a freed device.
    if (FMode != ArchiveModeOpen || FClosed) return nullptr;
    return Fcd->Entries().OpenFile(filename, FInputStream);
}

bool TZipArchive::Exists(const QString& filename) const
{
    return Fcd->Entries().Exists(filename);
}

void TZipArchive::CreateArchive(const QString& filename)
{
    if (FMode != ArchiveModeNone) throw Error(QStringLiteral("Invalid operation!"));
    FOwnedStream = std::make_unique<TWFileStream>(filename, fmCreate);
    FOutputStream = FOwnedStream.get();
    FMode = ArchiveModeCreate;
}

void TZipArchive::CreateArchive(QIODevice* stream)
{
    if (FMode != ArchiveModeNone) throw Error(QStringLiteral("Invalid operation!"));
    FOutputStream = stream;
    FMode = ArchiveModeCreate;
}

// FOpenEntry is a QPointer, so a stream the caller already freed reads as null here and is
// skipped.
void TZipArchive::completeOpenEntry()
{
    // Its data must end before the next header: completing it here also means
    // the stream never touches the entry after the archive is gone.
    if (FOpenEntry) FOpenEntry->close();
    FOpenEntry = nullptr;
}

std::unique_ptr<QIODevice> TZipArchive::CreateFile(const QString& filename)
{
    if (FMode != ArchiveModeCreate || FClosed) throw Error(QStringLiteral("Invalid operation!"));
    completeOpenEntry();
    // Entries are stamped with the local current time, which DosDateTime keeps at 2-second
    // resolution.
    std::unique_ptr<QIODevice> stream =
        Fcd->CreateFile(filename, QDateTime::currentDateTime(), FOutputStream);
    // Only a non-owning QPointer is kept; the caller holds the stream.
    FOpenEntry = stream.get();
    return stream;
}

void TZipArchive::CreateFolder(const QString& foldername)
{
    if (FMode != ArchiveModeCreate || FClosed) throw Error(QStringLiteral("Invalid operation!"));
    completeOpenEntry();
    Fcd->CreateFolder(foldername, QDateTime::currentDateTime(), FOutputStream);
}

void TZipArchive::Close()
{
    // FClosed is set before any work, so a Close that throws is not repeated by the destructor.
    if (FClosed) return;
    FClosed = true;
    if (FMode == ArchiveModeCreate) {
        completeOpenEntry();
        // The central directory is written at the current position, right after the last entry's
        // data.
        Fcd->Write(FOutputStream);
        // Only an owned file is flushed here; a stream passed in by the caller is left to the
        // caller.
        if (auto* file = qobject_cast<QFile*>(FOwnedStream.get())) {
            if (!file->flush())
                throw Error(
                    QStringLiteral("Cannot write the zip archive: %1").arg(file->errorString()));
        }
    }
    // Freeing the owned stream closes the file, and the pointers are cleared so later calls see no
    // stream.
    FOwnedStream.reset();
    FInputStream = nullptr;
    FOutputStream = nullptr;
}

}  // namespace ledgrove
