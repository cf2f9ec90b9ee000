/*
 * Drives the TfmSelfTranslate editor with faked system locales, a temporary user translation
 * folder and recorded dialogs and messages. It covers the two language lists and how they are
 * filled and preselected, and how base and target files fill the key/value grid. It also covers
 * saving into the translator's first path with a save dialog as fallback, the offer to submit and
 * the submission itself, the code ShowSelfTranslate returns, and which window and module texts
 * follow the current language. The fixture starts every test with "de" as the current language and
 * the user folder as the only path.
 */
#include "framework/translation/self_translate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

#include "framework/translation/self_translate_grid.h"
#include "framework/translation/self_translate_texts.h"
#include "framework/translation/translation_test_support.h"
#include "platform/local_http_server.h"
#include "platform/ui_services.h"

namespace ledgrove::test {
namespace {

using platform::MrNo;
using platform::MrYes;

// Each combo item stores a pointer to its TLanguageItem as a quintptr in its item data; this reads
// back each item's Language code.
QStringList codes(const QComboBox* cb)
{
    QStringList list;
    for (int i = 0; i < cb->count(); ++i) {
        const auto* item =
            reinterpret_cast<const TLanguageItem*>(cb->itemData(i).value<quintptr>());
        list.append(item->Language);
    }
    return list;
}

QStringList captions(const QComboBox* cb)
{
    QStringList list;
    for (int i = 0; i < cb->count(); ++i) list.append(cb->itemText(i));
    return list;
}

// setCurrentIndex alone does not emit activated, so it is emitted here to run the window's
// handlers as a user's choice would.
void select(QComboBox* cb, const QString& code)
{
    const int index = int(codes(cb).indexOf(code));
    ASSERT_GE(index, 0) << code.toStdString();
    cb->setCurrentIndex(index);
    emit cb->activated(index);  // as the user's choice
}

// A missing file reads as a marker text rather than as empty, so comparisons fail with a readable
// value.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class SelfTranslateTest : public TranslatorTest {
protected:
    void SetUp() override
    {
        TranslatorTest::SetUp();
        // "xx" has no native names, and "nl_NL" is the user's default, so it becomes the
        // preselected target "nl-nl".
        locales->locales = {QStringLiteral("de_DE"), QStringLiteral("en_CA"),
                            QStringLiteral("de_AT"), QStringLiteral("nl_NL"), QStringLiteral("xx")};
        locales->userDefault = QStringLiteral("nl_NL");
        locales->nativeLanguages = {{QStringLiteral("de_DE"), QStringLiteral("Deutsch")},
                                    {QStringLiteral("de_AT"), QStringLiteral("Deutsch")},
                                    {QStringLiteral("en_CA"), QStringLiteral("English")},
                                    {QStringLiteral("nl_NL"), QStringLiteral("Nederlands")},
                                    {QStringLiteral("nl"), QStringLiteral("Nederlands")}};
        locales->nativeCountries = {{QStringLiteral("de_DE"), QStringLiteral("Deutschland")},
                                    {QStringLiteral("de_AT"), QStringLiteral("Österreich")},
                                    {QStringLiteral("en_CA"), QStringLiteral("Canada")},
                                    {QStringLiteral("nl_NL"), QStringLiteral("Nederland")}};
        user = folder(QStringLiteral("user"));
        // With the user folder as the only path, files written by a test are the ones the
        // translator finds, and saving targets this folder.
        GetTranslator().PathList() = {user};
        GetTranslator().SetLanguage(QStringLiteral("de"));
        resetSelfTranslateTexts();
    }
    void TearDown() override
    {
        // Texts translated during a test, such as those from the "xy" file, must not reach the
        // next test.
        resetSelfTranslateTexts();
        TranslatorTest::TearDown();
    }

    // Runs ShowSelfTranslate and hands the open window to `act` first.
    QString runEditor(const QString& language, const std::function<void(TfmSelfTranslate&)>& act,
                      const QString& urlHome = QStringLiteral("https://www.example.com/ledgrove/"))
    {
        bool acted = false;
        // The zero-delay timer fires once the modal loop of ShowSelfTranslate runs. If no
        // TfmSelfTranslate is the active modal widget, acted stays false and the check below
        // fails. A window still open after act is rejected so that ShowSelfTranslate returns.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<TfmSelfTranslate*>(QApplication::activeModalWidget());
            if (!w) return;
            acted = true;
            act(*w);
            if (w->isVisible()) w->reject();
        });
        const QString result = TfmSelfTranslate::ShowSelfTranslate(
            language, QStringLiteral("Ledgrove"), QStringLiteral("3.0.0.2"), urlHome);
        EXPECT_TRUE(acted) << "the editor was not shown modally";
        return result;
    }

    platform::ScopedRecordingUi ui;
    QString user;
};

TEST_F(SelfTranslateTest, LanguageListsOfferEveryLocaleOnceAndSelectCurrentAndDefault)
{
    writeFile(user + QStringLiteral("nl.lng"), "[TfmMain]\n10003=Bladeren\n");
    // The existing list holds de, en and en-ca, which have built-in files, and nl from the user
    // folder. de-at and nl-nl have no file, so they are left out.
    TfmSelfTranslate w;
    // Existing: locales with a translation, language-only entry before the country one.
    EXPECT_EQ(codes(w.cbExistingLanguageLocale),
              (QStringList{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("en-ca"),
                           QStringLiteral("nl")}));
    EXPECT_EQ(w.GetExistingLanguage(), QStringLiteral("de")) << "the current language";

    // All: both entries of each locale, one per caption, sorted by caption;
    // "xx" has no native names, so its two entries share a caption.
    EXPECT_EQ(
        captions(w.cbLanguageLocale),
        (QStringList{QStringLiteral("de - Deutsch"), QStringLiteral("de - Deutsch ( Deutschland )"),
                     QStringLiteral("de - Deutsch ( Österreich )"), QStringLiteral("en - English"),
                     QStringLiteral("en - English ( Canada )"), QStringLiteral("nl - Nederlands"),
                     QStringLiteral("nl - Nederlands ( Nederland )"), QStringLiteral("xx - xx")}));
    // Captions read "code - language ( country )", sorted by caption; the third is Austria's,
    // whose code is "de-at".
    EXPECT_EQ(codes(w.cbLanguageLocale)[2], QStringLiteral("de-at"));
    // Target codes are lower case with a hyphen, so the default locale nl_NL becomes "nl-nl".
    EXPECT_EQ(w.GetSelectedLanguage(w.cbLanguageLocale), QStringLiteral("nl-nl"))
        << "the user's default locale";
    EXPECT_EQ(w.GetActiveLanguage(), QStringLiteral("nl-nl"));

    // The current language has no entry: nothing is selected.
    GetTranslator().SetLanguage(QStringLiteral("default"));
    w.FillExistingLanguages();
    EXPECT_EQ(w.cbExistingLanguageLocale->currentIndex(), -1);
    EXPECT_EQ(w.GetExistingLanguage(), QString());
}

TEST_F(SelfTranslateTest, NewTranslationShowsBaseTextsAndSavesUnderTheNewCode)
{
    // This en file becomes the base; the target nl-nl has no file, so the grid shows the base
    // file's lines.
    writeFile(user + QStringLiteral("en.lng"), "[TfmMain]\n10003=Browse\n10007=QIF Dates:\n");
    GetTranslator().SetLanguage(QStringLiteral("en"));
    // Answering No to the submit offer keeps the test off the network.
    ui->messageAnswers = {MrNo};  // no submission
    const QString result = runEditor(QStringLiteral("en"), [](TfmSelfTranslate& w) {
        EXPECT_TRUE(w.rbCreateNewTranslation->isChecked());
        EXPECT_FALSE(w.cbLanguageLocale->isHidden());
        EXPECT_EQ(w.GetActiveLanguage(), QStringLiteral("nl-nl"));
        TKeyValueGrid* grid = w.listTranslation;
        ASSERT_EQ(grid->rowCount(), 3) << "the base language's file";
        EXPECT_EQ(grid->keyDescription(0), QStringLiteral("[TfmMain]"));
        // Header rows are shown but cannot be edited; entry rows can.
        EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable);
        EXPECT_EQ(grid->keyDescription(1), QStringLiteral("Browse"));
        EXPECT_TRUE(grid->model()->flags(grid->model()->index(1, 1)) & Qt::ItemIsEditable);
        EXPECT_FALSE(w.FDirty);
        grid->item(1, 1)->setText(QStringLiteral("Bladeren"));
        // Editing a cell marks the window dirty.
        EXPECT_TRUE(w.FDirty);
        w.btSave->click();
        EXPECT_EQ(w.ModalResult(), platform::MrOk);
    });
    EXPECT_EQ(result, QStringLiteral("nl-nl"));
    // The target is written with a UTF-8 byte-order mark and CR LF breaks. The edited entry takes
    // the new text, and the untouched entry keeps the base text.
    EXPECT_EQ(readAll(user + QStringLiteral("nl-nl.lng")),
              QByteArray("\xEF\xBB\xBF[TfmMain]\r\n10003=Bladeren\r\n10007=QIF Dates:\r\n"));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].style, platform::MbQuestionYesNo);
    EXPECT_EQ(ui->messages[0].text, selfTranslateTexts().SendOfferText);
    // The first path was writable, so no save dialog was needed.
    EXPECT_TRUE(ui->saveDialogs.empty());
}

TEST_F(SelfTranslateTest, ExistingTargetIsLoadedWithTheBaseTextsBesideIt)
{
    // The base entry's key keeps the blank before "=", so it does not match the target's "10003".
    writeFile(user + QStringLiteral("en.lng"), "[TfmMain]\n10003 = Browse\n10007=QIF Dates:\n");
    writeFile(user + QStringLiteral("nl.lng"),
              "[TfmMain]\n10003=Bladeren\n10007=\n10999=Nieuw\n\n[tfmmain]\n10007=Tweede\n");
    GetTranslator().SetLanguage(QStringLiteral("en"));
    TfmSelfTranslate w;
    select(w.cbLanguageLocale, QStringLiteral("nl"));
    TKeyValueGrid* grid = w.listTranslation;
    // The grid has seven rows: the first section's header, three entries, the empty line, the
    // second "[tfmmain]" header and its entry. The base is looked up by section without regard to
    // case, so the second header finds the base's TfmMain.
    ASSERT_EQ(grid->rowCount(), 7);
    struct Row {
        int row;
        const char* shown;
        bool editable;
    } rows[] = {
        {0, "[TfmMain]", false},
        // "10003 = Browse" has the key "10003 ": no match, the target's own text.
        {1, "Bladeren", true},
        {2, "QIF Dates:", true},
        {3, "Nieuw", true},  // no base text
        {4, "", false},      // empty line
        {6, "QIF Dates:", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(grid->keyDescription(r.row), QString::fromUtf8(r.shown));
        EXPECT_EQ(bool(grid->item(r.row, 1)->flags() & Qt::ItemIsEditable), r.editable);
    }
    // The grid keeps the target's own line, even when its value is empty and the row shows the
    // base text.
    EXPECT_EQ(grid->strings()[2], QStringLiteral("10007="));

    // Edit Existing: target and base are both the existing list's choice.
    w.rbEditExistingTranslation->click();
    EXPECT_TRUE(w.cbLanguageLocale->isHidden());
    EXPECT_TRUE(w.laBasedOn->isHidden());
    // Switching the mode alone does not reload the grid.
    EXPECT_EQ(grid->rowCount(), 7) << "switching the mode does not reload";
    w.btLoad->click();
    // Load takes the existing list's choice, en, as both base and target. en's key "10003 " then
    // matches itself, and the text after "=" is shown untrimmed.
    EXPECT_EQ(grid->rowCount(), 3) << "en in both columns";
    EXPECT_EQ(grid->keyDescription(1), QStringLiteral(" Browse"));
}

TEST_F(SelfTranslateTest, NoExistingChoiceStandsForTheCurrentLanguage)
{
    // "xy" is no locale of the system, so the existing list cannot show it;
    // its texts still serve as the base.
    writeFile(user + QStringLiteral("xy.lng"), "[TfmMain]\n10003=Durch\n");
    // "xy" is the current language and no locale, so the existing list has nothing to select, yet
    // xy's file still fills the base column.
    GetTranslator().SetLanguage(QStringLiteral("xy"));
    TfmSelfTranslate w;
    EXPECT_EQ(w.GetExistingLanguage(), QString());
    ASSERT_EQ(w.listTranslation->rowCount(), 2);
    EXPECT_EQ(w.listTranslation->keyDescription(1), QStringLiteral("Durch"));
    EXPECT_EQ(w.GetActiveLanguage(), QStringLiteral("nl-nl"));
}

TEST_F(SelfTranslateTest, EditsStopCombosFromReloadingButLoadDiscardsThem)
{
    // Both columns come from the built-in de file, which has more than ten rows.
    TfmSelfTranslate w;  // base and target de (built in)
    select(w.cbLanguageLocale, QStringLiteral("de"));
    const int rows = w.listTranslation->rowCount();
    ASSERT_GT(rows, 10);
    w.listTranslation->item(5, 1)->setText(QStringLiteral("edited"));
    ASSERT_TRUE(w.FDirty);
    // While the window is dirty, choosing another target leaves the grid as it is.
    select(w.cbLanguageLocale, QStringLiteral("en-ca"));
    EXPECT_EQ(w.listTranslation->value(5), QStringLiteral("edited")) << "kept";
    // Load reloads even with unsaved edits and discards them; the dirty flag stays set.
    w.btLoad->click();
    EXPECT_NE(w.listTranslation->value(5), QStringLiteral("edited"));
    EXPECT_TRUE(w.FDirty) << "never cleared";
}

TEST_F(SelfTranslateTest, FailedSaveOffersTheDialogUntilASaveSucceedsOrItIsCancelled)
{
    // The "sub" folder is never created, so writing into it fails.
    const QString missing = folder(QStringLiteral("gone")) + QStringLiteral("sub/");
    GetTranslator().PathList() = {missing};
    const QString other = folder(QStringLiteral("other"));
    struct Case {
        const char* name;
        QStringList answers;
        bool saved;
        int dialogs;
    } cases[] = {
        {"cancelled", {}, false, 1},
        {"second place fails too", {missing + QStringLiteral("x.lng")}, false, 2},
        {"chosen place", {other + QStringLiteral("mine.lng")}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui->messages.clear();
        ui->saveDialogs.clear();
        ui->saveAnswers = {c.answers.begin(), c.answers.end()};
        ui->messageAnswers = {MrNo};
        TfmSelfTranslate w;
        w.btSave->click();
        // Only a successful save closes the window with MrOk.
        EXPECT_EQ(w.ModalResult(), c.saved ? platform::MrOk : platform::MrNone);
        ASSERT_EQ(int(ui->saveDialogs.size()), c.dialogs);
        EXPECT_EQ(ui->saveDialogs[0].title, QStringLiteral("Save the language file"));
        // The dialog proposes the path that failed, and it asks before overwriting.
        EXPECT_EQ(ui->saveDialogs[0].fileName, missing + QStringLiteral("nl-nl.lng"));
        EXPECT_TRUE(ui->saveDialogs[0].overwritePrompt);
        ASSERT_GE(ui->messages.size(), 1u);
        // A failed save first shows the error message, and only then the dialog.
        EXPECT_EQ(ui->messages[0].text, selfTranslateTexts().SaveFailedText);
        EXPECT_EQ(ui->messages[0].style, platform::MbErrorOk);
        // Saved: the send question follows.
        EXPECT_EQ(ui->messages.back().style,
                  c.saved ? platform::MbQuestionYesNo : platform::MbErrorOk);
    }
    // The last case saved the built-in de texts to the chosen path, which start with the credits
    // section.
    EXPECT_TRUE(
        readAll(other + QStringLiteral("mine.lng")).startsWith("\xEF\xBB\xBF[credits]\r\n"));
    EXPECT_FALSE(QFile::exists(missing + QStringLiteral("nl-nl.lng")));
}

TEST_F(SelfTranslateTest, EmptyGridOrNoTargetWritesNothing)
{
    {
        // Neither language has a text: nothing written, no message, the
        // dialog comes back after each attempt.
        GetTranslator().SetLanguage(QStringLiteral("default"));
        // With "default" as the current language and no files, both columns are empty and the grid
        // has no rows.
        TfmSelfTranslate w;
        ASSERT_EQ(w.listTranslation->rowCount(), 0);
        ui->saveAnswers = {user + QStringLiteral("a.lng")};
        w.btSave->click();
        // Nothing is written and no message appears; the dialog comes back after each attempt.
        // Here it opens twice: once with the given answer, then cancelled because the queue is
        // empty.
        EXPECT_EQ(ui->saveDialogs.size(), 2u);
        EXPECT_TRUE(ui->messages.empty());
        EXPECT_FALSE(QFile::exists(user + QStringLiteral("nl-nl.lng")));
        EXPECT_FALSE(QFile::exists(user + QStringLiteral("a.lng")));
        EXPECT_EQ(w.ModalResult(), platform::MrNone);
    }
    {
        // No target chosen: no file named ".lng", and a word why.
        ui->saveDialogs.clear();
        ui->messages.clear();
        TfmSelfTranslate w;
        // With no target selected, the target code is empty, and the save is stopped before any
        // path is built.
        w.cbLanguageLocale->setCurrentIndex(-1);
        w.btSave->click();
        EXPECT_TRUE(ui->saveDialogs.empty());
        EXPECT_FALSE(QFile::exists(user + QStringLiteral(".lng")));
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].text, selfTranslateTexts().NoTargetText);
        EXPECT_TRUE(ui->messages[0].text.contains(QStringLiteral("choose the language")));
        EXPECT_EQ(ui->messages[0].style, platform::MbInformationOk);
        EXPECT_EQ(w.ModalResult(), platform::MrNone);
    }
    {
        // No translation folder at all: a failed first attempt, never the
        // program's working folder.
        GetTranslator().SetLanguage(QStringLiteral("de"));
        GetTranslator().PathList().clear();
        ui->messages.clear();
        ui->saveDialogs.clear();
        TfmSelfTranslate w;
        w.btSave->click();
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].style, platform::MbErrorOk);
        ASSERT_EQ(ui->saveDialogs.size(), 1u);
        // With no translation path, the first attempt shows the error without writing into the
        // working folder, and the dialog then offers the bare file name.
        EXPECT_EQ(ui->saveDialogs[0].fileName, QStringLiteral("nl-nl.lng"));
        EXPECT_FALSE(QFile::exists(QStringLiteral("nl-nl.lng")));
    }
}

TEST_F(SelfTranslateTest, YesSubmitsTheSavedFile)
{
    LocalHttpServer server;
    server.responseBody = "thanks";
    // Yes to the submit offer sends the file just saved to the test server.
    ui->messageAnswers = {MrYes};
    const QString result = runEditor(
        QStringLiteral("de"),
        [](TfmSelfTranslate& w) {
            select(w.cbLanguageLocale, QStringLiteral("de-at"));
            w.btSave->click();
        },
        server.url(QStringLiteral("/ledgrove/")));
    EXPECT_EQ(result, QStringLiteral("de-at"));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].target, QByteArray("/ledgrove/lib/translate.php"));
    EXPECT_TRUE(server.requests[0].body.contains("filename=\"de-at.lng\""));
    // The messages are the submit offer followed by the server's answer.
    ASSERT_EQ(ui->messages.size(), 2u);
    // The editor runs in German here, so the answer's prefix is German too.
    EXPECT_EQ(ui->messages[1].text,
              selfTranslateTexts().ReceivedResponseText + QStringLiteral("\r\nthanks"));
    // This guards the check above: the prefix really comes from the German texts, not from the
    // English default.
    EXPECT_NE(selfTranslateTexts().ReceivedResponseText, QStringLiteral("Received response:"));
}

TEST_F(SelfTranslateTest, AFailedSubmissionKeepsTheSavedFileAndItsLanguage)
{
    LocalHttpServer server;
    server.status = 500;
    server.reason = "Internal Server Error";
    ui->messageAnswers = {MrYes};
    const QString result = runEditor(
        QStringLiteral("de"),
        [](TfmSelfTranslate& w) {
            select(w.cbLanguageLocale, QStringLiteral("de-at"));
            w.btSave->click();
        },
        server.url(QStringLiteral("/ledgrove/")));
    // The save succeeded, so the editor returns the new code even though the submission failed.
    EXPECT_EQ(result, QStringLiteral("de-at")) << "saved, so the new code all the same";
    EXPECT_EQ(server.requests.size(), 1);
    // The saved file stays on disk after the failed submission.
    EXPECT_TRUE(readAll(user + QStringLiteral("de-at.lng")).startsWith("\xEF\xBB\xBF"));
    ASSERT_EQ(ui->messages.size(), 2u);
    EXPECT_EQ(ui->messages[1].text, selfTranslateTexts().SendFailedText);
    EXPECT_EQ(ui->messages[1].style, platform::MbInformationOk);
}

TEST_F(SelfTranslateTest, OpeningModeAndCancel)
{
    struct Case {
        const char* language;
        bool editMode;
    } cases[] = {
        {"nl-nl", true},  // the user's default locale's code
        {"de", false},
    };
    writeFile(user + QStringLiteral("nl-nl.lng"), "[TfmMain]\n10003=Bladeren\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const QString language = QString::fromUtf8(c.language);
        GetTranslator().SetLanguage(language);
        const QString result = runEditor(language, [&](TfmSelfTranslate& w) {
            EXPECT_EQ(w.rbEditExistingTranslation->isChecked(), c.editMode);
            EXPECT_EQ(w.cbLanguageLocale->isHidden(), c.editMode);
            EXPECT_EQ(w.laBasedOn->isHidden(), c.editMode);
            EXPECT_EQ(w.AppName, QStringLiteral("Ledgrove"));
            EXPECT_EQ(w.AppVer, QStringLiteral("3.0.0.2"));
        });
        // Cancelling returns the language code the editor was opened with.
        EXPECT_EQ(result, language) << "cancelled: the code given";
    }
    // Each window closed in this test must have removed itself from the translator's registered
    // forms.
    EXPECT_TRUE(GetTranslator().registeredForms().empty()) << "the window unregistered";
}

TEST_F(SelfTranslateTest, DesignTextsAndTabOrderWithoutATranslation)
{
    // "default" has no texts, so the window keeps its design texts.
    GetTranslator().SetLanguage(QStringLiteral("default"));
    TfmSelfTranslate w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Translate yourself! (Thank you in advance!)"));
    EXPECT_EQ(w.rbCreateNewTranslation->text(), QStringLiteral("Create New Translation"));
    EXPECT_TRUE(w.rbCreateNewTranslation->isChecked());
    EXPECT_EQ(w.rbEditExistingTranslation->text(), QStringLiteral("Edit Existing Translation"));
    EXPECT_EQ(w.laBasedOn->text(), QStringLiteral("Based on:"));
    EXPECT_EQ(w.laStep3->text(), QStringLiteral("Translation:"));
    EXPECT_EQ(w.btLoad->text(), QStringLiteral("Load"));
    EXPECT_EQ(w.btSave->text(), QStringLiteral("Save"));
    EXPECT_EQ(w.listTranslation->columnTitle(0), QStringLiteral("Original"));
    EXPECT_EQ(w.listTranslation->columnTitle(1), QStringLiteral("Translation"));
    EXPECT_EQ(w.listTranslation->columnWidth(0), 243);

    const QList<QWidget*> order = {w.rbCreateNewTranslation,
                                   w.rbEditExistingTranslation,
                                   w.cbLanguageLocale,
                                   w.cbExistingLanguageLocale,
                                   w.btLoad,
                                   w.listTranslation,
                                   w.btSave};
    // The focus chain also holds labels and the grid's own parts: keep ours.
    QList<QWidget*> chain;
    // The focus chain is followed from the first widget, and each listed widget is kept the first
    // time it is met. The walk stops when it returns to the start or has found them all. The
    // collected order must equal the listed order.
    QWidget* at = order.first();
    do {
        if (order.contains(at) && !chain.contains(at)) chain.append(at);
        at = at->nextInFocusChain();
    } while (at != order.first() && chain.size() < order.size());
    EXPECT_EQ(chain, order);
}

TEST_F(SelfTranslateTest, WindowAndModuleTextsAreTranslated)
{
    // The xy file supplies the window's section; its texts replace captions, column titles and the
    // module's message texts.
    writeFile(user + QStringLiteral("xy.lng"),
              "[TfmSelfTranslate]\n32001=Caption\n32002=New\n32003=Existing\n32005=Step\n"
              "32007=Reload\n32008=Base\n32009=Target\n32010=Store\n32011=save failed\n"
              "32012=answer:\n32013=send failed\n32014=send?\n");
    GetTranslator().SetLanguage(QStringLiteral("xy"));
    TfmSelfTranslate w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Caption"));
    EXPECT_EQ(w.rbCreateNewTranslation->text(), QStringLiteral("New"));
    EXPECT_EQ(w.rbEditExistingTranslation->text(), QStringLiteral("Existing"));
    EXPECT_EQ(w.laStep3->text(), QStringLiteral("Step"));
    EXPECT_EQ(w.btLoad->text(), QStringLiteral("Reload"));
    EXPECT_EQ(w.listTranslation->columnTitle(0), QStringLiteral("Base"));
    EXPECT_EQ(w.listTranslation->columnTitle(1), QStringLiteral("Target"));
    EXPECT_EQ(w.btSave->text(), QStringLiteral("Store"));
    const SelfTranslateTexts& t = selfTranslateTexts();
    EXPECT_EQ(t.SaveFailedText, QStringLiteral("save failed"));
    EXPECT_EQ(t.ReceivedResponseText, QStringLiteral("answer:"));
    EXPECT_EQ(t.SendFailedText, QStringLiteral("send failed"));
    EXPECT_EQ(t.SendOfferText, QStringLiteral("send?"));
    // The save dialog title is not among these ids, so it keeps its default text.
    EXPECT_EQ(t.SaveDialogTitleText, QStringLiteral("Save the language file"));

    resetSelfTranslateTexts();
    // After a reset, the send-failed text is back to the default, which ends with the support
    // address in parentheses.
    EXPECT_EQ(selfTranslateTexts().SendFailedText,
              QStringLiteral("Unable to send the file.\r\nPlease send us the file by email (") +
                  supportEmailAddress() + QLatin1Char(')'));
    EXPECT_TRUE(supportEmailAddress().startsWith(QStringLiteral("support@")));
}

}  // namespace
}  // namespace ledgrove::test
