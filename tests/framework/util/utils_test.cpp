/*
 * Checks the general utilities: the version text built from the file version and an optional
 * origin.txt beside the executable, message boxes and confirmations, opening addresses and files,
 * special and data folders, and a list helper. ScopedRecordingUi captures what would be shown,
 * opened or started, and FakeRegistry supplies the browser command that OpenURL reads. Tests that
 * change the app title, the caption text or the registry put them back through FinalizeUtils or
 * setRegistry before ending.
 */
#include "framework/util/utils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/folders.h"
#include "platform/registry.h"
#include "platform/ui_services.h"
#include "support/qt_printers.h"
#include "support/test_env.h"

namespace ledgrove {
namespace {

using platform::FakeRegistry;
using platform::ScopedRecordingUi;

// ASSERT_TRUE here returns only from this helper, so a failed open skips the write while the
// calling test runs on with the file absent.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(Utils, VersionTextWithAndWithoutOrigin)
{
    // The first line of origin.txt, trimmed, cut to 50 characters and trimmed again, is appended
    // after a '-'. A missing, empty or blank first line adds nothing, and later lines are never
    // used, even when the first is blank.
    struct Case {
        const char* name;
        std::optional<QByteArray> origin;  // nullopt: no file
        const char* expected;
    } cases[] = {
        {"no origin.txt", std::nullopt, "3.0.0.2"},
        {"first line", QByteArray("beta\r\nsecond line\r\n"), "3.0.0.2-beta"},
        {"trimmed", QByteArray("  \tbeta rc \n"), "3.0.0.2-beta rc"},
        {"cut to 50 then trimmed",
         QByteArray("0123456789012345678901234567890123456789012345678 X-too-long"),
         "3.0.0.2-0123456789012345678901234567890123456789012345678"},
        {"blanks only", QByteArray("   \r\nbeta"), "3.0.0.2"},
        {"empty file", QByteArray(), "3.0.0.2"},
        {"legacy encoding", QByteArray("b\xE9ta"), "3.0.0.2-béta"},
        {"utf8 with bom",
         QByteArray("\xEF\xBB\xBF"
                    "b\xC3\xA9ta"),
         "3.0.0.2-béta"},
        // Only a prefix of a long file is read; a character cut at its end
        // must not make the first line look like legacy text.
        {"utf8 line, long second line",
         QByteArray("Z\xC3\xBCrich!\n") + QByteArray("\xC3\xBC").repeated(3000), "3.0.0.2-Zürich!"},
        {"long utf8 first line",
         QByteArray("Z\xC3\xBCrich") + QByteArray("\xC3\xBC").repeated(3000),
         "3.0.0.2-Zürichüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüüü"},
        {"legacy line, utf8 second line", QByteArray("b\xE9ta\r\n\xC3\xBC"), "3.0.0.2-béta"},
    };
    // In the cut row, the first 50 characters are 49 digits and a blank, and the second trim drops
    // the blank. The long UTF-8 row likewise keeps "Zürich" plus ü up to 50 characters. A UTF-8
    // byte order mark is dropped, and bytes that are not valid UTF-8 are read in the legacy
    // encoding.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per row means the previous row's origin.txt is gone, and the exe path
        // need not exist as a file.
        QTemporaryDir dir;
        const QString exe = dir.filePath(QStringLiteral("ledgrove"));
        if (c.origin) writeBytes(dir.filePath(QStringLiteral("origin.txt")), *c.origin);
        EXPECT_EQ(GetAppVersion(exe), QString::fromUtf8(c.expected));
    }
}

TEST(Utils, VersionTextPieces)
{
    EXPECT_EQ(GetFileVersion(), QStringLiteral("3.0.0.2"));
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("ledgrove"));
    // ComposeAppVersion returns its base unchanged when no origin.txt is read, and otherwise the
    // base followed by '-' and the origin line, so an empty base gives "-beta".
    EXPECT_EQ(ComposeAppVersion(QString(), exe), QString());
    writeBytes(dir.filePath(QStringLiteral("origin.txt")), "beta");
    EXPECT_EQ(ComposeAppVersion(QString(), exe), QStringLiteral("-beta"));
    // A folder named origin.txt is no file to read.
    QTemporaryDir other;
    QDir(other.path()).mkdir(QStringLiteral("origin.txt"));
    EXPECT_EQ(ComposeAppVersion(QStringLiteral("1"), other.filePath(QStringLiteral("x"))),
              QStringLiteral("1"));
    // The running test executable.
    EXPECT_TRUE(GetAppVersion().startsWith(QStringLiteral("3.0.0.2")));
}

TEST(Utils, MessageBoxesUseTheTitle)
{
    // The recording UI stores each box's caption and style; without messageAnswers, both plain
    // boxes below return 1.
    ScopedRecordingUi ui;
    SetAppTitle(QStringLiteral("Ledgrove"));
    EXPECT_EQ(AppTitle(), QStringLiteral("Ledgrove"));
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Saved"), 64), 1);
    EXPECT_EQ(ShowMessageBox(QStringLiteral("Oops"), 16, QStringLiteral("Other")), 1);
    // Confirm takes these answers in order and is true only for the first. The records show it
    // uses style 36 and the app title as its caption.
    ui->messageAnswers = {6, 7};
    EXPECT_TRUE(Confirm(QStringLiteral("Overwrite?")));
    EXPECT_FALSE(Confirm(QStringLiteral("Really?")));
    ASSERT_EQ(ui->messages.size(), 4u);
    EXPECT_EQ(ui->messages[0].caption, QStringLiteral("Ledgrove"));
    EXPECT_EQ(ui->messages[0].style, 64);
    EXPECT_EQ(ui->messages[1].caption, QStringLiteral("Other"));
    EXPECT_EQ(ui->messages[2].style, 36);
    EXPECT_EQ(ui->messages[2].caption, QStringLiteral("Ledgrove"));
    // FinalizeUtils clears the title, so later tests start without one.
    FinalizeUtils();
    EXPECT_EQ(AppTitle(), QString());
}

TEST(Utils, OpenUrlStartsTheBrowserWithAnArgumentList)
{
    ScopedRecordingUi ui;
    auto fake = std::make_unique<FakeRegistry>();
    // The command quotes a program path that contains a blank and carries extra switches. OpenURL
    // starts only the quoted program and passes the encoded address as its single argument,
    // leaving out the switches and the "%1" template.
    fake->browser = QStringLiteral("\"/opt/web browser/browser\" -osint -url \"%1\"");
    // setRegistry returns the registry it replaces; keeping it lets the test restore the platform
    // default later.
    auto previous = platform::setRegistry(std::move(fake));

    // Blanks and quotes become %20 and %22, so the whole address reaches the browser as one
    // argument and nothing after the quote can act as a command.
    OpenURL(QStringLiteral("https://www.example.com/ledgrove?version=3.0.0.2-a b\"; rm -rf ~"));
    ASSERT_EQ(ui->startedPrograms.size(), 1u);
    EXPECT_EQ(ui->startedPrograms[0].first, QStringLiteral("/opt/web browser/browser"));
    EXPECT_EQ(ui->startedPrograms[0].second,
              QStringList{QStringLiteral(
                  "https://www.example.com/ledgrove?version=3.0.0.2-a%20b%22;%20rm%20-rf%20~")});
    EXPECT_TRUE(ui->openedUrls.isEmpty());

    // A command without a quoted program: the default program opens it.
    auto unquoted = std::make_unique<FakeRegistry>();
    // Without a quoted program, the command is not split, and OpenURL falls back to the default
    // opener.
    unquoted->browser = QStringLiteral("/usr/bin/browser %1");
    platform::setRegistry(std::move(unquoted));
    OpenURL(QStringLiteral("https://www.example.com/help"));
    EXPECT_EQ(ui->openedUrls, QStringList{QStringLiteral("https://www.example.com/help")});

    // No registry at all (Linux): the default program, with the address encoded.
    platform::setRegistry(std::move(previous));
    // Non-ASCII letters become UTF-8 percent escapes; the start count still at 1 shows that no
    // browser was launched.
    OpenURL(QStringLiteral("https://www.example.com/ä ö"));
    EXPECT_EQ(ui->openedUrls.last(), QStringLiteral("https://www.example.com/%C3%A4%20%C3%B6"));
    EXPECT_EQ(ui->startedPrograms.size(), 1u);
}

TEST(Utils, EncodeUrlKeepsExistingEscapes)
{
    // Existing %20 escapes and the characters ?, & and = pass through unchanged; only a raw blank
    // is escaped.
    EXPECT_EQ(EncodeURL(QStringLiteral("https://x.example.com/a%20b?q=1&r=2")),
              QStringLiteral("https://x.example.com/a%20b?q=1&r=2"));
    EXPECT_EQ(EncodeURL(QStringLiteral("https://x.example.com/?v=1 2")),
              QStringLiteral("https://x.example.com/?v=1%202"));
}

TEST(Utils, ShellOpenTellsFilesFromAddresses)
{
    ScopedRecordingUi ui;
    // Anything that is not an address goes to openedFiles, relative paths included; the https
    // address goes to openedUrls.
    ShellOpen(QStringLiteral("/home/u/report.pdf"));
    ShellOpen(QStringLiteral("https://www.example.com/"));
    ShellOpen(QStringLiteral("relative/file.csv"));
    EXPECT_EQ(ui->openedFiles, QStringList({QStringLiteral("/home/u/report.pdf"),
                                            QStringLiteral("relative/file.csv")}));
    EXPECT_EQ(ui->openedUrls, QStringList{QStringLiteral("https://www.example.com/")});
}

TEST(Utils, Folders)
{
    // Special folders resolve under the test scratch folder, an unknown folder id gives empty
    // text, and GetDocumentsFolder adds a trailing slash.
    const QString scratch = test::scratchDir();
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), scratch + QStringLiteral("/config"));
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_PERSONAL), scratch + QStringLiteral("/Documents"));
    EXPECT_EQ(GetSpecialFolderPath(0x7777), QString());
    EXPECT_EQ(GetDocumentsFolder(), scratch + QStringLiteral("/Documents/"));
    EXPECT_TRUE(GetTempFolder().endsWith(u'/'));

    QTemporaryDir base;
    // GetDataFolder joins the base, the name and a trailing slash, then creates the folder. A base
    // with or without a final slash gives the same result, and an empty base means the Documents
    // folder.
    const QString f =
        GetDataFolder(QStringLiteral("Ledgrove"), DataFolderCaptionText(), base.path());
    EXPECT_EQ(f, base.path() + QStringLiteral("/Ledgrove/"));
    EXPECT_TRUE(platform::directoryExists(f));
    EXPECT_EQ(GetDataFolder(QStringLiteral("Ledgrove"), QString(), base.path() + u'/'), f);
    const QString docs = GetDataFolder(QStringLiteral("Data"), QString(), QString());
    EXPECT_EQ(docs, scratch + QStringLiteral("/Documents/Data/"));
    EXPECT_TRUE(platform::directoryExists(docs));
    // Not creatable: the path all the same.
    EXPECT_EQ(GetDataFolder(QStringLiteral("x"), QString(), QStringLiteral("/proc/no")),
              QStringLiteral("/proc/no/x/"));
}

TEST(Utils, DataFolderCaption)
{
    // The caption starts as the default English text, can be replaced, and FinalizeUtils returns
    // it to the default.
    EXPECT_EQ(DataFolderCaptionText(), QStringLiteral("Select a folder to save data files"));
    SetDataFolderCaptionText(QStringLiteral("Ordner wählen"));
    EXPECT_EQ(DataFolderCaptionText(), QStringLiteral("Ordner wählen"));
    FinalizeUtils();
    EXPECT_EQ(DataFolderCaptionText(), QStringLiteral("Select a folder to save data files"));
}

TEST(Utils, AddIfThen)
{
    QStringList l{QStringLiteral("x")};
    // AddIfThen appends the chosen text and returns its index: 1 after "x", then 2.
    EXPECT_EQ(AddIfThen(l, true, QStringLiteral("yes"), QStringLiteral("no")), 1);
    EXPECT_EQ(AddIfThen(l, false, QStringLiteral("yes"), QStringLiteral("no")), 2);
    EXPECT_EQ(l, QStringList({QStringLiteral("x"), QStringLiteral("yes"), QStringLiteral("no")}));
}

}  // namespace
}  // namespace ledgrove
