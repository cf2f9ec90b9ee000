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

}  // namespace ledgrove
