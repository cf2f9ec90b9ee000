/*
 * Tests the update-check options dialog by closing it in four ways and comparing what
 * CheckForUpdate returns and which box values end up in the settings. A zero-interval timer acts
 * on the dialog once it is the active modal widget. A second test loads a German language file and
 * checks that every caption of the dialog takes its translated text.
 */
#include "framework/update/form_updatecheck.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "framework/translation/translation_test_support.h"

namespace ledgrove {
namespace {

class UpdateCheckFormTest : public test::TranslatorTest {
protected:
    // CheckForUpdate with `act` run on the shown dialog.
    bool run(TUpdateSettings& settings, const std::function<void(TfmUpdateCheck&)>& act)
    {
        // The timer is started before CheckForUpdate blocks in the dialog's modal loop, so its
        // ticks run inside that loop; ticks that come before the dialog is the active modal widget
        // do nothing and leave the timer running.
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* w = dynamic_cast<TfmUpdateCheck*>(QApplication::activeModalWidget());
            if (!w) return;
            timer.stop();
            act(*w);
            // Closes the dialog if the action left it open, so CheckForUpdate returns even when an
            // action does not close it.
            if (w->isVisible()) w->close();
        });
        timer.start(0);
        return TfmUpdateCheck::CheckForUpdate(settings);
    }
};

TEST_F(UpdateCheckFormTest, ButtonsStoreTheBoxesTheCloseBoxDoesNot)
{
    struct Case {
        const char* what;
        std::function<void(TfmUpdateCheck&)> close;
        bool answer;
        bool stored;
    };
    const Case cases[] = {
        {"Check", [](TfmUpdateCheck& w) { w.btCheck->click(); }, true, true},
        {"Close", [](TfmUpdateCheck& w) { w.btClose->click(); }, false, true},
        {"Escape",
         [](TfmUpdateCheck& w) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&w, &escape);
         },
         false, true},
        {"close box", [](TfmUpdateCheck& w) { w.close(); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with DoChecks true and DoQuietly false, and the action flips both boxes. A stored
        // result therefore reads DoChecks false and DoQuietly true, while the close box leaves the
        // starting values.
        TUpdateSettings settings{true, false};
        bool shownChecks = false, shownQuietly = true;
        const bool answer = run(settings, [&](TfmUpdateCheck& w) {
            shownChecks = w.ckDoChecks->isChecked();
            shownQuietly = w.ckDoQuietly->isChecked();
            w.ckDoChecks->setChecked(false);
            w.ckDoQuietly->setChecked(true);
            c.close(w);
        });
        EXPECT_TRUE(shownChecks);
        EXPECT_FALSE(shownQuietly);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(settings.DoChecks, !c.stored);
        EXPECT_EQ(settings.DoQuietly, c.stored);
    }
}

TEST_F(UpdateCheckFormTest, TranslationSetsEachText)
{
    const QString folderPath = folder(QStringLiteral("lang"));
    // The literal is split right after each hex escape, because C++ hex escapes are greedy and
    // would otherwise absorb the following letters f and e as more hex digits.
    writeFile(folderPath + QStringLiteral("de.lng"),
              "[TfmUpdateCheck]\n64001=Suchen\n64002=Frage\n64003=Leise\n64004=Erinnern\n"
              "64005=Pr\xc3\xbc"
              "fen\n64006=Schlie\xc3\x9f"
              "en\n64007=nothing\n");
    // The folder and language are set before the dialog is built, because the assertions read the
    // translated captions straight after construction.
    GetTranslator().PathList() = {folderPath};
    GetTranslator().SetLanguage(QStringLiteral("de"));
    TfmUpdateCheck w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Suchen"));
    EXPECT_EQ(w.laMessage->text(), QStringLiteral("Frage"));
    EXPECT_EQ(w.ckDoQuietly->text(), QStringLiteral("Leise"));
    EXPECT_EQ(w.ckDoChecks->text(), QStringLiteral("Erinnern"));
    EXPECT_EQ(w.btCheck->text(), QStringLiteral("Prüfen"));
    EXPECT_EQ(w.btClose->text(), QStringLiteral("Schließen"));
    EXPECT_EQ(w.GetTranslateSectionName(), QStringLiteral("TfmUpdateCheck"));
}

}  // namespace
}  // namespace ledgrove
