#pragma once

#include <QString>
#include <stdexcept>

namespace ledgrove {

// The one exception type of the system: a message meant for the user.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// A file that could not be read or written; reason() is the system's word
// for why (e.g. "No such file or directory"), for messages that name the
// file themselves.
class FileError : public Error {
public:
    FileError(const QString& message, const QString& reason) : Error(message), reason_(reason) {}
    const QString& reason() const noexcept { return reason_; }

private:
    QString reason_;
};

}  // namespace ledgrove
