/*
 * Checks that updaterSystem().runElevated hands a program and its arguments to pkexec as separate
 * words and reports success only on exit status zero. The fixture puts a shell script named pkexec
 * in a temporary bin folder. The script prints every argument on its own line into the file named
 * by LEDGROVE_FAKE_PKEXEC_LOG and exits with LEDGROVE_FAKE_PKEXEC_STATUS. Each case sets PATH and
 * the status before calling, and TearDown restores PATH and clears both variables and the updater
 * state.
 */
#include "framework/update/update_system.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/zip/zip_test_support.h"

namespace ledgrove {
namespace {

// A stand-in pkexec first on PATH: it writes its arguments one per line and
// ends with the status the test chose.
class ElevatedRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        bin = dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        log = dir.filePath(QStringLiteral("args.log"));
        const QString script = bin + QStringLiteral("/pkexec");
        test::writeBytes(script,
                         "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$LEDGROVE_FAKE_PKEXEC_LOG\"\n"
                         "exit \"$LEDGROVE_FAKE_PKEXEC_STATUS\"\n");
        // The script must be executable by its owner, or the PATH lookup will not run it.
        QFile::setPermissions(
            script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // PATH is saved because every case overwrites it; TearDown puts it back.
        savedPath = qgetenv("PATH");
        qputenv("LEDGROVE_FAKE_PKEXEC_LOG", log.toLocal8Bit());
        resetUpdaterSystem();
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        qunsetenv("LEDGROVE_FAKE_PKEXEC_LOG");
        qunsetenv("LEDGROVE_FAKE_PKEXEC_STATUS");
        resetUpdaterSystem();
    }

    QTemporaryDir dir;
    QString bin;
    QString log;
    QByteArray savedPath;
};

TEST_F(ElevatedRunTest, PassesTheArgumentsUntouchedAndSucceedsOnlyOnStatusZero)
{
    const QString program = dir.filePath(QStringLiteral("new folder/Ledgrove.exe"));
    // The target holds a blank, quotes, a command substitution and a glob. If any shell re-read
    // the arguments, the logged line would differ or a file named pwned would appear.
    const QString target = QStringLiteral("/opt/a b/it's \"x\" $(touch pwned); *");
    struct Case {
        const char* status;
        bool onPath;
        bool result;
    };
    const Case cases[] = {
        {"0", true, true},     // copied
        {"1", true, false},    // the copy failed
        {"126", true, false},  // the prompt was dismissed
        {"0", false, false},   // no pkexec at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << (c.onPath ? " on PATH" : " missing"));
        // Removing the log keeps an earlier case's output from satisfying this case's comparison.
        QFile::remove(log);
        qputenv("LEDGROVE_FAKE_PKEXEC_STATUS", c.status);
        // The missing case points PATH at a folder that was never created, so no pkexec is found
        // and the call must fail even with status 0.
        qputenv("PATH", (c.onPath ? bin : dir.filePath(QStringLiteral("empty"))).toLocal8Bit());
        EXPECT_EQ(updaterSystem().runElevated(program, {QStringLiteral("setup"), target}),
                  c.result);
        if (c.onPath) {
            // The log starts with the program path, so pkexec receives the program first and the
            // given list after it, each item unchanged.
            EXPECT_EQ(test::fileBytes(log),
                      (program + u'\n' + QStringLiteral("setup\n") + target + u'\n').toUtf8());
        }
    }
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
}

}  // namespace
}  // namespace ledgrove
