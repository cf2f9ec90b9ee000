/*
 * Orders a statement list's rows for its view: lessThan first asks compareForKind for a typed
 * comparison of the two source items, and only when that sets doDefault compares the two cells'
 * texts.
 */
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
    // QSortFilterProxyModel passes source-model indexes to lessThan, so left.row() and right.row()
    // address source items directly.
    const int r = compareForKind(source_->kind(), source_->item(left.row()),
                                 source_->item(right.row()), left.column(), doDefault);
    if (!doDefault) return r < 0;
    // The cell texts, made for the comparison: rows keep none.
    const QString a = source_->cellText(left.row(), left.column());
    const QString b = source_->cellText(right.row(), right.column());
    if (isSortLocaleAware()) return a.localeAwareCompare(b) < 0;
    return a.compare(b, sortCaseSensitivity()) < 0;
}

}  // namespace ledgrove
