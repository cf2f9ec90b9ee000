// The main window on the offscreen platform: a generated statement loaded
// through the file box (Enter) until the list is laid out and painted, then
// the Source page opened and painted. Reported per size as load_ms and
// source_ms; the benchmark's time is both together.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

#include "app/main/main_window.h"
#include "app/presenter/parsed_file_presenter.h"
#include "app/presenter/statement_list_view.h"
#include "bench_statements.h"
#include "platform/format_settings.h"
#include "bench_main.h"
#include "statements/model/parsed_account.h"

namespace {

using namespace ledgrove;

void settle()
{
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void BM_WindowLoadAndSourcePage(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString ofx = bench::generateOfx(n);
    platform::ScopedFormatSettings fs(platform::FormatSettings::usEnglish());
    double loadMs = 0, sourceMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<TfmMain>(QStringList());
        window->show();
        settle();  // the first idle moment's file dialog answers "cancel"
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        window->edFileName->setText(ofx);
        window->edFileNameKeyPress();
        settle();
        window->lvImport->repaint();
        const qint64 load = timer.nsecsElapsed();

        timer.restart();
        window->pcMain->setCurrentWidget(window->tsFile);
        settle();
        window->tsFile->repaint();
        const qint64 source = timer.nsecsElapsed();

        state.PauseTiming();
        if (window->lvImport->model()->rowCount() != n)
            state.SkipWithError("unexpected transaction count");
        loadMs += load / 1e6;
        sourceMs += source / 1e6;
        window.reset();
        FreeParsedFilePresenter();
        resetParsedAccounts();
        state.ResumeTiming();
    }
    state.counters["load_ms"] = loadMs / double(state.iterations());
    state.counters["source_ms"] = sourceMs / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WindowLoadAndSourcePage)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // A private home: the window reads and may write its settings there.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return ledgrove::bench::runBenchmarks(argc, argv);
}
