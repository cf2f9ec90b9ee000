/*
 * Tests report template loading in two ways: built-in resources go through TReport, and raw XML
 * goes through the local load helper, which wraps the bytes in a QBuffer for LoadReportTemplate.
 * The tests check the page and band layout of the built-in statement template. They check that
 * missing resources and malformed XML throw Error, and that a failed stream load keeps the
 * template already held. They also check that each memo attribute lands in the matching font,
 * alignment, frame, colour or format field.
 */
#include "report/report_template.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "platform/error.h"
#include "report/report.h"
#include "report/report_resources.h"

namespace ledgrove {
namespace {

TReportTemplate load(const QByteArray& xml)
{
    // QBuffer needs a mutable QByteArray, so the const argument is copied first. The buffer only
    // lives for this call, and the returned template is used after it is gone.
    QByteArray bytes = xml;
    QBuffer buffer(&bytes);
    return LoadReportTemplate(buffer);
}

TEST(ReportTemplate, BuiltInStatementTemplateHasTheLetterLayout)
{
    TReport report;
    report.LoadFromResource(QStringLiteral("REP_PARSED_TRANSACTIONS"));
    const TReportTemplate& t = report.Template();
    // 215.9 by 279.4 millimetres is 8.5 by 11 inches, the letter size the test name refers to.
    EXPECT_EQ(t.PaperSize, 1);
    EXPECT_DOUBLE_EQ(t.PaperWidth, 215.9);
    EXPECT_DOUBLE_EQ(t.PaperHeight, 279.4);
    // Only the sum of the four margins is pinned, so margin moved from one side to another passes
    // as long as the total stays 40.
    EXPECT_DOUBLE_EQ(t.LeftMargin + t.TopMargin + t.RightMargin + t.BottomMargin, 40);

    struct BandCase {
        TBandType type;
        double height;
        size_t memos;
    };
    // FindBand looks bands up by type, so this table's order need not match the order of bands in
    // the template.
    const BandCase bands[] = {
        {btReportTitle, 23.34, 0}, {btPageHeader, 52, 3},     {btColumnHeader, 42.16, 7},
        {btMasterData, 18.90, 6},  {btColumnFooter, 35.21, 4}, {btPageFooter, 21.10, 1},
    };
    for (const BandCase& b : bands) {
        // The band type is traced as an int, so a failure message tells which band it came from.
        SCOPED_TRACE(int(b.type));
        const TTemplateBand* band = t.FindBand(b.type);
        // ASSERT returns from the whole test, so once a band is missing, no later band in the
        // table is checked.
        ASSERT_NE(band, nullptr);
        EXPECT_DOUBLE_EQ(band->Height, b.height);
        EXPECT_EQ(band->Memos.size(), b.memos);
        for (const TTemplateMemo& m : band->Memos) {
            EXPECT_EQ(m.Font.Name, QStringLiteral("Arial"));
            // Each memo's right edge, Left plus Width, must stay within 740.41, and the memo name
            // is streamed so a failure names the offending memo.
            EXPECT_LE(m.Left + m.Width, 740.41) << m.Name.toStdString();
        }
    }
    // The loop above already asserted that every listed band, MasterData included, is found, so
    // this dereference has a band behind it.
    const TTemplateBand& data = *t.FindBand(btMasterData);
    EXPECT_EQ(data.DataSetName, QStringLiteral("ReportDB"));
    EXPECT_TRUE(data.PrintIfEmpty);
    EXPECT_TRUE(data.Stretch);
    // Memo indices are positions in the band's memo list in template order. Memo 1 holds two field
    // references joined by CRLF.
    EXPECT_EQ(data.Memos[1].Text, QStringLiteral("[ReportDB.\"payee\"]\r\n[ReportDB.\"memo\"]"));
    // Memo 4 carries a number format and hides zeros, while memo 5 shows them.
    EXPECT_EQ(data.Memos[4].DisplayFormat.FormatStr, QStringLiteral("%2.2n"));
    EXPECT_TRUE(data.Memos[4].HideZeros);
    EXPECT_FALSE(data.Memos[5].HideZeros);
    EXPECT_EQ(t.FindBand(btColumnFooter)->Memos[0].Frame.Typ, ftTop);
}

TEST(ReportTemplate, QifTemplateLoadsToo)
{
    TReport report;
    report.LoadFromResource(QStringLiteral("REP_PARSED_TRANSACTIONS_QIF"));
    ASSERT_NE(report.Template().FindBand(btMasterData), nullptr);
    // Name is taken from the resource name passed in.
    EXPECT_EQ(report.Name, QStringLiteral("REP_PARSED_TRANSACTIONS_QIF"));
}

TEST(ReportTemplate, MissingResourceIsAnError)
{
    // An unknown name, an empty name and a relative path each fail to resolve; each must throw and
    // leave the report without a template.
    for (const char* name : {"REP_NONE", "", "../reports/REP_PARSED_TRANSACTIONS"}) {
        SCOPED_TRACE(name);
        TReport report;
        EXPECT_THROW(report.LoadFromResource(QString::fromUtf8(name)), Error);
        EXPECT_FALSE(report.HasTemplate());
    }
}

TEST(ReportTemplate, InvalidTemplatesRaiseErrorsAndKeepThePrevious)
{
    // Each document breaks a single rule: empty input, non-XML, a wrong root, an unknown format,
    // no page, a non-numeric or oversized margin, two pages, a band without a type or with an
    // unknown type, a bare MasterData band, a negative width, an unknown attribute or value, a
    // child element inside a memo, and a truncated document.
    const char* bad[] = {
        "",
        "not xml",
        "<other/>",
        "<report format=\"2\"><page/></report>",
        "<report format=\"1\"></report>",
        "<report format=\"1\"><page paperWidth=\"abc\"/></report>",
        "<report format=\"1\"><page leftMargin=\"150\" rightMargin=\"150\"/></report>",
        "<report format=\"1\"><page/><page/></report>",
        "<report format=\"1\"><page><band height=\"10\"/></page></report>",
        "<report format=\"1\"><page><band type=\"Odd\"/></page></report>",
        "<report format=\"1\"><page><band type=\"MasterData\"/></page></report>",
        "<report format=\"1\"><page><band type=\"PageHeader\"><memo width=\"-1\"/></band></page></report>",
        "<report format=\"1\"><page><band type=\"PageHeader\"><memo colour=\"#000000\"/></band></page></report>",
        "<report format=\"1\"><page><band type=\"PageHeader\"><memo color=\"red\"/></band></page></report>",
        "<report format=\"1\"><page><band type=\"PageHeader\"><memo hAlign=\"middle\"/></band></page></report>",
        "<report format=\"1\"><page><band type=\"PageHeader\"><memo>a<b/></memo></band></page></report>",
        "<report format=\"1\"><page><band type=\"PageHeader\"><memo>open",
    };
    for (const char* xml : bad) {
        SCOPED_TRACE(xml);
        EXPECT_THROW(load(xml), Error);
    }

    TReport report;
    report.LoadFromResource(QStringLiteral("REP_PARSED_TRANSACTIONS"));
    // The truncated document follows a good load, and the check on six bands afterwards shows that
    // LoadFromStream replaces the template only on success.
    QByteArray broken("<report format=\"1\">");
    QBuffer buffer(&broken);
    EXPECT_THROW(report.LoadFromStream(buffer), Error);
    EXPECT_EQ(report.Template().Bands.size(), 6u);
}

TEST(ReportTemplate, ReadsMemoAttributes)
{
    // A single memo sets every attribute, and its text uses an entity to show that XML escapes are
    // decoded.
    const TReportTemplate t = load(
        "<report format=\"1\"><page><band type=\"PageHeader\" height=\"20\">"
        "<memo name=\"M\" left=\"1.5\" top=\"2\" width=\"30\" height=\"10\" fontName=\"Courier New\""
        " fontSize=\"9\" fontStyle=\"bold, italic\" fontColor=\"#FF0000\" hAlign=\"center\""
        " vAlign=\"bottom\" frame=\"left,bottom\" frameWidth=\"2\" color=\"#00FF00\""
        " format=\"datetime\" formatStr=\"DD.MM.YYYY\" stretch=\"true\" wordWrap=\"false\""
        " gapX=\"3\" gapY=\"0\" lineSpacing=\"1\">x &amp; y</memo></band></page></report>");
    const TTemplateMemo& m = t.Bands.at(0).Memos.at(0);
    EXPECT_EQ(m.Text, QStringLiteral("x & y"));
    EXPECT_EQ(m.Font.Name, QStringLiteral("Courier New"));
    // Comma-separated lists in fontStyle and frame become bit flags OR'd together; the space after
    // the comma is accepted.
    EXPECT_EQ(m.Font.Style, fsBold | fsItalic);
    EXPECT_EQ(m.Font.Color, rgbColor(255, 0, 0));
    EXPECT_EQ(m.Color, rgbColor(0, 255, 0));
    EXPECT_EQ(m.HAlign, haCenter);
    EXPECT_EQ(m.VAlign, vaBottom);
    EXPECT_EQ(m.Frame.Typ, ftLeft | ftBottom);
    // Only the bottom line's width is checked, and it takes the frameWidth value.
    EXPECT_EQ(m.Frame.BottomLine.Width, 2);
    EXPECT_EQ(m.DisplayFormat.Kind, fkDateTime);
    EXPECT_TRUE(m.Stretch);
    EXPECT_FALSE(m.WordWrap);
    EXPECT_EQ(m.GapX, 3);
    // An exact comparison is fine here because 1.5 is exactly representable as a double.
    EXPECT_EQ(m.Left, 1.5);
}

}  // namespace
}  // namespace ledgrove
