#pragma once

#include <QString>
#include <cstdint>

namespace ledgrove {

// The largest update the program accepts, as archive and as executable.
inline constexpr std::int64_t kMaxSetupExecutableBytes = std::int64_t(256) * 1024 * 1024;

// Writes the update archive's executable beside it: the entry named like the
// archive with the extension ".exe" (letter case ignored) becomes that file.
// Returns its path, or the empty text when the archive, the entry or its
// data is unusable or the entry is larger than kMaxSetupExecutableBytes (a
// partly written file is then removed). Creating the target file throws.
QString ExtractSetupExecutable(const QString& ArchivePath);

}  // namespace ledgrove
