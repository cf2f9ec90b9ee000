// The built program, run as a separate process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "app/presenter/parsed_file_presenter.h"

namespace {

const QString kBinary = QStringLiteral(LEDGROVE_BINARY_DIR "/src/ledgrove");

QByteArray ofx(const QString& account, int count)
{
    QString s =
        QStringLiteral(
            "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
            "<CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>%1<ACCTTYPE>CHECKING</BANKACCTFROM>"
            "<BANKTRANLIST>\n")
            .arg(account);
    for (int i = 0; i < count; ++i)
        s += QStringLiteral(
                 "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-%1.00<FITID>%2-%1"
                 "<NAME>Payee %1</STMTTRN>\n")
                 .arg(i + 1)
                 .arg(account);
    s += QStringLiteral("</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n");
    return s.toUtf8();
}

class LedgroveBinary : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QFile::exists(kBinary)) << "build the ledgrove target";
        QDir().mkpath(home.filePath(QStringLiteral("data")));
    }
    QString write(const QString& name, const QByteArray& data)
    {
        const QString path = home.filePath(QStringLiteral("data/") + name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    // Runs the program with a private home and no display settings.
    // `program` runs in place of the built one (which it may start itself).
    int run(const QStringList& args, const QString& workDir = QString(),
            const QStringList& extraEnv = {}, const QStringList& removedEnv = {},
            const QString& program = kBinary)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("PKEXEC_UID"));
        // English texts and US formats whatever the machine's locale.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("LANGUAGE"));
        for (const QString& e : extraEnv)
            env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
        for (const QString& e : removedEnv) env.remove(e);
        QProcess p;
        p.setProcessEnvironment(env);
        if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
        p.start(program, args);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the program did not end";
            return -1;
        }
        stderrText = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QStringList csvLines(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }

    QTemporaryDir home;
    QString stderrText;
};

TEST_F(LedgroveBinary, WildcardsOverSeveralFilesGiveOneCsv)
{
    write(QStringLiteral("b.QFX"), ofx(QStringLiteral("222"), 2));
    write(QStringLiteral("a.qfx"), ofx(QStringLiteral("111"), 3));
    write(QStringLiteral("C.qfx"), ofx(QStringLiteral("333"), 1));
    write(QStringLiteral("skip.qif"), "!Type:Bank\nD01/02/2024\nT-9.00\nPNot matched\n^\n");
    QDir().mkpath(home.filePath(QStringLiteral("data/folder.qfx")));
    const QString out = home.filePath(QStringLiteral("data/Out.CSV"));

    ASSERT_EQ(run({home.filePath(QStringLiteral("data/*.QfX")), out}), 0)
        << stderrText.toStdString();
    const QStringList lines = csvLines(out);
    ASSERT_EQ(lines.size(), 7) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Row #,Date,Payee")));
    // Case-insensitive name order: a, b, C.
    const QStringList accounts = {"111", "111", "111", "222", "222", "333"};
    for (int i = 0; i < accounts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(lines[i + 1].startsWith(QString::number(i + 1) + QLatin1Char(',')));
        EXPECT_TRUE(
            lines[i + 1].contains(QLatin1Char(',') + accounts[i] + QStringLiteral(",CHECKING,")));
    }
}

TEST_F(LedgroveBinary, OutputInAMissingFolderFailsWithAMessage)
{
    const QString in = write(QStringLiteral("a.qfx"), ofx(QStringLiteral("111"), 2));
    EXPECT_EQ(run({in, home.filePath(QStringLiteral("missing/out.csv"))}), 1);
    EXPECT_TRUE(stderrText.contains(QStringLiteral("Cannot save to this file")))
        << stderrText.toStdString();
}

TEST_F(LedgroveBinary, InputsThatCannotAllBeReadStopTheConversionBeforeItWrites)
{
    const QString data = home.filePath(QStringLiteral("data/"));
    write(QStringLiteral("a.qfx"), ofx(QStringLiteral("111"), 2));
    const QString locked = write(QStringLiteral("locked.qfx"), ofx(QStringLiteral("9"), 1));
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // Root reads a file whatever its mode; a folder no one reads as a file.
    const bool lockedIsReadable = QFile(locked).open(QIODevice::ReadOnly);
    QDir().mkpath(data + QStringLiteral("folder.qfx"));
    ASSERT_EQ(::symlink("out.csv", QFile::encodeName(data + QStringLiteral("link.qfx"))), 0);
    // Opens like any file, then fails at its first read.
    ASSERT_EQ(::symlink("/proc/self/mem", QFile::encodeName(data + QStringLiteral("mem.ofx"))), 0);
    const QString out = data + QStringLiteral("out.csv");
    const QByteArray previous = "Row #,Date\r\n1,earlier conversion\r\n";

    const struct {
        const char* what;
        QStringList inputs;  // relative to the data folder, the output last
        QString message;
        bool skip;
    } cases[] = {
        {"missing input",
         {"missing.qfx"},
         "Cannot open the file \"" + data + "missing.qfx\": No such file or directory",
         false},
        {"readable and missing", {"a.qfx", "missing.qfx"}, "missing.qfx\": No such file", false},
        {"pattern without a match", {"*.qif"}, "\"" + data + "*.qif\": No file matches", false},
        {"unreadable input",
         {"a.qfx", "locked.qfx"},
         "Cannot open the file \"" + data + "locked.qfx\": Permission denied",
         lockedIsReadable},
        {"folder named as an input", {"folder.qfx"}, "folder.qfx\": Is a directory", false},
        {"input that opens but cannot be read",
         {"a.qfx", "mem.ofx"},
         "Cannot open the file",
         false},
        {"output named as input", {"out.csv"}, "\"" + data + "out.csv\" is also an input", false},
        {"pattern that takes in the output", {"*.csv"}, "out.csv\" is also an input", false},
        {"link to the output", {"link.qfx"}, "out.csv\" is also an input", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.skip) continue;
        {
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(previous);
        }
        EXPECT_EQ(run(c.inputs + QStringList{QStringLiteral("out.csv")}, data), 1);
        EXPECT_TRUE(stderrText.startsWith(QStringLiteral("Ledgrove: ")))
            << stderrText.toStdString();
        EXPECT_TRUE(stderrText.contains(c.message)) << stderrText.toStdString();
        EXPECT_EQ(stderrText.count(QLatin1Char('\n')), 1) << "one message, nothing else";
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), previous);
    }
}

TEST_F(LedgroveBinary, PlainNamesReadThatFileOnlyInTheirOwnCase)
{
    write(QStringLiteral("a.ofx"), ofx(QStringLiteral("111"), 3));
    write(QStringLiteral("A.OFX"), ofx(QStringLiteral("222"), 1));
    const QString out = home.filePath(QStringLiteral("out.csv"));
    const struct {
        const char* pattern;
        int rows;
    } cases[] = {{"A.OFX", 1}, {"a.ofx", 3}, {"?.OFX", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        ASSERT_EQ(run({QString::fromUtf8(c.pattern), out}, home.filePath(QStringLiteral("data"))),
                  0)
            << stderrText.toStdString();
        EXPECT_EQ(csvLines(out).size(), c.rows + 1);
    }
}

TEST_F(LedgroveBinary, ConversionNeedsNoDisplayWhateverTheEnvironmentSays)
{
    const QString in = write(QStringLiteral("a.qfx"), ofx(QStringLiteral("111"), 2));
    const QString out = home.filePath(QStringLiteral("out.csv"));
    const struct {
        const char* name;
        QStringList extraEnv;
        QStringList removedEnv;
    } cases[] = {
        // Without a runtime folder the toolkit would say so on every start.
        {"no runtime folder", {}, {QStringLiteral("XDG_RUNTIME_DIR")}},
        // A desktop's platform left in the environment of a remote shell.
        {"X11 platform without a display", {QStringLiteral("QT_QPA_PLATFORM=xcb")}, {}},
        {"Wayland platform without a display", {QStringLiteral("QT_QPA_PLATFORM=wayland")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(out);
        ASSERT_EQ(run({in, out}, QString(), c.extraEnv, c.removedEnv), 0)
            << stderrText.toStdString();
        EXPECT_EQ(stderrText, QString());
        EXPECT_EQ(csvLines(out).size(), 3);
    }
}

TEST_F(LedgroveBinary, WithoutADisplayAWindowRunEndsWithAMessage)
{
    const QString in = write(QStringLiteral("a.qfx"), ofx(QStringLiteral("111"), 2));
    for (const QStringList& args : {QStringList(), QStringList{in}, QStringList{in, in}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(run(args), 1);
        EXPECT_TRUE(stderrText.startsWith(QStringLiteral("Ledgrove: No display is available")))
            << stderrText.toStdString();
        EXPECT_EQ(stderrText.count(QLatin1Char('\n')), 1);
    }
}

TEST_F(LedgroveBinary, ConversionLeavesTheSettingsFileAlone)
{
    const QString ini = home.filePath(QStringLiteral("config/Vorlith/Ledgrove.ini"));
    QDir().mkpath(home.filePath(QStringLiteral("config/Vorlith")));
    const QByteArray stored =
        "[main]\ncleanforquotes=1\nformtop=5\ninputdateformat=1\nloadpath=/x/y.qfx\n";
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stored);
    }
    const QString in = write(QStringLiteral("a.qfx"), ofx(QStringLiteral("111"), 2));
    const QString out = home.filePath(QStringLiteral("out.csv"));
    ASSERT_EQ(run({in, out}), 0) << stderrText.toStdString();
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), stored);
    EXPECT_EQ(csvLines(out).size(), 3);
}

TEST_F(LedgroveBinary, UpperCaseSetupIsAFileName)
{
    // A statement file literally named "SETUP" in the working folder.
    write(QStringLiteral("SETUP"), ofx(QStringLiteral("555"), 2));
    const QString out = home.filePath(QStringLiteral("out.csv"));
    ASSERT_EQ(run({QStringLiteral("SETUP"), out}, home.filePath(QStringLiteral("data"))), 0)
        << stderrText.toStdString();
    EXPECT_EQ(csvLines(out).size(), 3);
}

TEST_F(LedgroveBinary, HandOverRunsOnlyForTheUpdaterOfTheInstalledProgram)
{
    // The installed program here is a copy of the shell, so that it can be
    // the parent that asks for the hand-over, as the updater does.
    const QString target = home.filePath(QStringLiteral("data/ledgrove"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sh"), target));
    QFile shell(target);
    ASSERT_TRUE(shell.open(QIODevice::ReadOnly));
    const QByteArray original = shell.readAll();
    shell.close();
    QFile binary(kBinary);
    ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
    const QByteArray program = binary.readAll();
    const QString uid = QString::number(::getuid());
    const auto targetBytes = [&] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    const struct {
        const char* what;
        QStringList env;
    } refused[] = {
        {"not started by pkexec", {}},
        {"started by pkexec for another program", {"PKEXEC_UID=" + uid}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run({QStringLiteral("setup"), target}, QString(), c.env), 1);
        EXPECT_TRUE(stderrText.startsWith(QStringLiteral("Ledgrove: ")))
            << stderrText.toStdString();
        EXPECT_TRUE(targetBytes() == original) << "the target was changed";
    }

    // Asked by the program that runs from the target (the shell copy).
    const int status =
        run({QStringLiteral("-c"), QStringLiteral("\"$0\" setup \"$1\"; exit $?"), kBinary, target},
            QString(), {"PKEXEC_UID=" + uid}, {}, target);
    if (::geteuid() == 0) {
        EXPECT_EQ(status, 0) << stderrText.toStdString();
        EXPECT_TRUE(targetBytes() == program) << "the update was not copied";
        QFile backup(home.filePath(QStringLiteral("data/ledgrove_previous.exe")));
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        EXPECT_TRUE(backup.readAll() == original);
    } else {
        EXPECT_EQ(status, 1) << "not elevated: nothing copied";
        EXPECT_TRUE(targetBytes() == original);
    }
}

}  // namespace

// Files that are no statement, or that end inside one, cannot be converted:
// one line names the file and the reason, and the earlier output stays.
TEST_F(LedgroveBinary, FilesThatAreNoStatementOrEndEarlyFailAndKeepTheOldOutput)
{
    const QString data = home.filePath(QStringLiteral("data/"));
    write(QStringLiteral("a.qfx"), ofx(QStringLiteral("111"), 2));
    const QByteArray sgml = ofx(QStringLiteral("222"), 3);
    QByteArray xml = sgml;
    for (const char* tag : {"TRNTYPE", "DTPOSTED", "TRNAMT", "FITID", "NAME"}) {
        // Each element closed before the next tag: the XML form.
        const QByteArray open = QByteArray("<") + tag + '>';
        for (qsizetype at = xml.indexOf(open); at >= 0; at = xml.indexOf(open, at + 1))
            xml.insert(xml.indexOf('<', at + open.size()), QByteArray("</") + tag + '>');
    }
    ASSERT_TRUE(xml.contains("<NAME>Payee 3</NAME></STMTTRN>"));
    const auto cut = [](const QByteArray& text, const char* before, int skip) {
        return text.left(text.lastIndexOf(before) + skip);
    };
    const QString out = data + QStringLiteral("out.csv");
    const QByteArray previous = "Row #,Date\r\n1,earlier conversion\r\n";
    const QString endsEarly = ledgrove::presenterTexts().endsEarly;
    const QString noStatement = ledgrove::presenterTexts().noTransactionsFound;
    const struct {
        const char* name;
        QByteArray content;
        QString reason;
    } cases[] = {
        {"sgml-in-record.ofx", cut(sgml, "Payee 3", 3), endsEarly},
        {"sgml-between-records.ofx", cut(sgml, "<STMTTRN>", 0), endsEarly},
        {"xml-in-record.ofx", cut(xml, "Payee 3", 3), endsEarly},
        {"xml-between-records.ofx", cut(xml, "<STMTTRN>", 0), endsEarly},
        {"statement.qfx", "<!DOCTYPE html>\n<html><body><h1>Sorry</h1></body></html>\n",
         noStatement},
        {"empty.ofx", "", noStatement},
        {"one-byte.ofx", "x", noStatement},
        {"garbage.ofx", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), noStatement},
        {"empty.qif", "", noStatement},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(QString::fromLatin1(c.name), c.content);
        {
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(previous);
        }
        EXPECT_EQ(run({data + QStringLiteral("a.qfx"), file, out}), 1);
        EXPECT_EQ(stderrText, QStringLiteral("Ledgrove: \"%1\": %2\n").arg(file, c.reason));
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), previous);
        QFile::remove(file);
    }

    // A whole statement with no transactions in its period still converts.
    const QString none = write(QStringLiteral("none.ofx"), ofx(QStringLiteral("333"), 0));
    ASSERT_EQ(run({none, out}), 0) << stderrText.toStdString();
    EXPECT_EQ(csvLines(out).size(), 1);
}

// A QIF file is read with the one date order that all its dates have.
TEST_F(LedgroveBinary, QifFilesAreReadWithTheirOwnDateOrder)
{
    const QByteArray dayFirst =
        "!Type:Bank\nD03/02/2024\nT-1\n^\nD10/02/2024\nT-2\n^\n"
        "D25/02/2024\nT-3\n^\n";
    const QByteArray monthFirst =
        "!Type:Bank\nD02/03/2024\nT-1\n^\nD02/10/2024\nT-2\n^\n"
        "D02/25/2024\nT-3\n^\n";
    const QString out = home.filePath(QStringLiteral("out.csv"));
    const QStringList german = {QStringLiteral("LC_ALL=de_DE.UTF-8"),
                                QStringLiteral("LANG=de_DE.UTF-8")};
    const struct {
        const char* what;
        QByteArray content;
        QStringList env;
        QChar separator;
        QStringList dates;
    } cases[] = {
        {"day first, English settings", dayFirst, {}, u',', {"2/3/2024", "2/10/2024", "2/25/2024"}},
        {"month first, German settings",
         monthFirst,
         german,
         u';',
         {"03.02.2024", "10.02.2024", "25.02.2024"}},
        {"month first, English settings",
         monthFirst,
         {},
         u',',
         {"2/3/2024", "2/10/2024", "2/25/2024"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString in = write(QStringLiteral("dates.qif"), c.content);
        ASSERT_EQ(run({in, out}, QString(), c.env), 0) << stderrText.toStdString();
        QStringList dates;
        for (const QString& line : csvLines(out).mid(1)) dates << line.section(c.separator, 1, 1);
        EXPECT_EQ(dates, c.dates);
    }
}

// An investment statement's security identifier stays when another
// investment file registers securities in the same conversion; investment
// records after bank records in one QIF file read their actions.
TEST_F(LedgroveBinary, InvestmentFieldsSurviveOtherFilesAndBlocks)
{
    const QString a =
        write(QStringLiteral("a.ofx"),
              "<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVTRANLIST><BUYSTOCK><INVBUY>"
              "<INVTRAN><FITID>B1<DTTRADE>20240105</INVTRAN><SECID><UNIQUEID>744316100"
              "<UNIQUEIDTYPE>CUSIP</SECID><UNITS>3<UNITPRICE>10<TOTAL>-30</INVBUY></BUYSTOCK>"
              "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>\n");
    const QString b = write(QStringLiteral("b.qif"),
                            "!Type:Security\nNAcme Fund\nSACME\nTStock\n^\n"
                            "!Type:Bank\nD01/05/2024\nT-20\nN101\nPShop\n^\n"
                            "!Type:Invst\nD01/06/2024\nNBuy\nYAcme Fund\nQ10\nT-126\n^\n");
    const QString out = home.filePath(QStringLiteral("out.csv"));
    ASSERT_EQ(run({a, b, out}), 0) << stderrText.toStdString();
    const QStringList lines = csvLines(out);
    ASSERT_EQ(lines.size(), 4);
    const QStringList header = lines[0].split(u',');
    const auto cell = [&](int row, const char* caption) {
        return lines[row].split(u',').value(header.indexOf(QLatin1String(caption)));
    };
    EXPECT_EQ(cell(1, "Security ID"), QStringLiteral("744316100"));
    EXPECT_EQ(cell(2, "Check #"), QStringLiteral("101"));
    EXPECT_EQ(cell(3, "Investment Action"), QStringLiteral("Buy"));
    EXPECT_EQ(cell(3, "Check #"), QString());
    EXPECT_EQ(cell(3, "Ticker"), QStringLiteral("ACME"));
}
