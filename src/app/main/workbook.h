#pragma once

// A small spreadsheet writer: a workbook of text cells, saved as an Office
// Open XML spreadsheet or, for the extension ".xls", as a BIFF8 workbook in
// a compound file. Cells are addressed from 1; cells go to the first sheet.

#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

namespace ledgrove {

class TWorkbook {
public:
    // A new workbook of `sheets` empty sheets named Sheet1, Sheet2, ...
    void NewFile(int sheets = 1);
    // Throws Error outside the sheet's bounds or for a text longer than a
    // cell holds. An empty text clears the cell.
    void SetCellValue(int row, int col, const QString& text);
    QString CellValue(int row, int col) const;
    // The format follows from the extension; the target is replaced
    // atomically. Throws Error when it can't be written.
    void Save(const QString& fileName) const;

    QByteArray XlsxBytes() const;
    QByteArray XlsBytes() const;

private:
    using Rows = std::map<int, std::map<int, QString>>;
    std::vector<Rows> FSheets{Rows()};
};

}  // namespace ledgrove
