#pragma once

// Device nodes a test makes in its own temporary folder: an output test that
// goes wrong then replaces the test's node, never one of the machine's
// devices.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <QString>

namespace ledgrove::test {

enum class Device { Null, Full };

// Makes the character device at `path`; false where nodes can't be made or
// opened here (no right to, a file system mounted without devices).
inline bool makeDevice(const QString& path, Device device)
{
    const dev_t number = device == Device::Null ? makedev(1, 3) : makedev(1, 7);
    const QByteArray name = QFile::encodeName(path);
    if (::mknod(name.constData(), S_IFCHR | 0600, number) != 0) return false;
    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        ::unlink(name.constData());
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace ledgrove::test
