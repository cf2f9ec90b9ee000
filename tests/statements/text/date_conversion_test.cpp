/*
 * Checks TDateHelper's text-to-date conversion: the order used for ambiguous dates, the confirmed
 * format it records, two-digit year windows, separators, month names, and date and range search
 * inside longer text. Each converted date lands at 13:00 of its day, and a failed conversion
 * leaves 0. The helper holds state across calls (confirmed format, current year, dot setting), so
 * tests set or restore it around their checks. The German fixture shows that month names and the
 * preferred order come from the pinned format settings.
 */
#include "statements/text/date_conversion.h"

#include "statements/model/statement_fixture.h"

namespace ledgrove {
namespace {

using platform::DateTime;
using platform::fromYmd;

// 13:00 of the given day, as every converted date carries.
DateTime at13(int y, int m, int d)
{
    return fromYmd(y, m, d, 13);
}

class DateConversionTest : public test::StatementTest {};

TEST_F(DateConversionTest, ConvertDate)
{
    // y of 0 marks a text that must not convert. confirmed is the format the helper must record,
    // and nullptr means the preset "M/D/Y" stays.
    struct Case {
        const char16_t* text;
        const char* order;
        int yearToUse;
        // Unambiguous dates record the order they prove, even against the order passed in, for
        // example 25/12/2017 under "m/d/y" records "d/m/y". Ambiguous ones such as 03/08 follow
        // the passed order and record nothing. Compact digit forms and several languages' month
        // names convert. With the current year 2017, two-digit years up to 46 map to 20xx, 99 maps
        // to 1999, and 47 fails. For a yearless text, yearToUse 0 takes the current year, -1
        // refuses it, and 2020 is used as given. Text or a time before the date makes it fail.
        int y, m, d;            // y == 0: not converted
        const char* confirmed;  // nullptr: nothing recorded
    } cases[] = {
        {u"12/25/2017", "m/d/y", 0, 2017, 12, 25, "m/d/y"},
        {u"03/08/2017", "m/d/y", 0, 2017, 3, 8, nullptr},
        {u"25/12/2017", "m/d/y", 0, 2017, 12, 25, "d/m/y"},
        {u"03/08/2017", "d/m/y", 0, 2017, 8, 3, nullptr},
        {u"03/08/2017", "D/M/Y", 0, 2017, 8, 3, nullptr},
        {u"2017/12/25", "m/d/y", 0, 2017, 12, 25, "y/m/d"},
        {u"25.12.2017", "d/m/y", 0, 2017, 12, 25, "d/m/y"},
        {u"12/25'17", "m/d/y", 0, 2017, 12, 25, nullptr},
        {u"20170308", "m/d/y", 0, 2017, 3, 8, nullptr},
        {u"20170308", "d/m/y", 0, 2017, 3, 8, nullptr},
        {u"12252017", "m/d/y", 0, 2017, 12, 25, nullptr},
        {u"122517", "m/d/y", 0, 2017, 12, 25, nullptr},
        {u"251217", "m/d/y", 0, 2017, 12, 25, nullptr},
        {u"8-Mar-2017", "m/d/y", 0, 2017, 3, 8, nullptr},
        {u"Mar 8, 2017", "m/d/y", 0, 2017, 3, 8, nullptr},
        {u"8th March 2017", "m/d/y", 0, 2017, 3, 8, nullptr},
        {u"25 dec 2017", "m/d/y", 0, 2017, 12, 25, nullptr},
        {u"1 MAR", "m/d/y", 0, 2017, 3, 1, nullptr},
        {u"Tuesday 25 December 2017 10:30", "m/d/y", 0, 2017, 12, 25, nullptr},
        {u"Monday 25 December 2017", "m/d/y", 0, 0, 0, 0, nullptr},
        {u"Saturday 25 December 2017", "m/d/y", 0, 0, 0, 0, nullptr},
        {u"Tuesday, 25 December 2017", "m/d/y", 0, 0, 0, 0, nullptr},
        {u"25 janvier 2017", "m/d/y", 0, 2017, 1, 25, nullptr},
        {u"3. M\u00e4rz 2017", "m/d/y", 0, 2017, 3, 3, nullptr},
        {u"12/25", "m/d/y", 0, 2017, 12, 25, "m/d/y"},
        {u"12/25", "m/d/y", -1, 0, 0, 0, nullptr},
        {u"12/25", "m/d/y", 2020, 2020, 12, 25, "m/d/y"},
        {u"10:30 12/25/2017", "m/d/y", 0, 0, 0, 0, nullptr},
        {u"12/25/2017 10:30:00", "m/d/y", 0, 2017, 12, 25, "m/d/y"},
        {u"12/25/2017 (UTC)", "m/d/y", 0, 2017, 12, 25, "m/d/y"},
        {u"#12/25/2017#", "m/d/y", 0, 2017, 12, 25, "m/d/y"},
        {u"BALANCE 12/25/2017", "m/d/y", 0, 0, 0, 0, nullptr},
        {u"00/00/0000", "m/d/y", 0, 0, 0, 0, nullptr},
        {u"August 1st 2017", "m/d/y", 0, 0, 0, 0, nullptr},
        {u"1/1/47", "m/d/y", 0, 0, 0, 0, nullptr},
        {u"1/1/46", "m/d/y", 0, 2046, 1, 1, nullptr},
        {u"1/1/99", "m/d/y", 0, 1999, 1, 1, nullptr},
        {u"1/1/1901", "m/d/y", 0, 0, 0, 0, nullptr},
        {u"JAN 1 - JAN 31, 2017", "m/d/y", 0, 2017, 1, 1, nullptr},
        // Converted only when the day exists: no "success" with no date.
        {u"02/29/2017", "m/d/y", 0, 0, 0, 0, nullptr},
        {u"02/29/2016", "m/d/y", 0, 2016, 2, 29, "m/d/y"},
        // ... and no later order reads such a text anew (not 2 February 2029).
        {u"29/02/02", "d/m/y", 0, 0, 0, 0, nullptr},
        {u"29/02/02", "m/d/y", 0, 0, 0, 0, nullptr},
        // A month that would wrap around in 16 bits is no month.
        {u"65537/1/2017", "m/d/y", 0, 0, 0, 0, nullptr},
        {u"", "m/d/y", 0, 0, 0, 0, nullptr},
        // Digit groups, the common form, read as the general rules read them.
        {u"00/12/2017", "m/d/y", 0, 0, 0, 0, nullptr},
        {u"012/25/2017", "m/d/y", 0, 2017, 12, 25, "m/d/y"},
        {u"12/125/2017", "m/d/y", 0, 0, 0, 0, nullptr},
        {u"1/2/3/4", "m/d/y", 0, 0, 0, 0, nullptr},
        {u"12//2017", "m/d/y", 0, 0, 0, 0, nullptr},
        {u"7/4/1776", "y/m/d", 0, 0, 0, 0, nullptr},
        {u"12/25/2017", "", 0, 2017, 12, 25, "m/d/y"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(testing::Message()
                     << text.toStdString() << " as " << c.order << " year " << c.yearToUse);
        // Each case starts from the same confirmed format, so the recorded value comes from this
        // conversion alone.
        TDateHelper::SetConfirmedDateFormat(QStringLiteral("M/D/Y"));
        // -1 makes a failing conversion prove that it wrote 0.
        DateTime d = -1;
        const bool ok =
            TDateHelper::ConvertDate(text, d, QString::fromLatin1(c.order), c.yearToUse);
        EXPECT_EQ(ok, c.y != 0);
        EXPECT_EQ(d, c.y ? at13(c.y, c.m, c.d) : 0.0);
        EXPECT_EQ(TDateHelper::ConfirmedDateFormat(),
                  c.confirmed ? QString::fromLatin1(c.confirmed) : QStringLiteral("M/D/Y"));
    }
}

TEST_F(DateConversionTest, TheChosenOrderDecidesAmbiguousDates)
{
    struct Case {
        const char* order;
        int y, m, d;
    } cases[] = {{"m/d/y", 2007, 5, 6}, {"d/m/y", 2007, 6, 5}, {"y/m/d", 2005, 6, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        DateTime d = 0;
        EXPECT_TRUE(TDateHelper::ConvertDate(QStringLiteral("05/06/07"), d,
                                             QString::fromLatin1(c.order), 0));
        EXPECT_EQ(d, at13(c.y, c.m, c.d));
    }
}

TEST_F(DateConversionTest, CurrentYearMovesTheTwoDigitWindow)
{
    DateTime d = 0;
    // Moving the current year to 2030 moves the two-digit window, so 47 now reads as 2047.
    TDateHelper::SetCurrentYear(2030);
    EXPECT_TRUE(TDateHelper::ConvertDate(QStringLiteral("1/1/47"), d, QStringLiteral("m/d/y"), 0));
    EXPECT_EQ(d, at13(2047, 1, 1));
    // After InitCurrentYear the year reads 2017 again, so 47 falls outside the window and fails.
    TDateHelper::InitCurrentYear();
    EXPECT_EQ(TDateHelper::CurrentYear(), 2017);
    EXPECT_FALSE(TDateHelper::ConvertDate(QStringLiteral("1/1/47"), d, QStringLiteral("m/d/y"), 0));
}

TEST_F(DateConversionTest, DotSettingAndSeparatorList)
{
    // The default separators, in this order, when the system separator is the slash.
    EXPECT_EQ(TDateHelper::GetDateSeparators(),
              (QStringList{QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("."),
                           QStringLiteral("'")}));
    DateTime d = 0;
    EXPECT_TRUE(
        TDateHelper::ConvertDate(QStringLiteral("2017.12.25"), d, QStringLiteral("y/m/d"), 0));
    // With the dot switched off, "2017.12.25" no longer converts and the result is set to 0.
    TDateHelper::ConsiderDotAsSeparator(false);
    EXPECT_FALSE(TDateHelper::GetDateSeparators().contains(QStringLiteral(".")));
    EXPECT_FALSE(
        TDateHelper::ConvertDate(QStringLiteral("2017.12.25"), d, QStringLiteral("y/m/d"), 0));
    EXPECT_EQ(d, 0);
    // Turned back on because the setting is held by the helper and outlives this test.
    TDateHelper::ConsiderDotAsSeparator(true);
    EXPECT_TRUE(TDateHelper::GetDateSeparators().contains(QStringLiteral(".")));
}

TEST_F(DateConversionTest, MonthNames)
{
    // english is what MonthToEnglish must return. month is 1 to 12, or 0 when no single month is
    // found, which is also when HasMonth must be false.
    struct Case {
        const char16_t* text;
        const char16_t* english;
        int month;
    } cases[] = {
        {u"SEPT", u"SEPT", 9},
        {u"SEP", u"SEP", 9},
        {u"September", u"September", 9},
        {u"MA", u"MA", 0},
        {u"mar", u"mar", 3},
        {u"  jun ", u"  jun ", 6},
        {u"Janvier", u"January", 1},
        {u"Januar", u"January", 1},
        {u"January", u"January", 1},
        {u"Februar", u"February", 2},
        {u"diciembre", u"December", 12},
        {u"dic", u"Dec", 12},
        {u"ao\u00fbt", u"August", 8},
        {u"MYE", u"May", 5},
        {u"Oktober", u"October", 10},
        {u"juin juin", u"June Jun", 0},
        {u"xyz", u"xyz", 0},
        {u"01/15/2024", u"01/15/2024", 0},
        {u"", u"", 0},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(TDateHelper::MonthToEnglish(text), QString::fromUtf16(c.english));
        EXPECT_EQ(TDateHelper::LocateMonth(text), c.month);
        EXPECT_EQ(TDateHelper::HasMonth(text), c.month != 0);
    }
}

TEST_F(DateConversionTest, FindDateAndRanges)
{
    DateTime d1 = -1;
    EXPECT_TRUE(TDateHelper::FindDate(QStringLiteral("paid on 12/25/2017"), d1));
    EXPECT_EQ(d1, at13(2017, 12, 25));
    // A date with no year inside text is not found, and the out value is set to 0.
    EXPECT_FALSE(TDateHelper::FindDate(QStringLiteral("paid on 12/25"), d1));
    EXPECT_EQ(d1, 0);
    EXPECT_TRUE(TDateHelper::FindDate(QStringLiteral("due Dec 25, 2017"), d1));
    EXPECT_EQ(d1, at13(2017, 12, 25));

    struct Case {
        const char* text;
        bool found;
        DateTime from, to;
    } cases[] = {
        {"1/1/2017 - 1/31/2017", true, at13(2017, 1, 1), at13(2017, 1, 31)},
        {"1/1/2017 TO 1/31/2017", true, at13(2017, 1, 1), at13(2017, 1, 31)},
        {"1/1/2017 through 1/31/2017", true, at13(2017, 1, 1), at13(2017, 1, 31)},
        {"1/1/2017 au 31/1/2017", true, at13(2017, 1, 1), at13(2017, 1, 31)},
        {"statement 1/1/2017 to end", true, at13(2017, 1, 1), at13(2017, 1, 1)},
        {"from 1/1/2017", false, 0, 0},
        {"-", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DateTime from = -1, to = -1;
        EXPECT_EQ(TDateHelper::FindDateRange(QString::fromLatin1(c.text), from, to), c.found);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
    }
}

TEST_F(DateConversionTest, IsDateAndCleanPayee)
{
    EXPECT_TRUE(TDateHelper::IsDate(QStringLiteral("12/25/2017")));
    // The second argument is passed as true for a word with no date, and the result must be false.
    EXPECT_FALSE(TDateHelper::IsDate(QStringLiteral("hello"), true));

    struct Case {
        const char* payee;
        const char* cleaned;
    } cases[] = {
        {"Debit Card Purchase at ACME STORE 12/25/2017", "ACME STORE"},
        {"12/25/2017 ACME", "ACME"},
        {"direct DEBIT to Gas Co", "Gas Co"},
        {"ACME*STORE^", "ACME STORE"},
        {"SHORT 1/2/2017", "SHORT 1/2/2017"},
        {"  ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payee);
        EXPECT_EQ(CleanPayee(QString::fromLatin1(c.payee)), QString::fromLatin1(c.cleaned));
    }
}

class DateConversionGermanTest : public test::StatementTest {
protected:
    DateConversionGermanTest() : StatementTest(test::germanSettings()) {}
};

TEST_F(DateConversionGermanTest, SystemMonthNamesAndPreferredOrder)
{
    // Month abbreviations of the pinned German settings are recognised alongside English ones.
    EXPECT_EQ(TDateHelper::LocateMonth(QString::fromUtf16(u"M\u00e4r")), 3);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("Okt")), 10);
    EXPECT_EQ(TDateHelper::GetCurrentDateFormat(), QStringLiteral("d/m/y"));
    DateTime d = 0;
    // This overload takes no order and uses the current format "d/m/y", so 03.08.2017 is 3 August.
    EXPECT_TRUE(TDateHelper::ConvertDate(QStringLiteral("03.08.2017"), d, 0));
    EXPECT_EQ(d, at13(2017, 8, 3));
    EXPECT_TRUE(TDateHelper::ConvertDate(QString::fromUtf16(u"3. Okt 2017"), d, 0));
    EXPECT_EQ(d, at13(2017, 10, 3));
}

}  // namespace
}  // namespace ledgrove
