/*
 * Tests the root-side handover of a self-update: TSelfUpdater::CopyMe replaces the installed
 * program with a new build, HandOverAllowed decides whether a target may be replaced at all, and
 * StartMe launches the result. HandoverTest swaps every system call the handover uses through
 * handoverSystem(). Elevation, pkexec parentage and the parent's executable come from fixture
 * fields, pauses are recorded as milliseconds and starts as paths, and TearDown restores the
 * defaults. Each target lives in its own folder of a temporary directory, and installed() both
 * creates it and makes it the parent's program, so changing `parent` afterwards breaks that match.
 */
#include "framework/update/self_update_handover.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "framework/update/self_updater.h"

namespace ledgrove {
namespace {

// Returns a marker instead of failing, so a missing file can be read before and after a call and
// compared like any other content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // ASSERT_TRUE in a void helper returns from this helper only; the calling test goes on
    // running.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Root started through pkexec by the program at `parent`, pauses recorded
// instead of slept, starts recorded instead of run.
class HandoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        HandoverSystem& sys = handoverSystem();
        // The lambdas capture `this`, so changes that a test body or case lambda makes to
        // elevated, pkexec and parent are seen at the moment the handover asks.
        sys.isElevated = [this] { return elevated; };
        sys.startedByPkexec = [this] { return pkexec; };
        sys.parentExecutable = [this] { return parent; };
        sys.sleep = [this](int ms) { sleeps.push_back(ms); };
        sys.startProgram = [this](const QString& p) {
            started.push_back(p);
            return true;
        };
        source = dir.filePath(QStringLiteral("new/Ledgrove.exe"));
        QDir().mkpath(dir.filePath(QStringLiteral("new")));
        QDir().mkpath(dir.filePath(QStringLiteral("apps")));
        writeFile(source, "new build");
        ::chmod(QFile::encodeName(source).constData(), 0755);
    }
    // Restores the real calls, so lambdas that refer to this fixture are not used after it is
    // destroyed.
    void TearDown() override { resetHandoverSystem(); }

    // The installed program in its own folder, run by the parent process.
    QString installed(const QString& folder, const QByteArray& content = "old build")
    {
        QDir().mkpath(dir.filePath(folder));
        const QString path = dir.filePath(folder + QStringLiteral("/ledgrove"));
        writeFile(path, content);
        ::chmod(QFile::encodeName(path).constData(), 0755);
        // Makes the new file the parent's executable, which the handover compares against its
        // target.
        parent = path;
        return path;
    }

    QTemporaryDir dir;
    bool elevated = true;
    bool pkexec = true;
    QString parent;
    std::vector<int> sleeps;
    QStringList started;
    QString source;
};

// PreviousVersionName drops the last extension of the file name, if there is one, then appends
// _previous and always ends in .exe. For example, ledgrove.bin becomes ledgrove_previous.exe and
// a.b.exe becomes a.b_previous.exe.
TEST(SelfUpdaterNames, PreviousVersionName)
{
    const struct {
        const char* dest;
        const char* backup;
    } cases[] = {
        {"/opt/x/Ledgrove.exe", "/opt/x/Ledgrove_previous.exe"},
        {"/opt/x/Ledgrove", "/opt/x/Ledgrove_previous.exe"},
        {"/opt/x/ledgrove.bin", "/opt/x/ledgrove_previous.exe"},
        {"/opt/x.d/ledgrove", "/opt/x.d/ledgrove_previous.exe"},  // dot in a folder is no extension
        {"/opt/x/a.b.exe", "/opt/x/a.b_previous.exe"},
        {"ledgrove", "ledgrove_previous.exe"},
        // A backslash is part of a Linux file name, not a folder separator.
        {"/opt/C:\\x\\Ledgrove.exe", "/opt/C:\\x\\Ledgrove_previous.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dest);
        EXPECT_EQ(TSelfUpdater::PreviousVersionName(QString::fromUtf8(c.dest)),
                  QString::fromUtf8(c.backup));
    }
}

TEST_F(HandoverTest, CopiesOverTargetAndKeepsPreviousVersion)
{
    // 0750 differs from the source's 0755, so the mode check below shows that the target keeps its
    // own mode rather than taking the source's.
    const QString dest = installed(QStringLiteral("apps"));
    ::chmod(QFile::encodeName(dest).constData(), 0750);
    // A stale backup from an earlier update is replaced.
    writeFile(dir.filePath(QStringLiteral("apps/ledgrove_previous.exe")), "older build");

    ASSERT_TRUE(TSelfUpdater::CopyMe(source, dest));
    EXPECT_EQ(readAll(dest), "new build");
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("apps/ledgrove_previous.exe"))), "old build");
    // A single 1000 ms pause is recorded before the one try, which succeeds.
    EXPECT_EQ(sleeps, std::vector<int>{1000});
    EXPECT_EQ(readAll(source), "new build");

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dest).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u) << "the replaced program keeps its mode";
    // Nothing but the two files is left behind (no temporary copies).
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("apps")))
                  .entryList(QDir::Files | QDir::Hidden | QDir::System)
                  .size(),
              2);
}

TEST_F(HandoverTest, ReplacesByRenameSoARunningProgramKeepsItsFile)
{
    const QString dest = installed(QStringLiteral("apps"));
    // An open descriptor keeps reading the file it was opened on; a copy that rewrote the file in
    // place would change what it reads.
    QFile running(dest);  // stands for the old program still mapped
    ASSERT_TRUE(running.open(QIODevice::ReadOnly));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(dest).constData(), &before), 0);

    ASSERT_TRUE(TSelfUpdater::CopyMe(source, dest));
    EXPECT_EQ(running.readAll(), "old build") << "the old file was not truncated";
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(dest).constData(), &after), 0);
    // A new inode number shows that the name now points at a different file, which is what a
    // rename gives.
    EXPECT_NE(before.st_ino, after.st_ino);
}

TEST_F(HandoverTest, RefusesUnlessStartedForTheInstalledProgram)
{
    const QString victim = dir.filePath(QStringLiteral("victim"));
    writeFile(victim, "someone else's file");
    ::chmod(QFile::encodeName(victim).constData(), 0755);

    // Each case makes the target and may spoil one condition; `dest` is
    // then handed to CopyMe with the parent process running `parent`.
    struct Case {
        const char* name;
        std::function<QString()> make;
    };
    const Case cases[] = {
        {"not elevated",
         [&] {
             elevated = false;
             return installed(QStringLiteral("a"));
         }},
        {"root, but not started by pkexec",
         [&] {
             pkexec = false;
             return installed(QStringLiteral("b"));
         }},
        {"the parent runs another program",
         [&] {
             const QString dest = installed(QStringLiteral("c"));
             // The target is a real installed program, but the parent process runs a different
             // file, so the two no longer match.
             parent = victim;
             return dest;
         }},
        {"missing target",
         [&] {
             // The returned path is where the parent's program was: target and parent agree, but
             // no file exists there.
             installed(QStringLiteral("d"));
             QFile::remove(parent);
             return parent;
         }},
        {"another name",
         [&] {
             // Same content as an installed program, and it is the parent's program, but it is
             // named Ledgrove.exe rather than ledgrove, so only the name differs from an accepted
             // case.
             const QString other = dir.filePath(QStringLiteral("e/Ledgrove.exe"));
             QDir().mkpath(dir.filePath(QStringLiteral("e")));
             QFile::copy(installed(QStringLiteral("e")), other);
             parent = other;
             return other;
         }},
        {"not executable",
         [&] {
             const QString dest = installed(QStringLiteral("f"));
             ::chmod(QFile::encodeName(dest).constData(), 0644);
             return dest;
         }},
        {"folder",
         [&] {
             // A directory sits where the program should be, and it is also given as the parent's
             // program.
             const QString dest = dir.filePath(QStringLiteral("g/ledgrove"));
             QDir().mkpath(dest);
             parent = dest;
             return dest;
         }},
        {"symbolic link to the parent's program",
         [&] {
             const QString dest = dir.filePath(QStringLiteral("h/ledgrove"));
             QDir().mkpath(dir.filePath(QStringLiteral("h")));
             // dest is a symbolic link to the parent's program, so resolving links would make the
             // two paths agree.
             EXPECT_EQ(::symlink(QFile::encodeName(victim).constData(),
                                 QFile::encodeName(dest).constData()),
                       0);
             parent = victim;
             return dest;
         }},
        {"a hard link to the source",
         [&] {
             const QString dest = dir.filePath(QStringLiteral("i/ledgrove"));
             QDir().mkpath(dir.filePath(QStringLiteral("i")));
             // dest and the source become one file under two names.
             EXPECT_EQ(
                 ::link(QFile::encodeName(source).constData(), QFile::encodeName(dest).constData()),
                 0);
             parent = dest;
             return dest;
         }},
        {"empty path",
         [&] {
             // The parent is a valid installed program, but the target path handed over is empty.
             installed(QStringLiteral("j"));
             return QString();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts elevated, under pkexec and with no recorded pauses, because earlier
        // cases change these fields.
        elevated = true;
        pkexec = true;
        sleeps.clear();
        const QString dest = c.make();
        // Read before the calls, so an unchanged file, or a still-missing one, can be confirmed
        // afterwards.
        const QByteArray before = readAll(dest);
        EXPECT_FALSE(TSelfUpdater::HandOverAllowed(source, dest));
        EXPECT_FALSE(TSelfUpdater::CopyMe(source, dest));
        EXPECT_TRUE(sleeps.empty()) << "refused before any try";
        EXPECT_EQ(readAll(dest), before);
        EXPECT_FALSE(QFileInfo::exists(TSelfUpdater::PreviousVersionName(dest)));
    }
    EXPECT_EQ(readAll(victim), "someone else's file");
    EXPECT_EQ(readAll(source), "new build");

    // The running test program itself is never a target, whatever its name.
    parent = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    EXPECT_FALSE(TSelfUpdater::HandOverAllowed(source, parent));
}

TEST_F(HandoverTest, GivesUpAfterFourTriesOneSecondApart)
{
    // A missing source fails every copy, as a locked target would.
    const QString existing = installed(QStringLiteral("apps"));
    EXPECT_FALSE(TSelfUpdater::CopyMe(dir.filePath(QStringLiteral("new/missing.exe")), existing));
    // Four 1000 ms pauses mean four tries, each made after its wait, and no fifth try.
    EXPECT_EQ(sleeps, (std::vector<int>{1000, 1000, 1000, 1000}));
    EXPECT_EQ(readAll(existing), "old build");
}

TEST_F(HandoverTest, StartMeWaitsAndStartsOnlyAnExistingFile)
{
    const QString dest = dir.filePath(QStringLiteral("apps/Ledgrove.exe"));
    // Nothing exists at dest yet, so StartMe returns false after its 500 ms pause and starts
    // nothing.
    EXPECT_FALSE(TSelfUpdater::StartMe(dest));
    EXPECT_EQ(sleeps, std::vector<int>{500}) << "waits even when there is no file";
    EXPECT_TRUE(started.isEmpty());

    // A folder at the path counts as no program: StartMe returns false and makes no start.
    EXPECT_FALSE(TSelfUpdater::StartMe(dir.filePath(QStringLiteral("apps"))));  // a folder
    EXPECT_TRUE(started.isEmpty());

    writeFile(dest, "program");
    sleeps.clear();
    EXPECT_TRUE(TSelfUpdater::StartMe(dest));
    EXPECT_EQ(sleeps, std::vector<int>{500});
    EXPECT_EQ(started, QStringList{dest});

    // A name without a folder is the file in the working folder, never one on PATH.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.filePath(QStringLiteral("apps"))));
    started.clear();
    // The bare name is resolved against the working folder set just above, and the start receives
    // the full path dest.
    EXPECT_TRUE(TSelfUpdater::StartMe(QStringLiteral("Ledgrove.exe")));
    // Restored at once, so the rest of this test and later tests run in the original folder.
    QDir::setCurrent(saved);
    EXPECT_EQ(started, QStringList{dest});

    // The start's own answer is not examined.
    handoverSystem().startProgram = [](const QString&) { return false; };
    EXPECT_TRUE(TSelfUpdater::StartMe(dest));
}

}  // namespace
}  // namespace ledgrove
