#pragma once

// The self-updater. For now it carries the hand-over half: a freshly
// downloaded executable, started with "setup" and the path of the program it
// replaces, copies itself over that program and starts it.

#include <QString>

namespace ledgrove {

class TSelfUpdater {
public:
    // Copies `source` (the running, new executable) over `dest`, keeping the
    // old file as PreviousVersionName(dest). Only as root; up to four tries,
    // each after a one-second pause. False when not elevated, when `dest` is
    // refused (not a regular file, or the running program itself) or when
    // every try failed.
    static bool CopyMe(const QString& source, const QString& dest);
    // Waits half a second, then starts `location` without arguments when it
    // is an existing file. False when there is no such file.
    static bool StartMe(const QString& location);

    // `dest` without its extension, followed by "_previous.exe".
    static QString PreviousVersionName(const QString& dest);
};

}  // namespace ledgrove
