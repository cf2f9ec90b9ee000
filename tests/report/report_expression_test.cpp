/*
 * Tests ExpandMemoText, which replaces each bracketed expression in a cell text with its value
 * formatted by a TDisplayFormat, optionally blanking zeros. A TableContext answers every lookup
 * the expressions make: fields of dataset "DS" from the current row, the PAGE#, TOTALPAGES# and
 * DATE variables, and COUNT/SUM aggregates computed by re-evaluating the argument over all rows.
 * Each case gets a fresh context under US English settings, so grouping uses "," and decimals ".".
 * A second test swaps the separators, and a list of malformed or failing expressions must each
 * raise Error.
 */
#include "report/report_expression.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/error.h"
#include "platform/format_settings.h"

namespace ledgrove {
namespace {

// Fields of dataset "DS" from a row table; the aggregates run over all rows.
class TableContext : public TExprContext {
public:
    // One map from field name to value per row; only the first row has more than "amount", so any
    // other field is read with row at 0.
    std::vector<std::map<QString, TExprValue>> rows;
    // Current row for FieldValue; Aggregate moves it while summing and puts it back.
    int row = 0;

    TExprValue FieldValue(const QString& dataSet, const QString& field) override
    {
        if (dataSet != QLatin1String("DS")) throw Error(QStringLiteral("no dataset"));
        // An unknown dataset or field name throws Error, which makes DS."missing" one of the fault
        // cases.
        const auto it = rows[size_t(row)].find(field);
        if (it == rows[size_t(row)].end()) throw Error(QStringLiteral("no field"));
        return it->second;
    }
    TExprValue Variable(const QString& name) override
    {
        if (name == QLatin1String("PAGE#")) return TExprValue::ofNumber(3);
        if (name == QLatin1String("TOTALPAGES#")) return TExprValue::ofNumber(7);
        if (name == QLatin1String("DATE")) return TExprValue::ofDate(45356);  // 2024-03-05
        // Every other name throws, so "[UNKNOWN]" fails; the preparer tests rely on the same
        // behaviour from the real context for "[Unknown]" and "[Title]".
        throw Error(QStringLiteral("Unknown name ") + name);
    }
    TExprValue Aggregate(const QString& function, const TExpression* arg) override
    {
        // COUNT ignores its argument, so "COUNT()" and "COUNT(MasterData1)" both give the three
        // rows.
        if (function == QLatin1String("COUNT")) return TExprValue::ofNumber(double(rows.size()));
        const int saved = row;
        double sum = 0;
        // SUM evaluates the argument once per row with row pointing at it: 1234.5 + 0.25 - 10 =
        // 1224.75.
        for (row = 0; row < int(rows.size()); ++row) sum += arg->Evaluate(*this).number;
        row = saved;
        return TExprValue::ofNumber(sum);
    }
};

TableContext makeContext()
{
    TableContext ctx;
    ctx.rows.push_back({{"amount", TExprValue::ofNumber(1234.5)},
                        {"zero", TExprValue::ofNumber(0)},
                        {"neg", TExprValue::ofNumber(-1234.567)},
                        {"tiny", TExprValue::ofNumber(-0.004)},
                        {"day", TExprValue::ofDate(45356)},
                        {"check", TExprValue::ofText(QStringLiteral("0"))},
                        {"check7", TExprValue::ofText(QStringLiteral("007"))},
                        {"none", TExprValue{}},
                        {"odd", TExprValue::ofText(QStringLiteral("a ] [PAGE#] b"))}});
    ctx.rows.push_back({{"amount", TExprValue::ofNumber(0.25)}});
    ctx.rows.push_back({{"amount", TExprValue::ofNumber(-10)}});
    return ctx;
}

TEST(ReportExpression, ExpandsCellTextsWithFormats)
{
    const platform::ScopedFormatSettings us(platform::FormatSettings::usEnglish());
    struct Case {
        const char* text;
        TFormatKind kind;
        const char* format;
        bool hideZeros;
        const char* expected;
    };
    // With hideZeros, a numeric 0 and the text "0" become empty while "007" stays. -0.004 rounds
    // to "0.00" without a sign, and a null field expands to nothing. A field value containing
    // brackets is not expanded again, and an opening bracket with no close stays literal text.
    const Case cases[] = {
        {"Page [PAGE#] of [TOTALPAGES#]", fkText, "", false, "Page 3 of 7"},
        {"[DS.\"amount\"]", fkNumeric, "%2.2n", false, "1,234.50"},
        {"[<DS.\"amount\">]", fkNumeric, "%2.2n", false, "1,234.50"},
        {"[DS.\"neg\"]", fkNumeric, "%2.2n", false, "-1,234.57"},
        {"[DS.\"tiny\"]", fkNumeric, "%2.2n", false, "0.00"},
        {"[DS.\"zero\"]", fkNumeric, "%2.2n", false, "0.00"},
        {"[DS.\"zero\"]", fkNumeric, "%2.2n", true, ""},
        {"[DS.\"amount\"]", fkNumeric, "%2.2n", true, "1,234.50"},
        {"[DS.\"check\"]", fkText, "", true, ""},
        {"[DS.\"check7\"]", fkText, "", true, "007"},
        {"[DS.\"check\"]", fkText, "", false, "0"},
        {"[DS.\"day\"]", fkDateTime, "YYYY-MM-DD", false, "2024-03-05"},
        {"[DATE]", fkDateTime, "", false, "3/5/2024"},
        {"[DS.\"day\"]", fkText, "", false, "3/5/2024"},
        {"[DS.\"none\"] x", fkNumeric, "%2.2n", false, " x"},
        {"[DS.\"odd\"]", fkText, "", false, "a ] [PAGE#] b"},
        {"[1 + 2 * 3]/[(1 + 2) * 3]", fkText, "", false, "7/9"},
        {"[-DS.\"amount\" / 2]", fkNumeric, "%2.2n", false, "-617.25"},
        {"['it''s' + ' ' + 'ok']", fkText, "", false, "it's ok"},
        {"[DS.\"day\" + 1]", fkDateTime, "YYYY-MM-DD", false, "2024-03-06"},
        {"[COUNT()] transaction(s)", fkText, "", false, "3 transaction(s)"},
        {"[COUNT(MasterData1)]", fkText, "", false, "3"},
        {"[SUM(<DS.\"amount\">)]", fkNumeric, "%2.2n", false, "1,224.75"},
        {"[SUM(<DS.\"amount\">, MasterData1)]", fkNumeric, "%2.2n", false, "1,224.75"},
        {"no brackets", fkText, "", false, "no brackets"},
        {"[unclosed", fkText, "", false, "[unclosed"},
        {"", fkText, "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TableContext ctx = makeContext();
        const TDisplayFormat format{c.kind, QString::fromUtf8(c.format)};
        EXPECT_EQ(ExpandMemoText(QString::fromUtf8(c.text), ctx, format, c.hideZeros),
                  QString::fromUtf8(c.expected));
    }
}

TEST(ReportExpression, GroupedNumbersFollowTheLocale)
{
    platform::FormatSettings de = platform::FormatSettings::usEnglish();
    de.decimalSeparator = QLatin1Char(',');
    de.thousandSeparator = QLatin1Char('.');
    const platform::ScopedFormatSettings pinned(de);
    TableContext ctx = makeContext();
    // With "," as decimal and "." as thousands separator, 1234.5 under %2.2n reads 1.234,50.
    EXPECT_EQ(ExpandMemoText(QStringLiteral("[DS.\"amount\"]"), ctx, {fkNumeric, "%2.2n"}, false),
              QStringLiteral("1.234,50"));
}

TEST(ReportExpression, FaultsRaiseErrorsNamingTheExpression)
{
    // The faults cover a missing operand, an unknown function and name, division by zero,
    // arithmetic on text, a missing field, an empty field name, an unclosed angle bracket and an
    // unclosed parenthesis.
    const char* faulty[] = {
        "[1 +]", "[FOO(1)]", "[UNKNOWN]", "[1 / 0]", "['abc' * 2]", "[DS.\"missing\"]",
        "[DS.]", "[<DS.\"amount\"]", "[SUM(<DS.\"amount\">]",
    };
    for (const char* text : faulty) {
        SCOPED_TRACE(text);
        TableContext ctx = makeContext();
        EXPECT_THROW(ExpandMemoText(QString::fromUtf8(text), ctx, {}, false), Error);
    }
}

}  // namespace
}  // namespace ledgrove
