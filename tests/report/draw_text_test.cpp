/*
 * Tests TDrawText's layout of paragraphs into lines using FixedMeasurer, which gives every UTF-16
 * unit the same advance, so wrap points and heights come out exact. A second test measures with
 * the platform's PDF font faces instead of the fake one. TextToLines is checked for how it breaks
 * text into lines.
 */
#include "report/draw_text.h"

#include <gtest/gtest.h>

#include "platform/fonts.h"
#include "report/fixed_measurer.h"

namespace ledgrove {
namespace {

using test::FixedMeasurer;

class DrawTextTest : public ::testing::Test {
protected:
    // Every fixture test measures with the fixed measurer: 10 pixels a unit at the default 10
    // points.
    void SetUp() override { dt.SetMeasurer(std::make_shared<FixedMeasurer>()); }

    // Lays `paragraphs` out 100 pixels wide.
    void layout(const QStringList& paragraphs, double paragraphGap = 0, double charSpacing = 0,
                bool wordWrap = true)
    {
        dt.SetFont(TReportFont{});
        // Only the first option, word wrap, varies between cases; the rest stay the same for every
        // layout.
        dt.SetOptions(wordWrap, false, false, false, true, true, 0);
        dt.SetGaps(paragraphGap, charSpacing, 2);
        // At 10 pixels a character a line holds ten characters. "exactly10!" fits on one line, and
        // the 25-letter word breaks into 10, 10 and 5.
        const QRect rect(0, 0, 101, 50);
        dt.SetDimensions(1, 1, 1, rect, rect);
        dt.SetText(paragraphs);
    }

    TDrawText dt;
};

TEST_F(DrawTextTest, WrapsAtBlanksAndFlagsParagraphEnds)
{
    // In these cases a line flag of 1 marks a paragraph's first line, 2 its last, 3 a line that is
    // both and 0 one that is neither.
    struct Case {
        QStringList paragraphs;
        double paragraphGap;
        double charSpacing;
        bool wordWrap;
        QStringList lines;
        std::vector<int> flags;
    };
    const QString longWord = QStringLiteral("abcdefghijklmnopqrstuvwxy");
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
    // A break drops its run of blanks, so "aaaa    bbbb" starts the second line with "bbbb". A
    // paragraph gap of 20 narrows only the first line to 80 pixels, so "aaaa bbbb" (90) no longer
    // fits there but does on the next line. In the last case "x" plus four smiles is 9 units; a
    // fifth smile would need 11, and the break falls between surrogate pairs.
    const Case cases[] = {
        {{"aaaa bbbb cccc"}, 0, 0, true, {"aaaa bbbb", "cccc"}, {1, 2}},
        {{"aaaa bbbb cc"}, 0, 0, true, {"aaaa bbbb", "cc"}, {1, 2}},
        {{"exactly10!"}, 0, 0, true, {"exactly10!"}, {3}},
        {{longWord}, 0, 0, true, {"abcdefghij", "klmnopqrst", "uvwxy"}, {1, 0, 2}},
        {{"aaaa    bbbb cccc"}, 0, 0, true, {"aaaa", "bbbb cccc"}, {1, 2}},
        {{"short", "", "two"}, 0, 0, true, {"short", "", "two"}, {3, 3, 3}},
        {{"aaaa bbbb cccc dddd"}, 20, 0, true, {"aaaa", "bbbb cccc", "dddd"}, {1, 0, 2}},
        {{"aaaa bbbb cccc"}, 0, 1, true, {"aaaa bbbb", "cccc"}, {1, 2}},
        {{"aaaaa bbbbb"}, 0, 1, true, {"aaaaa", "bbbbb"}, {1, 2}},
        {{"aaaa bbbb cccc"}, 0, 0, false, {"aaaa bbbb cccc"}, {3}},
        {{"x" + smile.repeated(6)},
         0,
         0,
         true,
         {"x" + smile.repeated(4), smile.repeated(2)},
         {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paragraphs.join(QLatin1Char('|')).toStdString());
        layout(c.paragraphs, c.paragraphGap, c.charSpacing, c.wordWrap);
        // WrappedText is the laid-out lines joined with LF.
        EXPECT_EQ(dt.OutLines(), c.lines);
        EXPECT_EQ(dt.LineFlags(), c.flags);
        EXPECT_EQ(dt.WrappedText(), c.lines.join(QLatin1Char('\n')));
    }
}

TEST_F(DrawTextTest, LineHeightIsWholePixelFontPlusSpacing)
{
    layout({"one", "two"});
    // 10 points are 13 whole pixels; the fake face is one em high.
    EXPECT_EQ(dt.LineHeight(), 13 + 2);
    EXPECT_EQ(dt.CalcHeight(1), 2 * 15 + 2);
    // Three characters at 10 pixels each measure 30.
    EXPECT_DOUBLE_EQ(dt.TextWidth(QStringLiteral("abc")), 30);
}

// Without a measurer set, widths come from the font face. The face's advance in thousandths of an
// em, times the size, gives points, and dividing by 0.75 turns points into pixels. So an advance
// of 1000 at 14 points is 14 points, about 18.7 pixels.
TEST(DrawTextPlatform, MeasuresWithThePdfWritersFonts)
{
    TDrawText dt;
    TReportFont font;
    font.Size = 14;
    font.Style = fsBold;
    dt.SetFont(font);
    const QString text = QStringLiteral("Transactions");
    const auto face = platform::fontFor(font.Name, true, false);
    EXPECT_DOUBLE_EQ(dt.TextWidth(text), 14 * face->textWidth(text) / 1000.0 / 0.75);
    // The line height depends on the face, so it is only bounded.
    EXPECT_GT(dt.LineHeight(), 19);
    EXPECT_LT(dt.LineHeight(), 30);
}

TEST(TextToLines, SplitsAsAStringListTakesText)
{
    struct Case {
        const char* text;
        QStringList lines;
    };
    // CR, LF and CRLF each end a line, and a final break adds no empty line. Hence one CRLF gives
    // one empty line and two give two.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"payee\r\n", {"payee"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\rb\n", {"a", "b"}},
        {"\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToLines(QString::fromUtf8(c.text)), c.lines);
    }
}

}  // namespace
}  // namespace ledgrove
