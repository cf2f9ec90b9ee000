#pragma once

// The presenter between the statement readers and the main window: reads a
// statement file, hands its lines to the reader dispatcher with callbacks
// bound to itself, and turns every transaction, category and memorized
// transaction that comes back into a checked item of one of three lists.
// It keeps per list the item counts after each successful load, so
// "Undo Last Load" can cut the lists back. One per process.
//
// While a read runs, every operation that changes the lists is refused: the
// loading window lets window events run in the middle of the read, so a
// command could otherwise cut a list the reader is filling.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/presenter/row_texts.h"
#include "app/presenter/statement_list.h"

namespace ledgrove {

class Error;

// Texts of the presenter's unit; all but allFiles are replaced by the main
// window's translation.
struct PresenterTexts {
    QString cannotOpenFile = QStringLiteral("Cannot open the file");  // 10049
    QString noTransactionsFound = QStringLiteral(
        "The file is loaded, but no bank or credit card transactions are found.");  // 10027
    QString cannotSaveFile = QStringLiteral("Cannot save to this file");            // 10063
    QString allFiles = QStringLiteral("All Files");
    // A cut file in the window, where what it holds up to the cut is listed,
    // and in a conversion, which then writes nothing.
    QString endsEarly =
        QStringLiteral("The file ends early; only what comes before that point is read.");  // 10097
    QString endsEarlyNothingWritten =
        QStringLiteral("The file ends early; nothing was written.");  // 10098
    // A conversion's output that is also one of its inputs; "%s" stands for
    // the quoted path.
    QString outputIsInput =
        QStringLiteral("The output file %s is also an input; nothing was written.");  // 10099
};
PresenterTexts& presenterTexts();
void resetPresenterTexts();
// Sets the text that id `id` of the main window's section replaces; false
// when `id` names none of them.
bool translatePresenterText(std::uint16_t id, const QString& value);

// A file that could not be opened or saved, in an error box in the one form
// of such messages (platform::fileFailureMessage): the reason is the
// system's (a FileError's), else the error's own message.
void ShowFileFailure(const QString& text, const QString& fileName, const Error& error);

class TParsedFilePresenter {
public:
    // The first panel of the status bar.
    using StatusBar = std::function<void(const QString&)>;
    // The lines of the source view.
    using SourceView = std::function<void(const QStringList&)>;

    TParsedFilePresenter();
    ~TParsedFilePresenter();
    TParsedFilePresenter(const TParsedFilePresenter&) = delete;
    TParsedFilePresenter& operator=(const TParsedFilePresenter&) = delete;

    // Lists and views are not owned; the category and memorized lists may
    // be null. AccountMapping ("label=identifier" lines, not owned) is null
    // in this program.
    void Init(StatementList* lv, StatementList* lvCategories, StatementList* lvMemorized,
              SourceView sourceView, StatusBar statusBar, QStringList* AccountMapping = nullptr);

    StatementList* ListView() const { return FListView; }
    StatementList* ListViewCategories() const { return FListViewCategories; }
    StatementList* ListViewMemorized() const { return FListViewMemorized; }

    void SetDateFormat(const QString& s) { FFormats.dateFormat = s; }
    void SetCurrencyFormat(const QString& s) { FFormats.currencyFormat = s; }
    void SetSharesFormat(const QString& s) { FFormats.sharesFormat = s; }
    const DisplayFormats& Formats() const { return FFormats; }
    std::int32_t DateFormatIndex() const { return FDateFormatIndex; }

    // What a file that holds no statement is: a failure, reported, or (a
    // pattern's match with no statement's extension) passed over like a
    // file no reader takes.
    enum class NoStatement { Fails, PassedOver };
    // Reads one statement file into the lists. `Currency` is not used.
    // Returns false only when refused because a read is running.
    bool ShowFile(const QString& aFileName, const QString& Currency, std::int32_t DateFormatIndex,
                  NoStatement noStatement = NoStatement::Fails);
    // ResetToPreviousState, then ShowFile when the file exists.
    bool ReImportLastFile(const QString& aFileName, const QString& Currency,
                          std::int32_t DateFormatIndex);
    bool IsReading() const { return FReading; }
    // A conversion writes nothing when a file fails; the messages of its
    // reads say so.
    void SetConverting(bool on) { FConverting = on; }
    // Whether the last ShowFile could not read its file (at the open or part
    // way through), found no statement in it or found it cut short; a
    // conversion must not report such a file as converted.
    bool LastReadFailed() const { return FLastReadFailed; }
    // Whether the last ShowFile passed its file over as one without a
    // statement (NoStatement::PassedOver).
    bool LastReadPassedOver() const { return FLastReadPassedOver; }

    // Reader callbacks.
    void TryImportCallback(std::unique_ptr<TParsedTransaction> T);
    void TryImportCategoryCallback(std::unique_ptr<TParsedCategory> C);
    void TryImportMemorizedCallback(std::unique_ptr<TParsedTransaction> M);
    bool LoadingProgress(std::int32_t mode, std::int32_t progress);
    // The reader's restart request, issued during a read: the next date
    // order. What that read listed goes once the reader returns, and the
    // file is read again with the new order.
    void ChangeDateFormat();

    // Cuts `lv` back to `aLastCount` items, or with null every list to 0.
    // The undo stacks are not touched. Refused (false) while reading.
    bool ClearListView(StatementList* lv, std::int32_t aLastCount);
    // "Undo Last Load". Refused (false) while reading.
    bool ResetToPreviousState();
    // Undo stack of the transaction list: one decimal count per load.
    const QStringList& LoadList() const { return FLoadList; }
    const QStringList& CategoriesLoadList() const { return FCategoriesLoadList; }
    std::uint32_t GetLastLoadCount() const;
    std::uint32_t GetLastLoadCountCategories() const;
    void SetStatusBar(const QString& s);
    // Writes the status of the last read again in the current texts (after
    // a language change).
    void RefreshStatusBar();
    // Completes tickers from the security registry.
    void PopulateSecurityDetails();

    // Account labels mapped to target account identifiers; nothing in this
    // program assigns a mapping list.
    void PopulateAccountMapping(QStringList* list);
    void AddAccountMapping(TParsedAccount* A);
    void CleanUpAccountMapping();
    void SetTargetAccountID(TParsedAccount* A);
    void SetTargetAccountName(TParsedAccount* A);

    // Row texts with the presenter's patterns.
    void PopulateHeaderOrRow(QStringList& list, const TParsedTransaction* Transaction) const;
    void PopulateHeaderOrRowCategory(QStringList& list, const TParsedCategory* Category) const;
    void PopulateHeaderOrRowMemorized(QStringList& list, const TParsedTransaction* Memorized) const;
    void FillTransactionListItem(StatementList& lv, int index) const;
    void FillCategoryListItem(StatementList& lv, int index) const;
    void FillMemorizedListItem(StatementList& lv, int index) const;
    void RepopulateItems(StatementList* lv) const;
    void RepopulateCategoryItems(StatementList* lv) const;
    void RepopulateMemorizedItems(StatementList* lv) const;
    // Columns of the three lists from the current captions (at creation and
    // after every translation).
    void PopulateColumnHeader();
    void PopulateColumnHeaderTransactions();
    void PopulateColumnHeaderCategories();
    void PopulateColumnHeaderMemorized();
    void AdjustColumnWidthByHeader(StatementList* lv) const;

private:
    void appendItem(StatementList& lv, StatementItem item);
    void cutBack(StatementList* lv, std::int32_t count);
    void resetToPreviousState();
    void populateColumns(StatementList* lv);
    void reportFile(const QString& text, const QString& fileName);

    DisplayFormats FFormats;
    std::int32_t FDateFormatIndex = 0;
    StatementList* FListView = nullptr;
    StatementList* FListViewCategories = nullptr;
    StatementList* FListViewMemorized = nullptr;
    QStringList FLoadList;
    QStringList FCategoriesLoadList;
    StatusBar FStatusBar;
    SourceView FSourceView;
    QStringList* FAccountMapping = nullptr;
    // What the status bar says about the last read: nothing, that it found
    // no transactions, or that its file could not be opened and why. Kept as a kind, not a text, so
    // it follows the language.
    enum class LoadStatus { None, NoTransactionsFound, CannotOpen };
    void setLoadStatus(LoadStatus status);
    LoadStatus FLoadStatus = LoadStatus::None;
    QString FFailedFile;
    QString FFailureReason;
    bool FReading = false;
    bool FConverting = false;
    bool FLastReadFailed = false;
    bool FLastReadPassedOver = false;
    bool FRereadRequested = false;
};

// The process-wide presenter, created on first use.
TParsedFilePresenter& GetParsedFilePresenter();
// Frees it (program end, tests); the lists must have been cleared first.
void FreeParsedFilePresenter();

}  // namespace ledgrove
