#pragma once

// Legacy text (statement files, "origin.txt"): a byte-order mark decides when
// present, else strict UTF-8 when the bytes are valid UTF-8, else Windows-1252.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/line_source.h"

namespace ledgrove::platform {

QString decodeLegacyText(const QByteArray& bytes);
// Whole file as bytes; throws ledgrove::FileError with a readable message
// and the system's reason.
QByteArray readFileBytes(const QString& path);
// Whole file decoded and split into lines, as splitLines(readTextFile(path))
// gives them, but decoded line by line from `chunkBytes` of the file at a
// time (the chunk size changes nothing but the cost).
// Throws ledgrove::FileError when the file can't be read.
QStringList readTextFileLines(const QString& path, qsizetype chunkBytes = 64 * 1024);
QString readTextFile(const QString& path);

// The lines readTextFileLines gives, decoded one by one as they are pulled,
// so only a chunk of the file and the current line are held. Whether the
// file is UTF-8 is decided over all of its bytes in a first pass before any
// line is handed out. Text in UTF-16 and pipes are read whole up front.
// The constructor and next() throw ledgrove::Error with a readable message
// when the file can't be opened or read; readFailed() then tells it was.
class FileLineSource final : public LineSource {
public:
    explicit FileLineSource(const QString& path, qsizetype chunkBytes = 64 * 1024);
    ~FileLineSource() override;
    FileLineSource(const FileLineSource&) = delete;
    FileLineSource& operator=(const FileLineSource&) = delete;

    bool next(QString& line) override;
    bool readFailed() const { return failed_; }

private:
    struct State;
    std::unique_ptr<State> d_;
    bool failed_ = false;
};

}  // namespace ledgrove::platform
