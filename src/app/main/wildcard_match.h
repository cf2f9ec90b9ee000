#pragma once

// File-name patterns of the command line: "*" any run of characters, "?" one
// character, in the name part only; a pattern with them matches names
// ignoring letter case.

#include <QString>
#include <QStringList>

namespace ledgrove {

bool hasWildcards(const QString& pattern);
bool wildcardMatches(const QString& pattern, const QString& name);

// The existing regular files that `pattern` names: its folder part (up to
// the last "/") joined with every matching entry of that folder, in
// case-insensitive name order. Folders, pipes, sockets and devices are left
// out without being opened. A pattern without wildcards names that file
// alone, in its exact spelling, when it exists.
QStringList expandFilePattern(const QString& pattern);

}  // namespace ledgrove
