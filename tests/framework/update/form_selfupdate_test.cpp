/*
 * Drives the self-update dialog through its blocking ShowUpdate call and checks the returned code,
 * the texts shown, the progress bar, error reporting, the link and translation. Because ShowUpdate
 * runs a modal loop, the show helper starts a zero-interval timer that waits for the dialog to
 * become the active modal widget, runs the test's action on it, and closes it if it is still open.
 * The proceed callback receives progress, cancel and failure functions, and the tests show how its
 * return value, its failure call and a thrown error decide the result 1, 2 or 3. Translated texts
 * live in a shared store that outlives the dialog, so the fixture resets that store around each
 * test.
 */
#include "framework/update/form_selfupdate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "framework/translation/translation_test_support.h"
#include "platform/error.h"
#include "platform/ui_services.h"

namespace ledgrove {
namespace {

class SelfUpdateFormTest : public test::TranslatorTest {
protected:
    void SetUp() override
    {
        TranslatorTest::SetUp();
        // Texts from an earlier test's translation would otherwise change the captions seen here.
        resetSelfUpdateTexts();
    }
    void TearDown() override
    {
        // The texts are reset before the base TearDown, so nothing translated lingers into the
        // next test.
        resetSelfUpdateTexts();
        TranslatorTest::TearDown();
    }

    // ShowUpdate with `act` run on the shown dialog; the dialog is closed by
    // its close box when `act` leaves it open.
    std::uint16_t show(const std::function<void(TfmSelfUpdate&)>& act,
                       const TUpdateProceedProc& proceed = {}, bool upgrade = false,
                       const QString& version = QStringLiteral("3.1"),
                       const QString& description = QStringLiteral("Faster"),
                       const QString& hint = QStringLiteral("https://www.example.com/dl"))
    {
        shown = false;
        // ShowUpdate blocks until the dialog ends, so the action has to run from inside its modal
        // loop; the timer fires on each pass of that loop until the dialog appears.
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // The cast skips moments when no dialog, or some other modal widget, is active.
            auto* w = dynamic_cast<TfmSelfUpdate*>(QApplication::activeModalWidget());
            if (!w) return;
            // The timer is stopped first so the action runs only once, even if it spins an event
            // loop of its own.
            timer.stop();
            shown = true;
            if (act) act(*w);
            // Closing by the close box gives the result a dialog gets when the user simply
            // dismisses it.
            if (w->isVisible()) w->close();
        });
        timer.start(0);
        return TfmSelfUpdate::ShowUpdate(version, description, proceed,
                                         QStringLiteral("www.example.com/dl"), hint, upgrade);
    }

    bool shown = false;
    // Records messages and opened addresses and files instead of showing or launching them.
    platform::ScopedRecordingUi ui;
};

TEST_F(SelfUpdateFormTest, ShowsTheOfferAsGiven)
{
    QString headline, memo, link, hint, button;
    bool shield = false, barHidden = false, updateEnabled = false;
    show(
        [&](TfmSelfUpdate& w) {
            headline = w.laVersion->text();
            memo = w.meDescription->toPlainText();
            link = w.www->text();
            hint = w.www->toolTip();
            button = w.btUpdate->text();
            shield = w.UpdateNeedsElevation();
            barHidden = w.ProgressBar1->isHidden();
            updateEnabled = w.btUpdate->isEnabled();
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Auto Update"));
            EXPECT_TRUE(w.meDescription->isReadOnly());
        },
        {}, false, QStringLiteral("3.0%s%d <b>x</b>"), QString());
    EXPECT_TRUE(shown);
    EXPECT_EQ(headline, QStringLiteral("New version 3.0%s%d <b>x</b> is available!"))
        << "the version is the argument, never the format";
    EXPECT_EQ(memo, QString());
    EXPECT_EQ(link, QStringLiteral("www.example.com/dl"));
    EXPECT_EQ(hint, QStringLiteral("https://www.example.com/dl"));
    EXPECT_EQ(button, QStringLiteral("Update Now"));
    // A plain update offers elevation; the major-upgrade test expects none.
    EXPECT_TRUE(shield);
    // The bar stays hidden until progress is reported.
    EXPECT_TRUE(barHidden);
    EXPECT_TRUE(updateEnabled);
}

TEST_F(SelfUpdateFormTest, MajorUpgradeFormAlwaysAnswersCancel)
{
    int calls = 0;
    const TUpdateProceedProc learnMore = [&](auto&, auto&, auto&) {
        ++calls;
        return true;
    };
    QString memo, button;
    bool shield = true;
    const std::uint16_t result = show(
        [&](TfmSelfUpdate& w) {
            memo = w.meDescription->toPlainText();
            button = w.btUpdate->text();
            shield = w.UpdateNeedsElevation();
            // In upgrade mode the button runs the proceed callback once, yet the result is the
            // cancel code 2 even though the callback returned true.
            w.btUpdate->click();
        },
        learnMore, true);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(memo, QStringLiteral("Faster\nThis is the major version upgrade. Please click the "
                                   "link below to upgrade"));
    EXPECT_EQ(button, QStringLiteral("Learn more"));
    EXPECT_FALSE(shield);
}

TEST_F(SelfUpdateFormTest, ClosesWithWhatTheActionAndTheUserDid)
{
    using Act = std::function<void(TfmSelfUpdate&)>;
    struct Case {
        const char* what;
        Act act;
        TUpdateProceedProc proceed;
        int result;
    };
    const auto click = [](TfmSelfUpdate& w) { w.btUpdate->click(); };
    // Dismissing without proceeding gives 2. A proceed callback that returns true gives 1 even
    // after calling failure, and one that returns false gives 3. While the action runs, Later and
    // the close box only set the flag that cancel() reports, and the dialog stays open until the
    // action returns.
    const Case cases[] = {
        {"Later", [](TfmSelfUpdate& w) { w.btLater->click(); }, {}, 2},
        {"Escape", [](TfmSelfUpdate& w) { w.reject(); }, {}, 2},
        {"close box", [](TfmSelfUpdate& w) { w.close(); }, {}, 2},
        {"started", click,
         [](auto&, auto&, const TUpdateFailureProc& failure) {
             failure();  // called last after a start as well
             return true;
         },
         1},
        {"failed", click,
         [](const TUpdateProgressProc& progress, auto&, const TUpdateFailureProc& failure) {
             progress(40);
             failure();
             return false;
         },
         3},
        {"Later during the action", click,
         [](const TUpdateProgressProc& progress, const TUpdateCancelProc& cancel,
            const TUpdateFailureProc& failure) {
             auto* w = dynamic_cast<TfmSelfUpdate*>(QApplication::activeModalWidget());
             EXPECT_FALSE(cancel());
             // Later is pressed before any progress report, and cancel() must turn true
             // afterwards.
             w->btLater->click();
             EXPECT_TRUE(w->isVisible()) << "the dialog waits for the action";
             progress(10);
             EXPECT_TRUE(cancel());
             failure();
             return false;
         },
         3},
        {"close box during the action", click,
         [](auto&, const TUpdateCancelProc& cancel, const TUpdateFailureProc& failure) {
             auto* w = dynamic_cast<TfmSelfUpdate*>(QApplication::activeModalWidget());
             w->close();
             EXPECT_TRUE(w->isVisible());
             EXPECT_TRUE(cancel());
             failure();
             return false;
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(show(c.act, c.proceed), c.result);
    }
}

TEST_F(SelfUpdateFormTest, ProgressShowsTheBarAndFollowsTheReports)
{
    std::vector<int> values;
    bool visible = false;
    show([](TfmSelfUpdate& w) { w.btUpdate->click(); },
         [&](const TUpdateProgressProc& progress, auto&, const TUpdateFailureProc& failure) {
             auto* w = dynamic_cast<TfmSelfUpdate*>(QApplication::activeModalWidget());
             // 50 is sent twice to show that a repeated report is still applied, and each value
             // reaches the bar before the next one is sent.
             for (int p : {0, 50, 50, 100}) {
                 progress(p);
                 values.push_back(w->ProgressBar1->value());
             }
             visible = w->ProgressBar1->isVisible();
             failure();
             return false;
         });
    EXPECT_EQ(values, (std::vector<int>{0, 50, 50, 100}));
    EXPECT_TRUE(visible);
}

TEST_F(SelfUpdateFormTest, AnErrorInTheActionIsShownAndTheDialogWaits)
{
    struct Case {
        const char* what;
        bool failureFirst;
        int result;
    };
    // Either way the error is shown once as a message of style 16. With no failure call, the
    // dialog stays open and ends with 2 when the helper closes it; after a failure call, it has
    // already ended with 3.
    const Case cases[] = {{"before any failure", false, 2}, {"after a failure", true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui->messages.clear();
        bool openAfter = false, updateEnabled = true;
        const std::uint16_t result = show(
            [&](TfmSelfUpdate& w) {
                w.btUpdate->click();
                openAfter = w.isVisible();
                updateEnabled = w.btUpdate->isEnabled();
            },
            [&](auto&, auto&, const TUpdateFailureProc& failure) -> bool {
                if (c.failureFirst) failure();
                throw Error(QStringLiteral("Cannot create file"));
            });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(openAfter, !c.failureFirst);
        // The update button stays disabled after the error in both cases.
        EXPECT_FALSE(updateEnabled);
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].text, QStringLiteral("Cannot create file"));
        EXPECT_EQ(ui->messages[0].style, 16);
    }
}

TEST_F(SelfUpdateFormTest, LinkOpensItsHintOrElseItsCaptionAndTurnsBoldUnderTheMouse)
{
    // Run once with a hint and once with an empty one, which must fall back to the caption.
    for (const QString& hint : {QStringLiteral("https://www.example.com/dl"), QString()}) {
        SCOPED_TRACE(hint.toStdString());
        ui->openedUrls.clear();
        ui->openedFiles.clear();
        bool boldInside = false, boldAfter = true, underlined = false;
        show(
            [&](TfmSelfUpdate& w) {
                // Enter makes the link bold and Leave undoes that, while the underline stays in
                // both states.
                QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
                QApplication::sendEvent(w.www, &enter);
                boldInside = w.www->font().bold();
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(w.www, &leave);
                boldAfter = w.www->font().bold();
                underlined = w.www->font().underline();
                // A right-button release opens nothing, so exactly one item is opened, by the left
                // release.
                QMouseEvent right(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2),
                                  Qt::RightButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(w.www, &right);
                QMouseEvent left(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2),
                                 Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(w.www, &left);
            },
            {}, false, QStringLiteral("3.1"), QStringLiteral("x"), hint);
        EXPECT_TRUE(boldInside);
        EXPECT_FALSE(boldAfter);
        EXPECT_TRUE(underlined);
        // An address without a scheme goes to the default program like a file.
        const QStringList opened = ui->openedUrls + ui->openedFiles;
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0], hint.isEmpty() ? QStringLiteral("www.example.com/dl") : hint);
    }
}

TEST_F(SelfUpdateFormTest, TranslationSetsTextsAndTheHeadlineFormatOutlivesTheDialog)
{
    const QString folderPath = folder(QStringLiteral("lang"));
    // Ids 31001 to 31007 set the title, the headline format, the label, both buttons and two
    // shared texts; 31999 and 12001 have no visible effect in these checks.
    writeFile(folderPath + QStringLiteral("de.lng"),
              "[TfmSelfUpdate]\r\n31001=Aktualisierung\r\n31002=Version %s ist da!\r\n"
              "31003=Details:\r\n31004=Jetzt\r\n31005=Sp\xc3\xa4ter\r\n31006=Aktuell\r\n"
              "31007=Nicht jetzt\r\n31999=ignored\r\n12001=old id\r\n");
    GetTranslator().PathList() = {folderPath};
    GetTranslator().SetLanguage(QStringLiteral("de"));
    QString title, headline, details, update, later;
    show([&](TfmSelfUpdate& w) {
        title = w.windowTitle();
        headline = w.laVersion->text();
        details = w.laDescription->text();
        update = w.btUpdate->text();
        later = w.btLater->text();
    });
    EXPECT_EQ(title, QStringLiteral("Aktualisierung"));
    // The "%s" in the translated format is replaced by the version "3.1".
    EXPECT_EQ(headline, QStringLiteral("Version 3.1 ist da!"));
    EXPECT_EQ(details, QStringLiteral("Details:"));
    EXPECT_EQ(update, QStringLiteral("Jetzt"));
    EXPECT_EQ(later, QStringLiteral("Später"));
    EXPECT_EQ(selfUpdateTexts().UpToDateText, QStringLiteral("Aktuell"));
    EXPECT_EQ(selfUpdateTexts().UpdatesNotAvailableText, QStringLiteral("Nicht jetzt"));
    EXPECT_TRUE(GetTranslator().registeredForms().empty()) << "the dialog unregisters";

    // A language without the section leaves the replaced format in place.
    GetTranslator().SetLanguage(QStringLiteral("xx"));
    // A new dialog reads the stored German format, not the English one.
    show([&](TfmSelfUpdate& w) { headline = w.laVersion->text(); });
    EXPECT_EQ(headline, QStringLiteral("Version 3.1 ist da!"));
}

}  // namespace
}  // namespace ledgrove
