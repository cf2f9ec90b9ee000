#include "app/main/source_text_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

namespace ledgrove {
namespace {

TEST(SourceTextViewTest, SelectionCopiesTheTextBetweenTwoPositions)
{
    SourceTextView view;
    view.setLines({"OFXHEADER:100", "", "<OFX>", "\tindented"});
    EXPECT_EQ(view.toPlainText(), QStringLiteral("OFXHEADER:100\n\n<OFX>\n\tindented"));

    using P = SourceTextView::Position;
    const struct {
        P anchor, cursor;
        QString text;
    } cases[] = {
        {{0, 0}, {0, 9}, "OFXHEADER"},
        {{0, 10}, {0, 3}, "HEADER:"},  // backwards
        {{0, 10}, {2, 2}, "100\n\n<O"},
        {{3, 0}, {3, 99}, "\tindented"},  // clamped to the line
        {{1, 0}, {1, 0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        view.setSelection(c.anchor, c.cursor);
        EXPECT_EQ(view.selectedText(), c.text);
    }

    view.show();
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.selectedText(), view.toPlainText());
    QApplication::clipboard()->clear();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), view.toPlainText());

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
    const QString line = QStringLiteral("<STMTTRN>\t").repeated(200000) + QStringLiteral("END");
    SourceTextView view;
    view.resize(400, 300);
    view.setLines({line});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QScrollBar* h = view.horizontalScrollBar();
    EXPECT_GE(h->maximum(), int(line.size()) * view.fontMetrics().horizontalAdvance(QLatin1Char('M')) -
                                view.viewport()->width());
    h->setValue(h->maximum());
    view.grab();
    const int y = view.fontMetrics().lineSpacing() / 2;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(view.viewport()->width() / 2, y));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(view.viewport()->width() - 1, y));
    const QString selected = view.selectedText();
    EXPECT_FALSE(selected.isEmpty());
    EXPECT_TRUE(selected.endsWith(QStringLiteral("END"))) << selected.right(20).toStdString();
}

}  // namespace
}  // namespace ledgrove
