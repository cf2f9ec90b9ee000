#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/file_failure.h"

namespace ledgrove::platform {

namespace {

// An existing target, followed through links, that is neither a regular
// file nor a folder.
bool isSpecialFile(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) &&
           !S_ISDIR(st.st_mode);
}

QByteArray canonicalFolder(const QByteArray& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.constData(), resolved) ? QByteArray(resolved) : QByteArray();
}

// The descriptor of this process that `path` reaches through its links
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N), or -1. Such an entry is a link
// to the file the descriptor has open, so only the folder it sits in tells
// it apart; opening the file anew would start at its beginning and lose
// what an appending caller (`>> log.txt`) had there.
int ownDescriptorBehind(const QString& path)
{
    const QByteArray fdFolders[] = {canonicalFolder("/proc/self/fd"),
                                    canonicalFolder("/proc/thread-self/fd")};
    QByteArray p = QFile::encodeName(path);
    for (int hop = 0; hop < 40 && !p.isEmpty(); ++hop) {
        const qsizetype slash = p.lastIndexOf('/');
        const QByteArray folder = canonicalFolder(slash < 0    ? QByteArray(".")
                                                  : slash == 0 ? "/"
                                                               : p.left(slash));
        if (folder.isEmpty()) return -1;
        bool number = false;
        const int fd = p.mid(slash + 1).toInt(&number);
        for (const QByteArray& fdFolder : fdFolders)
            if (number && fd >= 0 && !fdFolder.isEmpty() && folder == fdFolder) return fd;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(p.constData(), target, sizeof target - 1);
        if (n <= 0) return -1;
        p = QByteArray(target, int(n));
        if (!p.startsWith('/')) p = folder + '/' + p;
    }
    return -1;
}

[[noreturn]] void fail(const char* what, const QString& path, const QString& reason)
{
    throw FileWriteError(QStringLiteral("%1 \"%2\". %3").arg(QLatin1String(what), path, reason),
                         reason);
}

}  // namespace

void writeFileAtomically(const QString& path, const QByteArray& data)
{
    AtomicFile f(path);
    f.write(data);
    f.commit();
}

AtomicFile::AtomicFile(const QString& path) : path_(path)
{
    if (const int fd = ownDescriptorBehind(path); fd >= 0) {
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) fail("Cannot create file", path, qt_error_string(errno));
        if (!openInPlace(Way::Stream, copy)) fail("Cannot create file", path, file_->errorString());
        return;
    }
    const QByteArray name = QFile::encodeName(path);
    if (isSpecialFile(path)) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) fail("Cannot create file", path, qt_error_string(errno));
        if (!openInPlace(Way::Stream, fd)) fail("Cannot create file", path, file_->errorString());
        return;
    }
    // What a plain write does: the file itself opened for writing, not
    // cut yet, so nothing is lost before the first write. -1 with errno.
    const auto openExisting = [&name] { return ::open(name.constData(), O_WRONLY | O_CLOEXEC); };
    struct stat old {};
    const bool exists = ::stat(name.constData(), &old) == 0 && S_ISREG(old.st_mode);

    auto save = std::make_unique<QSaveFile>(path);
    if (!save->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // No file can be made beside it; the file itself may still take
        // the data, and when it refuses, its reason is the one to give.
        const QString reason = openFailureReason(path, FileAccess::Write, *save);
        if (!exists) fail("Cannot create file", path, reason);
        const int fd = openExisting();
        if (fd < 0) fail("Cannot create file", path, qt_error_string(errno));
        if (!openInPlace(Way::Overwrite, fd)) fail("Cannot create file", path, reason);
        return;
    }
    if (exists) {
        // The new file takes the old one's owner, group and mode bits (the
        // toolkit reads the mode back, and to root every file reads as
        // writable: a read-only file would come back writable).
        struct stat made {};
        int error = 0;
        if (::fstat(save->handle(), &made) != 0)
            error = errno;
        else if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
                 ::fchown(save->handle(), old.st_uid, old.st_gid) != 0)
            error = errno;
        else if (::fchmod(save->handle(), old.st_mode & 0777) != 0)
            error = errno;
        if (error != 0) {
            // A replacement would change who may read the file: written in
            // place instead, or refused with the system's reason.
            save->cancelWriting();
            const int fd = openExisting();
            if (fd < 0 || !openInPlace(Way::Overwrite, fd))
                fail("Cannot create file", path, qt_error_string(error));
            return;
        }
    }
    file_ = std::move(save);
}

bool AtomicFile::openInPlace(Way way, int fd)
{
    way_ = way;
    auto file = std::make_unique<QFile>();
    // Unbuffered, so a failed write reports its own reason at once rather
    // than at the end, where the file device may have lost it.
    const bool opened =
        file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
    if (!opened) ::close(fd);
    file_ = std::move(file);
    return opened;
}

AtomicFile::~AtomicFile()
{
    if (!file_ || !file_->isOpen()) return;
    if (way_ == Way::Replace)
        static_cast<QSaveFile*>(file_.get())->cancelWriting();
    else
        file_->close();
}

void AtomicFile::write(const QByteArray& data)
{
    write(data.constData(), data.size());
}

void AtomicFile::write(const char* data, qint64 size)
{
    if (!file_ || !file_->isOpen())
        throw FileWriteError(QStringLiteral("Cannot write to file \"%1\": it is closed").arg(path_),
                             QString());
    // A full disk takes what fits and reports nothing; the write of the
    // rest then fails with the system's reason.
    for (qint64 done = 0; done < size;) {
        const qint64 n = file_->write(data + done, size - done);
        if (n <= 0) fail("Cannot write to file", path_, file_->errorString());
        done += n;
    }
    if (size > 0) written_ += size;
}

qint64 AtomicFile::size() const
{
    return written_;
}

void AtomicFile::commit()
{
    if (!file_ || !file_->isOpen())
        throw FileWriteError(QStringLiteral("Cannot save file \"%1\": it is closed").arg(path_),
                             QString());
    if (way_ != Way::Replace) {
        // What the old file held past the new end goes.
        if (way_ == Way::Overwrite && ::ftruncate(file_->handle(), written_) != 0) {
            const int error = errno;
            file_->close();
            fail("Cannot save file", path_, qt_error_string(error));
        }
        file_->close();
        if (file_->error() != QFileDevice::NoError)
            fail("Cannot save file", path_, file_->errorString());
        return;
    }
    if (!static_cast<QSaveFile*>(file_.get())->commit())
        fail("Cannot save file", path_, file_->errorString());
}

}  // namespace ledgrove::platform
