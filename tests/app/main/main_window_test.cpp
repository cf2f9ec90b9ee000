#include "app/main/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/main/main_window_settings.h"
#include "app/presenter/column_captions.h"
#include "app/presenter/parsed_file_presenter.h"
#include "app/presenter/statement_list_model.h"
#include "app/presenter/statement_list_view.h"
#include "framework/settings/settings_helper.h"
#include "framework/translation/translator.h"
#include "platform/format_settings.h"
#include "platform/locale_service.h"
#include "platform/ui_services.h"
#include "statements/model/parsed_account.h"
#include "statements/text/date_helper.h"
#include "support/test_env.h"

namespace ledgrove {
namespace {

using platform::ScopedRecordingUi;

QString ofxFile(int count, const QString& account, int firstDay = 1)
{
    QString s =
        QStringLiteral(
            "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
            "<CURDEF>USD<BANKACCTFROM><BANKID>123<ACCTID>%1<ACCTTYPE>CHECKING</BANKACCTFROM>"
            "<BANKTRANLIST>\n")
            .arg(account);
    for (int i = 0; i < count; ++i)
        s += QStringLiteral(
                 "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>202401%1<TRNAMT>-%2.25<FITID>%3-%4"
                 "<NAME>Shop %4<MEMO>Memo %4</STMTTRN>\n")
                 .arg(firstDay + i % 20, 2, 10, QLatin1Char('0'))
                 .arg(i + 1)
                 .arg(account)
                 .arg(i + 1);
    s += QStringLiteral(
        "</BANKTRANLIST><LEDGERBAL><BALAMT>100.00<DTASOF>20240131</LEDGERBAL>"
        "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n");
    return s;
}

const char* kCategoriesQif =
    "!Type:Cat\nNFood\nDGroceries\nE\n^\nNSalary\nDPay, \"monthly\"\nI\n^\n";
const char* kMemorizedQif = "!Type:Memorized\nKC\nPRent\nMFlat\nT-1000.00\n^\n";

// The window takes its language and formats from the machine; the tests
// pin both to US English so they pass under any locale.
class EnglishLocaleService : public platform::QtLocaleService {
public:
    QString userDefaultLocale() const override { return QStringLiteral("en_US"); }
};

class MainWindowTest : public ::testing::Test {
protected:
    platform::ScopedFormatSettings pinnedFormats{platform::FormatSettings::usEnglish()};

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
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

    static QString settingsPath()
    {
        return test::scratchDir() + QStringLiteral("/config/Vorlith/Ledgrove.ini");
    }
    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    void writeSettings(const QByteArray& ini)
    {
        QDir().mkpath(QFileInfo(settingsPath()).path());
        QFile f(settingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    TfmMain& create(const QStringList& args = {})
    {
        window = std::make_unique<TfmMain>(args);
        return *window;
    }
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
    EXPECT_TRUE(w.pcMain->isTabVisible(w.pcMain->indexOf(w.tsSettings)));
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Ledgrove (")));
    EXPECT_TRUE(w.ckOpenAfterSave->isChecked());
    EXPECT_FALSE(w.ckClean->isChecked());
    EXPECT_FALSE(w.btPrint->isEnabled()) << "printing waits for the report engine";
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
        platform::FormatSettings dayFirst = platform::FormatSettings::usEnglish();
        dayFirst.shortDateFormat = QStringLiteral("dd/MM/yyyy");
        platform::ScopedFormatSettings pinned(dayFirst);
        resetDateState();
        TfmMain& w = create();
        EXPECT_EQ(w.cbQIFDateFormat->currentIndex(), 1) << "day-first system default";
        w.ckClean->setChecked(true);
        w.cbCurrencyFormat->setEditText(QStringLiteral("#.00;(#.00)"));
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
    qsizetype at = 0;
    for (const QString& key : order) {
        SCOPED_TRACE(key.toStdString());
        const qsizetype found = text.indexOf(QLatin1Char('\n') + key + QLatin1Char('='), at);
        ASSERT_GE(found, 0) << text.toStdString();
        at = found + 1;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("inputdateformat=1")));
    EXPECT_TRUE(text.contains(QStringLiteral("cleanforquotes=1")));
    EXPECT_TRUE(text.contains(QStringLiteral("CurrencyFormat=#.00;(#.00)")));
    EXPECT_TRUE(text.contains(QStringLiteral("[main_CurrencyFormatList]")));
    EXPECT_TRUE(text.contains(QStringLiteral("Maximized=0")));

    FreeStorages();
    TfmMain& again = create();
    EXPECT_EQ(again.cbQIFDateFormat->currentIndex(), 1);
    EXPECT_TRUE(again.ckClean->isChecked());
    EXPECT_EQ(again.cbCurrencyFormat->currentText(), QStringLiteral("#.00;(#.00)"));
    EXPECT_EQ(again.cbCurrencyFormat->count(), 7);
}

TEST_F(MainWindowTest, UnusualStoredValues)
{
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
    QFile f(folder + QStringLiteral("xx.lng"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[TfmMain]\n10003=Durchsuchen\n10017=Zeile\n10060=Falsch\n10015=Buchungen\n");
    f.close();
    GetTranslator().SetLanguage(QStringLiteral("xx"));
    EXPECT_EQ(w.btReadFile->text(), QStringLiteral("Durchsuchen"));
    EXPECT_EQ(w.btSave->text(), QStringLiteral("Convert to PDF"));
    EXPECT_EQ(transactions().columnCaptions().first(), QStringLiteral("Zeile"));
    EXPECT_EQ(mainWindowTexts().formatIsInvalid, QStringLiteral("Falsch"));
    QFile::remove(folder + QStringLiteral("xx.lng"));
}

TEST_F(MainWindowTest, FirstIdleOpensTheFileDialogUnlessAFileWasGiven)
{
    create();
    QApplication::processEvents();
    ASSERT_EQ(ui->openDialogs.size(), 1u);
    EXPECT_TRUE(ui->openDialogs[0].multiSelect);
    EXPECT_EQ(ui->openDialogs[0].filter,
              QStringLiteral("(Quicken (Web Connect))|*.QFX|All Files (*.*)|*.*"));
    QApplication::processEvents();
    EXPECT_EQ(ui->openDialogs.size(), 1u) << "only once";
    window.reset();

    ui->openDialogs.clear();
    const QString file = write(QStringLiteral("a.qfx"), ofxFile(3, QStringLiteral("111")).toUtf8());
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
    TfmMain& w = create({dir.filePath(QStringLiteral("a.qfx"))});  // something to clear
    ASSERT_EQ(transactions().count(), 3);

    w.cbCurrencyFormat->setEditText(QStringLiteral("0.0.0"));  // invalid: not handed over
    w.cbDateFormat->setEditText(QStringLiteral("DD.MM.YYYY"));
    ui->openAnswers = {{a, dir.filePath(QStringLiteral("vanished.qfx")), b, c}};
    w.btReadFileClick();

    EXPECT_EQ(transactions().count(), 10) << "emptied first, then all three files";
    EXPECT_EQ(transactions().item(9).cells.at(0), QStringLiteral("10"));
    EXPECT_EQ(w.edFileName->text(), c);
    EXPECT_EQ(w.pcContents->tabText(0), QStringLiteral("Transactions (10)"));
    EXPECT_EQ(w.pcContents->tabText(1), QStringLiteral("Categories (0)"));
    EXPECT_EQ(GetParsedFilePresenter().Formats().currencyFormat, QStringLiteral("0.00;-0.00"));
    EXPECT_EQ(GetParsedFilePresenter().Formats().dateFormat, QStringLiteral("DD.MM.YYYY"));
    EXPECT_EQ(transactions().item(0).cells.at(1), QStringLiteral("01.01.2024"));
    EXPECT_EQ(ui->openDialogs.back().fileName, dir.filePath(QStringLiteral("a.qfx")));
    EXPECT_FALSE(w.meFileSource->toPlainText().isEmpty());

    // Cancelling the dialog keeps the lists, but the patterns went over.
    w.cbDateFormat->setEditText(QStringLiteral("YYYY"));
    w.btReadFileClick();
    EXPECT_EQ(transactions().count(), 10);
    EXPECT_EQ(GetParsedFilePresenter().Formats().dateFormat, QStringLiteral("YYYY"));
}

TEST_F(MainWindowTest, EnterInTheFileBoxAddsTheFileOrBrowses)
{
    const QString a = write(QStringLiteral("a.qfx"), ofxFile(3, QStringLiteral("111")).toUtf8());
    const QString b = write(QStringLiteral("b.qfx"), ofxFile(5, QStringLiteral("222")).toUtf8());
    TfmMain& w = create({a});
    w.edFileName->setText(b);
    QTest::keyClick(w.edFileName, Qt::Key_Return);
    EXPECT_EQ(transactions().count(), 8) << "added to what is listed";
    EXPECT_EQ(transactions().item(7).cells.at(0), QStringLiteral("8"));
    EXPECT_TRUE(ui->openDialogs.empty());

    w.edFileName->setText(dir.filePath(QStringLiteral("missing.qfx")));
    QTest::keyClick(w.edFileName, Qt::Key_Return);
    EXPECT_EQ(ui->openDialogs.size(), 1u);
    EXPECT_EQ(transactions().count(), 8);
}

TEST_F(MainWindowTest, SelectAllUndoAndItsEnabledState)
{
    const QString a = write(QStringLiteral("a.qfx"), ofxFile(3, QStringLiteral("111")).toUtf8());
    const QString b = write(QStringLiteral("b.qfx"), ofxFile(5, QStringLiteral("222")).toUtf8());
    TfmMain& w = create();
    w.mnEditClick();
    EXPECT_FALSE(w.UndoLastLoad1->isEnabled()) << "nothing loaded yet";

    ui->openAnswers = {{a, b}};
    w.btReadFileClick();
    ASSERT_EQ(transactions().count(), 8);
    w.mnEditClick();
    EXPECT_TRUE(w.UndoLastLoad1->isEnabled());

    w.ckSelectAll->click();  // off
    for (int i = 0; i < transactions().count(); ++i)
        EXPECT_FALSE(transactions().item(i).checked) << i;
    w.ckSelectAll->click();  // on again
    for (int i = 0; i < transactions().count(); ++i)
        EXPECT_TRUE(transactions().item(i).checked) << i;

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

    TfmMain& started = create({a});
    EXPECT_TRUE(started.UndoLastLoad1->isEnabled()) << "after a command-line load";
}

TEST_F(MainWindowTest, PatternPreviewsAndTheirBoxes)
{
    TfmMain& w = create();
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
        c.box->setEditText(QString());
        c.box->setEditText(QString::fromUtf8(c.pattern));
        EXPECT_EQ(c.preview->text().toStdString(), c.shown);
    }

    // Leaving a box keeps a valid new pattern as its first item, once.
    w.cbCurrencyFormat->setEditText(QStringLiteral("0.000"));
    w.cbCurrencyFormatExit(w.cbCurrencyFormat);
    w.cbCurrencyFormatExit(w.cbCurrencyFormat);
    EXPECT_EQ(w.cbCurrencyFormat->itemText(0), QStringLiteral("0.000"));
    EXPECT_EQ(w.cbCurrencyFormat->count(), 8);
    w.cbCurrencyFormat->setEditText(QStringLiteral("0.0.0"));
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
    ASSERT_EQ(transactions().item(0).cells.at(3), QStringLiteral("-1.25"));
    w.cbCurrencyFormat->setEditText(QStringLiteral("0.00;(0.00)"));
    w.pcMainChange();
    EXPECT_EQ(transactions().item(0).cells.at(3), QStringLiteral("(1.25)"));
}

TEST_F(MainWindowTest, AKeyboardPageChangeHandsTheStoredPatternOver)
{
    writeSettings("[main]\nCurrencyFormat=0.00;(0.00)\n");
    const QString a = write(QStringLiteral("a.qfx"), ofxFile(2, QStringLiteral("111")).toUtf8());
    TfmMain& w = create({a});  // the command line reads with the built-in patterns
    ASSERT_EQ(transactions().item(0).cells.at(3), QStringLiteral("-1.25"));
    QTest::keyClick(w.pcMain->tabBar(), Qt::Key_Right);
    ASSERT_EQ(w.pcMain->currentWidget(), w.tsFile);
    EXPECT_EQ(transactions().item(0).cells.at(3), QStringLiteral("(1.25)"));
}

TEST_F(MainWindowTest, ConvertWritesTheCategoryOrMemorizedListAsCsv)
{
    const QString cats = write(QStringLiteral("cats.qif"), kCategoriesQif);
    const QString memo = write(QStringLiteral("memo.qif"), kMemorizedQif);
    TfmMain& w = create();
    EXPECT_FALSE(w.btSave->isEnabled()) << "the transaction report is not here yet";

    const struct {
        QString input;
        QWidget* page;
        const char* expected;
    } cases[] = {
        {cats, w.tsCategories,
         "Row #,Name,Description,Type,Budget,Tax,Tax Schedule\r\n"
         "1,Food,Groceries,E,0.00,No,\r\n"
         "2,Salary,\"Pay, \"\"monthly\"\"\",I,0.00,No,\r\n"},
        {memo, w.tsMemorized,
         "Row,Payee,Memo,Amount,Type\r\n1,Rent,Flat,-1000.00,Check transaction\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        ui->openAnswers = {{c.input}};
        w.btReadFileClick();
        ASSERT_EQ(w.pcContents->currentWidget(), c.page);
        EXPECT_TRUE(w.btSave->isEnabled());

        const QString out = dir.filePath(QStringLiteral("out.csv"));
        ui->saveAnswers = {out};
        w.btSaveClick();
        ASSERT_FALSE(ui->saveDialogs.empty());
        EXPECT_TRUE(ui->saveDialogs.back().fileName.endsWith(QStringLiteral(".pdf")));
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toStdString(), c.expected);
        ASSERT_FALSE(ui->openedFiles.isEmpty()) << "opened after saving";
        EXPECT_EQ(ui->openedFiles.back(), out);
    }

    // A folder that does not exist: the message, nothing opened.
    ui->openedFiles.clear();
    ui->saveAnswers = {dir.filePath(QStringLiteral("missing/out.csv"))};
    w.btSaveClick();
    ASSERT_FALSE(ui->messages.empty());
    EXPECT_EQ(ui->messages.back().text, QStringLiteral("Cannot save to this file"));
    EXPECT_TRUE(ui->openedFiles.isEmpty());
}

TEST_F(MainWindowTest, CopyToClipboardAsksAndOpensAPageOnYes)
{
    TfmMain& w = create();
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
    QTest::mouseClick(w.laCopyright, Qt::RightButton);
    EXPECT_TRUE(ui->openedUrls.isEmpty());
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

}  // namespace
}  // namespace ledgrove
