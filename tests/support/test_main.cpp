// Shared main of every test executable: a private home folder, the offscreen
// platform, and one QApplication for the whole run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    // The folder is removed when main returns, after every test has run.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ledgrove-test-XXXXXX"));
    const QByteArray root = home.path().toLocal8Bit();
    qputenv("LEDGROVE_TEST_SCRATCH", root);
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_DOCUMENTS_DIR", root + "/Documents");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    QDir().mkpath(home.path() + QStringLiteral("/runtime"));
    // Owner-only access, because Qt warns about a runtime folder with wider permissions.
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A platform the caller chose is kept; otherwise widgets draw without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    ::testing::InitGoogleTest(&argc, argv);
    // Google Test has already removed its own flags from argc and argv, so QApplication sees only
    // the rest.
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
