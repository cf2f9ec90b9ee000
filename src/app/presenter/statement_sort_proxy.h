#pragma once

// Sorting of a statement list for its view: numeric columns by value, the
// others by their cell texts. The source model keeps load order.

#include <QSortFilterProxyModel>

namespace ledgrove {

class StatementListModel;

class StatementSortProxy : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit StatementSortProxy(StatementListModel* source, QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    StatementListModel* source_;
};

}  // namespace ledgrove
