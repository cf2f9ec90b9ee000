#pragma once

// Files we write for the user are replaced atomically: a failure leaves the
// old file intact. Errors are ledgrove::Error with a readable message.

#include <QByteArray>
#include <QString>
#include <memory>

class QSaveFile;

namespace ledgrove::platform {

void writeFileAtomically(const QString& path, const QByteArray& data);

// Streaming form: write(), then commit(); destroyed without commit, the
// target is untouched.
class AtomicFile {
public:
    explicit AtomicFile(const QString& path);  // throws when it can't open
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const QByteArray& data);  // throws on error
    void write(const char* data, qint64 size);
    qint64 size() const;  // bytes written so far
    void commit();        // throws on error
    const QString& path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QSaveFile> file_;
    qint64 written_ = 0;
};

}  // namespace ledgrove::platform
