#include "app/main/source_text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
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
// Pixel offsets stay within an int.
constexpr qint64 kMaxCells = qint64(1) << 24;
constexpr int kCheckpoint = 256;

bool isWide(char32_t c)
{
    static constexpr struct {
        char32_t first, last;
    } ranges[] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
        {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
        {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD},
        {0x30000, 0x3FFFD},
    };
    for (const auto& r : ranges)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

// Marks and format characters join the character before them.
bool joinsPrevious(char32_t c)
{
    switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
            return true;
        default:
            return false;
    }
}

// The character at `i` (a surrogate pair as one) and its length in code units.
std::pair<char32_t, int> characterAt(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text.at(i + 1)), 2};
    return {c.unicode(), 1};
}

int cellsOf(char32_t c)
{
    if (joinsPrevious(c)) return 0;
    return isWide(c) ? 2 : 1;
}

// The boundary after the character at `column` and the marks joined to it.
int nextColumn(const QString& text, int column)
{
    if (column >= text.size()) return int(text.size());
    column += characterAt(text, column).second;
    while (column < text.size()) {
        const auto [c, units] = characterAt(text, column);
        if (!joinsPrevious(c)) break;
        column += units;
    }
    return column;
}

int previousColumn(const QString& text, int column)
{
    column = std::min(column, int(text.size()));
    while (column > 0) {
        --column;
        if (text.at(column).isLowSurrogate() && column > 0 && text.at(column - 1).isHighSurrogate())
            --column;
        if (!joinsPrevious(characterAt(text, column).first)) break;
    }
    return column;
}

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
    cellMaps_.clear();
    anchor_ = cursor_ = Position();
    goalX_ = -1;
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

const SourceTextView::CellMap& SourceTextView::cellMap(int line) const
{
    auto found = cellMaps_.find(line);
    if (found != cellMaps_.end()) return found->second;
    CellMap map;
    const QString& text = lines_.at(line);
    qint64 cells = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (i % kCheckpoint == 0) map.checkpoints.push_back(cells);
        const auto [c, units] = characterAt(text, i);
        const int n = cellsOf(c);
        if (n != 1 || units != 1) map.uniform = false;
        cells += n;
        // A pair's second half starts no cell of its own.
        if (units == 2 && (i + 1) % kCheckpoint == 0) map.checkpoints.push_back(cells);
        i += units;
    }
    map.total = cells;
    if (map.uniform) map.checkpoints.clear();
    return cellMaps_.emplace(line, std::move(map)).first->second;
}

qint64 SourceTextView::cellOf(int line, int column) const
{
    const QString& text = lines_.at(line);
    const qsizetype end = std::clamp<qsizetype>(column, 0, text.size());
    const CellMap& map = cellMap(line);
    if (map.uniform) return end;
    if (end == text.size()) return map.total;
    qsizetype i = end / kCheckpoint * kCheckpoint;
    qint64 cells = map.checkpoints.at(size_t(i / kCheckpoint));
    // A checkpoint in the middle of a pair counts the pair already.
    if (i > 0 && i < text.size() && text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate())
        ++i;
    while (i < end) {
        const auto [c, units] = characterAt(text, i);
        cells += cellsOf(c);
        i += units;
    }
    return cells;
}

std::pair<int, qint64> SourceTextView::clusterAtCell(int line, qint64 cell) const
{
    const QString& text = lines_.at(line);
    const CellMap& map = cellMap(line);
    if (map.uniform) {
        const qint64 c = std::clamp<qint64>(cell, 0, text.size());
        return {int(c), c};
    }
    // The last checkpoint at or before the cell, then character by character.
    const auto k = std::upper_bound(map.checkpoints.begin(), map.checkpoints.end(), cell) -
                   map.checkpoints.begin();
    qsizetype i = std::max<qsizetype>(0, k - 1) * kCheckpoint;
    qint64 cells = map.checkpoints.empty() ? 0 : map.checkpoints.at(size_t(i / kCheckpoint));
    if (i > 0 && i < text.size() && text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate())
        ++i;
    while (i < text.size()) {
        const auto [c, units] = characterAt(text, i);
        const int n = cellsOf(c);
        if (n > 0 && cells + n > cell) break;
        cells += n;
        i += units;
    }
    return {int(i), cells};
}

int SourceTextView::columnAtCell(int line, double cell) const
{
    const QString& text = lines_.at(line);
    if (cell <= 0) return 0;
    const auto [column, start] = clusterAtCell(line, qint64(cell));
    if (column >= text.size()) return int(text.size());
    const int n = cellsOf(characterAt(text, column).first);
    return cell < start + n / 2.0 ? column : nextColumn(text, column);
}

int SourceTextView::lineWidth(int line) const
{
    const QString& text = lines_.at(line);
    if (isLong(line)) return int(std::min(cellMap(line).total, kMaxCells)) * cellWidth();
    return fontMetrics().horizontalAdvance(expandTabs(text));
}

int SourceTextView::xOf(int line, int column) const
{
    if (line < 0 || line >= lines_.size()) return 0;
    const QString& text = lines_.at(line);
    if (isLong(line)) return int(std::min(cellOf(line, column), kMaxCells)) * cellWidth();
    return fontMetrics().horizontalAdvance(
        expandTabs(QStringView(text).left(std::clamp<qsizetype>(column, 0, text.size()))));
}

int SourceTextView::columnAt(int line, int x) const
{
    if (line < 0 || line >= lines_.size()) return 0;
    if (isLong(line)) return columnAtCell(line, double(x) / cellWidth());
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

void SourceTextView::paintLongLine(QPainter& painter, int line, int x, int baseline) const
{
    // Each character sits in its own cells, whatever its glyph's width, so
    // the highlight and the copied text match what is drawn. Runs of plain
    // ASCII go out at once when the font's pitch is the cell's exactly.
    const QString& text = lines_.at(line);
    const int cell = cellWidth();
    const bool exactPitch =
        QFontInfo(font()).fixedPitch() &&
        QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M')) == qreal(cell);
    const qint64 firstCell = std::max(0, (horizontalScrollBar()->value() - kMargin) / cell - 2);
    const qint64 endCell = firstCell + viewport()->width() / cell + 4;
    auto [i, at] = clusterAtCell(line, firstCell);
    while (i < text.size() && at < endCell) {
        int next = nextColumn(text, i);
        if (exactPitch && next == i + 1 && text.at(i).unicode() >= 0x20 &&
            text.at(i).unicode() < 0x7F) {
            // A character with marks joined to it goes out on its own.
            while (next < text.size() && text.at(next).unicode() >= 0x20 &&
                   text.at(next).unicode() < 0x7F && nextColumn(text, next) == next + 1 &&
                   at + (next - i) < endCell)
                ++next;
        }
        QString piece = text.mid(i, next - i);
        piece.replace(QLatin1Char('\t'), QLatin1Char(' '));
        painter.drawText(QPointF(x + at * cell, baseline), piece);
        while (i < next) {
            const auto [c, units] = characterAt(text, i);
            at += cellsOf(c);
            i += units;
        }
    }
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
        const int baseline = top + fm.ascent();
        const bool longLine = isLong(i);
        // Short lines are drawn whole: their width is that of the text drawn.
        const QString shown = longLine ? QString() : expandTabs(lines_.at(i));
        const int width = longLine ? lineWidth(i) : fm.horizontalAdvance(shown);
        auto drawLine = [&] {
            if (longLine)
                paintLongLine(painter, i, dx, baseline);
            else
                painter.drawText(dx, baseline, shown);
        };
        widest = std::max(widest, width);
        const bool selected = from != to && i >= from.line && i <= to.line;
        if (selected) {
            const int x0 = i == from.line ? xOf(i, from.column) : 0;
            // A selected line break shows as a blank's width.
            const int x1 = i == to.line ? xOf(i, to.column) : width + fm.horizontalAdvance(' ');
            painter.fillRect(QRect(dx + x0, top, x1 - x0, height), palette().highlight());
        }
        painter.setPen(palette().color(QPalette::Text));
        drawLine();
        if (selected) {
            // The selected part again in the highlighted text colour.
            const int c0 = i == from.line ? from.column : 0;
            const int c1 = i == to.line ? to.column : int(lines_.at(i).size());
            painter.save();
            painter.setClipRect(QRect(dx + xOf(i, c0), top, xOf(i, c1) - xOf(i, c0), height));
            painter.setPen(palette().color(QPalette::HighlightedText));
            drawLine();
            painter.restore();
        }
        if (i == cursor_.line && hasFocus()) {
            const int x = dx + xOf(i, cursor_.column);
            painter.fillRect(QRect(x, top, 1, height), palette().color(QPalette::Text));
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
    goalX_ = -1;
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

SourceTextView::Position SourceTextView::nextPosition(Position p) const
{
    const QString& text = lines_.at(p.line);
    if (p.column < text.size()) return {p.line, nextColumn(text, p.column)};
    return p.line + 1 < lines_.size() ? Position{p.line + 1, 0} : p;
}

SourceTextView::Position SourceTextView::previousPosition(Position p) const
{
    if (p.column > 0) return {p.line, previousColumn(lines_.at(p.line), p.column)};
    return p.line > 0 ? Position{p.line - 1, int(lines_.at(p.line - 1).size())} : p;
}

void SourceTextView::moveCursor(Position p, bool extend)
{
    setSelection(extend ? anchor_ : p, p);
    ensureCursorVisible();
}

void SourceTextView::ensureCursorVisible()
{
    QScrollBar* v = verticalScrollBar();
    const int page = visibleLineCount();
    if (cursor_.line < v->value())
        v->setValue(cursor_.line);
    else if (cursor_.line >= v->value() + page)
        v->setValue(cursor_.line - page + 1);

    // A line not measured yet may reach beyond the scroll range.
    const int width = lineWidth(cursor_.line);
    if (width > widestPixels_) {
        widestPixels_ = width;
        updateScrollBars();
    }
    QScrollBar* h = horizontalScrollBar();
    const int x = kMargin + xOf(cursor_.line, cursor_.column);
    const int shown = viewport()->width();
    if (x - kMargin < h->value())
        h->setValue(x - kMargin);
    else if (x + kMargin >= h->value() + shown)
        h->setValue(x + kMargin - shown + 1);
}

void SourceTextView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) return copy();
    if (event->matches(QKeySequence::SelectAll)) return selectAll();
    if (lines_.isEmpty()) return QAbstractScrollArea::keyPressEvent(event);
    // As in any text view: the keys move the cursor, with Shift they extend
    // the selection from where it was anchored.
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool toEnds = event->modifiers() & Qt::ControlModifier;
    const Position from = std::min(anchor_, cursor_);
    const Position to = std::max(anchor_, cursor_);
    const bool collapse = !extend && from != to;
    const int lastLine = int(lines_.size()) - 1;
    // Up and Down aim at the same place over a run of them.
    const int goal = goalX_ >= 0 ? goalX_ : xOf(cursor_.line, cursor_.column);
    auto lineMove = [&](int delta) {
        const int line = cursor_.line + delta;
        // Beyond the first or last line: its start or end.
        if (line < 0) return Position{0, 0};
        if (line > lastLine) return Position{lastLine, int(lines_.at(lastLine).size())};
        return Position{line, columnAt(line, goal)};
    };
    Position p;
    bool vertical = false;
    switch (event->key()) {
        case Qt::Key_Left:
            p = collapse ? from : previousPosition(cursor_);
            break;
        case Qt::Key_Right:
            p = collapse ? to : nextPosition(cursor_);
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            const int step =
                event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ? 1 : visibleLineCount();
            const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
            // A page key turns the page as well, the cursor keeping its place on it.
            if (step > 1)
                verticalScrollBar()->setValue(verticalScrollBar()->value() + (up ? -step : step));
            p = lineMove(up ? -step : step);
            vertical = true;
            break;
        }
        case Qt::Key_Home:
            p = toEnds ? Position{0, 0} : Position{cursor_.line, 0};
            break;
        case Qt::Key_End:
            p = toEnds ? Position{lastLine, int(lines_.at(lastLine).size())}
                       : Position{cursor_.line, int(lines_.at(cursor_.line).size())};
            break;
        default:
            return QAbstractScrollArea::keyPressEvent(event);
    }
    moveCursor(p, extend);
    if (vertical) goalX_ = goal;
    event->accept();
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
