#pragma once

// The translation editor's two-column grid: one row per line of a language
// file, the key and the text being edited. A row's first column may show a
// description (the base language's text) in place of its key; lines without
// "=" (section headers, empty lines) are read-only rows.

#include <QStringList>
#include <QTableWidget>

namespace ledgrove {

class TKeyValueGrid : public QTableWidget {
    Q_OBJECT

public:
    explicit TKeyValueGrid(QWidget* parent = nullptr);

    // Replaces every row with the lines.
    void setStrings(const QStringList& lines);
    // The rows as lines: "key=value", or the line itself for a row without "=".
    QStringList strings() const;

    bool hasSeparator(int row) const;
    QString key(int row) const;  // untrimmed part before the first "="
    QString value(int row) const;
    // Value of the first row whose key equals `key` (letter case ignored).
    QString valueForKey(const QString& key) const;

    // Text shown in the first column in place of the row's key.
    void setKeyDescription(int row, const QString& text);
    QString keyDescription(int row) const;

    void setColumnTitles(const QString& keyTitle, const QString& valueTitle);
    QString columnTitle(int column) const;

signals:
    // The user changed a value; never sent for changes made in code.
    void cellEdited(int row);

private:
    struct Row {
        bool separator = false;
        QString key;  // the whole line when there is no "="
    };
    QList<Row> rows_;
    bool filling_ = false;
};

}  // namespace ledgrove
