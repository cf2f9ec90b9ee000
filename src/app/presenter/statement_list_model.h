#pragma once

// The Qt model of one statement list. It owns its items (one model object
// per row, check mark, which patterns its texts use) and keeps them in load
// order; views sort through StatementSortProxy, so cutting the list back
// always removes the rows loaded last, however the view is sorted. Cell
// texts are made when a view asks for them.

#include <QAbstractTableModel>
#include <QPointer>
#include <vector>

class QAbstractProxyModel;

#include "app/presenter/row_texts.h"
#include "app/presenter/statement_list.h"

namespace ledgrove {

class StatementListModel : public QAbstractTableModel, public StatementList {
    Q_OBJECT

public:
    explicit StatementListModel(ListKind kind, QObject* parent = nullptr);
    ~StatementListModel() override;

    // QAbstractTableModel. While updates are suspended, rows appended since
    // are not reported yet.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // StatementList.
    ListKind kind() const override { return kind_; }
    int count() const override { return static_cast<int>(items_.size()); }
    const StatementItem& item(int index) const override;
    int append(StatementItem item, const DisplayFormats& formats) override;
    void truncate(int newCount) override;
    void fill(int index, const DisplayFormats& formats) override;
    void setChecked(int index, bool checked) override;
    const DisplayFormats& formatsOf(int index) const override;
    int displayIndex(int position) const override;
    void setColumns(const QStringList& captions, const QList<bool>& rightAligned) override;
    QStringList columnCaptions() const override { return captions_; }
    void adjustColumnWidths(int captionMargin) override;
    void fitColumnsToContents() override;
    void beginUpdate() override;
    void endUpdate() override;

    bool isRightAligned(int column) const;

    // The sorted view the user sees; its order is the list's display order.
    void setDisplayOrder(QAbstractProxyModel* proxy);

    // Rows whose cell in `column` is among the longest over every row, each
    // distinct value once, longest first. Column fitting measures these
    // instead of every cell; rows added since the last call are looked at
    // now. Lengths are found without formatting numbers: digits before the
    // point and the sign decide, as the pattern is the same down a column.
    static constexpr size_t kWidthCandidates = 16;
    std::vector<int> widestRows(int column);

signals:
    // For the view: sizes that depend on fonts are the view's business.
    void columnsChanged();
    void adjustColumnWidthsRequested(int captionMargin);
    void fitColumnsRequested();

private:
    void markDirty(int row);
    void flushPending();
    std::uint32_t internFormats(const DisplayFormats& formats);
    void offerWidthCandidates(int row, CellTexts& texts);
    void forgetWidthCandidates();

    ListKind kind_;
    std::vector<StatementItem> items_;
    // Every pattern set an item was filled with; items refer to it by index.
    std::vector<DisplayFormats> formats_;
    QPointer<QAbstractProxyModel> displayProxy_;
    struct WidthCandidate {
        int row;
        int length;
        CellValue value;
    };
    std::vector<std::vector<WidthCandidate>> widest_;  // per column
    int widestScanned_ = 0;                            // rows looked at
    QStringList captions_;
    QList<bool> rightAligned_;
    int committed_ = 0;  // rows the views know of
    int updateDepth_ = 0;
    int dirtyFirst_ = -1;
    int dirtyLast_ = -1;
    // Column fitting asked for while suspended waits for the rows.
    int pendingAdjustMargin_ = -1;
    bool pendingFit_ = false;
};

}  // namespace ledgrove
