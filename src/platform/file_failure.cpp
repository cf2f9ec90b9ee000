/*
 * Builds the reasons and messages shown when a file cannot be read or written, asking the system
 * with stat and access so the words match those of other programs, and formats them as text,
 * quoted absolute path and reason.
 */
#include "platform/file_failure.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFileDevice>
#include <QFileInfo>
#include <QGuiApplication>
#include <cerrno>

#include "platform/bidi_isolate.h"

namespace ledgrove::platform {

QString openFailureReason(const QString& path, FileAccess access, const QFileDevice& file)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        // A folder or a missing permission is reported in the system's words; anything else, a
        // failed stat included, keeps the device's own message.
        if (S_ISDIR(st.st_mode)) return qt_error_string(EISDIR);
        if (::access(name.constData(), access == FileAccess::Read ? R_OK : W_OK) != 0)
            return qt_error_string(errno);
    }
    return file.errorString();
}

QString notARegularFileReason(const QString& path)
{
    struct stat st {};
    // stat follows links, so a link to a regular file yields an empty reason.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return qt_error_string(errno);
    if (S_ISREG(st.st_mode)) return QString();
    if (S_ISDIR(st.st_mode)) return qt_error_string(EISDIR);
    // The system has no words of its own for these; ours follow its "Is a directory".
    if (S_ISFIFO(st.st_mode)) return QStringLiteral("Is a named pipe");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return QStringLiteral("Is a device");
    if (S_ISSOCK(st.st_mode)) return QStringLiteral("Is a socket");
    return QStringLiteral("Is not a regular file");
}

QString quotedPathForMessage(const QString& path)
{
    QString absolute = QFileInfo(path).absoluteFilePath();
    if (QGuiApplication::layoutDirection() == Qt::RightToLeft)
        absolute = leftToRightIsolate(absolute);
    return QLatin1Char('"') + absolute + QLatin1Char('"');
}

QString fileFailureMessage(const QString& text, const QString& path, const QString& reason)
{
    QString message = text + QLatin1Char(' ') + quotedPathForMessage(path);
    // An empty reason leaves off the colon as well.
    if (!reason.isEmpty()) message += QStringLiteral(": ") + reason;
    return message;
}

}  // namespace ledgrove::platform
