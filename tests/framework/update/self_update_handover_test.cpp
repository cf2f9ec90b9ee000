#include "framework/update/self_update_handover.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "framework/update/self_updater.h"

namespace ledgrove {
namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Root, pauses recorded instead of slept, starts recorded instead of run.
class HandoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        HandoverSystem& sys = handoverSystem();
        sys.isElevated = [this] { return elevated; };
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
    void TearDown() override { resetHandoverSystem(); }

    QTemporaryDir dir;
    bool elevated = true;
    std::vector<int> sleeps;
    QStringList started;
    QString source;
};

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
    const QString dest = dir.filePath(QStringLiteral("apps/Ledgrove.exe"));
    writeFile(dest, "old build");
    ::chmod(QFile::encodeName(dest).constData(), 0750);
    // A stale backup from an earlier update is replaced.
    writeFile(dir.filePath(QStringLiteral("apps/Ledgrove_previous.exe")), "older build");

    ASSERT_TRUE(TSelfUpdater::CopyMe(source, dest));
    EXPECT_EQ(readAll(dest), "new build");
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("apps/Ledgrove_previous.exe"))), "old build");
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
    const QString dest = dir.filePath(QStringLiteral("apps/Ledgrove.exe"));
    writeFile(dest, "old build");
    QFile running(dest);  // stands for the old program still mapped
    ASSERT_TRUE(running.open(QIODevice::ReadOnly));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(dest).constData(), &before), 0);

    ASSERT_TRUE(TSelfUpdater::CopyMe(source, dest));
    EXPECT_EQ(running.readAll(), "old build") << "the old file was not truncated";
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(dest).constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
}

TEST_F(HandoverTest, MissingTargetIsCreatedWithoutBackup)
{
    const QString dest = dir.filePath(QStringLiteral("apps/ledgrove"));
    ASSERT_TRUE(TSelfUpdater::CopyMe(source, dest));
    EXPECT_EQ(readAll(dest), "new build");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("apps/ledgrove_previous.exe"))));
    EXPECT_TRUE(QFileInfo(dest).isExecutable()) << "takes the source's mode";
}

TEST_F(HandoverTest, NotElevatedFailsWithoutWaiting)
{
    elevated = false;
    const QString dest = dir.filePath(QStringLiteral("apps/Ledgrove.exe"));
    writeFile(dest, "old build");
    EXPECT_FALSE(TSelfUpdater::CopyMe(source, dest));
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(readAll(dest), "old build");
}

TEST_F(HandoverTest, RefusesTargetsThatAreNoRegularFileOrTheProgramItself)
{
    const QString folder = dir.filePath(QStringLiteral("apps/folder.exe"));
    QDir().mkpath(folder);
    const QString victim = dir.filePath(QStringLiteral("victim"));
    writeFile(victim, "someone else's file");
    const QString link = dir.filePath(QStringLiteral("apps/link.exe"));
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(link).constData()),
              0);
    const QString hardLink = dir.filePath(QStringLiteral("apps/same.exe"));
    ASSERT_EQ(
        ::link(QFile::encodeName(source).constData(), QFile::encodeName(hardLink).constData()), 0);

    const struct {
        const char* name;
        QString dest;
    } cases[] = {
        {"folder", folder},
        {"symbolic link", link},
        {"the source itself", source},
        {"a hard link to the source", hardLink},
        {"the running test program", QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()},
        {"empty path", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sleeps.clear();
        EXPECT_FALSE(TSelfUpdater::CopyMe(source, c.dest));
        EXPECT_TRUE(sleeps.empty()) << "refused before any try";
    }
    EXPECT_EQ(readAll(victim), "someone else's file");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(readAll(source), "new build");
}

TEST_F(HandoverTest, GivesUpAfterFourTriesOneSecondApart)
{
    // A folder that does not exist fails every copy, as a locked file would.
    const QString dest = dir.filePath(QStringLiteral("gone/Ledgrove.exe"));
    EXPECT_FALSE(TSelfUpdater::CopyMe(source, dest));
    EXPECT_EQ(sleeps, (std::vector<int>{1000, 1000, 1000, 1000}));

    // A missing source likewise.
    sleeps.clear();
    const QString existing = dir.filePath(QStringLiteral("apps/Ledgrove.exe"));
    writeFile(existing, "old build");
    EXPECT_FALSE(TSelfUpdater::CopyMe(dir.filePath(QStringLiteral("new/missing.exe")), existing));
    EXPECT_EQ(sleeps.size(), 4u);
    EXPECT_EQ(readAll(existing), "old build");
}

TEST_F(HandoverTest, StartMeWaitsAndStartsOnlyAnExistingFile)
{
    const QString dest = dir.filePath(QStringLiteral("apps/Ledgrove.exe"));
    EXPECT_FALSE(TSelfUpdater::StartMe(dest));
    EXPECT_EQ(sleeps, std::vector<int>{500}) << "waits even when there is no file";
    EXPECT_TRUE(started.isEmpty());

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
    EXPECT_TRUE(TSelfUpdater::StartMe(QStringLiteral("Ledgrove.exe")));
    QDir::setCurrent(saved);
    EXPECT_EQ(started, QStringList{dest});

    // The start's own answer is not examined.
    handoverSystem().startProgram = [](const QString&) { return false; };
    EXPECT_TRUE(TSelfUpdater::StartMe(dest));
}

}  // namespace
}  // namespace ledgrove
