#pragma once

// One transaction of a statement file.
//
// Ownership: a transaction constructed with an account (or an account label)
// is owned by that account until Claim() hands it to a std::unique_ptr; the
// account then only lists it. A transaction constructed without an account is
// owned by whoever constructed it. Destroying a transaction always takes it
// out of its account's list, out of every parent's split list, and detaches
// its own split parts, so no list is left holding a freed object.

#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/dates.h"

namespace ledgrove {

class TParsedAccount;

class TParsedTransaction {
public:
    // A blank transaction, owned by its creator.
    TParsedTransaction();
    // Attached to anAccount (may be null), which owns it until Claim().
    explicit TParsedTransaction(TParsedAccount* anAccount);
    // Attached to the account found or created for the label (AssignAccount),
    // which owns it until Claim().
    TParsedTransaction(const QString& anAccountLabel, const QString& AFileName);
    virtual ~TParsedTransaction();
    TParsedTransaction(const TParsedTransaction&) = delete;
    TParsedTransaction& operator=(const TParsedTransaction&) = delete;

    // Transactions come from a pool of their own (subclasses and sanitized
    // builds use the general allocator).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // Takes T away from its account's ownership (it stays listed there) and
    // hands it to the returned pointer. Null in, null out.
    static std::unique_ptr<TParsedTransaction> Claim(TParsedTransaction* T);
    // Whether the account will free this transaction when it is destroyed.
    bool OwnedByAccount() const { return ownedByAccount_; }

    // Properties. Setters marked "touch" in the model mark the transaction
    // as touched; reads of account values give empty/0 without an account.
    std::int32_t Row() const { return FRow; }
    void SetRow(std::int32_t v);
    std::int32_t Id() const { return rare_ ? rare_->Id : 0; }
    void SetId(std::int32_t v);
    platform::DateTime Date() const { return FDate; }
    void SetDate(platform::DateTime v);
    platform::DateTime SettleDate() const { return FSettleDate; }
    void SetSettleDate(platform::DateTime v);
    platform::DateTime TradeDate() const { return FTradeDate; }
    void SetTradeDate(platform::DateTime v);
    platform::DateTime InitiatedDate() const { return FInitiatedDate; }
    void SetInitiatedDate(platform::DateTime v);
    std::int32_t TransactionType() const { return rare_ ? rare_->TransactionType : 0; }
    void SetTransactionType(std::int32_t v);
    double AmountIn() const { return FAmountIn; }
    void SetAmountIn(double v);
    double AmountOut() const { return FAmountOut; }
    void SetAmountOut(double v);
    double Amount() const;
    void SetAmount(double v);
    std::int32_t Category() const { return rare_ ? rare_->Category : 0; }
    void SetCategory(std::int32_t v);
    const QString& RawCategory() const { return FRawCategory; }
    void SetRawCategory(const QString& v);
    const QString& RawClass() const { return rare_ ? rare_->RawClass : kNoText; }
    void SetRawClass(const QString& v);
    const QString& ParentClass() const { return rare_ ? rare_->ParentClass : kNoText; }
    void SetParentClass(const QString& v);
    const QString& IIFType() const { return rare_ ? rare_->IIFType : kNoText; }
    void SetIIFType(const QString& v);
    const QString& RawJustCategory() const { return FRawCategory; }
    const QString& RawTag() const { return rare_ ? rare_->RawTag : kNoText; }
    void SetRawTag(const QString& v);
    QString ClassTag() const;
    QString Notes() const { return FMemo; }
    QString Description() const;
    QString DescriptionOriginal() const { return Description(); }
    QString NotesWithoutCategory() const;
    const QString& Payee() const { return FPayee; }
    void SetPayee(QString v);
    const QString& Name() const { return rare_ ? rare_->Name : kNoText; }
    void SetName(const QString& v);
    const QString& NameType() const { return rare_ ? rare_->NameType : kNoText; }
    void SetNameType(const QString& v);
    const QString& Memo() const { return FMemo; }
    void SetMemo(QString v);
    const QString& Reference() const { return FReference; }
    void SetReference(QString v);
    std::int32_t AlreadyAdded() const { return rare_ ? rare_->AlreadyAdded : 0; }
    void SetAlreadyAdded(std::int32_t v);
    QString FileName() const;
    const QString& CheckNum() const { return FCheckNum; }
    void SetCheckNum(QString v);
    const QString& TransType() const { return FTransType; }
    void SetTransType(QString v);
    const QString& OptionSellType() const { return rare_ ? rare_->OptionSellType : kNoText; }
    void SetOptionSellType(const QString& v);
    const QString& OptionBuyType() const { return rare_ ? rare_->OptionBuyType : kNoText; }
    void SetOptionBuyType(const QString& v);
    QString AccountName() const;
    QString AccountID() const;
    QString BankID() const;
    QString BranchID() const;
    QString AccountRawType() const;
    std::uint8_t AccountType() const;
    QString Currency() const;
    double Balance() const { return FBalance; }
    void SetBalance(double value);
    QString IntuBID() const;
    QString FinancialOrganization() const;
    QString FinancialOrganizationID() const;
    TParsedAccount* Account() const { return FAccount; }
    const QString& Entry() const { return rare_ ? rare_->Entry : kNoText; }
    void SetEntry(const QString& v);
    bool IsAdjustment() const { return rare_ ? rare_->IsAdjustment : false; }
    void SetIsAdjustment(bool v);
    bool Billable() const { return rare_ ? rare_->Billable : false; }
    void SetBillable(bool v);
    double AccountBalance() const;
    const QString& Address() const { return rare_ ? rare_->Address : kNoText; }
    void SetAddress(const QString& v);
    const QString& Cleared() const { return rare_ ? rare_->Cleared : kNoText; }
    void SetCleared(const QString& v);
    const QString& Reimbursed() const { return rare_ ? rare_->Reimbursed : kNoText; }
    void SetReimbursed(const QString& v);
    const QString& InvestmentAction() const { return rare_ ? rare_->InvestmentAction : kNoText; }
    void SetInvestmentAction(const QString& v);
    const QString& RawInvestmentAction() const
    {
        return rare_ ? rare_->RawInvestmentAction : kNoText;
    }
    void SetRawInvestmentAction(const QString& v);
    const QString& SecurityName() const { return rare_ ? rare_->SecurityName : kNoText; }
    void SetSecurityName(const QString& v);
    const QString& SecurityID() const { return rare_ ? rare_->SecurityID : kNoText; }
    void SetSecurityID(const QString& v);
    const QString& Ticker() const { return rare_ ? rare_->Ticker : kNoText; }
    void SetTicker(const QString& v);
    const QString& SecurityType() const { return rare_ ? rare_->SecurityType : kNoText; }
    void SetSecurityType(const QString& v);
    double Price() const;
    void SetPrice(double v);
    double Quantity() const { return rare_ ? rare_->Quantity : 0.0; }
    void SetQuantity(double v);
    double Commission() const { return rare_ ? rare_->Commission : 0.0; }
    void SetCommission(double v);
    double AmountTransferred() const { return rare_ ? rare_->AmountTransferred : 0.0; }
    void SetAmountTransferred(double v);
    // The split parts in reading order (not owned).
    const QList<TParsedTransaction*>& Split() const { return rare_ ? rare_->Split : kNoList; }
    bool isTouched() const { return FTouched; }
    bool SplitPart() const { return FSplitPart; }
    void SetSplitPart(bool v);
    bool SplitParent() const { return FSplitParent; }
    void SetSplitParent(bool v);
    double SplitAmount() const;
    void SetSplitAmount(double v);
    double Fees() const { return rare_ ? rare_->Fees : 0.0; }
    void SetFees(double v);
    double Markup() const { return rare_ ? rare_->Markup : 0.0; }
    void SetMarkup(double v);
    QString ParentAccountType() const;
    QString ParentAccountName() const;
    QString ParentAccountID() const;

    // Operations.
    TParsedAccount* AssignAccount(const QString& anAccountLabel, const QString& AFileName);
    TParsedAccount* SwitchAccount(TParsedAccount* A);
    void SetTouched() { FTouched = true; }
    void SetNotTouched() { FTouched = false; }
    bool HasAmount() const { return FHasAmount; }
    bool HasMemo() const { return FHasMemo; }
    bool HasCategory() const { return FHasCategory; }
    bool HasCategoryOrMemo() const { return FHasCategory || FHasMemo; }
    // Lists T as a split part of this one (not owned); -1 for null.
    std::int32_t AddSplitTransaction(TParsedTransaction* T);
    double GetSplitAmounts(std::int32_t part) const;
    QString GetSplitCategory(std::int32_t part) const;
    void EnhanceMemo();
    std::int32_t NeedReverse() const;
    // Frees T after taking it out of its account's list; the account's other
    // transactions and dates are left as they are.
    static void DestroyButKeepAccount(std::unique_ptr<TParsedTransaction> T);

    // Security registry lookups (security_registry.cpp).
    void PopulateSecurityById();
    void PopulateSecurityByName();
    void RegisterSecurityByName();

private:
    friend class TParsedAccount;

    void detachFromAccount();
    void moveToAccount(TParsedAccount* A);

    // What few statements carry: kept apart and made on the first value
    // that is not blank, so a plain bank record stays small.
    struct Rare {
        QString RawClass;
        QString ParentClass;
        QString IIFType;
        QString RawTag;
        QString Name;
        QString NameType;
        QString OptionSellType;
        QString OptionBuyType;
        QString Entry;
        QString Address;
        QString Cleared;
        QString Reimbursed;
        QString InvestmentAction;
        QString RawInvestmentAction;
        QString SecurityName;
        QString SecurityID;
        QString Ticker;
        QString SecurityType;
        double Price = 0;
        double Quantity = 0;
        double Commission = 0;
        double AmountTransferred = 0;
        double SplitAmount = 0;
        double Fees = 0;
        double Markup = 0;
        std::int32_t Id = 0;
        std::int32_t TransactionType = 0;
        std::int32_t Category = 0;
        std::int32_t AlreadyAdded = 0;
        bool IsAdjustment = false;
        bool Billable = false;
        QList<TParsedTransaction*> Split;
        // The parents whose split lists hold this transaction.
        QList<TParsedTransaction*> splitParents;
    };
    static const QString kNoText;
    static const QList<TParsedTransaction*> kNoList;
    Rare& rare();

    TParsedAccount* FAccount = nullptr;
    // The account whose list holds this transaction (a transaction is listed
    // by one account at most); kept here so that listing costs no lookup.
    TParsedAccount* listedIn_ = nullptr;
    std::unique_ptr<Rare> rare_;
    platform::DateTime FDate = 0;
    platform::DateTime FSettleDate = 0;
    platform::DateTime FTradeDate = 0;
    platform::DateTime FInitiatedDate = 0;
    double FAmountIn = 0;
    double FAmountOut = 0;
    double FBalance = 0;
    QString FRawCategory;
    QString FMemo;
    QString FPayee;
    QString FReference;
    QString FCheckNum;
    QString FTransType;
    std::int32_t FRow = 0;
    bool FTouched = false;
    bool FSplitPart = false;
    bool FSplitParent = false;
    bool FHasCategory = false;
    bool FHasMemo = false;
    bool FHasAmount = false;
    bool ownedByAccount_ = false;
};

}  // namespace ledgrove
