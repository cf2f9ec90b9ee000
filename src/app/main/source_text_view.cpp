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
#include <cmath>
#include <vector>

#include "platform/bidi_isolate.h"

namespace ledgrove {

namespace {

constexpr int kTabWidth = 8;
constexpr int kMargin = 4;
// Longer lines (a statement written on one line) are laid out cluster by
// cluster, each at the sum of the advances before it, tabs as one blank,
// and only the part on screen is drawn: shaping megabytes of text would
// freeze the view.
constexpr qsizetype kLongLine = 4096;
// Positions along a long line are kept in 64ths of a pixel, as the font's
// advances come, so a run of them adds up as in a line drawn whole.
constexpr int kSub = 64;
// Pixel offsets stay within an int.
constexpr qint64 kMaxPixels = qint64(1) << 28;
constexpr int kCheckpoint = 256;
constexpr char32_t kZeroWidthJoiner = 0x200D;

bool isRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Marks (spacing ones too: the vowel signs of Indic scripts), format
// characters, skin-tone modifiers and the vowel and final jamo of Hangul
// belong to the character before them.
bool joinsPrevious(char32_t c)
{
    if ((c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0x1160 && c <= 0x11FF) ||
        (c >= 0xD7B0 && c <= 0xD7FF))
        return true;
    switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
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

// The end of the grapheme cluster that starts at `column`: a character with
// what joins it, what a joiner links to it, a pair of regional indicators
// (a flag).
int nextColumn(const QString& text, int column)
{
    if (column >= text.size()) return int(text.size());
    auto [previous, units] = characterAt(text, column);
    bool flagOpen = isRegionalIndicator(previous);
    column += units;
    while (column < text.size()) {
        const auto [c, n] = characterAt(text, column);
        const bool pairsFlag = flagOpen && isRegionalIndicator(c);
        if (!joinsPrevious(c) && previous != kZeroWidthJoiner && !pairsFlag) break;
        if (pairsFlag) flagOpen = false;
        previous = c;
        column += n;
    }
    return column;
}

// The start of the character before `i` (a surrogate pair as one).
int previousCharacter(const QString& text, int i)
{
    --i;
    if (i > 0 && text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate()) --i;
    return i;
}

// The start of the cluster that ends at or covers `column` - 1: back to a
// character that surely starts one, then forward cluster by cluster.
int previousColumn(const QString& text, int column)
{
    column = std::min(column, int(text.size()));
    if (column <= 0) return 0;
    int start = previousCharacter(text, column);
    while (start > 0) {
        const char32_t c = characterAt(text, start).first;
        const int before = previousCharacter(text, start);
        if (!joinsPrevious(c) && !isRegionalIndicator(c) &&
            characterAt(text, before).first != kZeroWidthJoiner)
            break;
        start = before;
    }
    for (int next = nextColumn(text, start); next < column; next = nextColumn(text, start))
        start = next;
    return start;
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
    advanceMaps_.clear();
    // What the last file's clusters measured is not kept for the next one.
    clusterAdvances_.clear();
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

void SourceTextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() != QEvent::FontChange) return;
    // Advances are the font's.
    advanceMaps_.clear();
    advances_.clear();
    clusterAdvances_.clear();
    measured_ = false;
    widestPixels_ = 0;
    if (isVisible()) ensureMeasured();
    viewport()->update();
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

int SourceTextView::advance(const QString& text, int from, int to, int cell) const
{
    if (to - from == 1 && text.at(from).unicode() < 0x80) return cell;
    const auto [c, units] = characterAt(text, from);
    if (units == to - from) {
        const auto found = advances_.find(c);
        if (found != advances_.end()) return found->second;
        return advances_.emplace(c, measure(text.mid(from, to - from))).first->second;
    }
    // A cluster of several characters (a consonant and its vowel sign).
    const QString cluster = text.mid(from, to - from);
    const auto found = clusterAdvances_.constFind(cluster);
    if (found != clusterAdvances_.constEnd()) return *found;
    const int width = measure(cluster);
    clusterAdvances_.insert(cluster, width);
    return width;
}

int SourceTextView::measure(const QString& cluster) const
{
    return int(std::lround(QFontMetricsF(font()).horizontalAdvance(cluster) * kSub));
}

const SourceTextView::AdvanceMap& SourceTextView::advanceMap(int line) const
{
    auto found = advanceMaps_.find(line);
    if (found != advanceMaps_.end()) return found->second;
    AdvanceMap map;
    const QString& text = lines_.at(line);
    const int cell = cellWidth() * kSub;
    qint64 x = 0;
    for (int i = 0; i < text.size();) {
        if (map.checkpoints.empty() ||
            i / kCheckpoint != map.checkpoints.back().column / kCheckpoint)
            map.checkpoints.push_back({i, x});
        const int next = nextColumn(text, i);
        const int width = advance(text, i, next, cell);
        if (next != i + 1 || width != cell) map.uniform = false;
        x += width;
        i = next;
    }
    map.total = x;
    if (map.uniform) map.checkpoints.clear();
    return advanceMaps_.emplace(line, std::move(map)).first->second;
}

qint64 SourceTextView::longLineX(int line, int column) const
{
    const QString& text = lines_.at(line);
    const int end = std::clamp(column, 0, int(text.size()));
    const AdvanceMap& map = advanceMap(line);
    const int cell = cellWidth() * kSub;
    if (map.uniform) return qint64(end) * cell;
    if (end == text.size()) return map.total;
    // The last checkpoint at or before the column, then cluster by cluster;
    // a column inside a cluster is where the cluster starts.
    auto k = std::upper_bound(map.checkpoints.begin(), map.checkpoints.end(), end,
                              [](int c, const Checkpoint& p) { return c < p.column; });
    --k;
    int i = k->column;
    qint64 x = k->x;
    for (int next = nextColumn(text, i); next <= end && i < end; next = nextColumn(text, i)) {
        x += advance(text, i, next, cell);
        i = next;
    }
    return x;
}

std::pair<int, qint64> SourceTextView::clusterAtX(int line, qint64 x) const
{
    const QString& text = lines_.at(line);
    const AdvanceMap& map = advanceMap(line);
    const int cell = cellWidth() * kSub;
    if (map.uniform) {
        const qint64 c = std::clamp<qint64>(x / cell, 0, text.size());
        return {int(c), c * cell};
    }
    // The last checkpoint at or before x, then cluster by cluster.
    auto k = std::upper_bound(map.checkpoints.begin(), map.checkpoints.end(), x,
                              [](qint64 at, const Checkpoint& p) { return at < p.x; });
    if (k != map.checkpoints.begin()) --k;
    int i = k == map.checkpoints.end() ? 0 : k->column;
    qint64 at = k == map.checkpoints.end() ? 0 : k->x;
    while (i < text.size()) {
        const int next = nextColumn(text, i);
        const int width = advance(text, i, next, cell);
        if (width > 0 && at + width > x) break;
        at += width;
        i = next;
    }
    return {i, at};
}

int SourceTextView::longLineColumnAt(int line, int x) const
{
    const QString& text = lines_.at(line);
    if (x <= 0) return 0;
    const qint64 at = qint64(x) * kSub;
    const auto [column, start] = clusterAtX(line, at);
    if (column >= text.size()) return int(text.size());
    const int next = nextColumn(text, column);
    const int width = advance(text, column, next, cellWidth() * kSub);
    return at < start + width / 2 ? column : next;
}

int SourceTextView::lineWidth(int line) const
{
    const QString& text = lines_.at(line);
    if (isLong(line)) return int(std::min((advanceMap(line).total + kSub - 1) / kSub, kMaxPixels));
    return fontMetrics().horizontalAdvance(expandTabs(text));
}

int SourceTextView::xOf(int line, int column) const
{
    if (line < 0 || line >= lines_.size()) return 0;
    const QString& text = lines_.at(line);
    if (isLong(line)) return int(std::min((longLineX(line, column) + kSub / 2) / kSub, kMaxPixels));
    return fontMetrics().horizontalAdvance(
        expandTabs(QStringView(text).left(std::clamp<qsizetype>(column, 0, text.size()))));
}

int SourceTextView::columnAt(int line, int x) const
{
    if (line < 0 || line >= lines_.size()) return 0;
    if (isLong(line)) return longLineColumnAt(line, x);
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
    // Each cluster is drawn whole at the sum of the advances before it, so
    // the highlight and the copied text match what is drawn, and wide
    // characters sit side by side as in a short line. Runs of plain ASCII go
    // out at once when the font's pitch is the cell's exactly.
    const QString& text = lines_.at(line);
    const int pixels = cellWidth();
    const int cell = pixels * kSub;
    const bool exactPitch =
        QFontInfo(font()).fixedPitch() &&
        QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M')) == qreal(pixels);
    const qint64 firstX =
        qint64(std::max(0, horizontalScrollBar()->value() - kMargin - 2 * pixels)) * kSub;
    const qint64 endX = firstX + qint64(viewport()->width() + 4 * pixels) * kSub;
    auto [i, at] = clusterAtX(line, firstX);
    auto plainAscii = [&](int k) {
        return text.at(k).unicode() >= 0x20 && text.at(k).unicode() < 0x7F;
    };
    while (i < text.size() && at < endX) {
        int next = nextColumn(text, i);
        int width = advance(text, i, next, cell);
        if (exactPitch && next == i + 1 && plainAscii(i)) {
            // A character with marks joined to it goes out on its own.
            while (next < text.size() && plainAscii(next) && nextColumn(text, next) == next + 1 &&
                   at + width < endX) {
                ++next;
                width += cell;
            }
        } else if (text.at(i).unicode() >= 0x80) {
            // Other scripts go out a run at a time, so the font takes the
            // same fallback face for them as in a line drawn whole, and a
            // right-to-left word reads in its direction.
            while (next < text.size() && text.at(next).unicode() >= 0x80 && at + width < endX) {
                const int after = nextColumn(text, next);
                width += advance(text, next, after, cell);
                next = after;
            }
        }
        QString piece = text.mid(i, next - i);
        piece.replace(QLatin1Char('\t'), QLatin1Char(' '));
        painter.drawText(QPointF(x + qreal(at) / kSub, baseline), piece);
        at += width;
        i = next;
    }
}

void SourceTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // The file's text as stored, whatever the window's direction: markup
    // and numbers read left to right, and a line of right-to-left text
    // takes its own direction from its first strong character.
    painter.setLayoutDirection(Qt::LeftToRight);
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
                painter.drawText(dx, baseline, platform::firstStrongIsolate(shown));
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
