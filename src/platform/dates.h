#pragma once

// Day-count dates: days since 1899-12-30 as a double; the fraction is the
// time of day. 0 stands for "no date".

#include <QString>
#include <optional>

namespace ledgrove::platform {

using DateTime = double;

struct FormatSettings;

struct DateParts {
    int year = 0;
    int month = 0;
    int day = 0;
};

struct TimeParts {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);  // 0 for an invalid month
// Year 1..9999, month 1..12, day 1..daysInMonth.
bool isValidDate(int year, int month, int day);
std::optional<DateTime> tryEncodeDate(int year, int month, int day);
DateTime encodeDate(int year, int month, int day);  // throws Error when invalid
std::optional<DateTime> tryEncodeTime(int hour, int minute, int second, int msec);
DateTime encodeTime(int hour, int minute, int second, int msec);  // throws Error
DateParts decodeDate(DateTime d);
TimeParts decodeTime(DateTime d);
// 1 = Sunday ... 7 = Saturday.
int dayOfWeek(DateTime d);
DateTime dateOf(DateTime d);  // the whole days only

// Conversions with QDate/QDateTime for the UI and tests.
DateTime fromYmd(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                 int msec = 0);

// The short date text of the settings (as the settings' short date format,
// with its date separator) and its reverse; the reverse accepts the
// settings' order of day, month and year with any of "/", "-", "." or the
// date separator, and a two-digit year in the usual 50-year window.
QString dateToStr(DateTime d, const FormatSettings& fs);
QString dateToStr(DateTime d);
std::optional<DateTime> tryStrToDate(const QString& s, const FormatSettings& fs);
std::optional<DateTime> tryStrToDate(const QString& s);

}  // namespace ledgrove::platform
