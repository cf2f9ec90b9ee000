/*
 * Answers locale questions through one replaceable process-wide service. localeService() installs
 * the QLocale-backed implementation on first use, and setLocaleService() swaps in another and
 * hands back the previous one. Every QtLocaleService query except the two list-style ones passes
 * the name through known(), so an empty name, or one Qt maps to the C language, gives an empty
 * result; the country queries also need the name itself to spell a country.
 */
#include "platform/locale_service.h"

#include <QLocale>
#include <QSet>
#include <optional>

namespace ledgrove::platform {

namespace {

// Holds the installed service; it stays null until localeService() or setLocaleService() first
// runs.
std::unique_ptr<LocaleService>& current()
{
    static std::unique_ptr<LocaleService> s;
    return s;
}

// The Qt locale for a name, or nothing when Qt does not know the language.
std::optional<QLocale> known(const QString& name)
{
    if (name.isEmpty()) return std::nullopt;
    QLocale l(name);
    if (l.language() == QLocale::C || l.language() == QLocale::AnyLanguage) return std::nullopt;
    return l;
}

// QLocale fills in a likely country for a bare language, so country answers come only when the
// name has a "_" or "-" part; "de" gives none.
bool namesCountry(const QString& name)
{
    return name.contains(u'_') || name.contains(u'-');
}

}  // namespace

const LocaleService& localeService()
{
    auto& s = current();
    if (!s) s = std::make_unique<QtLocaleService>();
    return *s;
}

std::unique_ptr<LocaleService> setLocaleService(std::unique_ptr<LocaleService> s)
{
    // Creates the default first, so the returned previous service is never null, even on the very
    // first call.
    localeService();
    std::unique_ptr<LocaleService> previous = std::move(current());
    current() = s ? std::move(s) : std::make_unique<QtLocaleService>();
    return previous;
}

QStringList QtLocaleService::supportedLocales() const
{
    QStringList out;
    QSet<QString> seen;
    const QList<QLocale> all =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale& l : all) {
        // name() carries no script, so several Qt locales can share one name; duplicates are
        // dropped, keeping the first one's position.
        if (l.language() == QLocale::C) continue;
        const QString name = l.name();
        if (!seen.contains(name)) {
            seen.insert(name);
            out << name;
        }
    }
    return out;
}

QString QtLocaleService::userDefaultLocale() const
{
    return QLocale::system().name();
}

QString QtLocaleService::isoLanguageName(const QString& locale) const
{
    const auto l = known(locale);
    if (!l) return QString();
    QString code = QLocale::languageToCode(l->language(), QLocale::ISO639Part1);
    // A language without a two-letter ISO 639-1 code falls back to Qt's other ISO 639 code.
    if (code.isEmpty()) code = QLocale::languageToCode(l->language());
    return code.toLower();
}

QString QtLocaleService::isoCountryName(const QString& locale) const
{
    const auto l = known(locale);
    if (!l || !namesCountry(locale) || l->territory() == QLocale::AnyTerritory) return QString();
    return QLocale::territoryToCode(l->territory()).toUpper();
}

QString QtLocaleService::nativeLanguageName(const QString& locale) const
{
    const auto l = known(locale);
    return l ? l->nativeLanguageName() : QString();
}

QString QtLocaleService::nativeCountryName(const QString& locale) const
{
    const auto l = known(locale);
    if (!l || !namesCountry(locale)) return QString();
    return l->nativeTerritoryName();
}

}  // namespace ledgrove::platform
