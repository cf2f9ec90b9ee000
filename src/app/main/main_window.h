#pragma once

// The program's only main window: the file box, the transaction list with
// its hidden category and memorized lists, the source view and the settings
// page. Creation reads the settings, translates the window and loads the
// files of the command line. A conversion to CSV never makes this window:
// start-up hands it to HeadlessConversion.

#include <QMainWindow>
#include <QStringList>

#include "app/main/csv_output.h"
#include "framework/translation/translatable.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace ledgrove {

class SourceTextView;
class StatementListView;

// Texts the window keeps in variables (translatable by id).
struct MainWindowTexts {
    QString transactionsPage = QStringLiteral("Transactions");      // 10015
    QString categoriesPage = QStringLiteral("Categories");          // 10301
    QString memorizedPage = QStringLiteral("Memorized");            // 10302
    QString formatIsInvalid = QStringLiteral("Format is invalid");  // 10060
};
MainWindowTexts& mainWindowTexts();
void resetMainWindowTexts();

class TfmMain : public QMainWindow, public ITranslatable {
    Q_OBJECT

public:
    // `arguments` are the command line without the program name, each a
    // statement file or pattern; creation runs the whole start-up.
    explicit TfmMain(const QStringList& arguments, QWidget* parent = nullptr);
    ~TfmMain() override;

    bool firstTime() const { return FirstTime; }

    void Translate(std::uint16_t iKey, const QString& value) override;
    QString GetTranslateSectionName() const override;
    void PostTranslate() override;

    // Commands.
    void ApplicationEvents1Idle();
    void btReadFileClick();
    void edFileNameKeyPress();  // Enter in the file box
    void btSaveClick();
    void btPrintClick();
    void ckSelectAllClick();
    void mnEditClick();
    void UndoLastLoad1Click();
    void mnExitClick();
    void btCopyToClipboardClick();
    void pcMainChange();
    void cbCurrencyFormatChange();
    void cbSharesFormatChange();
    void cbDateFormatChange();
    void cbCurrencyFormatExit(QComboBox* box);
    void cbDateFormatExit();
    void laCopyrightClick();
    void mnOnlineHelpClick();
    void mnCheckForUpdatesClick();
    void mnAboutClick();
    // Rebuilds the language entries of the Language submenu (on each opening).
    void mnLanguageClick();
    void LanguageMenuItemClick(QAction* item);
    void mnAddEditTranslationClick();
    void Submitselectedtranslation1Click();

    // Controls, named as the layout names them.
    QWidget* paTop = nullptr;
    QLineEdit* edFileName = nullptr;
    QPushButton* btReadFile = nullptr;
    QTabWidget* pcMain = nullptr;
    QWidget* tsGrid = nullptr;
    QWidget* tsFile = nullptr;
    QWidget* tsSettings = nullptr;
    StatementListView* lvImport = nullptr;
    StatementListView* lvCategories = nullptr;
    StatementListView* lvMemorized = nullptr;
    QWidget* paBottom = nullptr;
    QCheckBox* ckSelectAll = nullptr;
    QPushButton* btPrint = nullptr;
    QPushButton* btCopyToClipboard = nullptr;
    QPushButton* btSave = nullptr;
    QTabWidget* pcContents = nullptr;
    QWidget* tsTransactions = nullptr;
    QWidget* tsCategories = nullptr;
    QWidget* tsMemorized = nullptr;
    QWidget* paCSVOUT = nullptr;
    QRadioButton* rbCSVOUTPDF = nullptr;
    QRadioButton* rbCSVOUTCSV = nullptr;
    QRadioButton* rbCSVOUTXLS = nullptr;
    QRadioButton* rbCSVOUTXLSX = nullptr;
    QRadioButton* rbCSVOUTCSVMint = nullptr;
    QRadioButton* rbCSVOUTPOSH = nullptr;
    SourceTextView* meFileSource = nullptr;
    QGroupBox* grBoxInputSettings = nullptr;
    QLabel* laQIFDateFormat = nullptr;
    QComboBox* cbQIFDateFormat = nullptr;
    QGroupBox* grBoxOutputSettings = nullptr;
    QCheckBox* ckFirstRowColumnNames = nullptr;
    QLabel* laCurrencyFormat = nullptr;
    QLabel* laSharesFormat = nullptr;
    QLabel* laDateFormat = nullptr;
    QComboBox* cbCurrencyFormat = nullptr;
    QComboBox* cbSharesFormat = nullptr;
    QComboBox* cbDateFormat = nullptr;
    QLabel* laCurrencyFormatTest = nullptr;
    QLabel* laSharesFormatTest = nullptr;
    QLabel* laDateFormatTest = nullptr;
    QCheckBox* ckClean = nullptr;
    QCheckBox* ckFixReferences = nullptr;
    QGroupBox* grBoxOther = nullptr;
    QCheckBox* ckOpenAfterSave = nullptr;
    QLabel* laCopyright = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* statusPanel = nullptr;

    QMenu* mnFile = nullptr;
    QAction* mnLoad = nullptr;
    QAction* mnSave = nullptr;
    QAction* mnExit = nullptr;
    QMenu* mnEdit = nullptr;
    QAction* mnCopyToClipboard = nullptr;
    QAction* UndoLastLoad1 = nullptr;
    QMenu* mnSettings = nullptr;
    QMenu* mnLanguage = nullptr;
    QAction* mnAddEditTranslation = nullptr;
    QAction* Submitselectedtranslation1 = nullptr;
    QMenu* mnHelp = nullptr;
    QAction* mnOnlineHelp = nullptr;
    QAction* mnCheckForUpdates = nullptr;
    QAction* mnAbout = nullptr;

    // Dialog settings (the dialogs themselves are the UI services').
    QString openDialogFileName;
    QString openDialogTitle = QStringLiteral("Select a transaction file(s)");
    QString openDialogFilter;
    QString saveDialogFileName;
    QString saveDialogTitle = QStringLiteral("Save data to...");
    QString saveDialogFilter;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void buildMenus();
    void setKeyboardOrder();
    // Shows the next (step 1) or previous (-1) page of pcMain, wrapping.
    void turnPage(int step);
    void FormCreate();
    void FormCloseQuery();
    void FormDestroy();
    void LoadFromCommandLine();
    void readSettings();
    void placeWindow();
    void readPatternSettings(const QString& key, QComboBox* box);
    CsvOptions csvOptions() const;
    void updatePageCaptions();
    void showFirstFilledPage();
    // After each file read: the page captions with their counts, and the
    // first page that holds items.
    void showWhatWasRead();
    void handPatternsToPresenter();
    void previewNumberPattern(QComboBox* box, QLabel* preview);

    QStringList arguments_;

    // Private state.
    bool FirstTime = false;
    QString CurrentCurrencyFormat;
    QString CurrentSharesFormat;
    QString CurrentDateFormat;
};

}  // namespace ledgrove
