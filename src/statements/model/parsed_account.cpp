/*
 * Keeps every TParsedAccount in one process-wide list made on first use: the constructor appends
 * the account and the destructor takes it out, so freeAll simply deletes the last member until
 * none is left. An account deletes the transactions it owns when destroyed and only detaches the
 * others. AddTransaction, RemoveTransaction and EraseTransaction keep each transaction's listedIn_
 * and FAccount in step with the list. The date range is widened on each add and, after a removal,
 * recomputed lazily through FMinMaxStale.
 */
#include "statements/model/parsed_account.h"

#include <array>
#include <utility>

#include "platform/clock.h"
#include "platform/format_settings.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "statements/model/parsed_transaction.h"
#include "statements/model/security_registry.h"

namespace ledgrove {

namespace {

// A function-local static pointer lets ParsedAccounts create the list lazily and lets
// finalizeStatementModel delete it and null the slot; a later ParsedAccounts call then builds a
// fresh list.
TParsedAccountList*& accountListSlot()
{
    static TParsedAccountList* list = nullptr;
    return list;
}

}  // namespace

TParsedAccountList& ParsedAccounts()
{
    TParsedAccountList*& list = accountListSlot();
    if (!list) list = new TParsedAccountList;
    return *list;
}

int TParsedAccountList::indexOf(const TParsedAccount* a) const
{
    for (int i = 0; i < count(); ++i)
        if (items_.at(i) == a) return i;
    return -1;
}

void TParsedAccountList::freeAll()
{
    // Each destructor takes its account out of the list.
    while (!items_.isEmpty()) delete items_.last();
}

void resetParsedAccounts()
{
    ParsedAccounts().freeAll();
}

void finalizeStatementModel()
{
    resetSecurityRegistry();
    // The accounts are freed before the list is deleted because their destructors call
    // ParsedAccounts and must still find this list.
    TParsedAccountList*& list = accountListSlot();
    if (list) {
        list->freeAll();
        delete list;
        list = nullptr;
    }
}

TParsedAccount::TParsedAccount(const QString& AFileName) : FFileName(AFileName)
{
    TParsedAccountList& list = ParsedAccounts();
    list.items_.append(this);
    // The number is the list size after appending; it can repeat once accounts are freed, so the
    // tick count is joined to it.
    FListID = QStringLiteral("A") + QString::number(list.count()) + QLatin1Char('-') +
              QString::number(platform::tickCount());
}

TParsedAccount::~TParsedAccount()
{
    // Free the transactions this account still owns, last first; the ones a
    // view holds are only detached, so their owner frees them later.
    while (!FTransactions.isEmpty()) {
        // The loop depends on each branch taking t out of FTransactions; taking the last one hits
        // EraseTransaction's quick end check.
        TParsedTransaction* t = FTransactions.last();
        if (t->ownedByAccount_) {
            delete t;  // its destructor takes it out of this list
        } else {
            EraseTransaction(t);
            t->FAccount = nullptr;
        }
    }
    // Accounts that named this one as parent must not keep a dangling pointer.
    TParsedAccountList& list = ParsedAccounts();
    list.items_.removeAll(this);
    for (TParsedAccount* other : std::as_const(list.items_))
        if (other->FParentAccount == this) other->FParentAccount = nullptr;
    // The notifiers are copied before any is called, so a callback that changes FNotifiers cannot
    // disturb the loop; empty callbacks are skipped.
    const QList<TNotifyEvent> notifiers = FNotifiers;
    for (const TNotifyEvent& n : notifiers)
        if (n) n(this);
}

void TParsedAccount::AddTransaction(TParsedTransaction* T)
{
    // A transaction already listed here is ignored, so adding it twice neither duplicates it nor
    // touches the dates.
    if (!T || T->listedIn_ == this) return;
    // One account lists a transaction at most; leaving the old one first keeps
    // its list from pointing at a transaction it no longer owns.
    if (T->FAccount && T->FAccount != this) T->FAccount->RemoveTransaction(T);
    FTransactions.append(T);
    T->listedIn_ = this;
    T->FAccount = this;
    UpdateMinMaxDateForTransaction(T);
}

void TParsedAccount::EraseTransaction(const TParsedTransaction* T)
{
    if (!T || T->listedIn_ != this) return;
    const_cast<TParsedTransaction*>(T)->listedIn_ = nullptr;
    // Lists are emptied from either end; look there before searching.
    qsizetype i = -1;
    if (FTransactions.last() == T)
        i = FTransactions.size() - 1;
    else if (FTransactions.first() == T)
        i = 0;
    else
        i = FTransactions.indexOf(const_cast<TParsedTransaction*>(T));
    if (i >= 0) FTransactions.removeAt(i);
}

void TParsedAccount::RemoveTransaction(TParsedTransaction* T)
{
    if (!T || T->listedIn_ != this) return;
    // The last one leaves the dates as they stand.
    if (FTransactions.size() == 1) EnsureMinMaxDate();
    EraseTransaction(T);
    // With transactions left, the removed one may have been an end of the range, so the range is
    // only marked stale and rescanned on next use.
    if (!FTransactions.isEmpty()) FMinMaxStale = true;
}

void TParsedAccount::UpdateMinMaxDateForTransaction(const TParsedTransaction* T)
{
    if (!T) return;
    // Stale bounds are settled first, so the new date is compared with the true range rather than
    // with values left from before a removal.
    EnsureMinMaxDate();
    const platform::DateTime d = T->Date();
    // A zero FMinDate means no date yet, so the first date sets both ends; adding dates 5, 3 and 8
    // gives a minimum of 3 and a maximum of 8.
    if (FMinDate == 0 || FMinDate > d) FMinDate = d;
    if (d > FMaxDate) FMaxDate = d;
}

void TParsedAccount::RefreshMinMaxDate()
{
    ComputeMinMaxDate();
}

void TParsedAccount::EnsureMinMaxDate() const
{
    if (FMinMaxStale) ComputeMinMaxDate();
}

// Runs on const objects by writing the cached fields; an empty list yields 0 for both ends.
void TParsedAccount::ComputeMinMaxDate() const
{
    FMinMaxStale = false;
    FMinDate = 0;
    FMaxDate = 0;
    for (const TParsedTransaction* t : std::as_const(FTransactions)) {
        const platform::DateTime d = t->Date();
        if (FMinDate == 0 || FMinDate > d) FMinDate = d;
        if (d > FMaxDate) FMaxDate = d;
    }
}

bool TParsedAccount::HasTransactions() const
{
    return !FTransactions.isEmpty();
}

QString TParsedAccount::GetAccountID() const
{
    // Account "123" with sub-account "A" gives "123-A"; an empty or equal sub-account gives "123",
    // and with no account ID the sub-account alone is returned.
    if (FAccountID.isEmpty()) return FSubAccountID;
    if (!FSubAccountID.isEmpty() && FSubAccountID != FAccountID)
        return FAccountID + QLatin1Char('-') + FSubAccountID;
    return FAccountID;
}

QString TParsedAccount::AccountLabel() const
{
    return GetAccountLabel(FAccountName, FAccountID, FAccountRawType);
}

QString TParsedAccount::GetAccountLabel(const QString& AName, const QString& AId,
                                        const QString& ARawType)
{
    // Name and ID join as "Main:123"; otherwise the first non-empty of ID, name and raw type is
    // used, and "Default" when all three are empty.
    if (!AName.isEmpty() && !AId.isEmpty()) return AName + QLatin1Char(':') + AId;
    if (!AId.isEmpty()) return AId;
    if (!AName.isEmpty()) return AName;
    if (!ARawType.isEmpty()) return ARawType;
    return QStringLiteral("Default");
}

std::uint8_t TParsedAccount::GetAccountType(const QString& s)
{
    struct Word {
        const char* text;
        std::uint8_t code;
    };
    // Order matters: the first word found decides (CREDITLINE before CREDIT...).
    static constexpr std::array<Word, 16> words{{
        {"DEBIT", 1},
        {"BANK", 1},
        {"CREDITUNION", 1},
        {"CHECKING", 1},
        {"CHEQUING", 1},
        {"CASH", 3},
        {"CREDITLINE", 7},
        {"SAVING", 8},
        {"INVESTMENT", 4},
        {"INVST", 4},
        {"VISA", 2},
        {"MASTER", 2},
        {"AMERICAN EXPRESS", 2},
        {"CREDITCARD", 2},
        {"CREDIT CARD", 2},
        {"CCARD", 2},
    }};
    const QString u = platform::upperAscii(s);
    for (const Word& w : words)
        if (platform::pos(QLatin1String(w.text), u) > 0) return w.code;
    return 0;
}

void TParsedAccount::ApplyBalance(bool FromBeginning, bool Backwards)
{
    // A balance string that does not parse under the current format settings leaves FBalance as it
    // was.
    if (const auto v = platform::tryStrToFloat(FRawBalance, platform::formatSettings()))
        FBalance = *v;
    double running = FBalance;
    const QList<TParsedTransaction*> list = FTransactions;
    // Each transaction gets the running balance before its own amounts are applied. Going forward
    // from a balance of 100, a transaction with 30 in shows 100, and running becomes 130, or 70
    // when Backwards. The other branch starts at the last transaction and undoes amounts as it
    // goes back.
    if (FromBeginning) {
        for (TParsedTransaction* t : list) {
            t->SetBalance(running);
            running = Backwards ? (running - t->AmountIn()) + t->AmountOut()
                                : (running + t->AmountIn()) - t->AmountOut();
        }
    } else {
        for (auto it = list.crbegin(); it != list.crend(); ++it) {
            TParsedTransaction* t = *it;
            t->SetBalance(running);
            running = Backwards ? (running + t->AmountIn()) - t->AmountOut()
                                : (running - t->AmountIn()) + t->AmountOut();
        }
    }
}

void TParsedAccount::PopulateSecurities()
{
    const QList<TParsedTransaction*> list = FTransactions;
    for (TParsedTransaction* t : list) t->PopulateSecurityById();
}

QString TParsedAccount::FinalAccountType() const
{
    if (!FTargetAccountRawType.isEmpty()) return FTargetAccountRawType;
    return FAccountRawType;
}

// Name "Main" with ID "42" becomes "MAIN#42" after upper-casing; with neither set the result is
// empty.
QString TParsedAccount::QBJAccountName() const
{
    QString r;
    if (!FAccountName.isEmpty() && !FAccountID.isEmpty())
        r = FAccountName + QLatin1Char('#') + FAccountID;
    else if (!FAccountName.isEmpty())
        r = FAccountName;
    else
        r = FAccountID;
    return platform::upperText(r);
}

// The first account whose label matches is returned. A new account gets only the file name, so its
// label stays "Default" until the caller sets its fields.
TParsedAccount* TParsedAccount::FindOrCreate(const QString& anAccountLabel,
                                             const QString& AFileName)
{
    for (TParsedAccount* a : ParsedAccounts())
        if (a->AccountLabel() == anAccountLabel) return a;
    return new TParsedAccount(AFileName);
}

TParsedAccount* TParsedAccount::AssignParentAccount(const QString& anAccountLabel,
                                                    const QString& AFileName)
{
    // The destructor of an account clears this link in every account that names it, so a parent
    // freed first leaves no dangling pointer.
    FParentAccount = FindOrCreate(anAccountLabel, AFileName);
    return FParentAccount;
}

void TParsedAccount::AddViewNotify(TNotifyEvent NotifyProc)
{
    // Each notifier is called once, with this account, from the destructor; nothing here removes
    // one.
    FNotifiers.append(std::move(NotifyProc));
}

}  // namespace ledgrove
