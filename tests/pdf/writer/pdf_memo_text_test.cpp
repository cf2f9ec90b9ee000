/*
 * Tests how the PDF writer lays out and writes memo text. Drawings through PageDrawer are compared
 * operator by operator for clipping, font selection, simulated styles, colours, alignment,
 * justification, rotation and rules. Whole reports exported to files are read back with pdftotext
 * and a font listing. Small helpers map pixels to the drawer's page coordinates, measure and shape
 * text the way the tests expect the writer to, and pick Td operands out of the output. The shared
 * TDrawText layout and the export lock are taken and released around each use. Two tests check
 * that neither stays held after a memo without lines or one whose font file vanishes.
 */
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "../truetype/ttf_test_fonts.h"
#include "pdf/writer/pdf_export.h"
#include "pdf/writer/pdf_font.h"
#include "pdf_draw_fixture.h"
#include "pdf_test_support.h"
#include "pdf_text_fixture.h"
#include "platform/error.h"
#include "platform/fonts.h"
#include "platform/format_settings.h"
#include "report/draw_text.h"
#include "report/report_dataset.h"
#include "report/transaction_table.h"

namespace ledgrove {
namespace {

using test::MemoSpec;
using test::PageDrawer;

// PageDrawer's page: PdfX(x) = x * 0.75 + 0.5, PdfY(y) = 791.5 - y * 0.75.
double X(double x)
{
    // A memo at x = 100 pixels starts at 75.5 points.
    return x * 0.75 + 0.5;
}
double Y(double y)
{
    // Pixel rows grow downwards while PDF y grows upwards: Y(120) = 701.5.
    return 791.5 - y * 0.75;
}
QByteArray N(double v)
{
    // Expected numbers go through NumberText so they compare as text with the written lines, such
    // as 151.50.
    return NumberText(v);
}

// The memo's line height as the shared layout gives it.
double lineHeight(const TCustomMemoView& memo)
{
    TDrawText& layout = TDrawText::Instance();
    // The layout is a single shared instance. It is locked while its font and gaps are set and the
    // line height is read, and unlocked before returning.
    layout.Lock();
    layout.SetFont(memo.Font);
    layout.SetGaps(memo.ParagraphGap, memo.CharSpacing, memo.LineSpacing);
    const double lh = layout.LineHeight();
    layout.Unlock();
    return lh;
}

// Width in pixels of a text as the writer measures a line.
double linePixels(const TReportFont& font, const QString& text)
{
    const auto face = platform::fontFor(font.Name, font.has(fsBold), font.has(fsItalic));
    // The face's width times Size / 1000 gives points, and dividing by 0.75 gives pixels. 2000 at
    // size 10 is 20 points, about 26.67 pixels.
    return font.Size * face->textWidth(text) / 0.75 / 1000;
}

QByteArray hexOf(const TReportFont& font, const QString& text)
{
    const auto face = platform::fontFor(font.Name, font.has(fsBold), font.has(fsItalic));
    PdfGlyphs g;
    // Shaped glyph ids, not characters, are hex-encoded, in the order shape returns them.
    for (const platform::ShapedGlyph& s : face->shape(text)) g.push_back(s.glyphId);
    return GlyphsToHex(g);
}

// Returns -1 if line does not occur at or after from.
qsizetype indexOf(const QList<QByteArray>& lines, const QByteArray& line, qsizetype from = 0)
{
    for (qsizetype i = from; i < lines.size(); ++i)
        if (lines[i] == line) return i;
    return -1;
}

// The "x y Td" operands of every text line, in order.
std::vector<std::pair<double, double>> positions(const QList<QByteArray>& lines)
{
    std::vector<std::pair<double, double>> out;
    for (const QByteArray& l : lines)
        if (l.endsWith(" Td")) {
            // Only the first two space-separated fields are read, so the line must begin with the
            // x and y operands.
            const QList<QByteArray> p = l.split(' ');
            out.emplace_back(p[0].toDouble(), p[1].toDouble());
        }
    return out;
}

TEST(PdfMemoText, PlainMemo)
{
    PageDrawer d;
    auto memo = test::makeMemo(
        {.text = QStringLiteral("Hello"), .left = 100, .top = 100, .width = 200, .height = 20});
    const double lh = lineHeight(*memo);
    // The clip is the memo's box widened by one pixel on each side: 202 x 22 pixels from (99,
    // 121), or 151.50 x 16.50 points. The text starts 2 pixels in, with its Td y at top + lh - 2
    // pixels.
    const QList<QByteArray> expected = {
        "q",
        N(X(99)) + ' ' + N(Y(121)) + " 151.50 16.50 re",
        "W",
        "n",
        "/F0 10 Tf",
        "0 0 0 rg",
        "BT",
        N(X(102)) + ' ' + N(Y(100 + 1 - 1 + lh - 2)) + " Td",
        '<' + hexOf(memo->Font, QStringLiteral("Hello")) + "> Tj",
        "ET",
        "Q",
    };
    EXPECT_EQ(d.draw(*memo), expected);
    // One font object and one page reference for the single face.
    ASSERT_EQ(d.pdf.FFonts.size(), 1u);
    EXPECT_EQ(d.pdf.FPageFonts.size(), 1u);
}

TEST(PdfMemoText, OneFontPerFaceAndStyle)
{
    // One drawer serves all cases, so fonts accumulate and each case either reuses a name or adds
    // the next one.
    PageDrawer d;
    struct Case {
        QString face;
        TFontStyles style;
        int size;
        const char* font;
    };
    const Case cases[] = {
        {QStringLiteral("Arial"), 0, 10, "/F0 10 Tf"},
        {QStringLiteral("Arial"), fsBold, 10, "/F1 10 Tf"},
        {QStringLiteral("Arial"), 0, 14, "/F0 14 Tf"},  // size does not count
        {QStringLiteral("arial"), 0, 10, "/F2 10 Tf"},  // letter case does
        {QStringLiteral("Arial"), fsUnderline, 10, "/F3 10 Tf"},
        // A special face has one font for every style.
        {QStringLiteral("Arial Black"), 0, 10, "/F4 10 Tf"},
        {QStringLiteral("Arial Black"), fsBold | fsItalic, 12, "/F4 12 Tf"},
        {QStringLiteral("ARIAL BLACK"), fsBold, 12, "/F5 12 Tf"},
        {QStringLiteral("Arial"), fsBold, 8, "/F1 8 Tf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        auto memo = test::makeMemo(
            {.text = QStringLiteral("Text"), .face = c.face, .size = c.size, .style = c.style});
        EXPECT_GE(indexOf(d.draw(*memo), c.font), 0);
    }
    // Six distinct fonts: Arial, Arial bold, arial, Arial underlined, Arial Black in any style,
    // and ARIAL BLACK. Sizes 14 and 8 reuse F0 and F1.
    EXPECT_EQ(d.pdf.FFonts.size(), 6u);
    EXPECT_EQ(d.pdf.FPageFonts.size(), 6u);
    // Names are numbered in the order the fonts were first needed.
    for (size_t i = 0; i < d.pdf.FFonts.size(); ++i)
        EXPECT_EQ(d.pdf.FFonts[i]->Name, "/F" + IntText(qint64(i)));
}

TEST(PdfMemoText, SimulatedBoldAndItalicOfSpecialFaces)
{
    struct Case {
        const char* name;
        QString face;
        TFontStyles style;
        // stroked and sheared say whether bold is simulated by stroking the glyph outlines and
        // italic by a shear matrix.
        bool stroked;
        bool sheared;
    };
    // Arial bold italic is not a special face, so it gets neither operator.
    const Case cases[] = {
        {"special bold", QStringLiteral("Arial Black"), fsBold, true, false},
        {"special italic", QStringLiteral("MS UI Gothic"), fsItalic, false, true},
        {"special bold italic", QStringLiteral("Arial Narrow"), fsBold | fsItalic, true, true},
        {"ordinary bold italic", QStringLiteral("Arial"), fsBold | fsItalic, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDrawer d;
        auto memo =
            test::makeMemo({.text = QStringLiteral("Styled"), .face = c.face, .style = c.style});
        memo->Font.Color = rgbColor(255, 0, 0);
        const QList<QByteArray> lines = d.draw(*memo);
        // The Td line comes right after BT; its x and y are reused to check the Tm origin.
        const qsizetype td = indexOf(lines, "BT") + 1;
        ASSERT_GT(td, 0);
        const QList<QByteArray> at = lines[td].split(' ');
        qsizetype next = td + 1;
        if (c.sheared) {
            // The shear is a text matrix with horizontal skew 0.3333 at the same origin as Td.
            EXPECT_EQ(lines[next], "1 0 0.3333 1 " + at[0] + ' ' + at[1] + " Tm");
            ++next;
        }
        if (c.stroked) {
            // Render mode 2 fills and strokes the glyphs; the 0.29 point stroke takes the font's
            // red.
            EXPECT_EQ(lines[next], QByteArray("2 Tr 0.29 w 1.00 0.00 0.00 RG"));
            ++next;
        }
        EXPECT_TRUE(lines[next].endsWith("> Tj"));
        EXPECT_EQ(lines[next + 1], QByteArray("ET"));
        // A stroked run resets the render mode to 0 after ET; otherwise Q closes the memo straight
        // away.
        EXPECT_EQ(lines[next + 2], QByteArray(c.stroked ? "0 Tr" : "Q"));
    }
}

TEST(PdfMemoText, ColoursBackgroundShadowAndHighlight)
{
    {
        SCOPED_TRACE("font without colour, background");
        PageDrawer d;
        auto memo = test::makeMemo({.text = QStringLiteral("Black"),
                                    .style = fsUnderline,
                                    .left = 100,
                                    .top = 100,
                                    .width = 200,
                                    .height = 20});
        memo->Font.Color = clNone;
        // Blue background behind text whose font colour is clNone, with an underline.
        memo->Color = rgbColor(0, 0, 255);
        const QList<QByteArray> lines = d.draw(*memo);
        const qsizetype fill = indexOf(lines, "0.00 0.00 1.00 rg");
        ASSERT_GT(fill, 0);
        // The background fills the memo's 200 x 20 pixel box exactly, 150 x 15 points, without the
        // clip's extra pixel.
        EXPECT_EQ(lines[fill + 1], N(X(100)) + ' ' + N(Y(120)) + " 150.00 15.00 re");
        EXPECT_EQ(lines[fill + 2], QByteArray("f"));
        // The background is filled before the text colour is set.
        EXPECT_GT(indexOf(lines, "0 0 0 rg"), fill);
        // The underline is black like the text, not the colour "none" stands for.
        EXPECT_GT(indexOf(lines, "0 0 0 RG"), 0);
    }
    {
        SCOPED_TRACE("drop shadow");
        PageDrawer d;
        auto memo = test::makeMemo({.text = QStringLiteral("Shadow"),
                                    .left = 100,
                                    .top = 100,
                                    .width = 200,
                                    .height = 20});
        // A 4 pixel shadow is drawn as two filled and stroked strips, to the right and below, and
        // the box shrinks by the shadow's width.
        memo->Frame.DropShadow = true;
        memo->Frame.ShadowWidth = 4;
        memo->Frame.ShadowColor = rgbColor(128, 128, 128);
        memo->Color = clWhite;
        const QList<QByteArray> lines = d.draw(*memo);
        // Right strip: x 296..300 and rows 104..120 (3 x 12 points). Bottom strip: x 104..300 and
        // rows 116..120 (147 x 3). Background: x 100..296 and rows 100..116.
        const QList<QByteArray> shadow = {
            "0.50 0.50 0.50 rg",
            "0.50 0.50 0.50 RG",
            N(X(296)) + ' ' + N(Y(120)) + " 3.00 12.00 re",
            "B",
            N(X(104)) + ' ' + N(Y(120)) + " 147.00 3.00 re",
            "B",
            // The background takes the size without the shadow.
            "1 1 1 rg",
            N(X(100)) + ' ' + N(Y(116)) + " 147.00 12.00 re",
            "f",
        };
        // mid(4) skips q, the clip rectangle, W and n.
        EXPECT_EQ(lines.mid(4, shadow.size()), shadow);
    }
    {
        SCOPED_TRACE("highlight");
        PageDrawer d;
        auto memo = test::makeMemo({.text = QStringLiteral("Alert")});
        // With the highlight active its settings are used: yellow background, and red 12 point
        // Liberation Serif text as font F0.
        memo->Highlight.Active = true;
        memo->Highlight.Font.Name = QStringLiteral("Liberation Serif");
        memo->Highlight.Font.Size = 12;
        memo->Highlight.Font.Color = rgbColor(255, 0, 0);
        memo->Highlight.Color = rgbColor(255, 255, 0);
        const QList<QByteArray> lines = d.draw(*memo);
        EXPECT_GE(indexOf(lines, "1.00 1.00 0.00 rg"), 0);
        EXPECT_GE(indexOf(lines, "/F0 12 Tf"), 0);
        EXPECT_GE(indexOf(lines, "1.00 0.00 0.00 rg"), 0);
        // Drawing copies the highlight's font into the memo itself.
        EXPECT_EQ(memo->Font.Name, QStringLiteral("Liberation Serif"));
    }
}

TEST(PdfMemoText, HorizontalAlignmentAndCharacterSpacing)
{
    const QString text = QStringLiteral("Amount");
    struct Case {
        THAlign align;
        double spacing;  // pixels
        const char* spacingLine;
    };
    // Spacing in pixels becomes Tc in points: 2 gives 1.50 and -1 gives -0.75, while zero writes
    // no Tc. A single unwrapped haBlock line is placed like haLeft.
    const Case cases[] = {
        {haLeft, 0, nullptr},   {haRight, 0, nullptr},     {haCenter, 0, nullptr},
        {haLeft, 2, "1.50 Tc"}, {haRight, 2, "1.50 Tc"},   {haCenter, 2, "1.50 Tc"},
        {haBlock, 0, nullptr},  {haRight, -1, "-0.75 Tc"},
    };
    for (const Case& c : cases) {
        // Trace label: alignment times 100 plus the spacing.
        SCOPED_TRACE(int(c.align) * 100 + int(c.spacing));
        PageDrawer d;
        auto memo = test::makeMemo(
            {.text = text, .hAlign = c.align, .left = 100, .top = 100, .width = 200});
        memo->CharSpacing = c.spacing;
        const QList<QByteArray> lines = d.draw(*memo);
        const qsizetype colour = indexOf(lines, "0 0 0 rg");
        ASSERT_GT(colour, 0);
        // When present, Tc sits between the fill colour and BT.
        EXPECT_EQ(lines[colour + 1], QByteArray(c.spacingLine ? c.spacingLine : "BT"));
        const double lwp = linePixels(memo->Font, text);
        // The text area begins 2 pixels inside the memo and is 4 pixels narrower: 102 and 196
        // here.
        const double p1 = 100 + 2, wd = 200 - 4;
        double x = p1;
        if (c.align == haRight) x = p1 + wd - lwp;
        // Worked example: a line of 50 pixels, centred, starts at 102 + (196 - 50) / 2 = 175.
        if (c.align == haCenter) x = p1 + (wd - lwp) / 2;
        double expected = X(x);
        // Only right-aligned lines move left by the spacing of their characters.
        if (c.align == haRight) expected -= (text.size() - 1) * c.spacing * 0.75;
        const auto at = positions(lines);
        ASSERT_EQ(at.size(), 1u);
        // The tolerance covers the two-decimal rounding of written numbers.
        EXPECT_NEAR(at[0].first, expected, 0.006);
    }
}

TEST(PdfMemoText, VerticalAlignmentEmptyLinesAndIndent)
{
    const double top = 100, height = 120;
    for (TVAlign align : {vaTop, vaCenter, vaBottom}) {
        SCOPED_TRACE(int(align));
        PageDrawer d;
        auto memo = test::makeMemo({.text = QStringLiteral("First\n\nThird"),
                                    .vAlign = align,
                                    .left = 100,
                                    .top = top,
                                    .height = height});
        // A ParagraphGap of 10 pixels shows up only as the first line's indent, x 112 instead of
        // 102, not as vertical space.
        memo->ParagraphGap = 10;
        const double lh = lineHeight(*memo);
        const QList<QByteArray> lines = d.draw(*memo);
        // The empty line writes nothing, and the third line stays in its place.
        EXPECT_EQ(lines.count("BT"), 2);
        const auto at = positions(lines);
        ASSERT_EQ(at.size(), 2u);
        // p1 is the top of the text area and p2 its height, 118 pixels here.
        const double p1 = top + 1 - 1, p2 = height - 2;
        // Baseline of line i in pixels among three lines of lh each. At the top the first is at p1
        // + lh; at the bottom the last is at p1 + p2; centred, the 3 lh block sits in the middle
        // of p2.
        auto baseline = [&](int i) {
            switch (align) {
                case vaBottom:
                    return p1 + p2 - (3 - i - 1) * lh;
                case vaCenter:
                    return p1 + (p2 - 3 * lh) / 2 + (i + 1) * lh;
                default:
                    return p1 + (i + 1) * lh;
            }
        };
        // The Td y is 2 pixels above the baseline, as in the plain memo.
        EXPECT_NEAR(at[0].second, Y(baseline(0) - 2), 0.006);
        EXPECT_NEAR(at[1].second, Y(baseline(2) - 2), 0.006);
        // Two line heights apart, because the empty line keeps its place.
        EXPECT_NEAR(at[0].second - at[1].second, 2 * lh * 0.75, 0.011);
        // Lines that were not wrapped: only the memo's first line is indented.
        EXPECT_NEAR(at[0].first, X(112), 0.006);
        EXPECT_NEAR(at[1].first, X(102), 0.006);
    }
}

// A justified right-to-left line that clearly does not fill its width sits
// at the right edge; one within 5 % of the width stays at the left, as a
// left-to-right line always does.
TEST(PdfMemoText, JustifiedRightToLeftLineThatDoesNotFill)
{
    const QString text = QString::fromUtf16(u"\u05E9\u05DC\u05D5\u05DD");
    TReportFont font;
    font.Name = QStringLiteral("DejaVu Sans");
    font.Size = 10;
    // Width of the word in pixels, as the helper measures a line.
    const double lwp = linePixels(font, text);
    struct Case {
        const char* name;
        bool rtl;
        double width;  // of the text area
        bool atRight;
    };
    // width is the text area; the memo gets 4 more for the 2 pixel insets on both sides. lwp /
    // 0.97 leaves 3 % empty, under the 5 % limit, and lwp / 0.94 leaves 6 %.
    const Case cases[] = {
        {"right to left, short", true, 200, true},
        {"right to left, 3 % short", true, lwp / 0.97, false},
        {"right to left, 6 % short", true, lwp / 0.94, true},
        {"left to right, short", false, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDrawer d;
        auto memo = test::makeMemo({.text = text,
                                    .face = font.Name,
                                    .hAlign = haBlock,
                                    .rtl = c.rtl,
                                    .left = 100,
                                    .width = c.width + 4});
        const auto at = positions(d.draw(*memo));
        ASSERT_EQ(at.size(), 1u);
        // At the right edge the line starts at 102 + width - lwp.
        EXPECT_NEAR(at[0].first, X(c.atRight ? 102 + c.width - lwp : 102), 0.006);
    }
}

TEST(PdfMemoText, JustifiedLines)
{
    const QString paragraph =
        QStringLiteral("Interest paid on the savings account for the third quarter of the year");
    struct Case {
        const char* name;
        QString text;
        THAlign align;
        double width;
        int justified;  // lines written with TJ
        int plain;      // lines written with Tj
    };
    // A line without blanks has nothing to widen and stays with Tj even where it is not the
    // paragraph's last.
    const Case cases[] = {
        // Two wrapping paragraphs: every line but each paragraph's last is spread.
        {"two paragraphs", paragraph + QLatin1Char('\n') + paragraph, haBlock, 160, -1, 2},
        {"not wrapped", QStringLiteral("Short line\nAnother one"), haBlock, 400, 0, 2},
        {"left aligned", paragraph, haLeft, 160, 0, -1},
        {"no blanks", QStringLiteral("Withoutanyblanksbutstillfartoolongtofitononeline ok"),
         haBlock, 160, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDrawer d;
        // 160 pixels makes the paragraph wrap; 300 pixels of height leaves room for every line.
        auto memo = test::makeMemo(
            {.text = c.text, .hAlign = c.align, .left = 50, .width = c.width, .height = 300});
        const QList<QByteArray> lines = d.draw(*memo);
        int tj = 0, plain = 0;
        // A negative number between two hex strings of a TJ array widens the text at that point.
        static const QRegularExpression spacing(QStringLiteral(">(-\\d+)<"));
        for (const QByteArray& l : lines) {
            // Tj lines count as unspread, TJ lines as spread.
            if (l.endsWith("> Tj")) ++plain;
            if (!l.endsWith(">] TJ")) continue;
            ++tj;
            // Narrower text than the line: every blank is widened.
            EXPECT_TRUE(spacing.match(QString::fromLatin1(l)).hasMatch()) << l.toStdString();
        }
        // Every written line opens its own BT, so total counts lines. With -1 an expectation
        // becomes total minus the other count.
        const int total = int(lines.count("BT"));
        EXPECT_GE(total, 2);
        // -1 stands for "all the other lines".
        EXPECT_EQ(tj, c.justified >= 0 ? c.justified : total - c.plain);
        EXPECT_EQ(plain, c.plain >= 0 ? c.plain : total - c.justified);
    }
}

TEST(PdfMemoText, JustifiedLineFillsItsWidth)
{
    // The spacing after the blanks makes up exactly the missing width.
    PageDrawer d;
    const QString paragraph = QStringLiteral("one two three four five six seven eight nine ten");
    auto memo = test::makeMemo(
        {.text = paragraph, .hAlign = haBlock, .left = 50, .width = 150, .height = 200});
    const QList<QByteArray> lines = d.draw(*memo);
    // Keeps the last TJ line found.
    qsizetype at = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].endsWith(">] TJ")) at = i;
    ASSERT_GE(at, 0);
    // The memo is the drawer's only one, so its font is the first. UsedAlphabet and Widths are
    // parallel, one width for each used glyph id.
    const TPDFFont& font = static_cast<const TPDFFont&>(*d.pdf.FFonts[0]);
    auto widthOf = [&font](std::uint16_t gid) {
        for (size_t i = 0; i < font.UsedAlphabet.size(); ++i)
            if (font.UsedAlphabet[i] == gid) return font.Widths[i];
        // An unknown glyph id gives a large negative width, so the sum misses its target.
        return -100000;
    };
    // Drops the leading "[<" and the trailing ">] TJ", leaving hex strings joined by ">number<".
    const QByteArray body = lines[at].mid(2, lines[at].size() - 7);
    long long advance = 0, spacing = 0;
    int glyphs = 0;
    // After splitting on '<', each part is a hex string, then, except for the last, '>' and the
    // adjustment that follows it.
    for (const QByteArray& part : body.split('<')) {
        const qsizetype close = part.indexOf('>');
        const QByteArray hex = close < 0 ? part : part.left(close);
        // Each glyph id is four hex digits.
        for (qsizetype i = 0; i + 4 <= hex.size(); i += 4, ++glyphs)
            advance += widthOf(std::uint16_t(hex.mid(i, 4).toUInt(nullptr, 16)));
        if (close >= 0 && close + 1 < part.size()) spacing += part.mid(close + 1).toLongLong();
    }
    const double wd = 150 - 4;
    // Advances minus the spacing, in 1/1000 of the 10-point size, span the line.
    EXPECT_NEAR(advance - spacing, wd * 0.75 * 1000 / 10, 1.0);
    EXPECT_GT(glyphs, 0);
}

TEST(PdfMemoText, Rotation)
{
    struct Case {
        int rotation;
        const char* matrix;
    };
    // The first four cm operands are cos, sin, -sin and cos of the angle; at 45 degrees each
    // prints as 0.71 in size.
    const Case cases[] = {
        {90, "0.00 1.00 -1.00 0.00"},
        {180, "-1.00 0.00 0.00 -1.00"},
        {270, "0.00 -1.00 1.00 0.00"},
        {45, "0.71 0.71 -0.71 0.71"},
    };
    // A 40 x 200 pixel memo, so at 90 and 270 degrees the text runs along the 200 pixel side.
    const double l = 100, t = 100, W = 40, H = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        PageDrawer d;
        auto memo = test::makeMemo({.text = QStringLiteral("Up"),
                                    .rotation = c.rotation,
                                    .left = l,
                                    .top = t,
                                    .width = W,
                                    .height = H});
        const QList<QByteArray> lines = d.draw(*memo);
        qsizetype cm = -1;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].endsWith(" cm")) cm = i;
        ASSERT_GE(cm, 0);
        const QList<QByteArray> m = lines[cm].split(' ');
        EXPECT_EQ(m.mid(0, 4).join(' '), QByteArray(c.matrix));
        double cx = 0, cy = 0;
        if (c.rotation == 90) {
            // At 90 and 180 degrees the centre's x lies (10 × 0.8 + 40) / 2 = 24 pixels from the
            // left; at 270 degrees it lies (40 - 8) / 2 = 16.
            cx = X(l + (10 * 0.8 + W) / 2);
            cy = Y(t + H / 2);
        } else if (c.rotation == 180) {
            cx = X(l + (10 * 0.8 + W) / 2);
            cy = Y(t + H / 2 - 1 - 2);  // one line: GapY and two more pixels up
        } else if (c.rotation == 270) {
            cx = X(l + (W - 10 * 0.8) / 2);
            cy = Y(t + H / 2);
        } else {
            // At 45 degrees both centre offsets are half of W a + H a: (40 + 200) × 0.7071 / 2,
            // about 84.85 pixels.
            const double a = std::sqrt(0.5);
            cx = X(l + (W * a + H * a) * 0.5);
            cy = Y(t + (W * a + H * a) * 0.5);
        }
        EXPECT_EQ(m[4] + ' ' + m[5], N(cx) + ' ' + N(cy));
        // The text is placed relative to the centre: a left-aligned line
        // starts half the run length before it.
        const bool sideways = c.rotation != 180;
        const double run = sideways ? H : W;
        const double across = sideways ? W : H;
        const double lh = lineHeight(*memo);
        const auto at = positions(lines);
        ASSERT_EQ(at.size(), 1u);
        EXPECT_NEAR(at[0].first, 0.75 * -(run / 2), 0.006);
        // Across the run the first line sits lh below the middle of the across extent, written in
        // points.
        EXPECT_NEAR(at[0].second, -0.75 * (lh - across / 2) + 10 * 0.4, 0.006);
    }
}

TEST(PdfMemoText, UnderlineStrikeOutAndRuledLines)
{
    PageDrawer d;
    auto memo = test::makeMemo({.text = QStringLiteral("Total"),
                                .style = TFontStyles(fsUnderline | fsStrikeOut),
                                .left = 100,
                                .top = 100,
                                .width = 200,
                                .height = 100});
    // Underlines rules lines across the memo in the frame colour.
    memo->Underlines = true;
    memo->LineSpacing = 0;
    // LineSpacing is zeroed first so lineHeight measures the font alone; the difference then makes
    // every line exactly 15 pixels.
    memo->LineSpacing = 15 - lineHeight(*memo);  // a line height of 15 pixels
    memo->Frame.Color = rgbColor(0, 128, 0);
    const QList<QByteArray> lines = d.draw(*memo);
    // Height 100 over a line height of 15: six ruled lines.
    EXPECT_EQ(lines.count("0.00 0.50 0.00 RG"), 6);
    const qsizetype firstRule = indexOf(lines, "0.00 0.50 0.00 RG");
    // The first rule lies at the bottom of the first line: 100 + 1 + 1 + 15 pixels, less the
    // spacing.
    const QByteArray ruleY = N(Y(100 + 1 + 1 + 15 - memo->LineSpacing));
    EXPECT_EQ(lines[firstRule + 1], QByteArray("0.75 w"));
    EXPECT_EQ(lines[firstRule + 2], N(X(100)) + ' ' + ruleY + " m");
    // Rules span the memo's full width, 100 to 300 pixels.
    EXPECT_EQ(lines[firstRule + 3], N(X(300)) + ' ' + ruleY + " l");

    const auto at = positions(lines);
    ASSERT_EQ(at.size(), 1u);
    const double x = at[0].first, y = at[0].second;
    // End of the text in points, from its Td x.
    const double end = x + linePixels(memo->Font, QStringLiteral("Total")) * 0.75;
    const qsizetype et = indexOf(lines, "ET");
    // After ET come the underline, 1.2 points below the Td y, and the strike-out, 2.8 above it.
    // Both are 0.80 points wide and black like the text.
    const QList<QByteArray> rules = {
        "[] 0 d",
        "0 0 0 RG",
        "0.80 w",
        N(x) + ' ' + N(y - 1.2) + " m",
        N(end) + ' ' + N(y - 1.2) + " l",
        "S",
        "[] 0 d",
        "0 0 0 RG",
        "0.80 w",
        N(x) + ' ' + N(y + 2.8) + " m",
        N(end) + ' ' + N(y + 2.8) + " l",
        "S",
    };
    EXPECT_EQ(lines.mid(et + 1, rules.size()), rules);
    EXPECT_EQ(lines.last(), QByteArray("Q"));
}

TEST(PdfMemoText, FrameNarrowsTheLayout)
{
    // A memo just wide enough for its text: a left frame side of width 3
    // moves the layout one pixel right (round((3 - 1) / 2) = 1) and the text
    // wraps; width 2 gives round(0.5) = 0, halves going to the even number.
    const QString text = QStringLiteral("Alpha Beta");
    TReportFont font;
    TDrawText& layout = TDrawText::Instance();
    layout.Lock();
    layout.SetFont(font);
    layout.SetGaps(0, 0, 2);
    // Text width with the default font and a line spacing of 2.
    const double width = layout.TextWidth(text);
    layout.Unlock();
    struct Case {
        TFrameTypes sides;
        double frameWidth;
        int lines;
    };
    // A top side does not narrow the layout; a right side of width 2 already makes the text wrap,
    // unlike a left side of width 2.
    const Case cases[] = {
        {0, 3, 1}, {ftLeft, 3, 2}, {ftLeft, 2, 1}, {ftTop, 3, 1}, {ftRight, 2, 2},
    };
    for (const Case& c : cases) {
        // Trace label: frame sides times 10 plus the frame width.
        SCOPED_TRACE(int(c.sides) * 10 + int(c.frameWidth));
        PageDrawer d;
        // Memo width is the text width rounded up plus 3 pixels.
        auto memo = test::makeMemo(
            {.text = text, .left = 100, .width = std::ceil(width) + 3, .height = 60});
        memo->Frame.Typ = c.sides;
        memo->Frame.setWidth(c.frameWidth);
        EXPECT_EQ(d.draw(*memo).count("BT"), c.lines);
    }
}

TEST(PdfMemoText, SubstitutedFacesAreListedOnce)
{
    PageDrawer d;
    // The same missing face at two sizes still gives one list entry.
    for (int size : {10, 12}) {
        auto memo = test::makeMemo({.text = QStringLiteral("Fallback"),
                                    .face = QStringLiteral("No Such Face"),
                                    .size = size});
        d.draw(*memo);
    }
    auto known =
        test::makeMemo({.text = QStringLiteral("Known"), .face = QStringLiteral("DejaVu Sans")});
    // A face that is found adds no entry.
    d.draw(*known);
    ASSERT_EQ(d.pdf.FSubstitutedFonts.size(), 1);
    // Each entry begins with the requested name followed by " - ".
    EXPECT_TRUE(d.pdf.FSubstitutedFonts[0].startsWith(QStringLiteral("No Such Face - ")));
}

TEST(PdfMemoText, MemoWithoutLinesWritesNoText)
{
    PageDrawer d;
    auto memo = test::makeMemo({.text = QString()});
    // Memo is emptied as well, so the memo has no lines at all.
    memo->Memo.clear();
    const QList<QByteArray> lines = d.draw(*memo);
    EXPECT_EQ(lines.count("BT"), 0);
    EXPECT_EQ(lines.last(), QByteArray("Q"));
    // No font is created for a memo that writes no text.
    EXPECT_TRUE(d.pdf.FFonts.empty());
    // The layout is free again for the next memo.
    EXPECT_TRUE(pdfExportLock().tryLock());
    pdfExportLock().unlock();
}

// A memo whose font fails while it is written ends the export with the
// error; the layout and the writer's lock are free again, so the next
// document does not hang on them.
TEST(PdfMemoText, FailingFontLeavesTheLayoutFree)
{
    // A face of our own whose file is gone by the time the writer reads it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("ledgrove-vanishing.ttf"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(ttftest::synthFont().build());
    }
    // Registers the file with fontconfig for this process only. AppFonts removes the registration
    // when the test leaves, including through the skip below.
    ASSERT_TRUE(FcConfigAppFontAddFile(
        nullptr, reinterpret_cast<const FcChar8*>(file.toUtf8().constData())));
    struct AppFonts {
        ~AppFonts() { FcConfigAppFontClear(nullptr); }
    } appFonts;
    const QString face = QStringLiteral("Synth");
    // If fontconfig resolves the name to another file, removing ours would prove nothing.
    if (platform::findFont(face, false, false).file != file)
        GTEST_SKIP() << "the synthetic face is not offered";
    // The face is looked up while its file still exists; only afterwards is the file removed.
    platform::fontFor(face, false, false);
    ASSERT_TRUE(QFile::remove(file));

    PageDrawer d;
    auto memo = test::makeMemo({.text = QStringLiteral("AB"), .face = face});
    EXPECT_THROW(d.draw(*memo), Error);
    // The stream does not end with the closing Q.
    EXPECT_FALSE(d.pdf.OutStream->bytes.endsWith("Q\r\n")) << "the memo stays incomplete";
    ASSERT_TRUE(pdfExportLock().tryLock()) << "a held lock would hang the next memo";
    pdfExportLock().unlock();
    // A second memo on the same drawer completes normally.
    auto next = test::makeMemo({.text = QStringLiteral("Next")});
    EXPECT_EQ(d.draw(*next).last(), QByteArray("Q"));
}

// Whole documents read back by the independent tools.
TEST(PdfMemoTextDocument, TextComesOutInEveryFontAndDirection)
{
    struct Case {
        MemoSpec memo;
        QString expected;  // what pdftotext gives for it
    };
    const QString cyrillic = QString::fromUtf16(u"\u041F\u043B\u0430\u0442\u0451\u0436 \u2116 7");
    const QString hebrew = QString::fromUtf16(u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD");
    // The lam and alef of "salam" join into one glyph, which maps to both
    // letters; readers differ in the order they give a right-to-left
    // ligature's letters, so only the other word is compared.
    const QString arabic =
        QString::fromUtf16(u"\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645");
    const QString greek = QString::fromUtf16(u"\u0394\u03B5\u03BB\u03C4\u03AF\u03BF");
    // Cases cover faces, styles, alignments, scripts in both directions, rotations of 90 and 180
    // degrees, and letters with combining marks.
    const std::vector<Case> cases = {
        {{.text = QStringLiteral("Opening balance"), .top = 10}, QStringLiteral("Opening balance")},
        {{.text = QStringLiteral("Bold deposit"), .style = fsBold, .hAlign = haRight, .top = 40},
         QStringLiteral("Bold deposit")},
        {{.text = QStringLiteral("Italic memo"),
          .face = QStringLiteral("Liberation Serif"),
          .style = fsItalic,
          .hAlign = haCenter,
          .top = 70},
         QStringLiteral("Italic memo")},
        {{.text = QStringLiteral("Mono 1234.56"),
          .face = QStringLiteral("Liberation Mono"),
          .size = 12,
          .top = 100},
         QStringLiteral("Mono 1234.56")},
        {{.text = cyrillic, .face = QStringLiteral("Liberation Sans"), .top = 130}, cyrillic},
        {{.text = greek, .face = QStringLiteral("DejaVu Serif"), .vAlign = vaBottom, .top = 160},
         greek},
        {{.text = QStringLiteral("Underlined"),
          .style = TFontStyles(fsUnderline | fsBold),
          .top = 190},
         QStringLiteral("Underlined")},
        {{.text = hebrew,
          .face = QStringLiteral("DejaVu Sans"),
          .hAlign = haRight,
          .rtl = true,
          .top = 220},
         hebrew},
        {{.text = arabic, .face = QStringLiteral("DejaVu Sans"), .rtl = true, .top = 300},
         QString::fromUtf16(u"\u0639\u0644\u064A\u0643\u0645")},
        {{.text = QStringLiteral("Rotated"),
          .rotation = 90,
          .left = 600,
          .top = 400,
          .width = 30,
          .height = 150},
         QStringLiteral("Rotated")},
        {{.text = QString::fromUtf16(u"q\u0308x"),
          .face = QStringLiteral("DejaVu Sans"),
          .top = 340},
         QString::fromUtf16(u"q\u0308x")},
        {{.text = QStringLiteral("Upside down"), .rotation = 180, .top = 260},
         QStringLiteral("Upside down")},
        // Points follow their letters, and a letter read later without one is still itself.
        {{.text = QString::fromUtf16(u"\u05D0\u05B8\u05D1 \u05D0\u05D1"),
          .face = QStringLiteral("DejaVu Sans"),
          .rtl = true,
          .top = 370},
         QString::fromUtf16(u"\u05D0\u05B8\u05D1 \u05D0\u05D1")},
    };
    std::vector<MemoSpec> memos;
    for (const Case& c : cases) memos.push_back(c.memo);
    // Each case's text must come back out both without and with embedded fonts.
    for (bool embedded : {false, true}) {
        SCOPED_TRACE(embedded);
        // All cases go into one report, exported together.
        auto report = test::makeMemoReport(memos);
        TPDFExport f;
        f.EmbeddedFonts = embedded;
        const QString path = test::exportToArtifact(
            *report, f,
            embedded ? QStringLiteral("memo_text_embedded") : QStringLiteral("memo_text"));
        const QString text = test::extractedText(path);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.expected.toStdString());
            EXPECT_TRUE(text.contains(c.expected)) << text.toStdString();
        }
        for (const test::FontRow& row : test::listedFonts(path)) {
            SCOPED_TRACE(row.name.toStdString());
            // Every listed font matches the embedding option and is a CID TrueType font.
            EXPECT_EQ(row.embedded, embedded);
            EXPECT_EQ(row.type, QStringLiteral("CID TrueType"));
        }
    }
}

TEST(PdfMemoTextDocument, JustifiedParagraphKeepsItsWords)
{
    const QString paragraph = QStringLiteral(
        "Interest paid on the savings account for the third quarter of the year, "
        "less the tax withheld at source");
    auto report =
        test::makeMemoReport({{.text = paragraph, .hAlign = haBlock, .width = 220, .height = 200}});
    TPDFExport f;
    f.EmbeddedFonts = true;
    const QString path = test::exportToArtifact(*report, f, QStringLiteral("memo_justified"));
    // Line breaks become spaces and whitespace runs collapse. A match shows that widened gaps
    // neither add nor drop characters.
    QString text = test::extractedText(path);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.simplified();
    EXPECT_EQ(text, paragraph);
}

TEST(PdfMemoTextDocument, StatementReport)
{
    // The shipped transaction report is made of memos only: all its text
    // goes through the memo path, over two pages.
    platform::ScopedFormatSettings us{platform::FormatSettings::usEnglish()};
    TClientDataSet table;
    test::addTransactionFields(table);
    table.CreateDataSet();
    // 50 generated rows, then one appended row with a non-Latin payee and a memo containing & and
    // parentheses.
    test::fillGeneratedRows(table, 50);
    test::TestRow last;
    last.date = platform::encodeDate(2024, 3, 1);
    last.out = 12.5;
    last.payee = QString::fromUtf16(u"\u041C\u0430\u0433\u0430\u0437\u0438\u043D");
    last.memo = QStringLiteral("Groceries & more (weekly)");
    test::appendRow(table, last);
    TDBDataset db;
    db.UserName = QStringLiteral("ReportDB");
    db.DataSet = &table;
    TReport report;
    report.LoadFromResource(QStringLiteral("REP_PARSED_TRANSACTIONS"));
    report.AddDataSet(&db);
    report.PrepareReport();
    // The rows must spill onto a second prepared page.
    ASSERT_GE(report.PreparedPages.Count(), 2);

    TPDFExport f;  // the printer's options: only the file name is set
    const QString path = test::exportToArtifact(report, f, QStringLiteral("statement_report"));
    const QString text = test::extractedText(path);
    // The first and last generated rows and the appended row must all appear in the extracted
    // text.
    for (const QString& expected : {QStringLiteral("Payee 0"), QStringLiteral("Memo 49"),
                                    QStringLiteral("Payee 49"), last.payee, last.memo}) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_TRUE(text.contains(expected));
    }
    const std::vector<test::FontRow> fonts = test::listedFonts(path);
    EXPECT_FALSE(fonts.empty());
    // With default options no font is embedded.
    for (const test::FontRow& row : fonts) EXPECT_FALSE(row.embedded);
}

TEST(PdfMemoTextDocument, MarksTakeNoRoom)
{
    // Marks without a precomposed letter, and Hebrew points: as wide as the
    // same letters without them.
    struct Case {
        const char* name;
        QString marked, bare;
        bool rtl;
    } cases[] = {
        {"latin", QString::fromUtf8("x\u0303yq\u0301z"), QStringLiteral("xyqz"), false},
        {"hebrew", QString::fromUtf8("\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD"),
         QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD"), true},
    };
    std::vector<MemoSpec> memos;
    // Each marked memo is followed 30 pixels lower by its bare twin, 60 pixels per case.
    double top = 10;
    for (const Case& c : cases) {
        memos.push_back({.text = c.marked, .rtl = c.rtl, .top = top});
        memos.push_back({.text = c.bare, .rtl = c.rtl, .top = top + 30});
        top += 60;
    }
    auto report = test::makeMemoReport(memos);
    TPDFExport f;
    f.EmbeddedFonts = true;
    const QString path = test::exportToArtifact(*report, f, QStringLiteral("memo_marks"));
    // -bbox lists every word with its box, in UTF-8, on standard output.
    const test::ToolResult bbox = test::runTool(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
         QStringLiteral("-")});
    ASSERT_EQ(bbox.exitCode, 0);
    // Captures xMin, xMax and the word; yMin is matched but not used.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    // One word per memo, in the memos' order (right-to-left words as shown).
    std::vector<double> widths;
    for (const auto& m : word.globalMatch(QString::fromUtf8(bbox.output)))
        widths.push_back(m.captured(2).toDouble() - m.captured(1).toDouble());
    // One word per memo, so two per case.
    ASSERT_EQ(widths.size(), 2 * std::size(cases)) << bbox.output.toStdString();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Bare words wider than 10 keep the 5 % tolerance meaningful.
        EXPECT_GT(widths[2 * i + 1], 10);
        // The marked word's width is within 5 % of the bare word's width.
        EXPECT_NEAR(widths[2 * i], widths[2 * i + 1], widths[2 * i + 1] * 0.05);
    }
}

}  // namespace
}  // namespace ledgrove
