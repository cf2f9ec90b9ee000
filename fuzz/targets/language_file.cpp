/*
 * Fuzzes the language-file reader. Raw bytes are decoded into lines and parsed into sections. No
 * section may be empty, every non-empty line that is not a header must land in exactly one
 * section, and each section's name must find a section by case-insensitive lookup. Decoding must
 * also give the same lines with a UTF-8 byte-order mark added or LF turned into CR LF.
 */
#include <QByteArray>
#include <QStringList>

#include "framework/translation/language_file.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace ledgrove::fuzz {

int fuzzLanguageFile(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = decodeLanguageFileLines(bytes);
    const std::vector<LanguageFileSection> sections = parseLanguageFileLines(lines);

    // Every non-empty line that is no header lands in exactly one section.
    qsizetype textLines = 0;
    for (const QString& line : lines)
        if (!line.isEmpty() && !isLanguageSectionHeader(line)) ++textLines;
    qsizetype kept = 0;
    for (const LanguageFileSection& section : sections) {
        FUZZ_CHECK(!section.lines.isEmpty());
        for (const QString& line : section.lines) {
            FUZZ_CHECK(!line.isEmpty() && !isLanguageSectionHeader(line));
            // The result is not checked; the call runs the splitter over every kept line.
            splitLanguageLine(line);
        }
        kept += section.lines.size();
        const LanguageFileSection* found = findLanguageSection(sections, section.name);
        // Two sections may differ only in case, so the lookup can return an earlier one; only the
        // name is compared, not the pointer.
        FUZZ_CHECK(found && found->name.compare(section.name, Qt::CaseInsensitive) == 0);
    }
    FUZZ_CHECK(kept == textLines);

    // A byte-order mark and CR LF line ends change nothing.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        FUZZ_CHECK(decodeLanguageFileLines("\xEF\xBB\xBF" + bytes) == lines);
    if (!bytes.contains('\r')) {
        QByteArray crlf = bytes;
        crlf.replace("\n", "\r\n");
        FUZZ_CHECK(decodeLanguageFileLines(crlf) == lines);
    }
    return 0;
}

}  // namespace ledgrove::fuzz
