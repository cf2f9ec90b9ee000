/*
 * Checks the exact PDF operator lines a PageDrawer writes for line views with arrow heads, for
 * each shape kind and for check boxes, on a page without margins. Cases give positions in points,
 * turn them into the pixel geometry the views carry, and compare the drawer's output line by line.
 * Two further tests cover state between objects. Each object writes its own dash pattern and no
 * graphics state is saved. Objects of zero size still export a document whose paths keep their
 * heads and fill operators.
 */
#include <gtest/gtest.h>

#include <functional>

#include "pdf_draw_fixture.h"
#include "pdf_text_fixture.h"

namespace ledgrove::test {
namespace {

using Lines = QList<QByteArray>;

// Without margins PdfX(x) = 0.75 x and PdfY(y) = 792 - 0.75 y, so a point
// (X, Y) in points is the pixel (X / 0.75, (792 - Y) / 0.75).
double px(double points)
{
    // Inverse of PdfX: 150 points come from 200 pixels.
    return points / 0.75;
}

TEST(PdfLines, LineWithArrowHeads)
{
    // One line from (x1, y1) to (x2, y2) in PDF points; the loop turns these into the view's Left,
    // Top, Width and Height in pixels.
    struct Case {
        const char* name;
        double x1, y1, x2, y2;  // points
        // start and end choose which ends get a head; solid makes a head a filled, closed triangle
        // instead of an open V.
        bool start, end, solid;
        Lines head;  // lines after the line's own six
    };
    // Each head reaches 15 points back along the line and 3.75 points to either side of it. For
    // the end (300, 700) of the horizontal line that gives 285.00 696.25 and 285.00 703.75. In the
    // slanted case the line runs from (300, 700) towards (0, 300), unit (-0.6, -0.8), so the base
    // is at (291, 688) and the sides at ±3.75 × (0.8, -0.6): (294, 685.75) and (288, 690.25).
    const Case cases[] = {
        {"horizontal, arrow at the end",
         100,
         700,
         300,
         700,
         false,
         true,
         false,
         {"[] 0 d", "285.00 696.25 m", "300.00 700.00 l", "285.00 703.75 l", "S"}},
        {"solid head is closed, filled and stroked with round joins",
         100,
         700,
         300,
         700,
         false,
         true,
         true,
         {"[] 0 d", "285.00 696.25 m", "300.00 700.00 l", "285.00 703.75 l", "1 j", "0 0 0 rg",
          "b"}},
        {"both ends: the start's head first",
         100,
         700,
         300,
         700,
         true,
         true,
         false,
         {"[] 0 d", "115.00 696.25 m", "100.00 700.00 l", "115.00 703.75 l", "S", "[] 0 d",
          "285.00 696.25 m", "300.00 700.00 l", "285.00 703.75 l", "S"}},
        {"vertical downwards, arrow at the start (the top)",
         100,
         700,
         100,
         500,
         true,
         false,
         false,
         {"[] 0 d", "96.25 685.00 m", "100.00 700.00 l", "103.75 685.00 l", "S"}},
        {"slanted 3-4-5, arrow at the start",
         300,
         700,
         0,
         300,
         true,
         false,
         false,
         {"[] 0 d", "294.00 685.75 m", "300.00 700.00 l", "288.00 690.25 l", "S"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDrawer d(0);
        TLineView line;
        line.Left = px(c.x1);
        // Pixel rows count down from the top, so a height of y points becomes row px(792 - y): 700
        // points is row 92 / 0.75.
        line.Top = px(792 - c.y1);
        // Width and Height may be negative: the slanted case gives Width = px(0) - px(300) = -400.
        // The sign carries the direction that decides where the start's head points.
        line.Width = px(c.x2) - px(c.x1);
        line.Height = px(792 - c.y2) - px(792 - c.y1);
        line.ArrowStart = c.start;
        line.ArrowEnd = c.end;
        line.ArrowSolid = c.solid;
        const Lines got = d.draw(line);
        ASSERT_GE(got.size(), 6);
        // Only the first three of the line's own six lines are fixed here: no dash, black stroke,
        // width 0.75 points. Each head then repeats its own "[] 0 d".
        EXPECT_EQ(got.mid(0, 3), (Lines{"[] 0 d", "0 0 0 RG", "0.75 w"}));
        EXPECT_EQ(got.mid(6), c.head);
    }
}

// A width left over from rounding makes a line nearly vertical, not
// slanted: its heads must be those of the vertical line.
TEST(PdfLines, NearlyVerticalLineKeepsItsArrowHeads)
{
    // Heads of the line from (100, 700) down to (100, 500): the start's head points up, the end's
    // head down, each 15 points long and 7.5 points wide.
    const Lines heads = {"[] 0 d", "96.25 685.00 m", "100.00 700.00 l", "103.75 685.00 l", "S",
                         "[] 0 d", "96.25 515.00 m", "100.00 500.00 l", "103.75 515.00 l", "S"};
    // Widths up to 1e-4 pixel must give exactly the vertical heads; a slanted calculation would
    // move the side points away from these numbers.
    for (double width : {0.0, 1e-14, 1e-9, 1e-6, 1e-4}) {
        SCOPED_TRACE(width);
        PageDrawer d(0);
        TLineView line;
        line.Left = px(100);
        line.Top = px(92);
        line.Width = width;
        line.Height = px(200);
        line.ArrowStart = true;
        line.ArrowEnd = true;
        const Lines got = d.draw(line);
        // Six lines for the line itself plus five for each head.
        ASSERT_EQ(got.size(), 16);
        EXPECT_EQ(got.mid(6), heads);
    }
}

TEST(PdfLines, Shapes)
{
    // setup changes a 100 x 100 pixel shape before it is drawn; the default kind is the rectangle.
    struct Case {
        const char* name;
        std::function<void(TShapeView&)> setup;
        Lines expected;
    };
    // Box at (0, 0), 100 x 100 pixels: 0..75 by 792..717 points.
    const Case cases[] = {
        {"rectangle without fill ends with S",
         [](TShapeView&) {},
         {"[] 0 d", "0 0 0 RG", "0.75 w", "1.00 1.00 1.00 rg", "0.00 717.00 ", "75.00 75.00 re",
          "S"}},
        {"rectangle with a fill ends with B",
         [](TShapeView& s) { s.Color = clWhite; },
         {"[] 0 d", "0 0 0 RG", "0.75 w", "1 1 1 rg", "0.00 717.00 ", "75.00 75.00 re", "B"}},
        {"circle starts at the right and its first curve ends at the bottom",
         [](TShapeView& s) {
             // The ellipse is four Bézier curves around (37.5, 754.5) with radius 37.5 points. The
             // control points sit 20.71 points, about 0.5523 of the radius, from each end point.
             s.Shape = skEllipse;
             s.Color = clWhite;
         },
         {"[] 0 d", "0 0 0 RG", "0.75 w", "1 1 1 rg", "75.00 754.50 m",
          "75.00 733.79 58.21 717.00 37.50 717.00 c", "16.79 717.00 0.00 733.79 0.00 754.50 c",
          "0.00 775.21 16.79 792.00 37.50 792.00 c", "58.21 792.00 75.00 775.21 75.00 754.50 c",
          "B"}},
        {"triangle",
         [](TShapeView& s) { s.Shape = skTriangle; },
         {"[] 0 d", "0 0 0 RG", "0.75 w", "1.00 1.00 1.00 rg",
          "37.50 792.00 m 75.00 717.00 l 0.00 717.00 l 37.50 792.00 l", "S"}},
        {"diamond",
         [](TShapeView& s) { s.Shape = skDiamond; },
         {"[] 0 d", "0 0 0 RG", "0.75 w", "1.00 1.00 1.00 rg",
          "37.50 792.00 m 75.00 754.50 l 37.50 717.00 l 0.00 754.50 l 37.50 792.00 l", "S"}},
        {"diagonal from bottom left, dashed",
         [](TShapeView& s) {
             // Diagonal1 runs from the bottom left (0, 717) to the top right (75, 792); fsDash
             // turns the dash array into "[6.00 ] 0 d".
             s.Shape = skDiagonal1;
             s.Frame.Style = fsDash;
         },
         {"[6.00 ] 0 d", "0 0 0 RG", "0.75 w", "0.00 717.00 m", "75.00 792.00 l", "S"}},
        {"diagonal from top left",
         [](TShapeView& s) { s.Shape = skDiagonal2; },
         {"[] 0 d", "0 0 0 RG", "0.75 w", "0.00 792.00 m", "75.00 717.00 l", "S"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDrawer d(0);
        TShapeView shape;
        // The size is set before setup, so a case could still change it.
        shape.Width = shape.Height = 100;
        // The fill colour line differs by case. Without a colour it is "1.00 1.00 1.00 rg" and the
        // path only strokes with S. An explicit clWhite writes "1 1 1 rg" and ends with B, filling
        // and stroking.
        c.setup(shape);
        EXPECT_EQ(d.draw(shape), c.expected);
    }
}

TEST(PdfLines, RoundRectangleCorners)
{
    struct Case {
        int curve;
        const char* move;  // P(l + r, t + H)
    };
    // r = Curve * 3.74 pixels, 7.48 for 0.
    const Case cases[] = {{0, "5.61 717.00 m"}, {2, "5.61 717.00 m"}, {4, "11.22 717.00 m"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curve);
        PageDrawer d(0);
        TShapeView shape;
        shape.Shape = skRoundRectangle;
        shape.Curve = c.curve;
        shape.Width = shape.Height = 100;
        const Lines got = d.draw(shape);
        // Four setting lines, the start point, eight further path lines and the closing S.
        ASSERT_EQ(got.size(), 14);
        EXPECT_EQ(got[0], QByteArray("[] 0 d"));
        EXPECT_EQ(got.mid(1, 3), (Lines{"0 0 0 RG", "0.75 w", "1.00 1.00 1.00 rg"}));
        EXPECT_EQ(got[4], QByteArray(c.move));
        EXPECT_EQ(got[13], QByteArray("S"));
    }
}

TEST(PdfLines, CheckBoxes)
{
    // Each case adjusts a white 40 x 20 pixel box that, left alone, is checked and draws the check
    // mark.
    struct Case {
        const char* name;
        std::function<void(TCheckBoxView&)> setup;
        Lines expected;
    };
    // Every box begins with these lines: no dash, black stroke, then a 1.5 point width and white
    // fill on one line.
    const Lines settings = {"[] 0 d", "0 0 0 RG", "1.50 w 1 1 1 rg"};
    // Box (0, 0) 40 x 20 pixels: s = 10, d = 15, e = 5.
    const Case cases[] = {
        {"unchecked and empty: settings only", [](TCheckBoxView& b) { b.Checked = false; },
         settings},
        {"cross: diagonals of the centred square with square caps",
         [](TCheckBoxView& b) { b.CheckStyle = csCross; },
         settings +
             Lines{"4.50 w 2 J 11.25 788.25 m 18.75 780.75 l 18.75 788.25 m 11.25 780.75 l ", "B"}},
        {"check mark", [](TCheckBoxView&) {},
         settings + Lines{"1.50 w 2 J 11.25 784.50 m 13.75 780.75 l 18.75 790.13 l ", "B"}},
        {"minus when unchecked",
         [](TCheckBoxView& b) {
             // Without an unchecked style an unchecked box writes only the settings. usMinus draws
             // a line across the middle, from pixel 4 to 36 at row 10.
             b.Checked = false;
             b.UncheckStyle = usMinus;
         },
         settings + Lines{"3.00 784.50 m 27.00 784.50 l ", "B"}},
        {"line cross: diagonals of the whole box",
         [](TCheckBoxView& b) { b.CheckStyle = csLineCross; },
         settings + Lines{"0.00 792.00 m 30.00 777.00 l 30.00 792.00 m 0.00 777.00 l ", "B"}},
        {"plus", [](TCheckBoxView& b) { b.CheckStyle = csPlus; },
         settings + Lines{"3.00 784.50 m 27.00 784.50 l 15.00 789.00 m 15.00 780.00 l ", "B"}},
        {"cross when unchecked",
         [](TCheckBoxView& b) {
             // usCross draws the same 4.5 point square-capped cross as a checked csCross box. Its
             // square spans pixels 15 to 25 across and 5 to 15 down, that is 11.25 to 18.75 and
             // 788.25 to 780.75 points.
             b.Checked = false;
             b.UncheckStyle = usCross;
         },
         settings +
             Lines{"4.50 w 2 J 11.25 788.25 m 18.75 780.75 l 18.75 788.25 m 11.25 780.75 l ", "B"}},
        {"sides top, right, bottom, left; the frame colour is not looked at",
         [](TCheckBoxView& b) {
             // Each side is written alone with colour, dash, width, move, line and stroke, in the
             // order top, right, bottom, left; clNone still comes out black.
             b.Checked = false;
             b.Frame.Typ = ftAll;
             b.Frame.Color = clNone;
         },
         settings + Lines{"0 0 0 RG", "[] 0 d", "0.75 w", "0.00 792.00 m",  "30.00 792.00 l", "S",
                          "0 0 0 RG", "[] 0 d", "0.75 w", "30.00 792.00 m", "30.00 777.00 l", "S",
                          "0 0 0 RG", "[] 0 d", "0.75 w", "0.00 777.00 m",  "30.00 777.00 l", "S",
                          "0 0 0 RG", "[] 0 d", "0.75 w", "0.00 792.00 m",  "0.00 777.00 l",  "S"}},
        {"top side doubled outside the box",
         [](TCheckBoxView& b) {
             b.Checked = false;
             b.Frame.Typ = ftTop;
             b.Frame.TopLine.Style = fsDouble;
         },
         settings + Lines{"0 0 0 RG", "[] 0 d", "0.75 w", "0.00 792.00 m", "30.00 792.00 l", "S",
                          "0 0 0 RG", "[] 0 d", "0.75 w", "-2.25 794.25 m", "32.25 794.25 l", "S"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDrawer d(0);
        TCheckBoxView box;
        // 40 x 20 pixels is 30 x 15 points, so the box spans x 0..30 and y 792..777.
        box.Width = 40;
        box.Height = 20;
        box.Color = clWhite;
        c.setup(box);
        EXPECT_EQ(d.draw(box), c.expected);
    }
}

TEST(PdfLines, StateCarriesOverButEachObjectSetsItsOwnDash)
{
    // One drawer for both objects, so whatever state the dashed line leaves in the writer is still
    // there when the rectangle is drawn.
    PageDrawer d(0);
    TLineView dashed;
    dashed.Width = 100;
    dashed.Frame.Style = fsDash;
    EXPECT_EQ(d.draw(dashed).front(), QByteArray("[6.00 ] 0 d"));
    TShapeView rect;
    rect.Width = rect.Height = 10;
    const Lines got = d.draw(rect);
    // The rectangle resets the dash itself instead of inheriting the line's pattern.
    EXPECT_EQ(got.front(), QByteArray("[] 0 d"));
    // The whole stream is searched: the reset is done by operators, not by a q/Q pair around each
    // object.
    EXPECT_FALSE(d.pdf.OutStream->bytes.contains("q\r\n")) << "no graphics state saved";
}

// Objects without extent still write paths that a reader accepts.
TEST(PdfLines, ObjectsWithoutExtentMakeAValidDocument)
{
    // An empty memo report gives its first prepared page a band to add the views to.
    auto report = makeMemoReport({});
    TBand& band = *report->PreparedPages.Page(0)->Bands.front();
    // Width and Height are left as constructed, so this is the zero-length line the test name
    // refers to.
    auto line = std::make_unique<TLineView>();
    line->Left = line->Top = 50;
    line->ArrowStart = line->ArrowEnd = true;
    line->ArrowSolid = true;
    band.Add(std::move(line));
    for (TShapeKind kind : {skRectangle, skRoundRectangle, skEllipse, skTriangle, skDiamond,
                            skDiagonal1, skDiagonal2}) {
        auto shape = std::make_unique<TShapeView>();
        shape->Shape = kind;
        shape->Left = shape->Top = 60;
        shape->Color = clWhite;
        band.Add(std::move(shape));
    }
    for (TCheckStyle style : {csCross, csCheck, csLineCross, csPlus}) {
        auto box = std::make_unique<TCheckBoxView>();
        box->CheckStyle = style;
        box->Left = box->Top = 70;
        box->Frame.Typ = ftAll;
        // A double left side on a box without extent must still produce valid paths.
        box->Frame.LeftLine.Style = fsDouble;
        band.Add(std::move(box));
    }
    TPDFExport f;
    // Uncompressed content streams keep the byte patterns counted below searchable.
    f.Compressed = false;
    const QByteArray pdf =
        readFile(exportToArtifact(*report, f, QStringLiteral("lines_without_extent")));
    // The zero-length line gets both its heads, the filled rectangle its fill end.
    EXPECT_EQ(pdf.count("1 j\r\n0 0 0 rg\r\nb\r\n"), 2);
    // Of the white-filled shapes only skRectangle writes its path with re, so exactly one " re"
    // followed by B is expected.
    EXPECT_EQ(pdf.count(" re\r\nB\r\n"), 1);
}

}  // namespace
}  // namespace ledgrove::test
