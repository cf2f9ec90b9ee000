/*
 * Checks the picture formatters formatFloat, formatDateTime, formatNumber and formatNumberSpec
 * under two pinned settings. The fixture pins US English for "C" and the named locale's settings
 * otherwise, and pick() chooses the expected text to match. The pin lives as long as the fixture,
 * so each test sees only its own settings. Bad pictures and specs must throw Error, and a
 * randomised test checks that simple pictures give the same text on the short way as on the
 * general way.
 */
#include "platform/picture_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <random>
#include <vector>

#include "platform/error.h"
#include "platform/format_settings.h"
#include "support/qt_printers.h"

namespace ledgrove::platform {
namespace {

// Every table runs twice: with US English and with German settings pinned
// as the process-wide ones; the expected text is given for both.
class PictureFormatTest : public ::testing::TestWithParam<const char*> {
protected:
    // Any name other than "C" counts as German here, so a new parameter would be checked against
    // the de column.
    void SetUp() override
    {
        const QString name = QString::fromLatin1(GetParam());
        german_ = name != u"C";
        // Held in a unique_ptr so the pin can be created in SetUp, once the parameter is known,
        // and released when the fixture is destroyed.
        pin_ = std::make_unique<ScopedFormatSettings>(
            german_ ? FormatSettings::fromLocale(QLocale(name)) : FormatSettings::usEnglish());
    }
    const char* pick(const char* us, const char* de) const { return german_ ? de : us; }

    bool german_ = false;
    std::unique_ptr<ScopedFormatSettings> pin_;
};

struct NumberCase {
    const char* pattern;
    double value;
    const char* us;
    const char* de;
};

TEST_P(PictureFormatTest, Numbers)
{
    // Sections split by ';' are positive, negative and zero. A value that rounds to zero uses the
    // zero section or prints unsigned, so -0.001 gives 0.00 while -0.005 gives -0.01. A ',' before
    // the point turns on grouping, and '#' leaves out a zero digit, so 0 with "#;-#" prints
    // nothing. E+ always writes the exponent sign, E- writes it only when negative, and an empty
    // picture prints the shortest digits.
    const NumberCase cases[] = {
        {"0.00;-0.00", 1234.5678, "1234.57", "1234,57"},
        {"0.00;-0.00", -1234.5678, "-1234.57", "-1234,57"},
        {"0.00;-0.00", 0, "0.00", "0,00"},
        {"0.00;-0.00", -0.001, "0.00", "0,00"},
        {"0.00;-0.00", -0.005, "-0.01", "-0,01"},
        {"0.00;(0.00)", -12.5, "(12.50)", "(12,50)"},
        {"#.00;-#.00", 0.5, ".50", ",50"},
        {"#.00;-#.00", 0, ".00", ",00"},
        {",0.00;,0.00", 1234567.891, "1,234,567.89", "1.234.567,89"},
        {",0.00;-,0.00", -1234.5, "-1,234.50", "-1.234,50"},
        {",0.00;-,0.00", 999.999, "1,000.00", "1.000,00"},
        {",#.00;,#.00", 0.25, ".25", ",25"},
        {"#,##0.00", 1234.5, "1,234.50", "1.234,50"},
        {"#,##0.00", 12, "12.00", "12,00"},
        {"0;-0", 2.5, "3", "3"},
        {"0;-0", -2.5, "-3", "-3"},
        {"#;-#", 0, "", ""},
        {"#;-#", 42, "42", "42"},
        {"0.0000;-0.0000", 3.14159265, "3.1416", "3,1416"},
        {"0.0000;(0.0000)", -1, "(1.0000)", "(1,0000)"},
        {"0.##", 5, "5", "5"},
        {"0.##", 5.1, "5.1", "5,1"},
        {"0.##", 5.126, "5.13", "5,13"},
        {"000", 7, "007", "007"},
        {"000-000", 123456, "123-456", "123-456"},
        {"0.00", -3.2, "-3.20", "-3,20"},
        {"0.00;;zero", 0, "zero", "zero"},
        {"0.00;;zero", 0.001, "zero", "zero"},
        {"0.00;(0.00);-", -0.001, "-", "-"},
        {"'$'0.00", 2, "$2.00", "$2,00"},
        {"\"EUR \"0.00", 2, "EUR 2.00", "EUR 2,00"},
        {"0.00' a;b'", 1, "1.00 a;b", "1,00 a;b"},
        {"0.00E+00", 12345, "1.23E+04", "1,23E+04"},
        {"0.00E-00", 0.000123, "1.23E-04", "1,23E-04"},
        {"0.00E-00", 12345, "1.23E04", "1,23E04"},
        {"0.0e+0", 0, "0.0e+0", "0,0e+0"},
        {"0.00", 1e20, "100000000000000000000.00", "100000000000000000000,00"},
        {"", 1.5, "1.5", "1,5"},
        {"", 0, "0", "0"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + std::to_string(c.value));
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.pattern), c.value),
                  QString::fromUtf8(pick(c.us, c.de)));
    }
}

// Pictures with literals only around their digits take a short way. An
// empty quoted text inside the digits sends the same picture the general
// way, which must write the same for every value.
TEST_P(PictureFormatTest, ShortWayWritesWhatTheGeneralWayWrites)
{
    // The second picture of each pair is the first with an empty quote '' among its digits. It
    // prints nothing but forces the general way.
    const char* const pairs[][2] = {
        {",0.00;-,0.00", ",0''.00;-,0''.00"},
        {",0.0000;-,0.0000", ",0''.0000;-,0''.0000"},
        {"0.00;(0.00)", "0''.00;(0''.00)"},
        {"#.00;-#.00", "#''.00;-#''.00"},
        {"#,##0.00", "#'',##0.00"},
        {"0.##;-0.##;zero", "0''.##;-0''.##;zero"},
        {"000", "0''00"},
        {"#,##0", "#'',##0"},
        {"'$ '0.00' USD'", "'$ '0''.00' USD'"},
        {"0.000000000", "0''.000000000"},
    };
    std::mt19937_64 random(7);
    // The fixed values sit on rounding halves or are large. The random ones are amounts in cents,
    // a running balance, values halfway at three decimals, and scaled random mantissas.
    std::vector<double> values = {0.0, 0.005, -0.005, 0.5, 999.995, 1e12, -4294967.2955};
    double balance = 0;
    for (int i = 0; i < 3000; ++i) {
        const double cents = double(std::int64_t(random() % 200000000) - 100000000);
        balance += cents / 100;
        values.insert(values.end(), {cents / 100, balance, (cents + 0.5) / 1000,
                                     std::ldexp(double(random() >> 11), -int(random() % 70))});
    }
    for (const auto& pair : pairs) {
        const QString plain = QString::fromUtf8(pair[0]);
        const QString general = QString::fromUtf8(pair[1]);
        for (const double v : values) {
            // At the first value that differs, both texts are reported and the loop moves on to
            // the next pair.
            if (formatFloat(plain, v) != formatFloat(general, v)) {
                ADD_FAILURE() << pair[0] << " " << std::setprecision(17) << v << ": "
                              << formatFloat(plain, v).toStdString() << " against "
                              << formatFloat(general, v).toStdString();
                break;
            }
        }
    }
}

TEST_P(PictureFormatTest, RejectedNumberPatterns)
{
    // Unterminated quotes, more than three sections, a second decimal point
    // and an exponent without digits are patterns the formatter cannot honour.
    const char* bad[] = {"0.00'",  "\"0.00",   "0;0;0;0",       "0.0.0",
                         "0.00E+", "0E-00000", "0.00;-0.00;0;x"};
    for (const char* p : bad) {
        SCOPED_TRACE(p);
        EXPECT_THROW(formatFloat(QString::fromUtf8(p), 1234.5678), Error);
    }
    // Plain text with no digit placeholders, a lone ';' and quotes written back to back are
    // accepted for positive, negative and zero values alike.
    const char* good[] = {"0.00;-0.00", "#.0000;-#.0000", "0.00;(0.00);zero", "text",
                          ";",          "0.0E+0",         "'it''s' 0"};
    for (const char* p : good) {
        SCOPED_TRACE(p);
        EXPECT_NO_THROW(formatFloat(QString::fromUtf8(p), 1234.5678));
        EXPECT_NO_THROW(formatFloat(QString::fromUtf8(p), -1234.5678));
        EXPECT_NO_THROW(formatFloat(QString::fromUtf8(p), 0));
    }
}

TEST_P(PictureFormatTest, NonFiniteValues)
{
    // Non-finite values ignore the picture and print as NAN or -INF.
    EXPECT_EQ(formatFloat(QStringLiteral("0.00"), std::numeric_limits<double>::quiet_NaN()),
              QStringLiteral("NAN"));
    EXPECT_EQ(formatFloat(QStringLiteral("0.00"), -std::numeric_limits<double>::infinity()),
              QStringLiteral("-INF"));
}

struct DateCase {
    const char* pattern;
    const char* us;
    const char* de;
};

TEST_P(PictureFormatTest, Dates)
{
    // 14:07:09.045 on Tuesday 5 March 2024: the afternoon hour exercises 12-hour output, and the
    // single-digit minute and second exercise the unpadded forms.
    const DateTime value = fromYmd(2024, 3, 5, 14, 7, 9, 45);
    // Upper-case letters act like lower-case ones. '/' prints the pinned date separator, so German
    // turns it into '.'. 'mm' right after an hour means minutes, otherwise months. 'ddddd' and 'c'
    // use the pinned short date, and quoted text and unknown characters such as '#' or '[x]' are
    // copied as they are.
    const DateCase cases[] = {
        {"YYYY-MM-DD", "2024-03-05", "2024-03-05"},
        {"#YYYY-MM-DD#", "#2024-03-05#", "#2024-03-05#"},
        {"yyyy/mm/dd", "2024/03/05", "2024.03.05"},
        {"d/m/yy", "5/3/24", "5.3.24"},
        {"ddd dddd", "Tue Tuesday", "Di Dienstag"},
        {"mmm mmmm", "Mar March", "Mär März"},
        {"ddddd", "3/5/2024", "05.03.2024"},
        {"hh:nn:ss.zzz", "14:07:09.045", "14:07:09.045"},
        {"h:m:s z", "14:7:9 45", "14:7:9 45"},
        {"hh:mm", "14:07", "14:07"},
        {"h:mm am/pm", "2:07 pm", "2:07 pm"},
        {"h:mm AM/PM", "2:07 PM", "2:07 PM"},
        {"h a/p", "2 p", "2 p"},
        {"'Date: 'yyyy", "Date: 2024", "Date: 2024"},
        {"\"mm\"mm", "mm03", "mm03"},
        {"yyyy'-'mm", "2024-03", "2024-03"},
        {"c", "3/5/2024 2:07:09 PM", "05.03.2024 14:07:09"},
        {"[x] yyyy", "[x] 2024", "[x] 2024"},
        {"", "", ""},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.pattern), value),
                  QString::fromUtf8(pick(c.us, c.de)));
    }
    // A value from encodeDate, with no time of day, prints under 'c' as the date alone.
    EXPECT_EQ(formatDateTime(QStringLiteral("c"), encodeDate(2024, 3, 5)),
              QString::fromUtf8(pick("3/5/2024", "05.03.2024")));
    // Hour 0 in 12-hour form prints as 12 am.
    EXPECT_EQ(formatDateTime(QStringLiteral("hh am/pm"), fromYmd(2024, 1, 1, 0, 30)),
              QStringLiteral("12 am"));
}

TEST_P(PictureFormatTest, RejectedDatePatterns)
{
    // Unterminated quotes of either kind throw, and so does the value 1e9, while 45000 formats.
    EXPECT_THROW(formatDateTime(QStringLiteral("yyyy 'open"), 45000), Error);
    EXPECT_THROW(formatDateTime(QStringLiteral("\"x"), 45000), Error);
    EXPECT_THROW(formatDateTime(QStringLiteral("yyyy"), 1e9), Error);
    EXPECT_NO_THROW(formatDateTime(QStringLiteral("YYYY-MM-DD"), 45000));
}

TEST_P(PictureFormatTest, GroupedNumbers)
{
    // Thousands are grouped and the value is rounded half away from zero to the given places, so
    // 999.5 becomes 1,000. -0.001 prints without a sign.
    struct Case {
        double value;
        int decimals;
        const char* us;
        const char* de;
    } cases[] = {
        {1234.5, 2, "1,234.50", "1.234,50"},
        {-1234567.125, 2, "-1,234,567.13", "-1.234.567,13"},
        {0, 2, "0.00", "0,00"},
        {-0.001, 2, "0.00", "0,00"},
        {999.5, 0, "1,000", "1.000"},
        {449.76, 2, "449.76", "449,76"},
        {100, 2, "100.00", "100,00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.us);
        EXPECT_EQ(formatNumber(c.value, c.decimals), QString::fromUtf8(pick(c.us, c.de)));
    }
}

TEST_P(PictureFormatTest, NumberSpecs)
{
    // A spec is '%', an optional '-' for left alignment, a width, an optional '.precision', and a
    // type. n groups and defaults to two places, f is fixed, and d rounds to an integer and
    // zero-pads to the precision after the sign.
    struct Case {
        const char* spec;
        double value;
        const char* us;
        const char* de;
    } cases[] = {
        {"%2.2n", 1234.5, "1,234.50", "1.234,50"},
        {"%2.2n", -0.004, "0.00", "0,00"},
        {"%n", 1e6, "1,000,000.00", "1.000.000,00"},
        {"%10.1n", 1234.56, "   1,234.6", "   1.234,6"},
        {"%-8.2f", 3.14159, "3.14    ", "3,14    "},
        {"%.3f", -2.0005, "-2.001", "-2,001"},
        {"%d", 41.5, "42", "42"},
        {"%.4d", -7, "-0007", "-0007"},
        {"%5d", 12, "   12", "   12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        EXPECT_EQ(formatNumberSpec(QString::fromUtf8(c.spec), c.value),
                  QString::fromUtf8(pick(c.us, c.de)));
    }
    // Anything but one complete spec throws: an empty string, a missing '%', a missing or unknown
    // type, an extra trailing letter, and a width of 9999.
    for (const char* bad : {"", "%", "2.2n", "%2.2", "%2.2x", "%2.2nn", "%9999n", "%s"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(formatNumberSpec(QString::fromUtf8(bad), 1), Error);
    }
}

// Runs every test of the suite once with "C" and once with "de_DE".
INSTANTIATE_TEST_SUITE_P(Locales, PictureFormatTest, ::testing::Values("C", "de_DE"));

}  // namespace
}  // namespace ledgrove::platform
