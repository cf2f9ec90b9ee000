/*
 * Checks the number helpers: integer and float parsing, float to text, half-away-from-zero
 * rounding and fixed text, and narrowing that throws Error when out of range. Parsing returns an
 * empty optional for any rejected text. The comma tests pin German settings to show that the
 * one-argument parser takes its separator from the process-wide settings. A randomised test checks
 * that DecimalDigits rounding straight from a double matches rounding its shortest digits.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <vector>

#include "platform/decimal_digits.h"
#include "platform/error.h"
#include "platform/format_settings.h"
#include "support/qt_printers.h"

namespace ledgrove::platform {
namespace {

TEST(Numbers, StrToInt)
{
    // Integers accept a sign and hex written with '$' or '0x', but no blanks, separators or
    // fraction. Hex up to 32 bits is taken as a bit pattern, so $FFFFFFFF is -1, while $100000000
    // needs 33 bits and fails. Decimal text outside the int32 range fails.
    struct Case {
        const char* in;
        std::optional<std::int32_t> expected;
    } cases[] = {
        {"0", 0},
        {"123", 123},
        {"-123", -123},
        {"+7", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$FF", 255},
        {"0x1f", 31},
        {"0XAB", 171},
        {"$FFFFFFFF", -1},
        {"$100000000", std::nullopt},
        {"-$10", -16},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"1,000", std::nullopt},
        {"12a", std::nullopt},
        {"$G", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(tryStrToInt(QString::fromUtf8(c.in)), c.expected);
    }
    // The default is returned only when parsing fails; valid text, negatives included, is returned
    // as parsed.
    EXPECT_EQ(strToIntDef(QStringLiteral("x"), 42), 42);
    EXPECT_EQ(strToIntDef(QStringLiteral("-5"), 42), -5);
    EXPECT_EQ(tryStrToInt64(QStringLiteral("9223372036854775807")),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(tryStrToInt64(QStringLiteral("-9223372036854775808")),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(tryStrToInt64(QStringLiteral("9223372036854775808")), std::nullopt);
}

struct FloatCase {
    const char* in;
    std::optional<double> expected;
};

// Presence is compared first with ASSERT, so a wrong accept or reject ends the check before an
// empty optional is dereferenced. Values then compare within a few ulps.
void checkFloats(const FloatCase* cases, size_t n, QChar sep)
{
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].in);
        const auto got = tryStrToFloat(QString::fromUtf8(cases[i].in), sep);
        ASSERT_EQ(got.has_value(), cases[i].expected.has_value());
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *cases[i].expected);
        }
    }
}

TEST(Numbers, StrToFloatPoint)
{
    // Unlike integers, floats allow surrounding blanks. Underflow to 0 is accepted, while overflow
    // (1e400), inf, nan, hex and a comma are rejected.
    const FloatCase cases[] = {
        {"0", 0.0},
        {"1.5", 1.5},
        {"-1.5", -1.5},
        {"+2", 2.0},
        {" 3.25 ", 3.25},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"1.5E-2", 0.015},
        {"-2e+2", -200.0},
        {"1e-400", 0.0},
        {"1e400", std::nullopt},
        {"1,5", std::nullopt},
        {"1,000.5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1 2", std::nullopt},
        {"12abc", std::nullopt},
    };
    checkFloats(cases, std::size(cases), u'.');
}

TEST(Numbers, StrToFloatComma)
{
    const FloatCase cases[] = {
        {"1,5", 1.5},
        {"-1234,25", -1234.25},
        {"1.5", std::nullopt},
        {"1.234,5", std::nullopt},
    };
    checkFloats(cases, std::size(cases), u',');
    // With German settings pinned for the rest of this test, the overload without a separator
    // takes ',' and rejects '.'.
    FormatSettings de = FormatSettings::fromLocale(QLocale(QStringLiteral("de_DE")));
    ScopedFormatSettings pin(de);
    EXPECT_EQ(tryStrToFloat(QStringLiteral("2,5")), 2.5);
    EXPECT_EQ(tryStrToFloat(QStringLiteral("2.5")), std::nullopt);
}

TEST(Numbers, FloatToStr)
{
    // Text uses the shortest digits that read back as the same double, so 1/3 shows 16 threes. E
    // notation is used from 1e15 up and below 1e-5, and -0.0 prints as "0". Each value is also
    // written with ',' and must read back exactly.
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {0.0, "0"},           {-0.0, "0"},
        {1.0, "1"},           {-1.5, "-1.5"},
        {0.1, "0.1"},         {1234.5678, "1234.5678"},
        {1e15, "1E15"},       {1e14, "100000000000000"},
        {0.00001, "0.00001"}, {0.000001, "1E-6"},
        {-1.5e-7, "-1.5E-7"}, {1.0 / 3, "0.3333333333333333"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(floatToStr(c.value, u'.'), QString::fromLatin1(c.expected));
        const auto back = tryStrToFloat(floatToStr(c.value, u','), u',');
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.value);
    }
}

TEST(Numbers, FixedTextRoundsHalfAwayFromZero)
{
    // Halves round away from zero even where the binary value lies just below the half, as 2.675
    // and 1.005 do. A negative value that rounds to zero prints without a sign, and NaN and
    // infinity print as zero.
    struct Case {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {2.675, 2, "2.68"},
        {-2.675, 2, "-2.68"},
        {1.005, 2, "1.01"},
        {0.5, 0, "1"},
        {-0.5, 0, "-1"},
        {1.5, 0, "2"},
        {2.5, 0, "3"},
        {-0.001, 2, "0.00"},
        {-0.0, 2, "0.00"},
        {0.0, 0, "0"},
        {999.995, 2, "1000.00"},
        {12.3, 4, "12.3000"},
        {1e20, 1, "100000000000000000000.0"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "0.00"},
        {std::numeric_limits<double>::infinity(), 1, "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(fixedText(c.value, c.decimals), QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(roundHalfAway(2.675, 2), 2.68);
    EXPECT_EQ(roundHalfAway(-2.5, 0), -3.0);
    // Negative decimals round to tens and hundreds: 1234.5 to -2 places gives 1200.
    EXPECT_EQ(roundHalfAway(1234.5, -2), 1200.0);
    EXPECT_EQ(roundHalfAway(0.004, 2), 0.0);
}

// Rounding straight from the binary value must give what rounding its
// shortest digits gives: money as read, running balances with their binary
// noise, values beside a half, and values of any size.
TEST(Numbers, QuickDecimalRoundingAgreesWithTheShortestDigits)
{
    // A fixed seed gives the same values on each run. Each step adds five values: an amount in
    // cents, the running balance with its accumulated binary error, the amount plus half a cent (a
    // half at two places), that value negated and 100 times smaller, and a random 53-bit mantissa
    // scaled down by up to 2^-63.
    std::mt19937_64 random(20261212);
    std::vector<double> values;
    double balance = 1000;
    for (int i = 0; i < 20000; ++i) {
        const double cents = double(std::int64_t(random() % 20000000) - 10000000);
        balance += cents / 100;
        values.insert(values.end(),
                      {cents / 100, balance, (cents + 0.5) / 100, -(cents + 0.5) / 10000,
                       std::ldexp(double(random() >> 11), -int(random() % 64))});
    }
    for (const double v : values) {
        for (const int decimals : {0, 1, 2, 4, 9}) {
            const DecimalDigits shortest = DecimalDigits::fromDouble(v).roundedToDecimals(decimals);
            const DecimalDigits quick = DecimalDigits::fromDoubleRounded(v, decimals);
            // Reports the first value and place count that differ in digits, exponent or sign,
            // then stops, so one fault does not flood the log.
            if (quick.digits != shortest.digits || quick.exponent != shortest.exponent ||
                quick.negative != shortest.negative) {
                ADD_FAILURE() << std::setprecision(17) << v << " to " << decimals << " places";
                return;
            }
        }
    }
}

TEST(Numbers, CheckedNarrowing)
{
    EXPECT_EQ(checkedInt32(-5), -5);
    // 2^31 is one past the int32 maximum. Each helper returns a value at the edge of its range and
    // throws Error just past it.
    EXPECT_THROW(checkedInt32(std::int64_t(1) << 31), Error);
    EXPECT_EQ(checkedUInt32(4294967295LL), 4294967295u);
    EXPECT_THROW(checkedUInt32(-1), Error);
    EXPECT_EQ(checkedUInt16(65535), 65535);
    EXPECT_THROW(checkedUInt16(65536), Error);
}

}  // namespace
}  // namespace ledgrove::platform
