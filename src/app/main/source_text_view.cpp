#include "app/main/source_text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <vector>

namespace ledgrove {

namespace {

constexpr int kTabWidth = 8;
constexpr int kMargin = 4;
// Longer lines (a statement written on one line) are laid out in character
// cells of the fixed-pitch font, tabs as one blank, and only the part on
// screen is drawn: measuring megabytes of text would freeze the view.
constexpr qsizetype kLongLine = 4096;

// Tabs become blanks up to the next multiple of kTabWidth characters.
QString expandTabs(QStringView text)
{
    if (!text.contains(QLatin1Char('\t'))) return text.toString();
    QString out;
    out.reserve(text.size() + kTabWidth);
    for (QChar c : text) {
        if (c == QLatin1Char('\t'))
            out.append(QString(kTabWidth - out.size() % kTabWidth, QLatin1Char(' ')));
        else
            out.append(c);
    }
    return out;
}

}  // namespace

SourceTextView::SourceTextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

void SourceTextView::setLines(const QStringList& lines)
{
    lines_ = lines;
    anchor_ = cursor_ = Position();
    measured_ = false;
    widestPixels_ = 0;
    if (isVisible()) ensureMeasured();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

QString SourceTextView::toPlainText() const
{
    return lines_.join(QLatin1Char('\n'));
}

int SourceTextView::lineHeight() const
{
    return std::max(1, fontMetrics().lineSpacing());
}

int SourceTextView::firstVisibleLine() const
{
    return verticalScrollBar()->value();
}

int SourceTextView::visibleLineCount() const
{
    return std::max(1, viewport()->height() / lineHeight());
}

void SourceTextView::ensureMeasured()
{
    if (measured_) return;
    measured_ = true;
    // Only the lines with the most characters are measured; a line wider
    // than its count says widens the range when it is painted.
    constexpr size_t kMeasured = 16;
    std::vector<int> longest;  // line numbers, most characters first
    for (int i = 0; i < int(lines_.size()); ++i) {
        const qsizetype n = lines_.at(i).size();
        if (longest.size() == kMeasured && n <= lines_.at(longest.back()).size()) continue;
        auto pos = std::find_if(longest.begin(), longest.end(),
                                [&](int k) { return lines_.at(k).size() < n; });
        longest.insert(pos, i);
        if (longest.size() > kMeasured) longest.pop_back();
    }
    widestPixels_ = 0;
    for (int i : longest) widestPixels_ = std::max(widestPixels_, lineWidth(i));
    updateScrollBars();
}

void SourceTextView::updateScrollBars()
{
    const int page = visibleLineCount();
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setRange(0, std::max(0, int(lines_.size()) - page));
    const int width = viewport()->width();
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setSingleStep(fontMetrics().horizontalAdvance(QLatin1Char('M')));
    horizontalScrollBar()->setRange(0, std::max(0, widestPixels_ + 2 * kMargin - width));
}

void SourceTextView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    ensureMeasured();
}

void SourceTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (measured_) updateScrollBars();
}

int SourceTextView::cellWidth() const
{
    return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
}

bool SourceTextView::isLong(int line) const
{
    return lines_.at(line).size() > kLongLine;
}

int SourceTextView::lineWidth(int line) const
{
    const QString& text = lines_.at(line);
    if (isLong(line)) return int(std::min<qsizetype>(text.size(), 1 << 24)) * cellWidth();
    return fontMetrics().horizontalAdvance(expandTabs(text));
}

int SourceTextView::xOf(int line, int column) const
{
    if (line < 0 || line >= lines_.size()) return 0;
    const QString& text = lines_.at(line);
    if (isLong(line))
        return int(std::clamp<qsizetype>(column, 0, std::min<qsizetype>(text.size(), 1 << 24))) *
               cellWidth();
    return fontMetrics().horizontalAdvance(
        expandTabs(QStringView(text).left(std::clamp<qsizetype>(column, 0, text.size()))));
}

int SourceTextView::columnAt(int line, int x) const
{
    if (line < 0 || line >= lines_.size()) return 0;
    if (isLong(line))
        return std::clamp((x + cellWidth() / 2) / cellWidth(), 0, int(lines_.at(line).size()));
    // The first column whose left edge plus half the next character lies
    // beyond x; offsets grow with the column.
    int lo = 0, hi = int(lines_.at(line).size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if ((xOf(line, mid) + xOf(line, mid + 1)) / 2 < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

SourceTextView::Position SourceTextView::positionAt(const QPoint& p) const
{
    if (lines_.isEmpty()) return {};
    const int line =
        std::clamp(firstVisibleLine() + p.y() / lineHeight(), 0, int(lines_.size()) - 1);
    return {line, columnAt(line, p.x() + horizontalScrollBar()->value() - kMargin)};
}

void SourceTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QFontMetrics fm = fontMetrics();
    const int height = lineHeight();
    const int dx = kMargin - horizontalScrollBar()->value();
    const Position from = std::min(anchor_, cursor_);
    const Position to = std::max(anchor_, cursor_);
    const int first = firstVisibleLine();
    const int last = std::min(int(lines_.size()), first + visibleLineCount() + 1);
    int widest = widestPixels_;
    for (int i = first; i < last; ++i) {
        const int top = (i - first) * height;
        // What is drawn of the line and where it starts.
        QString shown;
        int shownX = 0;
        int width = 0;
        if (isLong(i)) {
            const int cell = cellWidth();
            const int c0 = std::max(0, (horizontalScrollBar()->value() - kMargin) / cell - 2);
            shown = lines_.at(i).mid(c0, viewport()->width() / cell + 4);
            shown.replace(QLatin1Char('\t'), QLatin1Char(' '));
            shownX = c0 * cell;
            width = lineWidth(i);
        } else {
            // The whole line is shown: its width is that of the text drawn.
            shown = expandTabs(lines_.at(i));
            width = fm.horizontalAdvance(shown);
        }
        widest = std::max(widest, width);
        const bool selected = from != to && i >= from.line && i <= to.line;
        if (selected) {
            const int x0 = i == from.line ? xOf(i, from.column) : 0;
            // A selected line break shows as a blank's width.
            const int x1 = i == to.line ? xOf(i, to.column) : width + fm.horizontalAdvance(' ');
            painter.fillRect(QRect(dx + x0, top, x1 - x0, height), palette().highlight());
        }
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(dx + shownX, top + fm.ascent(), shown);
        if (selected) {
            // The selected part again in the highlighted text colour.
            const int c0 = i == from.line ? from.column : 0;
            const int c1 = i == to.line ? to.column : int(lines_.at(i).size());
            painter.save();
            painter.setClipRect(QRect(dx + xOf(i, c0), top, xOf(i, c1) - xOf(i, c0), height));
            painter.setPen(palette().color(QPalette::HighlightedText));
            painter.drawText(dx + shownX, top + fm.ascent(), shown);
            painter.restore();
        }
    }
    if (widest > widestPixels_) {
        widestPixels_ = widest;
        updateScrollBars();
    }
}

void SourceTextView::setSelection(Position anchor, Position cursor)
{
    auto clampPos = [this](Position p) {
        if (lines_.isEmpty()) return Position();
        p.line = std::clamp(p.line, 0, int(lines_.size()) - 1);
        p.column = std::clamp(p.column, 0, int(lines_.at(p.line).size()));
        return p;
    };
    anchor_ = clampPos(anchor);
    cursor_ = clampPos(cursor);
    viewport()->update();
}

void SourceTextView::selectAll()
{
    if (lines_.isEmpty()) return;
    setSelection({0, 0}, {int(lines_.size()) - 1, int(lines_.last().size())});
}

QString SourceTextView::selectedText() const
{
    const Position from = std::min(anchor_, cursor_);
    const Position to = std::max(anchor_, cursor_);
    if (from == to || lines_.isEmpty()) return QString();
    if (from.line == to.line) return lines_.at(from.line).mid(from.column, to.column - from.column);
    QString out = lines_.at(from.line).mid(from.column);
    for (int i = from.line + 1; i < to.line; ++i) {
        out += QLatin1Char('\n');
        out += lines_.at(i);
    }
    out += QLatin1Char('\n');
    out += lines_.at(to.line).left(to.column);
    return out;
}

void SourceTextView::copy() const
{
    const QString text = selectedText();
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void SourceTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    const Position p = positionAt(event->position().toPoint());
    setSelection(event->modifiers() & Qt::ShiftModifier ? anchor_ : p, p);
}

void SourceTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint p = event->position().toPoint();
    // Dragging beyond an edge scrolls that way.
    if (p.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (p.y() > viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    setSelection(anchor_, positionAt(p));
}

void SourceTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The whole line: statement lines are records.
    const Position p = positionAt(event->position().toPoint());
    if (!lines_.isEmpty()) setSelection({p.line, 0}, {p.line, int(lines_.at(p.line).size())});
}

void SourceTextView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) return copy();
    if (event->matches(QKeySequence::SelectAll)) return selectAll();
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    switch (event->key()) {
        case Qt::Key_Up:
            return v->triggerAction(QAbstractSlider::SliderSingleStepSub);
        case Qt::Key_Down:
            return v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        case Qt::Key_PageUp:
            return v->triggerAction(QAbstractSlider::SliderPageStepSub);
        case Qt::Key_PageDown:
            return v->triggerAction(QAbstractSlider::SliderPageStepAdd);
        case Qt::Key_Left:
            return h->triggerAction(QAbstractSlider::SliderSingleStepSub);
        case Qt::Key_Right:
            return h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        case Qt::Key_Home:
            if (event->modifiers() & Qt::ControlModifier) v->setValue(0);
            return h->setValue(0);
        case Qt::Key_End:
            if (event->modifiers() & Qt::ControlModifier) v->setValue(v->maximum());
            return;
        default:
            return QAbstractScrollArea::keyPressEvent(event);
    }
}

void SourceTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copyAction = menu.addAction(tr("&Copy"), this, [this] { copy(); });
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(anchor_ != cursor_);
    QAction* all = menu.addAction(tr("Select All"), this, [this] { selectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(!lines_.isEmpty());
    menu.exec(event->globalPos());
}

}  // namespace ledgrove
