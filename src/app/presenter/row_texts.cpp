/*
 * Builds what the three statement lists (transactions, categories, memorized) show: per-column
 * cell values, their formatted texts, the column captions, right-alignment flags and the item
 * comparisons used for sorting. The transaction columns are written once, in the template
 * transactionCellWith, and driven by a cell policy. ValueCells turns each column into a CellValue
 * for the list and cellText. ViewCells turns it into a QStringView backed by a CellTexts cache, so
 * a pass over many rows formats each date once and copies no record text. A CellValue keeps only a
 * pointer to its pattern, so it must not outlive the DisplayFormats it was built from. populate
 * pairs a caption table with a cell function, so a row has exactly one cell per caption.
 */
#include "app/presenter/row_texts.h"

#include <cstdint>
#include <iterator>
#include <optional>

#include "app/presenter/column_captions.h"
#include "platform/format_settings.h"
#include "platform/picture_format.h"
#include "statements/model/parsed_account.h"

namespace ledgrove {

namespace {

CellValue textValue(const QString& s)
{
    return CellValue{CellValue::Text, s, 0, nullptr};
}

// A zero day value means the record has no date, so the cell is Empty rather than a formatted zero
// date.
CellValue dateValue(platform::DateTime d, const QString& pattern)
{
    return d == 0 ? CellValue() : CellValue{CellValue::Date, QString(), d, &pattern};
}

// Zero is kept as a number here, so a category budget of 0 shows as a formatted zero, while
// transaction columns blank zeros before getting this far.
CellValue numberValue(double v, const QString& pattern)
{
    return CellValue{CellValue::Number, QString(), v, &pattern};
}

// For example sign(-3.5) is -1 and sign(80.0) is 1; a NaN difference fails both tests and gives 0.
int sign(double d)
{
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// Numeric sort key of a transaction column; nullopt marks a text column, which makes CompareItems
// ask for the default text comparison.
std::optional<double> transactionValue(const TParsedTransaction& t, int column)
{
    switch (column) {
        case tcRow:
            return t.Row();
        case tcDate:
            return t.Date();
        case tcAmount:
            return t.Amount();
        // Money columns compare by value like Amount; as text 100.00 would come
        // before 20.00.
        case tcIn:
            return t.AmountIn();
        case tcOut:
            return t.AmountOut();
        case tcBalance:
            return t.Balance();
        case tcPrice:
            return t.Price();
        case tcQuantity:
            return t.Quantity();
        case tcCommission:
            return t.Commission();
        default:
            return std::nullopt;
    }
}

}  // namespace

// The final return is reached only for a value outside the three enumerators.
int columnCount(ListKind kind)
{
    switch (kind) {
        case ListKind::Transactions:
            return TransactionColumnCount;
        case ListKind::Categories:
            return CategoryColumnCount;
        case ListKind::Memorized:
            return MemorizedColumnCount;
    }
    return 0;
}

QString yesText()
{
    return QStringLiteral("Yes");
}

QString noText()
{
    return QStringLiteral("No");
}

namespace {

// The columns of a transaction row in terms of what `cells` makes of a text,
// a number, a date, a count or an account's text: the list's values or a
// writer's views.
template <typename Cells>
auto transactionCellWith(Cells& cells, const TParsedTransaction& t, int column,
                         const DisplayFormats& f)
{
    // A zero amount, price, quantity or commission shows as an empty cell rather than a formatted
    // 0.00.
    const auto numberOrEmpty = [&](double v, const QString& pattern) {
        return v == 0 ? cells.empty() : cells.number(v, pattern);
    };
    const auto dateOrEmpty = [&](platform::DateTime d) {
        return d == 0 ? cells.empty() : cells.date(d, f.dateFormat);
    };
    // Column numbers follow TransactionColumn, which must stay in the same order as the caption
    // table in PopulateHeaderOrRow, or cells would land under the wrong headers.
    switch (column) {
        case tcRow:
            return cells.count(t.Row());
        case tcDate:
            return dateOrEmpty(t.Date());
        case tcPayee:
            return cells.text(t.Payee());
        case tcAmount:
            // The part rows of a split show no amount of their own.
            return t.SplitPart() ? cells.empty() : numberOrEmpty(t.Amount(), f.currencyFormat);
        case tcIn:
            return numberOrEmpty(t.AmountIn(), f.currencyFormat);
        case tcOut:
            return numberOrEmpty(t.AmountOut(), f.currencyFormat);
        case tcBalance:
            // Balance is blank only on a split part whose balance is 0; any other row shows its
            // balance even when it is zero.
            return t.Balance() == 0 && t.SplitPart() ? cells.empty()
                                                     : cells.number(t.Balance(), f.currencyFormat);
        case tcCurrency:
            // Account-level texts go through accountText so that ViewCells can make them once per
            // account instead of once per row.
            return cells.accountText(t, column, &TParsedTransaction::Currency);
        case tcMemo:
            return cells.text(t.Memo());
        case tcCheckNum:
            return cells.text(t.CheckNum());
        case tcReference:
            return cells.text(t.Reference());
        case tcTransType:
            return cells.text(t.TransType());
        case tcInvestmentAction:
            return cells.text(t.InvestmentAction());
        case tcSecurityId:
            return cells.text(t.SecurityID());
        case tcSecurityName:
            return cells.text(t.SecurityName());
        case tcTicker:
            return cells.text(t.Ticker());
        case tcPrice:
            return numberOrEmpty(t.Price(), f.sharesFormat);
        case tcQuantity:
            return numberOrEmpty(t.Quantity(), f.sharesFormat);
        case tcCommission:
            return numberOrEmpty(t.Commission(), f.sharesFormat);
        case tcTradeDate:
            return dateOrEmpty(t.TradeDate());
        case tcSellType:
            // The option sell and buy types are shown only when the transaction has a trade date.
            return t.TradeDate() == 0 ? cells.empty() : cells.text(t.OptionSellType());
        case tcBuyType:
            return t.TradeDate() == 0 ? cells.empty() : cells.text(t.OptionBuyType());
        case tcInitiated:
            return dateOrEmpty(t.InitiatedDate());
        case tcSettleDate:
            return dateOrEmpty(t.SettleDate());
        case tcAccountNumber:
            return cells.accountText(t, column, &TParsedTransaction::AccountID);
        case tcAccountType:
            return cells.accountText(t, column, &TParsedTransaction::AccountRawType);
        case tcFileName:
            return cells.accountText(t, column, &TParsedTransaction::FileName);
        default:
            return cells.empty();
    }
}

// The list's cell values.
struct ValueCells {
    CellValue empty() const { return {}; }
    CellValue text(const QString& s) const { return textValue(s); }
    CellValue number(double v, const QString& pattern) const { return numberValue(v, pattern); }
    CellValue date(platform::DateTime d, const QString& pattern) const
    {
        return dateValue(d, pattern);
    }
    // No caching here: each call makes a fresh decimal string.
    CellValue count(std::int32_t n) const { return textValue(QString::number(n)); }
    // Reads the getter on every call; only ViewCells caches these texts per account.
    CellValue accountText(const TParsedTransaction& t, int,
                          QString (TParsedTransaction::*get)() const) const
    {
        return textValue((t.*get)());
    }
};

CellValue transactionCellValue(const TParsedTransaction& t, int column, const DisplayFormats& f)
{
    ValueCells cells;
    return transactionCellWith(cells, t, column, f);
}

// Budget is always a number cell, even at 0, and the tax flag becomes the fixed Yes or No text.
CellValue categoryCellValue(const TParsedCategory& k, int column, const DisplayFormats& f)
{
    switch (column) {
        case ccRow:
            return textValue(QString::number(k.Row()));
        case ccName:
            return textValue(k.Name());
        case ccDescription:
            return textValue(k.Description());
        case ccType:
            return textValue(k.CategoryType());
        case ccBudget:
            return numberValue(k.Budget(), f.currencyFormat);
        case ccTax:
            return textValue(k.Tax() ? yesText() : noText());
        case ccTaxSchedule:
            return textValue(k.TaxSchedule());
        default:
            return {};
    }
}

// Amount is always a number cell here, so a zero amount shows formatted rather than blank, unlike
// the transaction list.
CellValue memorizedCellValue(const TParsedTransaction& m, int column, const DisplayFormats& f)
{
    switch (column) {
        case mcRow:
            return textValue(QString::number(m.Row()));
        case mcPayee:
            return textValue(m.Payee());
        case mcMemo:
            return textValue(m.Memo());
        case mcAmount:
            return numberValue(m.Amount(), f.currencyFormat);
        case mcType:
            return textValue(m.TransType());
        default:
            return {};
    }
}

}  // namespace

// Number and Date cells are formatted with the pattern they point to, which must still be alive;
// an Empty cell gives a null string.
QString CellValue::toText() const
{
    switch (kind) {
        case Text:
            return text;
        case Number:
            return platform::formatFloat(*pattern, value);
        case Date:
            return platform::formatDateTime(*pattern, value);
        case Empty:
            break;
    }
    return QString();
}

// Each call builds and formats one cell anew; nothing is cached between cells.
QString transactionCell(const TParsedTransaction& t, int column, const DisplayFormats& f)
{
    return transactionCellValue(t, column, f).toText();
}

QString categoryCell(const TParsedCategory& k, int column, const DisplayFormats& f)
{
    return categoryCellValue(k, column, f).toText();
}

QString memorizedCell(const TParsedTransaction& m, int column, const DisplayFormats& f)
{
    return memorizedCellValue(m, column, f).toText();
}

// A Text view points into v.text, so it is valid only while v lives; a Number view points into
// number_, which the next number call overwrites.
QStringView CellTexts::view(const CellValue& v)
{
    switch (v.kind) {
        case CellValue::Text:
            return v.text;
        case CellValue::Number:
            return number(v.value, *v.pattern);
        case CellValue::Date:
            return date(v.value, *v.pattern);
        case CellValue::Empty:
            break;
    }
    return {};
}

// Dates come from the shared date cache; numbers and texts go through toText and get their own
// string.
QString CellTexts::text(const CellValue& v)
{
    return v.kind == CellValue::Date ? date(v.value, *v.pattern) : v.toText();
}

// Formats into the reused number_ buffer with the current format settings, so the returned view is
// valid only until the next number call.
QStringView CellTexts::number(double value, const QString& pattern)
{
    platform::formatFloatInto(number_, pattern, value, platform::formatSettings());
    return number_;
}

const QString& CellTexts::date(double value, const QString& pattern)
{
    // The pattern is usually the very text the last date used.
    if ((pattern.constData() != datePattern_.constData() ||
         pattern.size() != datePattern_.size()) &&
        pattern != datePattern_) {
        // Every cached text depends on the pattern, so a new pattern drops the whole cache
        // together with the shortcut pointer into it.
        dates_.clear();
        lastDate_ = nullptr;
        datePattern_ = pattern;
    }
    // The dates of a row (posted, initiated, settled) and of neighbouring
    // rows are mostly the same day.
    if (lastDate_ && lastDate_->first == value) return lastDate_->second;
    // For example, day values 45000, 45000, 45001: the first is formatted and stored, the second
    // is answered by lastDate_, and the third misses both and is formatted once.
    auto it = dates_.find(value);
    if (it == dates_.end())
        it = dates_.emplace(value, platform::formatDateTime(pattern, value)).first;
    // A pointer to a node of an unordered_map stays valid while later dates are inserted; only
    // clear invalidates it, and clear also resets lastDate_.
    lastDate_ = &*it;
    return it->second;
}

// A writer's views of a transaction's cells.
struct ViewCells {
    // The views this policy returns point into the buffers of this CellTexts, or into the record
    // itself.
    CellTexts& texts;

    QStringView empty() const { return {}; }
    // A view straight into the record's own string, with no copy; it is valid while the record is
    // unchanged.
    QStringView text(const QString& s) const { return s; }
    QStringView number(double v, const QString& pattern) const { return texts.number(v, pattern); }
    QStringView date(platform::DateTime d, const QString& pattern) const
    {
        return texts.date(d, pattern);
    }
    QStringView count(std::int32_t n) const
    {
        // As QString::number writes it, without making one per row.
        char16_t* const end = texts.count_ + std::size(texts.count_);
        char16_t* p = end;
        // The magnitude is taken in unsigned arithmetic, so INT32_MIN negates to 2147483648u
        // without overflow; the 12-slot buffer holds 10 digits and a sign. For example, -405 is
        // written backwards as 5, 0, 4 and then '-', giving the view "-405".
        std::uint32_t u = n < 0 ? 0u - std::uint32_t(n) : std::uint32_t(n);
        do {
            *--p = char16_t(u'0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (n < 0) *--p = u'-';
        return QStringView(p, end);
    }
    QStringView accountText(const TParsedTransaction& t, int column,
                            QString (TParsedTransaction::*get)() const) const
    {
        // Every row of an account shows the same account texts.
        if (!texts.accountKnown_ || texts.account_ != t.Account()) {
            // A different account, told apart by the address t.Account() returns, drops the texts
            // made for the previous account.
            texts.accountTexts_.clear();
            texts.account_ = t.Account();
            texts.accountKnown_ = true;
        }
        // A linear search over the few account columns (currency, account number, account type,
        // file name) already made for this account.
        for (const auto& [c, s] : texts.accountTexts_)
            if (c == column) return s;
        texts.accountTexts_.emplace_back(column, (t.*get)());
        return texts.accountTexts_.back().second;
    }
};

// Transactions are read in place through ViewCells. Other kinds go through cellValue, and the
// value is kept in held_ so that the returned view stays backed until the next call.
QStringView CellTexts::cell(ListKind kind, const StatementItem& item, int column,
                            const DisplayFormats& formats)
{
    if (kind == ListKind::Transactions && item.transaction) {
        ViewCells cells{*this};
        return transactionCellWith(cells, *item.transaction, column, formats);
    }
    held_ = cellValue(kind, item, column, formats);
    return view(held_);
}

namespace {

// Captions or cells of one record kind: the captions are the caption
// module's texts now, in column order.
template <typename Record, typename CellFn>
void populate(QStringList& list, const Record* record, const QList<const QString*>& captions,
              CellFn cell, const DisplayFormats& f)
{
    list.clear();
    list.reserve(captions.size());
    // With no record the captions themselves are copied; otherwise column c gets cell(record, c),
    // so a row has exactly as many cells as there are captions.
    for (int c = 0; c < captions.size(); ++c)
        list.append(record ? cell(*record, c, f) : *captions.at(c));
}

}  // namespace

// 27 captions in TransactionColumn order; uniqueTransactionId sits at tcReference and debitCredit
// at tcTransType.
void PopulateHeaderOrRow(QStringList& list, const TParsedTransaction* Transaction,
                         const DisplayFormats& f)
{
    const ColumnCaptions& c = columnCaptions();
    populate(list, Transaction,
             {&c.rowNumber,      &c.date,         &c.payee,       &c.amount,
              &c.amountIn,       &c.amountOut,    &c.balance,     &c.currency,
              &c.memo,           &c.checkNumber,  &c.uniqueTransactionId,
              &c.debitCredit,    &c.investmentAction, &c.securityId, &c.securityName,
              &c.ticker,         &c.price,        &c.quantity,    &c.commission,
              &c.tradeDate,      &c.sellType,     &c.buyType,     &c.initiated,
              &c.settleDate,     &c.accountNumber, &c.accountType, &c.fileName},
             transactionCell, f);
}

// Seven captions in CategoryColumn order.
void PopulateHeaderOrRowCategory(QStringList& list, const TParsedCategory* Category,
                                 const DisplayFormats& f)
{
    const ColumnCaptions& c = columnCaptions();
    populate(list, Category,
             {&c.rowNumber, &c.categoryName, &c.categoryDescription, &c.categoryType, &c.budget,
              &c.tax, &c.taxSchedule},
             categoryCell, f);
}

// Five captions in MemorizedColumn order.
void PopulateHeaderOrRowMemorized(QStringList& list, const TParsedTransaction* Memorized,
                                  const DisplayFormats& f)
{
    const ColumnCaptions& c = columnCaptions();
    populate(list, Memorized, {&c.memorizedRow, &c.payee, &c.memo, &c.amount, &c.memorizedType},
             memorizedCell, f);
}

// With no record nothing is formatted, so default display formats are enough.
QStringList headerCaptions(ListKind kind)
{
    QStringList list;
    const DisplayFormats none;
    switch (kind) {
        case ListKind::Transactions:
            PopulateHeaderOrRow(list, nullptr, none);
            break;
        case ListKind::Categories:
            PopulateHeaderOrRowCategory(list, nullptr, none);
            break;
        case ListKind::Memorized:
            PopulateHeaderOrRowMemorized(list, nullptr, none);
            break;
    }
    return list;
}

// Columns are matched by caption text, so the result follows whatever language the captions are in
// now; for example, a transaction caption equal to the current amount caption gives true.
QList<bool> rightAlignment(ListKind kind, const QStringList& captions)
{
    const ColumnCaptions& c = columnCaptions();
    QStringList set;
    switch (kind) {
        case ListKind::Transactions:
            set = {c.rowNumber,  c.amount,  c.amountIn, c.amountOut, c.price,   c.quantity,
                   c.commission, c.balance, c.split,    c.splitIn,   c.splitOut};
            break;
        case ListKind::Categories:
            set = {c.budget};
            break;
        case ListKind::Memorized:
            set = {c.rowNumber, c.amount};
            break;
    }
    QList<bool> result;
    result.reserve(captions.size());
    for (const QString& caption : captions) result.append(set.contains(caption));
    return result;
}

// A missing object gives an Empty cell; the memorized list reads the item's transaction field.
CellValue cellValue(ListKind kind, const StatementItem& item, int column,
                    const DisplayFormats& formats)
{
    switch (kind) {
        case ListKind::Transactions:
            return item.transaction ? transactionCellValue(*item.transaction, column, formats)
                                    : CellValue();
        case ListKind::Categories:
            return item.category ? categoryCellValue(*item.category, column, formats) : CellValue();
        case ListKind::Memorized:
            return item.transaction ? memorizedCellValue(*item.transaction, column, formats)
                                    : CellValue();
    }
    return CellValue();
}

QString cellText(ListKind kind, const StatementItem& item, int column,
                 const DisplayFormats& formats)
{
    return cellValue(kind, item, column, formats).toText();
}

// A missing object gives an empty list, not a row of empty cells.
QStringList rowCells(ListKind kind, const StatementItem& item, const DisplayFormats& formats)
{
    QStringList cells;
    switch (kind) {
        case ListKind::Transactions:
            if (item.transaction) PopulateHeaderOrRow(cells, item.transaction.get(), formats);
            break;
        case ListKind::Categories:
            if (item.category) PopulateHeaderOrRowCategory(cells, item.category.get(), formats);
            break;
        case ListKind::Memorized:
            if (item.transaction)
                PopulateHeaderOrRowMemorized(cells, item.transaction.get(), formats);
            break;
    }
    return cells;
}

// Each row is formatted with its own item's formats from formatsOf.
QString StatementList::cellText(int index, int column) const
{
    return ledgrove::cellText(kind(), item(index), column, formatsOf(index));
}

QStringList StatementList::cells(int index) const
{
    return rowCells(kind(), item(index), formatsOf(index));
}

int CompareItems(const StatementItem& a, const StatementItem& b, int column, bool& DoDefault)
{
    DoDefault = false;
    if (!a.transaction || !b.transaction) return 0;
    const auto va = transactionValue(*a.transaction, column);
    if (!va) {
        DoDefault = true;
        return 0;
    }
    return sign(*va - *transactionValue(*b.transaction, column));
}

int CompareCategoryItems(const StatementItem& a, const StatementItem& b, int column,
                         bool& DoDefault)
{
    DoDefault = false;
    if (!a.category || !b.category) return 0;
    switch (column) {
        case ccRow:
            // Row is converted to double before subtracting, so the difference of two large ints
            // cannot overflow.
            return sign(double(a.category->Row()) - b.category->Row());
        case ccBudget:
            return sign(a.category->Budget() - b.category->Budget());
        default:
            DoDefault = true;
            return 0;
    }
}

int CompareMemorizedItems(const StatementItem& a, const StatementItem& b, int column,
                          bool& DoDefault)
{
    DoDefault = false;
    if (!a.transaction || !b.transaction) return 0;
    switch (column) {
        case mcRow:
            return sign(double(a.transaction->Row()) - b.transaction->Row());
        case mcAmount:
            return sign(a.transaction->Amount() - b.transaction->Amount());
        default:
            DoDefault = true;
            return 0;
    }
}

// A kind outside the three enumerators falls back to the text comparison.
int compareForKind(ListKind kind, const StatementItem& a, const StatementItem& b, int column,
                   bool& DoDefault)
{
    switch (kind) {
        case ListKind::Transactions:
            return CompareItems(a, b, column, DoDefault);
        case ListKind::Categories:
            return CompareCategoryItems(a, b, column, DoDefault);
        case ListKind::Memorized:
            return CompareMemorizedItems(a, b, column, DoDefault);
    }
    DoDefault = true;
    return 0;
}

}  // namespace ledgrove
