#include "platform/atomic_file.h"

#include <sys/stat.h>

#include <QFile>
#include <QSaveFile>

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

AtomicFile::AtomicFile(const QString& path) : path_(path), inPlace_(isSpecialFile(path))
{
    if (inPlace_)
        file_ = std::make_unique<QFile>(path);
    else
        file_ = std::make_unique<QSaveFile>(path);
    // Unbuffered, so a failed write reports its own reason at once rather
    // than at the end, where the file device may have lost it.
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail("Cannot create file", path, file_->errorString());
}

AtomicFile::~AtomicFile()
{
    if (!file_ || !file_->isOpen()) return;
    if (inPlace_)
        file_->close();
    else
        static_cast<QSaveFile*>(file_.get())->cancelWriting();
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
    if (inPlace_) {
        file_->close();
        if (file_->error() != QFileDevice::NoError)
            fail("Cannot save file", path_, file_->errorString());
        return;
    }
    if (!static_cast<QSaveFile*>(file_.get())->commit())
        fail("Cannot save file", path_, file_->errorString());
}

}  // namespace ledgrove::platform
