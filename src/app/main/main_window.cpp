/*
 * Builds and runs the main window. buildLayout and buildMenus make every widget and wire the
 * user's actions; FormCreate, run under the exception guard, then hands the three list models to
 * the shared presenter, reads the stored settings, hides the parts not offered, translates and
 * loads the files named on the command line. The presenter does all reading, while the window
 * keeps the pattern texts it last accepted (CurrentCurrencyFormat and the others) and passes them
 * on before a read or after a page switch. Convert writes the transaction list as a PDF report, or
 * the category or memorized list as CSV, depending on the inner page current. Settings go back to
 * the stores in FormCloseQuery at each accepted close, and FormDestroy takes the lists from the
 * presenter again.
 */
#include "app/main/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/dialogs/about_box.h"
#include "app/dialogs/import_loading.h"
#include "app/dialogs/report_progress.h"
#include "app/main/csv_output.h"
#include "app/main/headless_conversion.h"
#include "app/main/ledgrove_application.h"
#include "app/main/main_icon.h"
#include "app/main/main_window_settings.h"
#include "app/main/source_text_view.h"
#include "app/main/web_addresses.h"
#include "app/main/wildcard_match.h"
#include "app/presenter/column_captions.h"
#include "app/presenter/parsed_file_presenter.h"
#include "app/presenter/statement_list_model.h"
#include "app/presenter/statement_list_view.h"
#include "app/report/transaction_printer.h"
#include "framework/translation/self_translate.h"
#include "framework/translation/translator.h"
#include "framework/update/self_updater.h"
#include "pdf/writer/pdf_export.h"
#include "pdf/writer/pdf_options_dialog.h"
#include "platform/bidi_isolate.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/folders.h"
#include "platform/locale_service.h"
#include "platform/picture_format.h"
#include "platform/ui_services.h"
#include "report/report.h"
#include "report/report_dataset.h"
#include "statements/text/date_helper.h"
#include "statements/text/format_checks.h"

namespace ledgrove {

using platform::uiServices;

namespace {

// Computed once, at static initialisation; productKey returns a fixed literal, so no settings
// store or translator needs to exist by then.
const QString kProductKey = mainstart::productKey();
// The report layout that both the PDF conversion and printing use, so both produce the same
// report.
const QString kReportResource = QStringLiteral("REP_PARSED_TRANSACTIONS");

// Runs a report command over the list's checked rows with the progress
// window; false when the user stopped it, and nothing was made then.
bool runReportCommand(const StatementList& list,
                      const std::function<void(TTransactionPrinter&, TDataSet*)>& command)
{
    // Only a cancellation is caught here; any other exception, a FileError from the PDF writer
    // included, goes on to the caller, and btSaveClick catches that one.
    try {
        ReportProgress progress;
        TTransactionPrinter printer;
        // The printer holds the progress window by reference; the window lives on this stack frame
        // for the whole command and is destroyed when the function leaves, by return or by
        // exception.
        printer.OnProgress = std::ref(progress);
        printer.ExportProgress = NewReportProgress;
        TDataSet* dataset = printer.GetDataset();
        // The dataset is filled before the command runs, so each command only decides the output,
        // a PDF file or a print.
        printer.AddTransactions(dataset, list);
        command(printer, dataset);
        return true;
    } catch (const TReportCancelled&) {
        return false;
    }
}
// Caption and pattern pairs separated by '|'; %1 takes the translated all-files caption, both in
// FormCreate and when translation supplies a new one.
const QString kOpenFilterFormat = QStringLiteral("(Quicken (Web Connect))|*.QFX|%1 (*.*)|*.*");

// Asks the toolkit to reach the menu bar from the keyboard, which it does
// on its own only under some desktops' styles.
class KeyboardMenuBarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Answering 1 for this one hint turns keyboard navigation of the menu bar on; every other
        // hint is left to the wrapped style.
        if (hint == SH_MenuBar_AltKeyNavigation) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A name to read: anything there but a folder. What is not a regular file
// (a pipe, a device) is refused by the read, which says why; a file that
// has gone is passed over.
bool namesAFile(const QString& path)
{
    const QFileInfo info(path);
    // An empty name is refused before any file-system lookup; a folder is refused because the read
    // could not use it.
    return !path.isEmpty() && info.exists() && !info.isDir();
}

MainWindowTexts& textsInstance()
{
    // One instance for the whole process, made on first use; translation writes into it, and
    // resetMainWindowTexts puts it back to its defaults.
    static MainWindowTexts t;
    return t;
}

}  // namespace

MainWindowTexts& mainWindowTexts()
{
    return textsInstance();
}

void resetMainWindowTexts()
{
    // Assigning a fresh default object resets every text at once, including texts no translation
    // had set.
    textsInstance() = MainWindowTexts();
}

TfmMain::TfmMain(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), arguments_(arguments)
{
    setObjectName(QStringLiteral("fmMain"));
    // The preview's PDF export asks for its options first; "Convert" never does.
    TPDFExport::SetDialogRunner(ShowPdfExportDialog);
    // Widgets and menus must exist before FormCreate, which reads the stored settings into them
    // and translates them.
    buildLayout();
    buildMenus();
    // Like any handler's exception: the text is shown, creation ends there.
    LedgroveApplication::runGuarded([this] {
        // If FormCreate throws, the error is shown and the rest of it is skipped; the window
        // object still exists and the guard's answer is not used.
        FormCreate();
        return true;
    });
}

TfmMain::~TfmMain()
{
    // Runs while the list models, children of this window, still exist, so the presenter lets go
    // of them before they are destroyed.
    FormDestroy();
}

// ---------------------------------------------------------------- layout

void TfmMain::buildLayout()
{
    auto* central = new QWidget(this);
    auto* mainLayout = new QVBoxLayout(central);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    // The top strip: the file name box takes all free width (stretch 1), the browse button sits at
    // its right.
    paTop = new QWidget(central);
    paTop->setObjectName(QStringLiteral("paTop"));
    auto* topLayout = new QHBoxLayout(paTop);
    topLayout->setContentsMargins(6, 6, 6, 6);
    edFileName = new QLineEdit(paTop);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    btReadFile = new QPushButton(QStringLiteral("Browse and Load"), paTop);
    btReadFile->setObjectName(QStringLiteral("btReadFile"));
    topLayout->addWidget(edFileName, 1);
    topLayout->addWidget(btReadFile);
    mainLayout->addWidget(paTop);

    // Stretch 1 gives the page tabs all the height the top strip leaves.
    pcMain = new QTabWidget(central);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    mainLayout->addWidget(pcMain, 1);

    // Contents page.
    tsGrid = new QWidget;
    tsGrid->setObjectName(QStringLiteral("tsGrid"));
    auto* gridLayout = new QVBoxLayout(tsGrid);
    gridLayout->setContentsMargins(4, 4, 4, 4);

    pcContents = new QTabWidget(tsGrid);
    pcContents->setObjectName(QStringLiteral("pcContents"));
    // Each list gets its own model parented to the window, so the model lives as long as the
    // window, while the view belongs to its page; the presenter and the commands reach the models
    // again through listModel().
    auto makeList = [this](ListKind kind, const char* name, QWidget* page) {
        auto* model = new StatementListModel(kind, this);
        auto* view = new StatementListView(model, page);
        view->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(view);
        return view;
    };
    tsTransactions = new QWidget;
    tsTransactions->setObjectName(QStringLiteral("tsTransactions"));
    tsCategories = new QWidget;
    tsCategories->setObjectName(QStringLiteral("tsCategories"));
    tsMemorized = new QWidget;
    tsMemorized->setObjectName(QStringLiteral("tsMemorized"));
    lvImport = makeList(ListKind::Transactions, "lvImport", tsTransactions);
    lvCategories = makeList(ListKind::Categories, "lvCategories", tsCategories);
    lvMemorized = makeList(ListKind::Memorized, "lvMemorized", tsMemorized);
    pcContents->addTab(tsTransactions, QStringLiteral("Transactions"));
    pcContents->addTab(tsCategories, QStringLiteral("Categories"));
    pcContents->addTab(tsMemorized, QStringLiteral("Memorized"));
    gridLayout->addWidget(pcContents, 1);

    // The output type strip; FormCreate hides it, so CSV stays checked, and csvOptions reads only
    // its POSH button.
    paCSVOUT = new QWidget(tsGrid);
    paCSVOUT->setObjectName(QStringLiteral("paCSVOUT"));
    auto* outLayout = new QHBoxLayout(paCSVOUT);
    outLayout->setContentsMargins(0, 0, 0, 0);
    auto radio = [&](const char* name, const char* caption) {
        auto* r = new QRadioButton(QString::fromLatin1(caption), paCSVOUT);
        r->setObjectName(QString::fromLatin1(name));
        outLayout->addWidget(r);
        return r;
    };
    rbCSVOUTPDF = radio("rbCSVOUTPDF", "PDF");
    rbCSVOUTCSV = radio("rbCSVOUTCSV", "CSV");
    rbCSVOUTXLS = radio("rbCSVOUTXLS", "XLS");
    rbCSVOUTXLSX = radio("rbCSVOUTXLSX", "XLSX");
    rbCSVOUTCSVMint = radio("rbCSVOUTCSVMint", "CSV Mint");
    rbCSVOUTPOSH = radio("rbCSVOUTPOSH", "POSH");
    rbCSVOUTCSV->setChecked(true);
    outLayout->addStretch(1);
    gridLayout->addWidget(paCSVOUT);

    paBottom = new QWidget(tsGrid);
    paBottom->setObjectName(QStringLiteral("paBottom"));
    auto* bottomLayout = new QHBoxLayout(paBottom);
    bottomLayout->setContentsMargins(0, 2, 0, 0);
    // The click handler reads the state after the user's click has already toggled it and pushes
    // it onto the transaction rows.
    ckSelectAll = new QCheckBox(QStringLiteral("Select &All"), paBottom);
    ckSelectAll->setObjectName(QStringLiteral("ckSelectAll"));
    ckSelectAll->setChecked(true);
    btPrint = new QPushButton(QStringLiteral("Print"), paBottom);
    btPrint->setObjectName(QStringLiteral("btPrint"));
    btCopyToClipboard = new QPushButton(QStringLiteral("Copy to Clipboard"), paBottom);
    btCopyToClipboard->setObjectName(QStringLiteral("btCopyToClipboard"));
    // Translation later replaces this caption with the fixed PDF one.
    btSave = new QPushButton(QStringLiteral("Convert"), paBottom);
    btSave->setObjectName(QStringLiteral("btSave"));
    bottomLayout->addWidget(ckSelectAll);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(btPrint);
    bottomLayout->addWidget(btCopyToClipboard);
    bottomLayout->addWidget(btSave);
    gridLayout->addWidget(paBottom);
    pcMain->addTab(tsGrid, QStringLiteral("Contents"));

    // Source page.
    tsFile = new QWidget;
    tsFile->setObjectName(QStringLiteral("tsFile"));
    auto* fileLayout = new QVBoxLayout(tsFile);
    fileLayout->setContentsMargins(4, 4, 4, 4);
    meFileSource = new SourceTextView(tsFile);
    meFileSource->setObjectName(QStringLiteral("meFileSource"));
    fileLayout->addWidget(meFileSource);
    pcMain->addTab(tsFile, QStringLiteral("Source"));

    // Settings page.
    tsSettings = new QWidget;
    tsSettings->setObjectName(QStringLiteral("tsSettings"));
    auto* settingsLayout = new QVBoxLayout(tsSettings);

    grBoxInputSettings = new QGroupBox(QStringLiteral("Input Settings"), tsSettings);
    grBoxInputSettings->setObjectName(QStringLiteral("grBoxInputSettings"));
    auto* inLayout = new QHBoxLayout(grBoxInputSettings);
    laQIFDateFormat = new QLabel(QStringLiteral("QIF Dates:"), grBoxInputSettings);
    laQIFDateFormat->setObjectName(QStringLiteral("laQIFDateFormat"));
    cbQIFDateFormat = new QComboBox(grBoxInputSettings);
    cbQIFDateFormat->setObjectName(QStringLiteral("cbQIFDateFormat"));
    // The order of these three items is the QIF date order: the index is stored as
    // "inputdateformat" and passed to ShowFile as it is.
    cbQIFDateFormat->addItems(
        {QStringLiteral("MM/DD/YYYY"), QStringLiteral("DD/MM/YYYY"), QStringLiteral("YYYY/MM/DD")});
    inLayout->addWidget(laQIFDateFormat);
    inLayout->addWidget(cbQIFDateFormat);
    inLayout->addStretch(1);
    settingsLayout->addWidget(grBoxInputSettings);

    grBoxOutputSettings = new QGroupBox(QStringLiteral("Output Settings"), tsSettings);
    grBoxOutputSettings->setObjectName(QStringLiteral("grBoxOutputSettings"));
    auto* outSettings = new QGridLayout(grBoxOutputSettings);
    ckFirstRowColumnNames =
        new QCheckBox(QStringLiteral("&First Row Column Names"), grBoxOutputSettings);
    ckFirstRowColumnNames->setObjectName(QStringLiteral("ckFirstRowColumnNames"));
    ckFirstRowColumnNames->setChecked(true);
    outSettings->addWidget(ckFirstRowColumnNames, 0, 0, 1, 3);
    // One pattern row: a label, an editable box that never adds typed text as an item by itself (a
    // valid pattern is added on focus loss by cbCurrencyFormatExit or cbDateFormatExit), and a
    // label that previews the pattern.
    auto patternRow = [&](int row, const char* labelName, const char* caption, const char* boxName,
                          const char* testName, const QStringList& items, QLabel*& label,
                          QComboBox*& box, QLabel*& test) {
        label = new QLabel(QString::fromLatin1(caption), grBoxOutputSettings);
        label->setObjectName(QString::fromLatin1(labelName));
        box = new QComboBox(grBoxOutputSettings);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(items);
        // Item 0 is the pattern shown until readPatternSettings puts a stored one there.
        box->setCurrentIndex(0);
        test = new QLabel(grBoxOutputSettings);
        test->setObjectName(QString::fromLatin1(testName));
        outSettings->addWidget(label, row, 0);
        outSettings->addWidget(box, row, 1);
        outSettings->addWidget(test, row, 2);
    };
    patternRow(1, "laCurrencyFormat", "Currency Format:", "cbCurrencyFormat",
               "laCurrencyFormatTest", defaultCurrencyFormats(), laCurrencyFormat, cbCurrencyFormat,
               laCurrencyFormatTest);
    patternRow(2, "laSharesFormat", "Shares Format:", "cbSharesFormat", "laSharesFormatTest",
               defaultSharesFormats(), laSharesFormat, cbSharesFormat, laSharesFormatTest);
    patternRow(3, "laDateFormat", "Date Format:", "cbDateFormat", "laDateFormatTest",
               defaultDateFormats(), laDateFormat, cbDateFormat, laDateFormatTest);
    ckClean = new QCheckBox(QStringLiteral("Clean to avoid quotes"), grBoxOutputSettings);
    ckClean->setObjectName(QStringLiteral("ckClean"));
    ckFixReferences = new QCheckBox(QStringLiteral("Add R to references"), grBoxOutputSettings);
    ckFixReferences->setObjectName(QStringLiteral("ckFixReferences"));
    outSettings->addWidget(ckClean, 4, 0, 1, 3);
    outSettings->addWidget(ckFixReferences, 5, 0, 1, 3);
    settingsLayout->addWidget(grBoxOutputSettings);

    grBoxOther = new QGroupBox(QStringLiteral("Other"), tsSettings);
    grBoxOther->setObjectName(QStringLiteral("grBoxOther"));
    auto* otherLayout = new QVBoxLayout(grBoxOther);
    ckOpenAfterSave = new QCheckBox(QStringLiteral("Open After Save"), grBoxOther);
    ckOpenAfterSave->setObjectName(QStringLiteral("ckOpenAfterSave"));
    ckOpenAfterSave->setChecked(true);
    otherLayout->addWidget(ckOpenAfterSave);
    settingsLayout->addWidget(grBoxOther);
    settingsLayout->addStretch(1);

    // Acts as a link: eventFilter underlines and colours it on hover and opens the maker's home
    // page on a left click.
    laCopyright = new QLabel(QStringLiteral("Vorlith"), tsSettings);
    laCopyright->setObjectName(QStringLiteral("laCopyright"));
    laCopyright->setCursor(Qt::PointingHandCursor);
    laCopyright->installEventFilter(this);
    settingsLayout->addWidget(laCopyright, 0, Qt::AlignRight | Qt::AlignBottom);
    pcMain->addTab(tsSettings, QStringLiteral("Settings"));

    setCentralWidget(central);

    // The panel takes all of the bar's width; the presenter writes its texts into it through the
    // callback FormCreate hands over.
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    statusPanel = new QLabel(StatusBar1);
    statusPanel->setMinimumWidth(50);
    StatusBar1->addWidget(statusPanel, 1);
    setStatusBar(StatusBar1);

    // Wiring: user actions only, so programmatic changes never run handlers.
    connect(btReadFile, &QPushButton::clicked, this, [this] { btReadFileClick(); });
    // Enter in the file box reads the typed name, or opens the dialog when the name is no file.
    connect(edFileName, &QLineEdit::returnPressed, this, [this] { edFileNameKeyPress(); });
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    connect(btPrint, &QPushButton::clicked, this, [this] { btPrintClick(); });
    connect(btCopyToClipboard, &QPushButton::clicked, this, [this] { btCopyToClipboardClick(); });
    connect(ckSelectAll, &QCheckBox::clicked, this, [this] { ckSelectAllClick(); });
    // Every switch by the user, by mouse or keyboard; creation's own switches
    // run with the signals blocked.
    connect(pcMain, &QTabWidget::currentChanged, this, [this] { pcMainChange(); });
    // Each change of the typed pattern refreshes the preview label next to the box.
    connect(cbCurrencyFormat, &QComboBox::editTextChanged, this,
            [this] { cbCurrencyFormatChange(); });
    connect(cbSharesFormat, &QComboBox::editTextChanged, this, [this] { cbSharesFormatChange(); });
    connect(cbDateFormat, &QComboBox::editTextChanged, this, [this] { cbDateFormatChange(); });
    // The window watches these boxes for the focus loss that adds a valid typed pattern to their
    // items.
    for (QComboBox* box : {cbCurrencyFormat, cbSharesFormat, cbDateFormat})
        box->installEventFilter(this);
}

void TfmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    // The menu bar from the keyboard on every desktop: Alt alone moves the
    // focus to it, the arrows go through the menus, Enter or Down opens
    // one, Escape goes back to the control that had the focus. The toolkit
    // does all of it where the desktop's style asks for it; ours asks on
    // every desktop. Parented after the bar, so it outlives the bar.
    auto* barStyle = new KeyboardMenuBarStyle(QApplication::style()->name());
    barStyle->setParent(this);
    bar->setStyle(barStyle);
    // The File, Edit, Settings and Help menus; their captions are replaced by translation.
    mnFile = bar->addMenu(QStringLiteral("File"));
    mnLoad = mnFile->addAction(QStringLiteral("Load..."));
    mnSave = mnFile->addAction(QStringLiteral("Save..."));
    mnFile->addSeparator();
    mnExit = mnFile->addAction(QStringLiteral("Exit"));

    mnEdit = bar->addMenu(QStringLiteral("Edit"));
    mnCopyToClipboard = mnEdit->addAction(QStringLiteral("Copy To Clipboard"));
    mnEdit->addSeparator();
    UndoLastLoad1 = mnEdit->addAction(QStringLiteral("Undo Last Load"));
    UndoLastLoad1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));

    mnSettings = bar->addMenu(QStringLiteral("Settings"));
    mnLanguage = mnSettings->addMenu(QStringLiteral("Language"));
    mnAddEditTranslation = mnLanguage->addAction(QStringLiteral("Add/Edit translation..."));
    Submitselectedtranslation1 =
        mnLanguage->addAction(QStringLiteral("Submit selected translation"));
    QAction* separator = mnLanguage->addSeparator();
    for (QAction* a : {mnAddEditTranslation, Submitselectedtranslation1, separator})
        a->setData(1);  // the fixed entries; language entries are rebuilt around them

    mnHelp = bar->addMenu(QStringLiteral("Help"));
    mnOnlineHelp = mnHelp->addAction(QStringLiteral("Online Help"));
    mnCheckForUpdates = mnHelp->addAction(QStringLiteral("Check For Updates..."));
    mnHelp->addSeparator();
    mnAbout = mnHelp->addAction(QStringLiteral("About"));

    // F10 opens the first menu, from any control.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this,
            [this] { menuBar()->setActiveAction(mnFile->menuAction()); });

    // Ctrl+Tab turns the page from every control, the file box included,
    // not only from those inside the pages.
    const struct {
        QKeySequence keys;
        int step;
    } pageKeys[] = {{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1}};
    // Both Ctrl+Shift+Backtab and Ctrl+Shift+Tab step back, so the previous page is reached
    // whichever of the two key codes Shift+Tab arrives as.
    for (const auto& k : pageKeys) {
        auto* shortcut = new QShortcut(k.keys, this);
        // The step is captured by value: the array is gone by the time a shortcut fires.
        connect(shortcut, &QShortcut::activated, this, [this, step = k.step] { turnPage(step); });
    }

    // The submission follows the current language at each opening of the submenu.
    Submitselectedtranslation1->setEnabled(false);
    // Load and Save in the menu run the same handlers as the buttons.
    connect(mnLoad, &QAction::triggered, this, [this] { btReadFileClick(); });
    connect(mnSave, &QAction::triggered, this, [this] { btSaveClick(); });
    connect(mnExit, &QAction::triggered, this, [this] { mnExitClick(); });
    // The undo entry's state is refreshed each time the Edit menu is about to open.
    connect(mnEdit, &QMenu::aboutToShow, this, [this] { mnEditClick(); });
    connect(mnCopyToClipboard, &QAction::triggered, this, [this] { btCopyToClipboardClick(); });
    connect(UndoLastLoad1, &QAction::triggered, this, [this] { UndoLastLoad1Click(); });
    connect(mnOnlineHelp, &QAction::triggered, this, [this] { mnOnlineHelpClick(); });
    connect(mnAbout, &QAction::triggered, this, [this] { mnAboutClick(); });
    connect(mnCheckForUpdates, &QAction::triggered, this, [this] { mnCheckForUpdatesClick(); });
    // The language entries are rebuilt each time the submenu is about to open.
    connect(mnLanguage, &QMenu::aboutToShow, this, [this] { mnLanguageClick(); });
    connect(mnAddEditTranslation, &QAction::triggered, this,
            [this] { mnAddEditTranslationClick(); });
    connect(Submitselectedtranslation1, &QAction::triggered, this,
            [this] { Submitselectedtranslation1Click(); });
}

void TfmMain::turnPage(int step)
{
    const int n = pcMain->count();
    // i runs from 1 to n-1, so the current page itself is never chosen and every other page is
    // tried once; if none is visible and enabled, the page stays as it was.
    for (int i = 1; i < n; ++i) {
        // The double modulo keeps a negative index in range: with 3 pages, current page 0 and step
        // -1 give ((0-1)%3+3)%3 = 2, the last page.
        const int page = ((pcMain->currentIndex() + step * i) % n + n) % n;
        if (pcMain->isTabVisible(page) && pcMain->isTabEnabled(page)) {
            pcMain->setCurrentIndex(page);
            return;
        }
    }
}

// Tab goes through the controls as they stand on screen, top to bottom;
// the hidden ones, and those of the pages not shown, are passed over.
void TfmMain::setKeyboardOrder()
{
    const QList<QWidget*> order = {edFileName,
                                   btReadFile,
                                   pcMain,
                                   lvImport,
                                   ckSelectAll,
                                   btPrint,
                                   btCopyToClipboard,
                                   btSave,
                                   meFileSource,
                                   cbQIFDateFormat,
                                   ckFirstRowColumnNames,
                                   cbCurrencyFormat,
                                   cbSharesFormat,
                                   cbDateFormat,
                                   ckClean,
                                   ckFixReferences,
                                   ckOpenAfterSave};
    // Each widget is chained after the one before it; lvImport is the only list in the chain
    // because it is the one FormCreate moves onto the Contents page.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

// ---------------------------------------------------------------- creation

void TfmMain::FormCreate()
{
    // Stays false until just before the command-line load, so ApplicationEvents1Idle does nothing
    // if it runs earlier.
    FirstTime = false;
    setWindowTitle(kProductKey + QStringLiteral(" (") + appVersionText() + QLatin1Char(')'));
    // Every window of the program, dialogs and preview included, carries it.
    QApplication::setWindowIcon(MainIcon());
    // Named before openStoresAndLanguage makes the first GetTranslator call, as the conversion
    // also does.
    SetTranslatorAppName(kProductKey);

    // Until translation supplies its own caption, the filter uses the presenter's all-files text.
    openDialogFilter = kOpenFilterFormat.arg(presenterTexts().allFiles);
    // A starting value only; btSaveClick builds the filter again for each save.
    saveDialogFilter = QStringLiteral("(*.PDF)|*.PDF");

    // The accepted patterns start as the layout's texts; readPatternSettings below changes the
    // boxes but not these, which change only when a read or a page switch accepts the boxes'
    // texts.
    CurrentCurrencyFormat = cbCurrencyFormat->currentText();
    CurrentSharesFormat = cbSharesFormat->currentText();
    CurrentDateFormat = cbDateFormat->currentText();

    TParsedFilePresenter& presenter = GetParsedFilePresenter();
    // The presenter gets the three models and two callbacks: one fills the source page with the
    // file's lines, the other writes the status panel.
    presenter.Init(
        lvImport->listModel(), lvCategories->listModel(), lvMemorized->listModel(),
        [this](const QStringList& lines) { meFileSource->setLines(lines); },
        [this](const QString& s) {
            // In the program's direction, also when the text begins with a path.
            statusPanel->setText(
                platform::inParagraphDirection(s, QGuiApplication::layoutDirection()));
        });
    presenter.ClearListView(nullptr, 0);

    // Every stored setting below is read only after this has opened the stores.
    mainstart::openStoresAndLanguage();

    openDialogFileName = readSettingString(QStringLiteral("loadpath"), QString());
    saveDialogFileName = readSettingString(QStringLiteral("savepath"), QString());

    // The stored index picks the QIF date item; no handler is connected to this box.
    cbQIFDateFormat->setCurrentIndex(mainstart::storedQifDateOrder());

    readPatternSettings(QStringLiteral("CurrencyFormat"), cbCurrencyFormat);
    readPatternSettings(QStringLiteral("SharesFormat"), cbSharesFormat);
    readPatternSettings(QStringLiteral("DateFormat"), cbDateFormat);

    // The output type strip, the inner list tabs and the input and output settings groups are
    // hidden; lvImport is moved out of its tab page onto the Contents page, which takes the
    // transactions tab's caption.
    paCSVOUT->hide();
    pcContents->hide();
    // insertWidget reparents the view into tsGrid at position 0, above the hidden tabs, with
    // stretch 1 so it fills the height.
    static_cast<QVBoxLayout*>(tsGrid->layout())->insertWidget(0, lvImport, 1);
    // At this point tabText(0) is still the layout's caption, as translation runs later.
    pcMain->setTabText(pcMain->indexOf(tsGrid), pcContents->tabText(0));
    grBoxOutputSettings->hide();
    grBoxInputSettings->hide();
    // Set after the move, so the chain includes lvImport where it now stands.
    setKeyboardOrder();

    // Translation comes after the layout changes, so its texts, and PostTranslate's column header,
    // land on the widgets as they will be shown.
    mainstart::translate(*this);

    // The Settings page stays offered although only the Other group and the link remain visible on
    // it.
    pcMain->setTabVisible(pcMain->indexOf(tsSettings), true);
    UndoLastLoad1->setVisible(true);
    presenter.PopulateColumnHeader();

    // When nothing is stored, each box keeps the state it has: the current state is the read's
    // default.
    ckOpenAfterSave->setChecked(readSettingBool(QStringLiteral("OpenAfterSave"), true));
    ckClean->setChecked(readSettingBool(QStringLiteral("cleanforquotes"), ckClean->isChecked()));
    ckFixReferences->setChecked(
        readSettingBool(QStringLiteral("fixreferences"), ckFixReferences->isChecked()));

    {
        // Blocked so these switches do not run pcMainChange, which would hand the patterns to the
        // presenter and rebuild the list during creation.
        const QSignalBlocker blockMain(pcMain);
        const QSignalBlocker blockContents(pcContents);
        pcMain->setCurrentIndex(1);
        pcMain->setCurrentIndex(0);
        pcContents->setCurrentWidget(tsTransactions);
    }
    edFileName->setFocus();

    // Files named on the command line clear FirstTime as they load.
    FirstTime = true;
    LoadFromCommandLine();

    // Enables the undo entry according to what the command-line load left in the presenter's load
    // list.
    mnEditClick();
    placeWindow();
    update();
    // The first idle moment opens the file dialog unless a file was loaded.
    QTimer::singleShot(0, this, [this] { ApplicationEvents1Idle(); });
}

void TfmMain::placeWindow()
{
    // A starting size for today's fonts, from the layout's 608 by 354.
    const int em = fontMetrics().averageCharWidth();
    // A size from the font, never below 608 by 354: with an average character width of 7 pixels,
    // max(608, 770) by max(354, 434) gives 770 by 434.
    resize(qMax(608, em * 110), qMax(354, em * 62));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // Moving by the difference of the two centres centres the window on the primary screen's
        // available area.
        move(avail.center() - rect().center());
    }
    // The centred position and size serve only as defaults; any stored value wins.
    const int top = readSettingInteger(QStringLiteral("formtop"), y());
    const int left = readSettingInteger(QStringLiteral("formleft"), x());
    const int width = readSettingInteger(QStringLiteral("formwidth"), this->width());
    const int height = readSettingInteger(QStringLiteral("formheight"), this->height());
    move(left, top);
    resize(width, height);
}

// A conversion never gets here: start-up hands it to HeadlessConversion, so
// every argument is a statement to show.
void TfmMain::LoadFromCommandLine()
{
    for (const QString& pattern : arguments_) {
        // Each argument may be a pattern; every file it matches is shown in the file box and read
        // in turn into the same lists.
        for (const QString& file : expandFilePattern(pattern)) {
            edFileName->setText(file);
            GetParsedFilePresenter().ShowFile(file, QString(), cbQIFDateFormat->currentIndex());
            // Lets the window repaint and react between files.
            QApplication::processEvents();
            // Any file read cancels the opening file dialog; arguments that match no file leave
            // FirstTime true, so the dialog still opens.
            FirstTime = false;
        }
    }
}

CsvOptions TfmMain::csvOptions() const
{
    // Collected from the controls at each save; posh follows the POSH button of the hidden output
    // strip.
    CsvOptions o;
    o.firstRowColumnNames = ckFirstRowColumnNames->isChecked();
    o.fixReferences = ckFixReferences->isChecked();
    o.posh = rbCSVOUTPOSH->isChecked();
    return o;
}

void TfmMain::readPatternSettings(const QString& key, QComboBox* box)
{
    // The items come from key plus "List" and the pattern shown from key; for "DateFormat" these
    // are "DateFormatList" and "DateFormat", the names FormCloseQuery writes.
    const QString listKey = key + QStringLiteral("List");
    if (settingStored(listKey)) {
        // New items replace the old ones, not the pattern shown: an empty
        // stored pattern keeps the layout's text.
        const QSignalBlocker block(box);
        // The text shown is saved before clear() and put back after, so only the items change.
        const QString text = box->currentText();
        box->clear();
        box->addItems(readSettingList(listKey));
        box->setEditText(text);
    }
    const QString pattern = readSettingString(key, QString());
    if (!pattern.isEmpty()) {
        // Blocked so the change handler, and with it the preview, does not run while settings
        // load.
        const QSignalBlocker block(box);
        box->setEditText(pattern);
    }
}

void TfmMain::FormCloseQuery()
{
    // Every item text of a box, in order, so typed patterns accepted into the list survive a
    // restart.
    auto items = [](const QComboBox* box) {
        QStringList l;
        for (int i = 0; i < box->count(); ++i) l.append(box->itemText(i));
        return l;
    };
    writeSettingString(QStringLiteral("loadpath"), openDialogFileName);
    writeSettingString(QStringLiteral("savepath"), saveDialogFileName);
    // Read back by storedQifDateOrder, both in the window and in a conversion.
    writeSettingInteger(QStringLiteral("inputdateformat"), cbQIFDateFormat->currentIndex());
    writeSettingList(QStringLiteral("CurrencyFormatList"), items(cbCurrencyFormat));
    writeSettingString(QStringLiteral("CurrencyFormat"), cbCurrencyFormat->currentText());
    writeSettingList(QStringLiteral("SharesFormatList"), items(cbSharesFormat));
    writeSettingString(QStringLiteral("SharesFormat"), cbSharesFormat->currentText());
    writeSettingList(QStringLiteral("DateFormatList"), items(cbDateFormat));
    writeSettingString(QStringLiteral("DateFormat"), cbDateFormat->currentText());
    writeSettingBool(QStringLiteral("OpenAfterSave"), ckOpenAfterSave->isChecked());
    writeSettingBool(QStringLiteral("cleanforquotes"), ckClean->isChecked());
    writeSettingBool(QStringLiteral("fixreferences"), ckFixReferences->isChecked());
    // The frame's position and size at close; placeWindow reads them back over its centred
    // defaults.
    writeSettingInteger(QStringLiteral("formtop"), y());
    writeSettingInteger(QStringLiteral("formleft"), x());
    writeSettingInteger(QStringLiteral("formwidth"), width());
    writeSettingInteger(QStringLiteral("formheight"), height());
    writeSettingBool(QStringLiteral("Maximized"), isMaximized());
}

void TfmMain::FormDestroy()
{
    // Called from the destructor while lvImport still exists; finish compares this model with the
    // presenter's list view to decide whether to take the lists from it.
    mainstart::finish(*this, lvImport->listModel());
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    if (GetParsedFilePresenter().IsReading()) {
        // A read in progress is cancelled first; the close is repeated once
        // the read has let go.
        TfmImportLoading::RequestCancel();
        event->ignore();
        // Tried again every 100 ms until the read has ended; only then are settings written and
        // the close accepted.
        QTimer::singleShot(100, this, [this] { close(); });
        return;
    }
    // Settings are written at each accepted close, before the window goes.
    FormCloseQuery();
    event->accept();
}

// ---------------------------------------------------------------- translation

QString TfmMain::GetTranslateSectionName() const
{
    // The same section name the conversion uses, so both take their texts from one section.
    return QStringLiteral("TfmMain");
}

void TfmMain::Translate(std::uint16_t iKey, const QString& value)
{
    // Shared texts are applied and stop here; the remaining ids belong to this window only.
    if (mainstart::translateSharedText(iKey, value)) return;
    // Some ids only keep a text for later: page names for updatePageCaptions, dialog titles and
    // the invalid-pattern text of the previews.
    MainWindowTexts& t = mainWindowTexts();
    QList<QAction*> barMenus = menuBar()->actions();
    switch (iKey) {
        case 10003:
            btReadFile->setText(value);
            break;
        case 10007:
            laQIFDateFormat->setText(value);
            break;
        // The convert button makes the PDF report, whatever the file calls it.
        case 10008:
            btSave->setText(QStringLiteral("Convert to PDF"));
            break;
        case 10010:
            ckFirstRowColumnNames->setText(value);
            break;
        case 10011:
            ckSelectAll->setText(value);
            break;
        case 10012:
            // The three QIF date items keep their index order whatever their translated texts, so
            // the stored index still picks the same date order.
            cbQIFDateFormat->setItemText(0, value);
            break;
        case 10013:
            cbQIFDateFormat->setItemText(1, value);
            break;
        case 10065:
            cbQIFDateFormat->setItemText(2, value);
            break;
        case 10014:
            btCopyToClipboard->setText(value);
            break;
        case 10016:
            pcMain->setTabText(pcMain->indexOf(tsFile), value);
            break;
        case 10029:
            mnFile->setTitle(value);
            break;
        case 10030:
            mnLoad->setText(value);
            break;
        case 10031:
            mnSave->setText(value);
            break;
        case 10032:
            mnExit->setText(value);
            break;
        case 10033:
            mnEdit->setTitle(value);
            break;
        case 10034:
            mnCopyToClipboard->setText(value);
            break;
        case 10035:
            mnSettings->setTitle(value);
            break;
        case 10036:
            mnLanguage->setTitle(value);
            break;
        case 10037:
            mnAddEditTranslation->setText(value);
            break;
        case 10038:
            mnHelp->setTitle(value);
            break;
        case 10039:
            mnAbout->setText(value);
            break;
        case 10040:
            mnOnlineHelp->setText(value);
            break;
        case 10043:
            // Dialog titles are kept and used at the next open or save dialog.
            openDialogTitle = value;
            break;
        case 10044:
            saveDialogTitle = value;
            break;
        case 10046:
            mnCheckForUpdates->setText(value);
            break;
        case 10048:
            Submitselectedtranslation1->setText(value);
            break;
        case 10054:
            pcMain->setTabText(pcMain->indexOf(tsSettings), value);
            break;
        case 10055:
            grBoxInputSettings->setTitle(value);
            break;
        case 10056:
            grBoxOutputSettings->setTitle(value);
            break;
        case 10057:
            laCurrencyFormat->setText(value);
            break;
        case 10058:
            laDateFormat->setText(value);
            break;
        case 10310:
            laSharesFormat->setText(value);
            break;
        case 10059:
            UndoLastLoad1->setText(value);
            break;
        case 10066:
            // The filter is rebuilt from the format, so the translated text replaces only the
            // all-files caption.
            openDialogFilter = kOpenFilterFormat.arg(value);
            break;
        case 10084:
            ckOpenAfterSave->setText(value);
            break;
        case 10300:
            pcMain->setTabText(pcMain->indexOf(tsGrid), value);
            break;
        case 10320:
            btPrint->setText(value);
            break;
        case 10321:
            grBoxOther->setTitle(value);
            break;
        case 10015:
            // Page names are kept bare; updatePageCaptions adds the item count.
            t.transactionsPage = value;
            break;
        case 10301:
            t.categoriesPage = value;
            break;
        case 10302:
            t.memorizedPage = value;
            break;
        case 10060:
            // Shown by the pattern previews when a pattern is rejected.
            t.formatIsInvalid = value;
            break;
        // Ids this window does not use are ignored.
        default:
            break;
    }
}

void TfmMain::PostTranslate()
{
    // Runs after a translation pass, so the column header and the status text are rebuilt from the
    // new texts.
    GetParsedFilePresenter().PopulateColumnHeader();
    GetParsedFilePresenter().RefreshStatusBar();
}

// ---------------------------------------------------------------- commands

void TfmMain::ApplicationEvents1Idle()
{
    // Runs once, at the first idle moment after creation; FirstTime is cleared before the dialog
    // opens, so it cannot open twice.
    if (!FirstTime) return;
    FirstTime = false;
    btReadFileClick();
}

void TfmMain::handPatternsToPresenter()
{
    TParsedFilePresenter& presenter = GetParsedFilePresenter();
    presenter.SetDateFormat(CurrentDateFormat);
    presenter.SetCurrencyFormat(CurrentCurrencyFormat);
    presenter.SetSharesFormat(CurrentSharesFormat);
}

void TfmMain::btReadFileClick()
{
    // Only patterns that pass the checks replace the accepted ones; an invalid typed pattern
    // leaves the last accepted one in force for this read.
    if (IsValidNumberFormat(cbCurrencyFormat->currentText()))
        CurrentCurrencyFormat = cbCurrencyFormat->currentText();
    if (IsValidNumberFormat(cbSharesFormat->currentText()))
        CurrentSharesFormat = cbSharesFormat->currentText();
    if (IsValidDateFormat(cbDateFormat->currentText()))
        CurrentDateFormat = cbDateFormat->currentText();
    // The presenter gets the patterns before any file is read, so the new rows are formatted with
    // them.
    handPatternsToPresenter();

    platform::FileDialogOptions options;
    options.title = openDialogTitle;
    options.fileName = edFileName->text();
    // The dialog opens in the folder of the file chosen last, stored as "loadpath".
    options.initialFolder = platform::extractFilePath(openDialogFileName);
    options.filter = openDialogFilter;
    options.defaultSuffix = QStringLiteral("QFX");
    options.multiSelect = true;
    const QStringList files = uiServices().openFileDialog(options);
    // Cancelling the dialog changes nothing, the lists included.
    if (files.isEmpty()) return;
    // Only the first chosen file is kept for the next dialog's folder.
    openDialogFileName = files.first();

    TParsedFilePresenter& presenter = GetParsedFilePresenter();
    // The lists are emptied once for all chosen files, so each file read adds to what the one
    // before left.
    if (!presenter.ClearListView(nullptr, 0)) return;  // a read is running
    for (const QString& file : files) {
        edFileName->setText(file);
        // A name that is no file is passed over but still left in the file box.
        if (!namesAFile(file)) continue;
        const std::uint32_t started = platform::tickCount();
        presenter.ShowFile(file, QString(), cbQIFDateFormat->currentIndex());
        showWhatWasRead();
        QApplication::processEvents();
        // The unsigned difference stays right across a wrap of the 32-bit counter; a read taking
        // more than 60000 ticks ends with a beep.
        if (platform::tickCount() - started > 60000) uiServices().beep();
    }
    // Refreshes the undo entry now that the load list has changed.
    mnEditClick();
}

void TfmMain::updatePageCaptions()
{
    const MainWindowTexts& t = mainWindowTexts();
    const QString format = QStringLiteral("%1 (%2)");
    // With the name "Transactions" and 12 items, the first tab reads "Transactions (12)".
    pcContents->setTabText(0, format.arg(t.transactionsPage).arg(lvImport->listModel()->count()));
    pcContents->setTabText(1, format.arg(t.categoriesPage).arg(lvCategories->listModel()->count()));
    pcContents->setTabText(2, format.arg(t.memorizedPage).arg(lvMemorized->listModel()->count()));
}

void TfmMain::showWhatWasRead()
{
    updatePageCaptions();
    showFirstFilledPage();
}

void TfmMain::showFirstFilledPage()
{
    QWidget* page = nullptr;
    // The first non-empty list wins, in the order transactions, categories, memorized; with all
    // three empty the page stays as it was.
    if (lvImport->listModel()->count() > 0)
        page = tsTransactions;
    else if (lvCategories->listModel()->count() > 0)
        page = tsCategories;
    else if (lvMemorized->listModel()->count() > 0)
        page = tsMemorized;
    if (page && pcContents->currentWidget() != page) pcContents->setCurrentWidget(page);
}

void TfmMain::edFileNameKeyPress()
{
    const QString file = edFileName->text();
    if (namesAFile(file)) {
        // The typed file is added to the lists as they are: unlike the dialog path, nothing is
        // cleared and the patterns are not handed over again.
        GetParsedFilePresenter().ShowFile(file, QString(), cbQIFDateFormat->currentIndex());
        // Convert writes the page shown, so it must be the one that holds
        // what was just added.
        showWhatWasRead();
        mnEditClick();
    } else {
        // A name that is no file falls back to the dialog, which starts from the typed text.
        btReadFileClick();
    }
}

void TfmMain::btSaveClick()
{
    // The category and memorized pages are written as CSV: offer that type,
    // so the file does not open in the wrong program.
    QWidget* page = pcContents->currentWidget();
    // pcContents is hidden, but showFirstFilledPage still moves its current page, so after a load
    // that holds only categories Convert writes CSV.
    const bool csv = page == tsCategories || page == tsMemorized;
    const QString ext = csv ? QStringLiteral("csv") : QStringLiteral("pdf");
    // For "csv" this gives the filter "(*.csv)|*.csv".
    saveDialogFilter = QStringLiteral("(*.%1)|*.%1").arg(ext);
    // The proposal is built from the file box's text and the last saved name, with the chosen
    // extension.
    const ProposedOutput proposed = ProposeOutputFile(edFileName->text(), saveDialogFileName, ext);
    platform::FileDialogOptions options;
    options.title = saveDialogTitle;
    options.fileName = proposed.fileName;
    options.initialFolder = proposed.folder;
    options.filter = saveDialogFilter;
    // A name typed without an extension gets the offered type's.
    options.defaultSuffix = ext;
    options.overwritePrompt = true;
    const QString file = uiServices().saveFileDialog(options);
    if (file.isEmpty()) return;
    // Kept for the next proposal and stored as "savepath" at close.
    saveDialogFileName = file;

    if (csv) {
        // The CSV writers show their own error box on failure; only a file they wrote is opened.
        const bool saved = page == tsCategories ? SaveCSVFileCategories(file, csvOptions())
                                                : SaveCSVFileMemorized(file, csvOptions());
        if (saved && ckOpenAfterSave->isChecked()) uiServices().openFile(file);
        return;
    }

    // The closed save box is gone from the screen before the work starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    bool made = false;
    // Only FileError is caught here; any other exception goes on to the guard around the event
    // handler.
    try {
        made = runReportCommand(*lvImport->listModel(),
                                [&](TTransactionPrinter& printer, TDataSet* ds) {
                                    printer.PDF(file, kReportResource, QString(), ds);
                                });
    } catch (const FileError& e) {
        // In the same words as a CSV file that can't be saved.
        ShowFileFailure(presenterTexts().cannotSaveFile, file, e);
        return;
    }
    if (!made) return;  // stopped by the user: no file was made
    // The writer reports no failure of its own: the file decides.
    if (platform::fileExists(file) && ckOpenAfterSave->isChecked()) uiServices().openFile(file);
}

void TfmMain::btPrintClick()
{
    // The answer is not used: nothing follows a print, whether it ran or was stopped.
    runReportCommand(*lvImport->listModel(), [this](TTransactionPrinter& printer, TDataSet* ds) {
        // A print to a file or an export proposes what Convert would.
        printer.OutputFile =
            ProposeOutputFile(edFileName->text(), saveDialogFileName, QStringLiteral("pdf"));
        printer.Print(kReportResource, QString(), ds);
    });
}

void TfmMain::ckSelectAllClick()
{
    StatementListModel* list = lvImport->listModel();
    const ListUpdateGuard guard(list);
    const bool checked = ckSelectAll->isChecked();
    // Rows whose transaction is null are skipped and keep their check state; the others all take
    // the box's new state.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i).transaction) list->setChecked(i, checked);
}

// Also run after every load and undo: a disabled action takes no Ctrl+Z, so
// its state can't wait for the next opening of the menu.
void TfmMain::mnEditClick()
{
    // Undo is offered only while the presenter's load list holds an entry.
    UndoLastLoad1->setEnabled(!GetParsedFilePresenter().LoadList().isEmpty());
}

void TfmMain::UndoLastLoad1Click()
{
    // The presenter brings the lists back to the state before the last load; the undo entry is
    // then refreshed for what remains.
    GetParsedFilePresenter().ResetToPreviousState();
    mnEditClick();
}

void TfmMain::mnExitClick()
{
    // Goes through closeEvent, which may delay the close while a read is running.
    close();
}

void TfmMain::btCopyToClipboardClick()
{
    const int answer = uiServices().messageBox(
        QStringLiteral("Copying transactions to the clipboard is a feature of another Vorlith "
                       "product. Would you like to know more about it?"),
        kProductKey, platform::MbQuestionYesNo);
    // Only a Yes answer opens the page; any other answer does nothing.
    if (answer == platform::MrYes) uiServices().openUrl(clipboardProductUrl());
}

void TfmMain::pcMainChange()
{
    // Runs on every page switch by the user: each box whose text is valid and differs from the
    // accepted pattern replaces it, and if any did, the presenter gets all three and rebuilds the
    // transaction rows.
    bool changed = false;
    // An invalid text leaves the accepted pattern as it is, so a half-typed pattern never reaches
    // the presenter.
    auto take = [&changed](QComboBox* box, QString& current, bool valid) {
        if (valid && box->currentText() != current) {
            current = box->currentText();
            changed = true;
        }
    };
    take(cbCurrencyFormat, CurrentCurrencyFormat,
         IsValidNumberFormat(cbCurrencyFormat->currentText()));
    take(cbSharesFormat, CurrentSharesFormat, IsValidNumberFormat(cbSharesFormat->currentText()));
    take(cbDateFormat, CurrentDateFormat, IsValidDateFormat(cbDateFormat->currentText()));
    if (!changed) return;
    handPatternsToPresenter();
    // Only the transaction list is repopulated; the other two lists keep their rows.
    GetParsedFilePresenter().RepopulateItems(lvImport->listModel());
}

void TfmMain::previewNumberPattern(QComboBox* box, QLabel* preview)
{
    const QString pattern = box->currentText();
    // The pattern is shown on 1234.5612, -1234.5612 and 0, joined by ';'; a pattern formatFloat
    // rejects with an Error shows the translated invalid text instead.
    try {
        preview->setText(platform::formatFloat(pattern, 1234.5612) + QLatin1Char(';') +
                         platform::formatFloat(pattern, -1234.5612) + QLatin1Char(';') +
                         platform::formatFloat(pattern, 0));
    } catch (const Error&) {
        preview->setText(mainWindowTexts().formatIsInvalid);
    }
}

void TfmMain::cbCurrencyFormatChange()
{
    previewNumberPattern(cbCurrencyFormat, laCurrencyFormatTest);
}

void TfmMain::cbSharesFormatChange()
{
    previewNumberPattern(cbSharesFormat, laSharesFormatTest);
}

void TfmMain::cbDateFormatChange()
{
    // An Error from formatDateTime marks the pattern as invalid, and the label says so.
    try {
        laDateFormatTest->setText(
            platform::formatDateTime(cbDateFormat->currentText(), platform::fromYmd(2010, 1, 25)));
    } catch (const Error&) {
        laDateFormatTest->setText(mainWindowTexts().formatIsInvalid);
    }
}

void TfmMain::cbCurrencyFormatExit(QComboBox* box)
{
    const QString text = box->currentText();
    // Serves both number boxes: a valid pattern not yet among the items becomes item 0 when the
    // box loses focus; typing "#,##0.000" and leaving adds it, leaving again adds nothing since
    // findText now finds it.
    if (IsValidNumberFormat(text) && box->findText(text, Qt::MatchExactly) < 0) {
        // Blocked so the insertion runs no change handler; the edit text is then set back to the
        // typed pattern.
        const QSignalBlocker block(box);
        box->insertItem(0, text);
        box->setEditText(text);
    }
}

void TfmMain::cbDateFormatExit()
{
    const QString text = cbDateFormat->currentText();
    // The same for the date box, with the date check in place of the number check.
    if (IsValidDateFormat(text) && cbDateFormat->findText(text, Qt::MatchExactly) < 0) {
        const QSignalBlocker block(cbDateFormat);
        cbDateFormat->insertItem(0, text);
        cbDateFormat->setEditText(text);
    }
}

void TfmMain::laCopyrightClick()
{
    uiServices().openUrl(makerHomePageUrl());
}

void TfmMain::mnOnlineHelpClick()
{
    uiServices().openUrl(productHelpPageUrl());
}

void TfmMain::mnCheckForUpdatesClick()
{
    RunUpdateCheck(false, this);
}

void TfmMain::mnAboutClick()
{
    TfmAbout::ShowForm(kProductKey, appVersionText(), productHomePageUrl(), 2008);
}

void TfmMain::mnLanguageClick()
{
    // The fixed entries and the separator carry the tag 1; the rest was
    // built at the last opening.
    for (QAction* a : mnLanguage->actions()) {
        // Tagged entries stay, so only the language entries built at the last opening are removed.
        if (a->data().toInt() == 1) continue;
        mnLanguage->removeAction(a);
        // Deleted as well as removed, so entries don't pile up over openings; the deletion also
        // ends the entry's connection.
        delete a;
    }

    const TMorvaneTranslator& translator = GetTranslator();
    struct Entry {
        QString caption;
        QString code;
    };
    std::vector<Entry> entries;
    for (const QString& locale : platform::localeService().supportedLocales()) {
        // First the locale's info asked for with true, then with false when no translation exists
        // for the code it gives; a locale with neither is left out.
        TMyLocaleInfo info = translator.GetMyLocaleInfo(locale, true);
        // An empty code would test the current language instead of this locale's.
        auto available = [&translator](const QString& code) {
            return !code.isEmpty() && translator.IsTranslationAvailable(code);
        };
        if (!available(info.CountryLanguage)) {
            info = translator.GetMyLocaleInfo(locale, false);
            if (!available(info.CountryLanguage)) continue;
        }
        // Locales giving the same caption, in any case, appear once; the first one met keeps its
        // code.
        const bool known = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
            return e.caption.compare(info.Caption, Qt::CaseInsensitive) == 0;
        });
        if (!known) entries.push_back({info.Caption, info.CountryLanguage});
    }
    // Sorted by caption without regard to case, after the duplicates are gone.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.caption.compare(b.caption, Qt::CaseInsensitive) < 0;
    });
    for (const Entry& e : entries) {
        auto* item = new QAction(e.caption, mnLanguage);
        // Tag 0 marks a rebuilt entry, removed at the next opening.
        item->setData(0);
        // The status tip carries the language code that LanguageMenuItemClick reads back.
        item->setStatusTip(e.code);
        item->setCheckable(true);
        item->setChecked(e.code.compare(translator.Language(), Qt::CaseInsensitive) == 0);
        // The entry is captured as a pointer; it and its connection are deleted at the next
        // rebuild.
        connect(item, &QAction::triggered, this, [this, item] { LanguageMenuItemClick(item); });
        mnLanguage->addAction(item);
    }

    // Submitting is offered only when the current translation comes from a file.
    Submitselectedtranslation1->setEnabled(translator.GetTranslationType() == tlftFile);
}

void TfmMain::LanguageMenuItemClick(QAction* item)
{
    const QString code = item->statusTip();
    // Qt toggles a checkable entry on every click; the mark shows the language in force.
    item->setChecked(code.compare(GetTranslator().Language(), Qt::CaseInsensitive) == 0);
    if (code == GetTranslator().Language()) return;
    GetTranslator().SetLanguage(code);
    // The language the translator ends on, not the code asked for, is stored.
    writeSettingString(QStringLiteral("language"), GetTranslator().Language());
}

void TfmMain::mnAddEditTranslationClick()
{
    const QString language = TfmSelfTranslate::ShowSelfTranslate(
        GetTranslator().Language(), kProductKey, appVersionText(), productHomePageUrl());
    // An empty answer leaves the current language in force.
    if (!language.isEmpty()) GetTranslator().SetLanguage(language);
}

void TfmMain::Submitselectedtranslation1Click()
{
    TMorvaneTranslator& translator = GetTranslator();
    TfmSelfTranslate::SendLanguageFile(translator.Language(), translator.GetFileName(), kProductKey,
                                       appVersionText(), productHomePageUrl());
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == laCopyright) {
        switch (event->type()) {
            // Hover underlines the label and paints its text blue; leaving removes the underline
            // and restores the default palette.
            case QEvent::Enter: {
                QFont f = laCopyright->font();
                f.setUnderline(true);
                laCopyright->setFont(f);
                QPalette p = laCopyright->palette();
                p.setColor(QPalette::WindowText, QColor(0, 0, 255));
                laCopyright->setPalette(p);
                break;
            }
            case QEvent::Leave: {
                QFont f = laCopyright->font();
                f.setUnderline(false);
                laCopyright->setFont(f);
                laCopyright->setPalette(QPalette());
                break;
            }
            case QEvent::MouseButtonRelease: {
                // A click: the left button, let go over the label.
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton &&
                    laCopyright->rect().contains(mouse->position().toPoint()))
                    laCopyrightClick();
                // The release is taken whether or not it was a click, so the label itself never
                // sees a mouse release.
                return true;
            }
            default:
                break;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Focus loss from any of the three pattern boxes adds a valid typed pattern to its items;
        // the event then goes on as usual.
        if (watched == cbCurrencyFormat || watched == cbSharesFormat)
            cbCurrencyFormatExit(static_cast<QComboBox*>(watched));
        else if (watched == cbDateFormat)
            cbDateFormatExit();
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace ledgrove
