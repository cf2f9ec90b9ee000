#pragma once

// The table that shows one statement list: check box per row, grid lines,
// full-row selection, sorting by a header click; the transaction list bands
// its odd rows.

#include <QTableView>

#include "app/presenter/statement_list.h"

namespace ledgrove {

class StatementListModel;
class StatementSortProxy;

class StatementListView : public QTableView {
    Q_OBJECT

public:
    // `model` is not owned and must outlive the view.
    explicit StatementListView(StatementListModel* model, QWidget* parent = nullptr);

    StatementListModel* listModel() const { return model_; }
    StatementSortProxy* sortProxy() const { return proxy_; }
    // Source row of a view row (the order the user sees).
    int sourceRow(int viewRow) const;

    // Colour of the odd rows of the transaction list.
    static QColor bandColor();

private:
    void layOutColumns();
    void adjustColumnWidths(int captionMargin);
    void fitColumns();
    int captionWidth(int column) const;

    StatementListModel* model_;
    StatementSortProxy* proxy_;
};

}  // namespace ledgrove
