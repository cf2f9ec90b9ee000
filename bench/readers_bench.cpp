// Reading generated statements of 10k and 100k transactions: OFX in SGML
// form, OFX in XML form, and QIF.

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <malloc.h>
#include <memory>
#include <vector>

#include "statements/model/parsed_account.h"
#include "statements/model/security_registry.h"
#include "statements/readers/reader_dispatcher.h"

namespace {

using namespace ledgrove;

// OfxSgmlManyStatements is the SGML form split into statements of kPerStatement transactions each.
enum Shape { OfxSgml, OfxXml, Qif, OfxSgmlManyStatements };

// Transactions per statement in the many-statements shape, so that the
// model's per-account costs stay small and the reader's own cost shows.
constexpr int kPerStatement = 100;

// Days run 1..28 and the month advances every 28 transactions, so every date is valid. Example: i
// = 30 gives day 3, month 2, "20230203120000.000[-5:EST]".
QString ofxDate(int i)
{
    const int day = i % 28 + 1;
    const int month = (i / 28) % 12 + 1;
    return QStringLiteral("2023%1%2120000.000[-5:EST]")
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

// Returns the statement as lines and sets bytes to its UTF-8 size as a file.
QStringList generate(Shape shape, int n, qint64& bytes)
{
    QStringList lines;
    const bool xml = shape == OfxXml;
    const bool many = shape == OfxSgmlManyStatements;
    // In SGML an element is left unclosed. In XML its closing tag is added on the same line.
    auto el = [&](const char* tag, const QString& value) {
        QString s = QStringLiteral("<%1>%2").arg(QLatin1String(tag), value);
        if (xml) s += QStringLiteral("</%1>").arg(QLatin1String(tag));
        lines << s;
    };
    if (shape == Qif) {
        lines << "!Type:Bank";
        for (int i = 0; i < n; ++i) {
            // One record per transaction: date, amount, number, payee, memo and category, ended by
            // "^". Example: i = 5 gives "T-6.05".
            lines
                << QStringLiteral("D%1/%2/2023").arg((i / 28) % 12 + 1).arg(i % 28 + 1)
                << QStringLiteral("T-%1.%2").arg(i % 900 + 1).arg(i % 100, 2, 10, QLatin1Char('0'))
                << QStringLiteral("N%1").arg(1000 + i) << QStringLiteral("PPayee number %1").arg(i)
                << QStringLiteral("MMemo text for transaction %1").arg(i) << "LGroceries"
                << "^";
        }
    } else {
        if (xml)
            lines << "<?xml version=\"1.0\"?>"
                  << "<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>";
        else
            lines << "OFXHEADER:100"
                  << "DATA:OFXSGML"
                  << "VERSION:102"
                  << "";
        lines << "<OFX>"
              << "<BANKMSGSRSV1>"
              << "<STMTTRNRS>"
              << "<STMTRS>";
        el("CURDEF", "USD");
        lines << "<BANKACCTFROM>";
        el("BANKID", "121000248");
        el("ACCTID", "1234567890");
        el("ACCTTYPE", "CHECKING");
        lines << "</BANKACCTFROM>"
              << "<BANKTRANLIST>";
        for (int i = 0; i < n; ++i) {
            // Every 100 transactions the current statement is closed and a new one opened. For
            // example, n = 10000 gives 100 statements. The new statements carry no CURDEF or
            // BANKACCTFROM.
            if (many && i > 0 && i % kPerStatement == 0) {
                lines << "</BANKTRANLIST>"
                      << "</STMTRS>"
                      << "<STMTRS>"
                      << "<BANKTRANLIST>";
            }
            lines << "<STMTTRN>";
            el("TRNTYPE", "DEBIT");
            el("DTPOSTED", ofxDate(i));
            el("TRNAMT",
               QStringLiteral("-%1.%2").arg(i % 900 + 1).arg(i % 100, 2, 10, QLatin1Char('0')));
            // Example: i = 7 gives "202300000007", unique for each transaction.
            el("FITID", QStringLiteral("2023%1").arg(i, 8, 10, QLatin1Char('0')));
            el("CHECKNUM", QString::number(1000 + i));
            el("NAME", QStringLiteral("Payee number %1").arg(i));
            el("MEMO", QStringLiteral("Memo text for transaction %1").arg(i));
            lines << "</STMTTRN>";
        }
        lines << "</BANKTRANLIST>"
              << "<LEDGERBAL>";
        el("BALAMT", "12345.67");
        lines << "</LEDGERBAL>"
              << "</STMTRS>"
              << "</STMTTRNRS>"
              << "</BANKMSGSRSV1>"
              << "</OFX>";
    }
    bytes = 0;
    // Each line counts its UTF-8 length plus 2, as for a CRLF line end. The text is never written
    // to disk.
    for (const QString& l : lines) bytes += l.toUtf8().size() + 2;
    return lines;
}

// The input is generated once per size. Each iteration parses the same lines from memory.
void readStatement(benchmark::State& state, Shape shape)
{
    const int n = static_cast<int>(state.range(0));
    qint64 bytes = 0;
    const QStringList lines = generate(shape, n, bytes);
    // QIF gets a .qif name. All OFX shapes share bench.ofx.
    const QString name = shape == Qif ? QStringLiteral("bench.qif") : QStringLiteral("bench.ofx");
    for (auto _ : state) {
        std::vector<std::unique_ptr<TParsedTransaction>> kept;
        kept.reserve(size_t(n));
        // The first callback returns true on every call. The second moves each transaction into
        // kept, so the transactions stay alive until the paused cleanup.
        const int got = ParseStatementStrings(
            lines, name, [](std::int32_t, std::int32_t) { return true; },
            [&](std::unique_ptr<TParsedTransaction> t) { kept.push_back(std::move(t)); }, {}, {},
            {}, QStringLiteral("m/d/y"), QString());
        if (got != n) state.SkipWithError("wrong transaction count");
        state.PauseTiming();
        // Freeing transactions and resetting accounts is not timed, so only parsing counts.
        kept.clear();
        resetParsedAccounts();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * n);
    // The size is in decimal megabytes.
    state.counters["file_MB"] = double(bytes) / 1e6;
}

void BM_OfxSgml(benchmark::State& s)
{
    readStatement(s, OfxSgml);
}
void BM_OfxXml(benchmark::State& s)
{
    readStatement(s, OfxXml);
}
void BM_Qif(benchmark::State& s)
{
    readStatement(s, Qif);
}
void BM_OfxSgmlManyStatements(benchmark::State& s)
{
    readStatement(s, OfxSgmlManyStatements);
}

BENCHMARK(BM_OfxSgml)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OfxXml)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qif)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OfxSgmlManyStatements)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

// Without a QCoreApplication and without runBenchmarks, messages go wherever the default services
// send them.
int main(int argc, char** argv)
{
    // Keep freed memory in the process between iterations: otherwise the C
    // library hands it back and every iteration pays the kernel for zeroing
    // fresh pages, which measures the machine rather than the readers (and
    // penalises code that frees cleanly).
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // With this threshold, allocations under 32 MiB come from the heap rather than separate
    // mappings, so freed blocks stay with the process.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv);
    // A mistyped flag exits with 1 instead of running every benchmark.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
