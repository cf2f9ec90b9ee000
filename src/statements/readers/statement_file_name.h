#pragma once

#include <QString>

namespace ledgrove {

// The name of a statement file without its folder. Both "/" and "\" end a
// folder, so names that came from a Windows path split the same way.
QString statementFileName(const QString& path);

// The upper-cased extension of the name without its dot; empty when the
// name has no dot. A dot in a folder name does not count.
QString statementFileExtension(const QString& path);

}  // namespace ledgrove
