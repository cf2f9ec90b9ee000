/*
 * Exercises SourceTextView through its public API: lines go in with setLines, and text comes back
 * through toPlainText and selectedText, which join lines with '\n'. Selections are made directly
 * with setSelection(anchor, cursor), where a Position is {line, column}, or through key presses,
 * clicks and Shift-clicks in the viewport. Scrolling is checked through the two scroll bars and
 * firstVisibleLine. The drawing tests grab the viewport of a shown, exposed window. They compare
 * its ink with a reference drawing, or with the same view after the text is changed, so they
 * depend on painting at real pixel positions.
 */
#include "app/main/source_text_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <utility>
#include <vector>

#include "support/ink.h"

namespace ledgrove {
namespace {

TEST(SourceTextViewTest, SelectionCopiesTheTextBetweenTwoPositions)
{
    SourceTextView view;
    // The empty second line still counts as a line, so toPlainText joins four lines with three
    // '\n' and adds no trailing newline.
    view.setLines({"OFXHEADER:100", "", "<OFX>", "\tindented"});
    EXPECT_EQ(view.toPlainText(), QStringLiteral("OFXHEADER:100\n\n<OFX>\n\tindented"));

    using P = SourceTextView::Position;
    const struct {
        P anchor, cursor;
        QString text;
    } cases[] = {
        {{0, 0}, {0, 9}, "OFXHEADER"},  {{0, 10}, {0, 3}, "HEADER:"},     // backwards
        {{0, 10}, {2, 2}, "100\n\n<O"}, {{3, 0}, {3, 99}, "\tindented"},  // clamped to the line
        {{1, 0}, {1, 0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        view.setSelection(c.anchor, c.cursor);
        EXPECT_EQ(view.selectedText(), c.text);
    }

    // Ctrl+A selects the whole text and Ctrl+C copies it. The clipboard is cleared first so the
    // check cannot pass on text left over from an earlier copy.
    view.show();
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.selectedText(), view.toPlainText());
    QApplication::clipboard()->clear();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), view.toPlainText());

    // Replacing the lines drops the old selection, even when the new list is empty.
    view.setLines({});
    EXPECT_EQ(view.selectedText(), QString()) << "new lines drop the selection";
}

TEST(SourceTextViewTest, LargeTextScrollsByLineAndClickSelectsFromThePointer)
{
    QStringList lines;
    for (int i = 0; i < 100000; ++i) lines << QStringLiteral("<STMTTRN><FITID>%1</STMTTRN>").arg(i);
    lines[70000] += QString(300, QLatin1Char('x'));
    SourceTextView view;
    view.resize(400, 300);
    view.setLines(lines);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    EXPECT_EQ(view.verticalScrollBar()->maximum(), 100000 - view.visibleLineCount());
    // The horizontal range is in pixels, and the bound allows one pixel of slack below the widest
    // line's advance minus the viewport width.
    EXPECT_GT(view.horizontalScrollBar()->maximum(),
              view.fontMetrics().horizontalAdvance(lines[70000]) - view.viewport()->width() - 1)
        << "the longest line can be reached";

    view.verticalScrollBar()->setValue(50000);
    EXPECT_EQ(view.firstVisibleLine(), 50000);
    const int lineHeight = view.fontMetrics().lineSpacing();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(2, lineHeight / 2));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(2, lineHeight + lineHeight / 2));
    EXPECT_EQ(view.selectedText(), lines[50000] + QLatin1Char('\n'));
}

TEST(SourceTextViewTest, AStatementOnOneLineScrollsToItsEndAndSelectsThere)
{
    // "<STMTTRN>\t" is 10 characters, so the single line holds 200000 × 10 + 3 = 2000003
    // characters.
    const QString line = QStringLiteral("<STMTTRN>\t").repeated(200000) + QStringLiteral("END");
    SourceTextView view;
    view.resize(400, 300);
    view.setLines({line});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QScrollBar* h = view.horizontalScrollBar();
    // The lower bound allows one 'M' width per character, tabs included, so the scroll range must
    // span at least that much of the line.
    EXPECT_GE(h->maximum(),
              int(line.size()) * view.fontMetrics().horizontalAdvance(QLatin1Char('M')) -
                  view.viewport()->width());
    // The view is scrolled to the far right and grabbed once at that position before the clicks
    // are mapped to text.
    h->setValue(h->maximum());
    view.grab();
    const int y = view.fontMetrics().lineSpacing() / 2;
    // Clicking mid-viewport and Shift-clicking at the right edge must select text ending in "END".
    // This shows that the pointer maps to the right columns at the far end of a very long line.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(view.viewport()->width() / 2, y));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(view.viewport()->width() - 1, y));
    const QString selected = view.selectedText();
    EXPECT_FALSE(selected.isEmpty());
    EXPECT_TRUE(selected.endsWith(QStringLiteral("END"))) << selected.right(20).toStdString();
}

TEST(SourceTextViewTest, ShiftWithTheMovementKeysExtendsTheSelection)
{
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("line %1 text").arg(i, 2, 10, QLatin1Char('0'));
    lines[1] = QStringLiteral("short");
    // A character outside the basic plane and a combining mark: one step each.
    lines[3] = QStringLiteral("a\U0001F600\u0301b");
    SourceTextView view;
    view.resize(300, 200);
    view.setLines(lines);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Page keys move by this many lines. The assert keeps a page well inside the 100 lines, so
    // page up from {page,0} and page down from {0,0} stay in range.
    const int page = view.visibleLineCount();
    ASSERT_LT(page, 50);
    QStringList firstPage = lines.mid(0, page);

    using P = SourceTextView::Position;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Each case starts from an empty selection at start, presses its keys and expects the selected
    // text. For "down keeps its column", the cursor goes from {0,10} to {1,5}, clamped on "short"
    // but still remembering column 10, then to {2,10}. That gives "xt\nshort\nline 02 te".
    const struct {
        const char* what;
        P start;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        QString selected;
    } cases[] = {
        {"right",
         {0, 0},
         {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_Right, shift}},
         "lin"},
        {"left", {0, 5}, {{Qt::Key_Left, shift}, {Qt::Key_Left, shift}}, "e "},
        {"left over a line start", {2, 0}, {{Qt::Key_Left, shift}}, "\n"},
        {"over a pair and a mark",
         {3, 0},
         {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}},
         QStringLiteral("a\U0001F600\u0301")},
        {"end", {0, 5}, {{Qt::Key_End, shift}}, "00 text"},
        {"home", {0, 5}, {{Qt::Key_Home, shift}}, "line "},
        {"down keeps its column past a short line",
         {0, 10},
         {{Qt::Key_Down, shift}, {Qt::Key_Down, shift}},
         "xt\nshort\nline 02 te"},
        {"up on the first line", {0, 5}, {{Qt::Key_Up, shift}}, "line "},
        {"page down", {0, 0}, {{Qt::Key_PageDown, shift}}, firstPage.join('\n') + '\n'},
        {"page up", {page, 0}, {{Qt::Key_PageUp, shift}}, firstPage.join('\n') + '\n'},
        {"to the end of the text", {98, 4}, {{Qt::Key_End, ctrlShift}}, " 98 text\nline 99 text"},
        {"to the start of the text",
         {2, 4},
         {{Qt::Key_Home, ctrlShift}},
         "line 00 text\nshort\nline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Collapsing the selection at the start makes each case independent of the one before it.
        view.setSelection(c.start, c.start);
        for (const auto& [key, modifiers] : c.keys) QTest::keyClick(&view, key, modifiers);
        EXPECT_EQ(view.selectedText(), c.selected);
    }

    // The cursor stays in sight.
    view.setSelection({0, 0}, {0, 0});
    QTest::keyClick(&view, Qt::Key_End, ctrlShift);
    EXPECT_EQ(view.firstVisibleLine(), 100 - page);
    QTest::keyClick(&view, Qt::Key_Home, ctrlShift);
    EXPECT_EQ(view.firstVisibleLine(), 0);

    // Without Shift a key leaves the selection, which then grows from there.
    view.setSelection({0, 2}, {0, 5});
    // Trace: plain Right collapses {0,2}-{0,5} to column 5 without moving. Shift+Right then
    // selects the '0' at column 5. Down goes to "short" at column 5 while remembering column 6,
    // and Shift+Down reaches {2,6}, selecting "\nline 0".
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(view.selectedText(), QString());
    QTest::keyClick(&view, Qt::Key_Right, shift);
    EXPECT_EQ(view.selectedText(), QStringLiteral("0"));
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Down, shift);
    EXPECT_EQ(view.selectedText(), QStringLiteral("\nline 0"));
}

// Where pixels of `a` and `b` differ, as a horizontal range.
QRect differingPixels(const QImage& a, const QImage& b)
{
    // The empty rectangle grows by the union of each differing pixel, so it stays invalid when the
    // images match. The scan follows a's size.
    QRect r;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) r |= QRect(x, y, 1, 1);
    return r;
}

TEST(SourceTextViewTest, WideCharactersInALongLineAreHighlightedAndCopiedWhereDrawn)
{
    // A statement on one line, long enough to be laid out in cells, with
    // payees in wide characters.
    const QString name = QStringLiteral("東京都港区");
    const QString record = QStringLiteral("<NAME>") + name + QStringLiteral("</NAME>");
    const QString line = record.repeated(300);
    // 300 repeats of an 18-character record give 5400 characters, which keeps the line past 4096.
    ASSERT_GT(line.size(), 4096);
    // A record is 6 + 5 + 7 = 18 characters, so c0 = 42, the first character of the third name,
    // and c1 = 47.
    const int c0 = 2 * int(record.size()) + 6;  // the third name
    const int c1 = c0 + int(name.size());

    SourceTextView view;
    view.resize(700, 120);
    view.setLines({line});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.clearFocus();
    auto shot = [&] { return view.viewport()->grab().toImage(); };

    // Where the name is drawn: what changes when it is written backwards
    // (as wide, so nothing else moves).
    const QImage drawn = shot();
    QString blanked = line;
    // Reversing the name changes only its glyphs, not their widths, so the differing pixels bound
    // exactly where the name is drawn.
    std::reverse(blanked.begin() + c0, blanked.begin() + c1);
    view.setLines({blanked});
    const QRect ink = differingPixels(drawn, shot());
    ASSERT_TRUE(ink.isValid());

    // Where it is highlighted.
    view.setLines({line});
    view.setSelection({0, c0}, {0, c1});
    const QImage selected = shot();
    // Highlighted pixels are found by an exact match with the palette's Highlight colour.
    const QRgb highlight = view.palette().color(QPalette::Highlight).rgb();
    QRect marked;
    for (int y = 0; y < selected.height(); ++y)
        for (int x = 0; x < selected.width(); ++x)
            if (selected.pixel(x, y) == highlight) marked |= QRect(x, y, 1, 1);
    ASSERT_TRUE(marked.isValid());
    // The highlight must cover the name's ink, reaching past it by less than one 'M' width on
    // either side.
    const int cell = view.fontMetrics().horizontalAdvance(QLatin1Char('M'));
    EXPECT_LE(marked.left(), ink.left());
    EXPECT_GE(marked.right(), ink.right());
    EXPECT_GT(marked.left(), ink.left() - cell);
    EXPECT_LT(marked.right(), ink.right() + cell);

    // Selecting with the mouse over the drawn name copies the name.
    const int y = view.fontMetrics().lineSpacing() / 2;
    // The click lands one pixel inside the ink's left edge and the Shift-click on its right edge,
    // so the selection must be exactly the name.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(ink.left() + 1, y));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(ink.right(), y));
    EXPECT_EQ(view.selectedText(), name);
}

// The ink of the first line as the view draws it.
QImage firstLineInk(SourceTextView& view)
{
    // The viewport is marked for repaint before its first text row, one line spacing tall, is read
    // through test::inkIn.
    view.viewport()->update();
    return test::inkIn(view.viewport(),
                       QRect(0, 0, view.viewport()->width(), view.fontMetrics().lineSpacing()));
}

TEST(SourceTextViewTest, LinesReadAsStoredWhateverTheWindowsDirection)
{
    // Markup reads left to right as stored; a line of right-to-left text
    // reads in its own direction, as a paragraph of that direction would.
    const struct {
        QString line;
        Qt::LayoutDirection own;
    } lines[] = {
        {QStringLiteral("<CODE>0"), Qt::LeftToRight},
        {QStringLiteral("</STATUS>"), Qt::LeftToRight},
        {QStringLiteral("<NAME>\u0645\u062a\u062c\u0631 12"), Qt::LeftToRight},
        {QStringLiteral("\u0645\u062a\u062c\u0631 \u0627\u0644\u062d\u064a 12 <A>"),
         Qt::RightToLeft},
    };
    SourceTextView view;
    view.resize(500, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.clearFocus();
    for (const auto& c : lines) {
        // The reference is drawn once per line with that line's own direction. The view must match
        // it under both window directions, so the window's direction never reorders a line.
        QImage reference(500, view.fontMetrics().lineSpacing() * 2, QImage::Format_RGB32);
        reference.fill(Qt::white);
        {
            QPainter p(&reference);
            p.setFont(view.font());
            p.setPen(Qt::black);
            p.setLayoutDirection(c.own);
            p.drawText(10, view.fontMetrics().ascent(), c.line);
        }
        for (const Qt::LayoutDirection window : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(c.line.toStdString() + (window == Qt::RightToLeft ? " rtl" : " ltr"));
            view.setLayoutDirection(window);
            view.setLines({c.line});
            // Up to 5% ink difference is allowed between the view and the reference.
            EXPECT_LT(test::inkDifference(firstLineInk(view), test::inkOf(reference)), 0.05);
        }
    }
}

TEST(SourceTextViewTest, ALongLineDrawsEachClusterWholeAndSideBySide)
{
    // Wide characters, and vowel signs that join the consonant before them.
    const QString words[] = {QStringLiteral("\u6771\u4eac\u96fb\u529b"),
                             QStringLiteral("\u0926\u0941\u0915\u093e\u0928")};
    SourceTextView shortView, longView;
    for (SourceTextView* v : {&shortView, &longView}) {
        v->resize(600, 100);
        v->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
        v->clearFocus();
    }
    const int height = shortView.fontMetrics().lineSpacing();
    for (const QString& word : words) {
        SCOPED_TRACE(word.toStdString());
        // In a line long enough to be laid out cluster by cluster, the word
        // looks as it does drawn whole.
        const QString line = word + QString(8, QLatin1Char(' ')) + QString(5000, QLatin1Char('x'));
        shortView.setLines({word});
        longView.setLines({line});
        const QImage alone = shortView.viewport()->grab(QRect(0, 0, 600, height)).toImage();
        const QRect ink = test::inkBounds(alone.convertToFormat(QImage::Format_Grayscale8));
        ASSERT_TRUE(ink.isValid());
        const QRect area(0, 0, ink.right() + 2 * shortView.fontMetrics().horizontalAdvance(' '),
                         height);
        EXPECT_LT(test::inkDifference(test::inkIn(longView.viewport(), area),
                                      test::inkIn(shortView.viewport(), area)),
                  0.05);
    }

    // The cursor steps over a cluster whole.
    longView.setLines({words[1] + QString(5000, QLatin1Char('x'))});
    // In the Devanagari word, columns 2–3 form one cluster (consonant plus vowel sign).
    // Shift+Right from column 2 selects both characters. Two Shift+Lefts then move the cursor back
    // over that cluster and over the cluster at columns 0–1, leaving those first two characters
    // selected.
    longView.setSelection({0, 2}, {0, 2});
    longView.setFocus();
    QTest::keyClick(&longView, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(longView.selectedText(), QStringLiteral("\u0915\u093e"));
    QTest::keyClick(&longView, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&longView, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(longView.selectedText(), QStringLiteral("\u0926\u0941"));
}

}  // namespace
}  // namespace ledgrove
