#include "app/report/transaction_printer.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>

#include "app/presenter/statement_list.h"
#include "pdf/writer/pdf_export.h"
#include "report/export_driver.h"
#include "platform/ui_services.h"
#include "report/preview_window.h"
#include "report/report.h"
#include "report/report_dataset.h"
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

TTransactionPrinter::~TTransactionPrinter() = default;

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

void TTransactionPrinter::AddTransactions(TDataSet* aDataSet, const StatementList& aListView)
{
    if (!aDataSet) return;
    ControlsDisabled quiet(*aDataSet);
    aDataSet->Close();
    aDataSet->Open();
    FStatementFileName.clear();
    for (int i = 0; i < aListView.count(); ++i) {
        const StatementItem& item = aListView.item(aListView.displayIndex(i));
        if (item.checked && item.transaction) AddTransaction(aDataSet, *item.transaction);
    }
}

void TTransactionPrinter::AddTransaction(TDataSet* aDataSet, const TParsedTransaction& T)
{
    if (!aDataSet) return;
    aDataSet->Append();
    try {
        // No date (0) stays empty, as the list shows it, not 1899-12-30.
        TField& date = aDataSet->FieldByName(QStringLiteral("tdate"));
        if (T.Date() == 0)
            date.Clear();
        else
            date.SetAsDateTime(T.Date());
        aDataSet->FieldByName(QStringLiteral("amount")).SetAsFloat(T.Amount());
        aDataSet->FieldByName(QStringLiteral("inflow")).SetAsFloat(T.AmountIn());
        aDataSet->FieldByName(QStringLiteral("outflow")).SetAsFloat(T.AmountOut());
        aDataSet->FieldByName(QStringLiteral("balance")).SetAsFloat(T.Balance());
        aDataSet->FieldByName(QStringLiteral("payee")).SetAsString(T.Payee());
        aDataSet->FieldByName(QStringLiteral("memo")).SetAsString(T.Memo());
        aDataSet->FieldByName(QStringLiteral("category")).SetAsString(T.RawCategory());
        aDataSet->FieldByName(QStringLiteral("checknum")).SetAsString(T.CheckNum());
        aDataSet->FieldByName(QStringLiteral("filename")).SetAsString(T.FileName());
    } catch (...) {
        // A half-filled row must not stay pending for the next append.
        aDataSet->Cancel();
        throw;
    }
    aDataSet->Post();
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
    report.FileName = FStatementFileName;
    ControlsDisabled quiet(*aDataset);
    report.PrepareReport();
    TPreviewWindow window(report, {&writer});
    // Stopped while its pages were painted: nothing to show.
    if (window.Cancelled()) throw TReportCancelled();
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
