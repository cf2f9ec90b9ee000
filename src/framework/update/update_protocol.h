#pragma once

// The update service's small protocol: the version file it answers with, the
// order of version texts, the download's progress figure and which addresses
// the updater talks to.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace ledgrove {

// Name=value lines, decoded like other legacy text; lines end at CR, LF or
// CR LF.
struct VersionFile {
    QString version;      // the published version, empty when missing
    QString description;  // one line for the user, empty when missing
};

VersionFile ParseVersionFile(const QByteArray& bytes);

// The value of the first line whose text before its first "=" equals Name,
// ignoring letter case; everything after that "=" unchanged. Empty when no
// line matches.
QString VersionFileValue(const QString& text, const QString& Name);

// Whether Published sorts strictly after Installed by UTF-16 code units.
// There is no numeric reading: "2.10" is not newer than "2.9".
bool IsNewerVersion(const QString& Published, const QString& Installed);

// Percent of a transfer: Count * 100 / Declared rounded half to even, or 100
// when the declared length is 0 or below Count (an unknown length is -1).
int DownloadProgress(std::int64_t Count, std::int32_t Declared);

// The updater fetches and runs code: only https, unless the test seam lets
// plain http reach this machine's loopback address.
bool IsUpdateAddressAllowed(const QString& URL);

}  // namespace ledgrove
