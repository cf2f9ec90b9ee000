#include "app/presenter/statement_list_view.h"

#include <QHeaderView>

#include "app/presenter/statement_list_model.h"
#include "app/presenter/statement_sort_proxy.h"

namespace ledgrove {

namespace {

constexpr int kHeaderHeight = 25;
constexpr int kRowHeight = 21;
constexpr int kCaptionPadding = 20;
// Fitting columns looks at this many rows, not at every row of a large file.
constexpr int kFitSampleRows = 500;

}  // namespace

StatementListView::StatementListView(StatementListModel* model, QWidget* parent)
    : QTableView(parent), model_(model), proxy_(new StatementSortProxy(model, this))
{
    setModel(proxy_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setResizeContentsPrecision(kFitSampleRows);
    horizontalHeader()->setFixedHeight(kHeaderHeight);
    horizontalHeader()->setResizeContentsPrecision(kFitSampleRows);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(true);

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

void StatementListView::fitColumns()
{
    if (model_->rowCount() > 0) resizeColumnsToContents();
}

void StatementListView::adjustColumnWidths(int captionMargin)
{
    if (model_->rowCount() == 0) return;
    resizeColumnsToContents();
    const int n = model_->columnCount();
    for (int c = 0; c < n; ++c) {
        const int least = captionWidth(c) + captionMargin;
        if (columnWidth(c) < least) setColumnWidth(c, least);
    }
}

}  // namespace ledgrove
