/*
 * Drives TPDFExportDialog through RunPdfExportDialog, which loads a TPDFExport into the dialog and
 * hands the dialog to a callback that stands in for the user. On result 1 the dialog's fields are
 * written back into the filter; on result 2 the filter stays as it was. The tests cover each check
 * box, the texts, passwords, permission flags and quality, the page range, and the way PDF/A locks
 * the protection controls. They also cover entry checks with their error messages, the
 * slave-export layout, Enter and Escape in a modal run, right-to-left mirroring and the fixed
 * window size.
 */
#include "pdf/writer/pdf_options_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "pdf/writer/pdf_export.h"
#include "platform/error.h"
#include "support/test_env.h"

namespace ledgrove {
namespace {

// Runs the dialog with `act` standing in for the user; returns the result.
int runWith(TPDFExport& filter, const std::function<int(TPDFExportDialog&)>& act)
{
    return RunPdfExportDialog(filter, act);
}

// Pairs a boolean option of the filter with its check box through member pointers, so one table
// drives the tests for every box.
struct BoolOption {
    const char* name;
    bool TPDFExport::*option;
    QCheckBox* TPDFExportDialog::*box;
};

// There are thirteen rows, and the loops below cover exactly these; a box with no row here is
// never exercised.
const BoolOption kBoolOptions[] = {
    {"OpenAfterExport", &TPDFExport::OpenAfterExport, &TPDFExportDialog::OpenCB},
    {"PdfA", &TPDFExport::PdfA, &TPDFExportDialog::PDFACB},
    {"EmbeddedFonts", &TPDFExport::EmbeddedFonts, &TPDFExportDialog::EmbeddedCB},
    {"PrintOptimized", &TPDFExport::PrintOptimized, &TPDFExportDialog::PrintOptCB},
    {"Outline", &TPDFExport::Outline, &TPDFExportDialog::OutlineCB},
    {"Background", &TPDFExport::Background, &TPDFExportDialog::BackgrCB},
    {"Transparency", &TPDFExport::Transparency, &TPDFExportDialog::TransparentCB},
    {"PrintScaling", &TPDFExport::PrintScaling, &TPDFExportDialog::PrintScalingCB},
    {"FitWindow", &TPDFExport::FitWindow, &TPDFExportDialog::FitWindowCB},
    {"HideMenubar", &TPDFExport::HideMenubar, &TPDFExportDialog::HideMenubarCB},
    {"CenterWindow", &TPDFExport::CenterWindow, &TPDFExportDialog::CenterWindowCB},
    {"HideWindowUI", &TPDFExport::HideWindowUI, &TPDFExportDialog::HideWindowUICB},
    {"HideToolbar", &TPDFExport::HideToolbar, &TPDFExportDialog::HideToolbarCB},
};

void clearBoolOptions(TPDFExport& f)
{
    // Turns every option in the table off, so each round can set exactly one, whatever the
    // filter's defaults are.
    for (const BoolOption& o : kBoolOptions) f.*o.option = false;
}

TEST(PdfOptionsDialog, EachCheckBoxShowsAndSetsItsOption)
{
    for (const BoolOption& o : kBoolOptions) {
        SCOPED_TRACE(o.name);
        TPDFExport f;
        clearBoolOptions(f);
        f.*o.option = true;
        const int result = runWith(f, [&](TPDFExportDialog& d) {
            for (const BoolOption& other : kBoolOptions) {
                SCOPED_TRACE(other.name);
                // The dialog must tick only the one option that is set; comparing row addresses
                // tells the row under test apart from the others.
                EXPECT_EQ((d.*other.box)->isChecked(), &other == &o);
            }
            (d.*o.box)->setChecked(false);
            return 1;
        });
        EXPECT_EQ(result, 1);
        for (const BoolOption& other : kBoolOptions) EXPECT_FALSE(f.*other.option);

        // And the other way: a cleared option set from its box.
        runWith(f, [&](TPDFExportDialog& d) {
            (d.*o.box)->setChecked(true);
            return 1;
        });
        // The second run starts from the all-off filter left by the first, so this shows that the
        // box writes true as well as false.
        EXPECT_TRUE(f.*o.option);
    }
}

TEST(PdfOptionsDialog, TextsPasswordsFlagsAndQuality)
{
    TPDFExport f;
    f.Title = QStringLiteral("Statement");
    f.Author = QStringLiteral("Me");
    f.Subject = QStringLiteral("Savings");
    f.Keywords = QStringLiteral("bank");
    f.Creator = QStringLiteral("C");
    f.Producer = QStringLiteral("P");
    // The owner password is stored as bytes. The byte 0xE4 shows as ä in the edit, so the bytes
    // are read as Latin-1.
    f.OwnerPassword = "owner\xE4";
    f.UserPassword = "user";
    // Print and annotation are allowed while modify and copy are not, so each box is checked
    // against its own bit.
    f.SetProtectionFlags(ePrint | eAnnot);
    f.Quality = 80;
    runWith(f, [](TPDFExportDialog& d) {
        EXPECT_EQ(d.TitleE->text(), QStringLiteral("Statement"));
        EXPECT_EQ(d.AuthorE->text(), QStringLiteral("Me"));
        EXPECT_EQ(d.SubjectE->text(), QStringLiteral("Savings"));
        EXPECT_EQ(d.KeywordsE->text(), QStringLiteral("bank"));
        EXPECT_EQ(d.CreatorE->text(), QStringLiteral("C"));
        EXPECT_EQ(d.ProducerE->text(), QStringLiteral("P"));
        EXPECT_EQ(d.OwnPassE->text(), QStringLiteral("owner\u00e4"));
        EXPECT_EQ(d.UserPassE->text(), QStringLiteral("user"));
        EXPECT_EQ(d.OwnPassE->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(d.PrintCB->isChecked());
        EXPECT_FALSE(d.ModCB->isChecked());
        EXPECT_FALSE(d.CopyCB->isChecked());
        EXPECT_TRUE(d.AnnotCB->isChecked());
        EXPECT_EQ(d.Quality->text(), QStringLiteral("80"));

        d.TitleE->setText(QStringLiteral("T2"));
        d.AuthorE->setText(QStringLiteral("A2"));
        d.SubjectE->setText(QStringLiteral("S2"));
        d.KeywordsE->setText(QStringLiteral("K2"));
        d.CreatorE->setText(QStringLiteral("C2"));
        d.ProducerE->setText(QStringLiteral("P2"));
        // A ü typed in the edit comes back as the single Latin-1 byte 0xFC followed by ber.
        d.OwnPassE->setText(QStringLiteral("\u00fcber"));
        // An emptied user password gives an empty byte array.
        d.UserPassE->clear();
        d.PrintCB->setChecked(false);
        d.ModCB->setChecked(true);
        d.CopyCB->setChecked(true);
        d.Quality->setText(QStringLiteral("60"));
        return 1;
    });
    EXPECT_EQ(f.Title, QStringLiteral("T2"));
    EXPECT_EQ(f.Author, QStringLiteral("A2"));
    EXPECT_EQ(f.Subject, QStringLiteral("S2"));
    EXPECT_EQ(f.Keywords, QStringLiteral("K2"));
    EXPECT_EQ(f.Creator, QStringLiteral("C2"));
    EXPECT_EQ(f.Producer, QStringLiteral("P2"));
    EXPECT_EQ(f.OwnerPassword, QByteArray("\xFC"
                                          "ber"));
    EXPECT_TRUE(f.UserPassword.isEmpty());
    // After the edits, print is off and modify, copy and annotation are on.
    EXPECT_EQ(f.ProtectionFlags(), TPDFEncBits(eModify | eCopy | eAnnot));
    // FEncBits holds the permission value built from the same flags, so both forms must agree
    // after the dialog closes.
    EXPECT_EQ(f.FEncBits, PermissionValue(eModify | eCopy | eAnnot));
    EXPECT_EQ(f.Quality, 60);
}

TEST(PdfOptionsDialog, PdfADisablesProtectionAndSaysWhy)
{
    TPDFExport f;
    f.PdfA = true;
    f.OwnerPassword = "owner";
    runWith(f, [](TPDFExportDialog& d) {
        // These are the six controls that PDF/A locks: both password edits and the four permission
        // boxes.
        const std::vector<QWidget*> protection = {d.OwnPassE, d.UserPassE, d.PrintCB,
                                                  d.ModCB,    d.CopyCB,    d.AnnotCB};
        const auto expectState = [&](bool archival) {
            SCOPED_TRACE(archival);
            for (QWidget* w : protection) EXPECT_EQ(w->isEnabled(), !archival);
            // The note label is shown exactly when the controls are disabled.
            EXPECT_EQ(d.PdfANoteL->isHidden(), !archival);
        };
        // A filter that already has PdfA set locks the controls as soon as the dialog opens,
        // before any click.
        expectState(true);
        EXPECT_TRUE(d.PdfANoteL->text().contains(QStringLiteral("cannot be encrypted")));

        // Each click toggles PDF/A and the lock with it. Edits made while the controls are
        // unlocked must survive a lock followed by an unlock.
        d.PDFACB->click();
        expectState(false);
        QTest::keyClicks(d.UserPassE, QStringLiteral("user"));
        d.CopyCB->setChecked(false);

        d.PDFACB->click();
        expectState(true);
        d.PDFACB->click();
        expectState(false);
        // The owner password loaded from the filter stays in its field through the toggles;
        // locking does not clear it.
        EXPECT_EQ(d.OwnPassE->text(), QStringLiteral("owner"));
        EXPECT_EQ(d.UserPassE->text(), QStringLiteral("user"));
        EXPECT_FALSE(d.CopyCB->isChecked());
        return 1;
    });
    // PDF/A ends up off, so the typed user password and the flags are written back; only copy was
    // unticked, and the other three permissions stay on.
    EXPECT_FALSE(f.PdfA);
    EXPECT_EQ(f.UserPassword, QByteArray("user"));
    EXPECT_EQ(f.ProtectionFlags(), TPDFEncBits(ePrint | eModify | eAnnot));

    // A password the file could not hold, typed before PDF/A was ticked,
    // does not stop an archival export; it is only not kept.
    TPDFExport archival;
    archival.OwnerPassword = "kept";
    EXPECT_EQ(runWith(archival,
                      [](TPDFExportDialog& d) {
                          // These letters lie outside Latin-1. With PDF/A ticked afterwards, the
                          // disabled field is not written back and raises no error, so the old
                          // password is kept.
                          d.OwnPassE->setText(QStringLiteral("пароль"));
                          d.PDFACB->click();
                          return 1;
                      }),
              1);
    EXPECT_TRUE(archival.PdfA);
    EXPECT_EQ(archival.OwnerPassword, QByteArray("kept"));

    // An ordinary export starts with the fields on and the note hidden.
    TPDFExportDialog fresh;
    // A dialog built without a filter starts with the protection controls unlocked.
    EXPECT_TRUE(fresh.OwnPassE->isEnabled());
    EXPECT_TRUE(fresh.PdfANoteL->isHidden());
}

TEST(PdfOptionsDialog, CancelKeepsEveryOption)
{
    TPDFExport f;
    f.Title = QStringLiteral("Kept");
    const int result = runWith(f, [](TPDFExportDialog& d) {
        d.TitleE->setText(QStringLiteral("Changed"));
        d.PDFACB->setChecked(true);
        d.Quality->setText(QStringLiteral("not a number"));
        return 2;
    });
    // Result 2 discards every edit, including a quality that is not a number, which would throw on
    // result 1.
    EXPECT_EQ(result, 2);
    EXPECT_EQ(f.Title, QStringLiteral("Kept"));
    EXPECT_FALSE(f.PdfA);
    // 95 is the filter's own quality, which differs from the 100 a fresh dialog shows.
    EXPECT_EQ(f.Quality, 95);
}

TEST(PdfOptionsDialog, BadEntriesStopTheExportWithAMessage)
{
    struct Case {
        const char* name;
        QString quality;
        QString password;
        QString message;  // empty: accepted
        int qualityAfter;
    };
    // The quality must be a plain integer with no blanks, and a leading $ marks hex, so $40 gives
    // 64.
    const Case cases[] = {
        {"letters", QStringLiteral("high"), QString(),
         QStringLiteral("'high' is not a valid integer value"), 95},
        {"blank", QString(), QString(), QStringLiteral("'' is not a valid integer value"), 95},
        {"padded", QStringLiteral(" 50"), QString(),
         QStringLiteral("' 50' is not a valid integer value"), 95},
        {"hex", QStringLiteral("$40"), QString(), QString(), 64},
        {"password beyond Latin-1", QStringLiteral("70"), QStringLiteral("\u20ac"),
         QStringLiteral("A PDF password can hold only Latin-1 characters"), 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPDFExport f;
        const auto act = [&](TPDFExportDialog& d) {
            d.TitleE->setText(QStringLiteral("Taken"));
            d.Quality->setText(c.quality);
            d.UserPassE->setText(c.password);
            return 1;
        };
        if (c.message.isEmpty()) {
            EXPECT_EQ(runWith(f, act), 1);
        } else {
            try {
                runWith(f, act);
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_EQ(e.message(), c.message);
            }
        }
        EXPECT_EQ(f.Title, QStringLiteral("Taken"));  // read before the failing entry
        // Every error case leaves the quality at 95, including the password case, whose quality of
        // 70 is valid; so a bad password also stops the quality from being stored.
        EXPECT_EQ(f.Quality, c.qualityAfter);
    }
}

TEST(PdfOptionsDialog, PageRange)
{
    struct Case {
        const char* name;
        QString pageNumbers;  // option before
        QRadioButton* TPDFExportDialog::*choose;
        QString typed;
        bool curPage;
        QString pageNumbersAfter;
    };
    // Choosing All or Current page ends with an empty page list even when one was set or typed,
    // and only Current sets CurPage.
    const Case cases[] = {
        {"all", QStringLiteral("2"), &TPDFExportDialog::AllRB, QString(), false, QString()},
        {"current", QString(), &TPDFExportDialog::CurPageRB, QString(), true, QString()},
        {"list", QString(), nullptr, QStringLiteral("1,3,5-12"), false, QStringLiteral("1,3,5-12")},
        {"list kept", QStringLiteral("4-5"), nullptr, QString(), false, QStringLiteral("4-5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPDFExport f;
        f.PageNumbers = c.pageNumbers;
        // CurPage starts as the opposite of the expected value, so the test sees it written either
        // way.
        f.CurPage = !c.curPage;
        runWith(f, [&](TPDFExportDialog& d) {
            // A non-empty page list in the filter preselects the page-list button and fills the
            // edit; an empty one selects All.
            EXPECT_EQ(d.PageNumbersRB->isChecked(), !c.pageNumbers.isEmpty());
            EXPECT_EQ(d.AllRB->isChecked(), c.pageNumbers.isEmpty());
            EXPECT_EQ(d.PageNumbersE->text(), c.pageNumbers);
            if (!c.typed.isEmpty()) QTest::keyClicks(d.PageNumbersE, c.typed);
            if (c.choose) (d.*c.choose)->setChecked(true);
            return 1;
        });
        EXPECT_EQ(f.CurPage, c.curPage);
        EXPECT_EQ(f.PageNumbers, c.pageNumbersAfter);
    }
}

TEST(PdfOptionsDialog, PageListTakesOnlyDigitsCommasAndHyphens)
{
    TPDFExportDialog d;
    QLineEdit* e = d.PageNumbersE;
    // The edit refuses letters, blanks and semicolons typed as keys, so nothing lands in it and
    // All stays selected.
    QTest::keyClicks(e, QStringLiteral("a b;x"));
    EXPECT_EQ(e->text(), QString());
    EXPECT_TRUE(d.AllRB->isChecked());

    // Accepted keys switch the selection to the page list, and the trailing x is dropped.
    QTest::keyClicks(e, QStringLiteral("1,3,5-12x"));
    EXPECT_EQ(e->text(), QStringLiteral("1,3,5-12"));
    EXPECT_TRUE(d.PageNumbersRB->isChecked());
    // Backspace gets past the key filter, so editing keys are not blocked.
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), QStringLiteral("1,3,5-1"));

    // Pasted text is not filtered, but it selects the page list too.
    d.AllRB->setChecked(true);
    e->selectAll();
    // Replacing the selection in code still switches the choice from All to the page list.
    e->insert(QStringLiteral("2 to 4"));
    EXPECT_EQ(e->text(), QStringLiteral("2 to 4"));
    EXPECT_TRUE(d.PageNumbersRB->isChecked());
}

TEST(PdfOptionsDialog, LayoutStatesAndSlaveExport)
{
    TPDFExportDialog fresh;
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("Export to PDF"));
    EXPECT_TRUE(fresh.AllRB->isChecked());
    EXPECT_TRUE(fresh.EmbeddedCB->isChecked());
    EXPECT_TRUE(fresh.OpenCB->isChecked());
    // A fresh dialog shows a quality of 100, and OK is the default button, which the Enter case
    // below relies on.
    EXPECT_EQ(fresh.Quality->text(), QStringLiteral("100"));
    EXPECT_TRUE(fresh.OkB->isDefault());

    TPDFExport f;
    // Slave export hides the open-after-export box and clears that option, even though the filter
    // had it set.
    f.SlaveExport = true;
    f.OpenAfterExport = true;
    f.Outline = false;
    runWith(f, [](TPDFExportDialog& d) {
        EXPECT_TRUE(d.OpenCB->isHidden());
        EXPECT_FALSE(d.OpenCB->isChecked());
        EXPECT_FALSE(d.OutlineCB->isEnabled());  // only an outline on can be switched off
        return 1;
    });
    // The hidden, unticked box writes false back when the dialog closes with 1.
    EXPECT_FALSE(f.OpenAfterExport);
    f.Outline = true;
    runWith(f, [](TPDFExportDialog& d) {
        EXPECT_TRUE(d.OutlineCB->isEnabled());
        // Returning 2 only closes the dialog; what matters here is the box's enabled state.
        return 2;
    });
}

TEST(PdfOptionsDialog, ModalRunAnswersEnterAndEscape)
{
    struct Case {
        const char* name;
        Qt::Key key;
        int result;
    };
    const Case cases[] = {{"Enter", Qt::Key_Return, 1}, {"Escape", Qt::Key_Escape, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPDFExport f;
        const int result = runWith(f, [&](TPDFExportDialog& d) {
            // The edit and the key press are queued to run once exec has started its event loop,
            // so the press reaches a running modal dialog.
            QTimer::singleShot(0, &d, [&] {
                d.TitleE->setText(QStringLiteral("typed"));
                QTest::keyClick(d.TitleE, c.key);
            });
            // Enter accepts through the default OK button and Escape rejects. Mapping these to 1
            // and 2 decides whether the typed title is written back.
            return d.exec() == QDialog::Accepted ? 1 : 2;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(f.Title, c.result == 1 ? QStringLiteral("typed") : QString());
    }
}

TEST(PdfOptionsDialog, MirroredForRightToLeft)
{
    TPDFExportDialog d;
    d.setLayoutDirection(Qt::RightToLeft);
    d.show();
    QCoreApplication::processEvents();
    // x still grows to the right in a mirrored layout, so OK must lie right of Cancel and the
    // page-list button right of its edit.
    EXPECT_GT(d.OkB->x(), d.CancelB->x());
    EXPECT_GT(d.PageNumbersRB->x(), d.PageNumbersE->x());
}

// A fixed border: the size cannot change, there is no maximise button, and
// the size holds every line of the wrapped page-range help.
TEST(PdfOptionsDialog, FixedSizeShowsTheWholePageRangeHelp)
{
    TPDFExportDialog d;
    d.show();
    QCoreApplication::processEvents();
    // Equal minimum and maximum sizes are what make the border fixed.
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(d.size(), d.minimumSize());
    EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // 294 by 342 are lower bounds the layout must reach; the dialog may be larger than that.
    EXPECT_GE(d.width(), 294);
    EXPECT_GE(d.height(), 342);
    const QSize before = d.size();
    // Growing and shrinking both ask for a different size, and neither may take effect.
    d.resize(before * 2);
    d.resize(before / 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(d.size(), before);
    // The help label must be at least as tall as its wrapped text needs at its current width, so
    // no line is cut off.
    EXPECT_GE(d.DescrL->height(), d.DescrL->heightForWidth(d.DescrL->width()));

    const QString path = test::artifactDir(QStringLiteral("screenshots")) +
                         QStringLiteral("/pdf_options_dialog.png");
    // The screenshot goes to the artifact directory, and a failed save fails the test and names
    // the path.
    EXPECT_TRUE(d.grab().save(path)) << path.toStdString();
}

TEST(PdfOptionsDialog, NoDialogWithoutADisplay)
{
    TPDFExport f;
    f.Title = QStringLiteral("Kept");
    // With no display, ShowPdfExportDialog returns 2, the cancel result, and leaves the filter
    // untouched.
    EXPECT_EQ(ShowPdfExportDialog(f), 2);  // the tests run offscreen
    EXPECT_EQ(f.Title, QStringLiteral("Kept"));
}

}  // namespace
}  // namespace ledgrove
