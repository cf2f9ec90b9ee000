// The built program, run as a separate process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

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
    int run(const QStringList& args, const QString& workDir = QString(),
            const QStringList& extraEnv = {})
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
        QProcess p;
        p.setProcessEnvironment(env);
        if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
        p.start(kBinary, args);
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

    // An input that cannot be read is a failure too, though the CSV is written.
    const QString locked = write(QStringLiteral("locked.qfx"), ofx(QStringLiteral("9"), 1));
    QFile::setPermissions(locked, QFileDevice::Permissions());
    const bool rootReadsAnyway = QFile(locked).open(QIODevice::ReadOnly);
    if (!rootReadsAnyway) {
        EXPECT_EQ(run({locked, home.filePath(QStringLiteral("out.csv"))}), 1);
        EXPECT_TRUE(stderrText.contains(QStringLiteral("Cannot open the file")));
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

TEST_F(LedgroveBinary, HandOverStartedThroughPkexecOnlyCopies)
{
    const QString target = write(QStringLiteral("Ledgrove"), "old program");
    const int status = run({QStringLiteral("setup"), target}, QString(), {"PKEXEC_UID=1000"});
    QFile copied(target);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    QFile binary(kBinary);
    ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
    if (::geteuid() == 0) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(copied.readAll(), binary.readAll());
        QFile backup(home.filePath(QStringLiteral("data/Ledgrove_previous.exe")));
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        EXPECT_EQ(backup.readAll(), "old program");
    } else {
        EXPECT_EQ(status, 1) << "not elevated: nothing copied";
        EXPECT_EQ(copied.readAll(), "old program");
    }
}

}  // namespace
