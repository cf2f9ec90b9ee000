/*
 * Tests the step that fills the process-wide application record: before any start every field is
 * empty, and StartProductConfiguration fills the name, the version and the update and download
 * addresses from a host pair and an executable path. FinishProductConfiguration clears only the
 * version text and leaves the record's fields in place. An origin.txt next to the executable adds
 * "-word" to the version, and that version is percent-encoded into the query of both update
 * addresses. Each test's teardown resets configuration, record and utilities, so every test starts
 * from an empty record.
 */
#include "framework/appinfo/product_config.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "framework/appinfo/my_app.h"
#include "framework/util/utils.h"
#include "support/qt_printers.h"

namespace ledgrove {
namespace {

class ProductConfigTest : public ::testing::Test {
protected:
    // The record and the configuration are shared by the whole process; without this reset
    // RecordStartsEmpty could see values left by an earlier test.
    void TearDown() override
    {
        FinishProductConfiguration();
        ResetMyApp();
        FinalizeUtils();
    }
    // Puts origin.txt in the same temporary folder as exe. A failed ASSERT here ends only this
    // helper, not the calling test.
    void writeOrigin(const QByteArray& text)
    {
        QFile f(dir.filePath(QStringLiteral("origin.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
    // Only a path: no executable is written. origin.txt is placed beside it.
    QString exe = dir.filePath(QStringLiteral("ledgrove"));
    // Fixed test hosts, so the expected addresses do not depend on the hosts chosen at build time.
    ProductHosts hosts{QStringLiteral("updates.test.example"), QStringLiteral("www.test.example")};
};

TEST_F(ProductConfigTest, RecordStartsEmpty)
{
    const TMyApp& app = GetMyApp();
    // Every call returns the same shared record.
    EXPECT_EQ(&app, &GetMyApp());
    EXPECT_TRUE(app.Name.isEmpty());
    EXPECT_TRUE(app.Version.isEmpty());
    EXPECT_TRUE(app.VersionURL.isEmpty());
    EXPECT_TRUE(app.DownloadURL.isEmpty());
    EXPECT_TRUE(app.DownloadWebURL.isEmpty());
    EXPECT_TRUE(app.SetupFileName.isEmpty());
    EXPECT_TRUE(AppVersionText().isEmpty());
}

TEST_F(ProductConfigTest, StartUpFillsTheRecord)
{
    StartProductConfiguration(hosts, exe);
    const TMyApp& app = GetMyApp();
    EXPECT_EQ(app.Name, QStringLiteral("Ledgrove"));
    EXPECT_EQ(app.Version, QStringLiteral("3.0.0.2"));
    EXPECT_EQ(AppVersionText(), QStringLiteral("3.0.0.2"));
    EXPECT_EQ(app.VersionURL,
              QStringLiteral("https://updates.test.example/ledgrove.inf?version=3.0.0.2"));
    EXPECT_EQ(app.DownloadURL,
              QStringLiteral("https://updates.test.example/ledgrove.zip?version=3.0.0.2"));
    EXPECT_EQ(app.DownloadWebURL, QStringLiteral("https://www.test.example/ledgrove/download"));
    EXPECT_EQ(app.SetupFileName, QStringLiteral("Ledgrove.zip"));
    EXPECT_EQ(AppTitle(), QStringLiteral("Ledgrove"));
    // Finishing clears the version text, while the record keeps its version, as the next two
    // checks show.
    FinishProductConfiguration();
    EXPECT_TRUE(AppVersionText().isEmpty());
    EXPECT_EQ(GetMyApp().Version, QStringLiteral("3.0.0.2"));  // the record stays
}

TEST_F(ProductConfigTest, OriginWordReachesEveryAddress)
{
    // The trailing newline is dropped: "beta\n" yields the suffix "-beta".
    writeOrigin("beta\n");
    StartProductConfiguration(hosts, exe);
    EXPECT_EQ(GetMyApp().Version, QStringLiteral("3.0.0.2-beta"));
    EXPECT_EQ(GetMyApp().VersionURL,
              QStringLiteral("https://updates.test.example/ledgrove.inf?version=3.0.0.2-beta"));
    EXPECT_EQ(GetMyApp().DownloadURL,
              QStringLiteral("https://updates.test.example/ledgrove.zip?version=3.0.0.2-beta"));
}

TEST_F(ProductConfigTest, VersionIsEncodedInTheQuery)
{
    // The version field keeps the raw text. In the query, blank becomes %20, & becomes %26, =
    // becomes %3D, # becomes %23 and / becomes %2F, and ü becomes its UTF-8 bytes %C3%BC.
    writeOrigin("a b&c=d#e/ü");
    StartProductConfiguration(hosts, exe);
    EXPECT_EQ(GetMyApp().Version, QStringLiteral("3.0.0.2-a b&c=d#e/ü"));
    EXPECT_EQ(GetMyApp().VersionURL,
              QStringLiteral("https://updates.test.example/ledgrove.inf?version="
                             "3.0.0.2-a%20b%26c%3Dd%23e%2F%C3%BC"));
}

TEST_F(ProductConfigTest, BuildHostsArePlaceholders)
{
    // The start without arguments uses these build hosts, as the address prefix checked below
    // shows.
    const ProductHosts build = ProductHosts::fromBuild();
    EXPECT_EQ(build.updateHost, QStringLiteral(LEDGROVE_UPDATE_HOST));
    EXPECT_EQ(build.webHost, QStringLiteral(LEDGROVE_WEB_HOST));
    StartProductConfiguration();
    EXPECT_TRUE(GetMyApp().VersionURL.startsWith(QStringLiteral("https://") + build.updateHost +
                                                 QStringLiteral("/ledgrove.inf?version=3.0.0.2")));
    EXPECT_EQ(ProductKey(), QStringLiteral("Ledgrove"));
}

}  // namespace
}  // namespace ledgrove
