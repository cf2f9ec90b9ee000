/*
 * Checks the language files built into the program against the English one. Each shipped code must
 * resolve to a resource that parses into sections with translator credits, and that holds every
 * English section and id. Each text must be non-empty and carry the same printf-style markers as
 * English. A second test checks that only the exact resource names resolve, and that names
 * differing by case, suffix or path are refused by both the existence check and the reader.
 */
#include "framework/translation/builtin_languages.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <map>

#include "framework/translation/language_file.h"
#include "framework/translation/translator.h"

namespace ledgrove {
namespace {

// Both tests walk this list, so a newly shipped language needs its code added here.
const char* const kShippedCodes[] = {"de", "en", "en-ca", "es", "fr", "it", "pl", "pt", "ru", "uk"};

// Section (lower-case) -> id -> text, first occurrences only, as lookups see them.
using LanguageTable = std::map<QString, std::map<int, QString>>;

// The resource name is "LNG_" followed by the translator's resource name for the code. The bytes
// are decoded into lines, grouped into sections, and each line is split into id and text. A
// missing resource records a failure and returns an empty table, so the calling test reports the
// other codes too.
LanguageTable loadBuiltIn(const QString& code)
{
    const QString resource =
        QStringLiteral("LNG_") + TMorvaneTranslator::GetResourceLanguageName(code);
    const auto bytes = readBuiltInLanguage(resource);
    if (!bytes) {
        ADD_FAILURE() << "no built-in resource " << resource.toStdString();
        return {};
    }
    LanguageTable table;
    for (const LanguageFileSection& s : parseLanguageFileLines(decodeLanguageFileLines(*bytes))) {
        const QString name = s.name.toLower();
        // A repeated section name is skipped, matching lookups, which stop at the first section of
        // that name.
        if (table.count(name)) continue;
        auto& ids = table[name];
        for (const QString& line : s.lines) {
            // Every line kept inside a section must be an id=text pair, so a line of only spaces
            // in a shipped file fails here.
            EXPECT_TRUE(line.contains(QLatin1Char('='))) << line.toStdString();
            const LanguageFileEntry e = splitLanguageLine(line);
            // emplace leaves an existing id untouched, so the first text of a repeated id is the
            // one compared.
            ids.emplace(e.id, e.text);
        }
    }
    return table;
}

// Collects "%" followed by optional flags, digits or dots and then a letter or "%", and sorts the
// result. A translation may therefore reorder its markers but must keep the same set. For example,
// "%d of %s, 5%%" gives "%%", "%d", "%s".
QStringList placeholders(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("%[-0-9.]*[a-zA-Z%]"));
    QStringList found;
    for (auto it = re.globalMatch(text); it.hasNext();) found.append(it.next().captured());
    found.sort();
    return found;
}

TEST(BuiltInLanguagesTest, EveryShippedFileCarriesEveryEnglishId)
{
    const LanguageTable english = loadBuiltIn(QStringLiteral("en"));
    // Without this guard, a failed English load would leave the loops below with nothing to check,
    // and the test would pass.
    ASSERT_TRUE(english.count(QStringLiteral("tfmmain")));
    for (const char* code : kShippedCodes) {
        SCOPED_TRACE(code);
        const LanguageTable table = loadBuiltIn(QString::fromUtf8(code));
        ASSERT_TRUE(table.count(QStringLiteral("credits")));
        const auto& credits = table.at(QStringLiteral("credits"));
        // Ids 1 and 2 of the credits section must exist and be non-empty in every shipped file.
        EXPECT_FALSE(credits.count(1) == 0 || credits.at(1).isEmpty()) << "translator's name";
        EXPECT_FALSE(credits.count(2) == 0 || credits.at(2).isEmpty()) << "contact";
        for (const auto& [section, ids] : english) {
            const auto found = table.find(section);
            if (found == table.end()) {
                ADD_FAILURE() << "missing section " << section.toStdString();
                continue;
            }
            for (const auto& [id, text] : ids) {
                const auto entry = found->second.find(id);
                if (entry == found->second.end()) {
                    ADD_FAILURE() << section.toStdString() << " lacks id " << id;
                    continue;
                }
                // Credits differ per language by design, so only their ids are required there, not
                // equal markers.
                if (section == QStringLiteral("credits")) continue;
                EXPECT_FALSE(entry->second.isEmpty()) << section.toStdString() << " " << id;
                EXPECT_EQ(placeholders(entry->second), placeholders(text))
                    << section.toStdString() << " " << id;
            }
        }
    }
}

TEST(BuiltInLanguagesTest, OnlyTheShippedNamesExist)
{
    for (const char* code : kShippedCodes) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(builtInLanguageExists(QStringLiteral("LNG_") +
                                          TMorvaneTranslator::GetResourceLanguageName(code)));
    }
    // Near misses of real names: wrong case, an unknown name, empty, a trailing slash and a
    // parent-folder path.
    const char* const absent[] = {"LNG_DEFAULT", "LNG_EN-CA", "lng_de", "", "LNG_DE/", "../LNG_DE"};
    for (const char* name : absent) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(builtInLanguageExists(QString::fromUtf8(name)));
        EXPECT_FALSE(readBuiltInLanguage(QString::fromUtf8(name)).has_value());
    }
}

}  // namespace
}  // namespace ledgrove
