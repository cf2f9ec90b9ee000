// "Print" of a loaded statement list through the transaction printer, as the
// window runs it, on the offscreen platform: the report prepared and the
// preview shown with its first page painted (BM_PrintPreview), and every
// page printed from the preview to a PDF file through the printer
// (BM_PrintFromPreviewToPdfFile, to hold against BM_ConvertToPdf).
// peak_MB is the process's peak, the loaded list included (loaded_MB);
// held_MB is what stays resident once the preview is closed and the
// printer gone. Run one benchmark and size per process for a meaningful
// peak (--benchmark_filter).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QTemporaryDir>

#include "app/report/transaction_printer.h"
#include "bench_main.h"
#include "loaded_statement.h"
#include "platform/format_settings.h"
#include "report/preview_window.h"

namespace {

using namespace ledgrove;
using bench::kReportResource;
using bench::LoadedList;

// Runs Print once; `inPreview` runs while the preview is shown, and its
// time is the iteration's.
template <typename InPreview>
void runPrint(benchmark::State& state, LoadedList& list, InPreview inPreview, double& heldMb)
{
    const double before = bench::residentMb();
    QElapsedTimer timer;
    timer.start();
    double seconds = 0;
    {
        TTransactionPrinter printer;
        const auto previous = TTransactionPrinter::SetPreviewRunner([&](TPreviewWindow& window) {
            inPreview(window, timer);
            seconds = double(timer.nsecsElapsed()) / 1e9;
        });
        TDataSet* dataset = printer.GetDataset();
        printer.AddTransactions(dataset, list.transactions);
        printer.Print(kReportResource, QString(), dataset);
        TTransactionPrinter::SetPreviewRunner(previous);
    }
    QApplication::processEvents();
    heldMb = bench::residentMb() - before;
    state.SetIterationTime(seconds);
}

void BM_PrintPreview(benchmark::State& state)
{
    platform::ScopedFormatSettings fs(platform::FormatSettings::usEnglish());
    LoadedList list(static_cast<int>(state.range(0)));
    if (!list.ready(state)) return;
    const double loadedMb = bench::peakResidentMb();
    double heldMb = 0;
    int pages = 0;
    for (auto _ : state) {
        runPrint(
            state, list,
            [&](TPreviewWindow& window, QElapsedTimer&) {
                window.show();
                QApplication::processEvents();
                window.repaint();
                pages = window.PageCount();
            },
            heldMb);
    }
    state.counters["pages"] = pages;
    state.counters["loaded_MB"] = loadedMb;
    state.counters["peak_MB"] = bench::peakResidentMb();
    state.counters["held_MB"] = heldMb;
}
BENCHMARK(BM_PrintPreview)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5);

// The time is that of printing every page from the shown preview to a PDF
// file; making the preview is not counted.
void BM_PrintFromPreviewToPdfFile(benchmark::State& state)
{
    platform::ScopedFormatSettings fs(platform::FormatSettings::usEnglish());
    LoadedList list(static_cast<int>(state.range(0)));
    if (!list.ready(state)) return;
    QTemporaryDir dir;
    const QString pdfPath = dir.filePath(QStringLiteral("printed.pdf"));
    double heldMb = 0;
    for (auto _ : state) {
        runPrint(
            state, list,
            [&](TPreviewWindow& window, QElapsedTimer& timer) {
                window.show();
                QApplication::processEvents();
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdfPath);
                timer.restart();
                if (!window.PrintTo(printer)) state.SkipWithError("printing failed");
            },
            heldMb);
    }
    state.counters["pdf_bytes"] = double(QFile(pdfPath).size());
    state.counters["peak_MB"] = bench::peakResidentMb();
}
BENCHMARK(BM_PrintFromPreviewToPdfFile)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return ledgrove::bench::runBenchmarks(argc, argv);
}
