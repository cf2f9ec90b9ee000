/*
 * Fuzz target for the date and amount text helpers. The first byte picks the format settings, date
 * order, year value and keep-text flag, and the remaining bytes become UTF-8 text. The text goes
 * through the date helpers and both amount parsers. FUZZ_CHECK aborts if a result is not finite,
 * if a failed conversion does not leave 0, or if the located month disagrees with HasMonth.
 */
#include <QLocale>
#include <QString>
#include <cmath>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "platform/format_settings.h"
#include "statements/text/amount_parsing.h"
#include "statements/text/date_helper.h"

namespace ledgrove::fuzz {

namespace {

// An empty order stands for the preferred one.
constexpr const char* kOrders[] = {"m/d/y", "d/m/y", "y/m/d", ""};
constexpr std::int32_t kYears[] = {0, 2024, -1};

}  // namespace

int fuzzDateAmount(const std::uint8_t* data, std::size_t size)
{
    // An empty input has no selector byte, so there is nothing to run.
    if (size < 1) return 0;
    static const platform::FormatSettings dot = platform::FormatSettings::usEnglish();
    static const platform::FormatSettings comma =
        platform::FormatSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany));
    // Example: pick 0xC5 (197) has bit 0x80 set, so comma settings; 197 % 4 = 1 gives "d/m/y"; 197
    // / 4 = 49 and 49 % 3 = 1 gives year 2024; bit 0x40 set makes keepText true.
    const std::uint8_t pick = data[0];
    platform::setFormatSettings(pick & 0x80 ? comma : dot);
    resetDateState();
    const QString order = QString::fromLatin1(kOrders[pick % 4]);
    const std::int32_t year = kYears[(pick / 4) % 3];
    const bool keepText = pick & 0x40;
    // The text starts after the selector byte and may be empty.
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    // "Not converted" always leaves date 0.
    platform::DateTime date = 12345.5;
    if (!TDateHelper::ConvertDate(s, date, order, year)) FUZZ_CHECK(date == 0);
    FUZZ_CHECK(std::isfinite(date));
    date = 12345.5;
    if (!TDateHelper::ConvertDate(s, date, year)) FUZZ_CHECK(date == 0);
    FUZZ_CHECK(std::isfinite(date));
    // Results not checked here are run only to catch crashes and aborts.
    TDateHelper::IsDate(s);
    const std::int32_t month = TDateHelper::LocateMonth(s);
    FUZZ_CHECK(month >= 0 && month <= 12);
    FUZZ_CHECK(TDateHelper::HasMonth(s) == (month > 0));
    TDateHelper::MonthToEnglish(s);
    platform::DateTime d1 = 1;
    platform::DateTime d2 = 1;
    TDateHelper::FindDate(s, d1);
    FUZZ_CHECK(std::isfinite(d1));
    TDateHelper::FindDateRange(s, d1, d2);
    FUZZ_CHECK(std::isfinite(d1) && std::isfinite(d2));

    // No infinity or NaN; a failure is 0.
    double value = 42;
    if (TryStrToAmount(s, value, keepText))
        FUZZ_CHECK(std::isfinite(value) && value <= 999999999999.99);
    else
        FUZZ_CHECK(value == 0);
    FUZZ_CHECK(std::isfinite(StrToAmount(s)));
    return 0;
}

}  // namespace ledgrove::fuzz
