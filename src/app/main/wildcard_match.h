#pragma once

// File-name patterns of the command line: "*" any run of characters, "?" one
// character, in the name part only; names compare ignoring letter case.

#include <QString>
#include <QStringList>

namespace ledgrove {

bool wildcardMatches(const QString& pattern, const QString& name);

// The existing files that `pattern` names: its folder part (up to the last
// "/") joined with every matching entry of that folder, folders skipped, in
// case-insensitive name order. A pattern without wildcards names at most the
// entries equal to it ignoring case.
QStringList expandFilePattern(const QString& pattern);

}  // namespace ledgrove
