/*
 * Checks the writing side of TZipArchive and TCentralDirectory: the bytes of an empty archive, a
 * round trip through the reader and through Python's zipfile, and refusal of bad names, duplicates
 * and calls made out of order. It also checks that an entry still open is completed when the next
 * one starts or the archive is freed. One case reads each header field at its offset, and
 * FullDevice acts as a disk that fills up, to show how a failed write is reported. errorOf turns a
 * thrown Error into its message, so expected failures compare as strings.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QTemporaryDir>

#include "framework/zip/zip_archive.h"
#include "framework/zip/zip_test_support.h"
#include "platform/error.h"

namespace ledgrove {
namespace {

using test::fileBytes;
using test::get32;

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.message();
    }
    // "<no error>" makes a missing throw show up as a mismatched message.
    return QStringLiteral("<no error>");
}

TEST(ZipWriter, EmptyArchiveIsTheEndRecordAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.zip"));
    {
        TZipArchive a;
        a.CreateArchive(path);
    }
    const QByteArray b = fileBytes(path);
    // 22 bytes is the end record alone, with every count and offset zero.
    ASSERT_EQ(b.size(), 22);
    EXPECT_TRUE(b.startsWith("PK\x05\x06"));
    EXPECT_EQ(b.mid(4), QByteArray(18, 0));
    TZipArchive r;
    // The reader refuses the writer's own empty archive.
    EXPECT_EQ(errorOf([&] { r.OpenArchive(path); }), QStringLiteral("Can't open zip archive"));
}

TEST(ZipWriter, RoundTripThroughOurReaderAndAnotherTool)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("round.zip"));
    QByteArray big;
    // The bytes repeat every 251 positions, because 7919 and 251 share no factor.
    for (unsigned i = 0; i < 300000; ++i) big.append(static_cast<char>((i * 7919u) % 251u));
    {
        TZipArchive a;
        a.CreateArchive(path);
        std::unique_ptr<QIODevice> s = a.CreateFile(QStringLiteral("readme.txt"));
        s->write("hello ");
        s->write("zip");
        // 6 + 3 bytes written so far.
        EXPECT_EQ(s->size(), 9);
        EXPECT_TRUE(s->seek(9));  // where it is: allowed
        // The stream only appends, so moving elsewhere and reading both throw.
        EXPECT_EQ(errorOf([&] { s->seek(0); }), QStringLiteral("Unsupported feature"));
        EXPECT_EQ(errorOf([&] { s->read(1); }), QStringLiteral("Read: Unsupported feature"));
        s->close();
        s.reset();
        // Backslashes become slashes, and the folders dir/ and dir/sub/ get entries of their own
        // before the file.
        a.CreateFile(QStringLiteral("dir\\sub\\f.txt"))->write(big);
        // Created and released with no data written.
        a.CreateFile(QStringLiteral("empty.txt")).reset();
        a.CreateFolder(QStringLiteral("dir/other"));
        a.Close();
    }

    TZipArchive r;
    r.OpenArchive(path);
    // Each folder appears once, before its first content, so dir/other/ adds only itself.
    const QStringList expected = {QStringLiteral("readme.txt"), QStringLiteral("dir/"),
                                  QStringLiteral("dir/sub/"),   QStringLiteral("dir/sub/f.txt"),
                                  QStringLiteral("empty.txt"),  QStringLiteral("dir/other/")};
    ASSERT_EQ(r.ZipEntries().Count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        TZipEntry* e = r.ZipEntries().GetEntry(i);
        EXPECT_EQ(e->FileName(), expected[i]);
        EXPECT_EQ(e->IsFolder(), expected[i].endsWith(QLatin1Char('/')));
        // Files are deflated and folders are stored.
        EXPECT_EQ(e->CompressionMethod(), e->IsFolder() ? cmStored : cmDeflated);
    }
    EXPECT_EQ(r.OpenFile(QStringLiteral("readme.txt"))->readAll(), QByteArray("hello zip"));
    EXPECT_EQ(r.OpenFile(QStringLiteral("DIR/SUB/F.TXT"))->readAll(), big);

    // An entry nobody wrote to: CRC and size 0, an empty deflate stream.
    TCentralDirectoryFile* empty = r.ZipEntries().GetEntry(4)->CentralDirectoryFile();
    EXPECT_EQ(empty->FCrc32, 0u);
    EXPECT_EQ(empty->FUnCompressedSize, 0u);
    // 2 bytes is the smallest complete deflate stream, a single empty final block.
    EXPECT_EQ(empty->FCompressedSize, 2u);
    // 32 marks a file; folders get 16, as HeaderFieldsAsWritten checks.
    EXPECT_EQ(empty->FExternalFileAttributes, 32u);
    EXPECT_EQ(r.OpenFile(QStringLiteral("empty.txt"))->readAll(), QByteArray());

    // The local headers carry the final CRC and sizes too; another tool
    // checks every CRC and reads the names.
    const QByteArray bytes = fileBytes(path);
    // Offset 14 of the first local header is its CRC and offset 22 its uncompressed size, so the
    // local header holds values known only after the data was written.
    EXPECT_EQ(get32(bytes, 14), r.ZipEntries().GetEntry(0)->CentralDirectoryFile()->FCrc32);
    EXPECT_EQ(get32(bytes, 22), 9u);
    EXPECT_TRUE(test::runPython(QStringLiteral(R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
assert z.namelist() == ['readme.txt', 'dir/', 'dir/sub/', 'dir/sub/f.txt', 'empty.txt', 'dir/other/'], z.namelist()
assert z.read('readme.txt') == b'hello zip'
assert len(z.read('dir/sub/f.txt')) == 300000
)"),
                                {path}));
}

TEST(ZipWriter, RefusesBadNamesDuplicatesAndWrongModes)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    TZipArchive a;
    // Before CreateArchive, creating anything throws.
    EXPECT_EQ(errorOf([&] { a.CreateFile(QStringLiteral("x")); }),
              QStringLiteral("Invalid operation!"));
    EXPECT_EQ(errorOf([&] { a.CreateFolder(QStringLiteral("x")); }),
              QStringLiteral("Invalid operation!"));
    a.CreateArchive(&buffer);
    a.CreateFile(QStringLiteral("f.txt")).reset();

    struct Case {
        const char* name;
        const char* message;
    };
    // Refused are names that are blank, that end in a slash, that repeat f.txt up to ASCII case or
    // a leading slash, that climb above the root, or that are only a root or a drive.
    const Case cases[] = {
        {"", "Invalid file name"},
        {" \t ", "Invalid file name"},
        {"new/", "Invalid file name"},
        {"F.TXT", "file already exist"},
        {"/f.txt", "file already exist"},
        {"../up.txt", "Invalid file name"},
        {"a/../../up.txt", "Invalid file name"},
        {"/", "Invalid file name"},
        {"C:\\", "Invalid file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { a.CreateFile(QString::fromLatin1(c.name)); }),
                  QString::fromLatin1(c.message));
    }
    // The folder of a refused "new/" stays.
    EXPECT_TRUE(a.ZipEntries().Exists(QStringLiteral("new/")));
    // No entry named up.txt was made from the refused ../up.txt.
    EXPECT_FALSE(a.ZipEntries().Exists(QStringLiteral("up.txt")));
    a.Close();
    // A closed archive takes no new entries.
    EXPECT_EQ(errorOf([&] { a.CreateFile(QStringLiteral("late.txt")); }),
              QStringLiteral("Invalid operation!"));

    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TZipArchive r;
    r.OpenArchive(&in);
    // Only f.txt and the folder new/ were written.
    EXPECT_EQ(r.ZipEntries().Count(), 2);
}

TEST(ZipWriter, AnEntryStillOpenIsCompletedBeforeTheNextOneAndTheEnd)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    std::unique_ptr<QIODevice> first;
    std::unique_ptr<QIODevice> second;
    {
        TZipArchive a;
        a.CreateArchive(&buffer);
        first = a.CreateFile(QStringLiteral("first.txt"));
        first->write("one");
        second = a.CreateFile(QStringLiteral("second.txt"));  // first still held
        // Creating the second entry completed the first and closed its stream.
        EXPECT_FALSE(first->isOpen());
        EXPECT_EQ(first->write("lost"), -1) << "a completed entry takes no more data";
        second->write("two");
        // The archive is freed while the caller still holds both streams.
    }
    // The archive is gone by now, and the read-back below finds both entries intact after the
    // streams are freed.
    first.reset();
    second.reset();

    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TZipArchive r;
    r.OpenArchive(&in);
    ASSERT_EQ(r.ZipEntries().Count(), 2);
    EXPECT_EQ(r.OpenFile(QStringLiteral("first.txt"))->readAll(), QByteArray("one"));
    EXPECT_EQ(r.OpenFile(QStringLiteral("second.txt"))->readAll(), QByteArray("two"));
    EXPECT_EQ(r.ZipEntries().GetUncompressedSize(QStringLiteral("second.txt")), 3u);
}

TEST(ZipWriter, HeaderFieldsAsWritten)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    const QDateTime date(QDate(2020, 5, 17), QTime(10, 20, 31));
    {
        TCentralDirectory cd;
        // TCentralDirectory is driven directly: CreateFile takes the date and the device, and
        // Write then appends the central records and the end record.
        std::unique_ptr<QIODevice> s = cd.CreateFile(QStringLiteral("d\\f.txt"), date, &buffer);
        s->write("hi");
        s.reset();
        cd.Write(&buffer);
    }
    // CRC-32 of "hi", seeded with 0 as zlib's crc32 expects for a fresh sum.
    const auto crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>("hi"), 2));
    // Folder "d/" first (30 + 2 bytes), then "d/f.txt" with its deflated data.
    const qsizetype file = 32;
    // The compressed size is read back because it depends on the deflater.
    const quint32 csize = get32(bytes, file + 18);
    // The folder's header is 32 bytes, then the file's header of 30 bytes, its 7 name bytes and
    // the data.
    const qsizetype cd = file + 30 + 7 + csize;
    // The folder's central record is 46 bytes plus "d/".
    const qsizetype cdFile = cd + 46 + 2;
    // The file's central record is 46 bytes plus "d/f.txt".
    const qsizetype end = cdFile + 46 + 7;
    ASSERT_EQ(bytes.size(), end + 22);
    // DOS time is hour << 11 | minute << 5 | second / 2, in two-second units, so 31 seconds is
    // stored as 15.
    const quint32 dosTime = (10u << 11) | (20u << 5) | 15u;
    // DOS date counts years from 1980, giving 40 here, then month << 5 and the day.
    const quint32 dosDate = (40u << 9) | (5u << 5) | 17u;
    auto get16 = [&](qsizetype at) {
        return quint32(static_cast<unsigned char>(bytes[at])) |
               quint32(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    struct Field {
        const char* what;
        qsizetype at;
        int size;
        quint32 value;
    };
    const Field fields[] = {
        {"folder signature", 0, 4, 0x04034B50},
        {"folder version", 4, 2, 20},
        {"folder flags", 6, 2, 0},
        {"folder method", 8, 2, 0},
        {"folder time and date", 10, 4, (dosDate << 16) | dosTime},
        {"folder crc and sizes", 14, 4, 0},
        {"folder uncompressed", 22, 4, 0},
        {"folder name length", 26, 2, 2},
        {"folder extra length", 28, 2, 0},
        {"file method", file + 8, 2, 8},
        {"file crc", file + 14, 4, crc},
        {"file uncompressed", file + 22, 4, 2},
        {"file name length", file + 26, 2, 7},
        {"cd signature", cd, 4, 0x02014B50},
        {"cd made by", cd + 4, 2, 20},
        {"cd needed", cd + 6, 2, 20},
        {"cd folder method", cd + 10, 2, 0},
        {"cd folder time", cd + 12, 4, (dosDate << 16) | dosTime},
        {"cd folder extra and comment", cd + 30, 4, 0},
        {"cd folder disk and internal", cd + 34, 4, 0},
        {"cd folder attributes", cd + 38, 4, 16},
        {"cd folder offset", cd + 42, 4, 0},
        {"cd file method", cdFile + 10, 2, 8},
        {"cd file crc", cdFile + 16, 4, crc},
        {"cd file compressed", cdFile + 20, 4, csize},
        {"cd file uncompressed", cdFile + 24, 4, 2},
        {"cd file attributes", cdFile + 38, 4, 32},
        {"cd file offset", cdFile + 42, 4, quint32(file)},
        {"end signature", end, 4, 0x06054B50},
        {"end disks", end + 4, 4, 0},
        {"end entries on disk", end + 8, 2, 2},
        {"end total entries", end + 10, 2, 2},
        {"end cd size", end + 12, 4, quint32(end - cd)},
        {"end cd offset", end + 16, 4, quint32(cd)},
        {"end comment length", end + 20, 2, 0},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(f.size == 2 ? get16(f.at) : get32(bytes, f.at), f.value);
    }
    // The folder name taken from d\f.txt uses a forward slash.
    EXPECT_EQ(bytes.mid(30, 2), QByteArray("d/"));
    EXPECT_EQ(bytes.mid(file + 30, 7), QByteArray("d/f.txt"));
}

// A device that refuses every byte beyond `limit`, like a full disk.
class FullDevice : public QBuffer {
public:
    // Opens itself read-write, so it can be passed straight to CreateArchive.
    explicit FullDevice(qint64 limit) : limit_(limit) { open(QIODevice::ReadWrite); }
    void setLimit(qint64 limit) { limit_ = limit; }

protected:
    qint64 writeData(const char* data, qint64 len) override
    {
        // A write that would end past limit_ is refused whole, with nothing partial: at position
        // 35 with limit 40, a 10-byte write gives -1.
        if (pos() + len > limit_) {
            setErrorString(QStringLiteral("disk full"));
            return -1;
        }
        return QBuffer::writeData(data, len);
    }

private:
    qint64 limit_;
};

TEST(ZipWriter, AFailedWriteIsReportedAndTheStreamLeavesTheArchiveAlone)
{
    FullDevice device(40);  // room for the local header of "f.txt" only
    std::unique_ptr<QIODevice> s;
    {
        TZipArchive a;
        a.CreateArchive(&device);
        s = a.CreateFile(QStringLiteral("f.txt"));
        s->write("hello");  // still inside the deflater
        // Close flushes the deflater, and that write fails; the device's error text ends the
        // message.
        EXPECT_EQ(errorOf([&] { a.Close(); }),
                  QStringLiteral("Cannot write the zip archive: disk full"));
    }
    device.setLimit(1 << 20);  // room again: a second attempt would now write
    s.reset();                 // after the archive: must not touch it again
    // 35 bytes is the 30-byte local header plus "f.txt": only the header reached the device, and
    // freeing the stream added nothing.
    EXPECT_EQ(device.size(), 35);
}

TEST(ZipWriter, ArchiveFileThatCannotBeCreated)
{
    TZipArchive a;
    const QString path = QStringLiteral("/nonexistent-folder/x.zip");
    // The folder does not exist, so the file cannot be created, and the path appears in the
    // message.
    EXPECT_EQ(errorOf([&] { a.CreateArchive(path); }),
              QStringLiteral("Cannot create file %1").arg(path));
}

}  // namespace
}  // namespace ledgrove
