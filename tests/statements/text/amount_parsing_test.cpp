#include "statements/text/amount_parsing.h"

#include "statements/model/statement_fixture.h"

namespace ledgrove {
namespace {

struct AmountCase {
    const char16_t* text;
    bool ok;
    double value;
};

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
    double v = 1;
    EXPECT_FALSE(TryStrToAmount(QStringLiteral("units 100"), v, true));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(TryStrToAmount(QStringLiteral("100"), v, true));
    EXPECT_EQ(v, 100);
}

class AmountParsingGermanTest : public test::StatementTest {
protected:
    AmountParsingGermanTest() : StatementTest(test::germanSettings()) {}
};

TEST_F(AmountParsingGermanTest, CommaAsDecimalSeparator)
{
    ASSERT_EQ(platform::formatSettings().decimalSeparator, QLatin1Char(','));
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
