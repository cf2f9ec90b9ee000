// The built program, run as a separate process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>

#include "app/presenter/parsed_file_presenter.h"
#include "support/device_node.h"

namespace {

// Path of the built program under the build folder given at compile time.
const QString kBinary = QStringLiteral(LEDGROVE_BINARY_DIR "/src/ledgrove");

// An OFX statement in SGML form, with no end tags on leaf elements, for a checking account with
// `count` debits. Transaction n pays n.00 to "Payee n" with ID "account-n", so ofx("222", 2) holds
// -1.00 with ID 222-1 and -2.00 with ID 222-2.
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

// A bank and a card statement in one download, and the security list after
// them.
QByteArray bankAndCard()
{
    // 3 bank rows and 2 card rows, so a conversion of the result gives 5 CSV rows.
    QByteArray text = ofx(QStringLiteral("222"), 3);
    QByteArray card = ofx(QStringLiteral("444"), 2);
    // Keeps only the card's transaction response, from its start tag up to the end of the bank
    // message set.
    card = card.mid(card.indexOf("<STMTTRNRS>"));
    card.truncate(card.indexOf("</BANKMSGSRSV1>"));
    // The renames turn both <STMTRS> and </STMTRS> into the card statement's tags, and the account
    // block into the card account block.
    card.replace("STMTTRNRS", "CCSTMTTRNRS")
        .replace("STMTRS>", "CCSTMTRS>")
        .replace("BANKACCTFROM", "CCACCTFROM");
    // The card message set and a security list follow the bank message set inside the same root.
    text.replace("</BANKMSGSRSV1>",
                 "</BANKMSGSRSV1><CREDITCARDMSGSRSV1>" + card +
                     "</CREDITCARDMSGSRSV1><SECLISTMSGSRSV1><SECLIST><STOCKINFO><SECINFO><SECID>"
                     "<UNIQUEID>1<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>Acme<TICKER>ACM</SECINFO>"
                     "</STOCKINFO></SECLIST></SECLISTMSGSRSV1>");
    return text;
}

class LedgroveBinary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own temporary home, which also holds the config folder and the data
        // folder.
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QFile::exists(kBinary)) << "build the ledgrove target";
        QDir().mkpath(home.filePath(QStringLiteral("data")));
    }
    // Writes into data/ and returns the full path; a failed open is reported as a failed
    // expectation and the path is still returned.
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
        // Starts from the test's environment and points home, config and runtime folders into the
        // temporary home, so any settings the program reads or writes stay there.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        // Platform and display variables are removed, so a window run finds no display and ends
        // with its message.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Removed so a hand-over is refused unless a test passes PKEXEC_UID itself.
        env.remove(QStringLiteral("PKEXEC_UID"));
        // English texts and US formats whatever the machine's locale.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("LANGUAGE"));
        // Extras split at the first '=', so a value may hold '='. Removals run afterwards, so they
        // win over an extra of the same name.
        for (const QString& e : extraEnv)
            env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
        for (const QString& e : removedEnv) env.remove(e);
        QProcess p;
        p.setProcessEnvironment(env);
        if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
        // Appending to a file matches how the shell's >> opens standard output.
        if (!appendStdoutTo.isEmpty()) p.setStandardOutputFile(appendStdoutTo, QIODevice::Append);
        p.start(program, args);
        // A run past timeLimitMs is killed and counted as a failure, returning -1 as a crash does.
        if (!p.waitForFinished(timeLimitMs)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the program did not end";
            return -1;
        }
        // Read only after the end; tests compare this text as a whole.
        stderrText = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QStringList csvLines(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        // CSV lines end with CR LF, and the empty piece after the last one is dropped, so the
        // count is header plus rows. A missing file gives no lines.
        QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }

    static mode_t typeOf(const QString& path)
    {
        struct stat st {};
        // lstat, so a link reports itself and not its target; 0 when the entry does not exist.
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
    }
    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        // A marker no real output equals, so a missing file fails byte comparisons.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir home;
    QString stderrText;
    // The fixture is made anew for each test, so a test that lowers this limit does not affect the
    // next one.
    int timeLimitMs = 60000;
    QString appendStdoutTo;  // the program's standard output, as `>>` opens it
};

TEST_F(LedgroveBinary, WildcardsOverSeveralFilesGiveOneCsv)
{
    // Three statements under names in three different cases; the mixed-case pattern must match all
    // three and nothing else.
    write(QStringLiteral("b.QFX"), ofx(QStringLiteral("222"), 2));
    write(QStringLiteral("a.qfx"), ofx(QStringLiteral("111"), 3));
    write(QStringLiteral("C.qfx"), ofx(QStringLiteral("333"), 1));
    write(QStringLiteral("skip.qif"), "!Type:Bank\nD01/02/2024\nT-9.00\nPNot matched\n^\n");
    // A folder whose name matches the pattern must be passed over, as must the QIF file.
    QDir().mkpath(home.filePath(QStringLiteral("data/folder.qfx")));
    const QString out = home.filePath(QStringLiteral("data/Out.CSV"));

    ASSERT_EQ(run({home.filePath(QStringLiteral("data/*.QfX")), out}), 0)
        << stderrText.toStdString();
    const QStringList lines = csvLines(out);
    // Header plus 3 + 2 + 1 rows.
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
    // Exit status 1 and nothing written.
    EXPECT_EQ(run({in, home.filePath(QStringLiteral("missing/out.csv"))}), 1);
    EXPECT_TRUE(stderrText.contains(QStringLiteral("Cannot save to this file")))
        << stderrText.toStdString();
}

TEST_F(LedgroveBinary, InputsThatCannotAllBeReadStopTheConversionBeforeItWrites)
{
    const QString data = home.filePath(QStringLiteral("data/"));
    write(QStringLiteral("a.qfx"), ofx(QStringLiteral("111"), 2));
    // A valid statement, so only its permissions can make it fail.
    const QString locked = write(QStringLiteral("locked.qfx"), ofx(QStringLiteral("9"), 1));
    // No permission bits at all, so a non-root open fails with "Permission denied".
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // Root reads a file whatever its mode.
    const bool lockedIsReadable = QFile(locked).open(QIODevice::ReadOnly);
    // A relative link to the output itself, so naming the link names the output.
    ASSERT_EQ(::symlink("out.csv", QFile::encodeName(data + QStringLiteral("link.qfx"))), 0);
    // Opens like any file, then fails at its first read.
    ASSERT_EQ(::symlink("/proc/self/mem", QFile::encodeName(data + QStringLiteral("mem.ofx"))), 0);
    const QString out = data + QStringLiteral("out.csv");
    // Each case rewrites the output with this text first; it must be unchanged after the refused
    // run.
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
        {"unreadable input",
         {"a.qfx", "locked.qfx"},
         "Cannot open the file \"" + data + "locked.qfx\": Permission denied",
         lockedIsReadable},
        {"input that opens but cannot be read",
         {"a.qfx", "mem.ofx"},
         "Cannot open the file",
         false},
        {"output named as input", {"out.csv"}, "\"" + data + "out.csv\" is also an input", false},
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
        // Run in the data folder with relative names, yet the expected messages hold the full
        // path: the program reports paths made absolute.
        EXPECT_EQ(run(c.inputs + QStringList{QStringLiteral("out.csv")}, data), 1);
        // Every message begins with the program's prefix.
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
    // On a case-sensitive file system both files exist side by side.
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
        // Removed first, so the line count proves this run wrote the file.
        QFile::remove(out);
        ASSERT_EQ(run({in, out}, QString(), c.extraEnv, c.removedEnv), 0)
            << stderrText.toStdString();
        // Nothing at all on standard error, not even a toolkit warning.
        EXPECT_EQ(stderrText, QString());
        EXPECT_EQ(csvLines(out).size(), 3);
    }
}

TEST_F(LedgroveBinary, WithoutADisplayAWindowRunEndsWithAMessage)
{
    const QString in = write(QStringLiteral("a.qfx"), ofx(QStringLiteral("111"), 2));
    // No arguments, one input, and two arguments without a CSV output are all window runs, not
    // conversions.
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
    // Settings a window run would read and write; a conversion must leave them byte for byte.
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
    // Lower-case setup would be a hand-over; in upper case it is an input name, and it converts to
    // header plus 2 rows.
    ASSERT_EQ(run({QStringLiteral("SETUP"), out}, home.filePath(QStringLiteral("data"))), 0)
        << stderrText.toStdString();
    EXPECT_EQ(csvLines(out).size(), 3);
}

TEST_F(LedgroveBinary, HandOverRunsOnlyForTheUpdaterOfTheInstalledProgram)
{
    // The installed program here is a copy of the shell, so that it can be
    // the parent that asks for the hand-over, as the updater does.
    const QString target = home.filePath(QStringLiteral("data/ledgrove"));
    // The shell copy stands for the installed program; its bytes are kept to see whether anything
    // was copied over it.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sh"), target));
    QFile shell(target);
    ASSERT_TRUE(shell.open(QIODevice::ReadOnly));
    const QByteArray original = shell.readAll();
    shell.close();
    QFile binary(kBinary);
    ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
    const QByteArray program = binary.readAll();
    // The current user's id, the value the hand-over is given in PKEXEC_UID.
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
        // Refused, it copies nothing and starts as usual: here without a
        // display, so the window run ends with its message.
        EXPECT_EQ(run({QStringLiteral("setup"), target}, QString(), c.env), 1);
        EXPECT_TRUE(stderrText.startsWith(QStringLiteral("Ledgrove: No display is available")))
            << stderrText.toStdString();
        EXPECT_TRUE(targetBytes() == original) << "the target was changed";
    }

    // Asked by the program that runs from the target (the shell copy).
    const int status =
        run({QStringLiteral("-c"), QStringLiteral("\"$0\" setup \"$1\"; exit $?"), kBinary, target},
            QString(), {"PKEXEC_UID=" + uid}, {}, target);
    // The shell runs "$0" setup "$1" with $0 the built program and $1 the target, so the program's
    // parent runs from the target; it returns the program's status. Only root can replace the
    // target: then it holds the built program and the backup file holds the shell copy. Otherwise
    // the program exits 1 and the target keeps its bytes.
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

TEST_F(LedgroveBinary, APatternOverTheOutputsOwnFolderConvertsEveryTime)
{
    write(QStringLiteral("a.qfx"), ofx(QStringLiteral("111"), 3));
    write(QStringLiteral("b.qfx"), ofx(QStringLiteral("222"), 2));
    const QString data = home.filePath(QStringLiteral("data/"));
    const QString out = data + QStringLiteral("out.csv");
    // A monthly script: the second run finds its own earlier output.
    QByteArray first;
    // The second run's * also matches the first run's out.csv. That file must be passed over as no
    // statement, so the rows stay header plus 3 + 2 and the bytes equal the first run's.
    for (int run_ = 0; run_ < 2; ++run_) {
        SCOPED_TRACE(run_);
        ASSERT_EQ(run({data + QLatin1Char('*'), out}), 0) << stderrText.toStdString();
        EXPECT_EQ(stderrText, QString());
        EXPECT_EQ(csvLines(out).size(), 6);
        if (run_ == 0) first = bytesOf(out);
    }
    EXPECT_EQ(bytesOf(out), first);
}

TEST_F(LedgroveBinary, FoldersPipesSocketsAndPatternsWithoutAMatchAddNothing)
{
    write(QStringLiteral("a.qfx"), ofx(QStringLiteral("111"), 2));
    const QString data = home.filePath(QStringLiteral("data/"));
    QDir().mkpath(data + QStringLiteral("folder.qfx"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(data + QStringLiteral("pipe.qfx")).constData(), 0600), 0);
    // Opening a pipe waits for a writer, which never comes: a hang fails.
    timeLimitMs = 20000;
    // A bound Unix socket with a .qfx name. The size check leaves room in sun_path for the
    // terminating zero already in the cleared addr.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray sockPath = QFile::encodeName(data + QStringLiteral("socket.qfx"));
    ASSERT_LT(size_t(sockPath.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sockPath.constData(), size_t(sockPath.size()));
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);

    // Every case ends with status 0, no message, and the rows of a.qfx alone. A pattern without a
    // match adds nothing, and a folder, pipe or socket is skipped whether matched or named.
    const struct {
        const char* what;
        QStringList inputs;  // in the data folder
        int rows;
    } cases[] = {
        {"a pattern without a match beside a matching one", {"*.qfx", "*.qif"}, 2},
        {"a pattern without a match alone", {"*.qif"}, 0},
        {"a folder, a pipe and a socket matched", {"*.qfx"}, 2},
        {"a folder named", {"folder.qfx", "a.qfx"}, 2},
        {"a named pipe named", {"pipe.qfx", "a.qfx"}, 2},
        {"a socket named", {"socket.qfx", "a.qfx"}, 2},
    };
    const QString out = home.filePath(QStringLiteral("out.csv"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(out);
        EXPECT_EQ(run(c.inputs + QStringList{out}, data), 0) << stderrText.toStdString();
        EXPECT_EQ(stderrText, QString());
        EXPECT_EQ(csvLines(out).size(), c.rows + 1);
    }
    ::close(sock);
    // The pipe is still a pipe after all the runs.
    EXPECT_EQ(typeOf(data + QStringLiteral("pipe.qfx")), mode_t(S_IFIFO));
}

TEST_F(LedgroveBinary, ANamedPipeAsOutputReceivesTheCsvAndStaysAPipe)
{
    const QString in = write(QStringLiteral("a.qfx"), ofx(QStringLiteral("111"), 3));
    // A conversion into a regular file first gives the reference bytes.
    const QString file = home.filePath(QStringLiteral("file.csv"));
    ASSERT_EQ(run({in, file}), 0) << stderrText.toStdString();

    const QString pipe = home.filePath(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Held open for reading and writing: the program finds a reader at once
    // and its few lines wait in the pipe.
    const int held = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(held, 0);
    // A blocked write into the pipe would hang; the shorter limit fails it sooner.
    timeLimitMs = 20000;
    EXPECT_EQ(run({in, pipe}), 0) << stderrText.toStdString();
    QByteArray received;
    char buffer[4096];
    // Non-blocking: once the pipe is drained, read finds no data and returns below 1, ending the
    // loop.
    for (ssize_t n; (n = ::read(held, buffer, sizeof buffer)) > 0;) received.append(buffer, int(n));
    ::close(held);
    EXPECT_EQ(received, bytesOf(file));
    // Written into, not replaced: the entry is still a FIFO.
    EXPECT_EQ(typeOf(pipe), mode_t(S_IFIFO));
}

TEST_F(LedgroveBinary, StoredSettingsShapeTheConversion)
{
    QDir().mkpath(home.filePath(QStringLiteral("config/Vorlith")));
    const QString qif =
        write(QStringLiteral("s.qif"), "!Type:Bank\nD03/02/2024\nT-9.50\nPJoe \"Big\" Shop\n^\n");
    const QString ofxFile = write(QStringLiteral("r.ofx"), ofx(QStringLiteral("7"), 1));
    const QString out = home.filePath(QStringLiteral("out.csv"));
    const struct {
        const char* stored;
        const char* header;
        const char* qifRow;     // starts the QIF file's row
        const char* reference;  // the OFX file's transaction ID column
    } cases[] = {
        {"", "Row #,Date,Payee,", "1,3/2/2024,\"Joe \"\"Big\"\" Shop\",", ",7-1,"},
        {"inputdateformat=1\ncleanforquotes=1\nfixreferences=1\nlanguage=de\n",
         "Zeile Nr.,Datum,Empf\u00e4nger,", "1,2/3/2024,Joe .Big. Shop,", ",R7-1,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        QFile ini(home.filePath(QStringLiteral("config/Vorlith/Ledgrove.ini")));
        // Truncated and rewritten for each case, so the first case runs with an empty [main]
        // section.
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QByteArray("[main]\n") + c.stored);
        ini.close();
        ASSERT_EQ(run({qif, ofxFile, out}), 0) << stderrText.toStdString();
        const QStringList lines = csvLines(out);
        // Header, then the QIF row, then the OFX row, in argument order.
        ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8(c.header))) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8(c.qifRow))) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].contains(QString::fromUtf8(c.reference))) << lines[2].toStdString();
    }
}

TEST_F(LedgroveBinary, AFailedSaveNamesTheFileAndTheReasonAndKeepsTheOldFile)
{
    // 2000 rows, enough to overflow the 64 KiB file system below.
    const QString in = write(QStringLiteral("a.qfx"), ofx(QStringLiteral("111"), 2000));
    // A folder, and a link to a full device (a node of the test's own):
    // the system's words for each.
    const QString folder = home.filePath(QStringLiteral("folder.csv"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString full = home.filePath(QStringLiteral("full.csv"));
    // Creating a device node may fail without privileges; then the full-device case is skipped.
    const bool devices = ledgrove::test::makeDevice(home.filePath(QStringLiteral("full")),
                                                    ledgrove::test::Device::Full);
    if (devices) {
        ASSERT_EQ(::symlink("full", QFile::encodeName(full).constData()), 0);
    }
    const struct {
        QString output;
        const char* reason;
        bool skip;
    } failures[] = {
        {folder, "Is a directory", false},
        {full, "No space left on device", !devices},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.reason);
        if (c.skip) continue;
        EXPECT_EQ(run({in, c.output}), 1);
        // The exact line: prefix, the output as named, and the system's reason.
        EXPECT_EQ(stderrText, "Ledgrove: Cannot save to this file \"" + c.output +
                                  "\": " + QLatin1String(c.reason) + '\n');
    }
    // The failed save leaves the folder a folder, the link a link, and the node a character
    // device.
    EXPECT_EQ(typeOf(folder), mode_t(S_IFDIR));
    if (devices) {
        EXPECT_EQ(QFile::symLinkTarget(full), home.filePath(QStringLiteral("full")));
        EXPECT_EQ(typeOf(home.filePath(QStringLiteral("full"))), mode_t(S_IFCHR));
    }

    // A regular file on a full disk: a small file system of its own, where
    // this process may mount one.
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    // "unshare -m true" checks that a private mount namespace can be made; the tmpfs mount then
    // stays inside it.
    if (unshare.isEmpty() ||
        run({QStringLiteral("-m"), QStringLiteral("true")}, QString(), {}, {}, unshare) != 0)
        GTEST_SKIP() << "no private mount namespace here";
    const QString disk = home.filePath(QStringLiteral("disk"));
    QDir().mkpath(disk);
    const QString small = write(QStringLiteral("small.qfx"), ofx(QStringLiteral("222"), 2));
    // 3 keeps the old file's fate apart from the program's own status.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 77\n"
        "printf old > \"$1/out.csv\"\n"
        "head -c \"$4\" /dev/zero > \"$1/filler\"\n"
        "\"$2\" \"$3\" \"$1/out.csv\"; status=$?\n"
        "[ \"$(cat \"$1/out.csv\")\" = old ] || exit 3\n"
        "exit $status\n");
    // The script mounts the tmpfs, writes "old" to out.csv, takes filler bytes, converts, and
    // exits 3 if out.csv no longer reads "old", else with the program's status. Filler 0 leaves
    // the whole 65536 bytes to the 2000-row CSV; filler 61440 takes all but 4096 of them first.
    const struct {
        const char* what;
        QString input;
        const char* filler;  // bytes taken before the conversion
    } cases[] = {
        {"a CSV larger than the disk", in, "0"},
        {"a few lines on a disk already full", small, "61440"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int status =
            run({QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                 QStringLiteral("sh"), disk, kBinary, c.input, QString::fromLatin1(c.filler)},
                QString(), {}, {}, unshare);
        // 77 means the script's mount failed, not the program.
        if (status == 77) GTEST_SKIP() << "no tmpfs mount here";
        EXPECT_EQ(status, 1) << "3: the old file changed";
        EXPECT_EQ(stderrText, "Ledgrove: Cannot save to this file \"" + disk +
                                  "/out.csv\": No space left on device\n");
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
    // Builds the XML form of sgml, in which every leaf element gets its end tag.
    for (const char* tag : {"TRNTYPE", "DTPOSTED", "TRNAMT", "FITID", "NAME"}) {
        // Each element closed before the next tag: the XML form.
        const QByteArray open = QByteArray("<") + tag + '>';
        // The end tag goes before the next '<' after each start tag, and the search resumes one
        // byte further on.
        for (qsizetype at = xml.indexOf(open); at >= 0; at = xml.indexOf(open, at + 1))
            xml.insert(xml.indexOf('<', at + open.size()), QByteArray("</") + tag + '>');
    }
    // Checks that even the last record's name was closed.
    ASSERT_TRUE(xml.contains("<NAME>Payee 3</NAME></STMTTRN>"));
    // cut keeps the text up to the last occurrence of `before` plus `skip` bytes, so (sgml, "Payee
    // 3", 3) ends inside the last record at "Pay".
    const auto cut = [](const QByteArray& text, const char* before, int skip) {
        return text.left(text.lastIndexOf(before) + skip);
    };
    const QString out = data + QStringLiteral("out.csv");
    const QByteArray previous = "Row #,Date\r\n1,earlier conversion\r\n";
    const QString endsEarly = ledgrove::presenterTexts().endsEarlyNothingWritten;
    // The expected text is pinned, so the exact comparisons below check the English message.
    ASSERT_EQ(endsEarly, QStringLiteral("The file ends early; nothing was written."));
    const QByteArray two = bankAndCard();
    // first cuts at the first occurrence instead: (two, "<CCSTMTRS>", 4) ends inside a start tag
    // at "<CCS", and (two, "<SECNAME>", 11) ends two bytes into the security name.
    const auto first = [](const QByteArray& text, const char* before, int skip) {
        return text.left(text.indexOf(before) + skip);
    };
    const QString noStatement = ledgrove::presenterTexts().noTransactionsFound;
    // Cut statements report an early end; HTML, empty, one-byte and image-header files report that
    // no transactions were found.
    const struct {
        const char* name;
        QByteArray content;
        QString reason;
    } cases[] = {
        {"sgml-in-record.ofx", cut(sgml, "Payee 3", 3), endsEarly},
        {"sgml-between-records.ofx", cut(sgml, "<STMTTRN>", 0), endsEarly},
        {"xml-in-record.ofx", cut(xml, "Payee 3", 3), endsEarly},
        {"xml-between-records.ofx", cut(xml, "<STMTTRN>", 0), endsEarly},
        {"sgml-before-a-date.ofx", cut(sgml, "<DTPOSTED>", 0), endsEarly},
        {"before-the-first-statement.ofx", first(two, "<STMTRS>", 0), endsEarly},
        {"inside-a-start-tag.ofx", first(two, "<CCSTMTRS>", 4), endsEarly},
        {"between-statements.ofx", first(two, "<CREDITCARDMSGSRSV1>", 0), endsEarly},
        {"in-the-security-list.ofx", first(two, "<SECNAME>", 11), endsEarly},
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
        // a.qfx is readable and comes first, so the second file's failure alone must stop the
        // write.
        EXPECT_EQ(run({data + QStringLiteral("a.qfx"), file, out}), 1);
        // Exactly one line: prefix, the quoted path and the reason.
        EXPECT_EQ(stderrText, QStringLiteral("Ledgrove: \"%1\": %2\n").arg(file, c.reason));
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), previous);
        QFile::remove(file);
    }

    // A whole statement with no transactions in its period still converts.
    const QString none = write(QStringLiteral("none.ofx"), ofx(QStringLiteral("333"), 0));
    // A statement with an empty list is no failure: header only.
    ASSERT_EQ(run({none, out}), 0) << stderrText.toStdString();
    EXPECT_EQ(csvLines(out).size(), 1);
}

// A statement whose end tag is left out (the end of what holds it implies
// it) or written with a blank before its ">" converts as the whole file.
TEST_F(LedgroveBinary, EndTagsLeftOutOrPaddedConvertAsTheWholeFile)
{
    const QByteArray single = ofx(QStringLiteral("111"), 3);
    const QByteArray bank = bankAndCard();
    const QByteArray ofc =
        "<OFC><ACCTSTMT><STMTRS><STMTTRN><TRNTYPE>1<DTPOSTED>20240105<TRNAMT>12.00<NAME>a"
        "</STMTTRN></STMTRS></ACCTSTMT><ACCTSTMT><STMTRS><STMTTRN><TRNTYPE>1<DTPOSTED>20240106"
        "<TRNAMT>-7<NAME>b</STMTTRN></STMTRS></ACCTSTMT></OFC>\n";
    // without drops every occurrence of the tag; withoutLast drops only the last one.
    const auto without = [](QByteArray text, const char* tag) { return text.replace(tag, ""); };
    const auto withoutLast = [](QByteArray text, const char* tag) {
        return text.remove(text.lastIndexOf(tag), qstrlen(tag));
    };
    const struct {
        const char* name;
        QByteArray whole;
        QByteArray changed;
    } cases[] = {
        {"s.ofx", single, without(single, "</STMTRS>")},
        {"s.ofx", bank, without(bank, "</STMTRS>")},
        {"s.ofx", bank, without(bank, "</CCSTMTRS>")},
        {"s.ofx", bank, withoutLast(bank, "</CCSTMTRS>")},
        {"s.ofx", bank, QByteArray(bank).replace("</CCSTMTRS>", "</CCSTMTRS >")},
        {"s.ofc", ofc, without(ofc, "</ACCTSTMT>")},
        {"s.ofc", ofc, withoutLast(ofc, "</ACCTSTMT>")},
    };
    const QString out = home.filePath(QStringLiteral("out.csv"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changed.toStdString());
        // Guards against a row whose change did nothing.
        ASSERT_NE(c.changed, c.whole);
        const QString in = write(QString::fromLatin1(c.name), c.whole);
        ASSERT_EQ(run({in, out}), 0) << stderrText.toStdString();
        const QByteArray expected = bytesOf(out);
        // Header plus rows: bank and card 5, single 3, the OFC pair 2, so 6, 4 and 4 - 1 = 3
        // lines.
        EXPECT_EQ(csvLines(out).size(), c.whole == bank ? 6 : 4 - int(c.whole == ofc));
        // Same path, new bytes, old output removed, so the second run must rebuild the same CSV
        // from the changed file.
        write(QString::fromLatin1(c.name), c.changed);
        QFile::remove(out);
        EXPECT_EQ(run({in, out}), 0) << stderrText.toStdString();
        EXPECT_EQ(bytesOf(out), expected);
    }
}

// The message of a cut file comes in the stored language.
TEST_F(LedgroveBinary, ACutFileIsReportedInTheStoredLanguage)
{
    QDir().mkpath(home.filePath(QStringLiteral("config/Vorlith")));
    QFile ini(home.filePath(QStringLiteral("config/Vorlith/Ledgrove.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[main]\nlanguage=de\n");
    ini.close();
    const QByteArray whole = ofx(QStringLiteral("222"), 3);
    const QString in =
        write(QStringLiteral("cut.ofx"), whole.left(whole.lastIndexOf("<DTPOSTED>")));
    const QString out = write(QStringLiteral("out.csv"), "earlier\r\n");
    EXPECT_EQ(run({in, out}), 1);
    EXPECT_EQ(stderrText, QStringLiteral("Ledgrove: \"%1\": Die Datei endet vorzeitig; es wurde "
                                         "nichts geschrieben.\n")
                              .arg(in));
    EXPECT_EQ(bytesOf(out), QByteArray("earlier\r\n"));
}

// A QIF file is read with the one date order that all its dates have.
TEST_F(LedgroveBinary, QifFilesAreReadWithTheirOwnDateOrder)
{
    // Day 25 fits only the day position in one file and only the month-last position in the other,
    // so each file has one date order that all its dates share.
    const QByteArray dayFirst =
        "!Type:Bank\nD03/02/2024\nT-1\n^\nD10/02/2024\nT-2\n^\n"
        "D25/02/2024\nT-3\n^\n";
    const QByteArray monthFirst =
        "!Type:Bank\nD02/03/2024\nT-1\n^\nD02/10/2024\nT-2\n^\n"
        "D02/25/2024\nT-3\n^\n";
    const QString out = home.filePath(QStringLiteral("out.csv"));
    // German settings change both the date form and the field separator, to ';'.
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
        // The date is the second field; the header line is skipped.
        for (const QString& line : csvLines(out).mid(1)) dates << line.section(c.separator, 1, 1);
        EXPECT_EQ(dates, c.dates);
    }
}

// An investment statement's security identifier stays when another
// investment file registers securities in the same conversion; investment
// records after bank records in one QIF file read their actions.
TEST_F(LedgroveBinary, InvestmentFieldsSurviveOtherFilesAndBlocks)
{
    // An investment buy identified only by a CUSIP; its Security ID must survive the security list
    // read from b.qif.
    const QString a =
        write(QStringLiteral("a.ofx"),
              "<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVTRANLIST><BUYSTOCK><INVBUY>"
              "<INVTRAN><FITID>B1<DTTRADE>20240105</INVTRAN><SECID><UNIQUEID>744316100"
              "<UNIQUEIDTYPE>CUSIP</SECID><UNITS>3<UNITPRICE>10<TOTAL>-30</INVBUY></BUYSTOCK>"
              "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>\n");
    // A security list, a bank record with check 101, then an investment buy of the listed
    // security.
    const QString b = write(QStringLiteral("b.qif"),
                            "!Type:Security\nNAcme Fund\nSACME\nTStock\n^\n"
                            "!Type:Bank\nD01/05/2024\nT-20\nN101\nPShop\n^\n"
                            "!Type:Invst\nD01/06/2024\nNBuy\nYAcme Fund\nQ10\nT-126\n^\n");
    const QString out = home.filePath(QStringLiteral("out.csv"));
    ASSERT_EQ(run({a, b, out}), 0) << stderrText.toStdString();
    const QStringList lines = csvLines(out);
    // Header plus the OFX buy, the bank record and the QIF buy, in that order.
    ASSERT_EQ(lines.size(), 4);
    const QStringList header = lines[0].split(u',');
    // Splits a row at commas and picks the column under that heading; a missing heading gives an
    // empty string.
    const auto cell = [&](int row, const char* caption) {
        return lines[row].split(u',').value(header.indexOf(QLatin1String(caption)));
    };
    EXPECT_EQ(cell(1, "Security ID"), QStringLiteral("744316100"));
    EXPECT_EQ(cell(2, "Check #"), QStringLiteral("101"));
    EXPECT_EQ(cell(3, "Investment Action"), QStringLiteral("Buy"));
    // In an investment record N holds the action, so no check number comes from it.
    EXPECT_EQ(cell(3, "Check #"), QString());
    // The ticker comes from the security list at the top of b.qif.
    EXPECT_EQ(cell(3, "Ticker"), QStringLiteral("ACME"));
}

// "dir/*" over a folder that also holds a README, notes, sources or
// libraries: a match of no statement type that holds no statement is passed
// over, as "notes.txt" is; one named, one of a statement type, or one cut
// inside a statement still stops the conversion.
TEST_F(LedgroveBinary, MatchesOfNoStatementTypeWithoutAStatementArePassedOver)
{
    const QByteArray text = "Read me first.\nBuild with make.\n";
    const QByteArray whole = ofx(QStringLiteral("333"), 1);
    const QByteArray cut = whole.left(whole.indexOf("<NAME>"));
    const QString noStatement = ledgrove::presenterTexts().noTransactionsFound;
    // With a non-zero status and an empty reason, only the one-line message is checked, since
    // containing an empty text always holds.
    struct Case {
        QString what;
        QList<QPair<QString, QByteArray>> files;  // beside a.qfx with 2 rows
        QString input;
        int status;
        int rows;        // of a conversion that ran
        QString reason;  // of one that did not, where it is the file's
    };
    QList<Case> cases = {
        {"names of no statement type",
         {{"README", text},
          {"notes", text},
          {"x.c", text},
          {"y.o", text},
          {"lib.so", text},
          {"notes.txt", text},
          {"empty", ""}},
         "*",
         0,
         2,
         {}},
        {"a README that holds a statement", {{"README", whole}}, "*", 0, 3, {}},
        {"a README cut inside a statement", {{"README", cut}}, "*", 1, 0, {}},
        {"a README named", {{"README", text}}, "README", 1, 0, noStatement},
    };
    // Every statement extension, upper case included, counts as a statement type, so a match of
    // that type holding plain text fails the conversion.
    for (const char* type : {"ofx", "qfx", "qbo", "ofc", "aso", "qif", "qmtf", "OFX"})
        cases.append({QStringLiteral("a match of type ") + QLatin1String(type),
                      {{QStringLiteral("x.") + QLatin1String(type), text}},
                      "*",
                      1,
                      0,
                      noStatement});
    const QByteArray previous = "Row #,Date\r\n1,earlier conversion\r\n";
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what.toStdString());
        // Each case gets its own folder, so the files of one case never meet the pattern of
        // another.
        const QString folder = QStringLiteral("case%1/").arg(i);
        QDir().mkpath(home.filePath(QStringLiteral("data/") + folder));
        write(folder + QStringLiteral("a.qfx"), ofx(QStringLiteral("111"), 2));
        for (const auto& [name, content] : c.files) write(folder + name, content);
        const QString out = write(folder + QStringLiteral("out.csv"), previous);
        // Run inside the case's folder with relative names; the pre-filled out.csv is itself
        // matched by * and passed over.
        const int status = run({c.input, QStringLiteral("out.csv")}, QFileInfo(out).path());
        EXPECT_EQ(status, c.status) << stderrText.toStdString();
        if (c.status == 0) {
            EXPECT_EQ(stderrText, QString());
            // The rows of a.qfx plus those of any match that holds a statement.
            EXPECT_EQ(csvLines(out).size(), c.rows + 1);
        } else {
            EXPECT_EQ(stderrText.count(QLatin1Char('\n')), 1) << stderrText.toStdString();
            EXPECT_TRUE(stderrText.contains(c.reason)) << stderrText.toStdString();
            EXPECT_EQ(bytesOf(out), previous);
        }
    }
}

// An output that is a link to a statement the pattern also matches would
// replace that statement: refused as a plain name of the output is. The
// link itself among the matches is the output and passed over.
TEST_F(LedgroveBinary, AnOutputLinkToAMatchedStatementIsRefused)
{
    const QString data = home.filePath(QStringLiteral("data/"));
    const QByteArray statement = ofx(QStringLiteral("111"), 3);
    write(QStringLiteral("a.ofx"), statement);
    // link.csv points at a.ofx, which *, ?.OFX and a.ofx all match, so saving through it would
    // replace a statement.
    ASSERT_EQ(::symlink("a.ofx", QFile::encodeName(data + QStringLiteral("link.csv"))), 0);
    QDir().mkpath(home.filePath(QStringLiteral("elsewhere")));
    // away.csv points outside the folder, at a file that does not exist yet; the first run creates
    // it.
    ASSERT_EQ(::symlink("../elsewhere/out.csv",
                        QFile::encodeName(data + QStringLiteral("away.csv")).constData()),
              0);
    const struct {
        const char* pattern;
        const char* output;
        int status;
    } cases[] = {
        {"*", "link.csv", 1},
        {"?.OFX", "link.csv", 1},
        {"a.ofx", "link.csv", 1},
        // Again, now that the link leads to a file the pattern matches.
        {"*", "away.csv", 0},
        {"*", "away.csv", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.output);
        const QString output = QString::fromLatin1(c.output);
        EXPECT_EQ(run({QString::fromLatin1(c.pattern), output}, data), c.status)
            << stderrText.toStdString();
        if (c.status == 1) {
            // The message names the output as given, that is the link, not what it points at.
            EXPECT_EQ(stderrText, "Ledgrove: The output file \"" + data + output +
                                      "\" is also an input; nothing was written.\n");
        }
        // The statement is never touched, and the output entry stays a link after each run.
        EXPECT_EQ(bytesOf(data + QStringLiteral("a.ofx")), statement);
        EXPECT_EQ(typeOf(data + output), mode_t(S_IFLNK));
    }
    // The file the link leads to holds the header plus a.ofx's three rows, once.
    EXPECT_EQ(csvLines(home.filePath(QStringLiteral("elsewhere/out.csv"))).size(), 4);
}

// `ledgrove a.ofx s.csv >> log.txt` with s.csv a link to standard output:
// the CSV follows what the log held.
TEST_F(LedgroveBinary, AnOutputReachedThroughStandardOutputIsWrittenWhereItStands)
{
    const QString in = write(QStringLiteral("a.ofx"), ofx(QStringLiteral("111"), 3));
    const QString file = home.filePath(QStringLiteral("file.csv"));
    ASSERT_EQ(run({in, file}), 0) << stderrText.toStdString();
    const QByteArray csv = bytesOf(file);
    // /dev/stdout is a link to /proc/self/fd/1; the test's own stands for it.
    const QString stdoutLink = home.filePath(QStringLiteral("stdout"));
    // A link resolved inside the program's own process, so it reaches that process's standard
    // output.
    ASSERT_EQ(::symlink("/proc/self/fd/1", QFile::encodeName(stdoutLink).constData()), 0);
    const struct {
        const char* name;
        const char* target;
    } links[] = {{"fd.csv", "/dev/fd/1"}, {"stdout.csv", "stdout"}};
    const QString log = home.filePath(QStringLiteral("log.txt"));
    for (const auto& l : links) {
        SCOPED_TRACE(l.name);
        const QString output = home.filePath(QString::fromLatin1(l.name));
        ASSERT_EQ(::symlink(l.target, QFile::encodeName(output).constData()), 0);
        {
            QFile f(log);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("earlier line\n");
        }
        // The program's standard output is appended to the log; cleared after the run so later
        // runs do not append.
        appendStdoutTo = log;
        EXPECT_EQ(run({in, output}), 0) << stderrText.toStdString();
        appendStdoutTo.clear();
        // The CSV follows the earlier line instead of replacing the log, so it was written where
        // the descriptor stands.
        EXPECT_EQ(bytesOf(log), "earlier line\n" + csv);
        // The link is not replaced by a file.
        EXPECT_EQ(typeOf(output), mode_t(S_IFLNK));
    }
}

// A "setup" that does not come from the updater starts the window run that
// main starts, which reads the target as a statement file and finds none.
TEST_F(LedgroveBinary, ARefusedHandOverStartsAWindowWithTheTargetAsAFile)
{
    // Not a statement: the window run must report it as having no transactions and leave its bytes
    // alone.
    const QString target = write(QStringLiteral("ledgrove"), "ELF, not a statement");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    // Offscreen, so a window can start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // No PKEXEC_UID, so the hand-over is refused.
    env.remove(QStringLiteral("PKEXEC_UID"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setReadChannel(QProcess::StandardError);
    p.start(kBinary, {QStringLiteral("setup"), target});
    ASSERT_TRUE(p.waitForStarted());
    // Offscreen, the window's messages go to standard error; the window
    // itself stays until it is closed.
    const QString expected = QStringLiteral("Ledgrove: \"%1\": %2\n")
                                 .arg(target, ledgrove::presenterTexts().noTransactionsFound);
    QString text;
    // Reads until the expected line arrives or 30 s pass with no output.
    while (!text.contains(expected) && p.waitForReadyRead(30000))
        text += QString::fromUtf8(p.readAll());
    // The program's own messages only: the toolkit has notes of its own.
    QStringList messages;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Ledgrove: "))) messages << line + QLatin1Char('\n');
    EXPECT_EQ(messages, QStringList{expected}) << text.toStdString();
    // The window keeps running; it is killed after the check.
    EXPECT_FALSE(p.waitForFinished(500)) << "the window run ended by itself";
    p.kill();
    p.waitForFinished();
    // The refused hand-over copied nothing over the target.
    EXPECT_EQ(bytesOf(target), QByteArray("ELF, not a statement"));
}

// The verdicts of a conversion over a folder built here: every named input
// is read or refused, a match that holds no statement is passed over, an
// output link converts again and again unless it leads to a statement read
// as an input, and the output is written wherever a plain write would
// write it, keeping its owner. Each row runs in a folder of its own beside
// a.qfx (two transactions); "{dir}" in the expected standard error stands
// for that folder.
TEST_F(LedgroveBinary, ConversionVerdictsOverABuiltFolder)
{
    const QByteArray statement = ofx(QStringLiteral("111"), 2);
    const QByteArray other = ofx(QStringLiteral("999"), 1);
    // A record whose list is followed by a balance list with texts of its own.
    const QByteArray withBalances = QByteArray(other).replace(
        "</BANKTRANLIST>",
        "</BANKTRANLIST><LEDGERBAL><BALAMT>5<DTASOF>20240105</LEDGERBAL><BALLIST><BAL>"
        "<NAME>Available to Borrow<DESC>Credit line<BALTYPE>DOLLAR<VALUE>100</BAL></BALLIST>");
    const QByteArray previous = "Row #,Date\r\n1,earlier conversion\r\n";
    const QString noStatement = ledgrove::presenterTexts().noTransactionsFound;
    // Turns a file name into its expected message line; {dir} is replaced for each row.
    const QString named = QStringLiteral("Ledgrove: \"{dir}/%1\": ") + noStatement + '\n';
    const QString outputIsInput = QStringLiteral(
        "Ledgrove: The output file \"{dir}/out.csv\" is also an input; nothing was written.\n");
    using Files = QList<QPair<QString, QByteArray>>;
    const Files justA = {{"a.qfx", statement}};
    enum class Setup {
        None,
        // The folder 0555, the output a 0644 file of the user who runs
        // the program (another than root, where the test is root).
        LockedFolder,
        // The output a 0640 file of another user, replaced by root.
        OtherOwnersOutput,
    };
    // An empty expected means the output must keep its earlier bytes; otherwise it must equal the
    // CSV converted from those files in a separate folder. runs above 1 repeats the run, so a
    // second pass that meets its own output must give the same result.
    struct Row {
        const char* what;
        Files files;  // beside a.qfx
        QList<QPair<QString, QString>> links;
        QStringList args;  // in the row's folder, the output last
        int status;
        QString error;   // standard error
        Files expected;  // the statements whose CSV the output then holds; none: unchanged
        int runs = 1;
        Setup setup = Setup::None;
        QByteArray settings = {};
    };
    const Row rows[] = {
        {"a plain name of a text file",
         {{"notes.txt", "Call the bank.\n"}},
         {},
         {"a.qfx", "notes.txt", "out.csv"},
         1,
         named.arg("notes.txt"),
         {}},
        {"a plain name of a PDF",
         {{"statement.pdf", "%PDF-1.4\n%\xe2\xe3\n"}},
         {},
         {"statement.pdf", "out.csv"},
         1,
         named.arg("statement.pdf"),
         {}},
        {"a plain name of a QIF file's backup",
         {{"export.QIF.bak", "!Type:Bank\nD1/2/2024\nT-5\n^\n"}},
         {},
         {"export.QIF.bak", "out.csv"},
         1,
         named.arg("export.QIF.bak"),
         {}},
        {"a plain name of a statement saved as text",
         {{"bank.ofx.txt", other}},
         {},
         {"a.qfx", "bank.ofx.txt", "out.csv"},
         1,
         named.arg("bank.ofx.txt"),
         {}},
        {"a README that mentions the root tag",
         {{"README", "Save downloads as <OFX> files.\n"}},
         {},
         {"*", "out.csv"},
         0,
         {},
         justA},
        {"a library whose bytes hold the root tag",
         {{"lib.so", QByteArray("\x7f"
                                "ELF\x02\x01\x01\0\0\0<OFX>\0\x01\x02\xff",
                                19)}},
         {},
         {"*", "out.csv"},
         0,
         {},
         justA},
        {"an output link to a CSV the pattern passes over",
         {{"real.csv", previous}},
         {{"out.csv", "real.csv"}},
         {"*", "out.csv"},
         0,
         {},
         justA,
         2},
        {"a dangling output link", {}, {{"out.csv", "new.csv"}}, {"*", "out.csv"}, 0, {}, justA, 2},
        {"an output link to a statement the pattern reads",
         {{"b.ofx", other}},
         {{"out.csv", "b.ofx"}},
         {"*", "out.csv"},
         1,
         outputIsInput,
         {}},
        {"the output named as an input, in German",
         {},
         {},
         {"a.qfx", "out.csv", "out.csv"},
         1,
         QStringLiteral("Ledgrove: Die Ausgabedatei \"{dir}/out.csv\" ist auch eine Eingabe; es "
                        "wurde nichts geschrieben.\n"),
         {},
         1,
         Setup::None,
         "[main]\nlanguage=de\n"},
        {"a writable output in a folder the user may not write",
         {},
         {},
         {"a.qfx", "out.csv"},
         0,
         {},
         justA,
         2,
         Setup::LockedFolder},
        {"a root start tag with a line break before its end",
         {{"s.ofx", QByteArray(other).replace("<OFX>", "<OFX \n>")}},
         {},
         {"s.ofx", "out.csv"},
         0,
         {},
         {{"s.ofx", other}}},
        {"a record left open before a balance list",
         {{"s.ofx", QByteArray(withBalances).replace("Payee 1</STMTTRN>", "Payee 1")}},
         {},
         {"s.ofx", "out.csv"},
         0,
         {},
         {{"s.ofx", withBalances}}},
        {"a second document cut in its header",
         {{"s.ofx", other + "OFXHEADER:100\nDATA:OFXSGML\nVERS"}},
         {},
         {"a.qfx", "s.ofx", "out.csv"},
         1,
         QStringLiteral("Ledgrove: \"{dir}/s.ofx\": ") +
             ledgrove::presenterTexts().endsEarlyNothingWritten + '\n',
         {}},
        {"an output of another owner",
         {},
         {},
         {"*", "out.csv"},
         0,
         {},
         justA,
         2,
         Setup::OtherOwnersOutput},
    };

    // Root ignores file modes, so as root the locked-folder row needs another user to mean
    // anything.
    const bool root = ::geteuid() == 0;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // setpriv arguments that drop to uid and gid 65534 with no supplementary groups.
    const QStringList asOther = {"--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    const QString runtime = home.filePath(QStringLiteral("run-65534"));
    bool otherUser = false;  // root may run the program as another user
    // The other user gets its own 0700 runtime folder and a searchable home, and "test -x" run as
    // that user shows it can reach the program.
    if (root && !setpriv.isEmpty()) {
        // That user must reach the program, the settings and the folders.
        QDir().mkpath(runtime);
        otherUser = ::chown(QFile::encodeName(runtime).constData(), 65534, 65534) == 0 &&
                    ::chmod(QFile::encodeName(runtime).constData(), 0700) == 0 &&
                    ::chmod(QFile::encodeName(home.path()).constData(), 0755) == 0 &&
                    run(asOther + QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                              QStringLiteral("test -x \"$0\""), kBinary},
                        QString(), {}, {}, setpriv) == 0;
    }
    const QString ini = home.filePath(QStringLiteral("config/Vorlith/Ledgrove.ini"));
    QDir().mkpath(QFileInfo(ini).path());
    // Creates the folder and writes each named file; a failed open is a failed expectation, not a
    // stop.
    const auto fill = [&](const QString& dir, const Files& files) {
        QDir().mkpath(dir);
        for (const auto& [name, content] : files) {
            QFile f(dir + QLatin1Char('/') + name);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
    };

    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.what);
        // Chowning needs root for the other-owner row, and the locked-folder row as root needs the
        // other user.
        if ((r.setup == Setup::OtherOwnersOutput && !root) ||
            (r.setup == Setup::LockedFolder && root && !otherUser)) {
            std::cerr << "skipped here: " << r.what << '\n';
            continue;
        }
        {
            // The settings file is rewritten for each row; an empty settings value leaves no keys
            // at all.
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(r.settings);
        }
        QByteArray csv;
        // The reference CSV comes from converting the expected statements, under the same names,
        // in a folder of their own.
        if (!r.expected.isEmpty()) {
            const QString ref = home.filePath(QStringLiteral("data/reference%1").arg(i));
            fill(ref, r.expected);
            QStringList args;
            for (const auto& file : r.expected) args << file.first;
            // args gets out.csv appended in place, the output last as in every run.
            ASSERT_EQ(run(args << QStringLiteral("out.csv"), ref), 0) << stderrText.toStdString();
            csv = bytesOf(ref + QStringLiteral("/out.csv"));
            ASSERT_TRUE(csv.startsWith("Row #,"));
        }
        const QString dir = home.filePath(QStringLiteral("data/row%1").arg(i));
        // Every row starts from a.qfx plus its own files.
        fill(dir, justA + r.files);
        for (const auto& [name, target] : r.links)
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                                QFile::encodeName(dir + QLatin1Char('/') + name).constData()),
                      0);
        const QString out = dir + QStringLiteral("/out.csv");
        // Pre-filled only where out.csv is no link, so a link's target keeps its own bytes and a
        // dangling link stays dangling.
        if (!QFileInfo(out).isSymLink()) fill(dir, {{"out.csv", previous}});
        const QByteArray outName = QFile::encodeName(out);
        QStringList prefix;
        QString program = kBinary;
        QStringList env;
        // As root the program runs through setpriv as uid 65534, which owns out.csv but cannot
        // write the 0555 folder, so the new CSV cannot come from a file created in that folder.
        if (r.setup == Setup::LockedFolder) {
            if (root) {
                ASSERT_EQ(::chown(outName.constData(), 65534, 65534), 0);
                prefix = asOther + QStringList{kBinary};
                program = setpriv;
                env = {"XDG_RUNTIME_DIR=" + runtime};
            }
            ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0555), 0);
        } else if (r.setup == Setup::OtherOwnersOutput) {
            // Another user's 0640 file that root replaces; the owner and mode checked below must
            // still be that user's and 0640.
            ASSERT_EQ(::chown(outName.constData(), 65534, 65534), 0);
            ASSERT_EQ(::chmod(outName.constData(), 0640), 0);
        }
        // lstat, so a link is compared as the link, not as its target.
        struct stat before {};
        ::lstat(outName.constData(), &before);
        // {dir} is replaced by this row's folder.
        const QString error = QString(r.error).replace(QStringLiteral("{dir}"), dir);
        for (int n = 1; n <= r.runs; ++n) {
            SCOPED_TRACE(n);
            // Compared with the bytes before this pass, so a failing row must leave them alone on
            // every pass.
            const QByteArray old = bytesOf(out);
            EXPECT_EQ(run(prefix + r.args, dir, env, {}, program), r.status);
            EXPECT_EQ(stderrText, error);
            EXPECT_EQ(bytesOf(out), r.expected.isEmpty() ? old : csv);
        }
        // The output entry stays what it was (a link stays a link), with its
        // owner and mode.
        struct stat after {};
        ::lstat(outName.constData(), &after);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        ::chmod(QFile::encodeName(dir).constData(), 0755);
    }
}
