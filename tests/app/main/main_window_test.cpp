/*
 * Drives the main window TfmMain through its widgets, menus and keyboard. A recording UI service
 * captures message boxes, open and save dialogs, and opened files and links, and it hands back
 * scripted answers. The fixture pins the locale and formats to US English. It clears the
 * process-wide settings, translator, caption and text tables before each test, and again after the
 * window is destroyed. Helpers generate OFX statements and run external PDF tools on the output.
 * They also measure ink in widget pictures to compare left-to-right and right-to-left rendering,
 * and they swap in preview, options-dialog and box runners so that no modal window blocks.
 * LanguageMenuTest adds a fixed list of system locales.
 */
#include "app/main/main_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <memory>

#include "app/dialogs/about_box.h"
#include "app/main/main_window_settings.h"
#include "app/main/source_text_view.h"
#include "app/main/web_addresses.h"
#include "app/presenter/column_captions.h"
#include "app/presenter/parsed_file_presenter.h"
#include "app/presenter/statement_list_model.h"
#include "app/presenter/statement_list_view.h"
#include "app/report/transaction_printer.h"
#include "framework/appinfo/my_app.h"
#include "framework/settings/settings_helper.h"
#include "framework/translation/self_translate.h"
#include "framework/translation/translator.h"
#include "framework/update/self_updater.h"
#include "framework/update/update_system.h"
#include "framework/update/update_test_server.h"
#include "pdf/writer/pdf_export.h"
#include "platform/bidi_isolate.h"
#include "platform/error.h"
#include "platform/format_settings.h"
#include "platform/locale_service.h"
#include "platform/ui_services.h"
#include "report/preview_window.h"
#include "statements/model/parsed_account.h"
#include "statements/text/date_helper.h"
#include "support/device_node.h"
#include "support/ink.h"
#include "support/test_env.h"

namespace ledgrove {
namespace {

using platform::ScopedRecordingUi;
using test::inkDifference;
using test::inkIn;

// Builds an OFX SGML statement for `account` with `count` debits, numbered from 1 in their amount,
// FITID, payee and memo: transaction i (from 0) is -(i+1).25, so the first is -1.25 paid to "Shop
// 1".
QString ofxFile(int count, const QString& account, int firstDay = 1)
{
    QString s =
        QStringLiteral(
            "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
            "<CURDEF>USD<BANKACCTFROM><BANKID>123<ACCTID>%1<ACCTTYPE>CHECKING</BANKACCTFROM>"
            "<BANKTRANLIST>\n")
            .arg(account);
    // The posting day cycles through 20 days from firstDay, two digits wide: with firstDay 1, i 0
    // gives 20240101, i 19 gives 20240120 and i 20 is back at 20240101.
    for (int i = 0; i < count; ++i)
        s += QStringLiteral(
                 "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>202401%1<TRNAMT>-%2.25<FITID>%3-%4"
                 "<NAME>Shop %4<MEMO>Memo %4</STMTTRN>\n")
                 .arg(firstDay + i % 20, 2, 10, QLatin1Char('0'))
                 .arg(i + 1)
                 .arg(account)
                 .arg(i + 1);
    // The statement closes with a ledger balance of 100.00 as of the month's last day.
    s += QStringLiteral(
        "</BANKTRANLIST><LEDGERBAL><BALAMT>100.00<DTASOF>20240131</LEDGERBAL>"
        "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n");
    return s;
}

// A status text as the status bar holds it under a left-to-right
// language: led by the mark that keeps it left to right whatever it begins
// with.
QString inStatus(const QString& text)
{
    return platform::inParagraphDirection(text, Qt::LeftToRight);
}

// Two categories, one expense and one income; the second's description holds a comma and double
// quotes, which the CSV test expects quoted and doubled.
const char* kCategoriesQif =
    "!Type:Cat\nNFood\nDGroceries\nE\n^\nNSalary\nDPay, \"monthly\"\nI\n^\n";
// One memorized transaction: payee Rent, memo Flat, amount -1000.00.
const char* kMemorizedQif = "!Type:Memorized\nKC\nPRent\nMFlat\nT-1000.00\n^\n";

// The window takes its language and formats from the machine; the tests
// pin both to US English so they pass under any locale.
class EnglishLocaleService : public platform::QtLocaleService {
public:
    // Always en_US, whatever the machine reports.
    QString userDefaultLocale() const override { return QStringLiteral("en_US"); }
};

class MainWindowTest : public ::testing::Test {
protected:
    // Both this member and `formats` pin US English; members are built before SetUp and undone in
    // reverse after TearDown, so the formats hold for the whole test.
    platform::ScopedFormatSettings pinnedFormats{platform::FormatSettings::usEnglish()};

    // Empties the process-wide state a window reads at creation (the settings storages and file,
    // translator, column captions, presenter and window texts), so each test starts from defaults.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The previous locale service is kept here and put back in TearDown.
        savedLocales = platform::setLocaleService(std::make_unique<EnglishLocaleService>());
        FreeStorages();
        QFile::remove(settingsPath());
        resetTranslator();
        resetColumnCaptions();
        resetPresenterTexts();
        resetMainWindowTexts();
    }
    void TearDown() override
    {
        // The window is destroyed before the shared presenter, accounts and tables are freed and
        // reset, so its destructor still runs against what it was built with.
        window.reset();
        FreeParsedFilePresenter();
        resetParsedAccounts();
        resetTranslator();
        resetColumnCaptions();
        resetPresenterTexts();
        FreeStorages();
        platform::setLocaleService(std::move(savedLocales));
    }
    std::unique_ptr<platform::LocaleService> savedLocales;

    // The ini file the program reads and writes, under the test scratch folder; tests read and
    // write it directly.
    static QString settingsPath()
    {
        return test::scratchDir() + QStringLiteral("/config/Vorlith/Ledgrove.ini");
    }
    // Returns the full path of the written file; it uses EXPECT because gtest's ASSERT cannot be
    // used in a function that returns a value.
    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // Creates the settings folder first, since the file may be written before any window has made
    // it.
    void writeSettings(const QByteArray& ini)
    {
        QDir().mkpath(QFileInfo(settingsPath()).path());
        QFile f(settingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    TfmMain& create(const QStringList& args = {})
    {
        // The new window is built before the assignment destroys any earlier one, so tests whose
        // old window must end first call window.reset() before create.
        window = std::make_unique<TfmMain>(args);
        return *window;
    }
    // Valid only while `window` holds a window.
    StatementListModel& transactions() { return *window->lvImport->listModel(); }

    platform::ScopedFormatSettings formats{platform::FormatSettings::usEnglish()};
    ScopedRecordingUi ui;
    QTemporaryDir dir;
    std::unique_ptr<TfmMain> window;
};

TEST_F(MainWindowTest, CreationShowsOnlyTheTransactionListAndHidesTheSettingsGroups)
{
    TfmMain& w = create();
    EXPECT_TRUE(w.pcContents->isHidden());
    EXPECT_TRUE(w.paCSVOUT->isHidden());
    EXPECT_TRUE(w.grBoxInputSettings->isHidden());
    EXPECT_TRUE(w.grBoxOutputSettings->isHidden());
    EXPECT_FALSE(w.grBoxOther->isHidden());
    EXPECT_EQ(w.lvImport->parentWidget(), w.tsGrid);
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsGrid);
    EXPECT_EQ(w.pcContents->currentWidget(), w.tsTransactions);
    // The Settings tab stays in the main pager although its groups are hidden.
    EXPECT_TRUE(w.pcMain->isTabVisible(w.pcMain->indexOf(w.tsSettings)));
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Ledgrove (")));
    // The program's icon on its windows, at every size the desktop asks for.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        EXPECT_EQ(w.windowIcon().pixmap(size, size).size(), QSize(size, size)) << size;
    EXPECT_TRUE(w.ckOpenAfterSave->isChecked());
    EXPECT_FALSE(w.ckClean->isChecked());
    EXPECT_TRUE(w.btPrint->isEnabled());
    EXPECT_TRUE(w.btSave->isEnabled());
    EXPECT_TRUE(w.mnSave->isEnabled());
    // 27 column captions; firstTime is true because no file was given on the command line.
    EXPECT_EQ(transactions().columnCaptions().size(), 27);
    EXPECT_TRUE(w.firstTime());
    // Registered with the translator until destroyed.
    EXPECT_EQ(GetTranslator().registeredForms().size(), 1u);
    window.reset();
    EXPECT_TRUE(GetTranslator().registeredForms().empty());
}

TEST_F(MainWindowTest, ClosingWritesEveryKeyInOrderAndTheNextStartReadsThem)
{
    {
        // A day-first short date format makes the date order's system default index 1, as the next
        // check shows.
        platform::FormatSettings dayFirst = platform::FormatSettings::usEnglish();
        dayFirst.shortDateFormat = QStringLiteral("dd/MM/yyyy");
        platform::ScopedFormatSettings pinned(dayFirst);
        // Drops date state derived from the formats, so the pinned day-first format is read; it is
        // called again after the window goes, so later code sees US formats.
        resetDateState();
        TfmMain& w = create();
        EXPECT_EQ(w.cbQIFDateFormat->currentIndex(), 1) << "day-first system default";
        w.ckClean->setChecked(true);
        w.cbCurrencyFormat->setEditText(QStringLiteral("#.00;(#.00)"));
        // Closing writes the settings file that the rest of the test reads.
        w.close();
        window.reset();
    }
    resetDateState();

    QFile f(settingsPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    const QStringList order = {
        "loadpath",       "savepath",         "inputdateformat", "CurrencyFormatList",
        "CurrencyFormat", "SharesFormatList", "SharesFormat",    "DateFormatList",
        "DateFormat",     "OpenAfterSave",    "cleanforquotes",  "fixreferences",
        "formtop",        "formleft",         "formwidth",       "formheight",
        "Maximized"};
    // Each key is searched from just after the previous match, so finding them all proves the
    // order; the leading newline and the trailing '=' keep "CurrencyFormat" from matching the
    // start of "CurrencyFormatList".
    qsizetype at = 0;
    for (const QString& key : order) {
        SCOPED_TRACE(key.toStdString());
        const qsizetype found = text.indexOf(QLatin1Char('\n') + key + QLatin1Char('='), at);
        ASSERT_GE(found, 0) << text.toStdString();
        // One past the newline just found, so the next key must come after this one.
        at = found + 1;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("inputdateformat=1")));
    EXPECT_TRUE(text.contains(QStringLiteral("cleanforquotes=1")));
    EXPECT_TRUE(text.contains(QStringLiteral("CurrencyFormat=#.00;(#.00)")));
    EXPECT_TRUE(text.contains(QStringLiteral("[main_CurrencyFormatList]")));
    EXPECT_TRUE(text.contains(QStringLiteral("Maximized=0")));

    // Drops the storages so that the next window reads the file from disk.
    FreeStorages();
    TfmMain& again = create();
    EXPECT_EQ(again.cbQIFDateFormat->currentIndex(), 1);
    EXPECT_TRUE(again.ckClean->isChecked());
    EXPECT_EQ(again.cbCurrencyFormat->currentText(), QStringLiteral("#.00;(#.00)"));
    // Seven items after the restart: the edited text came back as the current pattern but was not
    // added to the list, unlike leaving the box in PatternPreviewsAndTheirBoxes.
    EXPECT_EQ(again.cbCurrencyFormat->count(), 7);
}

TEST_F(MainWindowTest, UnusualStoredValues)
{
    // Date orders 7, -3 and text fall back to index 0 while 2 is kept; a stored list of 0 items
    // empties the box yet the default pattern still shows; a stored pattern outside the list shows
    // over the seven default items.
    const struct {
        const char* ini;
        int dateOrder;
        int currencyItems;
        const char* currency;
    } cases[] = {
        {"[main]\ninputdateformat=7\n", 0, 7, "0.00;-0.00"},
        {"[main]\ninputdateformat=-3\n", 0, 7, "0.00;-0.00"},
        {"[main]\ninputdateformat=abc\n", 0, 7, "0.00;-0.00"},  // the (month-first) default
        {"[main]\ninputdateformat=2\n", 2, 7, "0.00;-0.00"},
        // A stored list replaces the items; an empty pattern keeps the layout's text.
        {"[main]\nCurrencyFormatList=2\nCurrencyFormat=\n[main_CurrencyFormatList]\n0=0.0\n1=#.#\n",
         0, 2, "0.00;-0.00"},
        {"[main]\nCurrencyFormatList=2\n[main_CurrencyFormatList]\n0=0.0\n1=#.#\n", 0, 2,
         "0.00;-0.00"},
        {"[main]\nCurrencyFormatList=0\n", 0, 0, "0.00;-0.00"},
        {"[main]\nCurrencyFormatList=2\nCurrencyFormat=#.#\n[main_CurrencyFormatList]\n0=0.0\n"
         "1=#.#\n",
         0, 2, "#.#"},
        {"[main]\nCurrencyFormat=0.000\n", 0, 7, "0.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        // Freed before each file is written, so every window reads its own case's file.
        FreeStorages();
        writeSettings(c.ini);
        TfmMain& w = create();
        EXPECT_EQ(w.cbQIFDateFormat->currentIndex(), c.dateOrder);
        EXPECT_EQ(w.cbCurrencyFormat->count(), c.currencyItems);
        EXPECT_EQ(w.cbCurrencyFormat->currentText(), QString::fromUtf8(c.currency));
        window.reset();
    }
}

TEST_F(MainWindowTest, TranslationById)
{
    TfmMain& w = create();
    // Set after create, so the switch re-translates the existing window.
    GetTranslator().SetLanguage(QStringLiteral("en"));
    EXPECT_EQ(w.btReadFile->text(), QStringLiteral("Browse"));
    EXPECT_EQ(w.btSave->text(), QStringLiteral("Convert to PDF"));
    EXPECT_EQ(w.pcMain->tabText(0), QStringLiteral("Contents"));
    EXPECT_EQ(w.mnSave->text(), QStringLiteral("Convert..."));
    EXPECT_EQ(w.cbQIFDateFormat->itemText(2), QStringLiteral("YYYY/MM/DD"));
    EXPECT_EQ(w.ckOpenAfterSave->text(), QStringLiteral("Open after conversion"));

    // A user's file wins; ids it leaves out keep their text, and the column
    // captions arrive at the header after the pass.
    const QString folder = GetTranslator().PathList().first();
    // Of the ids this file sets, the checks show the browse button, the first column caption and
    // the invalid-format text taking its words, while the convert button keeps its English text.
    QFile f(folder + QStringLiteral("xx.lng"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[TfmMain]\n10003=Durchsuchen\n10017=Zeile\n10060=Falsch\n10015=Buchungen\n");
    f.close();
    GetTranslator().SetLanguage(QStringLiteral("xx"));
    EXPECT_EQ(w.btReadFile->text(), QStringLiteral("Durchsuchen"));
    EXPECT_EQ(w.btSave->text(), QStringLiteral("Convert to PDF"));
    EXPECT_EQ(transactions().columnCaptions().first(), QStringLiteral("Zeile"));
    EXPECT_EQ(mainWindowTexts().formatIsInvalid, QStringLiteral("Falsch"));
    // Removed so that the made-up language does not reach later tests.
    QFile::remove(folder + QStringLiteral("xx.lng"));
}

TEST_F(MainWindowTest, FirstIdleOpensTheFileDialogUnlessAFileWasGiven)
{
    create();
    // Lets the first idle moment run, which opens the multi-select file dialog.
    QApplication::processEvents();
    ASSERT_EQ(ui->openDialogs.size(), 1u);
    EXPECT_TRUE(ui->openDialogs[0].multiSelect);
    EXPECT_EQ(ui->openDialogs[0].filter,
              QStringLiteral("(Quicken (Web Connect))|*.QFX|All Files (*.*)|*.*"));
    // A second idle pass must not open it again.
    QApplication::processEvents();
    EXPECT_EQ(ui->openDialogs.size(), 1u) << "only once";
    window.reset();

    ui->openDialogs.clear();
    const QString file = write(QStringLiteral("a.qfx"), ofxFile(3, QStringLiteral("111")).toUtf8());
    // A file on the command line is loaded during construction, and no idle dialog follows.
    TfmMain& w = create({file});
    QApplication::processEvents();
    EXPECT_TRUE(ui->openDialogs.empty());
    EXPECT_FALSE(w.firstTime());
    EXPECT_EQ(transactions().count(), 3);
    EXPECT_EQ(w.edFileName->text(), file);
}

TEST_F(MainWindowTest, BrowseAndLoadSeveralFiles)
{
    const QString a = write(QStringLiteral("a.qfx"), ofxFile(3, QStringLiteral("111")).toUtf8());
    const QString b = write(QStringLiteral("b.qfx"), ofxFile(5, QStringLiteral("222")).toUtf8());
    const QString c = write(QStringLiteral("c.qfx"), ofxFile(2, QStringLiteral("333")).toUtf8());
    // Loads a.qfx at the start so that the browse can be seen to empty the list first.
    TfmMain& w = create({dir.filePath(QStringLiteral("a.qfx"))});  // something to clear
    ASSERT_EQ(transactions().count(), 3);

    // Not a valid pattern, so the presenter keeps its default; the date pattern is valid and goes
    // over, as the DD.MM.YYYY date in the first row shows.
    w.cbCurrencyFormat->setEditText(QStringLiteral("0.0.0"));  // invalid: not handed over
    w.cbDateFormat->setEditText(QStringLiteral("DD.MM.YYYY"));
    // One dialog answer with four paths; the file never written adds no rows, so 3 + 5 + 2 gives
    // 10.
    ui->openAnswers = {{a, dir.filePath(QStringLiteral("vanished.qfx")), b, c}};
    w.btReadFileClick();

    EXPECT_EQ(transactions().count(), 10) << "emptied first, then all three files";
    // Row numbers run on across files, so the last row is numbered 10.
    EXPECT_EQ(transactions().cells(9).at(0), QStringLiteral("10"));
    EXPECT_EQ(w.edFileName->text(), c);
    EXPECT_EQ(w.pcContents->tabText(0), QStringLiteral("Transactions (10)"));
    EXPECT_EQ(w.pcContents->tabText(1), QStringLiteral("Categories (0)"));
    EXPECT_EQ(GetParsedFilePresenter().Formats().currencyFormat, QStringLiteral("0.00;-0.00"));
    EXPECT_EQ(GetParsedFilePresenter().Formats().dateFormat, QStringLiteral("DD.MM.YYYY"));
    EXPECT_EQ(transactions().cells(0).at(1), QStringLiteral("01.01.2024"));
    // The dialog proposes the file named in the file box when it opened.
    EXPECT_EQ(ui->openDialogs.back().fileName, dir.filePath(QStringLiteral("a.qfx")));
    EXPECT_FALSE(w.meFileSource->toPlainText().isEmpty());

    // Cancelling the dialog keeps the lists, but the patterns went over.
    w.cbDateFormat->setEditText(QStringLiteral("YYYY"));
    // The list keeps its 10 rows, yet YYYY reached the presenter: the patterns go over whatever
    // the dialog answers.
    w.btReadFileClick();
    EXPECT_EQ(transactions().count(), 10);
    EXPECT_EQ(GetParsedFilePresenter().Formats().dateFormat, QStringLiteral("YYYY"));
}

TEST_F(MainWindowTest, EnterInTheFileBoxAddsTheFileOrBrowses)
{
    const QString a = write(QStringLiteral("a.qfx"), ofxFile(3, QStringLiteral("111")).toUtf8());
    const QString b = write(QStringLiteral("b.qfx"), ofxFile(5, QStringLiteral("222")).toUtf8());
    TfmMain& w = create({a});
    // Enter loads the named file on top of the list: 3 + 5 makes 8, numbered on from 3.
    w.edFileName->setText(b);
    QTest::keyClick(w.edFileName, Qt::Key_Return);
    EXPECT_EQ(transactions().count(), 8) << "added to what is listed";
    EXPECT_EQ(transactions().cells(7).at(0), QStringLiteral("8"));
    EXPECT_TRUE(ui->openDialogs.empty());

    // For a path that does not exist, Enter opens the file dialog instead and leaves the list as
    // it was.
    w.edFileName->setText(dir.filePath(QStringLiteral("missing.qfx")));
    QTest::keyClick(w.edFileName, Qt::Key_Return);
    EXPECT_EQ(ui->openDialogs.size(), 1u);
    EXPECT_EQ(transactions().count(), 8);
}

TEST_F(MainWindowTest, TabGoesThroughEveryControlAndBackWhileArrowsMoveInTheList)
{
    const QString a = write(QStringLiteral("a.qfx"), ofxFile(5, QStringLiteral("111")).toUtf8());
    TfmMain& w = create({a});
    // Focus moves only in a shown, active window, so the test waits for it.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QWidget* tabs = w.pcMain->tabBar();
    // For each page, the controls in the order Tab reaches them, starting from the file box, which
    // Tab comes back to last.
    const struct {
        QWidget* page;
        std::vector<QWidget*> controls;
    } pages[] = {
        {w.tsGrid,
         {w.edFileName, w.btReadFile, tabs, w.lvImport, w.ckSelectAll, w.btPrint,
          w.btCopyToClipboard, w.btSave}},
        {w.tsFile, {w.edFileName, w.btReadFile, tabs, w.meFileSource}},
        {w.tsSettings, {w.edFileName, w.btReadFile, tabs, w.ckOpenAfterSave}},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page->objectName().toStdString());
        w.pcMain->setCurrentWidget(p.page);
        w.edFileName->setFocus();
        const size_t n = p.controls.size();
        // With n controls, Tab number i lands on controls[i % n]: on the grid page n is 8, so the
        // 8th Tab is back at the file box.
        for (size_t i = 1; i <= n; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), p.controls[i % n]) << "forward " << i;
        }
        // Shift+Tab number i lands on controls[(n - i) % n]: the first one on the last control,
        // the nth one on the file box again.
        for (size_t i = 1; i <= n; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), p.controls[(n - i) % n]) << "back " << i;
        }
    }

    w.pcMain->setCurrentWidget(w.tsGrid);
    w.lvImport->setFocus();
    // Down, Down, Up leaves the current row one below where it started.
    const int row = w.lvImport->currentIndex().row();
    QTest::keyClick(w.lvImport, Qt::Key_Down);
    QTest::keyClick(w.lvImport, Qt::Key_Down);
    QTest::keyClick(w.lvImport, Qt::Key_Up);
    EXPECT_EQ(w.lvImport->currentIndex().row(), row + 1);
    EXPECT_EQ(QApplication::focusWidget(), w.lvImport);
    // Ctrl+Tab turns the window's page, as in any paged window.
    QTest::keyClick(w.lvImport, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsFile);
    // Turning the page keeps the list's current row.
    EXPECT_EQ(w.lvImport->currentIndex().row(), row + 1);
}

// A file cut short: the window lists the records before the cut, not the
// one the cut goes through (whose payee or date may be missing), and says so
// in a box that names the file, in the window's language.
TEST_F(MainWindowTest, AFileCutShortListsWhatCameBeforeAndSaysSo)
{
    const QString whole = ofxFile(5, QStringLiteral("111"));
    // The offset of the fourth record's opening tag, the first <STMTTRN> after "Shop 3".
    const qsizetype fourth = whole.indexOf(QStringLiteral("<STMTTRN>"), whole.indexOf("Shop 3"));
    const QString english =
        QStringLiteral("The file ends early; only what comes before that point is read.");
    // Three cuts of the same five-record file, each at or inside the fourth record; the middle one
    // keeps 3 characters of "Shop 4", that is "Sho".
    const struct {
        const char* what;
        qsizetype cut;
        const char* language;
        QString message;
    } cases[] = {
        {"before the fourth record", fourth, "en", english},
        {"inside its payee", whole.indexOf(QStringLiteral("Shop 4")) + 3, "en", english},
        {"before its date", whole.indexOf(QStringLiteral("<DTPOSTED>"), fourth), "de",
         QStringLiteral(
             "Die Datei endet vorzeitig; nur der Teil bis zu dieser Stelle wird gelesen.")},
    };
    // The first case's rows, against which the other cases are compared.
    QList<QStringList> reference;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window.reset();
        ui->messages.clear();
        const QString cut = write(QStringLiteral("cut.qfx"), whole.left(c.cut).toUtf8());
        TfmMain& w = create();
        // The language is set after the window exists, so the box comes in that language.
        GetTranslator().SetLanguage(QString::fromLatin1(c.language));
        w.edFileName->setText(cut);
        QTest::keyClick(w.edFileName, Qt::Key_Return);
        QList<QStringList> rows;
        for (int i = 0; i < transactions().count(); ++i) rows << transactions().cells(i);
        // The same rows, and the balances running the same way, whatever
        // the cut took of the fourth record.
        ASSERT_EQ(rows.size(), 3);
        if (reference.isEmpty()) reference = rows;
        EXPECT_EQ(rows, reference);
        EXPECT_EQ(rows.at(2).at(tcBalance), QStringLiteral("0.00"));
        ASSERT_EQ(ui->messages.size(), 1u);
        // The message names the file by its absolute path, in double quotes, ahead of the text.
        EXPECT_EQ(ui->messages[0].text,
                  QStringLiteral("\"%1\": %2").arg(QFileInfo(cut).absoluteFilePath(), c.message));
        EXPECT_EQ(ui->messages[0].style, platform::MbErrorOk);
    }
}

// Files given at start-up that can't be read: each box, shown before the
// window, names its file and the system's reason.
TEST_F(MainWindowTest, TheBoxOfAFileThatCannotBeReadNamesTheFileAndTheReason)
{
    // Regular files whose reading fails whoever reads them.
    const QString a = dir.filePath(QStringLiteral("a.qfx"));
    const QString b = dir.filePath(QStringLiteral("b.qfx"));
    // Two symlinks to the process's own memory file; the expected box text carries the system's
    // wording for EIO.
    for (const QString& f : {a, b})
        ASSERT_EQ(::symlink("/proc/self/mem", QFile::encodeName(f).constData()), 0);
    // Both files are given at start, so the two boxes are raised during construction, in the order
    // given.
    create({a, b});
    ASSERT_EQ(ui->messages.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The system's words, in the machine's language.
        EXPECT_EQ(ui->messages[i].text, QStringLiteral("Cannot open the file \"%1\": %2")
                                            .arg(i == 0 ? a : b, qt_error_string(EIO)));
        EXPECT_EQ(ui->messages[i].style, platform::MbErrorOk);
    }
    EXPECT_EQ(transactions().count(), 0);
}

// A named pipe or a device chosen in the window is never opened (the read
// could wait for ever): the box a file that can't be opened gives, naming
// it and why, and the status bar saying the same. Browse and Load has
// emptied the lists; Enter leaves them as they were.
TEST_F(MainWindowTest, APipeOrADeviceChosenGivesTheCannotOpenBoxAndTheStatus)
{
    const QString a = write(QStringLiteral("a.qfx"), ofxFile(3, QStringLiteral("111")).toUtf8());
    const QString pipe = dir.filePath(QStringLiteral("pipe.qfx"));
    // A named pipe, readable and writable by its owner only.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString device = dir.filePath(QStringLiteral("null.qfx"));
    // Reports whether a device node could be made here; without one the device case is skipped.
    const bool devices = test::makeDevice(device, test::Device::Null);
    const struct {
        QString file;
        const char* reason;
    } cases[] = {{pipe, "Is a named pipe"}, {device, "Is a device"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        if (c.file == device && !devices) continue;  // no device nodes may be made here
        window.reset();
        ui->messages.clear();
        ui->openDialogs.clear();
        TfmMain& w = create({a});
        // The Source page text of a.qfx, which a refused file must not replace.
        const QString source = w.meFileSource->toPlainText();
        const QString message = QStringLiteral("Cannot open the file \"%1\": %2")
                                    .arg(c.file, QString::fromLatin1(c.reason));

        // Browse and Load with the pipe or device as the dialog's only pick.
        ui->openAnswers = {{c.file}};
        w.btReadFileClick();
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].text, message);
        EXPECT_EQ(ui->messages[0].style, platform::MbErrorOk);
        // The status bar holds the same message, led by the left-to-right mark.
        EXPECT_EQ(w.statusPanel->text(), inStatus(message));
        EXPECT_EQ(transactions().count(), 0) << "emptied before the read, nothing added";
        EXPECT_EQ(w.edFileName->text(), c.file);
        EXPECT_EQ(w.meFileSource->toPlainText(), source) << "the last file read";

        // Enter in the file box: the same, no file dialog, the lists kept.
        ui->messages.clear();
        // Reloads a.qfx by Enter, so there are rows for the refused Enter to keep.
        w.edFileName->setText(a);
        QTest::keyClick(w.edFileName, Qt::Key_Return);
        ASSERT_EQ(transactions().count(), 3);
        // A successful load clears the status.
        EXPECT_EQ(w.statusPanel->text(), QString());
        w.edFileName->setText(c.file);
        QTest::keyClick(w.edFileName, Qt::Key_Return);
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].text, message);
        EXPECT_EQ(w.statusPanel->text(), inStatus(message));
        EXPECT_EQ(transactions().count(), 3);
        EXPECT_EQ(ui->openDialogs.size(), 1u) << "only the one of the first idle moment";
    }
}

// The menu bar from the keyboard, its captions as given: F10 opens the
// first menu, Alt alone takes the focus to the bar; the arrows go through
// menus and items, Enter runs one, Escape goes back a step and at last to
// the control that had the focus.
TEST_F(MainWindowTest, F10AndAltReachTheMenuBarAndItsItemsRunFromTheKeyboard)
{
    TfmMain& w = create();
    QApplication::processEvents();  // the first idle moment's file dialog
    // Forgets that dialog, so only dialogs opened by menu items are counted later.
    ui->openDialogs.clear();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QMenuBar* bar = w.menuBar();
    QStringList titles;
    for (QAction* a : bar->actions()) titles << a->text();
    // The titles as shown, with no shortcut marks in them.
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "Settings", "Help"}));
    // The menu now open, or null when none is.
    auto popup = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    // Keys go to the open menu when there is one and otherwise to the focused widget, as a real
    // key press would.
    auto key = [](int k) {
        QWidget* to = QApplication::activePopupWidget();
        if (!to) to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, Qt::Key(k));
    };

    // F10, from any control.
    for (QWidget* from : std::initializer_list<QWidget*>{w.edFileName, w.btReadFile}) {
        SCOPED_TRACE(from->objectName().toStdString());
        from->setFocus();
        key(Qt::Key_F10);
        EXPECT_EQ(popup(), w.mnFile);
        key(Qt::Key_Right);
        EXPECT_EQ(popup(), w.mnEdit);
        key(Qt::Key_Left);
        EXPECT_EQ(popup(), w.mnFile);
        // Escape closes the menu and leaves its title marked; a second one
        // gives the focus back.
        key(Qt::Key_Escape);
        EXPECT_EQ(popup(), nullptr);
        EXPECT_EQ(bar->activeAction(), w.mnFile->menuAction());
        key(Qt::Key_Escape);
        EXPECT_EQ(bar->activeAction(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), from);
    }

    // An item run with Enter: "Load..." opens the file dialog.
    w.edFileName->setFocus();
    key(Qt::Key_F10);
    ASSERT_EQ(popup(), w.mnFile);
    // The first Down in the File menu marks Load.
    key(Qt::Key_Down);
    ASSERT_EQ(w.mnFile->activeAction(), w.mnLoad);
    key(Qt::Key_Return);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(ui->openDialogs.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), w.edFileName);

    // Alt alone: the focus on the bar, its first title marked, no menu open.
    key(Qt::Key_Alt);
    EXPECT_EQ(QApplication::focusWidget(), bar);
    EXPECT_EQ(bar->activeAction(), w.mnFile->menuAction());
    EXPECT_EQ(popup(), nullptr);
    key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), w.edFileName);
    EXPECT_EQ(bar->activeAction(), nullptr);

    // Alt, Right to "Edit", Down opens it, Enter runs "Copy To Clipboard".
    key(Qt::Key_Alt);
    key(Qt::Key_Right);
    EXPECT_EQ(bar->activeAction(), w.mnEdit->menuAction());
    EXPECT_EQ(popup(), nullptr);
    key(Qt::Key_Down);
    ASSERT_EQ(popup(), w.mnEdit);
    EXPECT_EQ(w.mnEdit->activeAction(), w.mnCopyToClipboard);
    // The Copy item raises a yes/no question; earlier boxes are forgotten so that it is the only
    // one.
    ui->messages.clear();
    key(Qt::Key_Return);
    EXPECT_EQ(popup(), nullptr);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].style, platform::MbQuestionYesNo);
    EXPECT_EQ(QApplication::focusWidget(), w.edFileName);
}

// Convert writes the page shown; after Enter adds a statement to a list of
// categories, that is the transactions page.
TEST_F(MainWindowTest, EnterAfterOnlyCategoriesShowsTheTransactionsThatConvertWrites)
{
    const QString cats = write(QStringLiteral("cats.qif"), kCategoriesQif);
    const QString ofx =
        write(QStringLiteral("checking.qfx"), ofxFile(4, QStringLiteral("111")).toUtf8());
    TfmMain& w = create();
    // Loading only categories makes the Categories page current.
    ui->openAnswers = {{cats}};
    w.btReadFileClick();
    ASSERT_EQ(w.pcContents->currentWidget(), w.tsCategories);

    w.edFileName->setText(ofx);
    // Enter adds a statement, which turns the page to Transactions; the tab captions count each
    // list.
    QTest::keyClick(w.edFileName, Qt::Key_Return);
    EXPECT_EQ(transactions().count(), 4);
    EXPECT_EQ(w.pcContents->currentWidget(), w.tsTransactions);
    EXPECT_EQ(w.pcContents->tabText(0), QStringLiteral("Transactions (4)"));
    EXPECT_EQ(w.pcContents->tabText(1), QStringLiteral("Categories (2)"));

    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    ui->saveAnswers = {out};
    // Unchecked, so the written PDF is not opened.
    w.ckOpenAfterSave->setChecked(false);
    w.btSaveClick();
    ASSERT_EQ(ui->saveDialogs.size(), 1u);
    // With the transactions page current, Convert proposes a PDF, not a CSV.
    EXPECT_EQ(ui->saveDialogs[0].filter, QStringLiteral("(*.pdf)|*.pdf"));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
}

// Home and End, with Ctrl or without, make the first or last transaction
// current; Ctrl+Tab turns the window's page from any control.
TEST_F(MainWindowTest, HomeAndEndGoToTheEndsOfTheListAndCtrlTabTurnsThePageFromAnyControl)
{
    // 30 rows, so the ends of the list lie well apart from row 5.
    const QString a = write(QStringLiteral("a.qfx"), ofxFile(30, QStringLiteral("111")).toUtf8());
    TfmMain& w = create({a});
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.lvImport->setFocus();
    // Row 5, column 2 is current; Home and End move only the row.
    w.lvImport->setCurrentIndex(w.lvImport->model()->index(5, 2));
    const int last = transactions().count() - 1;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row;
    } keys[] = {
        {Qt::Key_End, Qt::NoModifier, last},
        {Qt::Key_Home, Qt::NoModifier, 0},
        {Qt::Key_End, Qt::ControlModifier, last},
        {Qt::Key_Home, Qt::ControlModifier, 0},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
        QTest::keyClick(w.lvImport, k.key, k.modifiers);
        EXPECT_EQ(w.lvImport->currentIndex().row(), k.row);
        EXPECT_EQ(w.lvImport->currentIndex().column(), 2) << "the column stays";
        EXPECT_TRUE(w.lvImport->selectionModel()->isRowSelected(k.row, {}));
    }

    w.pcMain->setCurrentWidget(w.tsGrid);
    w.edFileName->setFocus();
    // Ctrl+Tab turns the page forward even from the file box; Ctrl+Shift+Tab arrives as Backtab
    // and turns it back.
    QTest::keyClick(w.edFileName, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsFile);
    QTest::keyClick(w.edFileName, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsGrid);
    // Going back from the first page wraps round to the last.
    QTest::keyClick(w.edFileName, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsSettings) << "round from the first page";
    EXPECT_EQ(QApplication::focusWidget(), w.edFileName);
}

// The status bar tells what the last load did, in the language in force.
TEST_F(MainWindowTest, TheStatusBarSpeaksOfTheLastLoadInTheCurrentLanguage)
{
    const QString cats = write(QStringLiteral("cats.qif"), kCategoriesQif);
    const QString ofx = write(QStringLiteral("a.qfx"), ofxFile(2, QStringLiteral("111")).toUtf8());
    // A category file alone: the load finds no transactions and says so in the status bar.
    TfmMain& w = create({cats});
    GetTranslator().SetLanguage(QStringLiteral("en"));
    // Read after English is set, so it is the English text.
    const QString none = presenterTexts().noTransactionsFound;
    EXPECT_EQ(w.statusPanel->text(), inStatus(none));

    w.edFileName->setText(ofx);
    QTest::keyClick(w.edFileName, Qt::Key_Return);
    EXPECT_EQ(w.statusPanel->text(), QString()) << "a load that found transactions";

    w.edFileName->setText(cats);
    QTest::keyClick(w.edFileName, Qt::Key_Return);
    EXPECT_EQ(w.statusPanel->text(), inStatus(none));
    // The status follows a language change without another load.
    GetTranslator().SetLanguage(QStringLiteral("de"));
    EXPECT_EQ(w.statusPanel->text(),
              inStatus(QString::fromUtf8("Die Datei wurde geladen, enthält aber keine Bank- oder "
                                         "Kreditkartenbuchungen.")));
    GetTranslator().SetLanguage(QStringLiteral("en"));
    EXPECT_EQ(w.statusPanel->text(), inStatus(none));
}

TEST_F(MainWindowTest, SelectAllUndoAndItsEnabledState)
{
    const QString a = write(QStringLiteral("a.qfx"), ofxFile(3, QStringLiteral("111")).toUtf8());
    const QString b = write(QStringLiteral("b.qfx"), ofxFile(5, QStringLiteral("222")).toUtf8());
    TfmMain& w = create();
    // Updates the Edit menu's items as opening the menu does.
    w.mnEditClick();
    EXPECT_FALSE(w.UndoLastLoad1->isEnabled()) << "nothing loaded yet";

    ui->openAnswers = {{a, b}};
    w.btReadFileClick();
    // Both files in one Browse: 3 + 5 rows.
    ASSERT_EQ(transactions().count(), 8);
    w.mnEditClick();
    EXPECT_TRUE(w.UndoLastLoad1->isEnabled());

    // The box starts checked, so the first click clears every row's check.
    w.ckSelectAll->click();  // off
    for (int i = 0; i < transactions().count(); ++i)
        EXPECT_FALSE(transactions().item(i).checked) << i;
    w.ckSelectAll->click();  // on again
    for (int i = 0; i < transactions().count(); ++i)
        EXPECT_TRUE(transactions().item(i).checked) << i;

    // Each undo removes one file's rows, last file first, 8 to 3 and then 3 to 0, although both
    // files came from one Browse.
    w.UndoLastLoad1->trigger();
    EXPECT_EQ(transactions().count(), 3);
    w.UndoLastLoad1->trigger();
    EXPECT_EQ(transactions().count(), 0);
    w.mnEditClick();
    EXPECT_FALSE(w.UndoLastLoad1->isEnabled());
}

TEST_F(MainWindowTest, UndoShortcutFollowsLoadsWithoutOpeningTheMenu)
{
    // Ctrl+Z reaches only an enabled action, so its state has to follow every
    // load and undo, not just the last opening of the Edit menu.
    const QString a = write(QStringLiteral("a.qfx"), ofxFile(3, QStringLiteral("111")).toUtf8());
    const QString b = write(QStringLiteral("b.qfx"), ofxFile(5, QStringLiteral("222")).toUtf8());
    TfmMain& w = create();
    EXPECT_FALSE(w.UndoLastLoad1->isEnabled());
    ui->openAnswers = {{a}};
    w.btReadFileClick();
    EXPECT_TRUE(w.UndoLastLoad1->isEnabled()) << "after Browse and Load";
    w.UndoLastLoad1->trigger();
    EXPECT_FALSE(w.UndoLastLoad1->isEnabled()) << "after the last undo";
    w.edFileName->setText(b);
    QTest::keyClick(w.edFileName, Qt::Key_Return);
    EXPECT_TRUE(w.UndoLastLoad1->isEnabled()) << "after Enter in the file box";
    window.reset();

    // A load given on the command line enables undo too.
    TfmMain& started = create({a});
    EXPECT_TRUE(started.UndoLastLoad1->isEnabled()) << "after a command-line load";
}

TEST_F(MainWindowTest, PatternPreviewsAndTheirBoxes)
{
    TfmMain& w = create();
    // The currency and shares previews show a positive, a negative and a zero sample separated by
    // ';', as in "1234.56;(1234.56);0.00"; the date preview shows a fixed sample date.
    const struct {
        QComboBox* box;
        QLabel* preview;
        const char* pattern;
        const char* shown;
    } cases[] = {
        {w.cbCurrencyFormat, w.laCurrencyFormatTest, "0.00;(0.00)", "1234.56;(1234.56);0.00"},
        {w.cbCurrencyFormat, w.laCurrencyFormatTest, ",0.00", "1,234.56;-1,234.56;0.00"},
        {w.cbCurrencyFormat, w.laCurrencyFormatTest, "0.0.0", "Format is invalid"},
        {w.cbSharesFormat, w.laSharesFormatTest, "0.0000;-0.0000", "1234.5612;-1234.5612;0.0000"},
        {w.cbSharesFormat, w.laSharesFormatTest, "0;0;0;0", "Format is invalid"},
        {w.cbDateFormat, w.laDateFormatTest, "YYYY-MM-DD", "2010-01-25"},
        {w.cbDateFormat, w.laDateFormatTest, "DD/MM/YY", "25/01/10"},
        {w.cbDateFormat, w.laDateFormatTest, "YYYY-'MM", "Format is invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Emptied first so that typing the case's pattern is always a change and the preview is
        // redrawn.
        c.box->setEditText(QString());
        c.box->setEditText(QString::fromUtf8(c.pattern));
        EXPECT_EQ(c.preview->text().toStdString(), c.shown);
    }

    // Leaving a box keeps a valid new pattern as its first item, once.
    w.cbCurrencyFormat->setEditText(QStringLiteral("0.000"));
    // Leaving the box twice with the same pattern adds it once: seven items become eight.
    w.cbCurrencyFormatExit(w.cbCurrencyFormat);
    w.cbCurrencyFormatExit(w.cbCurrencyFormat);
    EXPECT_EQ(w.cbCurrencyFormat->itemText(0), QStringLiteral("0.000"));
    EXPECT_EQ(w.cbCurrencyFormat->count(), 8);
    w.cbCurrencyFormat->setEditText(QStringLiteral("0.0.0"));
    // An invalid pattern is not added.
    w.cbCurrencyFormatExit(w.cbCurrencyFormat);
    EXPECT_EQ(w.cbCurrencyFormat->count(), 8);
    w.cbDateFormat->setEditText(QStringLiteral("DD.MM.YYYY"));
    w.cbDateFormatExit();
    EXPECT_EQ(w.cbDateFormat->itemText(0), QStringLiteral("DD.MM.YYYY"));
}

TEST_F(MainWindowTest, ChangingPageHandsChangedPatternsOverAndRefillsTheList)
{
    const QString a = write(QStringLiteral("a.qfx"), ofxFile(2, QStringLiteral("111")).toUtf8());
    TfmMain& w = create();
    ui->openAnswers = {{a}};
    w.btReadFileClick();
    ASSERT_EQ(transactions().cells(0).at(3), QStringLiteral("-1.25"));
    w.cbCurrencyFormat->setEditText(QStringLiteral("0.00;(0.00)"));
    // Runs what a page change runs: the edited pattern goes to the presenter and the list is
    // refilled, so -1.25 comes back as (1.25).
    w.pcMainChange();
    EXPECT_EQ(transactions().cells(0).at(3), QStringLiteral("(1.25)"));
}

TEST_F(MainWindowTest, AKeyboardPageChangeHandsTheStoredPatternOver)
{
    writeSettings("[main]\nCurrencyFormat=0.00;(0.00)\n");
    const QString a = write(QStringLiteral("a.qfx"), ofxFile(2, QStringLiteral("111")).toUtf8());
    TfmMain& w = create({a});  // the command line reads with the built-in patterns
    ASSERT_EQ(transactions().cells(0).at(3), QStringLiteral("-1.25"));
    // Right on the tab bar turns the page to Source; that page change hands over the box's stored
    // pattern and refills the list.
    QTest::keyClick(w.pcMain->tabBar(), Qt::Key_Right);
    ASSERT_EQ(w.pcMain->currentWidget(), w.tsFile);
    EXPECT_EQ(transactions().cells(0).at(3), QStringLiteral("(1.25)"));
}

TEST_F(MainWindowTest, ConvertWritesTheCategoryOrMemorizedListAsCsv)
{
    const QString cats = write(QStringLiteral("cats.qif"), kCategoriesQif);
    const QString memo = write(QStringLiteral("memo.qif"), kMemorizedQif);
    TfmMain& w = create();

    // The first save box proposes the statement's path, later ones its name
    // in the folder last saved to; always with the type written.
    const struct {
        QString input;
        QWidget* page;
        QString proposed;
        const char* expected;
    } cases[] = {
        {cats, w.tsCategories, dir.filePath(QStringLiteral("cats.csv")),
         "Row #,Name,Description,Type,Budget,Tax,Tax Schedule\r\n"
         "1,Food,Groceries,E,0.00,No,\r\n"
         "2,Salary,\"Pay, \"\"monthly\"\"\",I,0.00,No,\r\n"},
        {memo, w.tsMemorized, QStringLiteral("memo.csv"),
         "Row,Payee,Memo,Amount,Type\r\n1,Rent,Flat,-1000.00,Check transaction\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        ui->openAnswers = {{c.input}};
        w.btReadFileClick();
        ASSERT_EQ(w.pcContents->currentWidget(), c.page);
        // Convert stays enabled with only a category or memorized list loaded.
        EXPECT_TRUE(w.btSave->isEnabled());

        const QString out = dir.filePath(QStringLiteral("out.csv"));
        ui->saveAnswers = {out};
        w.btSaveClick();
        ASSERT_FALSE(ui->saveDialogs.empty());
        EXPECT_EQ(ui->saveDialogs.back().fileName, c.proposed);
        EXPECT_EQ(ui->saveDialogs.back().filter, QStringLiteral("(*.csv)|*.csv"));
        EXPECT_EQ(ui->saveDialogs.back().defaultSuffix, QStringLiteral("csv"));
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toStdString(), c.expected);
        // Open after conversion is on by default, so the saved file is opened.
        ASSERT_FALSE(ui->openedFiles.isEmpty()) << "opened after saving";
        EXPECT_EQ(ui->openedFiles.back(), out);
    }

    // A folder that does not exist, a full disk: the message names the file
    // and the reason; nothing is opened, and the device stays as it was.
    // The full device is a node of the test's own.
    const QString full = dir.filePath(QStringLiteral("full.csv"));
    // A device on which every write fails for lack of space, made only where device nodes may be
    // created.
    const bool devices = test::makeDevice(dir.filePath(QStringLiteral("full")), test::Device::Full);
    if (devices) {
        // A relative target, resolved in the temporary folder next to the link.
        ASSERT_EQ(::symlink("full", QFile::encodeName(full).constData()), 0);
    }
    const struct {
        QString file;
        const char* reason;
        bool skip;
    } failures[] = {
        {dir.filePath(QStringLiteral("missing/out.csv")), "No such file or directory", false},
        {full, "No space left on device", !devices},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.reason);
        if (c.skip) continue;
        ui->openedFiles.clear();
        ui->saveAnswers = {c.file};
        w.btSaveClick();
        ASSERT_FALSE(ui->messages.empty());
        EXPECT_EQ(ui->messages.back().text,
                  "Cannot save to this file \"" + c.file + "\": " + QLatin1String(c.reason));
        EXPECT_EQ(ui->messages.back().style, platform::MbErrorOk);
        EXPECT_TRUE(ui->openedFiles.isEmpty());
    }
    if (devices) {
        // The link still points at the device: the failed save did not replace it with a file of
        // its own.
        EXPECT_EQ(QFile::symLinkTarget(full), dir.filePath(QStringLiteral("full")));
    }
}

TEST_F(MainWindowTest, CopyToClipboardAsksAndOpensAPageOnYes)
{
    TfmMain& w = create();
    // Used in order: No for the first question, Yes for the second.
    ui->messageAnswers = {platform::MrNo, platform::MrYes};
    w.btCopyToClipboardClick();
    EXPECT_TRUE(ui->openedUrls.isEmpty());
    w.btCopyToClipboardClick();
    ASSERT_EQ(ui->messages.size(), 2u);
    EXPECT_EQ(ui->messages[0].style, platform::MbQuestionYesNo);
    EXPECT_EQ(ui->messages[0].caption, QStringLiteral("Ledgrove"));
    ASSERT_EQ(ui->openedUrls.size(), 1);
    EXPECT_TRUE(ui->openedUrls[0].startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(ui->openedUrls[0].contains(QStringLiteral("ledgrove")));
}

TEST_F(MainWindowTest, MakerLabelOpensTheHomePageOnALeftClickOnly)
{
    TfmMain& w = create();
    // A right click opens nothing.
    QTest::mouseClick(w.laCopyright, Qt::RightButton);
    EXPECT_TRUE(ui->openedUrls.isEmpty());
    // Pressed on the label but released outside it, the click does not count.
    QTest::mousePress(w.laCopyright, Qt::LeftButton);
    QTest::mouseRelease(w.laCopyright, Qt::LeftButton, {},
                        QPoint(w.laCopyright->width() + 5, w.laCopyright->height() + 5));
    EXPECT_TRUE(ui->openedUrls.isEmpty()) << "let go outside the label";
    QTest::mouseClick(w.laCopyright, Qt::LeftButton);
    ASSERT_EQ(ui->openedUrls.size(), 1);
    EXPECT_TRUE(ui->openedUrls[0].startsWith(QStringLiteral("https://")));
}

TEST_F(MainWindowTest, ScreenshotsOfEveryTab)
{
    const QString a =
        write(QStringLiteral("checking.qfx"), ofxFile(40, QStringLiteral("4400123")).toUtf8());
    TfmMain& w = create({a});
    GetTranslator().SetLanguage(QStringLiteral("en"));
    w.show();
    QApplication::processEvents();
    // The pictures go to the test's artifact folder.
    const QString out = test::artifactDir(QStringLiteral("screenshots"));
    const struct {
        QWidget* page;
        const char* name;
    } pages[] = {{w.tsGrid, "main_contents.png"},
                 {w.tsFile, "main_source.png"},
                 {w.tsSettings, "main_settings.png"}};
    for (const auto& p : pages) {
        w.pcMain->setCurrentWidget(p.page);
        QApplication::processEvents();
        const QString path = out + QLatin1Char('/') + QString::fromLatin1(p.name);
        EXPECT_TRUE(w.grab().save(path)) << path.toStdString();
    }
}

// ------------------------------------------------ the report, PDF and print

// Runs an independent PDF tool; returns its exit code and standard output.
std::pair<int, QString> runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // A tool still running after 30 seconds counts as failed, and so does a crash; both return -1.
    if (!p.waitForFinished(30000)) return {-1, QString()};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput())};
}

// The page count pdfinfo reads, or -1 when it cannot read the file.
int pdfPageCount(const QString& file)
{
    const auto [code, out] = runTool(QStringLiteral("pdfinfo"), {file});
    if (code != 0) return -1;
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

bool qpdfAccepts(const QString& file)
{
    // Exit code 0 means the file passed the tool's check.
    return runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}).first == 0;
}

// Font lines of pdffonts that say the font is not embedded; -1 when it fails.
int fontsNotEmbedded(const QString& file)
{
    const auto [code, out] = runTool(QStringLiteral("pdffonts"), {file});
    if (code != 0) return -1;
    int missing = 0;
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two header lines; then name, type, encoding, emb, sub, uni, object, generation.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        // Fields are counted from the end because a font's name or type can hold spaces; emb is
        // fifth from the end, before sub, uni, object and generation, and a line with fewer than
        // seven fields counts as not embedded.
        const QStringList f = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 7 || f[f.size() - 5] != QStringLiteral("yes")) ++missing;
    }
    // With no font lines the result is -1 rather than 0, so a file without fonts fails checks that
    // expect 0.
    return lines.size() > 2 ? missing : -1;
}

// Counts the options dialogs the PDF writer asks for and answers them.
struct RecordingPdfDialog {
    explicit RecordingPdfDialog(int answer)
    {
        // Captures `this` and counts into this object's `shown`, giving every dialog the same
        // answer.
        TPDFExport::SetDialogRunner([this, answer](TPDFExport&) {
            ++shown;
            return answer;
        });
    }
    // The default dialog returns when the recorder goes out of scope.
    ~RecordingPdfDialog() { TPDFExport::SetDialogRunner(nullptr); }
    int shown = 0;
};

struct ScopedPreviewRunner {
    explicit ScopedPreviewRunner(TTransactionPrinter::PreviewRunner r)
        : previous(TTransactionPrinter::SetPreviewRunner(std::move(r)))
    {
    }
    // Puts the previous runner back when the scope ends, even when an assertion leaves the test
    // early.
    ~ScopedPreviewRunner() { TTransactionPrinter::SetPreviewRunner(std::move(previous)); }
    TTransactionPrinter::PreviewRunner previous;
};

TEST_F(MainWindowTest, ConvertWritesThePdfReportOfTheCheckedTransactions)
{
    const QString out = test::artifactDir(QStringLiteral("main_window"));
    // Each case gives the rows in the statement, whether every row stays checked, whether opening
    // after conversion is on, the pages expected and the artifact name; 120 rows take 5 pages.
    const struct {
        int rows;
        bool checkAll;
        bool openAfter;
        int pages;
        const char* file;
    } cases[] = {
        {3, true, true, 1, "report_3_rows.pdf"},
        // Nothing checked still writes the report, with its one blank row.
        {3, false, true, 1, "report_unchecked.pdf"},
        {120, true, false, 5, "report_120_rows.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString input = write(QStringLiteral("checking.qfx"),
                                    ofxFile(c.rows, QStringLiteral("4400123")).toUtf8());
        window.reset();  // its end empties the shared lists
        TfmMain& w = create({input});
        // Created after the window, so the writer's options dialog is recorded rather than shown.
        RecordingPdfDialog dialog(platform::MrOk);
        ASSERT_EQ(transactions().count(), c.rows);
        if (!c.checkAll) {
            w.ckSelectAll->setChecked(false);
            // setChecked does not run the click handler, so the test calls the handler a click
            // would run.
            w.ckSelectAllClick();
        }
        w.ckOpenAfterSave->setChecked(c.openAfter);

        const QString pdf = out + QLatin1Char('/') + QString::fromLatin1(c.file);
        // The old artifact is removed so the checks read this run's file.
        QFile::remove(pdf);
        ui->openedFiles.clear();
        ui->saveDialogs.clear();
        ui->saveAnswers = {pdf};
        w.btSave->click();

        ASSERT_EQ(ui->saveDialogs.size(), 1u);
        // The box proposes the statement's name with .pdf in the statement's folder and asks
        // before overwriting.
        EXPECT_EQ(ui->saveDialogs[0].fileName, dir.filePath(QStringLiteral("checking.pdf")));
        EXPECT_TRUE(ui->saveDialogs[0].overwritePrompt);
        EXPECT_EQ(ui->saveDialogs[0].defaultSuffix, QStringLiteral("pdf"));
        EXPECT_EQ(ui->saveDialogs[0].filter, QStringLiteral("(*.pdf)|*.pdf"));
        EXPECT_EQ(dialog.shown, 0) << "Convert never shows the writer's options";
        EXPECT_EQ(pdfPageCount(pdf), c.pages);
        EXPECT_TRUE(qpdfAccepts(pdf));
        EXPECT_EQ(fontsNotEmbedded(pdf), 0) << "the report carries its fonts";
        EXPECT_EQ(ui->openedFiles, c.openAfter ? QStringList{pdf} : QStringList{});
        EXPECT_TRUE(ui->messages.empty());
    }
}

TEST_F(MainWindowTest, ConvertWithNoStatementNamedProposesNoBareExtension)
{
    TfmMain& w = create();
    ASSERT_TRUE(w.edFileName->text().isEmpty());
    ui->saveAnswers = {QString()};  // cancelled
    w.btSaveClick();
    ASSERT_EQ(ui->saveDialogs.size(), 1u);
    // With an empty file box the proposal is empty, not a bare ".pdf", while the default suffix is
    // still pdf.
    EXPECT_EQ(ui->saveDialogs[0].fileName, QString());
    EXPECT_EQ(ui->saveDialogs[0].defaultSuffix, QStringLiteral("pdf"));
}

TEST_F(MainWindowTest, ConvertCancelledOrFailedOpensNothing)
{
    const QString input =
        write(QStringLiteral("checking.qfx"), ofxFile(2, QStringLiteral("1")).toUtf8());
    TfmMain& w = create({input});
    ui->saveAnswers = {QString()};  // cancelled
    // The menu's Convert item, cancelled, opens nothing.
    w.mnSave->trigger();
    EXPECT_TRUE(ui->openedFiles.isEmpty());

    // A folder that does not exist, a full disk: the box says so in the
    // words a CSV file gets, naming the file and why; nothing is opened.
    // The full disk is a full device of the test's own.
    if (!test::makeDevice(dir.filePath(QStringLiteral("full")), test::Device::Full))
        GTEST_SKIP() << "no device nodes here";
    const QString full = dir.filePath(QStringLiteral("full.pdf"));
    ASSERT_EQ(::symlink("full", QFile::encodeName(full).constData()), 0);
    const struct {
        QString file;
        const char* reason;
    } failures[] = {
        {dir.filePath(QStringLiteral("missing/report.pdf")), "No such file or directory"},
        {full, "No space left on device"},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.reason);
        ui->messages.clear();
        ui->saveAnswers = {c.file};
        w.btSaveClick();
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].text,
                  "Cannot save to this file \"" + c.file + "\": " + QLatin1String(c.reason));
        EXPECT_EQ(ui->messages[0].style, platform::MbErrorOk);
        EXPECT_TRUE(ui->openedFiles.isEmpty());
    }
    // The missing folder was not created.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/report.pdf"))));
    // The link to the device is still a link.
    EXPECT_EQ(QFile::symLinkTarget(full), dir.filePath(QStringLiteral("full")));
}

TEST_F(MainWindowTest, PrintShowsThePreviewWhoseExportAsksForOptionsAndAFile)
{
    const QString input =
        write(QStringLiteral("checking.qfx"), ofxFile(60, QStringLiteral("4400123")).toUtf8());
    TfmMain& w = create({input});

    // Offscreen the modal preview is not run, so the command returns.
    w.btPrint->click();

    const QString pdf =
        test::artifactDir(QStringLiteral("main_window")) + QStringLiteral("/preview_export.pdf");
    QFile::remove(pdf);
    int pages = 0;
    QString exportButton;
    QString printFile;
    bool cancelled = true, exported = false;
    // Declared outside the runner's scope, so its count can be checked afterwards and its
    // destructor restores the default dialog at the test's end.
    RecordingPdfDialog dialog(platform::MrOk);
    {
        ScopedPreviewRunner runner([&](TPreviewWindow& preview) {
            // 60 rows take three pages.
            pages = preview.PageCount();
            if (QAction* a = preview.ExportAction()) exportButton = a->text();
            // The print dialog's file, read and the dialog closed unused.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                if (!box) {
                    ADD_FAILURE() << "no print dialog";
                    return;
                }
                if (QLineEdit* file = TPreviewWindow::PrintDialogFileBox(*box))
                    printFile = file->text();
                else
                    ADD_FAILURE() << "the print dialog has no file box by that name";
                box->close();
            });
            preview.Print();
            // The options dialog answers Cancel first: no save box, no file.
            TPDFExport::SetDialogRunner([&](TPDFExport&) { return int(platform::MrCancel); });
            cancelled = !preview.Export();
            // This runner replaced the recorder's own, so it counts into the recorder's `shown`
            // itself.
            TPDFExport::SetDialogRunner([&](TPDFExport&) {
                ++dialog.shown;
                return int(platform::MrOk);
            });
            ui->saveAnswers = {pdf};
            exported = preview.Export();
        });
        // The preview goes to the runner above, which does all its work before btPrintClick
        // returns.
        w.btPrintClick();
    }
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(exportButton, QStringLiteral("Export to PDF"));
    // Printed to a file or exported, the statement's name in its folder, as
    // Convert proposes it.
    EXPECT_EQ(printFile, dir.filePath(QStringLiteral("checking.pdf")));
    EXPECT_TRUE(cancelled);
    ASSERT_TRUE(exported);
    EXPECT_EQ(dialog.shown, 1);
    ASSERT_EQ(ui->saveDialogs.size(), 1u) << "the save box only after the options";
    EXPECT_EQ(ui->saveDialogs[0].title, QStringLiteral("Export to PDF"));
    EXPECT_EQ(ui->saveDialogs[0].fileName, QStringLiteral("checking.pdf"));
    // The statement's folder is offered as the starting folder, while the name is given alone.
    EXPECT_EQ(QDir(ui->saveDialogs[0].initialFolder), QDir(dir.path()));
    EXPECT_EQ(pdfPageCount(pdf), 3);
    EXPECT_TRUE(qpdfAccepts(pdf));
}

// ------------------------------------------------ Help and Language menus

// A fixed list of system locales, so the menu does not depend on the machine.
class MenuLocaleService : public EnglishLocaleService {
public:
    // Seven locales: two for German, two for English, one each for French, Swahili and Spanish.
    QStringList supportedLocales() const override
    {
        return {QStringLiteral("fr_FR"), QStringLiteral("de_DE"), QStringLiteral("en_US"),
                QStringLiteral("de_AT"), QStringLiteral("en_CA"), QStringLiteral("sw_KE"),
                QStringLiteral("es_ES")};
    }
};

class LanguageMenuTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Replaces the English service installed by the base SetUp; the original is still held in
        // savedLocales and restored by TearDown.
        platform::setLocaleService(std::make_unique<MenuLocaleService>());
    }
    // The language entries: caption, code, checked.
    struct Entry {
        QString caption, code;
        bool checked;
    };
    // Language entries are the actions whose data is 0; each keeps its language code in its status
    // tip.
    std::vector<Entry> entries() const
    {
        std::vector<Entry> r;
        for (QAction* a : window->mnLanguage->actions())
            if (a->data().toInt() == 0) r.push_back({a->text(), a->statusTip(), a->isChecked()});
        return r;
    }
    // The entry for `code`, or null when the menu lists none.
    QAction* entry(const QString& code) const
    {
        for (QAction* a : window->mnLanguage->actions())
            if (a->data().toInt() == 0 && a->statusTip() == code) return a;
        return nullptr;
    }
};

TEST_F(LanguageMenuTest, ListsEachTranslatedLanguageOnceWithTheCurrentOneChecked)
{
    TfmMain& w = create();
    ASSERT_EQ(GetTranslator().Language(), QStringLiteral("en"));
    // Built twice, to show that a second opening replaces the entries rather than adding to them.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        // Emitting aboutToShow rebuilds the menu as opening it would, without showing it.
        emit w.mnLanguage->aboutToShow();
        const auto e = entries();
        QStringList codes, captions;
        for (const Entry& x : e) {
            codes << x.code;
            captions << x.caption;
            EXPECT_EQ(x.checked, x.code == QStringLiteral("en")) << x.code.toStdString();
        }
        // de_DE and de_AT fall back to one "de" entry, en_US to "en", en_CA
        // has its own file; sw_KE has no translation. Sorted by caption.
        EXPECT_EQ(codes, (QStringList{"de", "en-ca", "en", "es", "fr"}));
        EXPECT_EQ(captions, (QStringList{QStringLiteral("de - Deutsch"),
                                         QStringLiteral("en - Canadian English ( Canada )"),
                                         QStringLiteral("en - English"),
                                         QString::fromUtf8("es - espa\u00f1ol"),
                                         QString::fromUtf8("fr - fran\u00e7ais")}));
        // The fixed entries stay in front.
        EXPECT_EQ(w.mnLanguage->actions().at(0), w.mnAddEditTranslation);
        EXPECT_EQ(w.mnLanguage->actions().at(1), w.Submitselectedtranslation1);
        EXPECT_FALSE(w.Submitselectedtranslation1->isEnabled()) << "a built-in language";
    }
}

TEST_F(LanguageMenuTest, PickingALanguageTranslatesTheWindowAndStoresIt)
{
    TfmMain& w = create();
    emit w.mnLanguage->aboutToShow();
    QAction* current = entry(QStringLiteral("en"));
    ASSERT_NE(current, nullptr);
    current->trigger();  // the current language: nothing happens
    EXPECT_TRUE(current->isChecked());
    EXPECT_EQ(readSettingString(QStringLiteral("language"), QStringLiteral("<none>")),
              QStringLiteral("<none>"))
        << "nothing stored";

    QAction* german = entry(QStringLiteral("de"));
    ASSERT_NE(german, nullptr);
    german->trigger();
    EXPECT_EQ(GetTranslator().Language(), QStringLiteral("de"));
    // Until the next opening the marks stay as built.
    EXPECT_FALSE(german->isChecked());
    EXPECT_TRUE(current->isChecked());
    // A pick from the menu is stored in the settings.
    EXPECT_EQ(readSettingString(QStringLiteral("language"), QString()), QStringLiteral("de"));
    const struct {
        QString actual;
        const char* expected;
    } captions[] = {
        {w.btReadFile->text(), "Durchsuchen"},
        {w.btSave->text(), "Convert to PDF"},
        {w.mnLanguage->title(), "Sprache"},
        {w.mnSettings->title(), "Einstellungen"},
        {w.mnHelp->title(), "Hilfe"},
        {w.mnAbout->text(), "Über"},
        {w.mnOnlineHelp->text(), "Online-Hilfe"},
        {w.mnAddEditTranslation->text(), "Übersetzung hinzufügen/bearbeiten..."},
        {w.Submitselectedtranslation1->text(), "Ausgewählte Übersetzung einsenden"},
        {w.mnCheckForUpdates->text(), "Nach Updates suchen..."},
        {w.btPrint->text(), "Drucken"},
        {w.grBoxOther->title(), "Sonstiges"},
    };
    for (const auto& c : captions) EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));

    // The next opening marks the new language.
    emit w.mnLanguage->aboutToShow();
    for (const Entry& e : entries())
        EXPECT_EQ(e.checked, e.code == QStringLiteral("de")) << e.code.toStdString();

    // The next start begins in it.
    window.reset();
    // Reset, so the new window's language can only come from the settings.
    resetTranslator();
    create();
    EXPECT_EQ(GetTranslator().Language(), QStringLiteral("de"));
}

TEST_F(LanguageMenuTest, TheToolkitsButtonsSpeakTheProgramsLanguage)
{
    TfmMain& w = create();
    auto buttons = [] {
        QMessageBox box;
        // The standard Yes and No buttons of a toolkit box, each with an ampersand marking its
        // shortcut.
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return QStringList{box.button(QMessageBox::Yes)->text(),
                           box.button(QMessageBox::No)->text()};
    };
    EXPECT_EQ(buttons(), (QStringList{"&Yes", "&No"}));
    emit w.mnLanguage->aboutToShow();
    entry(QStringLiteral("de"))->trigger();
    // After German is picked, the toolkit's own buttons are German too, and the layout stays left
    // to right.
    EXPECT_EQ(buttons(), (QStringList{"&Ja", "&Nein"}));
    EXPECT_EQ(w.layoutDirection(), Qt::LeftToRight);
    // The preview is the toolkit's preview, in its words.
    QStringList preview;
    {
        ScopedPreviewRunner runner([&](TPreviewWindow& window) {
            preview << window.windowTitle() << window.ExportAction()->text();
        });
        w.btPrintClick();
    }
    EXPECT_EQ(preview, (QStringList{"Druckvorschau", "PDF exportieren"}));
    emit w.mnLanguage->aboutToShow();
    entry(QStringLiteral("en"))->trigger();
    EXPECT_EQ(buttons(), (QStringList{"&Yes", "&No"}));
}

QImage cellInk(StatementListView* list, int column)
{
    // The selection is cleared so its highlight does not change the ink of the cell in row 0.
    list->clearSelection();
    return inkIn(list->viewport(), list->visualRect(list->model()->index(0, column)));
}

QImage captionInk(StatementListView* list, int column)
{
    // The header section over `column`, at its place in the viewport.
    QHeaderView* header = list->horizontalHeader();
    return inkIn(header, QRect(header->sectionViewportPosition(column), 0,
                               header->sectionSize(column), header->height()));
}

TEST_F(LanguageMenuTest, UnderARightToLeftLanguageLatinPayeesAndAmountsReadAsWritten)
{
    QString ofx = ofxFile(1, QStringLiteral("111"));
    // A payee that begins with digits and an amount that begins with a minus, whose order a
    // right-to-left paragraph could change.
    ofx.replace(QStringLiteral("Shop 1"), QStringLiteral("460 SW MT SI BLVD"));
    ofx.replace(QStringLiteral("-1.25"), QStringLiteral("-33.83"));
    TfmMain& w = create({write(QStringLiteral("a.qfx"), ofx.toUtf8())});
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Column 0 holds the row number.
    const int payee = 2, amount = 3;
    ASSERT_EQ(transactions().cells(0).at(payee), QStringLiteral("460 SW MT SI BLVD"));
    ASSERT_EQ(transactions().cells(0).at(amount), QStringLiteral("-33.83"));
    // Pictures under English, to compare with the same cells under the right-to-left language.
    const QImage payeeLtr = cellInk(w.lvImport, payee);
    const QImage amountLtr = cellInk(w.lvImport, amount);
    const int rowNo = 0;
    ASSERT_EQ(w.lvImport->model()->headerData(rowNo, Qt::Horizontal).toString(),
              QStringLiteral("Row #"));
    const QImage captionLtr = captionInk(w.lvImport, rowNo);

    // A translation made in the editor for a language written right to left.
    const QString file = GetTranslator().GetPathToWrite() + QStringLiteral("ar.lng");
    // A one-entry language file is enough to make that language available.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[TfmMain]\n10003=\xd8\xaa\xd8\xb5\xd9\x81\xd8\xad\n");
    f.close();
    GetTranslator().SetLanguage(QStringLiteral("ar"));
    // Lets the direction change reach the widgets and repaint them.
    QApplication::processEvents();
    EXPECT_EQ(w.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(w.lvImport->layoutDirection(), Qt::RightToLeft);
    // Less than 5% of the ink differs: the cells and the caption look as they did left to right.
    EXPECT_LT(inkDifference(cellInk(w.lvImport, payee), payeeLtr), 0.05);
    EXPECT_LT(inkDifference(cellInk(w.lvImport, amount), amountLtr), 0.05);
    EXPECT_LT(inkDifference(captionInk(w.lvImport, rowNo), captionLtr), 0.05);

    GetTranslator().SetLanguage(QStringLiteral("en"));
    EXPECT_EQ(w.layoutDirection(), Qt::LeftToRight);
    QFile::remove(file);
}

// The Source page shows the file as stored under a right-to-left language:
// "<CODE>0" does not turn into "0<CODE>".
TEST_F(LanguageMenuTest, UnderARightToLeftLanguageTheSourcePageShowsTheFileAsStored)
{
    QString ofx = ofxFile(3, QStringLiteral("111"));
    // Adds a status block whose <CODE>0 line starts with markup and ends with a digit.
    ofx.replace(QStringLiteral("<STMTTRNRS>"),
                QStringLiteral("<STMTTRNRS>\n<TRNUID>1\n<STATUS>\n<CODE>0\n<SEVERITY>INFO\n"
                               "</STATUS>\n"));
    // A memo in a right-to-left script, on a line of its own.
    ofx.replace(QStringLiteral("<MEMO>Memo 2"),
                QStringLiteral("\n<MEMO>\u0641\u0627\u062a\u0648\u0631\u0629 2\n"));
    TfmMain& w = create({write(QStringLiteral("a.qfx"), ofx.toUtf8())});
    ASSERT_EQ(transactions().count(), 3);
    // Sized so that the lines checked are in view.
    w.resize(700, 400);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.pcMain->setCurrentWidget(w.tsFile);
    SourceTextView* source = w.meFileSource;
    const int code = int(source->lines().indexOf(QStringLiteral("<CODE>0")));
    const int status = int(source->lines().indexOf(QStringLiteral("</STATUS>")));
    ASSERT_GE(code, 0);
    ASSERT_GE(status, 0);
    auto lineInk = [source](int line) {
        QApplication::processEvents();
        const int height = source->fontMetrics().lineSpacing();
        return inkIn(source->viewport(), QRect(0, (line - source->firstVisibleLine()) * height,
                                               source->viewport()->width(), height));
    };
    const QImage codeLtr = lineInk(code);
    const QImage statusLtr = lineInk(status);

    const QString file = GetTranslator().GetPathToWrite() + QStringLiteral("ar.lng");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[TfmMain]\n10016=\xd8\xa7\xd9\x84\xd9\x85\xd8\xb5\xd8\xaf\xd8\xb1\n");
    f.close();
    GetTranslator().SetLanguage(QStringLiteral("ar"));
    ASSERT_EQ(source->layoutDirection(), Qt::RightToLeft);
    EXPECT_LT(inkDifference(lineInk(code), codeLtr), 0.05);
    EXPECT_LT(inkDifference(lineInk(status), statusLtr), 0.05);
    const QString shot =
        test::artifactDir(QStringLiteral("screenshots")) + QStringLiteral("/main_source_rtl.png");
    EXPECT_TRUE(w.grab().save(shot)) << shot.toStdString();

    GetTranslator().SetLanguage(QStringLiteral("en"));
    QFile::remove(file);
}

// The glyphs at the two ends of the first line of text an image shows, by
// where their ink lies: wholly in the line's upper half (a quote mark),
// wholly in its lower half (a full stop), or over both (most letters).
enum class Glyph { None, High, Low, Full };
struct LineEnds {
    Glyph left = Glyph::None;
    Glyph right = Glyph::None;
};
LineEnds firstLineEnds(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_Grayscale8);
    // A pixel counts as ink when its grey level is below 128.
    auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // `top` is the first row with ink; `bottom` is the row before the next row without ink, or the
    // last row when the ink runs to the bottom.
    int top = -1, bottom = image.height() - 1;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x) ink = dark(x, y);
        if (top < 0 && ink) top = y;
        if (top >= 0 && !ink) {
            bottom = y - 1;
            break;
        }
    }
    // An image with no ink gives None at both ends.
    if (top < 0) return {};
    auto columnInk = [&](int x) {
        for (int y = top; y <= bottom; ++y)
            if (dark(x, y)) return true;
        return false;
    };
    // The glyph whose columns of ink come first from `from`, going by `step`.
    auto glyph = [&](int from, int step) {
        int x = from;
        while (x >= 0 && x < image.width() && !columnInk(x)) x += step;
        // Rows above `middle` are the upper half: for a line from 10 to 21 the height is 12 and
        // middle is 16, so rows 10 to 15 are upper and 16 to 21 lower.
        const int middle = top + (bottom - top + 1) / 2;
        bool upper = false, lower = false;
        // The glyph is the first run of columns with ink; a single empty column ends it.
        for (; x >= 0 && x < image.width() && columnInk(x); x += step)
            for (int y = top; y <= bottom; ++y)
                if (dark(x, y)) (y < middle ? upper : lower) = true;
        return upper && lower ? Glyph::Full : upper ? Glyph::High : Glyph::Low;
    };
    // Scans rightwards from the left edge and leftwards from the right edge.
    return {glyph(0, 1), glyph(image.width() - 1, -1)};
}

// Under a right-to-left language every box and the status bar read right
// to left, whatever their first word: a box that begins with a path has the
// path's opening quote mark where the reader starts, at the right; an
// untranslated status has its full stop at the left.
TEST_F(LanguageMenuTest, UnderARightToLeftLanguageBoxesAndTheStatusReadRightToLeft)
{
    const QString whole = ofxFile(5, QStringLiteral("111"));
    const QString cut = write(QStringLiteral("cut.qfx"),
                              whole.left(whole.indexOf(QStringLiteral("Shop 4"))).toUtf8());
    const QString cats = write(QStringLiteral("cats.qif"), kCategoriesQif);
    TfmMain& w = create();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QString file = GetTranslator().GetPathToWrite() + QStringLiteral("ar.lng");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[TfmMain]\n10003=\xd8\xaa\xd8\xb5\xd9\x81\xd8\xad\n");
    f.close();
    struct Shown {
        QString text;
        LineEnds ends;
    };
    std::vector<Shown> boxes;
    std::vector<LineEnds> statuses;
    // The boxes the program shows, drawn where no window may be run.
    auto previousUi = platform::setUiServices(std::make_unique<platform::QtUiServices>());
    // Shows each box just long enough to grab its text label, records the text and the label's
    // line ends, hides it and answers OK.
    auto previousRunner = platform::QtUiServices::setBoxRunner([&](QMessageBox& box) {
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        EXPECT_NE(label, nullptr);
        if (!label) return int(QMessageBox::Ok);
        box.show();
        QApplication::processEvents();
        boxes.push_back({box.text(), firstLineEnds(label->grab().toImage())});
        box.hide();
        return int(QMessageBox::Ok);
    });
    // English first, then the right-to-left language from the file just written; each pass loads
    // the cut file, which raises the box, then the category file, which sets the status.
    for (const char* language : {"en", "ar"}) {
        GetTranslator().SetLanguage(QString::fromLatin1(language));
        w.edFileName->setText(cut);
        QTest::keyClick(w.edFileName, Qt::Key_Return);
        w.edFileName->setText(cats);
        QTest::keyClick(w.edFileName, Qt::Key_Return);
        QApplication::processEvents();
        statuses.push_back(firstLineEnds(w.statusPanel->grab().toImage()));
    }
    platform::QtUiServices::setBoxRunner(std::move(previousRunner));
    platform::setUiServices(std::move(previousUi));
    GetTranslator().SetLanguage(QStringLiteral("en"));
    QFile::remove(file);

    ASSERT_EQ(boxes.size(), 2u);
    for (const Shown& b : boxes)
        EXPECT_TRUE(b.text.contains(QStringLiteral("The file ends early"))) << b.text.toStdString();
    // The box's first line ends in a word, the status's begins with "The".
    const struct {
        const char* what;
        bool quoteAtLeft;
    } box[] = {{"left to right", true}, {"right to left", false}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(box[i].what);
        const LineEnds& ends = boxes[i].ends;
        // Left to right, the path's opening quote is at the left edge and a word ends the line at
        // the right; right to left, the quote moves to the right.
        EXPECT_EQ(ends.left == Glyph::High, box[i].quoteAtLeft);
        EXPECT_EQ(ends.right == Glyph::High, !box[i].quoteAtLeft);
    }
    // English status: the capital T at the left, the full stop at the right.
    EXPECT_EQ(statuses[0].left, Glyph::Full);
    EXPECT_EQ(statuses[0].right, Glyph::Low);
    EXPECT_EQ(statuses[1].left, Glyph::Low) << "the full stop where a right-to-left line ends";
    EXPECT_EQ(statuses[1].right, Glyph::Full);
}

TEST_F(LanguageMenuTest, SubmittingIsOfferedForALanguageFromAFile)
{
    TfmMain& w = create();
    // A user's own file for German, in the user's translation folder.
    const QString folder = GetTranslator().PathList().value(0);
    ASSERT_FALSE(folder.isEmpty());
    QFile f(folder + QStringLiteral("de.lng"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[TfmMain]\n10003=Suchen\n");
    f.close();

    emit w.mnLanguage->aboutToShow();
    // The current language is still the built-in one.
    EXPECT_FALSE(w.Submitselectedtranslation1->isEnabled());
    entry(QStringLiteral("de"))->trigger();
    EXPECT_EQ(w.btReadFile->text(), QStringLiteral("Suchen"));
    emit w.mnLanguage->aboutToShow();
    // With German now read from the user's file, submitting is offered.
    EXPECT_TRUE(w.Submitselectedtranslation1->isEnabled());
    QFile::remove(folder + QStringLiteral("de.lng"));
}

TEST_F(LanguageMenuTest, ATranslationSavedInTheEditorBecomesTheLanguageAndCanBeSubmitted)
{
    TfmMain& w = create();
    emit w.mnLanguage->aboutToShow();
    EXPECT_FALSE(w.Submitselectedtranslation1->isEnabled()) << "a built-in language";
    EXPECT_EQ(entry(QStringLiteral("sw-ke")), nullptr) << "no translation yet";

    const QString folder = GetTranslator().GetPathToWrite();
    ASSERT_FALSE(folder.isEmpty());
    const QString saved = folder + QStringLiteral("sw-ke.lng");
    QFile::remove(saved);
    ui->messageAnswers = {platform::MrNo};  // no submission now
    bool acted = false;
    // Queued before the editor opens, so it runs inside the editor's modal loop; if no editor is
    // modal it returns at once and `acted` stays false.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TfmSelfTranslate*>(QApplication::activeModalWidget());
        if (!editor) return;
        acted = true;
        QComboBox* target = editor->cbLanguageLocale;
        for (int i = 0; i < target->count(); ++i) {
            // Each item's data holds a pointer to its TLanguageItem, stored as an integer.
            const auto* item =
                reinterpret_cast<const TLanguageItem*>(target->itemData(i).value<quintptr>());
            if (item->Language != QStringLiteral("sw-ke")) continue;
            target->setCurrentIndex(i);
            // setCurrentIndex does not emit activated, so the test emits it as a user's pick
            // would.
            emit target->activated(i);
        }
        editor->btSave->click();
        // Closes the editor if saving left it open, ending the modal loop.
        if (editor->isVisible()) editor->reject();
    });
    w.mnAddEditTranslation->trigger();
    ASSERT_TRUE(acted) << "the editor was not shown modally";
    ASSERT_TRUE(QFile::exists(saved));

    // Saving makes the new file the current language.
    EXPECT_EQ(GetTranslator().Language(), QStringLiteral("sw-ke"));
    EXPECT_EQ(readSettingString(QStringLiteral("language"), QStringLiteral("<none>")),
              QStringLiteral("<none>"))
        << "only a pick in the menu is stored";
    emit w.mnLanguage->aboutToShow();
    QAction* swahili = entry(QStringLiteral("sw-ke"));
    ASSERT_NE(swahili, nullptr);
    EXPECT_TRUE(swahili->isChecked());
    EXPECT_TRUE(w.Submitselectedtranslation1->isEnabled()) << "now from a file";
    QFile::remove(saved);
}

TEST_F(MainWindowTest, HelpMenuOpensTheHelpPageAndTheAboutBox)
{
    TfmMain& w = create();
    w.mnOnlineHelp->trigger();
    EXPECT_EQ(ui->openedUrls, QStringList{productHelpPageUrl()});

    QString name, version, link;
    // The about box goes to this runner instead of being shown; its fields are read there.
    const auto previous = TfmAbout::SetShowRunner([&](TfmAbout& box) {
        name = box.laProductName->text();
        version = box.laVersion->text();
        link = box.www->text();
    });
    w.mnAbout->trigger();
    TfmAbout::SetShowRunner(previous);
    EXPECT_EQ(name, QStringLiteral("Ledgrove"));
    EXPECT_EQ(version, QStringLiteral("Version ") + appVersionText());
    EXPECT_EQ(link, productHomePageUrl());
}

TEST_F(MainWindowTest, CheckForUpdatesReportsTheTranslatedNoticeWhenNothingIsNewer)
{
    TfmMain& w = create();
    ASSERT_TRUE(w.mnCheckForUpdates->isEnabled());
    test::UpdateServer server;
    server.answers["/ledgrove.inf"] = {200, "version=1.0\r\n"};
    // Lets the updater fetch from the loopback address over plain HTTP.
    updaterSystem().allowLoopbackHttp = true;
    GetMyApp().Version = QStringLiteral("3.0.0.2");
    GetMyApp().VersionURL = server.url(QStringLiteral("/ledgrove.inf"));

    struct Case {
        const char* language;
        const char* notice;
    };
    // English checks the exact words; German checks only that they differ from the English ones.
    const Case cases[] = {{"en", "The application is up to date"}, {"de", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        GetTranslator().SetLanguage(QString::fromLatin1(c.language));
        ui->messages.clear();
        w.mnCheckForUpdates->trigger();
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].style, 64);
        EXPECT_EQ(ui->messages[0].text, UpToDateText());
        if (c.notice)
            EXPECT_EQ(ui->messages[0].text, QString::fromLatin1(c.notice));
        else
            EXPECT_NE(ui->messages[0].text, QStringLiteral("The application is up to date"));
    }
    // One request per check.
    EXPECT_EQ(server.targets.size(), 2);
    // Puts back the app info and the updater state changed above.
    ResetMyApp();
    resetUpdaterSystem();
    FinalizeSelfUpdater();
}

}  // namespace
}  // namespace ledgrove
