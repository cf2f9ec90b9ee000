/*
 * Tests for the date and time helpers. A date is a day count as a double: the whole part counts
 * days from 1899-12-30 and the fraction is the time of day. The tests check calendar rules,
 * encoding and decoding in both directions, weekdays, and text conversion under pinned format
 * settings and a pinned clock. The text tests are run once for each locale in the parameter list.
 */
#include "platform/dates.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/error.h"
#include "platform/format_settings.h"
#include "support/qt_printers.h"

namespace ledgrove::platform {
namespace {

TEST(Dates, CalendarRules)
{
    // 2000 is divisible by 400 and so is a leap year, while 1900 is divisible by 100 but not by
    // 400 and so is not.
    EXPECT_TRUE(isLeapYear(2000));
    EXPECT_FALSE(isLeapYear(1900));
    EXPECT_TRUE(isLeapYear(2024));
    EXPECT_EQ(daysInMonth(2024, 2), 29);
    EXPECT_EQ(daysInMonth(2023, 2), 28);
    // An out-of-range month yields 0 days rather than an error.
    EXPECT_EQ(daysInMonth(2023, 13), 0);
    // The valid range runs from year 1 through year 9999, and both ends are tested on each side.
    EXPECT_TRUE(isValidDate(1, 1, 1));
    EXPECT_TRUE(isValidDate(9999, 12, 31));
    EXPECT_FALSE(isValidDate(0, 1, 1));
    EXPECT_FALSE(isValidDate(10000, 1, 1));
    EXPECT_FALSE(isValidDate(2023, 2, 29));
    EXPECT_FALSE(isValidDate(2023, 4, 31));
}

TEST(Dates, DayCount)
{
    // Each date is encoded to its day count and decoded back again. The cases cover both sides of
    // the epoch and the two ends of the range, for example 2024-02-29 gives 45351 and 0001-01-01
    // gives -693593.
    struct Case {
        int y, m, d;
        double days;
    } cases[] = {
        {1899, 12, 30, 0},   {1899, 12, 31, 1},    {1900, 1, 1, 2},    {1899, 12, 29, -1},
        {2000, 1, 1, 36526}, {2024, 2, 29, 45351}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(encodeDate(c.y, c.m, c.d), c.days);
        const DateParts p = decodeDate(c.days);
        EXPECT_EQ(p.year, c.y);
        EXPECT_EQ(p.month, c.m);
        EXPECT_EQ(p.day, c.d);
    }
    // An invalid date gives an empty optional from the try form, but the throwing form raises
    // Error.
    EXPECT_EQ(tryEncodeDate(2023, 2, 29), std::nullopt);
    EXPECT_THROW(encodeDate(2023, 2, 29), Error);
}

TEST(Dates, TimeOfDay)
{
    const DateTime t = encodeTime(6, 30, 15, 250);
    const TimeParts p = decodeTime(t);
    EXPECT_EQ(p.hour, 6);
    EXPECT_EQ(p.minute, 30);
    EXPECT_EQ(p.second, 15);
    EXPECT_EQ(p.msec, 250);
    // Noon is half a day, so 12:00 encodes to 0.5.
    EXPECT_DOUBLE_EQ(encodeTime(12, 0, 0, 0), 0.5);
    EXPECT_THROW(encodeTime(24, 0, 0, 0), Error);
    EXPECT_EQ(tryEncodeTime(0, 60, 0, 0), std::nullopt);

    // Before the epoch the time still counts forwards.
    const DateTime before = fromYmd(1899, 12, 29, 6, 0);
    // Day -1 is 1899-12-29, and 06:00 is a quarter of a day. The quarter is subtracted from -1,
    // giving -1.25, and decoding takes the day from the whole part and the time from the size of
    // the fraction.
    EXPECT_DOUBLE_EQ(before, -1.25);
    EXPECT_EQ(decodeDate(before).day, 29);
    EXPECT_EQ(decodeTime(before).hour, 6);

    const DateTime dt = fromYmd(2024, 3, 15, 23, 59, 59, 999);
    EXPECT_EQ(decodeTime(dt).msec, 999);
    EXPECT_EQ(decodeDate(dt).day, 15);
    // dateOf drops the time fraction, so 23:59:59.999 still belongs to the 15th.
    EXPECT_EQ(dateOf(dt), encodeDate(2024, 3, 15));
}

TEST(Dates, DayOfWeek)
{
    // Weekdays are numbered 1 for Sunday through 7 for Saturday, and day 0 of the epoch is a
    // Saturday.
    EXPECT_EQ(dayOfWeek(0), 7);                        // Saturday
    EXPECT_EQ(dayOfWeek(encodeDate(2024, 3, 17)), 1);  // Sunday
    // A time fraction does not move the weekday: 0.9 into Monday is still 2.
    EXPECT_EQ(dayOfWeek(encodeDate(2024, 3, 18) + 0.9), 2);
    // Before the epoch the numbering counts back, so day -1 is a Friday, giving 6.
    EXPECT_EQ(dayOfWeek(-1), 6);  // Friday
}

class DateTextTest : public ::testing::TestWithParam<const char*> {
protected:
    // The name "C" maps to the built-in US English settings, and any other name is built from the
    // Qt locale of that name.
    FormatSettings settings() const
    {
        const QString name = QString::fromLatin1(GetParam());
        return name == u"C" ? FormatSettings::usEnglish()
                            : FormatSettings::fromLocale(QLocale(name));
    }
};

TEST_P(DateTextTest, ShortDateRoundTrip)
{
    const FormatSettings fs = settings();
    // Both the format settings and the clock are pinned for the length of the test, so parsing
    // does not depend on the machine's locale or date.
    ScopedFormatSettings pin(fs);
    FakeClock fake;
    // The current year of 2024 drives the two-digit year window and supplies the year when the
    // input gives none.
    fake.current = fromYmd(2024, 6, 1, 12, 0);
    ScopedClock pinClock(fake);

    // The German locale is recognised by its comma decimal separator. Its date order is day first,
    // so the de column of each case swaps day and month.
    const bool german = fs.decimalSeparator == u',';
    const DateTime d = encodeDate(2024, 3, 5);
    EXPECT_EQ(dateToStr(d), german ? QStringLiteral("05.03.2024") : QStringLiteral("3/5/2024"));
    // Formatting a date and then parsing the result must give back the same day.
    EXPECT_EQ(tryStrToDate(dateToStr(d)), d);

    // Parsing accepts '/', '-' and '.' between the fields whichever separator the locale uses, and
    // it trims surrounding blanks. A space between the fields is rejected. With the clock in 2024
    // the two-digit window is 1974 through 2073, but a four-digit "0074" stays year 74.
    struct Case {
        const char* us;
        const char* de;
        std::optional<DateTime> expected;
    } cases[] = {
        {"3/5/2024", "5.3.2024", encodeDate(2024, 3, 5)},
        {"03-05-2024", "05-03-2024", encodeDate(2024, 3, 5)},
        {" 12.31.1999 ", " 31/12/1999 ", encodeDate(1999, 12, 31)},
        // Two-digit years fall in [current year - 50, current year + 49].
        {"1/2/73", "2.1.73", encodeDate(2073, 1, 2)},
        {"1/2/74", "2.1.74", encodeDate(1974, 1, 2)},
        {"1/2/24", "2.1.24", encodeDate(2024, 1, 2)},
        {"1/2/0074", "2.1.0074", encodeDate(74, 1, 2)},
        {"7/4", "4.7", encodeDate(2024, 7, 4)},
        {"2/30/2024", "30.2.2024", std::nullopt},
        {"13/1/2024", "1.13.2024", std::nullopt},
        {"1/2/2024/5", "2.1.2024.5", std::nullopt},
        {"1//2024", "1..2024", std::nullopt},
        {"x", "x", std::nullopt},
        {"", "", std::nullopt},
        {"1 2 2024", "1 2 2024", std::nullopt},
    };
    for (const Case& c : cases) {
        const char* in = german ? c.de : c.us;
        SCOPED_TRACE(in);
        EXPECT_EQ(tryStrToDate(QString::fromUtf8(in)), c.expected);
    }
}

// "C" and "de_DE" give a month-first and a day-first locale respectively.
INSTANTIATE_TEST_SUITE_P(Locales, DateTextTest, ::testing::Values("C", "de_DE"));

TEST(Dates, YearFirstOrder)
{
    FormatSettings fs = FormatSettings::usEnglish();
    // The '/' in the date picture stands for the separator, so the separator '-' gives
    // "2024-03-05", and the same settings parse that text back in year-month-day order.
    fs.shortDateFormat = QStringLiteral("yyyy/MM/dd");
    fs.dateSeparator = u'-';
    EXPECT_EQ(dateToStr(encodeDate(2024, 3, 5), fs), QStringLiteral("2024-03-05"));
    EXPECT_EQ(tryStrToDate(QStringLiteral("2024-03-05"), fs), encodeDate(2024, 3, 5));
}

}  // namespace
}  // namespace ledgrove::platform
