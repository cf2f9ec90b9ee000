/*
 * Checks QtLocaleService, which gives ISO codes and native names for locale strings and lists the
 * locales it supports, and the process-wide service that localeService() returns and
 * setLocaleService() swaps.
 */
#include "platform/locale_service.h"

#include <gtest/gtest.h>

#include <QSet>

#include "support/qt_printers.h"

namespace ledgrove::platform {
namespace {

TEST(LocaleService, Names)
{
    const QtLocaleService s;
    // A locale with only a language gives empty country fields. An unknown or empty locale must
    // give empty strings throughout, not a default. Native names are in the locale's own language,
    // so de_AT gives "Österreichisches Deutsch".
    struct Case {
        const char* locale;
        const char* language;
        const char* country;
        const char* nativeLanguage;
        const char* nativeCountry;
    } cases[] = {
        {"de_AT", "de", "AT", "Österreichisches Deutsch", "Österreich"},
        {"de_DE", "de", "DE", "Deutsch", "Deutschland"},
        {"en_CA", "en", "CA", "Canadian English", "Canada"},
        {"fr", "fr", "", "français", ""},
        {"pt_BR", "pt", "BR", "português", "Brasil"},
        {"xx_YY", "", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const QString l = QString::fromUtf8(c.locale);
        EXPECT_EQ(s.isoLanguageName(l), QString::fromUtf8(c.language));
        EXPECT_EQ(s.isoCountryName(l), QString::fromUtf8(c.country));
        EXPECT_EQ(s.nativeLanguageName(l), QString::fromUtf8(c.nativeLanguage));
        EXPECT_EQ(s.nativeCountryName(l), QString::fromUtf8(c.nativeCountry));
    }
}

TEST(LocaleService, SupportedLocales)
{
    const QtLocaleService s;
    const QStringList all = s.supportedLocales();
    EXPECT_GT(all.size(), 100);
    EXPECT_TRUE(all.contains(QStringLiteral("de_DE")));
    EXPECT_TRUE(all.contains(QStringLiteral("en_CA")));
    // The list must contain no C locale and no duplicates, which comparing its size with the size
    // of a set built from it checks.
    EXPECT_FALSE(all.contains(QStringLiteral("C")));
    EXPECT_EQ(all.size(), QSet<QString>(all.begin(), all.end()).size());
    EXPECT_FALSE(s.userDefaultLocale().isEmpty());
}

TEST(LocaleService, ProcessWideReplaceable)
{
    class Fixed : public QtLocaleService {
    public:
        QString userDefaultLocale() const override { return QStringLiteral("de_AT"); }
    };
    // setLocaleService returns the service it replaced; handing that back restores the Qt one, so
    // later tests are not affected.
    auto previous = setLocaleService(std::make_unique<Fixed>());
    EXPECT_EQ(localeService().userDefaultLocale(), QStringLiteral("de_AT"));
    setLocaleService(std::move(previous));
    EXPECT_NE(dynamic_cast<const QtLocaleService*>(&localeService()), nullptr);
}

}  // namespace
}  // namespace ledgrove::platform
