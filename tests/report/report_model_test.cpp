/*
 * Checks pieces of the prepared-page model. A memo's absolute position adds up its own offset and
 * those of its band and page, and TFrame's setters apply to all four frame lines. The colour
 * helpers pack RGB values and resolve system colours. TPreviewOutline is navigated level by level,
 * a deep outline is cleared, and anchors are looked up by exact name.
 */
#include <gtest/gtest.h>

#include "platform/error.h"
#include "report/prepared_pages.h"
#include "report/report_color.h"

namespace ledgrove {
namespace {

TEST(ReportModel, AbsolutePositionsAddUpTheParents)
{
    TPreparedPage page;
    page.Left = 37.8;
    page.Top = 18.9;
    TBand* band = page.AddBand(std::make_unique<TBand>());
    band->Top = 100;
    auto* memo = band->Add(std::make_unique<TMemoView>());
    memo->Left = 5;
    memo->Top = 2;
    // 37.8 from the page plus 5 from the memo give 42.8; for the top, 18.9 + 100 + 2 give 120.9.
    EXPECT_DOUBLE_EQ(memo->AbsLeft(), 42.8);
    EXPECT_DOUBLE_EQ(memo->AbsTop(), 120.9);
    // A memo without a size reports an empty rectangle at its absolute position.
    EXPECT_EQ(memo->GetRealBounds(), QRectF(42.8, 120.9, 0, 0));
}

TEST(ReportModel, FrameSettersReachEverySide)
{
    TFrame frame;
    frame.setColor(rgbColor(1, 2, 3));
    frame.setStyle(fsDot);
    frame.setWidth(3);
    for (const TFrameLine* line :
         {&frame.LeftLine, &frame.TopLine, &frame.RightLine, &frame.BottomLine}) {
        EXPECT_EQ(line->Color, rgbColor(1, 2, 3));
        EXPECT_EQ(line->Style, fsDot);
        EXPECT_EQ(line->Width, 3);
    }
}

TEST(ReportModel, Colours)
{
    EXPECT_EQ(clNone, 0x1FFFFFFFu);
    // rgbColor puts red in the lowest byte: 0x12, 0x34, 0x56 become 0x563412.
    EXPECT_EQ(rgbColor(0x12, 0x34, 0x56), 0x563412u);
    EXPECT_EQ(colorToRGB(rgbColor(1, 2, 3)), rgbColor(1, 2, 3));
    EXPECT_FALSE(isSystemColor(clNone));
    EXPECT_TRUE(isSystemColor(clWindowText));
    // System colours resolve to plain RGB values.
    EXPECT_FALSE(isSystemColor(colorToRGB(clWindowText)));
    // A resolved system colour has nothing in the top byte, unlike the flagged system value.
    EXPECT_EQ(colorToRGB(clWindowText) & 0xFF000000u, 0u);
    // An index outside the known system colours resolves to 0.
    EXPECT_EQ(colorToRGB(clSystemColor | 200), 0u);  // unknown index
}

TEST(ReportModel, OutlineNavigationAndAnchors)
{
    TPreparedPages pages;
    TPreviewOutline& o = pages.Outline;
    EXPECT_TRUE(o.IsEmpty());
    o.AddItem(QStringLiteral("A"), 0, 10);
    o.AddItem(QStringLiteral("B"), 1, 20);
    // LevelDown(1) enters the children of item 1 ("B"), so Count and AddItem then work on that
    // level.
    o.LevelDown(1);
    o.AddItem(QStringLiteral("B1"), 2, 30);
    EXPECT_EQ(o.Count(), 1);
    o.LevelRoot();
    EXPECT_EQ(o.Count(), 2);
    QString title;
    int page = -1;
    double top = -1;
    o.GetItem(1, title, page, top);
    EXPECT_EQ(title, QStringLiteral("B"));
    EXPECT_EQ(page, 1);
    EXPECT_EQ(top, 20);
    o.LevelDown(1);
    o.GetItem(0, title, page, top);
    EXPECT_EQ(title, QStringLiteral("B1"));
    o.LevelUp();
    o.LevelUp();  // already at the root
    EXPECT_EQ(o.Count(), 2);
    // An index past Count throws Error rather than leaving the outputs untouched.
    EXPECT_THROW(o.GetItem(5, title, page, top), Error);

    // A deep chain is freed without recursion.
    for (int i = 0; i < 100000; ++i) {
        o.AddItem(QStringLiteral("x"), 0, 0);
        // Each pass adds one item and descends into it, building a chain 100000 levels deep for
        // Clear to free.
        o.LevelDown(o.Count() - 1);
    }
    o.Clear();
    EXPECT_TRUE(o.IsEmpty());

    pages.AddAnchor(QStringLiteral("total"), 3, 44.5);
    ASSERT_TRUE(pages.FindAnchor(QStringLiteral("total")));
    EXPECT_EQ(pages.FindAnchor(QStringLiteral("total"))->Page, 3);
    // The lookup is case-sensitive; a name that is not found gives nullptr.
    EXPECT_EQ(pages.FindAnchor(QStringLiteral("Total")), nullptr);
}

}  // namespace
}  // namespace ledgrove
