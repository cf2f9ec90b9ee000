#include "platform/atomic_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "platform/error.h"
#include "support/child_process.h"
#include "support/device_node.h"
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

    // The null and full devices, as nodes of the test's own.
    const QString null = dir.filePath(QStringLiteral("null"));
    const QString full = dir.filePath(QStringLiteral("full"));
    if (!test::makeDevice(dir.filePath(QStringLiteral("null-device")), test::Device::Null) ||
        !test::makeDevice(dir.filePath(QStringLiteral("full-device")), test::Device::Full))
        GTEST_SKIP() << "no device nodes here";
    ASSERT_EQ(::symlink("null-device", QFile::encodeName(null).constData()), 0);
    ASSERT_EQ(::symlink("full-device", QFile::encodeName(full).constData()), 0);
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
        EXPECT_EQ(typeOf(link + QStringLiteral("-device")), mode_t(S_IFCHR));
    }
}

// `>> log.txt` with a link to /dev/stdout as the output: the file the
// descriptor has open takes the data where the descriptor stands, after
// what it held.
TEST(AtomicFile, AnOutputReachedThroughAnOwnDescriptorIsWrittenThere)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log.txt"));
    writeFileAtomically(log, "earlier\n");
    const int fd = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const QByteArray number = QByteArray::number(fd);
    // What /dev/stdout is to descriptor 1, a link of the test's own is to `fd`.
    const QString stdoutLike = dir.filePath(QStringLiteral("stdout"));
    ASSERT_EQ(::symlink("/proc/self/fd/" + number, QFile::encodeName(stdoutLike).constData()), 0);
    const struct {
        const char* name;
        QByteArray target;
    } links[] = {
        {"fd.csv", "/dev/fd/" + number},
        {"proc.csv", "/proc/self/fd/" + number},
        {"stdout.csv", "stdout"},
    };
    QByteArray expected = "earlier\n";
    for (const auto& l : links) {
        SCOPED_TRACE(l.name);
        const QString link = dir.filePath(QString::fromLatin1(l.name));
        ASSERT_EQ(::symlink(l.target.constData(), QFile::encodeName(link).constData()), 0);
        writeFileAtomically(link, QByteArray(l.name) + '\n');
        expected += QByteArray(l.name) + '\n';
        EXPECT_EQ(contents(log), expected);
        EXPECT_EQ(typeOf(link), mode_t(S_IFLNK));
    }
    // The descriptor stays open and in place for its owner.
    EXPECT_EQ(::write(fd, "last\n", 5), 5);
    ::close(fd);
    EXPECT_EQ(contents(log), expected + "last\n");
    EXPECT_EQ(typeOf(log), mode_t(S_IFREG));
}

TEST(AtomicFile, AReplacedFileKeepsItsModeBits)
{
    QTemporaryDir dir;
    for (const mode_t mode : {0444, 0640, 0600, 0755}) {
        SCOPED_TRACE(QString::number(mode, 8).toStdString());
        // Only root may replace a file it can't write.
        if (!(mode & S_IWUSR) && ::geteuid() != 0) continue;
        const QString path = dir.filePath(QStringLiteral("out-%1.csv").arg(mode, 0, 8));
        writeFileAtomically(path, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        writeFileAtomically(path, "new");
        EXPECT_EQ(contents(path), QByteArray("new"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
}

// The system's words, as every other program gives them, for the file
// named.
TEST(AtomicFile, AFailureGivesTheSystemsReason)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder.csv"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        QString path;
        int error;
    } cases[] = {
        {folder, EISDIR},
        {dir.filePath(QStringLiteral("missing/out.csv")), ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        try {
            AtomicFile f(c.path);
            ADD_FAILURE() << "opened";
        } catch (const FileWriteError& e) {
            // In the language of the messages ("Is a directory").
            EXPECT_EQ(e.reason(), qt_error_string(c.error));
            EXPECT_TRUE(e.message().contains(c.path)) << e.message().toStdString();
        }
    }

    // A read-only file, written by a user other than root (root may write
    // any file), in a child that can become one.
    const QString readOnly = dir.filePath(QStringLiteral("ro.csv"));
    writeFileAtomically(readOnly, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const long status = test::resultFromChild([&]() -> long {
        if (::geteuid() == 0 && ::setuid(65534) != 0) return 2;
        try {
            writeFileAtomically(readOnly, "new");
            return 3;
        } catch (const FileWriteError& e) {
            return e.reason() == qt_error_string(EACCES) ? 0 : 1;
        }
    });
    if (status == 2) GTEST_SKIP() << "no other user here";
    EXPECT_EQ(status, 0) << "1: another reason; 3: written";
    EXPECT_EQ(contents(readOnly), QByteArray("old"));
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) st.st_ino = 0;
    return st;
}

// Runs `work` in a child as a user other than root where this process is
// root (root writes whatever the modes say), else as this user. 99: the
// child could not become another user.
template <class Work>
long asOtherUser(Work work)
{
    return test::resultFromChild([&]() -> long {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            return 99;
        return work();
    });
}

// What writing `path` gave in the child: 0 written, else the error's reason.
long writeAndTell(const QString& path, QString* reason)
{
    try {
        writeFileAtomically(path, "new data");
        return 0;
    } catch (const FileWriteError& e) {
        // The reasons told apart here are the system's for these errnos.
        for (const int error : {EACCES, EPERM, EROFS, ENOENT})
            if (e.reason() == qt_error_string(error)) return error;
        *reason = e.reason();
        return -1;
    }
}

// A file the user may write, in a folder the user may not: no file can be
// made beside it, so it is written where it stands, as a plain write writes
// it. Only a file that refuses the user itself is "Permission denied".
TEST(AtomicFile, AFileInAFolderTheUserMayNotWriteIsWrittenInPlace)
{
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const bool root = ::geteuid() == 0;
    const struct {
        const char* name;
        mode_t mode;  // 0: no such file
        long result;  // 0 written, else the errno
    } cases[] = {
        {"writable.csv", 0644, 0},
        {"shared.csv", 0666, 0},
        {"read-only.csv", 0444, EACCES},
        {"new.csv", 0, EACCES},
    };
    for (const auto& c : cases) {
        if (c.mode == 0) continue;
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.name);
        writeFileAtomically(path, "old data, longer than the new");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
        // The user's own file.
        if (root) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        }
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.name);
        const struct stat before = statOf(path);
        QString other;
        const long result = asOtherUser([&] { return writeAndTell(path, &other); });
        if (result == 99) GTEST_SKIP() << "no other user here";
        EXPECT_EQ(result, c.result) << other.toStdString();
        if (c.mode == 0) {
            EXPECT_FALSE(QFile::exists(path));
            continue;
        }
        EXPECT_EQ(contents(path), c.result == 0 ? QByteArray("new data")
                                                : QByteArray("old data, longer than the new"));
        const struct stat after = statOf(path);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3) << "a file left over";
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

// Root replacing a file of another user: the new file is that user's, with
// the old mode, so a 0640 file stays readable to its owner and group.
TEST(AtomicFile, AReplacedFileKeepsItsOwnerAndGroup)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes files of another user";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    writeFileAtomically(path, "old");
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const struct stat before = statOf(path);
    writeFileAtomically(path, "new");
    EXPECT_EQ(contents(path), QByteArray("new"));
    const struct stat after = statOf(path);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not written in place";
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// A user who may write another user's file but may not give a new file
// that owner: replacing it would take it over, so it is written in place
// and keeps its owner.
TEST(AtomicFile, AFileWhoseOwnerANewFileCannotTakeIsWrittenInPlace)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString path = dir.filePath(QStringLiteral("shared.csv"));
    writeFileAtomically(path, "old data, longer than the new");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    const struct stat before = statOf(path);
    QString other;
    const long result = asOtherUser([&] { return writeAndTell(path, &other); });
    if (result == 99) GTEST_SKIP() << "no other user here";
    EXPECT_EQ(result, 0) << other.toStdString();
    EXPECT_EQ(contents(path), QByteArray("new data"));
    const struct stat after = statOf(path);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "a file left over";
}

}  // namespace
}  // namespace ledgrove::platform
