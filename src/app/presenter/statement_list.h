#pragma once

// The thin list interface the presenter fills: items that each own one model
// object and carry a check mark. The texts of their cells are made from the
// object when asked for, with the display patterns in force when the item was
// last filled. The Qt model implements it; the presenter needs no widget.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "statements/model/parsed_category.h"
#include "statements/model/parsed_transaction.h"

namespace ledgrove {

// Which record kind a list shows (decides columns, sorting and banding).
enum class ListKind { Transactions, Categories, Memorized };

// The presenter's display patterns.
struct DisplayFormats {
    QString dateFormat;
    QString currencyFormat;
    QString sharesFormat;

    bool operator==(const DisplayFormats&) const = default;
};

struct StatementItem {
    // Exactly one of the two is set for an item with data.
    std::unique_ptr<TParsedTransaction> transaction;
    std::unique_ptr<TParsedCategory> category;
    bool checked = false;
    // Which of the list's pattern sets the item's texts are made with.
    std::uint32_t formats = 0;

    bool hasData() const { return transaction || category; }
};

class StatementList {
public:
    virtual ~StatementList() = default;

    virtual ListKind kind() const = 0;
    virtual int count() const = 0;
    virtual const StatementItem& item(int index) const = 0;

    // Appends an item (owning its object) whose texts are made with
    // `formats`; returns its index.
    virtual int append(StatementItem item, const DisplayFormats& formats) = 0;
    // Frees the objects of every item beyond `newCount`, last first, and
    // removes those items. Nothing happens when the list is not longer.
    virtual void truncate(int newCount) = 0;
    // Fills an item again: its texts are made with `formats` from now on and
    // show its object as it is now.
    virtual void fill(int index, const DisplayFormats& formats) = 0;
    virtual void setChecked(int index, bool checked) = 0;
    // The patterns the texts of an item are made with.
    virtual const DisplayFormats& formatsOf(int index) const = 0;
    // The item shown at `position` in the order the user sees: load order
    // until the user sorts the list.
    virtual int displayIndex(int position) const { return position; }

    // Texts of an item's cells.
    QString cellText(int index, int column) const;
    QStringList cells(int index) const;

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
