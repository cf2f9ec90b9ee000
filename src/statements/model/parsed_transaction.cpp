/*
 * Implements the transaction record: pooled allocation, the hand-off between account ownership and
 * a unique_ptr, setters that mark the record touched, derived values such as Price and
 * SplitAmount, and payee/memo clean-up. Values that few statements carry go into a Rare block,
 * which is created only when one of them is first set to a non-blank value. Account membership
 * changes only through moveToAccount, detachFromAccount and DestroyButKeepAccount, which keep
 * FAccount and the account's list in step. Split parents and parts point at each other through
 * Rare::Split and Rare::splitParents, and the destructor unlinks both sides before leaving its
 * account.
 */
#include "statements/model/parsed_transaction.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/sanitizer.h"
#include "platform/text.h"
#include "statements/model/block_pool.h"
#include "statements/model/parsed_account.h"
#include "statements/text/match_helper.h"

namespace ledgrove {

namespace {

// The phrases form one quoted, comma-separated list, the same shape the other TMatchHelper::Match
// calls here are given; the list is built once, on first use.
const QString& bankPhrases()
{
    static const QString phrases = QStringLiteral(
        "\"DEBIT PURCHASE\",\"DEBIT CARD PURCHASE\",\"Mobile Purchase Sign Based\","
        "\"DEBIT PIN PURCHASE\",\"POS PURCHASE\",\"BILL PAYMENT\",\"ACH ELECTRONIC CREDIT\","
        "\"OTHER DECREASE\",\"INCOMING WIRE TRANSFER\"");
    return phrases;
}

// True when two spaces stand side by side. On little-endian hosts it first tests four neighbouring
// pairs per step by loading eight bytes at i and at i + 1. The second load reaches index i + 4, so
// the block loop needs five characters from i. The plain loop then resumes with the pair (i, i +
// 1), so no pair is skipped. Example: for n = 7, one block covers pairs 0–1 through 3–4, and the
// tail checks 4–5 and 5–6.
bool hasDoubleSpace(const QString& s)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    qsizetype i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four neighbouring pairs at a time: the lanes that hold a space in
        // the four characters from i and in the four from i + 1.
        constexpr std::uint64_t kLow = 0x7FFF7FFF7FFF7FFFu;
        constexpr std::uint64_t kSpaces = 0x0020002000200020u;
        const auto spaces = [&](qsizetype at) {
            std::uint64_t w;
            std::memcpy(&w, p + at, sizeof w);
            w ^= kSpaces;
            // The XOR turns each lane that held a space into zero; the add, OR, complement and
            // mask then leave the top bit set only in the zero lanes. ANDing the results for i and
            // i + 1 finds a lane k in which characters i+k and i+k+1 are both spaces.
            return ~(((w & kLow) + kLow) | w) & ~kLow;
        };
        for (; i + 5 <= n; i += 4)
            if (spaces(i) & spaces(i + 1)) return true;
    }
    for (qsizetype j = i + 1; j < n; ++j)
        if (p[j] == u' ' && p[j - 1] == u' ') return true;
    return false;
}

// Repeats until hasDoubleSpace is false, so a run of any length ends as a single space, whatever
// one pass of replaceText leaves behind.
QString collapseDoubleSpaces(QString s)
{
    const QString two = QStringLiteral("  ");
    const QString one = QStringLiteral(" ");
    while (hasDoubleSpace(s)) s = platform::replaceText(s, two, one);
    return s;
}

}  // namespace

// Shared empty values that the getters return by reference while the Rare block is absent.
const QString TParsedTransaction::kNoText;
const QList<TParsedTransaction*> TParsedTransaction::kNoList;

namespace {

constexpr bool kPooled = !platform::kUnderSanitizer;  // the sanitizer must see every object

BlockPool& transactionPool()
{
    // Never destroyed: a transaction freed during shutdown still finds it.
    static BlockPool* pool =
        new BlockPool(sizeof(TParsedTransaction), 1024 * 1024, alignof(TParsedTransaction));
    return *pool;
}

}  // namespace

void* TParsedTransaction::operator new(std::size_t size)
{
    // Only an exact TParsedTransaction size is pooled. A subclass with members of its own arrives
    // with a different size and goes to ::operator new.
    if (kPooled && size == sizeof(TParsedTransaction)) return transactionPool().allocate();
    return ::operator new(size);
}

void TParsedTransaction::operator delete(void* p, std::size_t size) noexcept
{
    // The sized delete gets the size of the dynamic type (through the virtual destructor), so each
    // block goes back to the allocator it came from.
    if (kPooled && size == sizeof(TParsedTransaction))
        transactionPool().release(p);
    else
        ::operator delete(p);
}

TParsedTransaction::TParsedTransaction() = default;

// With a null account, ownedByAccount_ stays false and the record belongs to its creator.
TParsedTransaction::TParsedTransaction(TParsedAccount* anAccount)
{
    if (anAccount) {
        ownedByAccount_ = true;
        anAccount->AddTransaction(this);
    }
}

// Always marked account-owned, since AssignAccount finds or creates an account for any label.
TParsedTransaction::TParsedTransaction(const QString& anAccountLabel, const QString& AFileName)
{
    ownedByAccount_ = true;
    AssignAccount(anAccountLabel, AFileName);
}

TParsedTransaction::~TParsedTransaction()
{
    // Our parts forget us, our parents forget us, our account forgets us.
    if (rare_) {
        // Each list is swapped out before its loop, so removals made on the other side never touch
        // the list being walked. Every listed part or parent has a rare_ block, because
        // AddSplitTransaction creates one on both sides.
        const QList<TParsedTransaction*> parts = std::exchange(rare_->Split, {});
        for (TParsedTransaction* part : parts) part->rare_->splitParents.removeAll(this);
        const QList<TParsedTransaction*> parents = std::exchange(rare_->splitParents, {});
        for (TParsedTransaction* parent : parents) parent->rare_->Split.removeAll(this);
    }
    detachFromAccount();
}

// Only clears the flag: the account keeps listing T and, by the account's ownership rule, detaches
// it instead of freeing it.
std::unique_ptr<TParsedTransaction> TParsedTransaction::Claim(TParsedTransaction* T)
{
    if (T) T->ownedByAccount_ = false;
    return std::unique_ptr<TParsedTransaction>(T);
}

// FAccount is cleared before RemoveTransaction runs, so this record no longer names the account
// while the account erases it.
void TParsedTransaction::detachFromAccount()
{
    if (FAccount) {
        TParsedAccount* a = FAccount;
        FAccount = nullptr;
        a->RemoveTransaction(this);
    }
}

// A null A is not checked here. SwitchAccount filters null out, and AssignAccount passes what
// FindOrCreate returns. AddTransaction then sets FAccount to A.
void TParsedTransaction::moveToAccount(TParsedAccount* A)
{
    if (A == FAccount) return;
    if (FAccount) FAccount->RemoveTransaction(this);
    FAccount = nullptr;
    A->AddTransaction(this);
}

// Created on first need; once made, it stays until the object is destroyed.
TParsedTransaction::Rare& TParsedTransaction::rare()
{
    if (!rare_) rare_ = std::make_unique<Rare>();
    return *rare_;
}

namespace {

// A value the absent rare block already reads as. A negative zero is kept,
// so that every value reads back exactly as it was set.
bool blank(const QString& v)
{
    return v.isEmpty();
}
bool blank(double v)
{
    // Example: -0.0 == 0 is true, but its sign bit is set, so SetQuantity(-0.0) still creates the
    // block and Quantity() reads back -0.0.
    return v == 0 && !std::signbit(v);
}
bool blank(std::int32_t v)
{
    return v == 0;
}
bool blank(bool v)
{
    return !v;
}

}  // namespace

// Plain setters that mark the record as touched.
#define LEDGROVE_TOUCH_SETTER(Name, Type)      \
    void TParsedTransaction::Set##Name(Type v) \
    {                                          \
        F##Name = v;                           \
        FTouched = true;                       \
    }
// Texts every record carries are taken by value: a reader hands over a
// fresh string, which is moved in without touching its reference count.
#define LEDGROVE_TOUCH_TEXT_SETTER(Name)          \
    void TParsedTransaction::Set##Name(QString v) \
    {                                             \
        F##Name = std::move(v);                   \
        FTouched = true;                          \
    }
// The same for values of the rare block; a blank one does not create it.
#define LEDGROVE_RARE_SETTER(Name, Type, Touch)  \
    void TParsedTransaction::Set##Name(Type v)   \
    {                                            \
        if (rare_ || !blank(v)) rare().Name = v; \
        if (Touch) FTouched = true;              \
    }

// Each line defines one setter. Only RawTag and RawInvestmentAction pass Touch as false, so
// setting them leaves isTouched() as it was.
LEDGROVE_TOUCH_SETTER(Row, std::int32_t)
LEDGROVE_TOUCH_SETTER(SettleDate, platform::DateTime)
LEDGROVE_TOUCH_SETTER(TradeDate, platform::DateTime)
LEDGROVE_TOUCH_SETTER(InitiatedDate, platform::DateTime)
LEDGROVE_TOUCH_TEXT_SETTER(Payee)
LEDGROVE_TOUCH_TEXT_SETTER(Reference)
LEDGROVE_TOUCH_TEXT_SETTER(CheckNum)
LEDGROVE_TOUCH_TEXT_SETTER(TransType)
LEDGROVE_TOUCH_SETTER(SplitPart, bool)
LEDGROVE_TOUCH_SETTER(SplitParent, bool)
LEDGROVE_RARE_SETTER(Id, std::int32_t, true)
LEDGROVE_RARE_SETTER(TransactionType, std::int32_t, true)
LEDGROVE_RARE_SETTER(Category, std::int32_t, true)
LEDGROVE_RARE_SETTER(AlreadyAdded, std::int32_t, true)
LEDGROVE_RARE_SETTER(IsAdjustment, bool, true)
LEDGROVE_RARE_SETTER(Billable, bool, true)
LEDGROVE_RARE_SETTER(Cleared, const QString&, true)
LEDGROVE_RARE_SETTER(RawClass, const QString&, true)
LEDGROVE_RARE_SETTER(ParentClass, const QString&, true)
LEDGROVE_RARE_SETTER(IIFType, const QString&, true)
LEDGROVE_RARE_SETTER(RawTag, const QString&, false)
LEDGROVE_RARE_SETTER(Name, const QString&, true)
LEDGROVE_RARE_SETTER(NameType, const QString&, true)
LEDGROVE_RARE_SETTER(OptionSellType, const QString&, true)
LEDGROVE_RARE_SETTER(OptionBuyType, const QString&, true)
LEDGROVE_RARE_SETTER(Entry, const QString&, true)
LEDGROVE_RARE_SETTER(Address, const QString&, true)
LEDGROVE_RARE_SETTER(Reimbursed, const QString&, true)
LEDGROVE_RARE_SETTER(InvestmentAction, const QString&, true)
LEDGROVE_RARE_SETTER(RawInvestmentAction, const QString&, false)
LEDGROVE_RARE_SETTER(SecurityName, const QString&, true)
LEDGROVE_RARE_SETTER(SecurityID, const QString&, true)
LEDGROVE_RARE_SETTER(Ticker, const QString&, true)
LEDGROVE_RARE_SETTER(SecurityType, const QString&, true)
LEDGROVE_RARE_SETTER(Price, double, true)
LEDGROVE_RARE_SETTER(Quantity, double, true)
LEDGROVE_RARE_SETTER(Commission, double, true)
LEDGROVE_RARE_SETTER(AmountTransferred, double, true)
LEDGROVE_RARE_SETTER(SplitAmount, double, true)
LEDGROVE_RARE_SETTER(Fees, double, true)
LEDGROVE_RARE_SETTER(Markup, double, true)

#undef LEDGROVE_RARE_SETTER
#undef LEDGROVE_TOUCH_TEXT_SETTER
#undef LEDGROVE_TOUCH_SETTER

void TParsedTransaction::SetDate(platform::DateTime v)
{
    // Dates left stale by a removal are settled with the old date first, as
    // an immediate rescan would have done.
    if (FAccount) FAccount->EnsureMinMaxDate();
    FDate = v;
    // While InitiatedDate is still 0, it takes each new date, so the first non-zero date fills it
    // unless SetInitiatedDate gave one earlier.
    if (FInitiatedDate == 0) FInitiatedDate = v;
    // Lets the account fold the new date into its min/max range; this is skipped while the record
    // is unattached.
    if (FAccount) FAccount->UpdateMinMaxDateForTransaction(this);
    FTouched = true;
}

void TParsedTransaction::SetAmountIn(double v)
{
    FAmountIn = v;
    // HasAmount records that an amount was given, even when that amount is 0.
    FHasAmount = true;
    FTouched = true;
}

void TParsedTransaction::SetAmountOut(double v)
{
    FAmountOut = v;
    FHasAmount = true;
    FTouched = true;
}

double TParsedTransaction::Amount() const
{
    // In minus out: AmountIn 10 and AmountOut 3 give 7.
    return FAmountIn - FAmountOut;
}

// Example: SetAmount(-12.5) leaves AmountIn at 0 and AmountOut at 12.5, so Amount() reads -12.5.
void TParsedTransaction::SetAmount(double v)
{
    FAmountIn = 0;
    FAmountOut = 0;
    if (v > 0)
        FAmountIn = v;
    else if (v < 0)
        FAmountOut = -v;
    // A zero (or NaN) amount stays +0.0 so that "-0.00" can never be shown.
    FHasAmount = true;
    FTouched = true;
}

void TParsedTransaction::SetRawCategory(const QString& v)
{
    FRawCategory = v;
    // Set even for an empty text, so HasCategory means the field was present.
    FHasCategory = true;
    FTouched = true;
}

void TParsedTransaction::SetMemo(QString v)
{
    FMemo = std::move(v);
    // Like HasCategory, HasMemo is set even for an empty memo.
    FHasMemo = true;
    FTouched = true;
}

void TParsedTransaction::SetBalance(double value)
{
    FBalance = value;
    FTouched = true;
}

QString TParsedTransaction::ClassTag() const
{
    // A non-empty class wins over the tag.
    return RawClass().isEmpty() ? RawTag() : RawClass();
}

QString TParsedTransaction::Description() const
{
    return FPayee.isEmpty() ? FMemo : FPayee;
}

QString TParsedTransaction::NotesWithoutCategory() const
{
    // Example: payee "Shop" and memo "gift" give "Shop: gift"; with one of them empty, the other
    // is returned alone.
    if (!FPayee.isEmpty() && !FMemo.isEmpty()) return FPayee + QStringLiteral(": ") + FMemo;
    if (!FMemo.isEmpty()) return FMemo;
    return FPayee;
}

QString TParsedTransaction::FileName() const
{
    return FAccount ? FAccount->FileName() : QString();
}
QString TParsedTransaction::AccountName() const
{
    return FAccount ? FAccount->AccountName() : QString();
}
QString TParsedTransaction::AccountID() const
{
    return FAccount ? FAccount->GetAccountID() : QString();
}
QString TParsedTransaction::BankID() const
{
    return FAccount ? FAccount->BankID() : QString();
}
QString TParsedTransaction::BranchID() const
{
    return FAccount ? FAccount->BranchID() : QString();
}
QString TParsedTransaction::AccountRawType() const
{
    return FAccount ? FAccount->AccountRawType() : QString();
}
std::uint8_t TParsedTransaction::AccountType() const
{
    return FAccount ? FAccount->AccountType() : 0;
}
QString TParsedTransaction::Currency() const
{
    return FAccount ? FAccount->Currency() : QString();
}
QString TParsedTransaction::IntuBID() const
{
    return FAccount ? FAccount->IntuBID() : QString();
}
QString TParsedTransaction::FinancialOrganization() const
{
    return FAccount ? FAccount->FinancialOrganization() : QString();
}
QString TParsedTransaction::FinancialOrganizationID() const
{
    return FAccount ? FAccount->FinancialOrganizationID() : QString();
}
double TParsedTransaction::AccountBalance() const
{
    return FAccount ? FAccount->Balance() : 0.0;
}
QString TParsedTransaction::ParentAccountType() const
{
    // Empty unless the account exists and has a parent account.
    return FAccount && FAccount->ParentAccount() ? FAccount->ParentAccount()->AccountRawType()
                                                 : QString();
}
QString TParsedTransaction::ParentAccountName() const
{
    return FAccount && FAccount->ParentAccount() ? FAccount->ParentAccount()->AccountName()
                                                 : QString();
}
QString TParsedTransaction::ParentAccountID() const
{
    return FAccount && FAccount->ParentAccount() ? FAccount->ParentAccount()->AccountID()
                                                 : QString();
}

// A stored non-zero price is returned as it is. Otherwise, when there is a quantity and an amount,
// the price is the absolute amount minus the absolute commission, divided by the absolute quantity
// and rounded to four decimals. Example: amount -1005, commission 5, quantity 10 give (1005 − 5) /
// 10 = 100.
double TParsedTransaction::Price() const
{
    if (!rare_) return 0;
    const Rare& r = *rare_;
    const double amount = Amount();
    if (r.Price != 0 || r.Quantity == 0 || amount == 0) return r.Price;
    const double net = (std::fabs(amount) - std::fabs(r.Commission)) / std::fabs(r.Quantity);
    // Half to even, as the stored prices of the files were rounded.
    return std::nearbyint(net * 10000) / 10000;
}

// A split parent counts 0, a split part its own stored SplitAmount, and any other transaction its
// full Amount().
double TParsedTransaction::SplitAmount() const
{
    if (FSplitParent) return 0;
    if (FSplitPart) return rare_ ? rare_->SplitAmount : 0.0;
    return Amount();
}

// Returns the account it moved to. If the transaction already belonged there, moveToAccount does
// nothing, but the record is still marked touched.
TParsedAccount* TParsedTransaction::AssignAccount(const QString& anAccountLabel,
                                                  const QString& AFileName)
{
    TParsedAccount* found = TParsedAccount::FindOrCreate(anAccountLabel, AFileName);
    moveToAccount(found);
    FTouched = true;
    return found;
}

TParsedAccount* TParsedTransaction::SwitchAccount(TParsedAccount* A)
{
    // A null account leaves the transaction where it was and untouched.
    if (!A) return nullptr;
    moveToAccount(A);
    FTouched = true;
    return A;
}

// Returns the new part's index, so the third part added gets 2. Adding the same T twice lists it
// twice on both sides, and the destructor's removeAll clears every copy.
std::int32_t TParsedTransaction::AddSplitTransaction(TParsedTransaction* T)
{
    if (!T) return -1;
    SetSplitParent(true);
    T->SetSplitPart(true);
    rare().Split.append(T);
    T->rare().splitParents.append(this);
    return static_cast<std::int32_t>(rare_->Split.size() - 1);
}

double TParsedTransaction::GetSplitAmounts(std::int32_t part) const
{
    const QList<TParsedTransaction*>& parts = Split();
    // A negative or out-of-range index gives 0, not an error.
    if (part < 0 || part >= parts.size()) return 0;
    return parts.at(part)->SplitAmount();
}

QString TParsedTransaction::GetSplitCategory(std::int32_t part) const
{
    const QList<TParsedTransaction*>& parts = Split();
    if (part < 0 || part >= parts.size()) return QString();
    return parts.at(part)->RawCategory();
}

// Three exclusive cases, tested in order. A payee that the second match accepts is replaced by the
// memo. Any other payee starting with a phrase changes places with a non-empty, different memo,
// and the memo becomes "memo payee". Otherwise, a memo starting with a phrase gets the payee put
// in front. Double spaces are collapsed in both texts last, after any joining.
void TParsedTransaction::EnhanceMemo()
{
    const QString& phrases = bankPhrases();
    // No bank phrase is empty, so a payee that is one of them also begins
    // with it: the start test alone settles the usual payee.
    const bool payeeStarts = TMatchHelper::Match(FPayee, phrases, false, true);
    if (payeeStarts && TMatchHelper::Match(FPayee, phrases, true, true)) {
        // An empty memo leaves the payee empty here.
        FPayee = FMemo;
    } else if (payeeStarts && !FMemo.isEmpty() && FPayee != FMemo) {
        const QString oldPayee = FPayee;
        FPayee = FMemo;
        FMemo = FMemo + QLatin1Char(' ') + oldPayee;
    } else if (FPayee != FMemo && TMatchHelper::Match(FMemo, phrases, false, true)) {
        FMemo = FPayee + QLatin1Char(' ') + FMemo;
    }
    if (hasDoubleSpace(FPayee)) FPayee = collapseDoubleSpaces(FPayee);
    if (hasDoubleSpace(FMemo)) FMemo = collapseDoubleSpaces(FMemo);
}

// Returns 1, -1 or 0, judged from the upper-cased memo followed directly by the payee. A non-zero
// amount under 200 in absolute value that matches a merchant word gives the sign of the amount. A
// "PAYMENTTHANK" match then overrides it with the opposite sign, except for a zero amount.
// Example: amount -50 with "SHELL" gives -1.
std::int32_t TParsedTransaction::NeedReverse() const
{
    const QString text = platform::upperText(FMemo + FPayee);
    const double amount = Amount();
    std::int32_t result = 0;
    if (amount != 0 && std::fabs(amount) < 200 &&
        TMatchHelper::Match(text, QStringLiteral("\"STARBUCKS\",\"DONALDS\",\"SHELL\",\"EXXO\""),
                            false, false))
        result = amount > 0 ? 1 : -1;
    if (TMatchHelper::Match(text, QStringLiteral("\"PAYMENTTHANK\""), false, false)) {
        if (amount < 0)
            result = 1;
        else if (amount > 0)
            result = -1;
    }
    return result;
}

void TParsedTransaction::DestroyButKeepAccount(std::unique_ptr<TParsedTransaction> T)
{
    if (!T) return;
    // Leaving the list before the account reference is cleared keeps the
    // account from listing a freed transaction.
    if (T->FAccount) {
        // Stale dates are settled while T is still listed, so the range that remains still counts
        // T's date, and EraseTransaction leaves it untouched.
        T->FAccount->EnsureMinMaxDate();
        T->FAccount->EraseTransaction(T.get());
        T->FAccount = nullptr;
    }
    // FAccount is already null, so the destructor's detach does nothing; the memory goes back
    // through the sized operator delete.
    T.reset();
}

}  // namespace ledgrove
