#pragma once

// The thin list interface the presenter fills: items that each own one model
// object, carry a check mark and the texts of their cells. The Qt model
// implements it; the presenter needs no widget.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "statements/model/parsed_category.h"
#include "statements/model/parsed_transaction.h"

namespace ledgrove {

// Which record kind a list shows (decides columns, sorting and banding).
enum class ListKind { Transactions, Categories, Memorized };

struct StatementItem {
    // Exactly one of the two is set for an item with data.
    std::unique_ptr<TParsedTransaction> transaction;
    std::unique_ptr<TParsedCategory> category;
    bool checked = false;
    QStringList cells;

    bool hasData() const { return transaction || category; }
};

class StatementList {
public:
    virtual ~StatementList() = default;

    virtual ListKind kind() const = 0;
    virtual int count() const = 0;
    virtual const StatementItem& item(int index) const = 0;

    // Appends an item (owning its object); returns its index.
    virtual int append(StatementItem item) = 0;
    // Frees the objects of every item beyond `newCount`, last first, and
    // removes those items. Nothing happens when the list is not longer.
    virtual void truncate(int newCount) = 0;
    virtual void setCells(int index, QStringList cells) = 0;
    virtual void setChecked(int index, bool checked) = 0;

    // Columns: captions and which are right-aligned.
    virtual void setColumns(const QStringList& captions, const QList<bool>& rightAligned) = 0;
    virtual QStringList columnCaptions() const = 0;
    // After a load: fit every column to its cell texts, then widen each to
    // at least its caption's width plus `captionMargin` pixels.
    virtual void adjustColumnWidths(int captionMargin) = 0;
    // Fit every column to its cell texts.
    virtual void fitColumnsToContents() = 0;

    // Suspends repainting (nested calls count); changes made meanwhile are
    // shown in one step at the outermost end.
    virtual void beginUpdate() = 0;
    virtual void endUpdate() = 0;
};

// Suspends a list's repainting for a scope; null lists are allowed.
class ListUpdateGuard {
public:
    explicit ListUpdateGuard(StatementList* list) : list_(list)
    {
        if (list_) list_->beginUpdate();
    }
    ~ListUpdateGuard()
    {
        if (list_) list_->endUpdate();
    }
    ListUpdateGuard(const ListUpdateGuard&) = delete;
    ListUpdateGuard& operator=(const ListUpdateGuard&) = delete;

private:
    StatementList* list_;
};

}  // namespace ledgrove
