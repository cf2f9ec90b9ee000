#pragma once

#include <QString>

namespace ledgrove {

// Writes the update archive's executable beside it: the entry named like the
// archive with the extension ".exe" (letter case ignored) becomes that file.
// Returns its path, or the empty text when the archive, the entry or its
// data is unusable (a partly written file is then removed). Creating the
// target file throws.
QString ExtractSetupExecutable(const QString& ArchivePath);

}  // namespace ledgrove
