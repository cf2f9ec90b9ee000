#include "app/presenter/statement_sort_proxy.h"

#include "app/presenter/row_texts.h"
#include "app/presenter/statement_list_model.h"

namespace ledgrove {

StatementSortProxy::StatementSortProxy(StatementListModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source)
{
    setSourceModel(source);
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

bool StatementSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    bool doDefault = false;
    const int r = compareForKind(source_->kind(), source_->item(left.row()),
                                 source_->item(right.row()), left.column(), doDefault);
    if (doDefault) return QSortFilterProxyModel::lessThan(left, right);
    return r < 0;
}

}  // namespace ledgrove
