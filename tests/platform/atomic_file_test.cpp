#include "platform/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

mode_t typeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

TEST(AtomicFile, PipesAndDevicesAreWrittenInPlaceNotReplaced)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Held open for reading and writing, so the write finds a reader and
    // what it sent waits in the pipe.
    const int held = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(held, 0);
    writeFileAtomically(pipe, "through the pipe");
    char buffer[64] = {};
    const ssize_t n = ::read(held, buffer, sizeof buffer);
    ::close(held);
    EXPECT_EQ(QByteArray(buffer, int(qMax<ssize_t>(n, 0))), QByteArray("through the pipe"));
    EXPECT_EQ(typeOf(pipe), mode_t(S_IFIFO));

    const QString null = dir.filePath(QStringLiteral("null"));
    const QString full = dir.filePath(QStringLiteral("full"));
    ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(null).constData()), 0);
    ASSERT_EQ(::symlink("/dev/full", QFile::encodeName(full).constData()), 0);
    writeFileAtomically(null, "gone");
    try {
        writeFileAtomically(full, "no room");
        ADD_FAILURE() << "a full device took the data";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.reason(), QStringLiteral("No space left on device"));
        EXPECT_TRUE(e.message().contains(full)) << e.message().toStdString();
    }
    for (const QString& link : {null, full}) {
        EXPECT_EQ(typeOf(link), mode_t(S_IFLNK));
        EXPECT_EQ(typeOf(QFile::symLinkTarget(link)), mode_t(S_IFCHR));
    }
}

}  // namespace
}  // namespace ledgrove::platform
