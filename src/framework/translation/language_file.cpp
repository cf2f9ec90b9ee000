/*
 * Turns language-file bytes into lines, tells section headers from "id=text" lines, groups the
 * lines into sections and finds a section by name. Callers chain decodeLanguageFileLines,
 * parseLanguageFileLines and findLanguageSection, then apply splitLanguageLine to the found
 * section's lines. None of the functions keeps any state.
 */
#include "framework/translation/language_file.h"

#include "platform/numbers.h"
#include "platform/text.h"

namespace ledgrove {

namespace p = ledgrove::platform;

QStringList decodeLanguageFileLines(const QByteArray& bytes)
{
    QByteArrayView view(bytes);
    // Drops the three-byte UTF-8 byte-order mark so it does not become part of the first line's
    // text.
    if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
    return p::splitLines(QString::fromUtf8(view));
}

bool isLanguageSectionHeader(const QString& line)
{
    return line.contains(QLatin1Char('['));
}

QString languageSectionName(const QString& line)
{
    // "[de]" gives "de". "[de" has no "]", so it gives "de" up to the line's end. "]x[" has its
    // "]" before its "[", so it gives an empty name.
    const qsizetype open = line.indexOf(QLatin1Char('['));
    if (open < 0) return QString();
    const qsizetype close = line.indexOf(QLatin1Char(']'));
    if (close < 0) return line.mid(open + 1);
    if (close < open) return QString();
    return line.mid(open + 1, close - open - 1);
}

LanguageFileEntry splitLanguageLine(const QString& line)
{
    LanguageFileEntry entry;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return entry;
    // "  12 = Hallo " gives id 12 and text "Hallo". "-1=x" gives 65535 after masking, and
    // "70000=x" gives 4464.
    const std::int32_t id = p::strToIntDef(p::trim(line.left(eq)), 0);
    entry.id = static_cast<std::uint16_t>(static_cast<std::uint32_t>(id) & 0xFFFFu);
    entry.text = p::trim(line.mid(eq + 1));
    return entry;
}

std::vector<LanguageFileSection> parseLanguageFileLines(const QStringList& lines)
{
    std::vector<LanguageFileSection> sections;
    // Lines that come before any header are collected under the default section's name.
    QString current = QString::fromUtf16(kDefaultSectionName);
    bool open = false;  // whether `current` already has its entry in `sections`
    for (const QString& line : lines) {
        if (line.isEmpty()) continue;
        if (isLanguageSectionHeader(line)) {
            current = languageSectionName(line);
            open = false;
            continue;
        }
        // A section is pushed only when its first non-empty line arrives. This is why a header
        // followed directly by another header adds nothing.
        if (!open) {
            sections.push_back({current, {}});
            open = true;
        }
        sections.back().lines.append(line);
    }
    return sections;
}

const LanguageFileSection* findLanguageSection(const std::vector<LanguageFileSection>& sections,
                                               const QString& name)
{
    auto find = [&](const QString& wanted) -> const LanguageFileSection* {
        for (const LanguageFileSection& s : sections) {
            if (p::sameText(s.name, wanted)) return &s;
        }
        return nullptr;
    };
    // The default section is the fallback. When neither section exists, the result is nullptr.
    if (const LanguageFileSection* s = find(name)) return s;
    return find(QString::fromUtf16(kDefaultSectionName));
}

}  // namespace ledgrove
