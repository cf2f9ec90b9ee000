/*
 * Answers two locale questions from fixed tables: the native name of a bare shipped language code,
 * and the locale name for a numeric locale identifier. Each function scans its table for an exact
 * match.
 */
#include "framework/translation/locale_names.h"

namespace ledgrove {

QString shippedNativeLanguageName(const QString& languageCode)
{
    struct Entry {
        const char* code;
        const char* name;  // UTF-8
    };
    static constexpr Entry kNames[] = {
        {"de", "Deutsch"},   {"en", "English"},  {"es", "español"},
        {"fr", "français"},  {"it", "italiano"}, {"pl", "polski"},
        {"pt", "português"}, {"ru", "русский"},  {"uk", "українська"},
    };
    // The match is case-sensitive, so "DE" finds nothing and gives an empty name.
    for (const Entry& e : kNames) {
        // The names are stored as UTF-8 bytes, so they must be decoded as UTF-8, not Latin-1.
        if (languageCode == QLatin1String(e.code)) return QString::fromUtf8(e.name);
    }
    return QString();
}

std::optional<QString> localeForLocaleNumber(std::int32_t number)
{
    struct Entry {
        std::int32_t number;
        const char* locale;
    };
    // The user and system default identifiers, then the locales of the
    // shipped languages.
    static constexpr Entry kLocales[] = {
        {0x0400, ""},      {0x0800, ""},      {0x0407, "de_DE"}, {0x0C07, "de_AT"},
        {0x0807, "de_CH"}, {0x0409, "en_US"}, {0x0809, "en_GB"}, {0x1009, "en_CA"},
        {0x0C09, "en_AU"}, {0x040A, "es_ES"}, {0x0C0A, "es_ES"}, {0x080A, "es_MX"},
        {0x040C, "fr_FR"}, {0x0C0C, "fr_CA"}, {0x080C, "fr_BE"}, {0x100C, "fr_CH"},
        {0x0410, "it_IT"}, {0x0810, "it_CH"}, {0x0415, "pl_PL"}, {0x0416, "pt_BR"},
        {0x0816, "pt_PT"}, {0x0419, "ru_RU"}, {0x0422, "uk_UA"},
    };
    // The first matching entry wins. The default identifiers map to an empty name, which is
    // different from nullopt for a number that is not in the table.
    for (const Entry& e : kLocales) {
        if (e.number == number) return QString::fromLatin1(e.locale);
    }
    return std::nullopt;
}

}  // namespace ledgrove
