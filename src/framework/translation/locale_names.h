#pragma once

// Facts about locales that the locale service cannot give in the form the
// language menu needs.

#include <QString>
#include <cstdint>
#include <optional>

namespace ledgrove {

// Native name of a bare language code ("de" -> "Deutsch") for the shipped
// languages; empty for others. Qt only names a language together with a
// territory ("Österreichisches Deutsch"), which is wrong for a code without one.
QString shippedNativeLanguageName(const QString& languageCode);

// Locale name ("de_DE") for a numeric locale identifier as an installer
// records it. Empty for the user's default locale (1024); none when unknown.
std::optional<QString> localeForLocaleNumber(std::int32_t number);

}  // namespace ledgrove
