/*
 * Tests for the path helpers, the standard folders and the folder and file checks. Splitting a
 * path keeps the trailing separator on the folder part and takes the extension from the last dot
 * of the name. The standard folders are checked against the scratch folder that the test main sets
 * up.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/qt_printers.h"
#include "support/test_env.h"

namespace ledgrove::platform {
namespace {

TEST(Folders, PathPieces)
{
    // Only a dot in the last path piece starts an extension, so "/a.b/c" has none, and "c.tar.gz"
    // gives only ".gz". A lone trailing dot is itself the extension, which changeFileExt then
    // replaces. A path that ends in a separator has an empty name, and the new extension is simply
    // appended.
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
        const char* changed;
    } cases[] = {
        {"/a/b/c.txt", "/a/b/", "c.txt", ".txt", "/a/b/c.csv"},
        {"c.tar.gz", "", "c.tar.gz", ".gz", "c.tar.csv"},
        {"/a.b/c", "/a.b/", "c", "", "/a.b/c.csv"},
        {"/a/", "/a/", "", "", "/a/.csv"},
        {"name.", "", "name.", ".", "name.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString p = QString::fromUtf8(c.path);
        EXPECT_EQ(extractFilePath(p), QString::fromUtf8(c.folder));
        EXPECT_EQ(extractFileName(p), QString::fromUtf8(c.name));
        EXPECT_EQ(extractFileExt(p), QString::fromUtf8(c.ext));
        EXPECT_EQ(changeFileExt(p, QStringLiteral(".csv")), QString::fromUtf8(c.changed));
    }
    EXPECT_EQ(includeTrailingSeparator(QStringLiteral("/a")), QStringLiteral("/a/"));
    EXPECT_EQ(includeTrailingSeparator(QStringLiteral("/a/")), QStringLiteral("/a/"));
    // An empty path becomes the root separator.
    EXPECT_EQ(includeTrailingSeparator(QString()), QStringLiteral("/"));
    EXPECT_EQ(excludeTrailingSeparator(QStringLiteral("/a/")), QStringLiteral("/a"));
    // The root keeps its separator, so removing it never leaves an empty path.
    EXPECT_EQ(excludeTrailingSeparator(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(Folders, StandardFoldersFollowTheEnvironment)
{
    // The test main points HOME and XDG_* into a scratch folder.
    const QString scratch = test::scratchDir();
    ASSERT_FALSE(scratch.isEmpty());
    // Folder results end in a separator, which lets callers append file names directly.
    EXPECT_EQ(appDataFolder(), scratch + QStringLiteral("/config/"));
    EXPECT_EQ(documentsFolder(), scratch + QStringLiteral("/Documents/"));
    EXPECT_TRUE(tempFolder().endsWith(u'/'));
    EXPECT_TRUE(fileExists(executablePath()));
    EXPECT_TRUE(executableFolder().endsWith(u'/'));
    EXPECT_TRUE(executablePath().startsWith(executableFolder()));
}

TEST(Folders, CreateAndTest)
{
    QTemporaryDir tmp;
    const QString deep = tmp.path() + QStringLiteral("/x/y/z");
    EXPECT_FALSE(directoryExists(deep));
    // forceDirectories creates every missing level of the path in one call.
    EXPECT_TRUE(forceDirectories(deep));
    EXPECT_TRUE(directoryExists(deep));
    // fileExists is false for a folder, just as directoryExists is false for a file below.
    EXPECT_FALSE(fileExists(deep));
    // An empty path cannot be created.
    EXPECT_FALSE(forceDirectories(QString()));
    const QString file = deep + QStringLiteral("/f.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(fileExists(file));
    EXPECT_FALSE(directoryExists(file));
    const QString link = tmp.path() + QStringLiteral("/link.txt");
    // A symbolic link to a regular file counts as an existing file.
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_TRUE(fileExists(link));
    EXPECT_FALSE(fileExists(QString()));
}

}  // namespace
}  // namespace ledgrove::platform
