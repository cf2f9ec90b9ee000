#include "app/presenter/row_texts.h"

#include <optional>

#include "app/presenter/column_captions.h"
#include "platform/picture_format.h"
#include "statements/model/parsed_account.h"

namespace ledgrove {

namespace {

// Builds either the captions or the cells: exactly one of the two texts of
// every column is used, as the shared builder decides by the object's
// presence.
class RowBuilder {
public:
    RowBuilder(QStringList& list, bool header) : list_(list), header_(header) { list_.clear(); }
    template <typename CellFn>
    void add(const QString& caption, CellFn cell)
    {
        list_.append(header_ ? caption : cell());
    }

private:
    QStringList& list_;
    bool header_;
};

QString dateText(platform::DateTime d, const QString& pattern)
{
    return d == 0 ? QString() : platform::formatDateTime(pattern, d);
}

QString numberText(double v, const QString& pattern)
{
    return platform::formatFloat(pattern, v);
}

QString numberOrEmpty(double v, const QString& pattern)
{
    return v == 0 ? QString() : numberText(v, pattern);
}

int sign(double d)
{
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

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

void PopulateHeaderOrRow(QStringList& list, const TParsedTransaction* Transaction,
                         const DisplayFormats& f)
{
    const ColumnCaptions& c = columnCaptions();
    RowBuilder b(list, Transaction == nullptr);
    const TParsedTransaction* const t = Transaction;  // only dereferenced in row mode
    b.add(c.rowNumber, [&] { return QString::number(t->Row()); });
    b.add(c.date, [&] { return dateText(t->Date(), f.dateFormat); });
    b.add(c.payee, [&] { return t->Payee(); });
    b.add(c.amount, [&] {
        return t->SplitPart() ? QString() : numberOrEmpty(t->Amount(), f.currencyFormat);
    });
    b.add(c.amountIn, [&] { return numberOrEmpty(t->AmountIn(), f.currencyFormat); });
    b.add(c.amountOut, [&] { return numberOrEmpty(t->AmountOut(), f.currencyFormat); });
    b.add(c.balance, [&] {
        return t->Balance() == 0 && t->SplitPart() ? QString()
                                                   : numberText(t->Balance(), f.currencyFormat);
    });
    b.add(c.currency, [&] { return t->Currency(); });
    b.add(c.memo, [&] { return t->Memo(); });
    b.add(c.checkNumber, [&] { return t->CheckNum(); });
    b.add(c.uniqueTransactionId, [&] { return t->Reference(); });
    b.add(c.debitCredit, [&] { return t->TransType(); });
    b.add(c.investmentAction, [&] { return t->InvestmentAction(); });
    b.add(c.securityId, [&] { return t->SecurityID(); });
    b.add(c.securityName, [&] { return t->SecurityName(); });
    b.add(c.ticker, [&] { return t->Ticker(); });
    b.add(c.price, [&] { return numberOrEmpty(t->Price(), f.sharesFormat); });
    b.add(c.quantity, [&] { return numberOrEmpty(t->Quantity(), f.sharesFormat); });
    b.add(c.commission, [&] { return numberOrEmpty(t->Commission(), f.sharesFormat); });
    b.add(c.tradeDate, [&] { return dateText(t->TradeDate(), f.dateFormat); });
    b.add(c.sellType, [&] { return t->TradeDate() == 0 ? QString() : t->OptionSellType(); });
    b.add(c.buyType, [&] { return t->TradeDate() == 0 ? QString() : t->OptionBuyType(); });
    b.add(c.initiated, [&] { return dateText(t->InitiatedDate(), f.dateFormat); });
    b.add(c.settleDate, [&] { return dateText(t->SettleDate(), f.dateFormat); });
    b.add(c.accountNumber, [&] { return t->AccountID(); });
    b.add(c.accountType, [&] { return t->AccountRawType(); });
    b.add(c.fileName, [&] { return t->FileName(); });
}

void PopulateHeaderOrRowCategory(QStringList& list, const TParsedCategory* Category,
                                 const DisplayFormats& f)
{
    const ColumnCaptions& c = columnCaptions();
    RowBuilder b(list, Category == nullptr);
    const TParsedCategory* const k = Category;
    b.add(c.rowNumber, [&] { return QString::number(k->Row()); });
    b.add(c.categoryName, [&] { return k->Name(); });
    b.add(c.categoryDescription, [&] { return k->Description(); });
    b.add(c.categoryType, [&] { return k->CategoryType(); });
    b.add(c.budget, [&] { return numberText(k->Budget(), f.currencyFormat); });
    b.add(c.tax, [&] { return k->Tax() ? yesText() : noText(); });
    b.add(c.taxSchedule, [&] { return k->TaxSchedule(); });
}

void PopulateHeaderOrRowMemorized(QStringList& list, const TParsedTransaction* Memorized,
                                  const DisplayFormats& f)
{
    const ColumnCaptions& c = columnCaptions();
    RowBuilder b(list, Memorized == nullptr);
    const TParsedTransaction* const m = Memorized;
    b.add(c.memorizedRow, [&] { return QString::number(m->Row()); });
    b.add(c.payee, [&] { return m->Payee(); });
    b.add(c.memo, [&] { return m->Memo(); });
    b.add(c.amount, [&] { return numberText(m->Amount(), f.currencyFormat); });
    b.add(c.memorizedType, [&] { return m->TransType(); });
}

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
    // Stored with its row for the list's life: no growth slack.
    cells.squeeze();
    return cells;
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
