/*
 * Checks, without running the program, how argument lists are read and how file-name wildcards
 * behave. It covers which lists ask for a hand-over, which for a conversion into the last
 * argument, and how patterns match names. It also checks what expandFilePattern returns over a
 * real temporary folder holding files, a folder, a pipe and links.
 */
#include "app/main/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/main/wildcard_match.h"

namespace ledgrove {
namespace {

// Builds a QStringList from UTF-8 literals for the table rows.
QStringList list(std::initializer_list<const char*> items)
{
    QStringList l;
    for (const char* i : items) l.append(QString::fromUtf8(i));
    return l;
}

TEST(CommandLine, Modes)
{
    // A conversion needs at least two arguments, the last ending in .csv in any case. A hand-over
    // needs exactly "setup" in lower case and one more argument. "setup out.csv" meets both rules.
    const struct {
        QStringList args;
        bool handOver;
        bool quiet;
    } cases[] = {
        {list({}), false, false},
        {list({"setup", "/opt/x/Ledgrove"}), true, false},
        {list({"SETUP", "/opt/x/Ledgrove"}), false, false},  // case-sensitive word
        {list({"setup", "a", "b"}), false, false},           // exactly two
        {list({"setup", "out.csv"}), true, true},            // hand-over first, then quiet
        {list({"a.qfx", "out.csv"}), false, true},
        {list({"a.qfx", "b.qif", "OUT.Csv"}), false, true},
        {list({"only.csv"}), false, false},  // one argument is never a conversion
        {list({"a.qfx", "out.csv.txt"}), false, false},
        {list({"a.qfx", "dir.csv/out"}), false, false},  // dot in a folder is no extension
        {list({"a.qfx", "out.csvx"}), false, false},
        {list({"a.qfx", ".csv"}), false, true},
    };
    // The conversion flag of parseCommandLine must match the quiet verdict. For a conversion, the
    // output is the last argument and the inputs are all the ones before it; otherwise every
    // argument is an input.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(isHandOverCommandLine(c.args), c.handOver);
        EXPECT_EQ(isCommandLineQuiet(c.args), c.quiet);
        const CommandLine cl = parseCommandLine(c.args);
        EXPECT_EQ(cl.convert, c.quiet);
        if (c.quiet) {
            EXPECT_EQ(cl.outputFile, c.args.last());
            EXPECT_EQ(cl.inputs, c.args.mid(0, c.args.size() - 1));
        } else {
            EXPECT_TRUE(cl.outputFile.isEmpty());
            EXPECT_EQ(cl.inputs, c.args);
        }
    }
}

TEST(Wildcards, Matching)
{
    // Matching ignores case; ? takes one whole character, even one outside the BMP, * takes any
    // run including none, and brackets have no special meaning.
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.qfx", "bank.QFX", true},
        {"*.QFX", "bank.qfx", true},
        {"*.qfx", "bank.qfx.bak", false},
        {"b?nk.qfx", "bank.qfx", true},
        {"b?nk.qfx", "bnk.qfx", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"a*b*c", "aXXbYYbZc", true},
        {"a*b*c", "aXXbYYbZ", false},
        {"**x", "abx", true},
        {"*.*", "noext", false},
        {"?", "é", true},
        {"?", "\xF0\x9F\x98\x80", true},  // one character outside the BMP
        {"STRASSE?", "strasse1", true},
        {"ÄPFEL*", "äpfel.qif", true},
        {"[ab].qif", "a.qif", false},  // brackets are plain characters
        {"[ab].qif", "[AB].qif", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(wildcardMatches(QString::fromUtf8(c.pattern), QString::fromUtf8(c.name)),
                  c.match);
    }
}

TEST(Wildcards, ExpandsToExistingFilesInCaseInsensitiveOrder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString d = tmp.path() + QLatin1Char('/');
    // Names the expansion must sort or keep: mixed case, a hidden name, and a backslash inside a
    // name.
    for (const char* name : {"b.qfx", "A.QFX", "c.Qfx", "a.qif", ".hidden.qfx", "x\\y.qfx"}) {
        QFile f(d + QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder, a pipe and a dangling link with matching names must be left out; the link to a
    // regular file must be kept.
    QDir().mkpath(d + QStringLiteral("folder.qfx"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + QStringLiteral("pipe.qfx")).constData(), 0600), 0);
    ASSERT_EQ(::symlink("missing-target", QFile::encodeName(d + QStringLiteral("dangling.qfx"))),
              0);
    ASSERT_EQ(::symlink("b.qfx", QFile::encodeName(d + QStringLiteral("linked.qfx"))), 0);

    // Case-insensitive order puts the dot name first, and the backslash name stays one file.
    const QStringList expected = {d + ".hidden.qfx", d + "A.QFX",      d + "b.qfx",
                                  d + "c.Qfx",       d + "linked.qfx", d + "x\\y.qfx"};
    EXPECT_EQ(expandFilePattern(d + QStringLiteral("*.qfx")), expected);
    // A plain name is that file only, spelt as given; a pattern ignores case.
    EXPECT_EQ(expandFilePattern(d + QStringLiteral("a.qfx")), QStringList());
    EXPECT_EQ(expandFilePattern(d + QStringLiteral("A.QFX")), QStringList{d + "A.QFX"});
    EXPECT_EQ(expandFilePattern(d + QStringLiteral("a.q?x")), QStringList{d + "A.QFX"});
    // A plain name of a folder or a pipe also finds nothing.
    EXPECT_EQ(expandFilePattern(d + QStringLiteral("folder.qfx")), QStringList());
    EXPECT_EQ(expandFilePattern(d + QStringLiteral("pipe.qfx")), QStringList());
    EXPECT_EQ(expandFilePattern(d + QStringLiteral("nothing*")), QStringList());
    EXPECT_EQ(expandFilePattern(d), QStringList()) << "a bare folder names no file";
    EXPECT_EQ(expandFilePattern(d + QStringLiteral("missing/*.qfx")), QStringList());
    // "\" is part of a name, never a folder separator.
    EXPECT_EQ(expandFilePattern(d + QStringLiteral("x\\*.qfx")), QStringList{d + "x\\y.qfx"});

    // A pattern without a folder looks in the current folder and keeps the name relative.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(d));
    EXPECT_EQ(expandFilePattern(QStringLiteral("?.qif")), QStringList{QStringLiteral("a.qif")});
    // The working folder is process-wide, so it is restored for the tests that follow.
    QDir::setCurrent(saved);
}

}  // namespace
}  // namespace ledgrove
