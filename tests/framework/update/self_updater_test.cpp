/*
 * Tests the whole self-update path driven by RunUpdateCheck and TSelfUpdater::CheckForUpdate
 * against a local test server that records each request target. The fixture points TMPDIR at its
 * own folder, allows plain http to the loopback server, and swaps elevation and termination
 * through updaterSystem(), so the root step and the exit are recorded rather than run. The
 * recording UI collects message boxes and started programs. The version file decides whether the
 * TfmSelfUpdate offer appears, and DialogAction drives that dialog from a polling timer. The tests
 * check what is downloaded, verified, handed over and cleaned up, and how stored periodic-check
 * settings are followed.
 */
#include "framework/update/self_updater.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <map>
#include <memory>

#include "framework/appinfo/my_app.h"
#include "framework/translation/translation_test_support.h"
#include "framework/update/form_selfupdate.h"
#include "framework/update/form_updatecheck.h"
#include "framework/update/update_system.h"
#include "framework/update/update_test_server.h"
#include "framework/util/utils.h"
#include "framework/util/utils_www.h"
#include "framework/zip/zip_archive.h"
#include "framework/zip/zip_test_support.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/ui_services.h"

namespace ledgrove {
namespace {

// These are the notice texts expected while no text has been set through SetUpToDateText or
// SetUpdatesNotAvailableText.
const QString kUpToDate = QStringLiteral("The application is up to date");
const QString kNotAvailable = QStringLiteral("Updates are not available at this moment");

// Builds an in-memory zip with a single entry, so each case can serve an archive with a chosen
// name and content.
QByteArray zipWith(const QString& entry, const QByteArray& data)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TZipArchive archive;
        archive.CreateArchive(&buffer);
        archive.CreateFile(entry)->write(data);
        archive.Close();
    }
    return buffer.data();
}

const QByteArray& program()
{
    // A script line followed by 20000 repeats of a 12-byte text, so the served program is about
    // 240000 bytes and can be compared byte for byte after extraction.
    static const QByteArray bytes =
        QByteArray("#!/bin/sh\nexit 0\n") + QByteArray("new program ").repeated(20000);
    return bytes;
}

// Runs `act` on the modal dialog of type Dialog once it shows; polls, since
// the version request runs an event loop of its own before the dialog exists.
template <typename Dialog>
class DialogAction {
public:
    explicit DialogAction(std::function<void(Dialog&)> act) : act_(std::move(act))
    {
        // Ticks every 5 ms until the wanted dialog type is the active modal widget and is visible;
        // other modal widgets are ignored.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* w = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible()) return;
            timer_.stop();
            shown = true;
            // With an empty action the dialog is only seen and then closed below, which declines
            // an offer.
            if (act_) act_(*w);
            if (w->isVisible()) w->close();
        });
        timer_.start(5);
    }
    bool shown = false;

private:
    std::function<void(Dialog&)> act_;
    QTimer timer_;
};

class SelfUpdaterTest : public test::TranslatorTest {
protected:
    void SetUp() override
    {
        TranslatorTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        // Saved so TearDown can restore the caller's TMPDIR, including its absence, which isNull
        // tells apart from an empty value.
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        // Clears updater state and notice texts that a previous test may have left, before
        // anything is configured.
        FinalizeSelfUpdater();
        resetSelfUpdateTexts();

        UpdaterSystem& sys = updaterSystem();
        sys.allowLoopbackHttp = true;
        // Records each elevated call and takes the program bytes and permissions at that moment,
        // because the update folder is removed afterwards.
        sys.runElevated = [this](const QString& exe, const QStringList& args) {
            elevated.push_back({exe, args});
            seenProgram = test::fileBytes(exe);
            seenPermissions = QFile::permissions(exe);
            seenFolderPermissions = QFile::permissions(QFileInfo(exe).absolutePath());
            return elevationSucceeds;
        };
        sys.terminate = [this] { ++terminations; };

        server.answers["/ledgrove.inf"] = {200, "version=3.1\r\ndescription=Faster reading\r\n"};
        server.answers["/ledgrove.zip"] = {200, zipWith(QStringLiteral("Ledgrove.exe"), program())};
        TMyApp& app = GetMyApp();
        app.Name = QStringLiteral("Ledgrove");
        app.Version = QStringLiteral("3.0.0.2");
        // The URLs carry the installed version as a query; the recorded request targets are
        // compared with it.
        app.VersionURL = server.url(QStringLiteral("/ledgrove.inf?version=3.0.0.2"));
        app.DownloadURL = server.url(QStringLiteral("/ledgrove.zip?version=3.0.0.2"));
        app.DownloadWebURL = QStringLiteral("https://www.example.com/ledgrove/download");
        app.SetupFileName = QStringLiteral("Ledgrove.zip");
    }
    void TearDown() override
    {
        resetUpdaterSystem();
        ResetMyApp();
        FinalizeSelfUpdater();
        resetSelfUpdateTexts();
        if (savedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp);
        TranslatorTest::TearDown();
    }

    // RunUpdateCheck; `act` gets the offer when it is shown.
    bool check(std::function<void(TfmSelfUpdate&)> act = {})
    {
        DialogAction<TfmSelfUpdate> action(std::move(act));
        // Runs a non-silent check, which blocks in its own loops while the action's timer drives
        // the offer.
        RunUpdateCheck(false);
        return action.shown;
    }

    QStringList messages()
    {
        QStringList texts;
        // Every notice read through this helper must use style 64; the folder-creation test reads
        // its style 16 error directly instead.
        for (const auto& m : ui->messages) {
            EXPECT_EQ(m.style, 64);
            texts.append(m.text);
        }
        return texts;
    }

    // Lists every entry the updater left in its temporary folder; an empty list means cleanup was
    // complete.
    QStringList leftInTemp() const
    {
        return QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    static void update(TfmSelfUpdate& w) { w.btUpdate->click(); }

    QTemporaryDir tmp;
    QByteArray savedTmp;
    test::UpdateServer server;
    platform::ScopedRecordingUi ui;
    std::vector<std::pair<QString, QStringList>> elevated;
    QByteArray seenProgram;
    QFileDevice::Permissions seenPermissions;
    QFileDevice::Permissions seenFolderPermissions;
    bool elevationSucceeds = true;
    int terminations = 0;
};

TEST_F(SelfUpdaterTest, PublishedVersionDecidesWhetherAnOfferIsMade)
{
    struct Case {
        QByteArray versionFile;
        const char* installed;
        bool offered;
    };
    // In these cases the key is matched without regard to case and accepts CRLF, but spaces around
    // the equals sign or a missing version line give no offer.
    const Case cases[] = {
        {"version=2.0.1\n", "2.0.1", false},  {"version=2.10\n", "2.9", false},
        {"version=3.0\n", "2.9.9", true},     {"Version=3.0\r\n", "2.9.9", true},
        {"version = 3.0\n", "2.9.9", false},  {"description=no version\n", "2.9.9", false},
        {"version=2.1\n", "2.1-beta", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.versionFile.toStdString() + " over " + c.installed);
        ui->messages.clear();
        server.targets.clear();
        server.answers["/ledgrove.inf"].body = c.versionFile;
        GetMyApp().Version = QString::fromLatin1(c.installed);
        const bool shown = check();  // an offer is declined by its close box
        EXPECT_EQ(shown, c.offered);
        EXPECT_EQ(messages(), c.offered ? QStringList() : QStringList{kUpToDate});
        ASSERT_EQ(server.targets.size(), 1) << "the version file only";
        EXPECT_TRUE(server.targets[0].startsWith("/ledgrove.inf?version="));
    }
    EXPECT_TRUE(elevated.empty());
}

TEST_F(SelfUpdaterTest, AVersionFileThatCannotBeFetchedShowsNothing)
{
    // The server is created only to get an address and then destroyed, so the URL names a server
    // that no longer answers.
    auto gone = std::make_unique<test::UpdateServer>();
    const QString goneUrl = gone->url(QStringLiteral("/ledgrove.inf"));
    gone.reset();
    struct Case {
        const char* what;
        QString url;
        bool plainHttpAllowed;
    };
    const Case cases[] = {
        {"error status", server.url(QStringLiteral("/missing.inf")), true},
        {"server gone", goneUrl, true},
        {"plain http outside tests", GetMyApp().VersionURL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.targets.clear();
        GetMyApp().VersionURL = c.url;
        // With plain http disallowed, the loopback URL must be refused without any request being
        // made.
        updaterSystem().allowLoopbackHttp = c.plainHttpAllowed;
        EXPECT_FALSE(check());
        EXPECT_TRUE(ui->messages.empty());
    }
    // Only the error-status case can reach the live server, so at most one target is recorded.
    EXPECT_TRUE(server.targets.size() <= 1) << "plain http is never requested";
}

TEST_F(SelfUpdaterTest, UpdateDownloadsChecksAndHandsOverAsRoot)
{
    QString headline, description, link, linkTarget;
    int progress = -1;
    EXPECT_TRUE(check([&](TfmSelfUpdate& w) {
        headline = w.laVersion->text();
        description = w.meDescription->toPlainText();
        link = w.www->text();
        linkTarget = w.www->toolTip();
        update(w);
        // Read after the click returns: the download and handover run inside the click, so the bar
        // already shows 100.
        progress = w.ProgressBar1->value();
    }));
    EXPECT_EQ(headline, QStringLiteral("New version 3.1 is available!"));
    EXPECT_EQ(description, QStringLiteral("Faster reading"));
    EXPECT_EQ(link, GetMyApp().DownloadWebURL);
    EXPECT_EQ(linkTarget, GetMyApp().DownloadWebURL);
    EXPECT_EQ(progress, 100);

    EXPECT_EQ(server.targets, (QList<QByteArray>{"/ledgrove.inf?version=3.0.0.2",
                                                 "/ledgrove.zip?version=3.0.0.2"}));
    ASSERT_EQ(elevated.size(), 1u);
    const QFileInfo exe(elevated[0].first);
    EXPECT_EQ(exe.fileName(), QStringLiteral("Ledgrove.exe"));
    // The program runs from a fresh ledgrove-update- folder inside TMPDIR; both sides are compared
    // as absolute paths.
    EXPECT_TRUE(exe.absolutePath().startsWith(QFileInfo(tmp.path()).absoluteFilePath() +
                                              QStringLiteral("/ledgrove-update-")));
    // The elevated copy receives the word setup and this program's own path as its arguments.
    EXPECT_EQ(elevated[0].second,
              (QStringList{QStringLiteral("setup"), platform::executablePath()}));
    EXPECT_EQ(seenProgram, program()) << "what runs as root is what the archive holds";
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Only the owner may run the extracted file, and neither it nor its folder gives group or
    // other users any access while it waits for the root step.
    EXPECT_TRUE(seenPermissions & QFileDevice::ExeOwner);
    EXPECT_FALSE(seenPermissions & others);
    EXPECT_FALSE(seenFolderPermissions & others);

    // The replaced program starts again as the user and this one ends.
    ASSERT_EQ(ui->startedPrograms.size(), 1u);
    EXPECT_EQ(ui->startedPrograms[0].first, platform::executablePath());
    EXPECT_TRUE(ui->startedPrograms[0].second.isEmpty());
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(ui->messages.empty());
    // After a successful handover, the download folder and its contents are gone.
    EXPECT_EQ(leftInTemp(), QStringList());
}

TEST_F(SelfUpdaterTest, DeclinedElevationKeepsTheProgramRunning)
{
    elevationSucceeds = false;
    // Passing update as the action clicks the offer's Update button.
    EXPECT_TRUE(check(update));
    EXPECT_EQ(elevated.size(), 1u);
    EXPECT_TRUE(ui->startedPrograms.empty());
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(messages(), QStringList{kNotAvailable});
    EXPECT_EQ(leftInTemp(), QStringList());
}

TEST_F(SelfUpdaterTest, DownloadsThatFailACheckAreNeverRun)
{
    const QByteArray good = zipWith(QStringLiteral("Ledgrove.exe"), program());
    // Finds the central directory header by its zip signature; the entry's CRC field lies 16 bytes
    // into it, and flipping its lowest bit makes the recorded CRC wrong while the data stay
    // intact.
    const qsizetype cd = good.indexOf("PK\x01\x02");
    ASSERT_GT(cd, 0);
    QByteArray wrongCrc = good;
    test::put32(wrongCrc, cd + 16, test::get32(good, cd + 16) ^ 0x1);
    QByteArray damagedData = good;
    damagedData[60] = char(damagedData[60] ^ 0x40);
    // The recorded CRC still describes the intact data.

    auto gone = std::make_unique<test::UpdateServer>();
    const QString goneUrl = gone->url(QStringLiteral("/ledgrove.zip"));
    gone.reset();

    using Answer = test::UpdateServer::Answer;
    struct Case {
        const char* what;
        Answer answer;
        std::int64_t limit;
        QString url;
    };
    // The default limit, used by every case except the one that lowers it.
    const std::int64_t noLimit = updaterSystem().maxArchiveBytes;
    const Case cases[] = {
        {"error status", Answer{500, good}, noLimit, {}},
        {"not an archive", Answer{200, "just some text"}, noLimit, {}},
        {"no executable in it",
         Answer{200, zipWith(QStringLiteral("readme.txt"), "x")},
         noLimit,
         {}},
        {"entry in a folder",
         Answer{200, zipWith(QStringLiteral("bin/Ledgrove.exe"), program())},
         noLimit,
         {}},
        {"recorded CRC differs", Answer{200, wrongCrc}, noLimit, {}},
        {"damaged data", Answer{200, damagedData}, noLimit, {}},
        {"cut short", Answer{200, good.left(good.size() / 2), good.size()}, noLimit, {}},
        {"larger than accepted", Answer{200, good}, good.size() - 1, {}},
        {"announces more than accepted",
         Answer{200, good.left(1000), 1LL << 40, true},
         noLimit,
         {}},
        {"server gone", Answer{200, good}, noLimit, goneUrl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui->messages.clear();
        elevated.clear();
        server.answers["/ledgrove.zip"] = c.answer;
        updaterSystem().maxArchiveBytes = c.limit;
        GetMyApp().DownloadURL =
            c.url.isEmpty() ? server.url(QStringLiteral("/ledgrove.zip?version=3.0.0.2")) : c.url;
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(check(update));
        // Each refusal must come well within 20 seconds, so neither the cut-short case nor the
        // large-announcement case may be ended by a wait on the connection.
        EXPECT_LT(clock.elapsed(), 20000) << "refused at once, not by a time-out";
        EXPECT_TRUE(elevated.empty());
        EXPECT_EQ(messages(), QStringList{kNotAvailable});
        EXPECT_EQ(leftInTemp(), QStringList());
    }
    EXPECT_TRUE(ui->startedPrograms.empty());
    EXPECT_EQ(terminations, 0);
}

TEST_F(SelfUpdaterTest, AnUpdateFolderThatCannotBeMadeIsShownAndTheOfferWaits)
{
    // The temporary folder is a plain file, so no folder can be made in it.
    const QString blocked = tmp.filePath(QStringLiteral("not-a-folder"));
    // TMPDIR becomes the path of a regular file, so the update folder cannot be created inside it.
    test::writeBytes(blocked, "x");
    qputenv("TMPDIR", blocked.toLocal8Bit());
    bool openAfter = false, updateEnabled = true;
    EXPECT_TRUE(check([&](TfmSelfUpdate& w) {
        update(w);
        openAfter = w.isVisible();
        updateEnabled = w.btUpdate->isEnabled();
    }));
    EXPECT_TRUE(openAfter) << "no failure was reported, so the user closes it";
    EXPECT_FALSE(updateEnabled);
    // The error alone: the offer closed by the user adds no notice.
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].style, 16);
    EXPECT_TRUE(ui->messages[0].text.startsWith(QStringLiteral("Cannot create a folder")));
    EXPECT_EQ(server.targets.size(), 1) << "the archive is never requested";
    EXPECT_TRUE(elevated.empty());
    EXPECT_EQ(terminations, 0);
}

TEST_F(SelfUpdaterTest, LaterDuringTheDownloadStopsItAndDeletesThePartialFile)
{
    // Announces 1000000 bytes but sends only 20000, so the download cannot finish and only Later
    // ends it.
    server.answers["/ledgrove.zip"] = {200, QByteArray(20000, 'z'), 1000000, true};
    QTimer later;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(check([&](TfmSelfUpdate& w) {
        // Pressed while the action runs: it only takes effect at the next report.
        QObject::connect(&later, &QTimer::timeout, w.btLater, [&] {
            later.stop();
            w.btLater->click();
        });
        // A zero-interval timer fires only when the Update click's work returns to an event loop,
        // so the Later click lands during the download.
        later.start(0);
        update(w);
    }));
    EXPECT_LT(clock.elapsed(), 20000);
    // Both the version file and the archive were requested, so the archive was stopped rather than
    // skipped.
    EXPECT_EQ(server.targets.size(), 2);
    EXPECT_TRUE(elevated.empty());
    EXPECT_EQ(messages(), QStringList{kNotAvailable});
    EXPECT_EQ(leftInTemp(), QStringList());
}

TEST_F(SelfUpdaterTest, DecliningTheOfferDownloadsNothingAndShowsNothing)
{
    // Three ways to decline the offer: Later, the close box and reject. None of them may request
    // the archive or show a notice.
    const std::function<void(TfmSelfUpdate&)> ways[] = {
        [](TfmSelfUpdate& w) { w.btLater->click(); },
        [](TfmSelfUpdate& w) { w.close(); },
        [](TfmSelfUpdate& w) { w.reject(); },
    };
    for (const auto& way : ways) {
        server.targets.clear();
        EXPECT_TRUE(check(way));
        EXPECT_EQ(server.targets.size(), 1);
        EXPECT_TRUE(ui->messages.empty());
    }
}

TEST_F(SelfUpdaterTest, NoticesUseTheTextsTheMainWindowSetsAndASilentCheckShowsNone)
{
    // Texts set here replace the defaults for all later notices.
    SetUpToDateText(QStringLiteral("Aktuell"));
    SetUpdatesNotAvailableText(QStringLiteral("Nicht verfügbar"));
    server.answers["/ledgrove.inf"].body = "version=1.0\n";
    // First an up-to-date check, then an offer whose archive answers 404, which gives one notice
    // of each kind in that order.
    check();
    server.answers["/ledgrove.inf"].body = "version=9.0\n";
    server.answers["/ledgrove.zip"] = {404, {}};
    check(update);
    EXPECT_EQ(messages(),
              (QStringList{QStringLiteral("Aktuell"), QStringLiteral("Nicht verfügbar")}));
    ASSERT_EQ(ui->messages.size(), 2u);
    // Notices use the application title as their caption.
    EXPECT_EQ(ui->messages[0].caption, AppTitle());

    ui->messages.clear();
    server.answers["/ledgrove.inf"].body = "version=1.0\n";
    // A silent check shows nothing, even when the version file says the program is up to date.
    RunUpdateCheck(true);
    EXPECT_TRUE(ui->messages.empty()) << "a silent check shows nothing";
}

// Keeps settings in a map, writes booleans as 1 or 0, reads only 1 as true, and counts flushes.
class FakeStorage : public TUpdateStorage {
public:
    std::map<QString, QString> values;
    int flushes = 0;
    QString ReadString(const QString& key, const QString& def) override
    {
        const auto it = values.find(key);
        return it == values.end() ? def : it->second;
    }
    void WriteString(const QString& key, const QString& value) override { values[key] = value; }
    bool ReadBoolean(const QString& key, bool def) override
    {
        const auto it = values.find(key);
        return it == values.end() ? def : it->second == u"1";
    }
    void WriteBoolean(const QString& key, bool value) override
    {
        values[key] = value ? QStringLiteral("1") : QStringLiteral("0");
    }
    void Flush() override { ++flushes; }
};

TEST_F(SelfUpdaterTest, PeriodicCheckFollowsItsStoredSettings)
{
    platform::FakeClock fake;
    // Day number 46000 and three quarters; the stored date is the whole-day part, so today is
    // 46000.
    fake.current = 46000.75;
    platform::ScopedClock scoped(fake);
    const QString today = QStringLiteral("46000");
    server.answers["/ledgrove.inf"].body = "version=1.0\n";  // always up to date

    struct Case {
        const char* what;
        bool silent, atstart;
        std::map<QString, QString> stored;
        int answer;  // the options dialog's button: 1 Check, 7 Close, 0 not shown
        int requests;
        QStringList messages;
        std::map<QString, QString> after;
    };
    // A silent start-up check last run 10 days ago makes no request; a quiet one with no date runs
    // and stores today; without the quiet setting it does nothing. A later silent check asks
    // first, and Check runs it and stores both boxes and today. A non-silent call with checks off
    // still asks, and Close stores the boxes and today without checking.
    const Case cases[] = {
        {"silent, checked 10 days ago",
         true,
         true,
         {{"lastupdate", "45990"}, {"checkupdatesquietly", "1"}},
         0,
         0,
         {},
         {{"lastupdate", "45990"}, {"checkupdatesquietly", "1"}}},
        {"silent at start, quietly",
         true,
         true,
         {{"checkupdatesquietly", "1"}},
         0,
         1,
         {},
         {{"lastupdate", today}, {"checkupdatesquietly", "1"}}},
        {"silent at start, not quietly", true, true, {}, 0, 0, {}, {}},
        {"silent later, not quietly: asks",
         true,
         false,
         {{"lastupdate", "45900"}},
         1,
         1,
         {kUpToDate},
         {{"lastupdate", today}, {"checkupdates", "1"}, {"checkupdatesquietly", "1"}}},
        {"asked and closed",
         false,
         false,
         {{"checkupdates", "0"}},
         7,
         0,
         {},
         {{"lastupdate", today}, {"checkupdates", "1"}, {"checkupdatesquietly", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui->messages.clear();
        server.targets.clear();
        FakeStorage storage;
        storage.values = c.stored;
        // Only cases with a nonzero answer show the options dialog; it ticks both boxes, so any
        // stored result has both set to 1.
        DialogAction<TfmUpdateCheck> options([&](TfmUpdateCheck& w) {
            // Both boxes ticked, then the case's button.
            w.ckDoChecks->setChecked(true);
            w.ckDoQuietly->setChecked(true);
            (c.answer == 1 ? w.btCheck : w.btClose)->click();
        });
        const TMyApp& app = GetMyApp();
        // Called directly with the app's settings and the map storage, so the stored keys can be
        // compared after each case.
        TSelfUpdater::CheckForUpdate(c.silent, c.atstart, app.Version, app.VersionURL,
                                     app.DownloadURL, app.SetupFileName, app.DownloadWebURL,
                                     storage);
        EXPECT_EQ(options.shown, c.answer != 0);
        EXPECT_EQ(server.targets.size(), c.requests);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(storage.values, c.after);
    }
}

TEST(SelfUpdaterTexts, MajorUpgradeHelpers)
{
    EXPECT_EQ(TSelfUpdater::MajorUpgradeParameters(QStringLiteral("Ledgrove")),
              QStringLiteral("?key=") + MD5Hex(QStringLiteral("LedgroveBlue kettles hum softly.")));
    EXPECT_EQ(TSelfUpdater::MajorVersion(QStringLiteral("3.0.0.2")), QStringLiteral("3"));
    EXPECT_EQ(TSelfUpdater::MajorVersion(QStringLiteral(".5")), QString());
    EXPECT_EQ(TSelfUpdater::MajorVersion(QStringLiteral("7")), QStringLiteral("7"));
}

}  // namespace
}  // namespace ledgrove
