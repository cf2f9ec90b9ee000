/*
 * Tests TStorage, a per-file settings store that keeps single values in a "main" section and
 * writes each change to disk at once. It also tests the global app and maker stores that
 * InitStorages sets up and FreeStorages releases. Typed reads fall back to the caller's default on
 * missing or unparsable text. Floats and dates follow the active format settings. A string list is
 * stored as a count in main plus numbered items in a "main_<name>" section. InitStorages places
 * each store either in a maker subfolder or at a legacy file in the base folder.
 */
#include "framework/settings/settings_helper.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/settings/file_bytes.h"
#include "platform/dates.h"
#include "platform/error.h"
#include "platform/folders.h"
#include "platform/format_settings.h"
#include "support/qt_printers.h"

namespace ledgrove {
namespace {

using test::readAll;

void writeAll(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(test::writeAll(path, bytes));
}

// Each test gets a store bound to a not-yet-existing file in a temporary folder. Teardown also
// frees the global stores.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override { storage.AssignFile(path); }
    void TearDown() override { FreeStorages(); }

    // Pins US English number and date forms for every test unless a test nests its own. As the
    // first member it is built before the store and destroyed after it.
    platform::ScopedFormatSettings pin{platform::FormatSettings::usEnglish()};
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Ledgrove.ini"));
    // Declared last, so it is destroyed before the temporary folder is removed.
    TStorage storage;
};

// With no file assigned, reads give their defaults, writes are dropped, and nothing throws.
TEST(Storage, WithoutAFile)
{
    TStorage s;
    EXPECT_EQ(s.FileName(), QString());
    EXPECT_EQ(s.ReadString(QStringLiteral("a"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(s.ReadInteger(QStringLiteral("a"), 7), 7);
    EXPECT_TRUE(s.ReadBoolean(QStringLiteral("a"), true));
    EXPECT_EQ(s.ReadFloat(QStringLiteral("a"), 1.5), 1.5);
    EXPECT_EQ(s.ReadDate(QStringLiteral("a"), 45000), 45000);
    s.WriteString(QStringLiteral("a"), QStringLiteral("lost"));
    s.WriteStringList(QStringLiteral("l"), {QStringLiteral("x")});
    s.DeleteValue(QStringLiteral("a"));
    s.Flush();
    s.Reload();  // no file name: nothing happens
    EXPECT_FALSE(s.ValueStored(QStringLiteral("a")));
    QStringList keep{QStringLiteral("kept")};
    // Without a file the list is left untouched. With a file but no stored list it would be
    // emptied, as StringLists shows.
    s.ReadStringList(QStringLiteral("l"), keep);
    EXPECT_EQ(keep, QStringList{QStringLiteral("kept")});
    EXPECT_EQ(s.FileName(), QString());
}

TEST_F(StorageTest, EveryWriteIsOnDiskAtOnce)
{
    EXPECT_FALSE(QFile::exists(path));  // assigning alone writes nothing
    storage.WriteString(QStringLiteral("language"), QStringLiteral("de"));
    // The first write creates the file with its main section.
    EXPECT_EQ(readAll(path), QByteArray("[main]\nlanguage=de\n"));
    storage.WriteInteger(QStringLiteral("formtop"), -12);
    EXPECT_TRUE(readAll(path).contains("formtop=-12\n"));
    storage.WriteBoolean(QStringLiteral("OpenAfterSave"), false);
    EXPECT_TRUE(readAll(path).contains("OpenAfterSave=0\n"));
    // The key is matched without regard to case and leaves the disk at once.
    storage.DeleteValue(QStringLiteral("FORMTOP"));
    EXPECT_FALSE(readAll(path).contains("formtop"));
    EXPECT_EQ(storage.FileName(), path);
    // The file's folder, with a trailing slash.
    EXPECT_EQ(storage.StorageFolder(), dir.path() + u'/');
}

TEST_F(StorageTest, TypedValues)
{
    storage.WriteBoolean(QStringLiteral("b"), true);
    // Written as an expression because the literal 2147483648 does not fit in int.
    storage.WriteInteger(QStringLiteral("i"), -2147483647 - 1);
    storage.WriteFloat(QStringLiteral("f"), 1234.5);
    storage.WriteDate(QStringLiteral("d"), platform::encodeDate(2024, 3, 5));
    storage.WriteString(QStringLiteral("s"), QStringLiteral(",0.00;-,0.00"));
    // An empty string is a stored value, so its read below gives "" and not the default.
    storage.WriteString(QStringLiteral("e"), QString());

    // A second store on the same file proves the values reached the disk.
    TStorage back;
    back.AssignFile(path);
    EXPECT_TRUE(back.ReadBoolean(QStringLiteral("b"), false));
    EXPECT_EQ(back.ReadInteger(QStringLiteral("i"), 0), -2147483647 - 1);
    EXPECT_EQ(back.ReadFloat(QStringLiteral("f"), 0), 1234.5);
    EXPECT_EQ(back.ReadDate(QStringLiteral("d"), 0), platform::encodeDate(2024, 3, 5));
    EXPECT_EQ(back.ReadString(QStringLiteral("s"), QString()), QStringLiteral(",0.00;-,0.00"));
    EXPECT_EQ(back.ReadString(QStringLiteral("e"), QStringLiteral("def")), QString());
    EXPECT_EQ(back.ReadString(QStringLiteral("missing"), QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_TRUE(readAll(path).contains("f=1234.5\n"));
    // US English dates are month/day/year: 5 March 2024 is written "3/5/2024".
    EXPECT_TRUE(readAll(path).contains("d=3/5/2024\n"));
}

TEST_F(StorageTest, ReadsFromHandWrittenFile)
{
    // Hand-written text: an uppercase section name, hex forms, and values that do not parse.
    writeAll(path,
             "[MAIN]\n"
             "Hex=$1F\n"
             "hex2=0x10\n"
             "bad=12abc\n"
             "yes=2\n"
             "no=0\n"
             "float=nonsense\n"
             "date=31/31/2024\n"
             "Quoted=\"  a  \"\n");
    storage.Reload();
    // "$1F" reads as 31 and "0x10" as 16, while "12abc" keeps the default 5.
    EXPECT_EQ(storage.ReadInteger(QStringLiteral("hex"), 0), 31);
    EXPECT_EQ(storage.ReadInteger(QStringLiteral("HEX2"), 0), 16);
    EXPECT_EQ(storage.ReadInteger(QStringLiteral("bad"), 5), 5);
    // The nonzero "2" is true. "12abc" is no integer, so the default stays.
    EXPECT_TRUE(storage.ReadBoolean(QStringLiteral("yes"), false));
    EXPECT_FALSE(storage.ReadBoolean(QStringLiteral("no"), true));
    EXPECT_TRUE(storage.ReadBoolean(QStringLiteral("bad"), true));
    EXPECT_EQ(storage.ReadFloat(QStringLiteral("float"), 2.5), 2.5);
    // There is no month 31, so the default 7 is returned.
    EXPECT_EQ(storage.ReadDate(QStringLiteral("date"), 7), 7);
    EXPECT_EQ(storage.ReadString(QStringLiteral("quoted"), QString()), QStringLiteral("  a  "));
    // ValueStored ignores case.
    EXPECT_TRUE(storage.ValueStored(QStringLiteral("Quoted")));
    EXPECT_TRUE(storage.ValueStored(QStringLiteral("quoted")));
}

TEST_F(StorageTest, FloatsAndDatesFollowTheLocale)
{
    // German settings replace the pinned ones for this test only: decimal comma and
    // day.month.year.
    platform::ScopedFormatSettings german(
        platform::FormatSettings::fromLocale(QLocale(QStringLiteral("de_DE"))));
    storage.WriteFloat(QStringLiteral("f"), -0.25);
    storage.WriteDate(QStringLiteral("d"), platform::encodeDate(2024, 12, 24));
    EXPECT_TRUE(readAll(path).contains("f=-0,25\n"));
    EXPECT_TRUE(readAll(path).contains("d=24.12.2024\n"));
    EXPECT_EQ(storage.ReadFloat(QStringLiteral("f"), 0), -0.25);
    EXPECT_EQ(storage.ReadDate(QStringLiteral("d"), 0), platform::encodeDate(2024, 12, 24));
}

TEST_F(StorageTest, StringLists)
{
    const QStringList formats = {QStringLiteral("0.00;-0.00"), QStringLiteral(",0.00;-,0.00"),
                                 QStringLiteral("#.00;-#.00"), QStringLiteral("")};
    // The count goes into main; items go into "main_CurrencyFormatList" under keys 0 upward, the
    // empty item included.
    storage.WriteStringList(QStringLiteral("CurrencyFormatList"), formats);
    EXPECT_EQ(readAll(path), QByteArray("[main]\n"
                                        "CurrencyFormatList=4\n"
                                        "[main_CurrencyFormatList]\n"
                                        "0=0.00;-0.00\n"
                                        "1=,0.00;-,0.00\n"
                                        "2=#.00;-#.00\n"
                                        "3=\n"));
    // Reading replaces the whole list, so "old" is gone.
    QStringList back{QStringLiteral("old")};
    storage.ReadStringList(QStringLiteral("currencyformatlist"), back);
    EXPECT_EQ(back, formats);

    // A shorter list leaves no stale items.
    storage.WriteStringList(QStringLiteral("CurrencyFormatList"), {QStringLiteral("0;-0")});
    // Items above the new count are removed from disk.
    EXPECT_FALSE(readAll(path).contains("1="));
    storage.ReadStringList(QStringLiteral("CurrencyFormatList"), back);
    EXPECT_EQ(back, QStringList{QStringLiteral("0;-0")});

    // An empty list is the absence of the key and of its section.
    storage.WriteStringList(QStringLiteral("CurrencyFormatList"), {});
    EXPECT_FALSE(storage.ValueStored(QStringLiteral("CurrencyFormatList")));
    // The key and the list section are both gone; the main header stays.
    EXPECT_EQ(readAll(path), QByteArray("[main]\n"));
    storage.ReadStringList(QStringLiteral("CurrencyFormatList"), back);
    EXPECT_TRUE(back.isEmpty());
}

TEST_F(StorageTest, ListCountBeyondItemsGivesEmptyItems)
{
    // The count says 3 but item 1 is missing, so it reads as empty. Item 2 loses its quotes. A
    // count of -2 gives an empty list.
    writeAll(path, "[main]\nDateFormatList=3\n[main_DateFormatList]\n0=YYYY-MM-DD\n2=\"x\"\n");
    storage.Reload();
    QStringList l;
    storage.ReadStringList(QStringLiteral("DateFormatList"), l);
    EXPECT_EQ(l, QStringList({QStringLiteral("YYYY-MM-DD"), QString(), QStringLiteral("x")}));
    writeAll(path, "[main]\nDateFormatList=-2\n");
    storage.Reload();
    l = QStringList{QStringLiteral("y")};
    storage.ReadStringList(QStringLiteral("DateFormatList"), l);
    EXPECT_TRUE(l.isEmpty());
}

TEST_F(StorageTest, ReassignAndReload)
{
    storage.WriteString(QStringLiteral("a"), QStringLiteral("1"));
    const QString other = dir.filePath(QStringLiteral("other.ini"));
    // Reassigning switches files: the new file has no "a", and going back finds it again.
    storage.AssignFile(other);
    EXPECT_EQ(storage.ReadString(QStringLiteral("a"), QStringLiteral("none")),
              QStringLiteral("none"));
    storage.AssignFile(path);
    EXPECT_EQ(storage.ReadString(QStringLiteral("a"), QString()), QStringLiteral("1"));
    writeAll(path, "[main]\na=2\n");
    // Reload picks up a change written to the file from outside.
    storage.Reload();
    EXPECT_EQ(storage.ReadString(QStringLiteral("a"), QString()), QStringLiteral("2"));
}

TEST_F(StorageTest, WriteFailureRaises)
{
    TStorage s;
    // Reads in the missing folder give defaults. Because every write goes straight to disk, the
    // first write throws.
    s.AssignFile(dir.filePath(QStringLiteral("missing/folder/x.ini")));
    EXPECT_EQ(s.ReadString(QStringLiteral("a"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_THROW(s.WriteString(QStringLiteral("a"), QStringLiteral("1")), Error);
}

class InitStoragesTest : public ::testing::Test {
protected:
    // The app and maker stores are global, so each test must free them.
    void TearDown() override { FreeStorages(); }
    QTemporaryDir base;
};

TEST_F(InitStoragesTest, FreshBaseUsesTheMakerFolder)
{
    // A fresh base gets a maker subfolder at once, and both store files are placed inside it.
    InitStorages(QStringLiteral("Ledgrove"), base.path());
    const QString folder = base.path() + QStringLiteral("/Vorlith/");
    EXPECT_TRUE(platform::directoryExists(folder));
    EXPECT_EQ(GetAppStorage().FileName(), folder + QStringLiteral("Ledgrove.ini"));
    EXPECT_EQ(GetCompanyStorage().FileName(), folder + QStringLiteral("vorlith.ini"));
    EXPECT_EQ(GetCompanyStorage().StorageFolder(), folder);
    // Nothing is written until a value is.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("Ledgrove.ini")));
    GetAppStorage().WriteString(QStringLiteral("language"), QStringLiteral("de"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("Ledgrove.ini")));
}

TEST_F(InitStoragesTest, LegacyPlaceIsKeptIndependently)
{
    // An app file already in the base keeps the app store there. The maker store is still placed
    // in the subfolder, since each place is chosen on its own. The trailing slash passed here is
    // not doubled in the file name.
    writeAll(base.filePath(QStringLiteral("Ledgrove.ini")), "[main]\nlanguage=fr\n");
    InitStorages(QStringLiteral("Ledgrove"), base.path() + u'/');
    EXPECT_EQ(GetAppStorage().FileName(), base.path() + QStringLiteral("/Ledgrove.ini"));
    EXPECT_EQ(GetAppStorage().ReadString(QStringLiteral("language"), QString()),
              QStringLiteral("fr"));
    EXPECT_EQ(GetCompanyStorage().FileName(), base.path() + QStringLiteral("/Vorlith/vorlith.ini"));
    EXPECT_TRUE(platform::directoryExists(base.path() + QStringLiteral("/Vorlith")));
}

TEST_F(InitStoragesTest, LegacyMakerFile)
{
    // Even an empty maker file in the base keeps the maker store there, while the app store moves
    // into the subfolder.
    writeAll(base.filePath(QStringLiteral("vorlith.ini")), "");
    InitStorages(QStringLiteral("Ledgrove"), base.path());
    EXPECT_EQ(GetCompanyStorage().FileName(), base.path() + QStringLiteral("/vorlith.ini"));
    EXPECT_EQ(GetAppStorage().FileName(), base.path() + QStringLiteral("/Vorlith/Ledgrove.ini"));
}

TEST_F(InitStoragesTest, ProgramEndAfterAFailedWriteFreesBothStores)
{
    InitStorages(QStringLiteral("Ledgrove"), base.path());
    // Points the global app store into a missing folder so the next write fails.
    GetAppStorage().AssignFile(base.filePath(QStringLiteral("missing/Ledgrove.ini")));
    EXPECT_THROW(GetAppStorage().WriteString(QStringLiteral("a"), QStringLiteral("1")), Error);
    // The unsaved change fails once more at the end; that is no reason to
    // stop there or to leave the maker-wide store behind.
    EXPECT_NO_THROW(FreeStorages());
    // Both global stores lose their file names.
    EXPECT_EQ(GetAppStorage().FileName(), QString());
    EXPECT_EQ(GetCompanyStorage().FileName(), QString());
}

TEST_F(InitStoragesTest, DefaultBaseIsTheConfigHome)
{
    // The test main points XDG_CONFIG_HOME into a scratch folder.
    EXPECT_EQ(GetAppStorage().ReadString(QStringLiteral("x"), QStringLiteral("before")),
              QStringLiteral("before"));
    InitStorages(QStringLiteral("Ledgrove"));
    EXPECT_EQ(GetAppStorage().FileName(),
              platform::appDataFolder() + QStringLiteral("Vorlith/Ledgrove.ini"));
    // FreeStorages unbinds the global app store from its file.
    FreeStorages();
    EXPECT_EQ(GetAppStorage().FileName(), QString());
}

}  // namespace
}  // namespace ledgrove
