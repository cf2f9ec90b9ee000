#include "app/report/transaction_printer.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <optional>

#include "app/presenter/statement_list.h"
#include "pdf/writer/pdf_export.h"
#include "platform/folders.h"
#include "platform/heap_reserve.h"
#include "platform/ui_services.h"
#include "report/export_driver.h"
#include "report/preview_window.h"
#include "report/report.h"
#include "report/report_dataset.h"
#include "report/report_preparer.h"
#include "report/report_resources.h"
#include "statements/model/parsed_transaction.h"

namespace ledgrove {

namespace {

constexpr int kTextFieldSize = 255;

TTransactionPrinter::PreviewRunner& previewRunner()
{
    static TTransactionPrinter::PreviewRunner runner;
    return runner;
}

// Without a display (offscreen, command line) the modal preview would wait
// for ever; it is simply not shown.

// Keeps a table's views quiet for a scope, also when the scope is left by
// an error.
class ControlsDisabled {
public:
    explicit ControlsDisabled(TDataSet& ds) : ds_(ds) { ds_.DisableControls(); }
    ~ControlsDisabled() { ds_.EnableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    TDataSet& ds_;
};

// The report over the table, loaded from the built-in template and bound
// under "ReportDB"; owns nothing it is handed.
void loadReport(TReport& report, TDBDataset& adapter, const QString& resourceName,
                const QString& title, TDataSet& dataset, TTransactionPrinter& printer)
{
    // A missing template fails here, before anything is written.
    const QByteArray bytes = ReportResource(resourceName);
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    adapter.UserName = QStringLiteral("ReportDB");
    adapter.DataSet = &dataset;
    report.Description = title;
    report.OnGetValue = [&printer](const QString& name, QVariant& value) {
        printer.frReport1GetValue(name, value);
    };
    report.LoadFromStream(stream);
    report.AddDataSet(&adapter);
    report.OnProgress = printer.OnProgress;
}

}  // namespace

TTransactionPrinter::TTransactionPrinter() = default;

TTransactionPrinter::~TTransactionPrinter()
{
    FDataset.reset();
    // The table and the report's pages of a long statement leave the heap
    // full of free blocks, which go back to the system with the printer.
    platform::releaseFreedHeap();
}

TDataSet* TTransactionPrinter::GetDataset()
{
    if (!FDataset) {
        auto ds = std::make_unique<TClientDataSet>();
        ds->AddField(QStringLiteral("tdate"), ftDate, 0, QStringLiteral("Date"));
        ds->AddField(QStringLiteral("amount"), ftCurrency, 0, QStringLiteral("Amount"));
        ds->AddField(QStringLiteral("inflow"), ftCurrency, 0, QStringLiteral("In"));
        ds->AddField(QStringLiteral("outflow"), ftCurrency, 0, QStringLiteral("Out"));
        ds->AddField(QStringLiteral("balance"), ftCurrency, 0, QStringLiteral("Balance"));
        ds->AddField(QStringLiteral("payee"), ftString, kTextFieldSize, QStringLiteral("Payee"));
        ds->AddField(QStringLiteral("memo"), ftString, kTextFieldSize, QStringLiteral("Memo"));
        ds->AddField(QStringLiteral("category"), ftString, kTextFieldSize,
                     QStringLiteral("Category"));
        ds->AddField(QStringLiteral("checknum"), ftString, kTextFieldSize,
                     QStringLiteral("Check #"));
        ds->AddField(QStringLiteral("filename"), ftString, kTextFieldSize,
                     QStringLiteral("File Name"));
        ds->CreateDataSet();
        FDataset = std::move(ds);
    }
    return FDataset.get();
}

namespace {

// The table's fields a row fills, looked up by name once per table.
struct RowFields {
    explicit RowFields(TDataSet& ds)
        : date(ds.FieldByName(QStringLiteral("tdate"))),
          amount(ds.FieldByName(QStringLiteral("amount"))),
          inflow(ds.FieldByName(QStringLiteral("inflow"))),
          outflow(ds.FieldByName(QStringLiteral("outflow"))),
          balance(ds.FieldByName(QStringLiteral("balance"))),
          payee(ds.FieldByName(QStringLiteral("payee"))),
          memo(ds.FieldByName(QStringLiteral("memo"))),
          category(ds.FieldByName(QStringLiteral("category"))),
          checknum(ds.FieldByName(QStringLiteral("checknum"))),
          filename(ds.FieldByName(QStringLiteral("filename")))
    {
    }
    TField &date, &amount, &inflow, &outflow, &balance, &payee, &memo, &category, &checknum,
        &filename;
};

void appendRow(TDataSet& ds, const RowFields& f, const TParsedTransaction& T)
{
    ds.Append();
    try {
        // No date (0) stays empty, as the list shows it, not 1899-12-30.
        if (T.Date() == 0)
            f.date.Clear();
        else
            f.date.SetAsDateTime(T.Date());
        f.amount.SetAsFloat(T.Amount());
        f.inflow.SetAsFloat(T.AmountIn());
        f.outflow.SetAsFloat(T.AmountOut());
        // A split part has no balance of its own: its cell stays blank, as in
        // the list, where a 0.00 would read as the account dropping to zero.
        if (T.SplitPart() && T.Balance() == 0)
            f.balance.Clear();
        else
            f.balance.SetAsFloat(T.Balance());
        f.payee.SetAsString(T.Payee());
        f.memo.SetAsString(T.Memo());
        f.category.SetAsString(T.RawCategory());
        f.checknum.SetAsString(T.CheckNum());
        f.filename.SetAsString(T.FileName());
    } catch (...) {
        // A half-filled row must not stay pending for the next append.
        ds.Cancel();
        throw;
    }
    ds.Post();
}

}  // namespace

void TTransactionPrinter::AddTransactions(TDataSet* aDataSet, const StatementList& aListView)
{
    if (!aDataSet) return;
    ControlsDisabled quiet(*aDataSet);
    aDataSet->Close();
    aDataSet->Open();
    FStatementFileName.clear();
    std::optional<RowFields> fields;
    for (int i = 0; i < aListView.count(); ++i) {
        const StatementItem& item = aListView.item(aListView.displayIndex(i));
        if (!item.checked || !item.transaction) continue;
        if (!fields) fields.emplace(*aDataSet);
        appendRow(*aDataSet, *fields, *item.transaction);
        if (FStatementFileName.isEmpty()) FStatementFileName = item.transaction->FileName();
    }
}

void TTransactionPrinter::AddTransaction(TDataSet* aDataSet, const TParsedTransaction& T)
{
    if (!aDataSet) return;
    appendRow(*aDataSet, RowFields(*aDataSet), T);
    if (FStatementFileName.isEmpty()) FStatementFileName = T.FileName();
}

void TTransactionPrinter::PDF(const QString& aFileName, const QString& aResourceName,
                              const QString& aTitle, TDataSet* aDataset)
{
    if (!aDataset) return;
    TDBDataset adapter;
    TPDFExport writer;
    TReport report;
    loadReport(report, adapter, aResourceName, aTitle, *aDataset, *this);
    ControlsDisabled quiet(*aDataset);
    writer.FileName = aFileName;
    writer.ShowDialog = false;
    // Our faces are substitutes ("Arial" is drawn with Liberation Sans): a
    // reader without them would pick other glyphs for the same ids, so the
    // report always carries its subset fonts.
    writer.EmbeddedFonts = true;
    PrepareAndExportReport(report, writer);
}

void TTransactionPrinter::Print(const QString& aResourceName, const QString& aTitle,
                                TDataSet* aDataset)
{
    if (!aDataset) return;
    TDBDataset adapter;
    // Only so that the preview's export menu offers it, with its dialog;
    // fonts embedded by default for the same reason as in PDF().
    TPDFExport writer;
    writer.EmbeddedFonts = true;
    TReport report;
    loadReport(report, adapter, aResourceName, aTitle, *aDataset, *this);
    const QString proposed = OutputFile.path();
    report.FileName = proposed.isEmpty() ? FStatementFileName : proposed;
    writer.DefaultPath = platform::extractFilePath(proposed);
    ControlsDisabled quiet(*aDataset);
    // The pages are counted now and laid out as the preview shows them.
    PrepareReportOnDemand(report);
    // Every page is ready: the work is over, and its progress goes before
    // the preview shows.
    const int pages = report.PreparedPages.Count();
    report.ReportProgress(TReportWork::Pages, pages, pages);
    // A print to a PDF file is written by the same writer, plainly: none of
    // the export dialog's choices (passwords, PDF/A) apply to a printout.
    TPDFExport toFile;
    toFile.EmbeddedFonts = true;
    TPreviewWindow window(report, &writer);
    window.PrintToFileFilter = &toFile;
    // Exports from the preview run with progress of their own, not with
    // that of the preview's making.
    report.OnProgress = nullptr;
    window.ExportProgress = ExportProgress;
    if (previewRunner())
        previewRunner()(window);
    else if (platform::QtUiServices::canShowWindows())
        window.ShowModal();
}

void TTransactionPrinter::frReport1GetValue(const QString& /*ParName*/, QVariant& /*ParValue*/) {}

TTransactionPrinter::PreviewRunner TTransactionPrinter::SetPreviewRunner(PreviewRunner runner)
{
    PreviewRunner previous = std::move(previewRunner());
    previewRunner() = std::move(runner);
    return previous;
}

}  // namespace ledgrove
