#pragma once

// The system's locales as the language menu and the translation editor see
// them. A locale is named like "de_AT" (language, optionally "_" country).

#include <QString>
#include <QStringList>
#include <memory>

namespace ledgrove::platform {

class LocaleService {
public:
    virtual ~LocaleService() = default;
    // Every locale the system supports, in the system's order.
    virtual QStringList supportedLocales() const = 0;
    // The user's default locale.
    virtual QString userDefaultLocale() const = 0;
    // Lower-case ISO 639 language ("de"); empty when unknown.
    virtual QString isoLanguageName(const QString& locale) const = 0;
    // Upper-case ISO 3166 country ("AT"); empty when the locale has none.
    virtual QString isoCountryName(const QString& locale) const = 0;
    // Native names; empty when unknown.
    virtual QString nativeLanguageName(const QString& locale) const = 0;
    virtual QString nativeCountryName(const QString& locale) const = 0;
};

const LocaleService& localeService();
// Returns the previous one; a null pointer installs the Qt one again.
std::unique_ptr<LocaleService> setLocaleService(std::unique_ptr<LocaleService> s);

// QLocale underneath.
class QtLocaleService : public LocaleService {
public:
    QStringList supportedLocales() const override;
    QString userDefaultLocale() const override;
    QString isoLanguageName(const QString& locale) const override;
    QString isoCountryName(const QString& locale) const override;
    QString nativeLanguageName(const QString& locale) const override;
    QString nativeCountryName(const QString& locale) const override;
};

}  // namespace ledgrove::platform
