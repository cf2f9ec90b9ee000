/*
 * Checks how TZipArchive reads archives: ones written by Python's zipfile module as an independent
 * tool, ones written by TZipArchive itself, and both after their bytes are patched in place. The
 * ZipReaderTest fixture writes each Python archive to a new numbered file in its own temporary
 * folder. Damaged bytes are opened through a QBuffer instead, and openError turns the outcome into
 * a message to compare. The cases cover lookup by name, read streams and their bounds, the search
 * for the end record behind a comment, and the Error messages for broken headers and broken entry
 * data. openAndReadEverything drives a brute-force damage run, and the last case pins down
 * NormalizeZipName and IsSafeZipName.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

#include "framework/zip/zip_archive.h"
#include "framework/zip/zip_test_support.h"
#include "platform/error.h"

namespace ledgrove {
namespace {

using test::fileBytes;
using test::runPython;

// Writes entries (name, data, stored?) and an archive comment with Python's
// zipfile module.
const char* kMakeArchive = R"(
import sys, zipfile
out, comment = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile(out, 'w') as z:
    for i in range(3, len(sys.argv), 3):
        name, data, method = sys.argv[i], sys.argv[i+1].encode(), sys.argv[i+2]
        z.writestr(zipfile.ZipInfo(name, (2020, 5, 17, 10, 20, 30)) if method != 'dir' else name,
                   data, compress_type=zipfile.ZIP_STORED if method in ('stored','dir') else zipfile.ZIP_DEFLATED)
    z.comment = b'c' * comment
)";

class ZipReaderTest : public ::testing::Test {
protected:
    // entries is a flat list of triples: name, data and method, where method is "stored",
    // "deflated" or "dir"; comment is the length of an archive comment made of repeated 'c'.
    QString make(const QStringList& entries, int comment = 0)
    {
        // The pre-increment names the files a1.zip, a2.zip and so on, so several archives in one
        // test never overwrite each other.
        const QString path = dir.filePath(QStringLiteral("a%1.zip").arg(++counter));
        // EXPECT rather than ASSERT because this function returns a value; if the script fails,
        // the path stays missing and opening it throws later.
        EXPECT_TRUE(runPython(QString::fromLatin1(kMakeArchive),
                              QStringList{path, QString::number(comment)} + entries));
        return path;
    }
    static QByteArray readEntry(TZipArchive& a, const QString& name)
    {
        std::unique_ptr<QIODevice> s = a.OpenFile(name);
        return s ? s->readAll() : QByteArray("<none>");
    }
    static QString openError(const QByteArray& bytes)
    {
        // QBuffer needs a modifiable byte array, so the const input is copied.
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        TZipArchive a;
        try {
            a.OpenArchive(&buffer);
        } catch (const Error& e) {
            return e.message();
        }
        // Reached only when OpenArchive threw nothing.
        return QStringLiteral("<opened>");
    }

    QTemporaryDir dir;
    int counter = 0;
};

TEST_F(ZipReaderTest, ReadsStoredAndDeflatedEntriesOfAnotherTool)
{
    const QByteArray big =
        QByteArray("0123456789abcdef").repeated(6000);  // one argument stays below 128 KiB
    const QString path =
        make({QStringLiteral("plain.txt"), QStringLiteral("stored data"), QStringLiteral("stored"),
              QStringLiteral("sub/big.txt"), QString::fromLatin1(big), QStringLiteral("deflated"),
              QStringLiteral("folder/"), QString(), QStringLiteral("dir")});
    TZipArchive a;
    a.OpenArchive(path);
    TZipEntries& e = a.ZipEntries();
    // Three entries, in the order they were written.
    ASSERT_EQ(e.Count(), 3);
    EXPECT_EQ(e.GetEntry(0)->FileName(), QStringLiteral("plain.txt"));
    EXPECT_EQ(e.GetEntry(0)->CompressionMethod(), cmStored);
    EXPECT_EQ(e.GetEntry(1)->CompressionMethod(), cmDeflated);
    // An index past the last entry gives nullptr instead of throwing.
    EXPECT_EQ(e.GetEntry(3), nullptr);
    EXPECT_EQ(readEntry(a, QStringLiteral("plain.txt")), QByteArray("stored data"));
    // Upper case and backslashes still find sub/big.txt.
    EXPECT_EQ(readEntry(a, QStringLiteral("SUB\\BIG.TXT")), big);
    EXPECT_EQ(e.GetUncompressedSize(QStringLiteral("sub/big.txt")), std::uint32_t(big.size()));
    // An unknown name reports size 0, the same as an empty entry, so Exists is the way to tell the
    // two apart.
    EXPECT_EQ(e.GetUncompressedSize(QStringLiteral("none")), 0u);
    EXPECT_FALSE(e.Exists(QStringLiteral("none")));
    EXPECT_EQ(a.OpenFile(QStringLiteral("none")), nullptr);
    ASSERT_TRUE(e.GetEntry(2)->IsFolder());
    // A folder has no data, so OpenFile throws here rather than returning nullptr as it does for
    // an unknown name.
    try {
        a.OpenFile(QStringLiteral("folder/"));
        ADD_FAILURE() << "a folder gave a stream";
    } catch (const Error& err) {
        EXPECT_EQ(err.message(), QStringLiteral("Can't get the stream for folder"));
    }

    // Two windows over one archive read in turns.
    std::unique_ptr<QIODevice> s1 = a.OpenFile(QStringLiteral("plain.txt"));
    // The reads below alternate between the two streams, so each must keep its own position in the
    // shared archive.
    std::unique_ptr<QIODevice> s2 = a.OpenFile(QStringLiteral("sub/big.txt"));
    EXPECT_EQ(s1->read(6), QByteArray("stored"));
    EXPECT_EQ(s2->read(4), QByteArray("0123"));
    EXPECT_EQ(s1->readAll(), QByteArray(" data"));
}

// After Close each kind of stream fails in its own way: the stored window reports -1 like any
// QIODevice read error, while the deflating stream throws Error.
TEST_F(ZipReaderTest, StreamsOutlivingTheirArchiveReadNothing)
{
    const QString path =
        make({QStringLiteral("s"), QStringLiteral("stored"), QStringLiteral("stored"),
              QStringLiteral("d"), QStringLiteral("deflated"), QStringLiteral("deflated")});
    std::unique_ptr<QIODevice> stored;
    std::unique_ptr<QIODevice> deflated;
    {
        TZipArchive a;
        a.OpenArchive(path);
        stored = a.OpenFile(QStringLiteral("s"));
        deflated = a.OpenFile(QStringLiteral("d"));
        a.Close();
        // A closed archive gives nullptr for any name.
        EXPECT_EQ(a.OpenFile(QStringLiteral("s")), nullptr) << "closed";
    }
    char byte = 0;
    EXPECT_EQ(stored->read(&byte, 1), -1);
    EXPECT_THROW(deflated->readAll(), Error);
}

TEST_F(ZipReaderTest, StoredWindowSeeksWithinItsBoundsAndIsReadOnly)
{
    TZipArchive a;
    a.OpenArchive(make({QStringLiteral("x"), QStringLiteral("abcdef"), QStringLiteral("stored")}));
    std::unique_ptr<QIODevice> s = a.OpenFile(QStringLiteral("x"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->size(), 6);
    // Seeking to the size, just past the last byte, is allowed; one byte further is not.
    EXPECT_TRUE(s->seek(6));
    EXPECT_TRUE(s->seek(2));
    EXPECT_EQ(s->read(2), QByteArray("cd"));
    struct Case {
        qint64 pos;
        const char* message;
    };
    // A negative position and one past the end give different messages.
    for (const Case& c : {Case{-1, "negative position"}, Case{7, "invalid position"}}) {
        SCOPED_TRACE(c.pos);
        try {
            s->seek(c.pos);
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
    try {
        // The window takes no writes and throws rather than returning -1.
        s->write("z");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unsupported feature"));
    }
}

TEST_F(ZipReaderTest, LookupFoldsAsciiCaseAndSeparatorsOnly)
{
    TZipArchive a;
    a.OpenArchive(
        make({QStringLiteral("Ledgrove.exe"), QStringLiteral("new"), QStringLiteral("deflated"),
              QStringLiteral("dir\\app.exe"), QStringLiteral("app"), QStringLiteral("stored"),
              QString::fromUtf8("\xc3\x84pfel.txt"), QStringLiteral("fruit"),
              QStringLiteral("stored")}));
    EXPECT_EQ(readEntry(a, QStringLiteral("LEDGROVE.EXE")), QByteArray("new"));
    EXPECT_EQ(readEntry(a, QStringLiteral("dir/app.exe")), QByteArray("app"));
    EXPECT_EQ(readEntry(a, QStringLiteral("DIR\\APP.EXE")), QByteArray("app"));
    // A drive prefix is dropped when the name is normalised, as the ZipNames case for
    // C:\Temp\a.exe shows.
    EXPECT_EQ(readEntry(a, QStringLiteral("C:\\dir\\app.exe")), QByteArray("app"));
    EXPECT_EQ(readEntry(a, QString::fromUtf8("\xc3\x84pfel.txt")), QByteArray("fruit"));
    // The two UTF-8 names differ only in the case of a non-ASCII letter, which the lookup does not
    // fold.
    EXPECT_EQ(a.OpenFile(QString::fromUtf8("\xc3\xa4pfel.txt")), nullptr);
    EXPECT_TRUE(a.Exists(QStringLiteral("ledgrove.exe")));
}

TEST_F(ZipReaderTest, LaterEntryOfTheSameNameWinsTheName)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        TZipArchive w;
        w.CreateArchive(&buffer);
        w.CreateFile(QStringLiteral("one.txt"))->write("first");
        w.CreateFile(QStringLiteral("two.txt"))->write("second");
        w.Close();
    }
    // Renaming two.txt to one.txt in both headers gives a duplicate.
    bytes.replace("two.txt", "one.txt");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TZipArchive a;
    a.OpenArchive(&buffer);
    ASSERT_EQ(a.ZipEntries().Count(), 2);
    // Lookup by name lands on the later entry.
    EXPECT_EQ(readEntry(a, QStringLiteral("ONE.TXT")), QByteArray("second"));
    // The earlier entry can still be reached by index, reading through the same device.
    EXPECT_EQ(a.ZipEntries().GetEntry(0)->GetStream(&buffer)->readAll(), QByteArray("first"));
}

TEST_F(ZipReaderTest, EndRecordIsFoundBehindCommentsOfEveryLength)
{
    // 236 puts the signature across the first window's start; 300 into the
    // second window; 65535 at the very start of the searched area.
    for (int comment : {0, 233, 234, 235, 236, 237, 300, 65535}) {
        SCOPED_TRACE(comment);
        TZipArchive a;
        a.OpenArchive(
            make({QStringLiteral("f"), QStringLiteral("x"), QStringLiteral("stored")}, comment));
        EXPECT_EQ(readEntry(a, QStringLiteral("f")), QByteArray("x"));
    }
}

TEST_F(ZipReaderTest, DamagedArchivesFailClearly)
{
    const QByteArray good =
        fileBytes(make({QStringLiteral("f.txt"), QStringLiteral("hello"), QStringLiteral("stored"),
                        QStringLiteral("g.txt"), QStringLiteral("hello hello hello"),
                        QStringLiteral("deflated")}));
    // The end record is searched for from the back; the first central record, that of f.txt, from
    // the front.
    const qsizetype eocd = good.lastIndexOf("PK\x05\x06");
    const qsizetype cd = good.indexOf("PK\x01\x02");
    ASSERT_GT(eocd, 0);
    ASSERT_GT(cd, 0);
    // Every damage case below expects this same message.
    const QString cant = QStringLiteral("Can't open zip archive");

    struct Case {
        const char* what;
        std::function<QByteArray()> bytes;
        QString message;
    };
    const std::vector<Case> cases = {
        {"empty file", [] { return QByteArray(); }, cant},
        {"only an end record", [] { return QByteArray("PK\x05\x06", 4) + QByteArray(18, 0); },
         cant},
        {"cut before the end record", [&] { return good.left(eocd + 10); }, cant},
        {"cut inside the data", [&] { return good.left(40) + good.mid(cd); }, cant},
        {"directory offset past the end",
         [&] {
             QByteArray b = good;
             // Offset 16 of the end record is where the central directory starts; this points far
             // past the data.
             test::put32(b, eocd + 16, 0x7FFFFFF0);
             return b;
         },
         cant},
        {"local header offset past the end",
         [&] {
             QByteArray b = good;
             // Offset 42 of the first central record is the local header offset of f.txt.
             test::put32(b, cd + 42, 0x7FFFFFF0);
             return b;
         },
         cant},
        {"data size past the end",
         [&] {
             QByteArray b = good;
             // Offset 18 of the first local header is the compressed size of f.txt.
             test::put32(b, 18, 0xFFFFFFF0);
             return b;
         },
         cant},
        {"directory record without signature",
         [&] {
             QByteArray b = good;
             // Breaks the second half of the central record's signature.
             b[cd + 2] = 'X';
             return b;
         },
         cant},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(openError(c.bytes()), c.message);
    }
    // The unpatched bytes open, so each refusal above comes from its patch.
    EXPECT_EQ(openError(good), QStringLiteral("<opened>"));

    TZipArchive missing;
    try {
        // A file that cannot be opened gives its own message, which names the path.
        missing.OpenArchive(dir.filePath(QStringLiteral("missing.zip")));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("Cannot open file %1").arg(dir.filePath(QStringLiteral("missing.zip"))));
    }
}

TEST_F(ZipReaderTest, NamesThatWouldLeaveAFolderAreKeptAsLookupKeys)
{
    // Reading never turns a name into a path, so such entries open and are
    // found by their stored name; IsSafeZipName tells an extractor apart.
    QByteArray bytes =
        fileBytes(make({QStringLiteral("f.txt"), QStringLiteral("hello"), QStringLiteral("stored"),
                        QStringLiteral("g.txt"), QStringLiteral("up"), QStringLiteral("stored"),
                        QStringLiteral("h.txt"), QStringLiteral("abs"), QStringLiteral("stored")}));
    // The same-length replacements keep offsets valid; one name climbs to a parent and the other
    // starts with two slashes.
    bytes.replace("g.txt", "../gg");
    bytes.replace("h.txt", "//etc");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TZipArchive a;
    a.OpenArchive(&buffer);
    ASSERT_EQ(a.ZipEntries().Count(), 3);
    EXPECT_EQ(readEntry(a, QStringLiteral("../gg")), QByteArray("up"));
    EXPECT_EQ(readEntry(a, QStringLiteral("//etc")), QByteArray("abs"));
    EXPECT_FALSE(IsSafeZipName(a.ZipEntries().GetEntry(1)->ZipFileName()));
    EXPECT_FALSE(IsSafeZipName(a.ZipEntries().GetEntry(2)->ZipFileName()));
    EXPECT_TRUE(IsSafeZipName(a.ZipEntries().GetEntry(0)->ZipFileName()));
}

TEST_F(ZipReaderTest, BadEntryDataFailsOnReading)
{
    QByteArray bytes = fileBytes(make(
        {QStringLiteral("s"), QStringLiteral("stored"), QStringLiteral("stored"),
         QStringLiteral("d"), QStringLiteral("deflated deflated"), QStringLiteral("deflated")}));
    QByteArray descriptorLike = bytes;
    // Sizes only in a trailing descriptor: the local header says 0.
    const qsizetype second = descriptorLike.indexOf("PK\x03\x04", 4);
    // Offset 18 of a local header is the compressed size. Only the local headers lose it while the
    // central records keep the real sizes, and the stored entry then reads as empty, so reading
    // follows the local header.
    test::put32(descriptorLike, 18, 0);
    test::put32(descriptorLike, second + 18, 0);
    QBuffer buffer(&descriptorLike);
    buffer.open(QIODevice::ReadOnly);
    TZipArchive a;
    a.OpenArchive(&buffer);
    EXPECT_EQ(readEntry(a, QStringLiteral("s")), QByteArray());
    EXPECT_THROW(readEntry(a, QStringLiteral("d")), Error);

    // Garbage where deflate data should be.
    QByteArray corrupt = bytes;
    // The data of d starts after the 30-byte local header and its one-byte name; overwriting its
    // first two bytes breaks the deflate stream.
    const qsizetype data = second + 30 + 1;
    corrupt[data] = static_cast<char>(0xFF);
    corrupt[data + 1] = static_cast<char>(0xFF);
    QBuffer cb(&corrupt);
    cb.open(QIODevice::ReadOnly);
    TZipArchive c;
    c.OpenArchive(&cb);
    EXPECT_THROW(readEntry(c, QStringLiteral("d")), Error);

    // A method that cannot be read.
    QByteArray bzip = bytes;
    const qsizetype cd = bzip.indexOf("PK\x01\x02");
    // Offset 10 of the first central record is the method of s; 12 is bzip2 in the zip format,
    // which the reader refuses.
    bzip[cd + 10] = 12;
    QBuffer bb(&bzip);
    bb.open(QIODevice::ReadOnly);
    TZipArchive b;
    b.OpenArchive(&bb);
    try {
        // Opening the archive succeeded; the method is checked only when the entry is opened.
        b.OpenFile(QStringLiteral("s"));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unsupported compression method"));
    }
}

// Opens the bytes and reads every entry; anything but a clean result or an
// Error is a fault (ASan and the time limit catch the rest).
void openAndReadEverything(const QByteArray& bytes)
{
    // Copied so that the QBuffer holds a modifiable array.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TZipArchive a;
    try {
        a.OpenArchive(&buffer);
    } catch (const Error&) {
        // An archive that fails to open is an accepted outcome.
        return;
    }
    for (int i = 0; i < a.ZipEntries().Count(); ++i) {
        TZipEntry* e = a.ZipEntries().GetEntry(i);
        try {
            std::unique_ptr<QIODevice> s = e->GetStream(&buffer);
            // Reads in 4096-byte pieces until a read gives nothing.
            while (!s->read(4096).isEmpty()) {
            }
        } catch (const Error&) {
        }
        // Also runs the size lookup by name for every entry.
        a.ZipEntries().GetUncompressedSize(e->FileName());
    }
}

// Each byte of a small archive is set in turn to three values, and the archive is also cut at
// every length; each variant must either open and read or throw Error.
TEST(ZipDamage, EveryByteFlippedAndEveryCutFailsCleanly)
{
    QByteArray good;
    {
        QBuffer out(&good);
        out.open(QIODevice::ReadWrite);
        TZipArchive w;
        w.CreateArchive(&out);
        w.CreateFile(QStringLiteral("dir/a.txt"))->write(QByteArray("abcabcabc").repeated(40));
        w.CreateFile(QStringLiteral("b.bin"))->write("xyz");
        w.Close();
    }
    ASSERT_GT(good.size(), 100);
    for (qsizetype at = 0; at < good.size(); ++at) {
        SCOPED_TRACE(at);
        // A high byte, zero, and the largest ASCII value.
        for (const char value : {'\xFF', '\x00', '\x7F'}) {
            QByteArray b = good;
            b[at] = value;
            openAndReadEverything(b);
        }
        openAndReadEverything(good.left(at));
    }
}

TEST(ZipNames, Normalize)
{
    struct Case {
        const char* in;
        const char* out;
        bool safe;
    };
    // Backslashes become slashes and one leading drive or slash is dropped; ".." as a whole
    // segment makes a name unsafe, ".." inside a segment does not, and a leading slash left over
    // after the drop also makes it unsafe.
    const Case cases[] = {
        {"C:\\Temp\\a.exe", "Temp/a.exe", true},
        {"/dir/x", "dir/x", true},
        {"//x", "/x", false},
        {"a/../../b", "a/../../b", false},
        {"..\\x", "../x", false},
        {"a..b/c", "a..b/c", true},
        {":/x", ":/x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const QString n = NormalizeZipName(QString::fromLatin1(c.in));
        EXPECT_EQ(n, QString::fromLatin1(c.out));
        EXPECT_EQ(IsSafeZipName(n), c.safe);
    }
}

}  // namespace
}  // namespace ledgrove
