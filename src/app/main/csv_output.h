#pragma once

// CSV output of the presenter's lists. Cells come from the presenter's row
// builders, so a row holds exactly the texts of the list's columns. Files
// are UTF-8 without a byte-order mark, every line ended by CR LF, written
// atomically; the separator is the list separator of the format settings,
// read when each writer starts.

#include <QString>

#include "framework/util/utils_cmd.h"

namespace ledgrove {

class TParsedTransaction;
class TParsedCategory;

// Options the main window's (hidden) controls hold.
struct CsvOptions {
    bool firstRowColumnNames = true;  // "First Row Column Names"
    bool fixReferences = false;       // "Add R to references"
    bool posh = false;                // the hidden "POSH" layout of the transaction CSV
};

// Writers; false (after a "Cannot save to this file" error box that names
// the file and the reason) when the file can't be written, and false
// without a file while a read is filling the lists.
bool SaveCSVFile(const QString& aFileName, const CsvOptions& options = {});
bool SaveCSVFileCategories(const QString& aFileName, const CsvOptions& options = {});
bool SaveCSVFileMemorized(const QString& aFileName, const CsvOptions& options = {});
// The import layout of a personal-finance web service; no command reaches it.
bool SaveCSVMintFile(const QString& aFileName);
// The transaction list as a spreadsheet (".xls", else Office Open XML); every
// item takes a row, unchecked ones stay empty. No command reaches it.
bool SaveXLSFile(const QString& aFileName, const CsvOptions& options = {});

// One row (or, without an object, the header) joined by `separator`, each
// cell through `prepare` when given.
void PopulateTransactionLine(const QString& separator, const TParsedTransaction* T, QString& result,
                             TPrepareFunction prepare);
void PopulateCategoryLine(const QString& separator, const TParsedCategory* C, QString& result,
                          TPrepareFunction prepare);
void PopulateMemorizedLine(const QString& separator, const TParsedTransaction* M, QString& result,
                           TPrepareFunction prepare);

// Quotes a field when it needs it (or, in clean mode, removes what would
// need quoting).
QString PrepareCSVField(const QString& s);

// Clean mode of the field preparer: false at start; only the command-line
// conversion sets it.
void SetCSVCleanMode(bool clean);
bool CSVCleanMode();

}  // namespace ledgrove
