/*
 * Exercises the translator's lookup of language files across an ordered list of search folders,
 * falling back to built-in resources, along with the rules for file names, resource names and the
 * write folder. Further tests cover adding folders, choosing the first language from the user
 * locale or the installer's registry value, and building locale captions. They also cover how
 * registered forms are retranslated on each language change, including forms destroyed or created
 * during a pass. Each test runs on the fixture's fake services and uses either its own translator
 * or the process-wide one, reset around it.
 */
#include "framework/translation/translator.h"

#include <gtest/gtest.h>

#include "framework/translation/translation_test_support.h"
#include "platform/error.h"
#include "platform/folders.h"
#include "support/test_env.h"

namespace ledgrove::test {
namespace {

class TranslatorSearchTest : public TranslatorTest {
protected:
    void SetUp() override
    {
        TranslatorTest::SetUp();
        user = folder(QStringLiteral("user"));
        exe = folder(QStringLiteral("exe"));
        // The user folder comes first and the executable folder second; that order is what lets
        // the user's copy of a file win in the lookup tests.
        translator.PathList() = {user, exe};
    }
    // The text the form "TfmMain" gets for id 10003 in `language`.
    QString browseText(const QString& language)
    {
        // Unregistering the form before returning keeps later calls in the same test from reaching
        // a form that is already gone.
        QStringList log;
        RecordingForm form(QStringLiteral("TfmMain"), &log);
        translator.SetLanguage(language);
        translator.Translate(&form);
        translator.RemoveForm(&form);
        for (const QString& entry : log) {
            // The prefix "TfmMain:10003=" is 14 characters long, so mid(14) keeps only the text
            // after the equals sign.
            if (entry.startsWith(QStringLiteral("TfmMain:10003="))) return entry.mid(14);
        }
        return QStringLiteral("<none>");
    }

    TMorvaneTranslator translator{QStringLiteral("Ledgrove")};
    QString user;
    QString exe;
};

TEST_F(TranslatorSearchTest, UserFolderThenExecutableFolderThenBuiltIn)
{
    // With no files written yet, the text must come from the built-in resource.
    const QString builtIn = browseText(QStringLiteral("de"));
    ASSERT_NE(builtIn, QStringLiteral("<none>"));
    EXPECT_EQ(translator.GetTranslationType(QStringLiteral("de")), tlftResource);

    writeFile(exe + QStringLiteral("de.lng"), "[TfmMain]\n10003=beside the program\n");
    EXPECT_EQ(browseText(QStringLiteral("de")), QStringLiteral("beside the program"));
    EXPECT_EQ(translator.GetFileName(QStringLiteral("de")), exe + QStringLiteral("de.lng"));

    // A byte-order mark, a lower-case section name and CRLF line ends: the file must still match
    // section "TfmMain" and yield the text without a trailing carriage return.
    writeFile(user + QStringLiteral("de.lng"), "\xEF\xBB\xBF[tfmmain]\r\n10003=user's own\r\n");
    EXPECT_EQ(browseText(QStringLiteral("de")), QStringLiteral("user's own"));
    EXPECT_EQ(translator.GetTranslationType(QStringLiteral("de")), tlftFile);
    EXPECT_EQ(translator.GetFileName(QStringLiteral("de")), user + QStringLiteral("de.lng"));

    // The editor's view of a language: the winning file's lines, as they stand.
    QStringList lines{QStringLiteral("old")};
    // The lines come back without the byte-order mark or the carriage returns, and they replace
    // the old content of the list.
    translator.GetLanguageFile(QStringLiteral("de"), lines);
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("[tfmmain]"), QStringLiteral("10003=user's own")}));
    translator.GetLanguageFile(QStringLiteral("xx"), lines);
    EXPECT_EQ(lines.size(), 2) << "a language without text leaves the list alone";
}

TEST_F(TranslatorSearchTest, TranslationTypeAndNames)
{
    // Files for "default" and "nl" in the executable folder turn those codes into file languages.
    writeFile(exe + QStringLiteral("default.lng"), "1=x\n");
    writeFile(exe + QStringLiteral("nl.lng"), "1=x\n");
    struct Case {
        const char* code;
        TTranlationLanguageFileType type;
        const char* resource;
    };
    // A resource name upper-cases the code and turns its dash into an underscore, so "en-ca"
    // becomes "LNG_EN_CA". "en-gb" gets a name even though the table expects no text for it, and a
    // code shaped like a path finds neither a file nor a resource.
    const Case cases[] = {
        {"en-ca", tlftResource, "LNG_EN_CA"},
        {"uk", tlftResource, "LNG_UK"},
        {"DE", tlftResource, "LNG_DE"},
        {"en-gb", tlftNotAvailable, "LNG_EN_GB"},
        {"default", tlftFile, "LNG_DEFAULT"},
        {"nl", tlftFile, "LNG_NL"},
        {"NL", tlftFile, "LNG_NL"},  // file names are lower-case
        {"../languages/LNG_DE", tlftNotAvailable, "LNG_../LANGUAGES/LNG_DE"},
        {"xx", tlftNotAvailable, "LNG_XX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(translator.GetTranslationType(code), c.type);
        EXPECT_EQ(translator.IsTranslationAvailable(code), c.type != tlftNotAvailable);
        EXPECT_EQ(translator.GetResourceLanguageFileName(code), QString::fromUtf8(c.resource));
    }
    // Only the first dash becomes an underscore: "a-b-c" gives "A_B-C".
    EXPECT_EQ(TMorvaneTranslator::GetResourceLanguageName(QStringLiteral("a-b-c")),
              QStringLiteral("A_B-C"));

    // An empty code means the current language.
    EXPECT_EQ(translator.GetTranslationType(), tlftFile);  // "default"
    // After the switch, an empty code is read as "fr", which has a resource but no file.
    translator.SetLanguage(QStringLiteral("fr"));
    EXPECT_EQ(translator.GetTranslationType(QString()), tlftResource);
    EXPECT_EQ(translator.GetResourceLanguageFileName(QString()), QStringLiteral("LNG_FR"));
}

TEST_F(TranslatorSearchTest, FileNamesAndWriteFolder)
{
    // An explicit folder is joined to the name as given, whether or not the file exists there.
    EXPECT_EQ(translator.GetFileName(QStringLiteral("fr"), QStringLiteral("/x/")),
              QStringLiteral("/x/fr.lng"));
    // None exists: the name in the last folder.
    EXPECT_EQ(translator.GetFileName(QStringLiteral("fr")), exe + QStringLiteral("fr.lng"));
    EXPECT_EQ(translator.GetFileName(), exe + QStringLiteral("default.lng"));
    // New files are written to the first search folder, which is the user folder here.
    EXPECT_EQ(translator.GetPathToWrite(), user);

    // With no folders there is no file name and no write folder, yet the built-in resource still
    // answers for "fr".
    translator.PathList().clear();
    EXPECT_EQ(translator.GetFileName(QStringLiteral("fr")), QString());
    EXPECT_EQ(translator.GetPathToWrite(), QString());
    EXPECT_EQ(translator.GetTranslationType(QStringLiteral("fr")), tlftResource);
}

TEST_F(TranslatorSearchTest, UnreadableFileReachesTheCaller)
{
    // A regular file whose every read fails, whatever the user's rights.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), user + QStringLiteral("de.lng")));
    // The link counts as an existing file, so the lookup picks it before anything is read.
    ASSERT_EQ(translator.GetTranslationType(QStringLiteral("de")), tlftFile);
    translator.SetLanguage(QStringLiteral("de"));
    // The read error comes out as an exception instead of being turned into an empty language.
    EXPECT_THROW(translator.LoadLanguageFile(), Error);
    QStringList log;
    RecordingForm form(QStringLiteral("TfmMain"), &log);
    EXPECT_THROW(translator.Translate(&form), Error);
    // A form whose translation threw is not left registered.
    EXPECT_TRUE(translator.registeredForms().empty());
}

TEST_F(TranslatorTest, AddTranslatorPathPutsNewFoldersFirst)
{
    TMorvaneTranslator& t = GetTranslator();
    // A fresh process-wide translator searches only the executable folder.
    const QString exe = platform::executableFolder();
    EXPECT_EQ(t.PathList(), QStringList{exe});

    const QString a = folder(QStringLiteral("a"));
    // The call returns the process-wide translator, so calls can be chained.
    EXPECT_EQ(&AddTranslatorPath(a), &t);
    // Adding the same folder again changes nothing, while each new folder goes in front of the
    // list.
    AddTranslatorPath(a);
    EXPECT_EQ(t.PathList(), (QStringList{a, exe}));
    // Linux folders differ by letter case; a folder without its "/" gets one.
    const QString upper = dir.path() + QStringLiteral("/A");
    AddTranslatorPath(upper);
    // The executable folder without its slash still counts as the same folder and is not added
    // again.
    AddTranslatorPath(exe.chopped(1));
    EXPECT_EQ(t.PathList(), (QStringList{upper + QLatin1Char('/'), a, exe}));
}

TEST_F(TranslatorTest, FirstLanguageChoice)
{
    struct Case {
        const char* name;
        const char* userLocale;
        std::optional<QString> installer;
        QStringList files;  // in the search folder
        const char* expected;
    };
    // The user locale decides first: its language with the country if a file for that exists, else
    // the bare language if it is available, else "default". A numeric installer value, decimal or
    // with a "$" hexadecimal prefix, overrides the locale when it maps to an available language. A
    // value that is not a number, is empty or has no mapping leaves the locale in charge. For
    // "locale without country", the empty country must not produce "de-" even though a file of
    // that name exists.
    const Case cases[] = {
        {"user locale, built-in language", "de_AT", std::nullopt, {}, "de"},
        {"user locale with country", "de_AT", std::nullopt, {"de-at.lng"}, "de-at"},
        {"file beats nothing", "nl_BE", std::nullopt, {"nl.lng"}, "nl"},
        {"nothing available", "nl_BE", std::nullopt, {}, "default"},
        {"locale without country", "de", std::nullopt, {"de-.lng"}, "de"},
        {"installer wins", "fr_FR", QStringLiteral("1031"), {}, "de"},
        {"installer in hex", "fr_FR", QStringLiteral("$0C0A"), {}, "es"},
        {"installer country first", "fr_FR", QStringLiteral("4105"), {}, "en-ca"},
        {"installer not numeric", "fr_FR", QStringLiteral("German"), {}, "fr"},
        {"installer empty", "it_IT", QStringLiteral(""), {}, "it"},
        {"installer unknown number", "pl_PL", QStringLiteral("1043"), {}, "pl"},
        {"installer user default", "ru_RU", QStringLiteral("1024"), {}, "ru"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        locales->userDefault = QString::fromUtf8(c.userLocale);
        registry->installer = c.installer;
        // Each case gets its own folder, named after the case, so files written for earlier cases
        // are not found.
        const QString search = folder(QString::fromUtf8(c.name));
        for (const QString& f : c.files) writeFile(search + f, "1=x\n");
        // A new translator for each case, since the choice is made from the fakes and folders as
        // they stand at the call.
        TMorvaneTranslator t(QStringLiteral("Ledgrove"));
        t.PathList() = {search};
        EXPECT_EQ(t.GetDefaultAvailableLanguage(), QString::fromUtf8(c.expected));
    }
}

TEST_F(TranslatorTest, StartUpChoosesFromBuiltInFilesAndLocaleNames)
{
    locales->userDefault = QStringLiteral("de_AT");
    SetTranslatorAppName(QStringLiteral("Ledgrove"));
    TMorvaneTranslator& t = GetTranslator();
    // The language is "de" because no "de-at" file exists, while the default language still keeps
    // the country.
    EXPECT_EQ(t.Language(), QStringLiteral("de"));
    EXPECT_EQ(t.GetDefaultLanguage(), QStringLiteral("de-at"));
    EXPECT_EQ(t.GetDefaultCountry(), QStringLiteral("at"));
    EXPECT_EQ(t.GetLanguageForLocale(QStringLiteral("pt_BR"), false), QStringLiteral("pt"));
    EXPECT_EQ(t.GetLanguageForLocale(QStringLiteral("pt_BR"), true), QStringLiteral("pt-br"));
    // An empty locale stands for the user default, "de_AT" here.
    EXPECT_EQ(t.GetLanguageForLocale(QString(), true), QStringLiteral("de-at"));

    // The name counts only before the translator exists.
    SetTranslatorAppName(QStringLiteral("Other"));
    registry->installer = QStringLiteral("1049");
    // The installer value is read at the time of the call, so a change to the fake made afterwards
    // is seen.
    EXPECT_EQ(t.GetInstallerLocale(), QStringLiteral("ru_RU"));
}

TEST_F(TranslatorTest, LocaleInfoCaptions)
{
    locales->nativeLanguages = {{"de_AT", QStringLiteral("Österreichisches Deutsch")},
                                {"nl", QStringLiteral("Nederlands")},
                                {"nl_BE", QStringLiteral("Vlaams")}};
    locales->nativeCountries = {{"de_AT", QStringLiteral("Österreich")}};
    struct Case {
        const char* locale;
        bool country;
        const char* code;
        const char* caption;
    };
    // The caption is "code - native language", with " ( native country )" added when the country
    // is asked for, and in every case here the code in the caption is the bare language. A country
    // without a fake entry shows as its lower-case code, as in "nl - Vlaams ( be )", and an
    // unknown language shows its own code. "de" and "uk" still get a native language name that the
    // fake does not supply.
    const Case cases[] = {
        {"de_AT", true, "de-at", "de - Österreichisches Deutsch ( Österreich )"},
        {"de_AT", false, "de", "de - Deutsch"},
        {"uk_UA", false, "uk", "uk - українська"},
        {"nl_BE", false, "nl", "nl - Nederlands"},
        {"nl_BE", true, "nl-be", "nl - Vlaams ( be )"},
        {"xx_YY", true, "xx-yy", "xx - xx ( yy )"},
        {"xx_YY", false, "xx", "xx - xx"},
        {"de", true, "de", "de - Deutsch"},
    };
    TMorvaneTranslator t(QStringLiteral("Ledgrove"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + (c.country ? " with country" : ""));
        const TMyLocaleInfo info = t.GetMyLocaleInfo(QString::fromUtf8(c.locale), c.country);
        EXPECT_EQ(info.CountryLanguage, QString::fromUtf8(c.code));
        EXPECT_EQ(info.Caption, QString::fromUtf8(c.caption));
    }
    const TMyLocaleInfo info = t.GetMyLocaleInfo(QStringLiteral("de_AT"), true);
    EXPECT_EQ(info.Language, QStringLiteral("de"));
    EXPECT_EQ(info.Country, QStringLiteral("at"));
}

class TranslatorFormsTest : public TranslatorTest {
protected:
    void SetUp() override
    {
        TranslatorTest::SetUp();
        const QString f = folder(QStringLiteral("forms"));
        // aa.lng has a default section before any header, plus sections A and B; bb.lng has only a
        // lower-case "[b]".
        translator.PathList() = {f};
        // 65541 does not fit the 16-bit id, so A receives it as 5 (65541 − 65536).
        writeFile(f + QStringLiteral("aa.lng"),
                  "0=default section\n[A]\n1=A one\n65541=A two\n[B]\n2=B one\n");
        writeFile(f + QStringLiteral("bb.lng"), "[b]\n2=B other\n");
    }
    TMorvaneTranslator translator{QStringLiteral("Ledgrove")};
    QStringList log;
};

TEST_F(TranslatorFormsTest, RetranslatesInRegistrationOrder)
{
    RecordingForm a(QStringLiteral("A"), &log), b(QStringLiteral("B"), &log),
        c(QStringLiteral("C"), &log);
    translator.SetLanguage(QStringLiteral("aa"));
    // Registration order, not section or name order, sets the order of later passes.
    translator.Translate(&b);
    translator.Translate(&a);
    translator.Translate(&c);
    translator.Translate(&b);  // already registered: keeps its place
    // A null form is ignored.
    translator.Translate(nullptr);
    EXPECT_EQ(translator.registeredForms(), (std::vector<ITranslatable*>{&b, &a, &c}));

    log.clear();
    // Setting the same language again still retranslates every form, each getting its texts and
    // then its closing call before the next form starts.
    translator.SetLanguage(QStringLiteral("aa"));
    // C has no section of its own, so it gets the default section's entry 0.
    EXPECT_EQ(log, (QStringList{"B:2=B one", "B:post", "A:1=A one", "A:5=A two", "A:post",
                                "C:0=default section", "C:post"}));

    // A language without any text: only the closing call.
    log.clear();
    translator.RemoveForm(&a);
    // Removing a form that is no longer registered is harmless.
    translator.RemoveForm(&a);
    translator.SetLanguage(QStringLiteral("zz"));
    // The language is kept even with no file or resource behind it.
    EXPECT_EQ(translator.Language(), QStringLiteral("zz"));
    EXPECT_EQ(log, (QStringList{"B:post", "C:post"}));

    // No default section: a form without its own section gets nothing.
    log.clear();
    translator.SetLanguage(QStringLiteral("bb"));
    // Section lookup ignores case, so "[b]" serves form B.
    EXPECT_EQ(log, (QStringList{"B:2=B other", "B:post", "C:post"}));
}

TEST_F(TranslatorFormsTest, DestroyedFormsAreNeverCalled)
{
    auto a = std::make_unique<RecordingForm>(QStringLiteral("A"), &log);
    auto b = std::make_unique<RecordingForm>(QStringLiteral("B"), &log);
    auto c = std::make_unique<RecordingForm>(QStringLiteral("C"), &log);
    translator.Translate(a.get());
    translator.Translate(b.get());
    translator.Translate(c.get());

    // A destroyed without unregistering; during its own pass B destroys C and
    // registers a new form, which waits for the next pass.
    a.reset();
    RecordingForm late(QStringLiteral("Late"), &log);
    bool once = true;
    b->onPost = [&] {
        // std::exchange makes the hook act only during the first pass.
        if (!std::exchange(once, false)) return;
        c.reset();
        // Registering a form in the middle of a pass translates it at once; the running pass does
        // not reach it again, so its lines appear only once.
        translator.Translate(&late);
    };
    log.clear();
    translator.SetLanguage(QStringLiteral("aa"));
    // C is absent because it was destroyed before the pass reached it.
    EXPECT_EQ(log, (QStringList{"B:2=B one", "B:post", "Late:0=default section", "Late:post"}));
    EXPECT_EQ(translator.registeredForms(), (std::vector<ITranslatable*>{b.get(), &late}));

    // A new form at a dead form's address is a new registration.
    b.reset();
    auto again = std::make_unique<RecordingForm>(QStringLiteral("B"), &log);
    // The new form may sit at B's old address; it must still go to the end of the list rather than
    // take B's place.
    translator.Translate(again.get());
    EXPECT_EQ(translator.registeredForms(), (std::vector<ITranslatable*>{&late, again.get()}));
    // Unregistered before the stack object goes away at the end of the test.
    translator.RemoveForm(&late);
}

TEST_F(TranslatorFormsTest, ResetForgetsRegistrations)
{
    RecordingForm a(QStringLiteral("A"), &log);
    GetTranslator().Translate(&a);
    // Replaces the process-wide translator with a new one.
    resetTranslator();
    // A fresh translator knows nothing of the old registrations.
    EXPECT_TRUE(GetTranslator().registeredForms().empty());
    EXPECT_EQ(GetTranslator().PathList(), QStringList{platform::executableFolder()});
}

}  // namespace
}  // namespace ledgrove::test
