// Loading a generated statement through the presenter into the list model
// (no window) and writing the transaction CSV.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "app/dialogs/import_loading.h"
#include "app/main/csv_output.h"
#include "app/presenter/parsed_file_presenter.h"
#include "app/presenter/statement_list_model.h"
#include "platform/format_settings.h"
#include "platform/ui_services.h"
#include "statements/model/parsed_account.h"

namespace {

using namespace ledgrove;

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// An OFX 2 bank statement with `n` transactions.
QString generateOfx(int n)
{
    const QString path = workDir().path() + QStringLiteral("/bench_%1.ofx").arg(n);
    if (QFile::exists(path)) return path;
    QByteArray out;
    out.reserve(n * 260 + 1024);
    out +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\"?>\n"
        "<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1</TRNUID><STMTRS><CURDEF>USD</CURDEF>\n"
        "<BANKACCTFROM><BANKID>121000248</BANKID><ACCTID>1234567</ACCTID>"
        "<ACCTTYPE>CHECKING</ACCTTYPE></BANKACCTFROM>\n<BANKTRANLIST>\n";
    for (int i = 0; i < n; ++i) {
        const int day = 1 + i % 28, month = 1 + (i / 28) % 12;
        const bool credit = i % 7 == 0;
        out += "<STMTTRN><TRNTYPE>";
        out += credit ? "CREDIT" : "DEBIT";
        out += "</TRNTYPE><DTPOSTED>2023";
        out += QByteArray::number(month).rightJustified(2, '0');
        out += QByteArray::number(day).rightJustified(2, '0');
        out += "</DTPOSTED><TRNAMT>";
        if (!credit) out += '-';
        out += QByteArray::number(1 + i % 997) + '.' + QByteArray::number(10 + i % 89);
        out += "</TRNAMT><FITID>F" + QByteArray::number(i) + "</FITID>";
        if (i % 5 == 0) out += "<CHECKNUM>" + QByteArray::number(100000 + i) + "</CHECKNUM>";
        out += "<NAME>Payee " + QByteArray::number(i % 1500) + ", Store</NAME>";
        out += "<MEMO>Purchase number " + QByteArray::number(i) + "</MEMO></STMTTRN>\n";
    }
    out +=
        "</BANKTRANLIST><LEDGERBAL><BALAMT>1000.00</BALAMT><DTASOF>20231231</DTASOF>"
        "</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size()) return QString();
    return path;
}

void BM_LoadAndWriteCsv(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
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
        state.counters["clear_ms"] = static_cast<double>(clearTimer.elapsed());
        FreeParsedFilePresenter();
        resetParsedAccounts();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["csv_bytes"] = static_cast<double>(QFile(csv).size());
}
BENCHMARK(BM_LoadAndWriteCsv)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // No display: the loading window is never created, events still run.
    QCoreApplication app(argc, argv);
    ledgrove::platform::setUiServices(std::make_unique<ledgrove::platform::RecordingUiServices>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
