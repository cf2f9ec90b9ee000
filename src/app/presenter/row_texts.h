#pragma once

// Cell texts and captions of the three lists. One builder per record kind:
// given an object it yields the cell texts, given none the captions (the
// texts of the caption module at that moment). The CSV writers use the same
// builders, so a CSV row holds exactly what the list shows.

#include <QList>
#include <QString>
#include <QStringList>
#include <bit>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/presenter/statement_list.h"

namespace ledgrove {

// Transaction columns in list order (0-based).
enum TransactionColumn : int {
    tcRow,
    tcDate,
    tcPayee,
    tcAmount,
    tcIn,
    tcOut,
    tcBalance,
    tcCurrency,
    tcMemo,
    tcCheckNum,
    tcReference,
    tcTransType,
    tcInvestmentAction,
    tcSecurityId,
    tcSecurityName,
    tcTicker,
    tcPrice,
    tcQuantity,
    tcCommission,
    tcTradeDate,
    tcSellType,
    tcBuyType,
    tcInitiated,
    tcSettleDate,
    tcAccountNumber,
    tcAccountType,
    tcFileName,
    TransactionColumnCount
};
enum CategoryColumn : int {
    ccRow,
    ccName,
    ccDescription,
    ccType,
    ccBudget,
    ccTax,
    ccTaxSchedule,
    CategoryColumnCount
};
enum MemorizedColumn : int { mcRow, mcPayee, mcMemo, mcAmount, mcType, MemorizedColumnCount };

int columnCount(ListKind kind);

// Fixed texts of the category tax column (never translated).
QString yesText();
QString noText();

void PopulateHeaderOrRow(QStringList& list, const TParsedTransaction* Transaction,
                         const DisplayFormats& formats);
void PopulateHeaderOrRowCategory(QStringList& list, const TParsedCategory* Category,
                                 const DisplayFormats& formats);
void PopulateHeaderOrRowMemorized(QStringList& list, const TParsedTransaction* Memorized,
                                  const DisplayFormats& formats);

// The header of a list kind and, per column, whether its caption is in the
// list's right-alignment set (compared as text now).
QStringList headerCaptions(ListKind kind);
QList<bool> rightAlignment(ListKind kind, const QStringList& captions);

// What a cell shows before it is formatted: nothing, a text, or a number or
// date with the pattern that formats it (the pattern belongs to the
// DisplayFormats it came from).
struct CellValue {
    enum Kind { Empty, Text, Number, Date } kind = Empty;
    QString text;
    double value = 0;
    const QString* pattern = nullptr;

    QString toText() const;
};

// Texts of cell values for one pass over a list (a file written, columns
// fitted): a statement has few distinct dates, each on many rows, so every
// date is formatted once. The format settings must not change meanwhile.
class CellTexts {
public:
    QString text(const CellValue& v);
    // The same text without a copy, valid until the next call and while `v`
    // lives.
    QStringView view(const CellValue& v);
    // The text of an item's cell as view(cellValue(...)) makes it, valid
    // until the next call. A transaction's own texts are read in place, so
    // no text is copied: a file writer asks for every cell of every row. The
    // records must not change between calls but through a list refill.
    QStringView cell(ListKind kind, const StatementItem& item, int column,
                     const DisplayFormats& formats);

private:
    friend struct ViewCells;
    QStringView number(double value, const QString& pattern);
    const QString& date(double value, const QString& pattern);

    QString number_;
    QString datePattern_;
    // Day numbers hashed by their bits, mixed: the library's hash of a
    // double hashes its bytes one by one.
    struct DateHash {
        size_t operator()(double d) const noexcept
        {
            const std::uint64_t bits = std::bit_cast<std::uint64_t>(d == 0 ? 0.0 : d);
            return size_t((bits ^ (bits >> 32)) * 0x9E3779B97F4A7C15ull >> 16);
        }
    };
    std::unordered_map<double, QString, DateHash> dates_;
    const std::pair<const double, QString>* lastDate_ = nullptr;  // stable in the map
    char16_t count_[12];
    CellValue held_;
    // Texts of the last account read, made once for all its rows.
    const void* account_ = nullptr;
    bool accountKnown_ = false;
    std::vector<std::pair<int, QString>> accountTexts_;  // column, text
};

// One cell of a record, made when asked for: rows keep no copies of their
// texts. A column outside the kind's columns gives an empty text.
QString transactionCell(const TParsedTransaction& t, int column, const DisplayFormats& formats);
QString categoryCell(const TParsedCategory& c, int column, const DisplayFormats& formats);
QString memorizedCell(const TParsedTransaction& m, int column, const DisplayFormats& formats);
// The same for an item of a list of `kind`; empty when the item's object is
// not of the list's kind.
CellValue cellValue(ListKind kind, const StatementItem& item, int column,
                    const DisplayFormats& formats);
QString cellText(ListKind kind, const StatementItem& item, int column,
                 const DisplayFormats& formats);

// Cell texts of an item's object for the list kind; empty when the object
// is not of the list's kind.
QStringList rowCells(ListKind kind, const StatementItem& item, const DisplayFormats& formats);

// Item comparison for sorting by `column`: the sign (-1, 0, 1) of the first
// value minus the second for the numeric columns. For every other column
// DoDefault becomes true (compare the cell texts) and the result is 0.
// Items without data or of another kind compare equal.
int CompareItems(const StatementItem& a, const StatementItem& b, int column, bool& DoDefault);
int CompareCategoryItems(const StatementItem& a, const StatementItem& b, int column,
                         bool& DoDefault);
int CompareMemorizedItems(const StatementItem& a, const StatementItem& b, int column,
                          bool& DoDefault);
int compareForKind(ListKind kind, const StatementItem& a, const StatementItem& b, int column,
                   bool& DoDefault);

}  // namespace ledgrove
