/*
 * Tests how single views are drawn on a page opened by PageDrawer: the stroke operators a picture
 * view's frame produces, the views that produce nothing, and which hyperlink settings become link
 * annotations. Each table case builds its own drawer and view, so nothing written for one case can
 * show up in the next. Expected points are the pixel values converted by the fixture's PdfX and
 * PdfY and printed with two decimals, one pixel being 0.75 points.
 */
#include <gtest/gtest.h>

#include <functional>

#include "pdf_draw_fixture.h"
#include "report/report.h"

namespace ledgrove::test {
namespace {

using Lines = QList<QByteArray>;

// Builds the six lines one stroked segment yields: stroke colour, solid dash, width, move, line,
// stroke. The width is passed as text because it must match the printed form, for example "0.75"
// for a 1 pixel line.
Lines side(const char* width, const QByteArray& from, const QByteArray& to)
{
    return {"0 0 0 RG", "[] 0 d", QByteArray(width) + " w", from + " m", to + " l", "S"};
}

// A picture without graphic draws nothing but its frame, so the frame's
// content can be compared exactly. Box: left 40, top 100, 200 x 50 pixels,
// that is x 30.50 .. 180.50 and y 716.50 .. 679.00 in points.
TEST(PdfDrawFrame, SidesAndTheirEnds)
{
    // Each case has a name shown by SCOPED_TRACE, a callback that changes only the frame, and the
    // full list of lines expected.
    struct Case {
        const char* name;
        std::function<void(TPictureView&)> setup;
        Lines expected;
    };
    const Case cases[] = {
        {"top line of width 1 is not extended", [](TPictureView& v) { v.Frame.Typ = ftTop; },
         side("0.75", "30.50 716.50", "180.50 716.50")},
        {"no frame colour draws nothing even with coloured sides",
         [](TPictureView& v) {
             v.Frame.Typ = ftAll;
             v.Frame.Color = clNone;
         },
         {}},
        {"width 3: horizontals reach 1.5 pixels beyond, verticals do not",
         [](TPictureView& v) {
             // Width 3 is 2.25 points; horizontals reach 1.5 pixels, that is 1.125 points, past
             // each end: 30.50 - 1.125 = 29.375 prints as 29.38 and 180.50 + 1.125 = 181.625 as
             // 181.63.
             v.Frame.Typ = ftAll;
             v.Frame.setWidth(3);
         },
         side("2.25", "30.50 716.50", "30.50 679.00") +
             side("2.25", "180.50 716.50", "180.50 679.00") +
             side("2.25", "29.38 716.50", "181.63 716.50") +
             side("2.25", "29.38 679.00", "181.63 679.00")},
        {"double left side of width 1: outer at l, inner at l + 2",
         [](TPictureView& v) {
             // The inner line sits 2 pixels (1.5 points) inside and is shortened by the same at
             // both ends: x 30.50 + 1.5 = 32.00, y 716.50 - 1.5 = 715.00 and 679.00 + 1.5 =
             // 680.50.
             v.Frame.Typ = ftLeft;
             v.Frame.LeftLine.Style = fsDouble;
         },
         side("0.75", "30.50 716.50", "30.50 679.00") +
             side("0.75", "32.00 715.00", "32.00 680.50")},
        {"drop shadow moves right and bottom sides in by the shadow",
         [](TPictureView& v) {
             // A shadow of 4 pixels is 3 points: the right side moves to 180.50 - 3 = 177.50 and
             // the bottom to 679.00 + 3 = 682.00.
             v.Frame.Typ = ftRight | ftBottom;
             v.Frame.DropShadow = true;
             v.Frame.ShadowWidth = 4;
         },
         side("0.75", "177.50 716.50", "177.50 682.00") +
             side("0.75", "30.50 682.00", "177.50 682.00")},
        {"double top with drop shadow ends before the shadow",
         [](TPictureView& v) {
             // No ShadowWidth is set here, yet the top is expected to end at 177.50, 3 points
             // short as in the case before; the inner line starts and ends 1.5 points further in,
             // at 32.00 and 176.00.
             v.Frame.Typ = ftTop;
             v.Frame.TopLine.Style = fsDouble;
             v.Frame.DropShadow = true;
         },
         side("0.75", "30.50 716.50", "177.50 716.50") +
             side("0.75", "32.00 715.00", "176.00 715.00")},
        {"sides keep their own colour, style and width; order left, right, top, bottom",
         [](TPictureView& v) {
             v.Frame.Typ = ftTop | ftLeft;
             // A red, dashed top of width 2 prints as "1.50 w" with its own dash array, while the
             // left side keeps the default black width 1 and is written first although only the
             // flags name it.
             v.Frame.TopLine = {rgbColor(255, 0, 0), fsDash, 2};
         },
         side("0.75", "30.50 716.50", "30.50 679.00") + Lines{"1.00 0.00 0.00 RG", "[12.00 ] 0 d",
                                                              "1.50 w", "30.50 716.50 m",
                                                              "180.50 716.50 l", "S"}},
    };
    // A fresh drawer per case means the page holds only what this view adds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDrawer d;
        TPictureView view;
        view.Left = 40;
        view.Top = 100;
        view.Width = 200;
        view.Height = 50;
        c.setup(view);
        EXPECT_EQ(d.draw(view), c.expected);
    }
}

TEST(PdfDrawFrame, ObjectsThatAreNotDrawnAtAll)
{
    PageDrawer d;
    TPictureView empty;
    empty.Height = 50;
    empty.Frame.Typ = ftAll;
    // A view with no width adds nothing, even with all four sides set.
    EXPECT_TRUE(d.draw(empty).isEmpty()) << "zero width";

    TPictureView background;
    // This name marks the page background, which is placed at the page origin rather than at the
    // view's position: x 0 gives 0.50, and a height of 100 gives 791.50 - 75 = 716.50. The same
    // drawer serves all three draws because draw returns only the bytes each call adds.
    background.Name = QStringLiteral("_pagebackground");
    background.Width = 100;
    background.Height = 100;
    background.Frame.Typ = ftLeft;
    EXPECT_TRUE(d.draw(background).isEmpty()) << "background option off";
    d.pdf.Background = true;
    EXPECT_EQ(d.draw(background), side("0.75", "0.50 791.50", "0.50 716.50"))
        << "background option on, no picture: its frame only";
}

TEST(PdfDrawLinks, HyperlinksAndUrlsBecomeAnnotations)
{
    TReport report;
    // Anchor "totals" on page index 1 at y 40: 791.50 - 30 = 761.50, which halves to the even 762
    // the anchor cases expect.
    report.PreparedPages.AddAnchor(QStringLiteral("totals"), 1, 40);
    struct Case {
        const char* name;
        THyperlinkKind kind;
        const char* value;
        const char* url;
        int destPage;  // -1: a web link; -2: no annotation
        QByteArray link;
        int destY = 792;  // PdfY(top) 791.50 for a top of 0, halves to even
    };
    const Case cases[] = {
        {"page number", hkPageNumber, "3", "", 2, {}},
        {"anchor", hkAnchor, "totals", "", 1, {}, 762},
        {"missing anchor", hkAnchor, "nowhere", "", -2, {}},
        {"other kind", hkCustom, "x", "", -2, {}},
        {"at-sign URL", hkURL, "", "@2", 1, {}},
        {"hash URL", hkURL, "", "#totals", 1, {}, 762},
        {"web URL with backslash", hkURL, "", "http://a/b\\c", -1, "(http://a/b\\\\c)"},
        {"hyperlink value wins over URL", hkURL, "http://x", "@2", -1, "(http://x)"},
        {"no value and no URL", hkURL, "", "", -2, {}},
        {"empty value falls back to the URL", hkPageNumber, "", "@4", 3, {}},
        // A number that does not convert links nowhere rather than ending the export.
        {"page number that is no number", hkPageNumber, "three", "", -2, {}},
        {"at-sign URL that is no number", hkURL, "", "@two", -2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDrawer d;
        // The report must be set so anchors can be looked up.
        d.pdf.Report = &report;
        TPictureView view;
        view.Width = 10;
        view.Height = 10;
        view.Hyperlink.Kind = c.kind;
        view.Hyperlink.Value = QString::fromLatin1(c.value);
        view.URL = QString::fromLatin1(c.url);
        d.draw(view);
        if (c.destPage == -2) {
            EXPECT_TRUE(d.pdf.FAnnots.empty());
            continue;
        }
        ASSERT_EQ(d.pdf.FAnnots.size(), 1u);
        const TPDFAnnot& a = *d.pdf.FAnnots.front();
        // A 10 by 10 view at the origin: left 0.50, bottom 791.50 - 7.50 = 784.00, right 0.50 +
        // 7.50 = 8.00, top 791.50.
        EXPECT_EQ(a.Rect, QByteArray("0.50 784.00 8.00 791.50"));
        if (c.destPage == -1) {
            EXPECT_EQ(a.Hyperlink, c.link);
        } else {
            // Page numbers in the value and after "@" count from 1, so "3" becomes page index 2
            // and "@4" index 3.
            EXPECT_EQ(a.DestPage, c.destPage);
            EXPECT_EQ(a.DestY, c.destY);
        }
    }
}

}  // namespace
}  // namespace ledgrove::test
