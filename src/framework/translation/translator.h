#pragma once

// The process-wide translator: chooses the user-interface language, finds its
// language file and feeds every registered form its texts.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "framework/translation/language_file.h"
#include "framework/translation/translatable.h"

namespace ledgrove {

// Where a language's texts come from.
enum TTranlationLanguageFileType { tlftFile, tlftResource, tlftNotAvailable };

// One locale as the language menu and the translation editor offer it.
// Locales are named like "de_AT"; an empty name stands for the user's default.
struct TMyLocaleInfo {
    QString LocaleID;         // not filled by GetMyLocaleInfo
    QString Language;         // "de"
    QString Country;          // "at"
    QString CountryLanguage;  // the language code the entry stands for
    QString Caption;          // the entry's display text
};

// The locale facts MyGetLocaleStr can ask for.
enum class LocaleInfoType {
    IsoLanguageName,
    IsoCountryName,
    NativeLanguageName,
    NativeCountryName
};

class TMorvaneTranslator {
public:
    explicit TMorvaneTranslator(const QString& AppName);
    ~TMorvaneTranslator();
    TMorvaneTranslator(const TMorvaneTranslator&) = delete;
    TMorvaneTranslator& operator=(const TMorvaneTranslator&) = delete;

    // An empty aLang / aLanguage below always means the current Language.

    // Feeds O its section and registers it; always true.
    bool Translate(ITranslatable* O);
    void RemoveForm(ITranslatable* O);

    const QString& Language() const { return FLanguage; }
    // Stores the code (unchecked) and translates every registered form again.
    void SetLanguage(const QString& Value);

    // Folders searched for language files, in order, each ending with "/".
    QStringList& PathList() { return FPathList; }
    const QStringList& PathList() const { return FPathList; }

    QString GetFileName(const QString& aLang = QString(), const QString& aPath = QString()) const;
    QString GetPathToWrite() const;
    static QString GetResourceLanguageName(const QString& aLang);
    QString GetResourceLanguageFileName(const QString& aLang) const;
    bool IsResourceLanguageFileAvailable(const QString& aLang) const;
    TTranlationLanguageFileType GetTranslationType(const QString& aLanguage = QString()) const;
    bool IsTranslationAvailable(const QString& aLanguage = QString()) const;
    // Replaces `list` with the language's lines; leaves it alone when the
    // language has no text.
    void GetLanguageFile(const QString& aLanguage, QStringList& list) const;
    void LoadLanguageFile();
    // The lines of section Name, else of the default section, else none.
    // Valid until the next load.
    const QStringList* GetTranslateStrings(const QString& Name);

    QString GetLanguageForLocale(const QString& Locale, bool AddCountry) const;
    QString GetDefaultLanguage() const;
    QString GetDefaultCountry() const;
    QString GetInstallerLocale() const;
    QString GetDefaultAvailableLanguage() const;
    TMyLocaleInfo GetMyLocaleInfo(const QString& LocaleID, bool CaptionCountry) const;
    QString MyGetLocaleStr(const QString& Locale, LocaleInfoType LocaleType,
                           const QString& Default) const;

    // Live registered forms, in registration order.
    std::vector<ITranslatable*> registeredForms() const;

private:
    struct Registration {
        ITranslatable* form;
        std::weak_ptr<const void> alive;
    };
    QString codeOrCurrent(const QString& code) const;
    bool isRegistered(const ITranslatable* O) const;
    void pruneDestroyed();
    std::optional<QStringList> readLanguageLines(const QString& code) const;

    QString FLanguage;
    QString FCurrentLocale;  // empty: the user's default locale
    QString FAppName;
    std::vector<Registration> FTranslatedForms;
    std::vector<LanguageFileSection> FLanguageFileContent;
    QStringList FPathList;
};

// The process-wide translator; created on first use with the stored
// application name, the executable's folder as search folder and the first
// available language.
TMorvaneTranslator& GetTranslator();
// Counts only before the translator exists.
void SetTranslatorAppName(const QString& AppName);
// Puts Path in front of the search folders unless it is there already.
TMorvaneTranslator& AddTranslatorPath(const QString& Path);
// Frees the translator and forgets the application name (program end, tests).
void resetTranslator();

}  // namespace ledgrove
