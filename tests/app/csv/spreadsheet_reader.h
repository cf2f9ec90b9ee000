#pragma once

// Reads a spreadsheet back with an independent reader (openpyxl for Office
// Open XML, xlrd for ".xls") and returns its first sheet's non-empty cells.
// A reader warning, a cell that is not text or a damaged ZIP entry fails.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <map>
#include <utility>

namespace ledgrove::test {

struct SheetContents {
    bool ok = false;
    QStringList sheetNames;
    std::map<std::pair<int, int>, QString> cells;  // (row, column) from 1

    QString at(int row, int col) const
    {
        auto it = cells.find({row, col});
        return it == cells.end() ? QString() : it->second;
    }
};

// Runs a check script with /usr/bin/python3; true when it exits with 0.
inline bool runPythonCheck(const QString& script, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

inline SheetContents readSpreadsheet(const QString& path, bool xls)
{
    // openpyxl leaves the "_xHHHH_" escape of cell texts alone; spreadsheet
    // programs resolve it, so the check does too.
    static const char* const script = R"(
import io, json, sys, zipfile
path, kind = sys.argv[1], sys.argv[2]
out = {}
cells = []
if kind == 'xlsx':
    import openpyxl
    from openpyxl.utils.escape import unescape
    with zipfile.ZipFile(path) as z:
        if z.testzip() is not None:
            raise SystemExit('damaged entry')
    wb = openpyxl.load_workbook(path)
    out['sheets'] = wb.sheetnames
    for row in wb.worksheets[0].iter_rows():
        for c in row:
            if c.value is None:
                continue
            if c.data_type != 's' or not isinstance(c.value, str):
                raise SystemExit('not text at %s' % c.coordinate)
            cells.append([c.row, c.column, unescape(c.value)])
else:
    import xlrd
    log = io.StringIO()
    b = xlrd.open_workbook(path, logfile=log, verbosity=0)
    out['sheets'] = b.sheet_names()
    sh = b.sheet_by_index(0)
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            t = sh.cell_type(r, c)
            if t == xlrd.XL_CELL_EMPTY:
                continue
            if t != xlrd.XL_CELL_TEXT:
                raise SystemExit('not text at %d,%d' % (r, c))
            cells.append([r + 1, c + 1, sh.cell_value(r, c)])
    if log.getvalue():
        raise SystemExit('reader warnings: ' + log.getvalue())
out['cells'] = cells
sys.stdout.write(json.dumps(out))
)";
    SheetContents result;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromLatin1(script), path,
             xls ? QStringLiteral("xls") : QStringLiteral("xlsx")});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "reader failed on " << path.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return result;
    }
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    for (const QJsonValue& v : o.value(QStringLiteral("sheets")).toArray())
        result.sheetNames << v.toString();
    for (const QJsonValue& v : o.value(QStringLiteral("cells")).toArray()) {
        const QJsonArray c = v.toArray();
        result.cells[{c.at(0).toInt(), c.at(1).toInt()}] = c.at(2).toString();
    }
    result.ok = true;
    return result;
}

}  // namespace ledgrove::test
