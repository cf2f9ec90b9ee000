/*
 * The Qt table model behind a statement list, keeping its items in load order. Rows appended while
 * updates are suspended are stored but held back from views, since committed_ counts the reported
 * rows; the outermost endUpdate reports them in one insertion. Changed rows are gathered into one
 * dirty range, and column-fitting requests wait the same way, so the view measures only after
 * every row is reported. Each item names its pattern set by index into formats_, which only grows.
 * widestRows keeps, per column, the rows with the longest distinct values, scanning new rows on
 * each call; truncate and fill keep these lists in step.
 */
#include "app/presenter/statement_list_model.h"

#include <QAbstractProxyModel>
#include <algorithm>
#include <cmath>

#include "app/presenter/row_texts.h"

namespace ledgrove {

StatementListModel::StatementListModel(ListKind kind, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind)
{
    captions_ = headerCaptions(kind);
    rightAligned_ = rightAlignment(kind, captions_);
    // Index 0 is a default pattern set, so formats_[0] exists for an item whose formats field is
    // still zero.
    formats_.emplace_back();
}

StatementListModel::~StatementListModel()
{
    // Last first, as the list is cut back everywhere else.
    while (!items_.empty()) items_.pop_back();
}

int StatementListModel::rowCount(const QModelIndex& parent) const
{
    // Items past committed_ exist but stay hidden until flushPending reports them.
    return parent.isValid() ? 0 : committed_;
}

int StatementListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

QVariant StatementListModel::data(const QModelIndex& index, int role) const
{
    // Rows not yet reported answer nothing, even though their items already exist.
    if (!index.isValid() || index.row() >= committed_) return {};
    const StatementItem& it = items_[static_cast<size_t>(index.row())];
    const int col = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return ledgrove::cellText(kind_, it, col, formats_[it.formats]);
        case Qt::CheckStateRole:
            if (col == 0) return it.checked ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(
                (isRightAligned(col) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        default:
            return {};
    }
}

bool StatementListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= committed_ || index.column() != 0 ||
        role != Qt::CheckStateRole)
        return false;
    // Goes through setChecked, so an unchanged state emits nothing and a suspended update only
    // widens the dirty range.
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant StatementListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections get the base class's answer.
    if (orientation != Qt::Horizontal || section < 0 || section >= captions_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return captions_.at(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(
            (isRightAligned(section) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags StatementListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool StatementListModel::isRightAligned(int column) const
{
    return column >= 0 && column < rightAligned_.size() && rightAligned_.at(column);
}

const StatementItem& StatementListModel::item(int index) const
{
    return items_.at(static_cast<size_t>(index));
}

int StatementListModel::append(StatementItem item, const DisplayFormats& formats)
{
    item.formats = internFormats(formats);
    // While suspended, the row is stored without being announced; flushPending later reports all
    // such rows with one insertion.
    if (updateDepth_ > 0) {
        items_.push_back(std::move(item));
        return count() - 1;
    }
    // With no suspension active, every earlier row has been reported, so the new row lands at
    // committed_.
    beginInsertRows(QModelIndex(), committed_, committed_);
    items_.push_back(std::move(item));
    committed_ = count();
    endInsertRows();
    return count() - 1;
}

void StatementListModel::truncate(int newCount)
{
    newCount = std::max(newCount, 0);
    // Scanned rows at or past newCount may be candidates that are about to vanish; dropping every
    // list makes the next widestRows rescan from row 0.
    if (newCount < widestScanned_) forgetWidthCandidates();
    // Rows the views do not know yet go silently.
    while (count() > std::max(newCount, committed_)) items_.pop_back();
    if (newCount >= committed_) return;
    // E.g. count 10, committed 6, newCount 4: the silent loop pops rows 9 to 6, then rows 4 and 5
    // are removed with signals.
    beginRemoveRows(QModelIndex(), newCount, committed_ - 1);
    while (count() > newCount) items_.pop_back();
    committed_ = newCount;
    // The dirty range is clipped to the surviving rows, e.g. 3..7 with committed_ 5 becomes 3..4.
    if (dirtyFirst_ >= committed_) {
        dirtyFirst_ = dirtyLast_ = -1;
    } else if (dirtyLast_ >= committed_) {
        dirtyLast_ = committed_ - 1;
    }
    endRemoveRows();
}

void StatementListModel::fill(int index, const DisplayFormats& formats)
{
    StatementItem& it = items_.at(static_cast<size_t>(index));
    const std::uint32_t f = internFormats(formats);
    // Only rows already scanned can be candidates; later rows are looked at by the next widestRows
    // anyway.
    if (index < widestScanned_) {
        // Other patterns make other texts in every row that used the old
        // ones; the same patterns only change this row's.
        if (f != it.formats) {
            forgetWidthCandidates();
        } else {
            CellTexts texts;
            offerWidthCandidates(index, texts);
        }
    }
    it.formats = f;
    // markDirty ignores rows the views do not know yet.
    markDirty(index);
}

const DisplayFormats& StatementListModel::formatsOf(int index) const
{
    return formats_[items_.at(static_cast<size_t>(index)).formats];
}

std::uint32_t StatementListModel::internFormats(const DisplayFormats& formats)
{
    // A handful of sets at most: one per change of patterns by the user.
    for (size_t i = formats_.size(); i-- > 0;)
        if (formats_[i] == formats) return static_cast<std::uint32_t>(i);
    formats_.push_back(formats);
    return static_cast<std::uint32_t>(formats_.size() - 1);
}

void StatementListModel::setDisplayOrder(QAbstractProxyModel* proxy)
{
    // Held in a QPointer, so a destroyed proxy makes displayIndex fall back to load order.
    displayProxy_ = proxy;
}

int StatementListModel::displayIndex(int position) const
{
    // Rows not yet reported to the views follow in load order.
    if (!displayProxy_ || position < 0 || position >= displayProxy_->rowCount()) return position;
    return displayProxy_->mapToSource(displayProxy_->index(position, 0)).row();
}

void StatementListModel::forgetWidthCandidates()
{
    widest_.clear();
    widestScanned_ = 0;
}

namespace {

// How many characters a cell's text takes, as far as ranking the cells of
// one column needs.
int widthRank(const CellValue& v, CellTexts& texts)
{
    switch (v.kind) {
        case CellValue::Text:
            return int(v.text.size());
        case CellValue::Date:
            return int(texts.text(v).size());
        case CellValue::Number: {
            // Digits before the point, counted without dividing.
            const double a = std::fabs(v.value);
            int digits = 1;
            // E.g. -1234.5: 1234.5 passes the limits 10, 100 and 1000, giving 4 digits and rank
            // 4*2+1 = 9. Doubling lets a minus sign rank as half a digit; the cap of 400 ends the
            // loop for infinite values.
            for (double limit = 10; a >= limit && digits < 400; limit *= 10) ++digits;
            return digits * 2 + (v.value < 0 ? 1 : 0);
        }
        case CellValue::Empty:
            // Empty cells rank 0, which offerWidthCandidates skips.
            break;
    }
    return 0;
}

bool sameValue(const CellValue& a, const CellValue& b)
{
    // Text compares by text; dates and numbers compare by value.
    return a.kind == b.kind && (a.kind == CellValue::Text ? a.text == b.text : a.value == b.value);
}

}  // namespace

void StatementListModel::offerWidthCandidates(int row, CellTexts& texts)
{
    const StatementItem& it = items_[static_cast<size_t>(row)];
    const DisplayFormats& f = formats_[it.formats];
    for (int c = 0; c < static_cast<int>(widest_.size()); ++c) {
        std::vector<WidthCandidate>& v = widest_[static_cast<size_t>(c)];
        CellValue value = cellValue(kind_, it, c, f);
        const int length = widthRank(value, texts);
        // Each list is kept longest first, so once it is full, a value no longer than its last
        // entry cannot enter.
        if (length == 0 || (v.size() >= kWidthCandidates && length <= v.back().length)) continue;
        // pos is the first entry no longer than this value, so inserting there keeps the order and
        // sits equal lengths together.
        auto pos = std::find_if(v.begin(), v.end(),
                                [length](const WidthCandidate& w) { return w.length <= length; });
        bool known = false;
        // Only entries of equal length are searched for the same value, so each distinct value
        // appears once.
        for (auto same = pos; same != v.end() && same->length == length; ++same) {
            if (sameValue(same->value, value)) {
                // The row that shows it now; an earlier one may have changed.
                same->row = row;
                known = true;
                break;
            }
        }
        if (known) continue;
        value.pattern = nullptr;  // the formats' storage may move
        v.insert(pos, WidthCandidate{row, length, std::move(value)});
        // The shortest entry falls out once the list passes kWidthCandidates.
        if (v.size() > kWidthCandidates) v.pop_back();
    }
}

std::vector<int> StatementListModel::widestRows(int column)
{
    if (column < 0 || column >= columnCount()) return {};
    // When the column count has changed, the lists are rebuilt empty, one per column, and every
    // row is scanned again.
    if (widest_.size() != static_cast<size_t>(columnCount())) {
        forgetWidthCandidates();
        widest_.resize(static_cast<size_t>(columnCount()));
    }
    CellTexts texts;
    // Resumes where the last call stopped and covers only reported rows.
    for (; widestScanned_ < committed_; ++widestScanned_) offerWidthCandidates(widestScanned_, texts);
    std::vector<int> rows;
    for (const WidthCandidate& w : widest_[static_cast<size_t>(column)]) rows.push_back(w.row);
    return rows;
}

void StatementListModel::setChecked(int index, bool checked)
{
    StatementItem& it = items_.at(static_cast<size_t>(index));
    if (it.checked == checked) return;
    it.checked = checked;
    markDirty(index);
}

void StatementListModel::markDirty(int row)
{
    if (row >= committed_) return;
    if (updateDepth_ > 0) {
        // Widens the range to cover every marked row, e.g. marks at 5 then 2 give 2..5.
        dirtyFirst_ = dirtyFirst_ < 0 ? row : std::min(dirtyFirst_, row);
        dirtyLast_ = std::max(dirtyLast_, row);
        return;
    }
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void StatementListModel::setColumns(const QStringList& captions, const QList<bool>& rightAligned)
{
    // A different column count needs a model reset; with the same count, only the captions are
    // refreshed.
    if (captions.size() != captions_.size()) {
        beginResetModel();
        captions_ = captions;
        rightAligned_ = rightAligned;
        endResetModel();
    } else {
        captions_ = captions;
        rightAligned_ = rightAligned;
        if (!captions_.isEmpty())
            emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(captions_.size()) - 1);
    }
    emit columnsChanged();
}

void StatementListModel::adjustColumnWidths(int captionMargin)
{
    // Deferred so that the view measures with the held-back rows present.
    if (updateDepth_ > 0)
        pendingAdjustMargin_ = captionMargin;
    else
        emit adjustColumnWidthsRequested(captionMargin);
}

void StatementListModel::fitColumnsToContents()
{
    if (updateDepth_ > 0)
        pendingFit_ = true;
    else
        emit fitColumnsRequested();
}

void StatementListModel::beginUpdate()
{
    ++updateDepth_;
}

void StatementListModel::endUpdate()
{
    // An endUpdate without a matching beginUpdate is ignored.
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0) flushPending();
}

void StatementListModel::flushPending()
{
    // Changed rows first, while the row numbers still mean what they meant.
    if (dirtyFirst_ >= 0) {
        const int first = dirtyFirst_;
        const int last = std::min(dirtyLast_, committed_ - 1);
        dirtyFirst_ = dirtyLast_ = -1;
        if (first <= last) emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    }
    // Every held-back row is reported in one insertion.
    if (count() > committed_) {
        beginInsertRows(QModelIndex(), committed_, count() - 1);
        committed_ = count();
        endInsertRows();
    }
    // Fitting comes after the rows are reported, so the view measures the full list.
    if (pendingFit_) {
        pendingFit_ = false;
        emit fitColumnsRequested();
    }
    if (pendingAdjustMargin_ >= 0) {
        const int margin = pendingAdjustMargin_;
        pendingAdjustMargin_ = -1;
        emit adjustColumnWidthsRequested(margin);
    }
}

}  // namespace ledgrove
