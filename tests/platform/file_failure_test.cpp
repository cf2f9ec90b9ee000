#include "platform/file_failure.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "support/device_node.h"

namespace ledgrove::platform {
namespace {

// What is not a regular file is named without being opened; links are
// followed to what they lead to.
TEST(FileFailure, WhatIsNotARegularFileIsNamedWithoutOpeningIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto name = [&dir](const char* n) { return dir.filePath(QString::fromLatin1(n)); };
    QFile file(name("a.qif"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(name("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(name("folder")));
    ASSERT_TRUE(QFile::link(name("pipe"), name("to-pipe")));
    ASSERT_TRUE(QFile::link(name("a.qif"), name("to-file")));
    const bool devices = test::makeDevice(name("null"), test::Device::Null);
    // A socket's name must fit its address; the folder's may not.
    const QString socketPath = QDir::tempPath() + QStringLiteral("/ff-%1.sock").arg(::getpid());
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {name("a.qif"), QString()},
        {name("to-file"), QString()},
        {name("folder"), qt_error_string(EISDIR)},
        {name("pipe"), QStringLiteral("Is a named pipe")},
        {name("to-pipe"), QStringLiteral("Is a named pipe")},
        {socketPath, QStringLiteral("Is a socket")},
        {name("missing"), qt_error_string(ENOENT)},
        {devices ? name("null") : QString(), QStringLiteral("Is a device")},
    };
    for (const auto& c : cases) {
        if (c.path.isEmpty()) continue;  // no device nodes may be made here
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(notARegularFileReason(c.path), c.reason);
    }
    ::close(sock);
    ::unlink(socketName.constData());
}

// One form for every message about a file: the text, the absolute path in
// quotes and the reason; under a right-to-left layout the path is a
// left-to-right run of its own.
TEST(FileFailure, OneFormForEveryMessageAboutAFile)
{
    const QString absolute = QDir::current().absoluteFilePath(QStringLiteral("x.qif"));
    EXPECT_EQ(fileFailureMessage(QStringLiteral("Cannot open the file"), QStringLiteral("x.qif"),
                                 QStringLiteral("Is a named pipe")),
              QStringLiteral("Cannot open the file \"%1\": Is a named pipe").arg(absolute));
    EXPECT_EQ(fileFailureMessage(QStringLiteral("Cannot save"), QStringLiteral("/a/b"), QString()),
              QStringLiteral("Cannot save \"/a/b\""));
    const Qt::LayoutDirection before = QGuiApplication::layoutDirection();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const QString rtl =
        fileFailureMessage(QStringLiteral("X"), QStringLiteral("/a/b"), QStringLiteral("why"));
    QGuiApplication::setLayoutDirection(before);
    EXPECT_EQ(rtl, QStringLiteral("X \"\u2066/a/b\u2069\": why"));
}

}  // namespace
}  // namespace ledgrove::platform
