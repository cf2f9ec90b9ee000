// Loading a generated statement through the presenter into the list models
// (no window), writing the transaction CSV, both together, and sorting the
// loaded list by a text and a money column.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include "app/dialogs/import_loading.h"
#include "app/main/csv_output.h"
#include "app/presenter/parsed_file_presenter.h"
#include "app/presenter/row_texts.h"
#include "app/presenter/statement_list_model.h"
#include "app/presenter/statement_sort_proxy.h"
#include "bench_statements.h"
#include "platform/format_settings.h"
#include "bench_main.h"
#include "statements/model/parsed_account.h"

namespace {

using namespace ledgrove;
using ledgrove::bench::generateOfx;
using ledgrove::bench::workDir;

// Each iteration builds fresh lists, loads the statement through the presenter from
// GetParsedFilePresenter and writes the CSV, and only that work is timed. The presenter is then
// freed and the parsed accounts reset, so the next iteration starts from the same state.
void BM_LoadAndWriteCsv(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // generateOfx writes the file once per size and reuses the path after that. It returns an
    // empty path if the write fails.
    const QString ofx = generateOfx(n);
    const QString csv = workDir().path() + QStringLiteral("/out.csv");
    platform::ScopedFormatSettings fs(platform::FormatSettings::usEnglish());
    for (auto _ : state) {
        StatementListModel transactions(ListKind::Transactions);
        StatementListModel categories(ListKind::Categories);
        StatementListModel memorized(ListKind::Memorized);
        TParsedFilePresenter& p = GetParsedFilePresenter();
        p.Init(&transactions, &categories, &memorized, {}, {});
        p.ShowFile(ofx, QString(), 0);
        // A short count means the load failed or was partial. break ends the run without writing
        // or timing anything more.
        if (transactions.count() != n) {
            state.SkipWithError("unexpected transaction count");
            break;
        }
        if (!SaveCSVFile(csv)) {
            state.SkipWithError("CSV not written");
            break;
        }
        // Emptying the lists ("Browse and Load", closing) is reported apart.
        state.PauseTiming();
        QElapsedTimer clearTimer;
        clearTimer.start();
        p.ClearListView(nullptr, 0);
        // This is overwritten on every iteration. With Iterations(1) it holds the single run's
        // time.
        state.counters["clear_ms"] = static_cast<double>(clearTimer.elapsed());
        FreeParsedFilePresenter();
        resetParsedAccounts();
        state.ResumeTiming();
    }
    // Example: one iteration of 100000 transactions reports 100000 items.
    state.SetItemsProcessed(state.iterations() * n);
    // The size is that of the file the last iteration wrote.
    state.counters["csv_bytes"] = static_cast<double>(QFile(csv).size());
}
BENCHMARK(BM_LoadAndWriteCsv)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The three lists and the presenter, loaded with one statement of `n`.
class LoadedLists {
public:
    // In-class initializers run before this body, so the three models already exist when Init
    // receives their addresses.
    explicit LoadedLists(const QString& ofx)
    {
        GetParsedFilePresenter().Init(&transactions, &categories, &memorized, {}, {});
        GetParsedFilePresenter().ShowFile(ofx, QString(), 0);
    }
    // Teardown runs in this order: clear the view, free the presenter, reset the parsed accounts.
    // BM_LoadAndWriteCsv uses the same order.
    ~LoadedLists()
    {
        GetParsedFilePresenter().ClearListView(nullptr, 0);
        FreeParsedFilePresenter();
        resetParsedAccounts();
    }
    StatementListModel transactions{ListKind::Transactions};
    StatementListModel categories{ListKind::Categories};
    StatementListModel memorized{ListKind::Memorized};
};

void BM_Load(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString ofx = generateOfx(n);
    platform::ScopedFormatSettings fs(platform::FormatSettings::usEnglish());
    for (auto _ : state) {
        // Allocating on the heap lets reset() move the teardown into the paused section.
        auto lists = std::make_unique<LoadedLists>(ofx);
        // The error is recorded, but the iteration still finishes and tears down.
        if (lists->transactions.count() != n) state.SkipWithError("unexpected transaction count");
        state.PauseTiming();
        lists.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Load)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteCsv(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString csv = workDir().path() + QStringLiteral("/only.csv");
    platform::ScopedFormatSettings fs(platform::FormatSettings::usEnglish());
    // The statement is loaded once, outside the loop, so only the CSV write is timed.
    LoadedLists lists(generateOfx(n));
    for (auto _ : state)
        if (!SaveCSVFile(csv)) state.SkipWithError("CSV not written");
    state.SetItemsProcessed(state.iterations() * n);
    // Bytes are the final file size multiplied by the iteration count.
    state.SetBytesProcessed(state.iterations() * QFile(csv).size());
}
BENCHMARK(BM_WriteCsv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A click on a column header: the proxy sorts every row.
void BM_SortByColumn(benchmark::State& state)
{
    // The size is fixed. The benchmark argument picks only the column.
    const int n = 100000;
    const int column = static_cast<int>(state.range(0));
    platform::ScopedFormatSettings fs(platform::FormatSettings::usEnglish());
    LoadedLists lists(generateOfx(n));
    for (auto _ : state) {
        // Building the proxy is not timed. Each iteration gets a new, unsorted proxy, so every
        // sort does the full work.
        state.PauseTiming();
        StatementSortProxy proxy(&lists.transactions);
        state.ResumeTiming();
        proxy.sort(column, Qt::DescendingOrder);
        // Reading the first mapped row makes the sort's result used.
        benchmark::DoNotOptimize(proxy.mapToSource(proxy.index(0, 0)).row());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SortByColumn)
    ->Arg(tcPayee)
    ->Arg(tcMemo)
    ->Arg(tcAmount)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // No display: the loading window is never created, events still run.
    QCoreApplication app(argc, argv);
    return ledgrove::bench::runBenchmarks(argc, argv);
}
