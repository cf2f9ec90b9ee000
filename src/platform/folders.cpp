/*
 * Finds the standard folders and splits or joins paths as plain strings on "/", touching the file
 * system only to create or test folders and files.
 */
#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ledgrove::platform {

QString appDataFolder()
{
    return includeTrailingSeparator(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString documentsFolder()
{
    // The variable wins over user-dirs.dirs so tests and scripts can point
    // the documents folder elsewhere.
    const QString fromEnv = qEnvironmentVariable("XDG_DOCUMENTS_DIR");
    if (!fromEnv.isEmpty()) return includeTrailingSeparator(fromEnv);
    return includeTrailingSeparator(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString tempFolder()
{
    return includeTrailingSeparator(QDir::tempPath());
}

QString executablePath()
{
    // The link's target is the running binary; when it cannot be read, Qt's own idea of the
    // application path is used.
    const QString target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!target.isEmpty()) return target;
    return QCoreApplication::applicationFilePath();
}

QString executableFolder()
{
    return extractFilePath(executablePath());
}

QString includeTrailingSeparator(const QString& path)
{
    // An empty path becomes "/".
    return path.endsWith(u'/') ? path : path + u'/';
}

QString excludeTrailingSeparator(const QString& path)
{
    QString r = path;
    // A lone "/" is kept as the root.
    if (r.size() > 1 && r.endsWith(u'/')) r.chop(1);
    return r;
}

bool forceDirectories(const QString& path)
{
    if (path.isEmpty()) return false;
    return QDir().mkpath(path);
}

bool fileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool directoryExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString extractFilePath(const QString& path)
{
    const qsizetype i = path.lastIndexOf(u'/');
    // "a/b.txt" gives "a/"; a name with no slash gives an empty folder.
    return i < 0 ? QString() : path.left(i + 1);
}

QString extractFileName(const QString& path)
{
    // Without a slash the whole path is the name.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString extractFileExt(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // Only a dot after the last slash counts: "d.x/file" has no extension.
    return dot > slash ? path.mid(dot) : QString();
}

QString changeFileExt(const QString& path, const QString& ext)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // "a/b.txt" with ".csv" gives "a/b.csv"; a name without an extension gets ext appended.
    return (dot > slash ? path.left(dot) : path) + ext;
}

}  // namespace ledgrove::platform
