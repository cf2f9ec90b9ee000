/*
 * Table-driven checks of the language file helpers. They cover splitting an "id=text" line,
 * recognising section headers and naming them, grouping decoded lines into sections in file order
 * with case-insensitive lookup and a default fallback, and decoding raw bytes into lines. The
 * grouping test feeds the helpers lines shaped like the output of decoding.
 */
#include "framework/translation/language_file.h"

#include <gtest/gtest.h>

namespace ledgrove {
namespace {

TEST(LanguageFileTest, SplitsLinesIntoIdAndText)
{
    struct Case {
        const char* line;
        int id;
        const char* text;
    };
    // The id is the trimmed part before the first "=", read as decimal or as "$"/"0x" hex and kept
    // to its low 16 bits. For example, 70000 - 65536 = 4464 and -1 gives 65535. A name, an inner
    // blank or a value beyond 32 bits gives 0. The text is everything after the first "=", with
    // spaces and tabs trimmed at both ends.
    const Case cases[] = {
        {"10003 = Browse", 10003, "Browse"},
        {"10003=", 10003, ""},
        {"= the rest, trimmed ", 0, "the rest, trimmed"},
        {"Caption=Save", 0, "Save"},
        {"70000=wraps", 4464, "wraps"},  // low 16 bits
        {"-1=negative", 65535, "negative"},
        {"$10=hex", 16, "hex"},
        {"0x10=hex", 16, "hex"},
        {"4294967296=too big", 0, "too big"},
        {"12 3=inner blank", 0, "inner blank"},
        {"1=a=b", 1, "a=b"},
        {"\t 5 \t=\ttabs\t ", 5, "tabs"},
        {"no equals sign", 0, ""},
        {"   ", 0, ""},
        {"7=  Loaded so far: ", 7, "Loaded so far:"},
        {"8=Größe %s ü", 8, "Größe %s ü"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const LanguageFileEntry e = splitLanguageLine(QString::fromUtf8(c.line));
        EXPECT_EQ(e.id, c.id);
        EXPECT_EQ(e.text, QString::fromUtf8(c.text));
    }
}

TEST(LanguageFileTest, NamesSectionsFromHeaderLines)
{
    struct Case {
        const char* line;
        bool header;
        const char* name;
    };
    // Any line holding "[" counts as a header, even an id=text line. The name runs from "[" to the
    // next "]" or to the line's end, inner spaces are kept, and a "]" before the "[" yields an
    // empty name.
    const Case cases[] = {
        {"[TfmMain]", true, "TfmMain"},
        {"10031=Convert [PDF]", true, "PDF"},  // a text line must not contain "["
        {"[TfmMain", true, "TfmMain"},         // no "]": to the line's end
        {"]x[y", true, ""},                    // "]" before "[": empty name
        {"[a]b]", true, "a"},
        {"[]", true, ""},
        {"[ spaced ]", true, " spaced "},
        {"a]b", false, ""},
        {"10003=Browse", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(isLanguageSectionHeader(line), c.header);
        // The name is only compared for lines expected to be headers.
        if (c.header) {
            EXPECT_EQ(languageSectionName(line), QString::fromUtf8(c.name));
        }
    }
}

TEST(LanguageFileTest, GroupsLinesIntoSectionsInFileOrder)
{
    // The empty string is dropped, but the line of spaces stays inside TfmMain. The lowercase
    // header starts a second section, and the header without "]" still names a section.
    const QStringList lines = {
        QStringLiteral("1=before any header"),
        QStringLiteral(""),
        QStringLiteral("[Empty]"),
        QStringLiteral("[TfmMain]"),
        QStringLiteral("10003=Browse"),
        QStringLiteral("   "),
        QStringLiteral("10004 = Convert "),
        QStringLiteral("[tfmmain]"),
        QStringLiteral("10003=second occurrence"),
        QStringLiteral("[TfmImportLoading"),
        QStringLiteral("14001=Loading"),
    };
    const auto sections = parseLanguageFileLines(lines);
    // The four sections are the default section, TfmMain, tfmmain and TfmImportLoading; "[Empty]"
    // has no lines, so it makes no section.
    ASSERT_EQ(sections.size(), 4u);
    // Lines that come before any header land in a section with this fixed name.
    EXPECT_EQ(sections[0].name, QStringLiteral("---default---"));
    EXPECT_EQ(sections[0].lines, QStringList{QStringLiteral("1=before any header")});
    // The header with no line under it makes no section; blanks are a line.
    EXPECT_EQ(sections[1].name, QStringLiteral("TfmMain"));
    EXPECT_EQ(sections[1].lines, (QStringList{QStringLiteral("10003=Browse"), QStringLiteral("   "),
                                              QStringLiteral("10004 = Convert ")}));
    EXPECT_EQ(sections[3].name, QStringLiteral("TfmImportLoading"));

    // Case is ignored and the first of two equal names wins.
    EXPECT_EQ(findLanguageSection(sections, QStringLiteral("TFMMAIN")), &sections[1]);
    // An unknown name, including that of the dropped empty section, falls back to the default
    // section when one exists.
    EXPECT_EQ(findLanguageSection(sections, QStringLiteral("Empty")), &sections[0]);
    EXPECT_EQ(findLanguageSection(sections, QStringLiteral("TfmOther")), &sections[0]);

    const auto noDefault = parseLanguageFileLines({QStringLiteral("[A]"), QStringLiteral("1=x")});
    // With no lines before the first header there is no default section, so an unknown name finds
    // nothing.
    EXPECT_EQ(findLanguageSection(noDefault, QStringLiteral("B")), nullptr);
    EXPECT_TRUE(parseLanguageFileLines({}).empty());
}

TEST(LanguageFileTest, ByteOrderMarkAndLineEndsDoNotChangeTheResult)
{
    // The text ends without a line break and has an empty line after "1=Name", so decoding gives
    // six lines, the empty one included.
    const QByteArray text = "[credits]\n1=Name\n\n[TfmMain]\n10003=Durchsuchen\n10004=Größe";
    const QByteArray bom = "\xEF\xBB\xBF";
    QByteArray crlf = text, cr = text;
    crlf.replace("\n", "\r\n");
    cr.replace("\n", "\r");
    // The variants add a leading mark, CR LF or lone CR breaks, and one trailing break; none of
    // them changes the lines, so a single final break adds no empty line.
    const QByteArray variants[] = {text, bom + text, crlf,        bom + crlf,
                                   cr,   bom + cr,   text + "\n", crlf + "\r\n"};
    const QStringList expected = decodeLanguageFileLines(text);
    ASSERT_EQ(expected.size(), 6);
    EXPECT_EQ(expected[0], QStringLiteral("[credits]"));
    EXPECT_EQ(expected[5], QStringLiteral("10004=Größe"));
    for (const QByteArray& v : variants) {
        // The hex dump in the trace names the variant that failed.
        SCOPED_TRACE(v.toHex().toStdString());
        EXPECT_EQ(decodeLanguageFileLines(v), expected);
    }
    // Only a leading mark is a byte-order mark.
    EXPECT_EQ(decodeLanguageFileLines("1=a\n" + bom + "2=b").at(1), QStringLiteral("\uFEFF2=b"));
}

}  // namespace
}  // namespace ledgrove
