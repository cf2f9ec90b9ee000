/*
 * Converts between calendar dates, times and the day-count double, and parses short date text.
 * Every decoder goes through split, which turns the double into whole days and milliseconds into
 * the day, so values before the epoch decode with the time counted forward; fromYmd builds such
 * values by subtracting the time. Dates pass through QDate's Julian day numbers, offset by the
 * epoch. tryStrToDate takes the number order from the settings' short date format and completes
 * short years from today's year, so its result depends on the installed clock.
 */
#include "platform/dates.h"

#include <QDate>
#include <cmath>

#include "platform/clock.h"
#include "platform/error.h"
#include "platform/format_settings.h"
#include "platform/picture_format.h"

namespace ledgrove::platform {

namespace {

// Julian day number of 1899-12-30, day 0 of the day count.
constexpr qint64 kEpochJulianDay = 2415019;
constexpr double kMsPerDay = 86400000.0;

// Whole days and milliseconds of the time of day. Days before the epoch are
// negative, with the time of day still counted forwards (-1.25 is
// 1899-12-29 06:00), so the fraction means the time of day on either side of
// the epoch.
void split(DateTime d, qint64& days, qint64& ms)
{
    // NaN and infinities decode as day 0.
    if (!std::isfinite(d)) d = 0;
    days = qint64(std::trunc(d));
    ms = qint64(std::llround(std::fabs(d - std::trunc(d)) * kMsPerDay));
    // A fraction within half a millisecond of a whole day rounds to 86400000 and is held at
    // 23:59:59.999 instead of reaching the next day.
    if (ms >= qint64(kMsPerDay)) ms = qint64(kMsPerDay) - 1;
}

}  // namespace

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return (month == 2 && isLeapYear(year)) ? 29 : days[month - 1];
}

bool isValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

std::optional<DateTime> tryEncodeDate(int year, int month, int day)
{
    if (!isValidDate(year, month, day)) return std::nullopt;
    // Example: 1900-01-01 is Julian day 2415021, so it encodes as day 2.
    return DateTime(QDate(year, month, day).toJulianDay() - kEpochJulianDay);
}

DateTime encodeDate(int year, int month, int day)
{
    if (auto d = tryEncodeDate(year, month, day)) return *d;
    throw Error(QStringLiteral("Invalid date: %1-%2-%3").arg(year).arg(month).arg(day));
}

std::optional<DateTime> tryEncodeTime(int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        msec < 0 || msec > 999)
        return std::nullopt;
    // Example: 12:00:00.000 gives 43200000 / 86400000 = 0.5.
    return ((hour * 3600.0 + minute * 60.0 + second) * 1000.0 + msec) / kMsPerDay;
}

DateTime encodeTime(int hour, int minute, int second, int msec)
{
    if (auto t = tryEncodeTime(hour, minute, second, msec)) return *t;
    throw Error(
        QStringLiteral("Invalid time: %1:%2:%3.%4").arg(hour).arg(minute).arg(second).arg(msec));
}

DateParts decodeDate(DateTime d)
{
    qint64 days = 0;
    qint64 ms = 0;
    split(d, days, ms);
    const QDate date = QDate::fromJulianDay(days + kEpochJulianDay);
    if (!date.isValid()) return DateParts{};
    // One calendar conversion for all three parts.
    DateParts parts;
    date.getDate(&parts.year, &parts.month, &parts.day);
    return parts;
}

TimeParts decodeTime(DateTime d)
{
    qint64 days = 0;
    qint64 ms = 0;
    split(d, days, ms);
    TimeParts t;
    t.hour = int(ms / 3600000);
    t.minute = int(ms / 60000 % 60);
    t.second = int(ms / 1000 % 60);
    t.msec = int(ms % 1000);
    return t;
}

int dayOfWeek(DateTime d)
{
    qint64 days = 0;
    qint64 ms = 0;
    // C++ % keeps the sign, so +7 lifts negative remainders and +6 puts day 0 on Saturday: day 0
    // gives 7, day 1 gives 1 (Sunday), day -1 gives 6.
    split(d, days, ms);
    // Day 0 was a Saturday.
    return int(((days % 7) + 7 + 6) % 7) + 1;
}

DateTime dateOf(DateTime d)
{
    // Truncation toward zero keeps the day for negative values too, as split reads them: -1.25
    // becomes -1.
    return std::trunc(d);
}

DateTime fromYmd(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const DateTime date = encodeDate(year, month, day);
    const DateTime time = encodeTime(hour, minute, second, msec);
    // Before the epoch the time is subtracted, so 1899-12-29 06:00 is -1 - 0.25 = -1.25, the form
    // split expects.
    return date < 0 ? date - time : date + time;
}

QString dateToStr(DateTime d, const FormatSettings& fs)
{
    return formatDateTime(fs.shortDateFormat, d, fs);
}

QString dateToStr(DateTime d)
{
    return dateToStr(d, formatSettings());
}

std::optional<DateTime> tryStrToDate(const QString& s, const FormatSettings& fs)
{
    // Up to three numbers separated by one separator each.
    const QString t = s.trimmed();
    int numbers[3] = {0, 0, 0};
    int lengths[3] = {0, 0, 0};
    int count = 0;
    qsizetype i = 0;
    while (true) {
        // A fourth number, or any separator after the third, ends the parse here.
        if (count == 3) return std::nullopt;
        const qsizetype b = i;
        qint64 v = 0;
        while (i < t.size() && t[i].unicode() >= u'0' && t[i].unicode() <= u'9') {
            v = v * 10 + (t[i].unicode() - u'0');
            // Each number is capped at 99999, so the int never overflows.
            if (v > 99999) return std::nullopt;
            ++i;
        }
        // Empty text, a leading, doubled or trailing separator all leave no digits here.
        if (i == b) return std::nullopt;
        numbers[count] = int(v);
        lengths[count] = int(i - b);
        ++count;
        if (i == t.size()) break;
        const QChar sep = t[i];
        if (sep != u'/' && sep != u'-' && sep != u'.' && sep != fs.dateSeparator)
            return std::nullopt;
        ++i;
    }
    if (count < 2) return std::nullopt;
    // The order comes from the first letter of the short date picture.
    const QChar first =
        fs.shortDateFormat.isEmpty() ? QChar(u'M') : fs.shortDateFormat[0].toUpper();
    int year = 0;
    int month = 0;
    int day = 0;
    int yearLength = 4;
    if (count == 2) {
        // With two numbers the current year is used; yearLength stays 4, so the window below is
        // skipped.
        year = decodeDate(today()).year;
        if (first == u'D') {
            day = numbers[0];
            month = numbers[1];
        } else {
            month = numbers[0];
            day = numbers[1];
        }
    } else if (first == u'D') {
        day = numbers[0];
        month = numbers[1];
        year = numbers[2];
        yearLength = lengths[2];
    } else if (first == u'Y') {
        year = numbers[0];
        month = numbers[1];
        day = numbers[2];
        yearLength = lengths[0];
    } else {
        month = numbers[0];
        day = numbers[1];
        year = numbers[2];
        yearLength = lengths[2];
    }
    if (yearLength <= 2 && year <= 99) {
        // 50-year window around the current year.
        const int pivot = decodeDate(today()).year - 50;
        // Example with a pivot of 1974: 30 becomes 1930, below the pivot, so 2030; 80 becomes 1980
        // and stays.
        year += pivot / 100 * 100;
        if (year < pivot) year += 100;
    }
    // Impossible combinations such as day 31 of month 2 give nullopt here rather than an
    // exception.
    return tryEncodeDate(year, month, day);
}

std::optional<DateTime> tryStrToDate(const QString& s)
{
    return tryStrToDate(s, formatSettings());
}

}  // namespace ledgrove::platform
