#pragma once

// The language files built into the program as resources ("LNG_DE", ...).

#include <QByteArray>
#include <QString>
#include <optional>

namespace ledgrove {

// Resource path of a built-in language file by its resource name.
QString builtInLanguagePath(const QString& resourceName);
bool builtInLanguageExists(const QString& resourceName);
// The file's bytes; none when there is no such resource.
std::optional<QByteArray> readBuiltInLanguage(const QString& resourceName);

}  // namespace ledgrove
