/*
 * Checks how free-form amount text becomes a double under US and German number settings. Table
 * cases go through checkAmounts, which requires TryStrToAmount and StrToAmount to agree and
 * requires a failed parse to give 0. A seeded random run compares plain sign-digits-dot texts with
 * std::from_chars to the last bit, the sign of zero included. The German fixture swaps the format
 * settings through its base constructor, so the same texts can be read with a comma as the decimal
 * separator.
 */
#include "statements/text/amount_parsing.h"

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "statements/model/statement_fixture.h"

namespace ledgrove {
namespace {

// text is the input, ok says whether parsing must succeed, and value is the expected result,
// ignored when ok is false.
struct AmountCase {
    const char16_t* text;
    bool ok;
    double value;
};

// v starts at -1, so a failing TryStrToAmount passes only if it writes 0 back rather than leaving
// the out value alone.
void checkAmounts(const AmountCase* begin, const AmountCase* end)
{
    for (const AmountCase* c = begin; c != end; ++c) {
        const QString text = QString::fromUtf16(c->text);
        SCOPED_TRACE(text.toStdString());
        double v = -1;
        EXPECT_EQ(TryStrToAmount(text, v), c->ok);
        EXPECT_DOUBLE_EQ(v, c->ok ? c->value : 0.0);
        EXPECT_DOUBLE_EQ(StrToAmount(text), c->ok ? c->value : 0.0);
    }
}

class AmountParsingTest : public test::StatementTest {};

TEST_F(AmountParsingTest, DotAsDecimalSeparator)
{
    // With a dot as the decimal separator, "1.234,56" still reads as 1234.56, and a comma followed
    // by other than three digits is decimal, so "1,5" is 1.5 while "$1,234" is 1234. DR, CR, D,
    // OD, a trailing minus and parentheses make a value negative, and parentheses around a minus
    // stay negative. "--100" is positive. Currency codes, symbols and stray words around the
    // number are dropped. Exponents and two dots fail. 999999999999.99 is the largest accepted
    // positive value.
    static const AmountCase cases[] = {
        {u"1,234.56", true, 1234.56},
        {u"1.234,56", true, 1234.56},
        {u"1 234,56", true, 1234.56},
        {u"1'234.56", true, 1234.56},
        {u"$1,234", true, 1234},
        {u"1,5", true, 1.5},
        {u"1,23", true, 1.23},
        {u"1,2345", true, 1.2345},
        {u"(123.45)", true, -123.45},
        {u"(-123.45)", true, -123.45},
        {u"123.45 DR", true, -123.45},
        {u"123.45 CR", true, -123.45},
        {u"123.45D", true, -123.45},
        {u"123.45 D", true, -123.45},
        {u"123.45OD", true, -123.45},
        {u"123.45-", true, -123.45},
        {u"123.45C", true, 123.45},
        {u"123.45 C", true, 123.45},
        {u"--100", true, 100},
        {u"+100", true, 100},
        {u"- 100", true, -100},
        {u"USD 100", true, 100},
        {u"100 USD", true, 100},
        {u"EUR 100", true, 100},
        {u"100 KT", true, 100},
        {u"\u00E2\u201A\u00AC 100", true, 100},
        {u"\u20AC12.50", true, 12.5},
        {u"\u00A31,000.00", true, 1000},
        {u"100\u00A0000,00", true, 100000},
        {u"100 units", true, 100},
        {u"units 100", true, 100},
        {u"\u0096 5.00", true, -5},
        {u"  42  ", true, 42},
        {u"-999999999999.99", true, -999999999999.99},
        {u"999999999999.99", true, 999999999999.99},
        {u"-1000000000000", true, -1000000000000.0},
        {u"1000000000000", false, 0},
        // Plain sign-digits-dot shapes, which take a shorter road.
        {u"-0.5", true, -0.5},
        {u"007", true, 7},
        {u"-80", true, -80},
        {u"1000000000000.5", false, 0},
        {u"-1.", true, -1},
        {u".5", true, 0.5},
        {u"1.5E3", false, 0},
        {u"1e5", false, 0},
        {u"abc", false, 0},
        {u"", false, 0},
        {u".", false, 0},
        {u"1.234.567", false, 0},
        // Short texts around the decimal-comma rule must not read outside the text.
        {u",..", false, 0},
        {u",.", false, 0},
        {u"-", false, 0},
        {u"()", false, 0},
    };
    checkAmounts(std::begin(cases), std::end(cases));
}

TEST_F(AmountParsingTest, KeepTextSkipsStripping)
{
    // v starts at 1 to show that the failed call writes 0.
    double v = 1;
    // The third argument keeps the text as given, so the word "units" is no longer removed and the
    // parse fails.
    EXPECT_FALSE(TryStrToAmount(QStringLiteral("units 100"), v, true));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(TryStrToAmount(QStringLiteral("100"), v, true));
    EXPECT_EQ(v, 100);
}

// A plain amount (digits, a dot, a minus) is the double nearest to its text,
// exactly as the general conversion gives it, whatever its length.
TEST_F(AmountParsingTest, PlainAmountsAreTheNearestDouble)
{
    // A fixed seed keeps the 20000 generated texts the same on every run.
    std::mt19937_64 rng(7);
    std::vector<std::string> texts = {"0", "-0", "0.1", "0.3", "-0.00", "999999999999.99",
                                      "123456789012345", "1234567890123.45", "9007199254740993",
                                      "0.000000000000001", "00000000000000012.5"};
    // Each text has 1 to 13 whole digits, 0 to 7 fraction digits with a dot only when there are
    // any, and a minus half the time.
    for (int i = 0; i < 20000; ++i) {
        const int whole = int(rng() % 13) + 1;
        const int frac = int(rng() % 8);
        std::string t = rng() % 2 ? "-" : "";
        for (int k = 0; k < whole; ++k) t += char('0' + rng() % 10);
        if (frac) t += '.';
        for (int k = 0; k < frac; ++k) t += char('0' + rng() % 10);
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        double expected = 0;
        // std::from_chars reads the text as the nearest double, which is the reference value here.
        std::from_chars(t.data(), t.data() + t.size(), expected);
        // Values above the 999999999999.99 limit fail by design, so they are skipped rather than
        // compared.
        if (expected > 999999999999.99) continue;
        double v = 1;
        ASSERT_TRUE(TryStrToAmount(QString::fromStdString(t), v));
        EXPECT_EQ(v, expected);
        // EXPECT_EQ treats -0.0 and 0.0 as equal, so signbit is checked on its own to make "-0"
        // and "-0.00" come back as negative zero.
        EXPECT_EQ(std::signbit(v), std::signbit(expected));
    }
}

class AmountParsingGermanTest : public test::StatementTest {
protected:
    // The base fixture is built with the German settings, so the comma rule applies from the first
    // line of each test.
    AmountParsingGermanTest() : StatementTest(test::germanSettings()) {}
};

TEST_F(AmountParsingGermanTest, CommaAsDecimalSeparator)
{
    // Stops the test early if the settings did not take, since every case below depends on the
    // comma.
    ASSERT_EQ(platform::formatSettings().decimalSeparator, QLatin1Char(','));
    // Even with a comma as the decimal separator, a lone dot is still decimal, so "12.5" is 12.5
    // and "1.234" is 1.234. "1,234" becomes 1.234 here, not 1234 as in the US table. A lone comma
    // fails.
    static const AmountCase cases[] = {
        {u"1,234.56", true, 1234.56}, {u"12.5", true, 12.5},      {u"1.234", true, 1.234},
        {u"1.234,56", true, 1234.56}, {u"12,50 EUR", true, 12.5}, {u"(7,25)", true, -7.25},
        {u"1,234", true, 1.234},      {u",", false, 0},           {u"1.5E3", false, 0},
        {u"-1234.5", true, -1234.5},  {u"80", true, 80},
    };
    checkAmounts(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace ledgrove
