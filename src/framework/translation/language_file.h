#pragma once

// The language-file text format: UTF-8 (byte-order mark optional), lines
// ending at CR LF, LF or a lone CR, "[section]" headers and "id=text" lines.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace ledgrove {

// Section of the lines that come before the first header.
inline constexpr char16_t kDefaultSectionName[] = u"---default---";

struct LanguageFileSection {
    QString name;
    QStringList lines;  // untrimmed, never empty
};

// Decodes a language file: skips a UTF-8 byte-order mark, splits the lines.
// Empty lines are kept (the translation editor shows them).
QStringList decodeLanguageFileLines(const QByteArray& bytes);

// True when the line opens a section (it contains "[" anywhere).
bool isLanguageSectionHeader(const QString& line);
// Name between the first "[" and the first "]" (or the line's end).
QString languageSectionName(const QString& line);

struct LanguageFileEntry {
    std::uint16_t id = 0;
    QString text;
};
// Splits "id = text" at the first "="; the id keeps its low 16 bits and
// anything that is not a 32-bit number counts as 0.
LanguageFileEntry splitLanguageLine(const QString& line);

// Sections in file order. A header with no line before the next header makes
// no section; a repeated name makes a second section that lookups never reach.
std::vector<LanguageFileSection> parseLanguageFileLines(const QStringList& lines);

// The section named `name` (letter case ignored), else the default section,
// else none.
const LanguageFileSection* findLanguageSection(const std::vector<LanguageFileSection>& sections,
                                               const QString& name);

}  // namespace ledgrove
