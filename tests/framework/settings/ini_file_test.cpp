/*
 * Tests IniFile, which reads and rewrites INI text while keeping comments and untouched lines
 * where they were. Section and key lookups ignore case. Reads trim blanks and strip one pair of
 * matching quotes. Writes protect keys, values and section names so they read back unchanged, and
 * line breaks inside them become blanks. Changes stay in memory until save, which writes a file
 * only when something is pending and throws Error when it cannot. Bytes that are not valid UTF-8
 * are read in a legacy single-byte encoding.
 */
#include "framework/settings/ini_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "framework/settings/file_bytes.h"
#include "platform/error.h"
#include "support/qt_printers.h"

namespace ledgrove {
namespace {

using test::readAll;

// ASSERT_TRUE may only be used in a function returning void, so this wrapper drops the bool that
// test::writeAll returns.
void writeAll(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(test::writeAll(path, bytes));
}

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Only a name: the file does not exist until a test writes it, which
    // MissingFileAndOutsideChanges relies on.
    QString path = dir.filePath(QStringLiteral("a.ini"));
};

TEST_F(IniFileTest, ReadingSemantics)
{
    // CRLF endings, a blank-padded header and several value shapes in one file.
    writeAll(path,
             "; a comment\r\n"
             "[Main]\r\n"
             "Language = de \r\n"
             "quoted=\"  spaced  \"\r\n"
             "single='x'\r\n"
             "unbalanced=\"x\r\n"
             "inner=a \"b\" c\r\n"
             "empty=\r\n"
             "twoeq=a=b\r\n"
             "  [ other ]  \r\n"
             "k=v\r\n");
    const IniFile ini(path);
    // Each row is one lookup with default "<def>". Unquoted values lose edge blanks ("de " gives
    // "de"). One matching pair of double or single quotes is stripped with the inner blanks kept.
    // Unbalanced or inner quotes stay. Only the first = splits ("a=b"). A missing key or section
    // gives the default.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"main", "language", "de"},
        {"MAIN", "LANGUAGE", "de"},
        {"main", "quoted", "  spaced  "},
        {"main", "single", "x"},
        {"main", "unbalanced", "\"x"},
        {"main", "inner", "a \"b\" c"},
        {"main", "empty", ""},
        {"main", "twoeq", "a=b"},
        {"Other", "K", "v"},
        {"main", "missing", "<def>"},
        {"nosection", "k", "<def>"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the section and key of the failing row.
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                 QStringLiteral("<def>")),
                  QString::fromUtf8(c.expected));
    }
    // An empty value still exists, and a comment line is never a key.
    EXPECT_TRUE(ini.valueExists(QStringLiteral("MAIN"), QStringLiteral("Empty")));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("main"), QStringLiteral("a comment")));
    // Names come back in file order, as spelled in the file, without the blanks inside the
    // brackets.
    EXPECT_EQ(ini.sections(), QStringList({QStringLiteral("Main"), QStringLiteral("other")}));
}

TEST_F(IniFileTest, WritingKeepsOtherLines)
{
    writeAll(path,
             "; keep me\n"
             "[main]\n"
             "Language=de\n"
             "# not a key\n"
             "\n"
             "[other]\n"
             "x=1\n");
    IniFile ini(path);
    // The existing key is rewritten in place and takes the new spelling "language". The new key
    // goes after the section's last non-blank line, here after "# not a key", so the blank
    // separator stays. The unknown section is appended at the end.
    ini.writeString(QStringLiteral("MAIN"), QStringLiteral("language"), QStringLiteral("fr"));
    ini.writeString(QStringLiteral("main"), QStringLiteral("new"), QStringLiteral("n"));
    ini.writeString(QStringLiteral("third"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_TRUE(ini.isDirty());
    ini.save();
    // save clears the dirty flag.
    EXPECT_FALSE(ini.isDirty());
    EXPECT_EQ(readAll(path), QByteArray("; keep me\n"
                                        "[main]\n"
                                        "language=fr\n"
                                        "# not a key\n"
                                        "new=n\n"
                                        "\n"
                                        "[other]\n"
                                        "x=1\n"
                                        "[third]\n"
                                        "k=v\n"));
}

TEST_F(IniFileTest, ValuesRoundTrip)
{
    // Each value would be misread if written bare: as quoted, trimmed, a section header, a comment
    // or an empty quote pair. The writer must protect it so it reads back unchanged.
    const char* values[] = {
        ",0.00;-,0.00",
        "0.00;(0.00)",
        "#YYYY-MM-DD#",
        "  leading",
        "trailing  ",
        "\"quoted\"",
        "'single'",
        "a=b;c",
        "[not a section]",
        "; not a comment",
        "",
        "ümlaut €",
        "\"",
        "x\"",
    };
    {
        IniFile ini(path);
        for (size_t i = 0; i < std::size(values); ++i)
            ini.writeString(QStringLiteral("main"), QStringLiteral("k%1").arg(i),
                            QString::fromUtf8(values[i]));
        ini.save();
    }
    const IniFile back(path);
    for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(values[i]);
        EXPECT_EQ(back.readString(QStringLiteral("main"), QStringLiteral("k%1").arg(i), QString()),
                  QString::fromUtf8(values[i]));
    }
    // A value that needs no protection is stored as it is; a ";" inside a value does not start a
    // comment.
    EXPECT_TRUE(readAll(path).contains("k0=,0.00;-,0.00\n"));
}

TEST_F(IniFileTest, KeysRoundTrip)
{
    // Keys that look like a section header or a comment stay keys; a header
    // read from such a key would hide the real section behind it.
    const char* keys[] = {"[key", "[main]", ";key", "\\[key", "\\\\;key",
                          "\\plain", "a[b", "plain", ""};
    {
        // One key per index, with the index as its value, so each read below can tell which key it
        // found.
        IniFile ini(path);
        for (size_t i = 0; i < std::size(keys); ++i)
            ini.writeString(QStringLiteral("main"), QString::fromUtf8(keys[i]),
                            QString::number(i));
        ini.writeString(QStringLiteral("other"), QStringLiteral("k"), QStringLiteral("v"));
        ini.save();
    }
    const IniFile back(path);
    // Only the two written sections exist: "[main]" and "[key" stay keys rather than becoming
    // headers.
    EXPECT_EQ(back.sections(), QStringList({QStringLiteral("main"), QStringLiteral("other")}));
    QStringList written;
    for (size_t i = 0; i < std::size(keys); ++i) {
        SCOPED_TRACE(keys[i]);
        written << QString::fromUtf8(keys[i]);
        EXPECT_EQ(back.readString(QStringLiteral("main"), QString::fromUtf8(keys[i]), QString()),
                  QString::number(i));
    }
    // Keys come back in write order and original spelling, including the empty key.
    EXPECT_EQ(back.sectionKeys(QStringLiteral("main")), written);
    EXPECT_EQ(back.readString(QStringLiteral("other"), QStringLiteral("k"), QString()),
              QStringLiteral("v"));
    // Ordinary keys are stored as they are.
    EXPECT_TRUE(readAll(path).contains("\n\\plain=5\na[b=6\nplain=7\n=8\n"));
}

TEST_F(IniFileTest, RewrittenKeyTakesItsNewSpelling)
{
    IniFile ini(path);
    ini.writeString(QStringLiteral("main"), QStringLiteral("Width"), QStringLiteral("1"));
    // A rewrite that differs only in case replaces the entry and keeps the newer spelling, both in
    // memory and after saving.
    ini.writeString(QStringLiteral("main"), QStringLiteral("WIDTH"), QStringLiteral("2"));
    EXPECT_EQ(ini.sectionKeys(QStringLiteral("main")), QStringList({QStringLiteral("WIDTH")}));
    ini.save();
    const IniFile back(path);
    EXPECT_EQ(back.sectionKeys(QStringLiteral("main")), QStringList({QStringLiteral("WIDTH")}));
    EXPECT_EQ(back.readString(QStringLiteral("main"), QStringLiteral("width"), QString()),
              QStringLiteral("2"));
}

TEST_F(IniFileTest, SectionNamesRoundTrip)
{
    // "]" can't be stored in a header; the blanks it leaves at an edge
    // would be gone when the header is read.
    const char* sections[] = {"x ]", "] y", "a]b", " [c "};
    {
        IniFile ini(path);
        for (const char* s : sections)
            ini.writeString(QString::fromUtf8(s), QStringLiteral("k"), QString::fromUtf8(s));
        ini.save();
    }
    const IniFile back(path);
    // All four names survive as distinct sections, so none collapsed into another when "]" and
    // edge blanks were handled.
    EXPECT_EQ(back.sections().size(), qsizetype(std::size(sections)));
    for (const char* s : sections) {
        SCOPED_TRACE(s);
        EXPECT_EQ(back.readString(QString::fromUtf8(s), QStringLiteral("k"), QString()),
                  QString::fromUtf8(s));
    }
}

TEST_F(IniFileTest, NeverWritesLineBreaks)
{
    IniFile ini(path);
    ini.writeString(QStringLiteral("main"), QStringLiteral("loadpath"),
                    QStringLiteral("/home/u/odd\nname\r\n[evil]\rx=1.qif"));
    // Line breaks in section and key names are handled the same way as in values.
    ini.writeString(QStringLiteral("ma\nin"), QStringLiteral("k\r\ney=x"), QStringLiteral("v"));
    ini.save();
    const QByteArray bytes = readAll(path);
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_EQ(bytes.count('\n'), 4);  // two sections, two entries
    const IniFile back(path);
    EXPECT_EQ(back.readString(QStringLiteral("main"), QStringLiteral("loadpath"), QString()),
              QStringLiteral("/home/u/odd name  [evil] x=1.qif"));
    // "[evil]" stayed inside the value and started no section of its own.
    EXPECT_EQ(back.sections().size(), 2);
}

TEST_F(IniFileTest, DeleteAndEraseSection)
{
    IniFile ini(path);
    ini.writeString(QStringLiteral("main"), QStringLiteral("a"), QStringLiteral("1"));
    ini.writeString(QStringLiteral("main_list"), QStringLiteral("0"), QStringLiteral("x"));
    ini.writeString(QStringLiteral("main_list"), QStringLiteral("1"), QStringLiteral("y"));
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("MAIN_LIST")));
    EXPECT_EQ(ini.sectionKeys(QStringLiteral("main_list")),
              QStringList({QStringLiteral("0"), QStringLiteral("1")}));
    // eraseSection and deleteKey both ignore case. Deleting a missing key is no error.
    ini.eraseSection(QStringLiteral("Main_List"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("main_list")));
    ini.deleteKey(QStringLiteral("main"), QStringLiteral("A"));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("main"), QStringLiteral("a")));
    ini.deleteKey(QStringLiteral("main"), QStringLiteral("missing"));
    ini.save();
    // Deleting the last key leaves its header line in the file.
    EXPECT_EQ(readAll(path), QByteArray("[main]\n"));
    // A header without keys is no section for sectionExists.
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("main")));
}

TEST_F(IniFileTest, MissingFileAndOutsideChanges)
{
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("main"), QStringLiteral("a"), QStringLiteral("d")),
              QStringLiteral("d"));
    ini.save();  // nothing pending: no file appears
    EXPECT_FALSE(QFile::exists(path));
    // A file written after construction is seen by the next read.
    writeAll(path, "[main]\na=outside\n");
    EXPECT_EQ(ini.readString(QStringLiteral("main"), QStringLiteral("a"), QString()),
              QStringLiteral("outside"));
    ini.writeString(QStringLiteral("main"), QStringLiteral("b"), QStringLiteral("2"));
    // reload drops the unsaved write in favour of the file's contents.
    ini.reload();
    EXPECT_FALSE(ini.valueExists(QStringLiteral("main"), QStringLiteral("b")));
}

TEST_F(IniFileTest, LegacyEncodingIsRead)
{
    // 0xFC on its own is not valid UTF-8, so the legacy encoding applies and it is read as ü.
    writeAll(path, "[main]\nname=M\xFCller\n");
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("main"), QStringLiteral("name"), QString()),
              QStringLiteral("Müller"));
}

TEST_F(IniFileTest, SaveFailureRaises)
{
    // The folder does not exist. writeString does not touch the disk; only save fails, with Error.
    IniFile ini(dir.filePath(QStringLiteral("no/such/folder/a.ini")));
    ini.writeString(QStringLiteral("main"), QStringLiteral("a"), QStringLiteral("1"));
    EXPECT_THROW(ini.save(), Error);
}

}  // namespace
}  // namespace ledgrove
