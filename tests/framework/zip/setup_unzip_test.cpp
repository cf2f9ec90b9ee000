/*
 * Checks ExtractSetupExecutable. It takes the path of a zip archive and returns the path of an
 * executable it writes beside that archive, or an empty string when the archive offers nothing
 * usable. Archives come from TZipArchive, or from zipOfDeflatedEntry, which lays out a one-entry
 * archive by hand around the raw deflate stream that deflatedZeros makes. Each case checks both
 * the returned path and the folder afterwards, because a refused archive must leave no executable
 * behind. Hostile names are made by patching the written bytes with same-length replacements,
 * which keeps every recorded offset valid.
 */
#include "framework/zip/setup_unzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "framework/zip/zip_archive.h"
#include "framework/zip/zip_test_support.h"

namespace ledgrove {
namespace {

// Appends the low 16 bits of v in little-endian order, the order zip header fields use; higher
// bits are dropped, so 0x12345 appends 0x45 then 0x23.
void append16(QByteArray& b, quint32 v)
{
    b.append(static_cast<char>(v & 0xFF)).append(static_cast<char>((v >> 8) & 0xFF));
}

void append32(QByteArray& b, quint32 v)
{
    // Writing the low half first keeps the whole value little-endian: 2 << 20 (0x00200000) becomes
    // 00 00 20 00.
    append16(b, v & 0xFFFF);
    append16(b, v >> 16);
}

// One deflated entry, its sizes as given, written byte by byte.
QByteArray zipOfDeflatedEntry(const QByteArray& name, const QByteArray& deflated,
                              quint32 uncompressedSize)
{
    QByteArray b("PK\x03\x04");
    // Local header: version needed 20, no flags, method 8 (deflate).
    for (quint32 v : {20u, 0u, 8u}) append16(b, v);
    append32(b, 0);  // time and date
    append32(b, 0);  // CRC-32, not checked by the extraction
    append32(b, quint32(deflated.size()));
    append32(b, uncompressedSize);
    append16(b, quint32(name.size()));
    append16(b, 0);
    b += name + deflated;
    // Taken before the central record is appended, so it equals the 30 header bytes plus the name
    // plus the data, which is where the end record must point.
    const quint32 cdOffset = quint32(b.size());
    b += "PK\x01\x02";
    for (quint32 v : {20u, 20u, 0u, 8u}) append16(b, v);
    append32(b, 0);
    append32(b, 0);
    append32(b, quint32(deflated.size()));
    append32(b, uncompressedSize);
    append16(b, quint32(name.size()));
    for (int i = 0; i < 4; ++i) append16(b, 0);
    append32(b, 0);  // attributes
    append32(b, 0);  // local header offset
    b += name;
    const quint32 cdSize = quint32(b.size()) - cdOffset;
    b += "PK\x05\x06";
    for (quint32 v : {0u, 0u, 1u, 1u}) append16(b, v);
    append32(b, cdSize);
    append32(b, cdOffset);
    append16(b, 0);
    return b;
}

// Raw deflate data of `mebibytes` MiB of zero bytes, made in a moment: one
// fully flushed MiB refers to nothing before it, so it can simply repeat.
QByteArray deflatedZeros(int mebibytes)
{
    z_stream z{};
    // Level 1 with windowBits -15 gives raw deflate without the zlib header or trailer, the form a
    // zip entry holds. The check is EXPECT rather than ASSERT because gtest's ASSERT macros only
    // work in functions returning void.
    EXPECT_EQ(deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray zeros(1 << 20, 0);
    QByteArray piece(1 << 20, 0);
    z.next_in = reinterpret_cast<Bytef*>(zeros.data());
    z.avail_in = uInt(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(piece.data());
    z.avail_out = uInt(piece.size());
    EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
    // avail_out is the room left unused in piece, so this keeps only the bytes produced.
    piece.truncate(piece.size() - z.avail_out);
    QByteArray last(64, 0);
    z.next_out = reinterpret_cast<Bytef*>(last.data());
    z.avail_out = uInt(last.size());
    // No input remains, so finishing adds only the closing block; Z_STREAM_END confirms it fit in
    // 64 bytes.
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    last.truncate(last.size() - z.avail_out);
    deflateEnd(&z);
    // deflatedZeros(2) gives piece, piece, last, which inflates to 2 MiB of zeros.
    return piece.repeated(mebibytes) + last;
}

// Writes an archive with one entry, or with no entry when entry is empty; the archive is finished
// when a goes out of scope, with no explicit Close.
void makeArchive(const QString& path, const QString& entry, const QByteArray& data)
{
    TZipArchive a;
    a.CreateArchive(path);
    // The returned stream is a temporary that is freed at the end of this statement, and that
    // completes the entry.
    if (!entry.isEmpty()) a.CreateFile(entry)->write(data);
}

// The entry is stored as LEDGROVE.EXE yet is found and written as Ledgrove.exe, so the lookup
// ignores ASCII case and the output name does not come from the archive.
TEST(ExtractSetupExecutable, WritesTheMatchingEntryBesideTheArchive)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("Ledgrove.zip"));
    makeArchive(zip, QStringLiteral("LEDGROVE.EXE"), QByteArray("new program").repeated(10000));
    const QString exe = ExtractSetupExecutable(zip);
    EXPECT_EQ(exe, dir.filePath(QStringLiteral("Ledgrove.exe")));
    EXPECT_EQ(test::fileBytes(exe), QByteArray("new program").repeated(10000));
    EXPECT_EQ(QFile::permissions(exe) & (QFileDevice::ReadOther | QFileDevice::ReadGroup |
                                         QFileDevice::ExeOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST(ExtractSetupExecutable, NamesInTheArchiveNeverChooseWhereToWrite)
{
    QTemporaryDir dir;
    const QString inner = dir.filePath(QStringLiteral("in"));
    ASSERT_TRUE(QDir().mkpath(inner));
    const QString zip = inner + QStringLiteral("/Ledgrove.zip");
    struct Case {
        const char* what;
        bool withGoodEntry;
    };
    for (const Case& c : {Case{"only a parent-folder entry", false}, Case{"both", true}}) {
        SCOPED_TRACE(c.what);
        {
            TZipArchive a;
            a.CreateArchive(zip);
            a.CreateFile(QStringLiteral("ab/Ledgrove.exe"))->write("evil");
            if (c.withGoodEntry) a.CreateFile(QStringLiteral("Ledgrove.exe"))->write("good");
        }
        QByteArray b = test::fileBytes(zip);
        // replace changes every occurrence, so both the local header and the central header carry
        // ../Ledgrove.exe, which points from in/ to its parent.
        b.replace("ab/", "../");
        test::writeBytes(zip, b);
        const QString exe = ExtractSetupExecutable(zip);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Ledgrove.exe"))));
        if (c.withGoodEntry) {
            EXPECT_EQ(exe, inner + QStringLiteral("/Ledgrove.exe"));
            EXPECT_EQ(test::fileBytes(exe), QByteArray("good"));
        } else {
            EXPECT_EQ(exe, QString());
        }
        QFile::remove(inner + QStringLiteral("/Ledgrove.exe"));
    }
}

TEST(ExtractSetupExecutable, UnusableArchivesGiveNothingAndLeaveNoFile)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"no such entry",
         [](const QString& p) { makeArchive(p, QStringLiteral("other.exe"), "x"); }},
        {"not an archive", [](const QString& p) { test::writeBytes(p, "just text, no zip"); }},
        {"missing archive", [](const QString&) {}},
        {"entry shorter than recorded",
         [](const QString& p) {
             makeArchive(p, QStringLiteral("Ledgrove.exe"), "short");
             QByteArray b = test::fileBytes(p);
             const qsizetype cd = b.indexOf("PK\x01\x02");
             // Offset 24 of the central record is the uncompressed size; claiming 100000 bytes for
             // an entry that inflates to 5 makes the extraction come up short.
             test::put32(b, cd + 24, 100000);
             test::writeBytes(p, b);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString zip = dir.filePath(QStringLiteral("Ledgrove.zip"));
        // Removes the previous case's archive, so the missing-archive case really finds no file.
        QFile::remove(zip);
        c.make(zip);
        EXPECT_EQ(ExtractSetupExecutable(zip), QString());
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Ledgrove.exe"))));
    }
}

TEST(ExtractSetupExecutable, RefusesAnEntryLargerThanTheDownloadLimit)
{
    // 257 MiB of zeros pack into a few hundred KiB: the size alone decides.
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("Ledgrove.zip"));
    // 257 << 20 is 269484032, which still fits in the 32-bit size field.
    const quint32 size = 257u << 20;
    test::writeBytes(zip, zipOfDeflatedEntry("Ledgrove.exe", deflatedZeros(257), size));
    EXPECT_EQ(ExtractSetupExecutable(zip), QString());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Ledgrove.exe"))));

    // Up to the limit the same kind of entry is written whole.
    test::writeBytes(zip, zipOfDeflatedEntry("Ledgrove.exe", deflatedZeros(2), 2u << 20));
    const QString exe = ExtractSetupExecutable(zip);
    ASSERT_FALSE(exe.isEmpty());
    EXPECT_EQ(QFileInfo(exe).size(), 2 << 20);
}

}  // namespace
}  // namespace ledgrove
