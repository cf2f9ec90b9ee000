#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/error.h"
#include "support/qt_printers.h"

namespace ledgrove::platform {
namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(AtomicFile, WritesAndReplaces)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    writeFileAtomically(path, "first");
    EXPECT_EQ(contents(path), QByteArray("first"));
    writeFileAtomically(path, "second");
    EXPECT_EQ(contents(path), QByteArray("second"));
}

TEST(AtomicFile, UncommittedLeavesOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    writeFileAtomically(path, "old");
    {
        AtomicFile f(path);
        f.write("new data");
        f.write("!", 1);
        EXPECT_EQ(f.size(), 9);
        EXPECT_EQ(f.path(), path);
    }
    EXPECT_EQ(contents(path), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"out.txt"}));
}

TEST(AtomicFile, StreamingCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.bin"));
    AtomicFile f(path);
    f.write(QByteArray("ab"));
    f.write("cd", 2);
    f.commit();
    EXPECT_EQ(contents(path), QByteArray("abcd"));
    EXPECT_THROW(f.write("x", 1), Error);
}

TEST(AtomicFile, FailuresRaise)
{
    QTemporaryDir dir;
    EXPECT_THROW(writeFileAtomically(dir.filePath(QStringLiteral("no/such/folder/f.txt")), "x"),
                 Error);
    try {
        writeFileAtomically(dir.filePath(QStringLiteral("no/f.txt")), "x");
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no/f.txt")));
    }
}

}  // namespace
}  // namespace ledgrove::platform
