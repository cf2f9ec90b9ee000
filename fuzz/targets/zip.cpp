/*
 * Fuzzes the zip reader and the setup extractor. readEntries opens the bytes from a buffer, finds
 * each entry again by its own name, and reads each non-folder entry through its stream up to 8 MB;
 * a thrown Error is accepted. A stored entry must not yield more than its compressed size. The
 * same bytes are then written to a file, and ExtractSetupExecutable must produce update.exe with
 * the size the archive records, or leave no such file.
 */
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "framework/zip/setup_unzip.h"
#include "framework/zip/zip_archive.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "platform/error.h"

namespace ledgrove::fuzz {

namespace {

// Reads every entry of the archive through its stream.
void readEntries(QBuffer& buffer)
{
    TZipArchive zip;
    try {
        zip.OpenArchive(&buffer);
    } catch (const Error&) {
        return;
    }
    TZipEntries& entries = zip.ZipEntries();
    for (int i = 0; i < entries.Count(); ++i) {
        TZipEntry* entry = entries.GetEntry(i);
        FUZZ_CHECK(entry != nullptr);
        FUZZ_CHECK(entries.GetEntryByName(entry->FileName()) != nullptr);
        if (entry->IsFolder()) continue;
        try {
            const std::unique_ptr<QIODevice> stream = entry->GetStream(&buffer);
            FUZZ_CHECK(stream != nullptr);
            qint64 total = 0;
            char chunk[4096];
            // Deflated data may expand a thousandfold; a few MB say enough.
            while (total < (qint64(8) << 20)) {
                const qint64 n = stream->read(chunk, sizeof chunk);
                if (n <= 0) break;
                total += n;
            }
            // Method 0 is stored data, copied without expansion, so it can't yield more bytes than
            // its compressed size.
            if ((entry->CompressionMethod() & 0xFF) == 0 && entry->LocalFile())
                FUZZ_CHECK(total <= entry->LocalFile()->CompressedSize());
        } catch (const Error&) {
        }
    }
}

// Reopens the archive from the same buffer; it is only reached after an extraction that succeeded.
std::uint32_t recordedSize(QBuffer& buffer, const QString& name)
{
    TZipArchive zip;
    zip.OpenArchive(&buffer);
    return zip.ZipEntries().GetUncompressedSize(name);
}

}  // namespace

int fuzzZip(const std::uint8_t* data, std::size_t size)
{
    // One directory for the whole process; both files are rewritten or removed each run.
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    readEntries(buffer);

    // The extraction gives the executable with exactly its recorded size, or
    // nothing and no file left behind.
    const QString archive = dir.filePath(QStringLiteral("update.zip"));
    const QString target = dir.filePath(QStringLiteral("update.exe"));
    {
        QFile f(archive);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Removing the previous run's output makes the "nothing left behind" check look at this run
    // alone.
    QFile::remove(target);
    const QString written = ExtractSetupExecutable(archive);
    if (written.isEmpty()) {
        FUZZ_CHECK(!QFile::exists(target));
    } else {
        FUZZ_CHECK(written == target);
        FUZZ_CHECK(QFileInfo(target).size() == recordedSize(buffer, QStringLiteral("update.exe")));
    }
    return 0;
}

}  // namespace ledgrove::fuzz
