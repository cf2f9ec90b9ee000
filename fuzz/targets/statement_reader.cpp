/*
 * Fuzzes the statement readers. The first byte picks a file name, and so a reader by its
 * extension; the second picks a date order and a progress step that cancels; the rest is decoded
 * as legacy text into lines for ParseStatementStrings. The callbacks check the order of calls:
 * progress mode 0 first, mode 2 once and last, and every transaction, category and memorized
 * transaction delivered between them with finite date and amounts. Categories and memorized
 * transactions must not come when the name selects the OFX reader. Afterwards the accounts and the
 * security registry are reset.
 */
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "platform/format_settings.h"
#include "platform/legacy_text.h"
#include "platform/text.h"
#include "statements/model/parsed_account.h"
#include "statements/model/security_registry.h"
#include "statements/readers/reader_dispatcher.h"
#include "statements/text/date_helper.h"

namespace ledgrove::fuzz {

namespace {

// One name per extension family, and one without extension.
constexpr const char* kNames[] = {"s.ofx", "s.qfx", "s.ofc", "s.qbo",
                                  "s.aso", "s.qif", "s.qmtf", "statement"};
constexpr const char* kOrders[] = {"m/d/y", "d/m/y", "y/m/d"};

bool finiteTransaction(const TParsedTransaction& t)
{
    return std::isfinite(t.Date()) && std::isfinite(t.AmountIn()) && std::isfinite(t.AmountOut());
}

}  // namespace

int fuzzStatementReader(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    // Set once per process, so every run parses numbers and dates under the same format settings.
    static const bool pinned = [] {
        platform::setFormatSettings(platform::FormatSettings::usEnglish());
        return true;
    }();
    (void)pinned;
    const QString name = QString::fromLatin1(kNames[data[0] % std::size(kNames)]);
    const QString order = QString::fromLatin1(kOrders[data[1] % std::size(kOrders)]);
    // Dividing by 3 before taking % 8 gives bits apart from the order choice: byte 10 picks order
    // 10 % 3 = 1 ("d/m/y") and cancels at 10 / 3 % 8 = 3, the third progress step. With 0 it never
    // cancels, since steps is at least 1 once incremented.
    const int cancelAt = data[1] / 3 % 8;  // 0: never
    const bool ofx = StatementReaderFor(name) == StatementReaderKind::Ofx;
    const QStringList lines = platform::splitLines(platform::decodeLegacyText(
        QByteArray(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2))));
    // Cleared before each parse, so one input's run does not feed date state into the next.
    resetDateState();

    std::vector<std::unique_ptr<TParsedTransaction>> items;
    std::vector<std::unique_ptr<TParsedCategory>> categories;
    int progressCalls = 0;
    int steps = 0;
    bool ended = false;
    // Mode 0 first, mode 2 once and last; nothing is handed over outside them.
    const auto load = [&](std::int32_t mode, std::int32_t) {
        FUZZ_CHECK(!ended);
        // Only the first call may be mode 0, and it must be.
        FUZZ_CHECK((progressCalls == 0) == (mode == 0));
        ++progressCalls;
        if (mode == 2) ended = true;
        // Returning false cancels; only a mode 1 step, the cancelAt-th one, ever does.
        return mode != 1 || ++steps != cancelAt;
    };
    const auto view = [&](std::unique_ptr<TParsedTransaction> t) {
        FUZZ_CHECK(progressCalls > 0 && !ended);
        FUZZ_CHECK(t && t->Account() != nullptr);
        FUZZ_CHECK(finiteTransaction(*t));
        for (const TParsedTransaction* part : t->Split()) FUZZ_CHECK(finiteTransaction(*part));
        items.push_back(std::move(t));
    };
    const auto category = [&](std::unique_ptr<TParsedCategory> c) {
        FUZZ_CHECK(!ofx && progressCalls > 0 && !ended);
        categories.push_back(std::move(c));
    };
    const auto memorized = [&](std::unique_ptr<TParsedTransaction> t) {
        FUZZ_CHECK(!ofx && progressCalls > 0 && !ended);
        FUZZ_CHECK(t && finiteTransaction(*t));
        items.push_back(std::move(t));
    };
    const std::int32_t kept = ParseStatementStrings(lines, name, load, view, category, memorized,
                                                    {}, order, QStringLiteral("USD"));
    FUZZ_CHECK(ended);
    // kept is only required to be non-negative.
    FUZZ_CHECK(kept >= 0);

    // Transactions leave their accounts when freed, so they go first.
    items.clear();
    categories.clear();
    resetParsedAccounts();
    resetSecurityRegistry();
    return 0;
}

}  // namespace ledgrove::fuzz
