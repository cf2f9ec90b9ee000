/*
 * TMorvaneTranslator turns a language code into a ".lng" file in its search folders or a built-in
 * resource. It parses that text into sections and feeds each form its section one line at a time.
 * Forms are tracked by weak lifetime tokens, so a destroyed form is pruned instead of called.
 * SetLanguage translates every live form again from a snapshot. The module keeps one global
 * instance, made lazily by GetTranslator; SetTranslatorAppName must come first, AddTranslatorPath
 * puts folders in front, and resetTranslator frees the instance and the toolkit translation.
 */
#include "framework/translation/translator.h"

#include <QFile>

#include "framework/translation/builtin_languages.h"
#include "framework/translation/locale_names.h"
#include "framework/translation/toolkit_language.h"
#include "platform/error.h"
#include "platform/folders.h"
#include "platform/legacy_text.h"
#include "platform/locale_service.h"
#include "platform/numbers.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace ledgrove {

namespace p = ledgrove::platform;

namespace {

// The process-wide translator; its language is also the toolkit's.
TMorvaneTranslator* gTranslator = nullptr;

// Compares ownership rather than pointers: tokens from the same form match even after expiry, and
// tokens of different forms never match.
bool sameToken(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

TMorvaneTranslator::TMorvaneTranslator(const QString& AppName)
    : FLanguage(QStringLiteral("default")), FAppName(AppName)
{
}

TMorvaneTranslator::~TMorvaneTranslator() = default;

QString TMorvaneTranslator::codeOrCurrent(const QString& code) const
{
    return code.isEmpty() ? FLanguage : code;
}

void TMorvaneTranslator::pruneDestroyed()
{
    // Drops entries whose form was destroyed without a call to RemoveForm.
    std::erase_if(FTranslatedForms, [](const Registration& r) { return r.alive.expired(); });
}

bool TMorvaneTranslator::isRegistered(const ITranslatable* O) const
{
    const auto token = O->lifetimeToken();
    for (const Registration& r : FTranslatedForms) {
        // Matching by token, not by address, means a new form built at a freed form's address is
        // not taken as registered.
        if (!r.alive.expired() && sameToken(r.alive, token)) return true;
    }
    return false;
}

bool TMorvaneTranslator::Translate(ITranslatable* O)
{
    // A null form is ignored yet still counts as success.
    if (!O) return true;
    const QString section = O->GetTranslateSectionName();
    // A copy: a form's handler may itself ask for strings and reload the table.
    QStringList lines;
    if (const QStringList* found = GetTranslateStrings(section)) lines = *found;
    for (const QString& line : lines) {
        // Each line is split into a numeric id and its text; the form ignores ids it does not
        // know.
        const LanguageFileEntry entry = splitLanguageLine(line);
        O->Translate(entry.id, entry.text);
    }
    // Called even when the section is missing or empty, as ITranslatable requires.
    O->PostTranslate();
    pruneDestroyed();
    // Registered after translating; translating the same form again adds no second entry.
    if (!isRegistered(O)) FTranslatedForms.push_back({O, O->lifetimeToken()});
    return true;
}

void TMorvaneTranslator::RemoveForm(ITranslatable* O)
{
    // Pruning happens even for a null form.
    pruneDestroyed();
    if (!O) return;
    const auto token = O->lifetimeToken();
    std::erase_if(FTranslatedForms,
                  [&](const Registration& r) { return sameToken(r.alive, token); });
}

void TMorvaneTranslator::SetLanguage(const QString& Value)
{
    FLanguage = Value;
    // Only the global instance drives the toolkit language; any other instance changes just its
    // own forms.
    if (this == gTranslator) followProgramLanguage(FLanguage);
    pruneDestroyed();
    // A snapshot: translating a form may register, remove or destroy forms.
    const std::vector<Registration> snapshot = FTranslatedForms;
    for (const Registration& r : snapshot) {
        const auto alive = r.alive.lock();
        // Skips forms destroyed or unregistered by the handler of a form translated earlier in
        // this pass.
        if (!alive || !isRegistered(r.form)) continue;
        Translate(r.form);
    }
}

std::vector<ITranslatable*> TMorvaneTranslator::registeredForms() const
{
    std::vector<ITranslatable*> forms;
    for (const Registration& r : FTranslatedForms) {
        // Expired entries are skipped here, not erased, because the method is const.
        if (!r.alive.expired()) forms.push_back(r.form);
    }
    return forms;
}

QString TMorvaneTranslator::GetFileName(const QString& aLang, const QString& aPath) const
{
    // Codes name files in lower case; Linux file names are case-sensitive.
    const QString name = p::lowerAscii(codeOrCurrent(aLang)) + QStringLiteral(".lng");
    // With an explicit folder the name is appended unchecked, so the folder must end with a
    // separator.
    if (!aPath.isEmpty()) return aPath + name;
    QString result;
    // The first folder holding the file wins. If none does, the last folder's path is returned,
    // and with no folders the result is empty.
    for (const QString& folder : FPathList) {
        result = folder + name;
        if (p::fileExists(result)) return result;
    }
    return result;
}

QString TMorvaneTranslator::GetPathToWrite() const
{
    // The front folder, which is the one most recently added by AddTranslatorPath.
    return FPathList.isEmpty() ? QString() : FPathList.first();
}

QString TMorvaneTranslator::GetResourceLanguageName(const QString& aLang)
{
    // "pt-br" becomes "PT_BR"; only the first dash is replaced.
    QString name = p::upperAscii(aLang);
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    if (dash >= 0) name[dash] = QLatin1Char('_');
    return name;
}

QString TMorvaneTranslator::GetResourceLanguageFileName(const QString& aLang) const
{
    return QStringLiteral("LNG_") + GetResourceLanguageName(codeOrCurrent(aLang));
}

bool TMorvaneTranslator::IsResourceLanguageFileAvailable(const QString& aLang) const
{
    return builtInLanguageExists(GetResourceLanguageFileName(aLang));
}

TTranlationLanguageFileType TMorvaneTranslator::GetTranslationType(const QString& aLanguage) const
{
    const QString fileName = GetFileName(aLanguage);
    // A file on disk is preferred to a built-in language with the same code.
    if (!fileName.isEmpty() && p::fileExists(fileName)) return tlftFile;
    if (IsResourceLanguageFileAvailable(aLanguage)) return tlftResource;
    return tlftNotAvailable;
}

bool TMorvaneTranslator::IsTranslationAvailable(const QString& aLanguage) const
{
    return GetTranslationType(aLanguage) != tlftNotAvailable;
}

std::optional<QStringList> TMorvaneTranslator::readLanguageLines(const QString& code) const
{
    const QString fileName = GetFileName(code);
    if (!fileName.isEmpty() && p::fileExists(fileName))
        return decodeLanguageFileLines(platform::readFileBytes(fileName));
    // Same order as GetTranslationType: a file first, then the built-in "LNG_" resource.
    if (const auto bytes = readBuiltInLanguage(GetResourceLanguageFileName(code)))
        return decodeLanguageFileLines(*bytes);
    return std::nullopt;
}

void TMorvaneTranslator::GetLanguageFile(const QString& aLanguage, QStringList& list) const
{
    if (auto lines = readLanguageLines(aLanguage)) list = std::move(*lines);
}

void TMorvaneTranslator::LoadLanguageFile()
{
    // Cleared first, so a language with no text leaves no sections rather than the old ones.
    FLanguageFileContent.clear();
    if (const auto lines = readLanguageLines(FLanguage))
        FLanguageFileContent = parseLanguageFileLines(*lines);
}

const QStringList* TMorvaneTranslator::GetTranslateStrings(const QString& Name)
{
    // Reads the language again on every call; the returned pointer dies at the next load, which is
    // why Translate copies the lines.
    LoadLanguageFile();
    const LanguageFileSection* section = findLanguageSection(FLanguageFileContent, Name);
    return section ? &section->lines : nullptr;
}

QString TMorvaneTranslator::MyGetLocaleStr(const QString& Locale, LocaleInfoType LocaleType,
                                           const QString& Default) const
{
    const p::LocaleService& service = p::localeService();
    // An empty locale asks the service for the user's default.
    const QString locale = Locale.isEmpty() ? service.userDefaultLocale() : Locale;
    QString value;
    switch (LocaleType) {
        case LocaleInfoType::IsoLanguageName:
            value = service.isoLanguageName(locale);
            break;
        case LocaleInfoType::IsoCountryName:
            value = service.isoCountryName(locale);
            break;
        case LocaleInfoType::NativeLanguageName:
            value = service.nativeLanguageName(locale);
            break;
        case LocaleInfoType::NativeCountryName:
            value = service.nativeCountryName(locale);
            break;
    }
    // An empty answer from the service falls back to Default.
    return value.isEmpty() ? Default : value;
}

QString TMorvaneTranslator::GetLanguageForLocale(const QString& Locale, bool AddCountry) const
{
    const QString language =
        p::lowerAscii(MyGetLocaleStr(Locale, LocaleInfoType::IsoLanguageName, QString()));
    // Without an ISO language the code is empty, which GetDefaultAvailableLanguage never offers.
    if (language.isEmpty()) return QString();
    if (!AddCountry) return language;
    // A locale without a country gives the bare code, never "de-".
    const QString country =
        p::lowerAscii(MyGetLocaleStr(Locale, LocaleInfoType::IsoCountryName, QString()));
    // A locale like "de_AT" gives "de-at", both parts in lower case.
    return country.isEmpty() ? language : language + QLatin1Char('-') + country;
}

QString TMorvaneTranslator::GetDefaultLanguage() const
{
    return GetLanguageForLocale(FCurrentLocale, true);
}

QString TMorvaneTranslator::GetDefaultCountry() const
{
    return p::lowerAscii(MyGetLocaleStr(FCurrentLocale, LocaleInfoType::IsoCountryName, QString()));
}

QString TMorvaneTranslator::GetInstallerLocale() const
{
    // The installer's language is read as a locale number; a missing value, a non-number or an
    // unknown number falls back to the current locale.
    const std::optional<QString> value = p::registry().installerLanguage(FAppName);
    if (!value) return FCurrentLocale;
    const std::optional<std::int32_t> number = p::tryStrToInt(*value);
    if (!number) return FCurrentLocale;
    return localeForLocaleNumber(*number).value_or(FCurrentLocale);
}

QString TMorvaneTranslator::GetDefaultAvailableLanguage() const
{
    auto availableFor = [this](const QString& locale) -> QString {
        // The country variant is tried first, then the bare language: "de-at", then "de".
        for (const bool addCountry : {true, false}) {
            const QString code = GetLanguageForLocale(locale, addCountry);
            // An empty code would mean "the current language", not a locale's.
            if (!code.isEmpty() && IsTranslationAvailable(code)) return code;
        }
        return QString();
    };
    QString code = availableFor(GetInstallerLocale());
    if (code.isEmpty()) code = availableFor(FCurrentLocale);
    // The installer's locale is tried before the current one; with no match the untranslated
    // "default" is used.
    return code.isEmpty() ? QStringLiteral("default") : code;
}

TMyLocaleInfo TMorvaneTranslator::GetMyLocaleInfo(const QString& LocaleID,
                                                  bool CaptionCountry) const
{
    TMyLocaleInfo info;
    info.Language =
        p::lowerAscii(MyGetLocaleStr(LocaleID, LocaleInfoType::IsoLanguageName, QString()));
    info.Country =
        p::lowerAscii(MyGetLocaleStr(LocaleID, LocaleInfoType::IsoCountryName, QString()));
    if (CaptionCountry && !info.Country.isEmpty()) {
        info.CountryLanguage = info.Language + QLatin1Char('-') + info.Country;
        // With a country the caption reads "de - <native language> ( <native country> )", using
        // the codes when the service has no name.
        info.Caption =
            QStringLiteral("%1 - %2 ( %3 )")
                .arg(info.Language,
                     MyGetLocaleStr(LocaleID, LocaleInfoType::NativeLanguageName, info.Language),
                     MyGetLocaleStr(LocaleID, LocaleInfoType::NativeCountryName, info.Country));
        return info;
    }
    info.CountryLanguage = info.Language;
    // The name of the language itself, not of its variant in this territory.
    QString nativeName = shippedNativeLanguageName(info.Language);
    if (nativeName.isEmpty() && !info.Language.isEmpty())
        nativeName = MyGetLocaleStr(info.Language, LocaleInfoType::NativeLanguageName, QString());
    if (nativeName.isEmpty()) nativeName = info.Language;
    info.Caption = QStringLiteral("%1 - %2").arg(info.Language, nativeName);
    return info;
}

// Module state -------------------------------------------------------------

namespace {

QString& storedAppName()
{
    static QString name;
    return name;
}

}  // namespace

TMorvaneTranslator& GetTranslator()
{
    if (!gTranslator) {
        // The stored name is read only here, so setting it later has no effect on this instance.
        gTranslator = new TMorvaneTranslator(storedAppName());
        gTranslator->PathList().append(p::executableFolder());
        // gTranslator is already set at this point, so SetLanguage also switches the toolkit's
        // language.
        gTranslator->SetLanguage(gTranslator->GetDefaultAvailableLanguage());
    }
    return *gTranslator;
}

void SetTranslatorAppName(const QString& AppName)
{
    storedAppName() = AppName;
}

TMorvaneTranslator& AddTranslatorPath(const QString& Path)
{
    TMorvaneTranslator& translator = GetTranslator();
    // Every search folder ends with "/" so that a name can be appended.
    const QString folder = Path.isEmpty() ? Path : p::includeTrailingSeparator(Path);
    // Prepended so the newest folder is searched first and written to; a folder already listed
    // keeps its place.
    if (!translator.PathList().contains(folder)) translator.PathList().prepend(folder);
    return translator;
}

void resetTranslator()
{
    delete gTranslator;
    gTranslator = nullptr;
    // The next GetTranslator builds a fresh translator with an empty application name unless one
    // is set again.
    storedAppName().clear();
    resetToolkitLanguage();
}

}  // namespace ledgrove
