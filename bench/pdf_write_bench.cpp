// Writing a generated 500-page statement report: page colour, frame, an
// outline entry and a link on every page.

#include <benchmark/benchmark.h>

#include <QBuffer>

#include "pdf/writer/pdf_export.h"
#include "report/export_driver.h"
#include "report/report.h"

namespace {

using namespace ledgrove;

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

}  // namespace

BENCHMARK_MAIN();
