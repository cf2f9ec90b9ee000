/*
 * TKeyValueGrid shows the lines of a language file in a two-column table and gives them back as
 * lines. setStrings splits each line at its first "=" and keeps the key and whether there was a
 * "=" in rows_. It puts the key in the first column and the text after the "=" in the second.
 * strings() rebuilds the lines from the keys in rows_ and the live value cells, so a description
 * shown in the key column never reaches the output. The filling_ flag marks changes made in code,
 * so cellEdited reports only value edits made by the user.
 */
#include "framework/translation/self_translate_grid.h"

#include <QHeaderView>

namespace ledgrove {

namespace {

// Column indexes used by every accessor: the first column shows a key or its description, the
// second the text.
constexpr int kKeyColumn = 0;
constexpr int kValueColumn = 1;

}  // namespace

// Starts with no rows; setStrings sets the row count each time it fills the grid.
TKeyValueGrid::TKeyValueGrid(QWidget* parent) : QTableWidget(0, 2, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing on a selected cell starts an edit, but only on value items that setStrings marked
    // editable.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // itemChanged also fires for text set in code and for key cells; the flag and column test
    // leave only user edits to values.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && item->column() == kValueColumn) emit cellEdited(item->row());
    });
}

void TKeyValueGrid::setStrings(const QStringList& lines)
{
    // Raised before items are cleared and rebuilt, so any itemChanged sent meanwhile is not
    // reported as an edit.
    filling_ = true;
    clearContents();
    setRowCount(int(lines.size()));
    rows_.clear();
    rows_.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Only the first "=" splits: "a=b=c" gives key "a" and value "b=c"; a line with no "="
        // keeps its whole text as the key.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        Row row;
        row.separator = eq >= 0;
        row.key = row.separator ? line.left(eq) : line;
        rows_.append(row);

        auto* keyItem = new QTableWidgetItem(row.key);
        keyItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto* valueItem = new QTableWidgetItem(row.separator ? line.mid(eq + 1) : QString());
        // Only the text of a "key=value" line can be edited.
        valueItem->setFlags(row.separator
                                ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                : Qt::ItemIsEnabled);
        // A row without "=" is fully inert: neither of its cells can be selected or edited.
        if (!row.separator) keyItem->setFlags(Qt::ItemIsEnabled);
        setItem(i, kKeyColumn, keyItem);
        setItem(i, kValueColumn, valueItem);
    }
    // Cleared once every item is in place; later changes count as user edits again.
    filling_ = false;
}

// Keys come from rows_, values from the cells, so an edited row "Ok=Fine" changed to "Good" comes
// back as "Ok=Good".
QStringList TKeyValueGrid::strings() const
{
    QStringList lines;
    lines.reserve(rows_.size());
    for (int i = 0; i < rows_.size(); ++i)
        lines.append(rows_[i].separator ? rows_[i].key + QLatin1Char('=') + value(i)
                                        : rows_[i].key);
    return lines;
}

bool TKeyValueGrid::hasSeparator(int row) const
{
    return row >= 0 && row < rows_.size() && rows_[row].separator;
}

QString TKeyValueGrid::key(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_[row].key : QString();
}

QString TKeyValueGrid::value(int row) const
{
    // item() gives null for a row or column out of range, which yields an empty string.
    const QTableWidgetItem* cell = item(row, kValueColumn);
    return cell ? cell->text() : QString();
}

QString TKeyValueGrid::valueForKey(const QString& key) const
{
    for (int i = 0; i < rows_.size(); ++i) {
        // Letter case is ignored and the first match wins; rows without "=" are never matched,
        // even when their text equals the key.
        if (rows_[i].separator && rows_[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return value(i);
    }
    return QString();
}

void TKeyValueGrid::setKeyDescription(int row, const QString& text)
{
    QTableWidgetItem* cell = item(row, kKeyColumn);
    if (!cell) return;
    // The old flag is restored rather than cleared, so a call made while the flag is set leaves it
    // set.
    const bool wasFilling = filling_;
    filling_ = true;
    cell->setText(text);
    filling_ = wasFilling;
}

QString TKeyValueGrid::keyDescription(int row) const
{
    const QTableWidgetItem* cell = item(row, kKeyColumn);
    return cell ? cell->text() : QString();
}

void TKeyValueGrid::setColumnTitles(const QString& keyTitle, const QString& valueTitle)
{
    setHorizontalHeaderLabels({keyTitle, valueTitle});
}

QString TKeyValueGrid::columnTitle(int column) const
{
    const QTableWidgetItem* header = horizontalHeaderItem(column);
    return header ? header->text() : QString();
}

}  // namespace ledgrove
