#pragma once

// Folders and path pieces. Only "/" separates folders.

#include <QString>

namespace ledgrove::platform {

QString appDataFolder();    // XDG config home, with trailing "/"
QString documentsFolder();  // XDG documents, with trailing "/"
QString tempFolder();       // QDir::tempPath(), with trailing "/"
QString executablePath();   // /proc/self/exe
QString executableFolder(); // with trailing "/"

QString includeTrailingSeparator(const QString& path);
QString excludeTrailingSeparator(const QString& path);
// Creates the folder with every missing parent; false when it could not.
bool forceDirectories(const QString& path);
bool fileExists(const QString& path);  // a regular file (links followed)
bool directoryExists(const QString& path);

QString extractFilePath(const QString& path);  // folder part with trailing "/"
QString extractFileName(const QString& path);  // name without folder
QString extractFileExt(const QString& path);   // ".ext" of the name, or empty
QString changeFileExt(const QString& path, const QString& ext);  // ext with its "."

}  // namespace ledgrove::platform
