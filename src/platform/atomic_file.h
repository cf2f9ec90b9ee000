#pragma once

// Files we write for the user are replaced atomically: a failure leaves the
// old file intact. An existing target that is not a regular file (a named
// pipe, a device, a link to one) is written in place instead: replacing it
// would put a plain file where the pipe or device was; so is an output
// reached through one of the process's own descriptors (/dev/stdout,
// /dev/fd/N), at that descriptor's position. A replaced file keeps its
// owner, group and mode bits. A regular file is written in place, as a
// plain write does, when no file can be made beside it (a folder the user
// may not write) or when the new file can't take its owner or mode. Errors
// are FileWriteError with a readable message.

#include <QByteArray>
#include <QString>
#include <memory>

#include "platform/error.h"

class QFileDevice;

namespace ledgrove::platform {

// A target that could not be written; reason() is the system's word for it
// (e.g. "No space left on device").
class FileWriteError : public FileError {
public:
    using FileError::FileError;
};

void writeFileAtomically(const QString& path, const QByteArray& data);

// Streaming form: write(), then commit(); destroyed without commit, a
// regular target that is replaced is untouched (one written in place keeps
// what was written).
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
    // How the target is written: replaced by a new file, written where it
    // stands (pipes, devices, descriptors), or overwritten from its start
    // and cut to the new length at commit.
    enum class Way { Replace, Stream, Overwrite };
    bool openInPlace(Way way, int fd);

    std::unique_ptr<QFileDevice> file_;
    Way way_ = Way::Replace;
    qint64 written_ = 0;
};

}  // namespace ledgrove::platform
