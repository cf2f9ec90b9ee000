/*
 * Tests the UI service layer. It covers the conversion of pipe-separated file filters into Qt name
 * filters and the recording fake installed by ScopedRecordingUi, which answers from queues and
 * logs every call. It also checks that nested fakes restore one another, and that the Qt
 * implementation on the offscreen platform answers at once. There dialogs return nothing and
 * message boxes are written to standard error.
 */
#include "platform/ui_services.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "support/qt_printers.h"

namespace ledgrove::platform {
namespace {

TEST(UiServices, FileDialogFiltersShowEachPatternOnce)
{
    // Filters come as description|pattern pairs, and each Qt filter shows its patterns once in
    // parentheses, joined by blanks instead of semicolons. A parenthesised pattern in the
    // description that matches the real one, ignoring case, is replaced by it. A description
    // without patterns gets them appended, and so does one naming a different pattern. An empty
    // filter gives no filters.
    const struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"(*.pdf)|*.pdf", {"(*.pdf)"}},
        {"(*.PDF)|*.pdf", {"(*.pdf)"}},
        {"Adobe PDF file (*.pdf)|*.pdf", {"Adobe PDF file (*.pdf)"}},
        {"Text (*.txt;*.csv)|*.txt;*.csv", {"Text (*.txt *.csv)"}},
        {"Text|*.txt;*.csv", {"Text (*.txt *.csv)"}},
        {"(Quicken (Web Connect))|*.QFX|All Files (*.*)|*.*",
         {"(Quicken (Web Connect)) (*.QFX)", "All Files (*.*)"}},
        {"Pictures (*.png)|*.jpg", {"Pictures (*.png) (*.jpg)"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(qtNameFilters(QString::fromLatin1(c.filter)), c.expected);
    }
}

TEST(UiServices, RecordingFakeRecordsAndAnswers)
{
    ScopedRecordingUi ui;
    // Each queue answers one call, in order. Once a queue is empty, messages fall back as the
    // comment below says, and dialogs return nothing.
    ui->messageAnswers = {MrYes};
    ui->saveAnswers = {QStringLiteral("/tmp/out.pdf")};
    ui->openAnswers = {QStringList{QStringLiteral("/tmp/a.qif")}};

    EXPECT_EQ(uiServices().messageBox(QStringLiteral("Sure?"), QStringLiteral("Ledgrove"),
                                      MbQuestionYesNo),
              MrYes);
    // Queues empty: OK for notices, No for questions.
    EXPECT_EQ(uiServices().messageBox(QStringLiteral("Again?"), QString(), MbQuestionYesNo), MrNo);
    EXPECT_EQ(uiServices().messageBox(QStringLiteral("Done"), QString(), MbInformationOk), MrOk);
    FileDialogOptions o;
    o.title = QStringLiteral("Open");
    EXPECT_EQ(uiServices().openFileDialog(o), QStringList{QStringLiteral("/tmp/a.qif")});
    EXPECT_TRUE(uiServices().openFileDialog(o).isEmpty());
    EXPECT_EQ(uiServices().saveFileDialog(o), QStringLiteral("/tmp/out.pdf"));
    EXPECT_TRUE(uiServices().saveFileDialog(o).isEmpty());
    EXPECT_TRUE(uiServices().openUrl(QStringLiteral("https://www.example.com/")));
    EXPECT_TRUE(uiServices().openFile(QStringLiteral("/tmp/out.pdf")));
    EXPECT_TRUE(uiServices().startProgram(QStringLiteral("/usr/bin/browser"),
                                          {QStringLiteral("https://x/?a=b c")}));
    uiServices().beep();

    // Every call is logged whether or not a queued answer was left: three messages, two open
    // dialogs and two save dialogs.
    ASSERT_EQ(ui->messages.size(), 3u);
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("Sure?"));
    EXPECT_EQ(ui->messages[0].caption, QStringLiteral("Ledgrove"));
    // The first message was shown with MbQuestionYesNo, which is recorded as the style value 36.
    EXPECT_EQ(ui->messages[0].style, 36);
    EXPECT_EQ(ui->openDialogs.size(), 2u);
    EXPECT_EQ(ui->saveDialogs.size(), 2u);
    EXPECT_EQ(ui->openedUrls, QStringList{QStringLiteral("https://www.example.com/")});
    EXPECT_EQ(ui->openedFiles, QStringList{QStringLiteral("/tmp/out.pdf")});
    ASSERT_EQ(ui->startedPrograms.size(), 1u);
    EXPECT_EQ(ui->startedPrograms[0].second, QStringList{QStringLiteral("https://x/?a=b c")});
    EXPECT_EQ(ui->beeps, 1);
}

TEST(UiServices, ScopedFakeRestoresPrevious)
{
    // Each ScopedRecordingUi installs its fake on construction and puts back the previous service
    // on destruction, so nested scopes unwind in order back to the original.
    UiServices* before = &uiServices();
    {
        ScopedRecordingUi outer;
        {
            ScopedRecordingUi inner;
            // &*inner is the address of the fake this scope installed.
            EXPECT_EQ(&uiServices(), &*inner);
        }
        EXPECT_EQ(&uiServices(), &*outer);
    }
    EXPECT_EQ(&uiServices(), before);
}

TEST(UiServices, QtServicesAnswerWithoutWindows)
{
    // The tests run on the offscreen platform: nothing may block on a window.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    // Standard error is captured because on this platform each message is written there as the
    // caption, a colon and the text.
    QtUiServices qt;
    testing::internal::CaptureStderr();
    // An error notice answers OK, a question answers No, and markup in the text is written as
    // given.
    EXPECT_EQ(qt.messageBox(QStringLiteral("<b>plain</b>"), QStringLiteral("Ledgrove"), MbErrorOk),
              MrOk);
    EXPECT_EQ(qt.messageBox(QStringLiteral("Sure?"), QStringLiteral("Ledgrove"), MbQuestionYesNo),
              MrNo);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Ledgrove: <b>plain</b>"), std::string::npos);
    EXPECT_NE(err.find("Ledgrove: Sure?"), std::string::npos);
    // Dialogs return nothing. A URL that does not parse, an empty path, an empty program name and
    // a program that does not exist all fail.
    EXPECT_TRUE(qt.openFileDialog({}).isEmpty());
    EXPECT_TRUE(qt.saveFileDialog({}).isEmpty());
    EXPECT_FALSE(qt.openUrl(QStringLiteral("not a url")));
    EXPECT_FALSE(qt.openFile(QString()));
    EXPECT_FALSE(qt.startProgram(QString(), {}));
    EXPECT_FALSE(qt.startProgram(QStringLiteral("/nonexistent/program"), {}));
    // The argument with blanks and a semicolon is passed to /bin/true, which exits successfully.
    EXPECT_TRUE(qt.startProgram(QStringLiteral("/bin/true"), {QStringLiteral("a b; rm -rf x")}));

    // With windows disallowed, a message goes to standard error as the bare text and a newline,
    // with no caption. The flag is static, so it is set back for the tests that follow.
    QtUiServices::setWindowsAllowed(false);
    EXPECT_FALSE(QtUiServices::windowsAllowed());
    testing::internal::CaptureStderr();
    EXPECT_EQ(qt.messageBox(QStringLiteral("cli"), QString(), MbInformationOk), MrOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cli\n");
    QtUiServices::setWindowsAllowed(true);
}

}  // namespace
}  // namespace ledgrove::platform
