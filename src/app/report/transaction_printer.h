#pragma once

// Turns the checked transactions of the transaction list into the report's
// in-memory table and runs a built-in report template over it: straight
// into a PDF file, or into the modal preview window, from which the user
// prints or exports.
//
// The main window creates one printer per command:
//   TTransactionPrinter printer;
//   TDataSet* ds = printer.GetDataset();
//   printer.AddTransactions(ds, *presenter.ListView());
//   printer.PDF(fileName, QStringLiteral("REP_PARSED_TRANSACTIONS"), QString(), ds);
//   // or: printer.Print(QStringLiteral("REP_PARSED_TRANSACTIONS"), QString(), ds);

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "app/report/output_file_name.h"

namespace ledgrove {

class StatementList;
class TClientDataSet;
class TDataSet;
class TParsedTransaction;
class TPreviewWindow;
enum class TReportWork;

class TTransactionPrinter {
public:
    TTransactionPrinter();
    ~TTransactionPrinter();
    TTransactionPrinter(const TTransactionPrinter&) = delete;
    TTransactionPrinter& operator=(const TTransactionPrinter&) = delete;

    // The table, created with its fields on the first call; owned here.
    TDataSet* GetDataset();

    // Empties the table, then appends every checked item of the list that
    // holds a transaction, in the order the list shows. A null table does
    // nothing.
    void AddTransactions(TDataSet* aDataSet, const StatementList& aListView);
    // Appends and posts one row.
    void AddTransaction(TDataSet* aDataSet, const TParsedTransaction& T);

    // Writes the report of template resource `aResourceName` over the table
    // as PDF to `aFileName`, with the writer's default options and no
    // dialog, laying out and writing one page at a time. Nothing happens
    // without a table. Throws Error when the template is missing or the
    // engine or the writer fails.
    void PDF(const QString& aFileName, const QString& aResourceName, const QString& aTitle,
             TDataSet* aDataset);
    // Shows the report in the modal preview window, whose export menu
    // offers the PDF writer with its options dialog. Its save box and a print
    // to a file propose OutputFile; when that is empty, the name of the
    // first row's statement file with ".pdf". Throws
    // TReportCancelled, showing nothing, when the progress callback stops
    // the preparing of the pages.
    void Print(const QString& aResourceName, const QString& aTitle, TDataSet* aDataset);

    // Handed to the report for its long work (see TReport::OnProgress):
    // returning false stops it with TReportCancelled, and a PDF being
    // written is then not created.
    std::function<bool(TReportWork work, int done, int total)> OnProgress;
    // Where the preview's export and print to a file propose to write.
    ProposedOutput OutputFile;
    // Makes the progress callback of each export run from the preview.
    std::function<std::function<bool(TReportWork work, int done, int total)>()> ExportProgress;

    // The report's request for names it does not know; supplies nothing.
    void frReport1GetValue(const QString& ParName, QVariant& ParValue);

    // Runs the preview window (default: modal while windows may be shown,
    // else nothing). Tests install their own;
    // null restores the default. Returns the previous runner.
    using PreviewRunner = std::function<void(TPreviewWindow&)>;
    static PreviewRunner SetPreviewRunner(PreviewRunner runner);

private:
    std::unique_ptr<TClientDataSet> FDataset;
    // The statement file of the first row: the preview's exports are named
    // after it.
    QString FStatementFileName;
};

}  // namespace ledgrove
