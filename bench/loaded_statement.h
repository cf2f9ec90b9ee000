#pragma once

// A generated statement loaded into the transaction list as the window
// loads it, and the process's memory figures, for the report benchmarks.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
#include <QString>

#include "app/presenter/parsed_file_presenter.h"
#include "app/presenter/statement_list_model.h"
#include "bench_statements.h"
#include "statements/model/parsed_account.h"

namespace ledgrove::bench {

inline const QString kReportResource = QStringLiteral("REP_PARSED_TRANSACTIONS");

// The process's peak resident memory so far.
inline double peakResidentMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The process's resident memory now.
inline double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2) return 0;
    return fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A generated statement of `n` transactions loaded into the list.
class LoadedList {
public:
    explicit LoadedList(int n) : n_(n), presenter_(GetParsedFilePresenter())
    {
        presenter_.Init(&transactions, &categories_, &memorized_, {}, {});
        presenter_.ShowFile(generateOfx(n), QString(), 0);
    }
    // Whether every transaction was loaded; the benchmark fails otherwise.
    bool ready(benchmark::State& state) const
    {
        if (transactions.count() == n_) return true;
        state.SkipWithError("unexpected transaction count");
        return false;
    }
    ~LoadedList()
    {
        presenter_.ClearListView(nullptr, 0);
        FreeParsedFilePresenter();
        resetParsedAccounts();
    }
    LoadedList(const LoadedList&) = delete;
    LoadedList& operator=(const LoadedList&) = delete;

    StatementListModel transactions{ListKind::Transactions};

private:
    int n_;
    StatementListModel categories_{ListKind::Categories};
    StatementListModel memorized_{ListKind::Memorized};
    TParsedFilePresenter& presenter_;
};

}  // namespace ledgrove::bench
