/*
 * Reads a QIF statement from a list of lines, splitting each line into a code and a value and
 * sending it to the handler for the current block, which "!" header lines choose. Transaction and
 * memorized records are built line by line in record_, with split parts in split_, and handed to
 * the matching callback when a "^" line ends them. Categories go to the category callback, and
 * securities are registered once both a name and a symbol are known. The reader also notes which
 * lines hold record dates. When some date converted only under another order than the file's
 * format, it finds the order that reads every date and calls the reset callback once per step to
 * that order.
 */
#include "statements/readers/qif_reader.h"

#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/legacy_text.h"
#include "platform/text.h"
#include "statements/model/parsed_account.h"
#include "statements/model/parsed_category.h"
#include "statements/model/parsed_transaction.h"
#include "statements/model/security_registry.h"
#include "statements/readers/load_progress.h"
#include "statements/readers/qif_line_splitter.h"
#include "statements/readers/statement_file_name.h"
#include "statements/readers/text_table.h"
#include "statements/text/amount_parsing.h"
#include "statements/text/date_helper.h"
#include "statements/text/field_remapping.h"

namespace ledgrove {

namespace {

// The four codes passed to RemapTransactionFields for every record that is ended; all are 0 until
// SetRemap sets them.
struct RemapCodes {
    std::uint8_t payee = 0;
    std::uint8_t memo = 0;
    std::uint8_t checkNum = 0;
    std::uint8_t category = 0;
};

RemapCodes& remapCodes()
{
    // A single static instance shared by every read in the process, so a SetRemap call affects
    // each record ended after it, in any read.
    static RemapCodes codes;
    return codes;
}

// Block::Ignored drops lines until the next "!" header, because processLine checks headers before
// it looks at the block.
enum class Block { Transactions, Account, Categories, Memorized, Securities, Ignored };

// Every line's code is compared with several literals: short, so compared here.
bool is(const QString& code, const char* literal)
{
    // The match is exact and case-sensitive. Code "K" against "KC" stops when i reaches the code's
    // size, and code "KC" against "K" fails the final size check.
    qsizetype i = 0;
    for (; literal[i]; ++i)
        if (i >= code.size() || code.at(i).unicode() != char16_t(literal[i])) return false;
    return i == code.size();
}

// Account type of a QIF type text; -1 leaves the type unchanged.
int accountTypeOf(const QString& text)
{
    // 4, which "INVST" maps to, is the type for which recordLine reads "N" lines as investment
    // actions. Account type 0 is never produced here, so the reader treats 0 as "not yet typed".
    static const struct {
        const char* name;
        int type;
    } kTypes[] = {{"BANK", 1}, {"CCARD", 2}, {"CASH", 3}, {"INVST", 4}, {"OTH A", 5}, {"OTH L", 6}};
    // The first matching entry wins, and any text not in the table, such as "Invoice", gives -1.
    for (const auto& t : kTypes)
        if (platform::sameTextAscii(text, QLatin1String(t.name))) return t.type;
    return -1;
}

// The block a "!Type:" header names; false for a transaction type.
bool blockOfType(const QString& value, Block& block)
{
    // Transaction types such as "Bank" or "CCard" are not listed, so they fall through to false
    // and are read as transactions.
    static const struct {
        const char* name;
        Block block;
    } kBlocks[] = {{"CAT", Block::Categories},     {"MEMORIZED", Block::Memorized},
                   {"CLASS", Block::Ignored},      {"TAG", Block::Ignored},
                   {"PRICES", Block::Ignored},     {"BUDGET", Block::Ignored},
                   {"INVITEM", Block::Ignored},    {"TEMPLATE", Block::Ignored},
                   {"SECURITY", Block::Securities}};
    for (const auto& b : kBlocks) {
        if (platform::sameTextAscii(value, QLatin1String(b.name))) {
            block = b.block;
            return true;
        }
    }
    return false;
}

// Positive amounts are money in, the rest money out; never a negative zero.
void setSignedAmount(TParsedTransaction& t, double v)
{
    // Zero goes to the out side. Writing 0.0 - v instead of -v gives +0 for both +0 and -0, while
    // -v would store -0 when v is +0.
    if (v > 0) {
        t.SetAmountIn(v);
        t.SetAmountOut(0);
    } else {
        t.SetAmountOut(0.0 - v);
        t.SetAmountIn(0);
    }
}

// A date line's text as it is converted: spaces do not separate anything.
QString dateText(const TagValue& tv)
{
    // For example, "12 / 5" becomes "12/5". Both the first read and the date-order check convert
    // this same text.
    QString text = tv.Value;
    text.remove(QLatin1Char(' '));
    return text;
}

class QifRead {
public:
    // Only references to the callbacks, date format and currency are kept, so they must outlive
    // run(). ParseStrings ensures this by passing its own parameters.
    QifRead(const QString& filename, const TLoadCallback& load, const TImportItemCallback& view,
            const TImportCategoryItemCallback& categoryView,
            const TImportMemorizedItemCallback& memorizedView, const QString& dateFormat,
            const QString& currency, const TImportResetCallback& reset)
        : fileName_(statementFileName(filename)),
          progress_(load),
          view_(view),
          categoryView_(categoryView),
          memorizedView_(memorizedView),
          reset_(reset),
          dateFormat_(dateFormat),
          firstOrder_(TDateHelper::FirstDateOrderIndex(dateFormat)),
          currency_(currency)
    {
    }

    std::int32_t run(const QStringList& list, ReadOutcome* outcome);

private:
    void processLine(const TagValue& tv);
    void categoryLine(const TagValue& tv);
    void securityLine(const TagValue& tv);
    void accountLine(const TagValue& tv);
    void recordLine(const TagValue& tv);
    void openSplitPart();
    void endRecord();
    void handOverCategory();
    TParsedAccount* newAccount(const QString& fileName);
    void finish();
    int stepsToOrderOfEveryDate(const QStringList& list) const;

    QString fileName_;
    LoadProgress progress_;
    // Each callback may be empty; every call site tests it before calling.
    const TImportItemCallback& view_;
    const TImportCategoryItemCallback& categoryView_;
    const TImportMemorizedItemCallback& memorizedView_;
    const TImportResetCallback& reset_;
    const QString& dateFormat_;
    const std::int32_t firstOrder_;  // the default order dateFormat_ stands for
    const QString& currency_;

    // The block starts as Transactions, so a file without any "!" header is still read as
    // transaction records.
    Block block_ = Block::Transactions;
    TParsedAccount* current_ = nullptr;     // owned by the process-wide account list
    TParsedTransaction* record_ = nullptr;  // owned by its account until handed over
    TParsedTransaction* split_ = nullptr;   // likewise
    std::unique_ptr<TParsedCategory> category_;
    QString securityName_, securitySymbol_, securityType_;
    // Counts the records that were given a row. It is also what run() returns and what is reported
    // to the progress step.
    std::int32_t count_ = 0;
    // Category rows are numbered from 1 across the whole file.
    std::int32_t categoryNumber_ = 0;
    // Set by any "!" line. run() uses it with count_ to judge whether the input looked like a
    // statement at all.
    bool sawHeader_ = false;
    // The lines of record dates, and whether one of them converted only
    // under another order than the file is read with.
    qsizetype line_ = 0;
    // These are indexes into the list passed to run(), so the date check re-splits exactly those
    // lines.
    std::vector<qsizetype> dateLines_;
    bool otherOrderSeen_ = false;
    // Texts that recur from record to record, kept once.
    SharedTexts payees_, categories_, memos_;
};

// Every account the reader creates carries the read's currency.
TParsedAccount* QifRead::newAccount(const QString& fileName)
{
    auto* account = new TParsedAccount(fileName);
    account->SetCurrency(currency_);
    return account;
}

// Moving the category out leaves category_ null whether or not a receiver takes it, so the next
// category line starts a fresh one.
void QifRead::handOverCategory()
{
    if (!category_) return;
    std::unique_ptr<TParsedCategory> c = std::move(category_);
    if (categoryView_) categoryView_(std::move(c));
    // Without a receiver the category is freed here.
}

void QifRead::processLine(const TagValue& tv)
{
    // "!Option:AutoSwitch" and "!Clear:AutoSwitch" switch to ignoring lines until the next header.
    if (is(tv.Tag, "!")) {
        sawHeader_ = true;
        if ((platform::sameTextAscii(tv.SubTag, QLatin1String("OPTION")) ||
             platform::sameTextAscii(tv.SubTag, QLatin1String("CLEAR"))) &&
            platform::sameTextAscii(tv.Value, QLatin1String("AUTOSWITCH"))) {
            block_ = Block::Ignored;
            return;
        }
        if (tv.SubTag.isEmpty() && platform::sameTextAscii(tv.Value, QLatin1String("ACCOUNT"))) {
            // A previous account is discarded here only if it never received a transaction.
            if (current_ && !current_->HasTransactions()) delete current_;
            current_ = newAccount(fileName_);
            // The header line itself then falls through to accountLine, where no branch matches a
            // "!" code, so it has no effect.
            block_ = Block::Account;
            // The header line itself goes on as a line of the account block.
        } else if (platform::sameTextAscii(tv.SubTag, QLatin1String("TYPE"))) {
            Block block;
            // A pending category is not handed over here. It goes at the next non-header line
            // outside the Categories block, or at the end of run().
            if (blockOfType(tv.Value, block)) {
                block_ = block;
                return;
            }
            block_ = Block::Transactions;
            const int type = accountTypeOf(tv.Value);
            // Transactions of another type after an account's own begin an
            // account of their own, as an account header would.
            if (!current_ || (current_->HasTransactions() && current_->AccountType() != 0 &&
                              type >= 0 && type != current_->AccountType()))
                current_ = newAccount(fileName_);
            // Only an untyped account takes its raw type and name from the header. An unknown type
            // leaves the type at 0, so a later header may overwrite them again.
            if (current_->AccountType() == 0) {
                current_->SetAccountRawType(tv.Value);
                if (type >= 0) current_->SetAccountType(static_cast<std::uint8_t>(type));
                current_->SetAccountName(tv.Value);
            }
            return;
        }
    }
    // Any non-header line outside the Categories block hands over a category still open.
    if (block_ != Block::Categories && category_) handOverCategory();
    switch (block_) {
        case Block::Categories:
            categoryLine(tv);
            break;
        case Block::Securities:
            securityLine(tv);
            break;
        case Block::Account:
            accountLine(tv);
            break;
        case Block::Transactions:
        case Block::Memorized:
            recordLine(tv);
            break;
        case Block::Ignored:
            break;
    }
}

void QifRead::categoryLine(const TagValue& tv)
{
    const QString& code = tv.Tag;
    if (is(code, "^")) {
        handOverCategory();
        return;
    }
    if (!category_) {
        // A category begins only at one of these codes. Other lines before it, such as a stray
        // "^", are dropped.
        if (code.size() != 1 || !QStringLiteral("NDIEBTR").contains(code)) return;
        category_ = std::make_unique<TParsedCategory>();
        category_->SetRow(++categoryNumber_);
    }
    // "I" and "E" set the category type from the code alone; the line's value is ignored.
    if (is(code, "N"))
        category_->SetName(tv.Value);
    else if (is(code, "D"))
        category_->SetDescription(tv.Value);
    else if (is(code, "I"))
        category_->SetCategoryType(QStringLiteral("I"));
    else if (is(code, "E"))
        category_->SetCategoryType(QStringLiteral("E"));
    else if (is(code, "B"))
        category_->SetBudget(StrToAmount(tv.Value));
    else if (is(code, "T"))
        category_->SetTax(true);
    else if (is(code, "R"))
        category_->SetTaxSchedule(tv.Value);
}

void QifRead::securityLine(const TagValue& tv)
{
    if (is(tv.Tag, "^")) {
        // A security is registered only when both its name and its symbol are non-empty. The type
        // may still be empty.
        if (!securityName_.isEmpty() && !securitySymbol_.isEmpty())
            RegisterQIFSecurity(securityName_, securitySymbol_, securityType_);
        // Each record starts empty: a security without a symbol must not
        // inherit the previous one's.
        securityName_.clear();
        securitySymbol_.clear();
        securityType_.clear();
    } else if (is(tv.Tag, "N")) {
        securityName_ = tv.Value;
    } else if (is(tv.Tag, "S")) {
        securitySymbol_ = tv.Value;
    } else if (is(tv.Tag, "T")) {
        securityType_ = tv.Value;
    }
}

void QifRead::accountLine(const TagValue& tv)
{
    // current_ is never null in this block, because processLine assigns it just before switching
    // to Block::Account.
    if (is(tv.Tag, "N")) {
        current_->SetAccountName(tv.Value);
    } else if (is(tv.Tag, "T")) {
        current_->SetAccountRawType(tv.Value);
        const int type = accountTypeOf(tv.Value);
        if (type >= 0) current_->SetAccountType(static_cast<std::uint8_t>(type));
    } else if (is(tv.Tag, "^")) {
        // After "^", lines are ignored. The "!Type:" header that usually follows reuses this
        // account, since it has no transactions yet.
        block_ = Block::Ignored;
    }
}

void QifRead::openSplitPart()
{
    // The part copies the record's date and payee at the moment it opens; "D" or "P" lines read
    // later do not reach parts already opened.
    auto* part = new TParsedTransaction(record_->Account());
    part->SetDate(record_->Date());
    part->SetPayee(record_->Payee());
    record_->AddSplitTransaction(part);  // marks both as parent and part
    split_ = part;
}

void QifRead::recordLine(const TagValue& tv)
{
    // The account is created lazily. Memorized records get their own account under a fixed
    // internal name instead of the file's name.
    if (!current_)
        current_ = newAccount(block_ == Block::Memorized ? QStringLiteral("Memorized(Internal)")
                                                         : fileName_);
    const QString& code = tv.Tag;
    if (is(code, "^")) {
        endRecord();
        return;
    }
    // A record begins at the first line that is not "^", and each new record starts with no split
    // part.
    if (!record_) {
        record_ = new TParsedTransaction(current_);
        split_ = nullptr;
    }
    TParsedTransaction& r = *record_;
    const QString& v = tv.Value;
    if (code.size() == 1) {
        switch (code.at(0).unicode()) {
            case u'D': {
                // A date that fails to convert becomes today's date. Its line is still noted for
                // the date-order check.
                platform::DateTime date = 0;
                std::int32_t order = -1;
                if (TDateHelper::ConvertDate(dateText(tv), date, dateFormat_, 0, order)) {
                    r.SetDate(date);
                    // The order that ConvertDate reports differs from the order the format stands
                    // for, which triggers the check in run().
                    if (order != firstOrder_) otherOrderSeen_ = true;
                } else {
                    r.SetDate(platform::today());
                }
                dateLines_.push_back(line_);
                break;
            }
            case u'M':
                // FullValue is used because the splitter breaks "M" lines at ":". For example,
                // "MRef: 12" has Value "12", but the memo keeps "Ref: 12".
                r.SetMemo(memos_.share(tv.FullValue));
                break;
            case u'P':
                r.SetPayee(payees_.share(v));
                break;
            case u'N':
                // Type 4 is INVST. There, "N" holds an investment action; in any other account it
                // holds a check number.
                if (current_->AccountType() == 4) {
                    r.SetInvestmentAction(v);
                    r.SetRawInvestmentAction(v);
                } else {
                    r.SetCheckNum(v);
                }
                break;
            case u'T':
                // "T" always sets the amount, while "U" only fills a net amount of zero. So "T"
                // wins over "U" in either order unless "T" itself is zero.
                setSignedAmount(r, StrToAmount(v));
                break;
            case u'U':
                if (r.AmountIn() - r.AmountOut() == 0) setSignedAmount(r, StrToAmount(v));
                break;
            case u'A':
                // Address lines are joined with no separator between them.
                r.SetAddress(r.Address() + v);
                break;
            case u'L':
                r.SetRawCategory(categories_.share(v));
                break;
            case u'C':
                r.SetCleared(v);
                break;
            case u'F':
                r.SetReimbursed(v);
                break;
            case u'Y':
                r.SetSecurityName(v);
                break;
            case u'I':
                r.SetPrice(StrToAmount(v));
                break;
            case u'Q':
                r.SetQuantity(StrToAmount(v));
                break;
            case u'O':
                r.SetCommission(StrToAmount(v));
                break;
            case u'S':
                // A new part opens when there is none, or when the current part already has a
                // category. So "SFood", "$-10", "SFuel" gives two parts, each carrying its own
                // amount.
                if (!split_ || split_->HasCategory()) openSplitPart();
                split_->SetRawCategory(v);
                r.SetTouched();
                break;
            case u'$': {
                const double amount = StrToAmount(v);
                // Without an open part, the first "$" sets the record's amount if it is still
                // zero. Any later "$" is stored as the transferred amount instead.
                if (split_)
                    split_->SetSplitAmount(amount);
                else if (r.AmountIn() - r.AmountOut() == 0)
                    setSignedAmount(r, amount);
                else
                    r.SetAmountTransferred(amount);
                break;
            }
            case u'E':
                // A memo opens a new part on the same rule as a category does. An "E" line coming
                // after its part's "S" line therefore joins that part.
                if (!split_ || split_->HasMemo()) openSplitPart();
                split_->SetMemo(v);
                break;
            default:
                break;
        }
    } else if (is(code, "KC")) {
        r.SetTransType(QStringLiteral("Check transaction"));
    } else if (is(code, "KD")) {
        r.SetTransType(QStringLiteral("Deposit transaction"));
    } else if (is(code, "KP")) {
        r.SetTransType(QStringLiteral("Payment transaction"));
    } else if (is(code, "KI")) {
        r.SetTransType(QStringLiteral("Investment transaction"));
    } else if (is(code, "KE")) {
        r.SetTransType(QStringLiteral("Electronic payee transaction"));
    }
}

void QifRead::endRecord()
{
    // Both pointers are cleared before any early return, so the next line always starts a new
    // record.
    TParsedTransaction* record = record_;
    record_ = nullptr;
    split_ = nullptr;
    if (!record) return;
    // A record never marked touched is deleted instead of counted or handed over.
    if (!record->isTouched()) {
        delete record;
        return;
    }
    // Balances run per account. For example, with an account balance of 100, a record of 0 in and
    // 25 out leaves 75 on both the account and the record.
    record->SetRow(++count_);
    TParsedAccount* account = record->Account();
    account->SetBalance(account->Balance() + record->AmountIn() - record->AmountOut());
    record->SetBalance(account->Balance());
    const RemapCodes& remap = remapCodes();
    RemapTransactionFields(*record, remap.payee, remap.memo, remap.checkNum, remap.category);
    // Memorized records go only to their own callback; every other block's records go to the item
    // callback.
    if (block_ == Block::Memorized) {
        // Without a receiver a memorized record stays with its account.
        if (memorizedView_) memorizedView_(TParsedTransaction::Claim(record));
    } else if (view_) {
        view_(TParsedTransaction::Claim(record));
    }
}

void QifRead::finish()
{
    // An account left without transactions at the end is deleted.
    if (current_ && !current_->HasTransactions()) {
        delete current_;
        current_ = nullptr;
    }
}

// How many steps along the default orders, from the one the file was read
// with, lead to the order to read it again with: the first order (as the
// conversion tries them) that converts every date which any order converts,
// when it gives some date another day than the read did. 0 for none.
int QifRead::stepsToOrderOfEveryDate(const QStringList& list) const
{
    // Candidates are tried in order starting after the first order and wrapping around. With 3
    // orders and firstOrder_ 2, step 1 tries order 0 and step 2 tries order 1.
    const QStringList& orders = TDateHelper::GetDefaultDateFormats();
    const int n = int(orders.size());
    TagValue tv;
    const auto convert = [&](qsizetype line, int order, std::int32_t& used) {
        SplitQIFLine(list.at(line), tv);
        platform::DateTime date = 0;
        TDateHelper::ConvertDate(dateText(tv), date, orders.at(order), 0, used);
        return date;
    };
    for (int step = 1; step < n; ++step) {
        const int candidate = (firstOrder_ + step) % n;
        bool every = true;
        bool changes = false;
        for (const qsizetype line : dateLines_) {
            std::int32_t used = -1;
            const platform::DateTime date = convert(line, candidate, used);
            // The candidate fails if any date converts only by falling back to some other order.
            if (used >= 0 && used != candidate) {
                every = false;
                break;
            }
            // Only dates the candidate converts are compared. The second call reuses `used`
            // harmlessly, and one date that differs from the first read is enough to count as a
            // change.
            if (!changes && used >= 0) changes = convert(line, firstOrder_, used) != date;
        }
        // The first candidate that converts every date decides the result: if it changes no date,
        // the answer is 0, even when a later candidate might change some.
        if (every) return changes ? step : 0;
    }
    return 0;
}

std::int32_t QifRead::run(const QStringList& list, ReadOutcome* outcome)
{
    try {
        progress_.start();
        TagValue tv;
        bool cancelled = false;
        for (line_ = 0; line_ < list.size(); ++line_) {
            // A false return from the progress step cancels the read, and a cancelled read skips
            // both the outcome check and the date check.
            if (!progress_.step(count_)) {
                cancelled = true;
                break;
            }
            SplitQIFLine(list.at(line_), tv);
            processLine(tv);
        }
        handOverCategory();
        // Only a record still open at the end of the list, with no closing "^", fills in its
        // security from its name here.
        if (record_ && record_->isTouched()) record_->PopulateSecurityByName();
        endRecord();
        // The input is judged not to be a statement only when it had no "!" header and produced no
        // record.
        if (outcome && !cancelled && !sawHeader_ && count_ == 0)
            *outcome = ReadOutcome::NotAStatement;
        // Only a file that has a date needing another order is looked at again.
        if (otherOrderSeen_ && !cancelled && reset_) {
            // The reset callback is called once for each step that stepsToOrderOfEveryDate
            // returns.
            for (int step = stepsToOrderOfEveryDate(list); step > 0; --step) reset_();
        }
    } catch (...) {
        finish();
        progress_.finish();
        throw;
    }
    finish();
    progress_.finish();
    return count_;
}

}  // namespace

std::int32_t TQIFParser::ParseStrings(const QStringList& list, const QString& filename,
                                      const TLoadCallback& LoadCallback,
                                      const TImportItemCallback& ViewCallback,
                                      const TImportCategoryItemCallback& ViewCategoryCallback,
                                      const TImportMemorizedItemCallback& ViewMemorizedCallback,
                                      const TImportResetCallback& ResetCallback,
                                      const QString& aDateFormat, const QString& aCurrency,
                                      ReadOutcome* outcome)
{
    // The outcome starts as Whole; run() may lower it to NotAStatement.
    if (outcome) *outcome = ReadOutcome::Whole;
    QifRead read(filename, LoadCallback, ViewCallback, ViewCategoryCallback, ViewMemorizedCallback,
                 aDateFormat, aCurrency, ResetCallback);
    return read.run(list, outcome);
}

std::int32_t TQIFParser::ParseFile(const QString& filename, const TLoadCallback& LoadCallback,
                                   const TImportItemCallback& ViewCallback,
                                   const TImportCategoryItemCallback& ViewCategoryCallback,
                                   const TImportMemorizedItemCallback& ViewMemorizedCallback,
                                   const TImportResetCallback& ResetCallback,
                                   const QString& aDateFormat, const QString& aCurrency)
{
    try {
        const QStringList lines = platform::readTextFileLines(filename);
        return ParseStrings(lines, filename, LoadCallback, ViewCallback, ViewCategoryCallback,
                            ViewMemorizedCallback, ResetCallback, aDateFormat, aCurrency);
    } catch (...) {
        // Any exception, while reading the file or while parsing it, gives 0, the same result as a
        // file that has no records.
        return 0;
    }
}

void TQIFParser::SetRemap(std::uint8_t PayeeAs, std::uint8_t MemoAs, std::uint8_t CheckAs,
                          std::uint8_t CategoryAs)
{
    // This overwrites the codes shared by every read in the process.
    remapCodes() = RemapCodes{PayeeAs, MemoAs, CheckAs, CategoryAs};
}

}  // namespace ledgrove
