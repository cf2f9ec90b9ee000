/*
 * Reads a statement file into up to three lists (transactions, categories, memorized items) and
 * keeps an undo stack of list sizes, one entry per successful load. ShowFile picks a reader, opens
 * the file (streaming OFX when there is no Source page), feeds every parsed item through the
 * TryImport callbacks into appendItem, and rereads with another date order when the parser asks
 * for one. After a load it widens columns, fills the account mapping and looks up securities. A
 * single presenter lives in a lazily created static, and the translatable message texts live in
 * another static that translatePresenterText overwrites by id.
 */
#include "app/presenter/parsed_file_presenter.h"

#include <QFileInfo>
#include <QGuiApplication>

#include "app/dialogs/import_loading.h"
#include "framework/util/utils.h"
#include "platform/error.h"
#include "platform/file_failure.h"
#include "platform/format_settings.h"
#include "platform/legacy_text.h"
#include "platform/text.h"
#include "platform/ui_services.h"
#include "statements/model/parsed_account.h"
#include "statements/readers/ofx_reader.h"
#include "statements/readers/reader_dispatcher.h"
#include "statements/text/date_helper.h"

namespace ledgrove {

namespace {

// Widening beyond the caption after a load.
constexpr int kCaptionMargin = 30;

// Shared message texts, built on first use and replaced by resetPresenterTexts.
PresenterTexts& textStorage()
{
    static PresenterTexts texts;
    return texts;
}

std::unique_ptr<TParsedFilePresenter>& presenterStorage()
{
    // Empty until GetParsedFilePresenter creates it; FreeParsedFilePresenter destroys it, and the
    // next Get builds a new one.
    static std::unique_ptr<TParsedFilePresenter> presenter;
    return presenter;
}

// The hourglass while a file is read, when there is a screen to show it on.
class WaitCursor {
public:
    // Only a QGuiApplication has a cursor; under a plain QCoreApplication the cursor is left
    // alone.
    WaitCursor() : active_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    {
        if (active_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (active_) QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool active_;
};

class ReadingFlag {
public:
    // Sets the flag for the lifetime of the guard and clears it on destruction, also when an
    // exception leaves the scope, so FReading never stays stuck at true.
    explicit ReadingFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ReadingFlag() { flag_ = false; }
    ReadingFlag(const ReadingFlag&) = delete;
    ReadingFlag& operator=(const ReadingFlag&) = delete;

private:
    bool& flag_;
};

// Frees the accounts from index `first` of the process-wide list on that no
// longer list a transaction: those of a read whose items were dropped.
void freeEmptyAccountsFrom(int first)
{
    // A copy of the tail, so deleting accounts cannot disturb the walk.
    const QList<TParsedAccount*> created = ParsedAccounts().items().mid(first);
    for (TParsedAccount* account : created)
        if (!account->HasTransactions()) delete account;
}

// The top of an undo stack as a number; an empty stack or a non-numeric entry gives 0, which means
// the list is cut back to empty.
std::uint32_t lastCount(const QStringList& stack)
{
    if (stack.isEmpty()) return 0;
    bool ok = false;
    const std::uint32_t n = stack.last().toUInt(&ok);
    return ok ? n : 0;
}

// Lines of a mapping list are "name=value"; a line without "=" has neither.
int indexOfName(const QStringList& list, const QString& name)
{
    for (int i = 0; i < list.size(); ++i) {
        const qsizetype eq = list.at(i).indexOf(QLatin1Char('='));
        // Only the text before the first "=" is compared, exactly and case-sensitively: for
        // "a=b=c" the name is "a".
        if (eq >= 0 && QStringView(list.at(i)).left(eq) == name) return i;
    }
    return -1;
}

QString valueOf(const QStringList& list, const QString& name)
{
    const int i = indexOfName(list, name);
    // Everything after the first "=" is the value, so "a=b=c" gives "b=c"; a missing name gives an
    // empty string.
    return i < 0 ? QString() : list.at(i).mid(list.at(i).indexOf(QLatin1Char('=')) + 1);
}

// An empty value removes the name, as the name=value list does.
void setValue(QStringList& list, const QString& name, const QString& value)
{
    const int i = indexOfName(list, name);
    const QString line = name + QLatin1Char('=') + value;
    if (value.isEmpty()) {
        if (i >= 0) list.removeAt(i);
    } else if (i >= 0) {
        list[i] = line;
    } else {
        list.append(line);
    }
}

// The system's reason of a file error; another error's own message.
QString reasonOf(const Error& e)
{
    // Any other Error, or one that is not a FileError, falls back to its message text.
    const auto* fileError = dynamic_cast<const FileError*>(&e);
    return fileError ? fileError->reason() : e.message();
}

}  // namespace

PresenterTexts& presenterTexts()
{
    return textStorage();
}

void resetPresenterTexts()
{
    textStorage() = PresenterTexts();
}

bool translatePresenterText(std::uint16_t id, const QString& value)
{
    // An id outside these cases changes nothing and returns false.
    switch (id) {
        case 10049:
            textStorage().cannotOpenFile = value;
            return true;
        case 10027:
            textStorage().noTransactionsFound = value;
            return true;
        case 10063:
            textStorage().cannotSaveFile = value;
            return true;
        case 10097:
            textStorage().endsEarly = value;
            return true;
        case 10098:
            textStorage().endsEarlyNothingWritten = value;
            return true;
        case 10099:
            textStorage().outputIsInput = value;
            return true;
        default:
            return false;
    }
}

void ShowFileFailure(const QString& text, const QString& fileName, const Error& error)
{
    ShowMessageBox(platform::fileFailureMessage(text, fileName, reasonOf(error)),
                   platform::MbErrorOk);
}

TParsedFilePresenter& GetParsedFilePresenter()
{
    auto& p = presenterStorage();
    // Created on the first call, so the presenter's constructor runs when it is first needed.
    if (!p) p = std::make_unique<TParsedFilePresenter>();
    return *p;
}

void FreeParsedFilePresenter()
{
    presenterStorage().reset();
}

TParsedFilePresenter::TParsedFilePresenter()
{
    // Dates follow the system short date format.
    FFormats.dateFormat = platform::formatSettings().shortDateFormat;
    FFormats.currencyFormat = QStringLiteral(",0.00;-,0.00");
    FFormats.sharesFormat = QStringLiteral(",0.0000;-,0.0000");
}

TParsedFilePresenter::~TParsedFilePresenter() = default;

void TParsedFilePresenter::Init(StatementList* lv, StatementList* lvCategories,
                                StatementList* lvMemorized, SourceView sourceView,
                                StatusBar statusBar, QStringList* AccountMapping)
{
    // None of these may be known to the presenter; every use below checks for null first.
    FListView = lv;
    FListViewCategories = lvCategories;
    FListViewMemorized = lvMemorized;
    FSourceView = std::move(sourceView);
    FStatusBar = std::move(statusBar);
    FAccountMapping = AccountMapping;
}

bool TParsedFilePresenter::ShowFile(const QString& aFileName, const QString& Currency,
                                    std::int32_t DateFormatIndex, NoStatement noStatement)
{
    Q_UNUSED(Currency);
    // A nested call during a read, for instance from a progress dialog, is refused; false is
    // returned only in this case.
    if (FReading) return false;
    FLastReadFailed = false;
    FLastReadPassedOver = false;
    // The status speaks of this read only, whatever an earlier one left.
    setLoadStatus(LoadStatus::None);

    const StatementReaderKind reader = StatementReaderFor(aFileName);
    // A conversion was given this file by name; no reader takes it, so it
    // holds no statement the conversion could write.
    if (reader == StatementReaderKind::None && FConverting && noStatement == NoStatement::Fails) {
        // The read counts as failed, so a conversion writes nothing for this file.
        FLastReadFailed = true;
        setLoadStatus(LoadStatus::NoTransactionsFound);
        reportFile(textStorage().noTransactionsFound, aFileName);
        return true;
    }

    // With no Source page to fill, an OFX-family file is decoded line by line
    // as the reader pulls it, so its lines are never all held at once.
    const bool stream = !FSourceView && reader == StatementReaderKind::Ofx;
    QStringList lines;
    std::unique_ptr<platform::FileLineSource> source;
    // Keeps the file and reason so RefreshStatusBar can rebuild the same status text later, e.g.
    // after a translation.
    const auto cannotOpen = [this, &aFileName](const QString& reason) {
        FLastReadFailed = true;
        FFailedFile = aFileName;
        FFailureReason = reason;
        setLoadStatus(LoadStatus::CannotOpen);
        ShowMessageBox(
            platform::fileFailureMessage(textStorage().cannotOpenFile, aFileName, reason),
            platform::MbErrorOk);
    };
    // A pipe or a device is never opened: the open, or the read, could wait
    // for ever.
    if (const QString reason = platform::notARegularFileReason(aFileName); !reason.isEmpty()) {
        cannotOpen(reason);
        return true;
    }
    // When streaming, `lines` stays empty; that is harmless because streaming happens only when
    // there is no Source page to receive the lines.
    try {
        if (stream)
            source = std::make_unique<platform::FileLineSource>(aFileName);
        else
            lines = platform::readTextFileLines(aFileName);
    } catch (const Error& e) {
        cannotOpen(reasonOf(e));
        return true;
    }

    QString report;  // shown once the lists and the cursor are back
    try {
        ReadingFlag reading(FReading);
        ListUpdateGuard g1(FListView);
        ListUpdateGuard g2(FListViewCategories);
        ListUpdateGuard g3(FListViewMemorized);
        WaitCursor cursor;

        QString dateOrder = TDateHelper::GetDateFormatByIndex(DateFormatIndex);
        // Any later switch to another date order continues from the index of the order used first.
        FDateFormatIndex = TDateHelper::FirstDateOrderIndex(dateOrder);
        const auto progress = [this](std::int32_t mode, std::int32_t progress) {
            return LoadingProgress(mode, progress);
        };
        const auto view = [this](std::unique_ptr<TParsedTransaction> T) {
            TryImportCallback(std::move(T));
        };
        const auto count = [](const StatementList* lv) { return lv ? lv->count() : 0; };
        // Each list's size before the read, so a reread can drop exactly the items the dropped
        // read appended.
        const int before[] = {count(FListView), count(FListViewCategories),
                              count(FListViewMemorized)};
        ReadOutcome outcome = ReadOutcome::Whole;
        bool statementBegun = false;
        std::int32_t found = 0;
        // A read that asks for another date order is dropped and the lines are
        // read again with it; there are only so many orders to go to.
        for (int reads = 1;; ++reads) {
            FRereadRequested = false;
            const int accountsBefore = ParsedAccounts().count();
            // The streaming OFX parser offers no category, memorized or date-order callbacks, so a
            // streamed read never asks for a reread.
            found = source ? TOFXParser::ParseLines(*source, aFileName, progress, view, &outcome,
                                                    &statementBegun)
                           : ParseStatementStrings(
                                 lines, aFileName, progress, view,
                                 [this](std::unique_ptr<TParsedCategory> C) {
                                     TryImportCategoryCallback(std::move(C));
                                 },
                                 [this](std::unique_ptr<TParsedTransaction> M) {
                                     TryImportMemorizedCallback(std::move(M));
                                 },
                                 [this] { ChangeDateFormat(); }, dateOrder, QString(), &outcome,
                                 &statementBegun);
            // With, say, three default orders the file is read at most three times, even if each
            // read asks for another order.
            if (!FRereadRequested || source || reads >= TDateHelper::GetDefaultDateFormats().size())
                break;
            cutBack(FListView, before[0]);
            cutBack(FListViewCategories, before[1]);
            cutBack(FListViewMemorized, before[2]);
            // Accounts created by the dropped read are freed only when they list no transaction
            // after the cut-back.
            freeEmptyAccountsFrom(accountsBefore);
            // ChangeDateFormat has already moved FDateFormatIndex to the next order.
            dateOrder = TDateHelper::GetDateFormatByIndex(FDateFormatIndex);
        }
        FRereadRequested = false;

        // A text that merely mentions the root's tag (a README, a program)
        // ends "early" without any statement: it holds none.
        if (outcome == ReadOutcome::EndsEarly && !statementBegun &&
            noStatement == NoStatement::PassedOver)
            outcome = ReadOutcome::NotAStatement;
        // A file no reader takes, or one that holds no statement, is skipped without a message
        // when the caller allows passing over.
        FLastReadPassedOver =
            noStatement == NoStatement::PassedOver &&
            (reader == StatementReaderKind::None || outcome == ReadOutcome::NotAStatement);
        // Both count as files that could not be read; what an early end
        // left is kept, as a cancel keeps it.
        if (outcome == ReadOutcome::NotAStatement && noStatement == NoStatement::Fails)
            report = textStorage().noTransactionsFound;
        else if (outcome == ReadOutcome::EndsEarly)
            report = FConverting ? textStorage().endsEarlyNothingWritten : textStorage().endsEarly;
        // Only a shown report marks the read as failed; a read that merely finds nothing does not.
        FLastReadFailed = !report.isEmpty();
        if (found <= 0) {
            setLoadStatus(LoadStatus::NoTransactionsFound);
        } else {
            // Pushes the new list sizes on the undo stacks; the memorized list has no stack, so an
            // undo leaves it untouched.
            if (FListView) FLoadList.append(QString::number(FListView->count()));
            if (FListViewCategories)
                FCategoriesLoadList.append(QString::number(FListViewCategories->count()));
            AdjustColumnWidthByHeader(FListView);
            AdjustColumnWidthByHeader(FListViewCategories);
            AdjustColumnWidthByHeader(FListViewMemorized);
            // The mapping is filled only when transactions were found.
            if (FAccountMapping) PopulateAccountMapping(FAccountMapping);
            PopulateSecurityDetails();
        }
    } catch (const Error& e) {
        // A file that fails part way through reads as one that can't be
        // read at all: the reader hands nothing over before the end.
        if (!source || !source->readFailed()) throw;
        cannotOpen(reasonOf(e));
        return true;
    }

    if (!report.isEmpty()) reportFile(report, aFileName);
    // The lines just read are the file's text; no second read is needed.
    if (FSourceView) FSourceView(lines);
    return true;
}

bool TParsedFilePresenter::ReImportLastFile(const QString& aFileName, const QString& Currency,
                                            std::int32_t DateFormatIndex)
{
    if (FReading) return false;
    resetToPreviousState();
    // The last load is undone first; if the file is no longer a regular file, nothing is read and
    // true is still returned.
    if (QFileInfo(aFileName).isFile()) return ShowFile(aFileName, Currency, DateFormatIndex);
    return true;
}

void TParsedFilePresenter::appendItem(StatementList& lv, StatementItem item)
{
    // Rows count over every load since the list was last emptied.
    const int row = lv.count() + 1;
    if (item.transaction)
        item.transaction->SetRow(row);
    else if (item.category)
        item.category->SetRow(row);
    item.checked = true;
    lv.append(std::move(item), FFormats);
}

void TParsedFilePresenter::TryImportCallback(std::unique_ptr<TParsedTransaction> T)
{
    if (!T || !FListView) return;
    // Kept before the move, because T is empty once its item has taken it.
    TParsedTransaction* parent = T.get();
    StatementItem item;
    item.transaction = std::move(T);
    appendItem(*FListView, std::move(item));
    if (!parent->SplitParent()) return;
    // A snapshot: claiming a part must not disturb the walk.
    const QList<TParsedTransaction*> parts = parent->Split();
    for (TParsedTransaction* part : parts) {
        // A part is the account's until claimed; one that is not (listed
        // twice, or without an account) has another owner and is skipped
        // rather than freed twice.
        if (!part || !part->OwnedByAccount()) continue;
        // Parts take the parent's date and payee before they are listed.
        part->SetDate(parent->Date());
        part->SetPayee(parent->Payee());
        StatementItem partItem;
        partItem.transaction = TParsedTransaction::Claim(part);
        appendItem(*FListView, std::move(partItem));
    }
}

void TParsedFilePresenter::TryImportCategoryCallback(std::unique_ptr<TParsedCategory> C)
{
    if (!C || !FListViewCategories) return;
    StatementItem item;
    item.category = std::move(C);
    appendItem(*FListViewCategories, std::move(item));
}

void TParsedFilePresenter::TryImportMemorizedCallback(std::unique_ptr<TParsedTransaction> M)
{
    if (!M || !FListViewMemorized) return;
    StatementItem item;
    item.transaction = std::move(M);
    appendItem(*FListViewMemorized, std::move(item));
}

bool TParsedFilePresenter::LoadingProgress(std::int32_t mode, std::int32_t progress)
{
    // The loading dialog's answer is passed back to the reader unchanged.
    return TfmImportLoading::Loading(mode, progress);
}

void TParsedFilePresenter::ChangeDateFormat()
{
    // Cycles through three orders: 0 to 1, 1 to 2, and 2 (or anything higher) back to 0.
    FDateFormatIndex = FDateFormatIndex >= 2 ? 0 : FDateFormatIndex + 1;
    // The read that issues it has no undo entry yet (the last entry belongs
    // to an earlier load), so ShowFile itself takes the read's items back.
    FRereadRequested = true;
}

void TParsedFilePresenter::reportFile(const QString& text, const QString& fileName)
{
    // The message reads as the quoted path, a colon and the text.
    platform::uiServices().messageBox(
        platform::quotedPathForMessage(fileName) + QStringLiteral(": ") + text,
        QStringLiteral("Ledgrove"), platform::MbErrorOk);
}

void TParsedFilePresenter::cutBack(StatementList* lv, std::int32_t count)
{
    if (!lv) return;
    ListUpdateGuard guard(lv);
    // The list keeps its first `count` items and drops the rest.
    lv->truncate(count);
}

bool TParsedFilePresenter::ClearListView(StatementList* lv, std::int32_t aLastCount)
{
    if (FReading) return false;
    if (lv) {
        // The given list is cut to `aLastCount`; a null list means all three lists are emptied.
        cutBack(lv, aLastCount);
    } else {
        cutBack(FListView, 0);
        cutBack(FListViewCategories, 0);
        cutBack(FListViewMemorized, 0);
    }
    return true;
}

void TParsedFilePresenter::resetToPreviousState()
{
    // Pops the newest load, then cuts the list back to the size that the entry now on top records.
    // Example: stack "5","12" becomes "5", and the list keeps its first 5 rows; an emptied stack
    // cuts the list to 0.
    if (!FLoadList.isEmpty()) FLoadList.removeLast();
    cutBack(FListView, static_cast<std::int32_t>(GetLastLoadCount()));
    if (!FCategoriesLoadList.isEmpty()) FCategoriesLoadList.removeLast();
    // Only an existing list: a missing one must not mean "every list".
    cutBack(FListViewCategories, static_cast<std::int32_t>(GetLastLoadCountCategories()));
}

bool TParsedFilePresenter::ResetToPreviousState()
{
    // Refused while a read is in progress, like the other public entry points.
    if (FReading) return false;
    resetToPreviousState();
    return true;
}

std::uint32_t TParsedFilePresenter::GetLastLoadCount() const
{
    return lastCount(FLoadList);
}

std::uint32_t TParsedFilePresenter::GetLastLoadCountCategories() const
{
    return lastCount(FCategoriesLoadList);
}

void TParsedFilePresenter::SetStatusBar(const QString& s)
{
    // Without a status-bar callback, status texts go nowhere.
    if (FStatusBar) FStatusBar(s);
}

void TParsedFilePresenter::setLoadStatus(LoadStatus status)
{
    // Stored before showing, so a later refresh can repeat the same status.
    FLoadStatus = status;
    RefreshStatusBar();
}

void TParsedFilePresenter::RefreshStatusBar()
{
    switch (FLoadStatus) {
        case LoadStatus::None:
            SetStatusBar(QString());
            break;
        case LoadStatus::NoTransactionsFound:
            SetStatusBar(textStorage().noTransactionsFound);
            break;
        case LoadStatus::CannotOpen:
            SetStatusBar(platform::fileFailureMessage(textStorage().cannotOpenFile, FFailedFile,
                                                      FFailureReason));
            break;
    }
}

void TParsedFilePresenter::PopulateSecurityDetails()
{
    if (!FListView) return;
    ListUpdateGuard guard(FListView);
    const int n = FListView->count();
    for (int i = 0; i < n; ++i) {
        TParsedTransaction* t = FListView->item(i).transaction.get();
        // Only transactions that name a security by name or id but still lack a ticker are looked
        // up.
        if (!t || (t->SecurityName().isEmpty() && t->SecurityID().isEmpty()) ||
            !t->Ticker().isEmpty())
            continue;
        t->PopulateSecurityByName();
        // The row is redrawn only when the lookup actually found a ticker.
        if (!t->Ticker().isEmpty()) FillTransactionListItem(*FListView, i);
    }
}

void TParsedFilePresenter::PopulateAccountMapping(QStringList* list)
{
    if (!list || !FListView) return;
    bool first = true;
    TParsedAccount* previous = nullptr;
    for (int i = 0; i < FListView->count(); ++i) {
        const StatementItem& it = FListView->item(i);
        // Unchecked rows and category-only items take no part in the mapping.
        if (!it.checked || !it.transaction) continue;
        TParsedAccount* a = it.transaction->Account();
        // Consecutive rows of the same account are handled once; an account that returns after
        // another one is handled again, and AddAccountMapping then finds its label already listed.
        if (!first && a == previous) continue;
        first = false;
        previous = a;
        if (!a) continue;
        // An account without its own id gets a number derived from the mapping size: with 2 lines
        // in the list it gets "10000003".
        a->SetTargetAccountID(!a->AccountID().isEmpty()
                                  ? a->AccountID()
                                  : QString::number(qint64(list->size()) + 10000001));
        AddAccountMapping(a);
    }
}

void TParsedFilePresenter::AddAccountMapping(TParsedAccount* A)
{
    if (!FAccountMapping || !A) return;
    // A label already in the mapping keeps its existing value; an empty target id would add
    // nothing, since setValue removes rather than adds for an empty value.
    if (indexOfName(*FAccountMapping, platform::trim(A->AccountLabel())) < 0)
        setValue(*FAccountMapping, A->AccountLabel(), A->TargetAccountID());
}

void TParsedFilePresenter::CleanUpAccountMapping()
{
    if (!FAccountMapping) return;
    // Walks backwards so removing a line never shifts a line still to be checked.
    for (int i = int(FAccountMapping->size()) - 1; i >= 0; --i) {
        const QString& line = FAccountMapping->at(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Drops lines that map a name to itself once spaces are trimmed, e.g. "Cash = Cash".
        if (eq >= 0 && platform::trim(line.left(eq)) == platform::trim(line.mid(eq + 1)))
            FAccountMapping->removeAt(i);
    }
}

void TParsedFilePresenter::SetTargetAccountID(TParsedAccount* A)
{
    if (FAccountMapping && A)
        A->SetTargetAccountID(platform::trim(valueOf(*FAccountMapping, A->AccountLabel())));
}

void TParsedFilePresenter::SetTargetAccountName(TParsedAccount* A)
{
    if (FAccountMapping && A)
        A->SetTargetAccountName(platform::trim(valueOf(*FAccountMapping, A->AccountLabel())));
}

void TParsedFilePresenter::PopulateHeaderOrRow(QStringList& list,
                                               const TParsedTransaction* Transaction) const
{
    ledgrove::PopulateHeaderOrRow(list, Transaction, FFormats);
}

void TParsedFilePresenter::PopulateHeaderOrRowCategory(QStringList& list,
                                                       const TParsedCategory* Category) const
{
    ledgrove::PopulateHeaderOrRowCategory(list, Category, FFormats);
}

void TParsedFilePresenter::PopulateHeaderOrRowMemorized(QStringList& list,
                                                        const TParsedTransaction* Memorized) const
{
    ledgrove::PopulateHeaderOrRowMemorized(list, Memorized, FFormats);
}

void TParsedFilePresenter::FillTransactionListItem(StatementList& lv, int index) const
{
    const StatementItem& it = lv.item(index);
    // Rows that hold no transaction are left as they are.
    if (it.transaction) lv.fill(index, FFormats);
}

void TParsedFilePresenter::FillCategoryListItem(StatementList& lv, int index) const
{
    const StatementItem& it = lv.item(index);
    if (it.category) lv.fill(index, FFormats);
}

void TParsedFilePresenter::FillMemorizedListItem(StatementList& lv, int index) const
{
    const StatementItem& it = lv.item(index);
    if (it.transaction) lv.fill(index, FFormats);
}

void TParsedFilePresenter::RepopulateItems(StatementList* lv) const
{
    if (!lv) return;
    ListUpdateGuard guard(lv);
    // Every row is redrawn with the current formats and columns.
    for (int i = 0; i < lv->count(); ++i) FillTransactionListItem(*lv, i);
}

void TParsedFilePresenter::RepopulateCategoryItems(StatementList* lv) const
{
    if (!lv) return;
    ListUpdateGuard guard(lv);
    for (int i = 0; i < lv->count(); ++i) FillCategoryListItem(*lv, i);
}

void TParsedFilePresenter::RepopulateMemorizedItems(StatementList* lv) const
{
    if (!lv) return;
    ListUpdateGuard guard(lv);
    for (int i = 0; i < lv->count(); ++i) FillMemorizedListItem(*lv, i);
}

void TParsedFilePresenter::populateColumns(StatementList* lv)
{
    if (!lv) return;
    const QStringList captions = headerCaptions(lv->kind());
    ListUpdateGuard guard(lv);
    // The captions are read anew on every call, so translated captions show here.
    lv->setColumns(captions, rightAlignment(lv->kind(), captions));
    // Existing rows are redrawn so their cells match the new columns; an empty list needs neither
    // redraw nor fitting.
    if (lv->count() > 0) {
        switch (lv->kind()) {
            case ListKind::Transactions:
                RepopulateItems(lv);
                break;
            case ListKind::Categories:
                RepopulateCategoryItems(lv);
                break;
            case ListKind::Memorized:
                RepopulateMemorizedItems(lv);
                break;
        }
        lv->fitColumnsToContents();
    }
}

void TParsedFilePresenter::PopulateColumnHeader()
{
    // Each list is rebuilt independently; a missing list is skipped.
    PopulateColumnHeaderTransactions();
    PopulateColumnHeaderCategories();
    PopulateColumnHeaderMemorized();
}

void TParsedFilePresenter::PopulateColumnHeaderTransactions()
{
    populateColumns(FListView);
}

void TParsedFilePresenter::PopulateColumnHeaderCategories()
{
    populateColumns(FListViewCategories);
}

void TParsedFilePresenter::PopulateColumnHeaderMemorized()
{
    populateColumns(FListViewMemorized);
}

void TParsedFilePresenter::AdjustColumnWidthByHeader(StatementList* lv) const
{
    // Empty or missing lists keep their widths; the others are widened by kCaptionMargin beyond
    // their captions.
    if (lv && lv->count() > 0) lv->adjustColumnWidths(kCaptionMargin);
}

}  // namespace ledgrove
