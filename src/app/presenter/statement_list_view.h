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

    // After a load: fit every column to its cell texts, then widen each to
    // at least its caption plus `captionMargin` pixels. A hidden list does
    // it when it is shown.
    void adjustColumnWidths(int captionMargin);
    // Fit every column to its cell texts (also deferred while hidden).
    void fitColumns();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void layOutColumns();
    int captionWidth(int column) const;
    int contentWidth(int column);

    StatementListModel* model_;
    StatementSortProxy* proxy_;
    bool pendingFit_ = false;
    int pendingAdjustMargin_ = -1;
};

}  // namespace ledgrove
