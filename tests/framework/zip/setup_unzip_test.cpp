#include "framework/zip/setup_unzip.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/zip/zip_archive.h"
#include "framework/zip/zip_test_support.h"

namespace ledgrove {
namespace {

void makeArchive(const QString& path, const QString& entry, const QByteArray& data)
{
    TZipArchive a;
    a.CreateArchive(path);
    if (!entry.isEmpty()) a.CreateFile(entry)->write(data);
}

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
             test::put32(b, cd + 24, 100000);
             test::writeBytes(p, b);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString zip = dir.filePath(QStringLiteral("Ledgrove.zip"));
        QFile::remove(zip);
        c.make(zip);
        EXPECT_EQ(ExtractSetupExecutable(zip), QString());
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Ledgrove.exe"))));
    }
}

}  // namespace
}  // namespace ledgrove
