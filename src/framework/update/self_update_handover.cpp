#include "framework/update/self_update_handover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <chrono>
#include <thread>

#include "framework/update/self_updater.h"

namespace ledgrove {

namespace {

HandoverSystem defaultSystem()
{
    HandoverSystem s;
    s.isElevated = [] { return ::geteuid() == 0; };
    s.startedByPkexec = [] { return qEnvironmentVariableIsSet("PKEXEC_UID"); };
    s.parentExecutable = [] {
        return QStringLiteral("/proc/%1/exe").arg(static_cast<qint64>(::getppid()));
    };
    s.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    s.startProgram = [](const QString& program) {
        return QProcess::startDetached(program, QStringList());
    };
    return s;
}

HandoverSystem& systemInstance()
{
    static HandoverSystem s = defaultSystem();
    return s;
}

struct FileId {
    bool exists = false;
    bool regular = false;
    bool executable = false;
    dev_t dev = 0;
    ino_t ino = 0;
};

// lstat: a link is not a regular file, so a planted link never redirects
// what root writes.
FileId fileIdNoFollow(const QString& path)
{
    FileId id;
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    if (::lstat(p.constData(), &st) == 0) {
        id.exists = true;
        id.regular = S_ISREG(st.st_mode);
        id.executable = (st.st_mode & 0111) != 0;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
    }
    return id;
}

FileId fileId(const char* path)
{
    FileId id;
    struct stat st {};
    if (::stat(path, &st) == 0) {
        id.exists = true;
        id.regular = S_ISREG(st.st_mode);
        id.executable = (st.st_mode & 0111) != 0;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
    }
    return id;
}

bool sameFile(const FileId& a, const FileId& b)
{
    return a.exists && b.exists && a.dev == b.dev && a.ino == b.ino;
}

QString folderOf(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral("./") : path.left(slash + 1);
}

QString nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Copies `from` into a new file beside `to` and renames it over `to`, so a
// program that still runs from `to` keeps its old file and a failure leaves
// `to` as it was. The copy takes the old file's mode and owner when there is
// one, else the source's mode.
bool copyReplacing(const QString& from, const QString& to)
{
    const QByteArray src = QFile::encodeName(from);
    const int in = ::open(src.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat srcStat {};
    if (::fstat(in, &srcStat) != 0 || !S_ISREG(srcStat.st_mode)) {
        ::close(in);
        return false;
    }

    QByteArray tmpl =
        QFile::encodeName(folderOf(to) + QLatin1Char('.') + nameOf(to) + QStringLiteral(".XXXXXX"));
    const int out = ::mkstemp(tmpl.data());
    if (out < 0) {
        ::close(in);
        return false;
    }

    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        if (!writeAll(out, buffer, n)) {
            ok = false;
            break;
        }
    }
    ::close(in);

    const QByteArray target = QFile::encodeName(to);
    struct stat old {};
    if (ok) {
        if (::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
            // Ownership is kept on a best-effort basis; the mode matters more.
            [[maybe_unused]] const int chowned = ::fchown(out, old.st_uid, old.st_gid);
            ok = ::fchmod(out, old.st_mode & 07777) == 0;
        } else {
            ok = ::fchmod(out, srcStat.st_mode & 0777) == 0;
        }
    }
    if (ok) ok = ::fsync(out) == 0;
    if (::close(out) != 0) ok = false;
    if (ok) ok = ::rename(tmpl.constData(), target.constData()) == 0;
    if (!ok) ::unlink(tmpl.constData());
    return ok;
}

}  // namespace

HandoverSystem& handoverSystem()
{
    return systemInstance();
}

void resetHandoverSystem()
{
    systemInstance() = defaultSystem();
}

QString TSelfUpdater::PreviousVersionName(const QString& dest)
{
    const int slash = dest.lastIndexOf(QLatin1Char('/'));
    const int dot = dest.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? dest.left(dot) : dest;
    return stem + QStringLiteral("_previous.exe");
}

bool TSelfUpdater::HandOverAllowed(const QString& source, const QString& dest)
{
    HandoverSystem& sys = handoverSystem();
    if (!sys.isElevated() || !sys.startedByPkexec()) return false;
    // Root replaces one file only: the installed program, a regular
    // executable (no folder, device or link), and only for the very program
    // that runs it and asked for the update through pkexec, which hands its
    // process over to this one.
    const FileId target = fileIdNoFollow(dest);
    if (!target.regular || !target.executable ||
        nameOf(dest) != QLatin1String(kInstalledProgramName))
        return false;
    if (!sameFile(target, fileId(QFile::encodeName(sys.parentExecutable()).constData())))
        return false;
    // Nor the new program itself.
    return !sameFile(target, fileId(QFile::encodeName(source).constData())) &&
           !sameFile(target, fileId("/proc/self/exe"));
}

bool TSelfUpdater::CopyMe(const QString& source, const QString& dest)
{
    if (!HandOverAllowed(source, dest)) return false;
    HandoverSystem& sys = handoverSystem();

    const QString backup = PreviousVersionName(dest);
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Gives the old program time to end.
        sys.sleep(1000);
        if (fileIdNoFollow(dest).exists)
            copyReplacing(dest, backup);  // no backup is no reason to stop
        if (copyReplacing(source, dest)) return true;
    }
    return false;
}

bool TSelfUpdater::StartMe(const QString& location)
{
    HandoverSystem& sys = handoverSystem();
    sys.sleep(500);
    if (location.isEmpty() || !fileId(QFile::encodeName(location).constData()).regular)
        return false;
    // A bare name would be looked up on PATH; start the file just checked.
    sys.startProgram(QFileInfo(location).absoluteFilePath());  // the answer is not examined
    return true;
}

}  // namespace ledgrove
