#include "app/presenter/statement_list_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QShowEvent>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

#include "app/presenter/statement_list_model.h"
#include "app/presenter/statement_sort_proxy.h"
#include "platform/bidi_isolate.h"

namespace ledgrove {

namespace {

constexpr int kHeaderHeight = 25;
constexpr int kRowHeight = 21;
constexpr int kCaptionPadding = 20;

// In a right-to-left window each cell and caption still reads in its own
// direction, taken from its first strong character (none, as in a number:
// left to right), so "460 SW MT SI BLVD" and "-33.83" stay as written. The
// alignment and the check box keep the window's direction.
void isolateInRightToLeft(const QStyleOption& option, QString& text)
{
    if (option.direction == Qt::RightToLeft) text = platform::firstStrongIsolate(text);
}

class CellDirectionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        isolateInRightToLeft(*option, option->text);
    }
};

// The same for the column captions, which the header draws through its style.
class CaptionDirectionStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (element != CE_HeaderLabel || !header) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionHeader caption(*header);
        isolateInRightToLeft(caption, caption.text);
        QProxyStyle::drawControl(element, &caption, painter, widget);
    }
};

}  // namespace

StatementListView::StatementListView(StatementListModel* model, QWidget* parent)
    : QTableView(parent), model_(model), proxy_(new StatementSortProxy(model, this))
{
    setModel(proxy_);
    setItemDelegate(new CellDirectionDelegate(this));
    // Tab leaves the list for the window's next control; the arrow keys
    // move within it.
    setTabKeyNavigation(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setFixedHeight(kHeaderHeight);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    // Owned by the list, so it outlives the header, which the list made first.
    auto* captionStyle = new CaptionDirectionStyle;
    captionStyle->setParent(this);
    horizontalHeader()->setStyle(captionStyle);

    if (model->kind() == ListKind::Transactions) {
        setAlternatingRowColors(true);
        QPalette p = palette();
        p.setColor(QPalette::AlternateBase, bandColor());
        setPalette(p);
        // Load order until the user clicks a header.
        horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    } else {
        horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    }
    setSortingEnabled(true);
    model->setDisplayOrder(proxy_);

    connect(model, &StatementListModel::columnsChanged, this, [this] { layOutColumns(); });
    connect(model, &StatementListModel::adjustColumnWidthsRequested, this,
            [this](int margin) { adjustColumnWidths(margin); });
    connect(model, &StatementListModel::fitColumnsRequested, this, [this] { fitColumns(); });
    layOutColumns();
}

QColor StatementListView::bandColor()
{
    return QColor(224, 255, 255);
}

int StatementListView::sourceRow(int viewRow) const
{
    return proxy_->mapToSource(proxy_->index(viewRow, 0)).row();
}

int StatementListView::captionWidth(int column) const
{
    const QString caption = model_->headerData(column, Qt::Horizontal).toString();
    return horizontalHeader()->fontMetrics().horizontalAdvance(caption);
}

void StatementListView::keyPressEvent(QKeyEvent* event)
{
    // The whole row is selected, so the space bar toggles the row's check
    // box whichever of its cells is current, not only the first.
    const QModelIndex box = currentIndex().siblingAtColumn(0);
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier &&
        (box.flags() & Qt::ItemIsUserCheckable)) {
        const bool checked = box.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model()->setData(box, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        event->accept();
        return;
    }
    // Ctrl would only scroll there, leaving the current row behind; the
    // rows' ends are where Home and End go anyway.
    if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End) &&
        (event->modifiers() & Qt::ControlModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ControlModifier,
                        event->text(), event->isAutoRepeat(), ushort(event->count()));
        QTableView::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QTableView::keyPressEvent(event);
}

QModelIndex StatementListView::moveCursor(CursorAction cursorAction,
                                          Qt::KeyboardModifiers modifiers)
{
    // Rows are the records: Home and End go to the first and last one, with
    // Ctrl or without, and keep the column.
    if (cursorAction != MoveHome && cursorAction != MoveEnd)
        return QTableView::moveCursor(cursorAction, modifiers);
    const int rows = model()->rowCount();
    if (rows == 0) return currentIndex();
    int row = cursorAction == MoveHome ? 0 : rows - 1;
    const int step = cursorAction == MoveHome ? 1 : -1;
    while (row >= 0 && row < rows && isRowHidden(row)) row += step;
    if (row < 0 || row >= rows) return currentIndex();
    const int column =
        currentIndex().isValid() ? currentIndex().column() : horizontalHeader()->logicalIndex(0);
    return model()->index(row, std::max(column, 0));
}

void StatementListView::layOutColumns()
{
    const int n = model_->columnCount();
    for (int c = 0; c < n; ++c) {
        int w = captionWidth(c) + kCaptionPadding;
        // Room for the check box beside the first caption.
        if (c == 0 && model_->kind() != ListKind::Transactions) w += kCaptionPadding;
        setColumnWidth(c, w);
    }
}

int StatementListView::contentWidth(int column)
{
    // As a fit to every cell would size it, measuring only the texts that
    // can be the widest: the delegate's size of the cell that shows each.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int width = 0;
    for (int row : model_->widestRows(column)) {
        const QModelIndex index = proxy_->mapFromSource(model_->index(row, column));
        if (index.isValid())
            width = std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    if (width == 0 && model_->rowCount() > 0) {
        // Empty cells still take the delegate's margins (and the check box).
        const QModelIndex index = proxy_->index(0, column);
        width = itemDelegateForIndex(index)->sizeHint(option, index).width();
    }
    if (showGrid()) ++width;
    const int header =
        horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sectionSizeHint(column);
    return std::max(width, header);
}

void StatementListView::fitColumns()
{
    if (model_->rowCount() == 0) return;
    if (!isVisible()) {
        // Measuring waits until the list is shown (never, for a conversion).
        pendingFit_ = true;
        return;
    }
    pendingFit_ = false;
    const int n = model_->columnCount();
    for (int c = 0; c < n; ++c) setColumnWidth(c, contentWidth(c));
}

void StatementListView::adjustColumnWidths(int captionMargin)
{
    if (model_->rowCount() == 0) return;
    if (!isVisible()) {
        pendingAdjustMargin_ = captionMargin;
        return;
    }
    pendingAdjustMargin_ = -1;
    const int n = model_->columnCount();
    for (int c = 0; c < n; ++c)
        setColumnWidth(c, std::max(contentWidth(c), captionWidth(c) + captionMargin));
}

void StatementListView::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    if (pendingFit_) fitColumns();
    if (pendingAdjustMargin_ >= 0) adjustColumnWidths(pendingAdjustMargin_);
}

}  // namespace ledgrove
