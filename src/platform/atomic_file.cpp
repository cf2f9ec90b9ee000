#include "platform/atomic_file.h"

#include <QSaveFile>

#include "platform/error.h"

namespace ledgrove::platform {

void writeFileAtomically(const QString& path, const QByteArray& data)
{
    AtomicFile f(path);
    f.write(data);
    f.commit();
}

AtomicFile::AtomicFile(const QString& path) : path_(path), file_(std::make_unique<QSaveFile>(path))
{
    if (!file_->open(QIODevice::WriteOnly))
        throw Error(
            QStringLiteral("Cannot create file \"%1\". %2").arg(path, file_->errorString()));
}

AtomicFile::~AtomicFile()
{
    if (file_ && file_->isOpen()) file_->cancelWriting();
}

void AtomicFile::write(const QByteArray& data)
{
    write(data.constData(), data.size());
}

void AtomicFile::write(const char* data, qint64 size)
{
    if (!file_ || !file_->isOpen())
        throw Error(QStringLiteral("Cannot write to file \"%1\": it is closed").arg(path_));
    if (size <= 0) return;
    if (file_->write(data, size) != size)
        throw Error(
            QStringLiteral("Cannot write to file \"%1\". %2").arg(path_, file_->errorString()));
    written_ += size;
}

qint64 AtomicFile::size() const
{
    return written_;
}

void AtomicFile::commit()
{
    if (!file_ || !file_->isOpen())
        throw Error(QStringLiteral("Cannot save file \"%1\": it is closed").arg(path_));
    if (!file_->commit())
        throw Error(QStringLiteral("Cannot save file \"%1\". %2").arg(path_, file_->errorString()));
}

}  // namespace ledgrove::platform
