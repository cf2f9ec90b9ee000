// Writing a generated 500-page statement report (page colour, frame, an
// outline entry and a link on every page), and Convert to PDF of a loaded
// statement list, split into preparing the report and writing the file.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include "app/report/transaction_printer.h"
#include "bench_main.h"
#include "loaded_statement.h"
#include "pdf/writer/pdf_export.h"
#include "platform/format_settings.h"
#include "report/export_driver.h"
#include "report/report.h"
#include "report/report_dataset.h"

namespace {

using namespace ledgrove;
using bench::kReportResource;
using bench::LoadedList;
using bench::peakResidentMb;

std::unique_ptr<TReport> generateReport(int pageCount)
{
    auto report = std::make_unique<TReport>();
    report->Name = QStringLiteral("Statement");
    TPreparedPages& pages = report->PreparedPages;
    for (int p = 0; p < pageCount; ++p) {
        auto page = std::make_unique<TPreparedPage>();
        page->SetPaperSize(215.9, 279.4);
        page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = 10;
        page->Color = rgbColor(250, 250, 240);
        page->Frame.Typ = ftAll;
        page->Frame.setColor(rgbColor(0, 0, 128));
        page->Frame.setWidth(2);
        auto band = std::make_unique<TBand>();
        band->Height = 40;
        auto memo = std::make_unique<TMemoView>();
        memo->Width = 300;
        memo->Height = 20;
        memo->Memo << QStringLiteral("Page %1").arg(p + 1);
        memo->URL = QStringLiteral("https://www.example.com/statement?page=%1").arg(p + 1);
        band->Add(std::move(memo));
        page->AddBand(std::move(band));
        pages.AddPage(std::move(page));
        pages.Outline.AddItem(QStringLiteral("Page %1").arg(p + 1), p, 0);
    }
    return report;
}

void BM_PdfWrite500Pages(benchmark::State& state)
{
    constexpr int kPages = 500;
    auto report = generateReport(kPages);
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        TPDFExport filter;
        filter.ShowDialog = false;
        filter.Outline = true;
        filter.Stream = &buffer;
        ExportReport(*report, filter);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["pages_per_second"] = benchmark::Counter(
        double(kPages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PdfWrite500Pages)->Unit(benchmark::kMillisecond);

// Convert to PDF from a loaded list to a closed file, as the window runs it
// through the transaction printer. peak_MB is the process's peak, the list
// included (loaded_MB). Run one benchmark and size per process for a
// meaningful peak (--benchmark_filter).
void BM_ConvertToPdf(benchmark::State& state)
{
    platform::ScopedFormatSettings fs(platform::FormatSettings::usEnglish());
    LoadedList list(static_cast<int>(state.range(0)));
    if (!list.ready(state)) return;
    const double loadedMb = peakResidentMb();
    const QString pdfPath = bench::workDir().path() + QStringLiteral("/out.pdf");
    for (auto _ : state) {
        TTransactionPrinter printer;
        TDataSet* dataset = printer.GetDataset();
        printer.AddTransactions(dataset, list.transactions);
        printer.PDF(pdfPath, kReportResource, QString(), dataset);
    }
    state.counters["loaded_MB"] = loadedMb;
    state.counters["peak_MB"] = peakResidentMb();
    state.counters["pdf_bytes"] = double(QFile(pdfPath).size());
}
BENCHMARK(BM_ConvertToPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same report in two steps timed apart, with every page kept in memory
// as the preview keeps them: filling the table and preparing the pages
// (prepare_ms), then writing and closing the file (write_ms).
void BM_PrepareThenWritePdf(benchmark::State& state)
{
    platform::ScopedFormatSettings fs(platform::FormatSettings::usEnglish());
    LoadedList list(static_cast<int>(state.range(0)));
    if (!list.ready(state)) return;
    const double loadedMb = peakResidentMb();
    const QString pdfPath = bench::workDir().path() + QStringLiteral("/out.pdf");
    double prepareMs = 0, writeMs = 0;
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TTransactionPrinter printer;
        TDataSet* dataset = printer.GetDataset();
        printer.AddTransactions(dataset, list.transactions);
        TDBDataset adapter;
        adapter.UserName = QStringLiteral("ReportDB");
        adapter.DataSet = dataset;
        TReport report;
        report.LoadFromResource(kReportResource);
        report.AddDataSet(&adapter);
        report.PrepareReport();
        pages = report.PreparedPages.Count();
        prepareMs += double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        TPDFExport writer;
        writer.FileName = pdfPath;
        writer.ShowDialog = false;
        writer.EmbeddedFonts = true;
        report.Export(writer);
        writeMs += double(timer.nsecsElapsed()) / 1e6;
    }
    const double runs = double(state.iterations());
    state.counters["prepare_ms"] = prepareMs / runs;
    state.counters["write_ms"] = writeMs / runs;
    state.counters["pages"] = pages;
    state.counters["loaded_MB"] = loadedMb;
    state.counters["peak_MB"] = peakResidentMb();
}
BENCHMARK(BM_PrepareThenWritePdf)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // No display: the loading window is never created.
    QCoreApplication app(argc, argv);
    return ledgrove::bench::runBenchmarks(argc, argv);
}
