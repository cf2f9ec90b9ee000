#pragma once

// One account of a statement file and the process-wide list of accounts.
//
// Ownership: every account joins ParsedAccounts() when constructed and leaves
// it when destroyed. Accounts are created with `new` and belong to the list:
// whoever is done with one may `delete` it, and freeParsedAccounts() frees
// whatever is left (last created first). An account frees, when destroyed,
// only the transactions it still owns (see TParsedTransaction::Claim); the
// ones handed over to a view are detached instead, so nothing is freed twice
// whatever the order of destruction.

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/dates.h"

namespace ledgrove {

class TParsedTransaction;
class TParsedAccount;

// Called with the account as sender when the account is destroyed.
using TNotifyEvent = std::function<void(TParsedAccount* Sender)>;

class TParsedAccount {
public:
    explicit TParsedAccount(const QString& AFileName = QString());
    ~TParsedAccount();
    TParsedAccount(const TParsedAccount&) = delete;
    TParsedAccount& operator=(const TParsedAccount&) = delete;

    // Properties.
    const QString& AccountID() const { return FAccountID; }
    void SetAccountID(const QString& v) { FAccountID = v; }
    const QString& SubAccountID() const { return FSubAccountID; }
    void SetSubAccountID(const QString& v) { FSubAccountID = v; }
    const QString& BankID() const { return FBankID; }
    void SetBankID(const QString& v) { FBankID = v; }
    const QString& BranchID() const { return FBranchID; }
    void SetBranchID(const QString& v) { FBranchID = v; }
    const QString& AccountName() const { return FAccountName; }
    void SetAccountName(const QString& v) { FAccountName = v; }
    const QString& AccountRawType() const { return FAccountRawType; }
    void SetAccountRawType(const QString& v) { FAccountRawType = v; }
    std::uint8_t AccountType() const { return FAccountType; }
    void SetAccountType(std::uint8_t v) { FAccountType = v; }
    const QString& Currency() const { return FCurrency; }
    void SetCurrency(const QString& v) { FCurrency = v; }
    const QString& RawBalance() const { return FRawBalance; }
    void SetRawBalance(const QString& v) { FRawBalance = v; }
    double Balance() const { return FBalance; }
    void SetBalance(double v) { FBalance = v; }
    // The account's transactions in the order they were added (not owned
    // through this list; see the ownership note above).
    const QList<TParsedTransaction*>& Transactions() const { return FTransactions; }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& v) { FFileName = v; }
    const QString& IntuBID() const { return FIntuBID; }
    void SetIntuBID(const QString& v) { FIntuBID = v; }
    const QString& FinancialOrganization() const { return FFinancialOrganization; }
    void SetFinancialOrganization(const QString& v) { FFinancialOrganization = v; }
    const QString& FinancialOrganizationID() const { return FFinancialOrganizationID; }
    void SetFinancialOrganizationID(const QString& v) { FFinancialOrganizationID = v; }
    platform::DateTime MinDate() const
    {
        EnsureMinMaxDate();
        return FMinDate;
    }
    platform::DateTime MaxDate() const
    {
        EnsureMinMaxDate();
        return FMaxDate;
    }
    const QString& TargetAccountRawType() const { return FTargetAccountRawType; }
    void SetTargetAccountRawType(const QString& v) { FTargetAccountRawType = v; }
    const QString& TargetAccountID() const { return FTargetAccountID; }
    void SetTargetAccountID(const QString& v) { FTargetAccountID = v; }
    const QString& TargetAccountName() const { return FTargetAccountName; }
    void SetTargetAccountName(const QString& v) { FTargetAccountName = v; }
    const QString& ListID() const { return FListID; }
    TParsedAccount* ParentAccount() const { return FParentAccount; }

    // Appends T unless listed already (a transaction another account lists
    // leaves that account first) and makes this its account, untouched.
    void AddTransaction(TParsedTransaction* T);
    // Removes the first occurrence; T's account reference is left alone.
    void RemoveTransaction(TParsedTransaction* T);
    void UpdateMinMaxDateForTransaction(const TParsedTransaction* T);
    void RefreshMinMaxDate();
    bool HasTransactions() const;
    QString GetAccountID() const;
    QString AccountLabel() const;
    static QString GetAccountLabel(const QString& AName, const QString& AId,
                                   const QString& ARawType);
    static std::uint8_t GetAccountType(const QString& s);
    void ApplyBalance(bool FromBeginning, bool Backwards);
    void PopulateSecurities();
    QString FinalAccountType() const;
    QString QBJAccountName() const;
    TParsedAccount* AssignParentAccount(const QString& anAccountLabel, const QString& AFileName);
    // The first live account with that label, else a new one for AFileName.
    static TParsedAccount* FindOrCreate(const QString& anAccountLabel, const QString& AFileName);
    void AddViewNotify(TNotifyEvent NotifyProc);

private:
    friend class TParsedTransaction;

    // Removing transactions one by one (clearing a 100,000-row list) must not
    // rescan the list each time: the dates are recomputed when next needed,
    // with the same result an immediate rescan would give.
    void EnsureMinMaxDate() const;
    void ComputeMinMaxDate() const;
    // Takes T out of the list without touching the dates.
    void EraseTransaction(const TParsedTransaction* T);

    mutable platform::DateTime FMinDate = 0;
    mutable platform::DateTime FMaxDate = 0;
    mutable bool FMinMaxStale = false;
    QString FAccountName;
    QString FBankID;
    QString FBranchID;
    QString FAccountID;
    QString FSubAccountID;
    QString FAccountRawType;
    std::uint8_t FAccountType = 0;
    QString FCurrency;
    QString FRawBalance;
    double FBalance = 0;
    QList<TParsedTransaction*> FTransactions;
    QString FFileName;
    QString FIntuBID;
    QString FFinancialOrganization;
    QString FFinancialOrganizationID;
    QString FTargetAccountName;
    QString FTargetAccountID;
    QString FTargetAccountRawType;
    QList<TNotifyEvent> FNotifiers;
    QString FListID;
    TParsedAccount* FParentAccount = nullptr;
};

// The process-wide list of live accounts in creation order. Accounts add and
// remove themselves; the list frees them only in freeAll().
class TParsedAccountList {
public:
    int count() const { return static_cast<int>(items_.size()); }
    bool isEmpty() const { return items_.isEmpty(); }
    TParsedAccount* at(int i) const { return items_.at(i); }
    int indexOf(const TParsedAccount* a) const;
    const QList<TParsedAccount*>& items() const { return items_; }
    QList<TParsedAccount*>::const_iterator begin() const { return items_.cbegin(); }
    QList<TParsedAccount*>::const_iterator end() const { return items_.cend(); }
    // Frees every account still listed, last created first.
    void freeAll();

private:
    friend class TParsedAccount;
    QList<TParsedAccount*> items_;
};

TParsedAccountList& ParsedAccounts();

// Frees every account still listed, last created first (with the
// transactions they still own). Used by tests between cases.
void resetParsedAccounts();

// The model's shutdown, called once from main(): the security registry
// first, then every remaining account, last created first.
void finalizeStatementModel();

}  // namespace ledgrove
