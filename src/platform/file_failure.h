#pragma once

// Why a file can't be read or written, in the system's words, and the one
// form every message about such a file takes.

#include <QString>

class QFileDevice;

namespace ledgrove::platform {

enum class FileAccess { Read, Write };

// Why `path` could not be opened for `access`, in the system's words, as
// every other program says it; the toolkit has words of its own for a
// folder and for a file without the right to it, which `file` (the device
// that failed) would give.
QString openFailureReason(const QString& path, FileAccess access, const QFileDevice& file);

// Why `path` is not read as a file, without opening it: empty for a
// regular file (links followed); a folder, a named pipe, a device or a
// socket named, or the system's reason when there is nothing to look at.
// Opening a pipe or a device may wait for ever or never end.
QString notARegularFileReason(const QString& path);

// `text "path": reason`, the path absolute; without a reason `text "path"`.
// Under a right-to-left layout the path is a left-to-right run of its own,
// so it neither splits the sentence nor moves its full stop.
QString fileFailureMessage(const QString& text, const QString& path, const QString& reason);
// The absolute path in quotes, set apart as above.
QString quotedPathForMessage(const QString& path);

}  // namespace ledgrove::platform
