/*
 * Lays the prepared pages out in a scene measured in report pixels, each page in a cell with a
 * border a twenty-fifth of its longer side, cells stacked with no gap and centred on the widest
 * one. The constructor records each cell's top and each paper's size once. scale() turns scene
 * units into view pixels from the zoom and the screen's DPI, and origin() maps the scroll bars
 * back to the scene; painting, fitting, page navigation and current-page tracking all go through
 * these two mappings. The scrolling_ flag marks scroll-bar moves made by code, so that
 * scrollContentsBy does not recompute the current page while they happen.
 */
#include "report/preview_pages.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>

#include "report/prepared_pages.h"
#include "report/preview_painter.h"

namespace ledgrove {

namespace {

constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8.0;
// Room around the page kept free when the whole page is fitted in.
constexpr int kFitMargin = 2;
// A page brought into view by number leaves this much of the grey above it.
constexpr int kShowMargin = 10;

// Room around each page: a twenty-fifth of its longer side.
double borderOf(const QSizeF& paper)
{
    // For a 794 by 1123 paper the border is 1123 / 25 = 44.92 on every side.
    return std::max(paper.width(), paper.height()) / 25;
}

int clampToInt(double v)
{
    // Rounds half up, then clamps to 0..INT_MAX/2, so a negative scroll target becomes 0 and a
    // huge scaled scene still fits an int; 12.5 gives 13 and -3 gives 0.
    return int(std::clamp(std::floor(v + 0.5), 0.0, double(INT_MAX / 2)));
}

// The paper's shadow on its right and bottom edges, as wide as a hundredth
// of the paper.
void paintShadow(QPainter& p, const QRectF& paper)
{
    const double w = paper.width() / 100;
    // The right strip starts w below the paper's top and the bottom strip w right of its left
    // edge, and the corner square between them fades radially, so the three pieces meet without
    // overlapping.
    const QRectF right(paper.topRight() + QPointF(0, w), paper.bottomRight() + QPointF(w, 0));
    QLinearGradient rightFade(right.topLeft(), right.topRight());
    rightFade.setColorAt(0.0, QColor(0, 0, 0, 255));
    rightFade.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillRect(right, QBrush(rightFade));
    const QRectF bottom(paper.bottomLeft() + QPointF(w, 0), paper.bottomRight() + QPointF(0, w));
    QLinearGradient bottomFade(bottom.topLeft(), bottom.bottomLeft());
    bottomFade.setColorAt(0.0, QColor(0, 0, 0, 255));
    bottomFade.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillRect(bottom, QBrush(bottomFade));
    const QRectF corner(paper.bottomRight(), paper.bottomRight() + QPointF(w, w));
    QRadialGradient cornerFade(corner.topLeft(), w, corner.topLeft());
    cornerFade.setColorAt(0.0, QColor(0, 0, 0, 255));
    cornerFade.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillRect(corner, QBrush(cornerFade));
}

}  // namespace

TPreviewPages::TPreviewPages(const TPreparedPages& pages, QWidget* parent)
    : QAbstractScrollArea(parent), pages_(pages)
{
    const int count = pages_.Count();
    top_.reserve(size_t(count));
    size_.reserve(size_t(count));
    double y = 0;
    for (int i = 0; i < count; ++i) {
        const QSizeF paper = pages_.PageSize(i);
        const double border = borderOf(paper);
        // Each cell is its paper plus a border above and below, so y accumulates to the full scene
        // height with no gap between cells.
        top_.push_back(y);
        size_.push_back(paper);
        y += paper.height() + 2 * border;
        // The scene is as wide as the widest cell; narrower pages are centred in it by pageRect.
        sceneWidth_ = std::max(sceneWidth_, paper.width() + 2 * border);
    }
    sceneHeight_ = y;
    viewport()->setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    updateScrollBars();
}

double TPreviewPages::scale() const
{
    // At 144 logical DPI a zoom of 1 gives 1.5 view pixels per scene unit.
    return zoom_ * logicalDpiY() / 96.0;
}

QRectF TPreviewPages::pageRect(int index) const
{
    const QSizeF paper = size_[size_t(index)];
    const double border = borderOf(paper);
    // The page is centred across the scene width and sits one border below its cell's top.
    return QRectF((sceneWidth_ - paper.width()) / 2, top_[size_t(index)] + border, paper.width(),
                  paper.height());
}

QRectF TPreviewPages::cellRect(int index) const
{
    const QRectF paper = pageRect(index);
    const double border = borderOf(paper.size());
    // The border is recomputed from the paper's size, so the cell matches the one the constructor
    // stacked.
    return paper.adjusted(-border, -border, border, border);
}

QPointF TPreviewPages::origin() const
{
    const double s = scale();
    const QSize view = viewport()->size();
    const double width = sceneWidth_ * s, height = sceneHeight_ * s;
    // Content smaller than the view is centred in it.
    const double x =
        width < view.width() ? -(view.width() - width) / 2 : double(horizontalScrollBar()->value());
    const double y = height < view.height() ? -(view.height() - height) / 2
                                            : double(verticalScrollBar()->value());
    return QPointF(x / s, y / s);
}

int TPreviewPages::pageAt(double sceneY) const
{
    if (top_.empty()) return -1;
    // upper_bound finds the first cell starting below sceneY, so the one before it holds sceneY.
    // With tops 0, 1200 and 2400, a y of 1300 gives 1; a point above the first cell gives 0, and
    // one past the last cell gives the last index.
    const auto it = std::upper_bound(top_.begin(), top_.end(), sceneY);
    return std::max(0, int(it - top_.begin()) - 1);
}

void TPreviewPages::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    // The grey is filled before the empty check, so a report with no pages still shows a grey
    // area.
    p.fillRect(event->rect(), QColor(Qt::gray));
    if (top_.empty()) return;
    const double s = scale();
    const QPointF at = origin();
    // The exposed rectangle in scene units: the event's rectangle divided by the scale and offset
    // by the origin.
    const QRectF exposed(at + QPointF(event->rect().left(), event->rect().top()) / s,
                         QSizeF(event->rect().width(), event->rect().height()) / s);
    const int first = pageAt(exposed.top()), last = pageAt(exposed.bottom());
    p.scale(s, s);
    // Scaling first and then translating by -at maps a scene point q to (q - at) * s, the same
    // mapping origin() assumes.
    p.translate(-at);
    for (int i = first; i <= last; ++i) {
        // The paper and its shadow; the grey around them is painted already.
        const QRectF paper = pageRect(i);
        const double shadow = paper.width() / 100;
        // A cell can be exposed in its border only, so the paper grown by its shadow is tested,
        // and the page is skipped when nothing but grey is showing.
        if (!paper.adjusted(0, 0, shadow, shadow).intersects(exposed)) continue;
        const TPreparedPage* page = pages_.Page(i);
        p.save();
        paintShadow(p, paper);
        p.fillRect(paper, Qt::white);
        // Page(i) may return null; then only the blank paper and its shadow are drawn.
        if (page) {
            // Clipping to the visible part of the paper keeps views that reach past the paper out
            // of the grey border.
            p.setClipRect(paper & exposed);
            // PaintPreparedPage draws in the page's own coordinates, with its top left corner at
            // the origin.
            p.translate(paper.topLeft());
            PaintPreparedPage(p, *page, PaintTarget::Preview);
        }
        p.restore();
        // Emitted for each page drawn in this event, including one whose content was null.
        emit pagePainted(i);
    }
}

void TPreviewPages::updateScrollBars()
{
    const double s = scale();
    const QSize view = viewport()->size();
    const int width = clampToInt(sceneWidth_ * s), height = clampToInt(sceneHeight_ * s);
    // scrolling_ is saved and restored rather than cleared, so a caller that has already set it
    // keeps it. Changing a range can move the scroll value, and that move must not change the
    // current page.
    const bool wasScrolling = scrolling_;
    scrolling_ = true;
    horizontalScrollBar()->setRange(0, std::max(0, width - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, height - view.height()));
    // Whole pages are stepped through page by page.
    const int step = mode_ == ZoomMode::WholePage && !top_.empty()
                         ? std::max(1, clampToInt(cellRect(current_ - 1).height() * s))
                         : 0;
    verticalScrollBar()->setPageStep(step > 0 ? step : view.height());
    verticalScrollBar()->setSingleStep(step > 0 ? step : 20);
    scrolling_ = wasScrolling;
}

void TPreviewPages::applyZoom(double factor, ZoomMode mode)
{
    mode_ = mode;
    const double dpi = logicalDpiY() / 96.0;
    if (mode != ZoomMode::Custom && !top_.empty()) {
        // The fit is measured on the current page's cell only. FitWidth takes view width over cell
        // width; WholePage takes the smaller of the two ratios with kFitMargin pixels kept on each
        // side. A 900 by 1200 cell in a 452 by 602 view gives min(448/900, 598/1200) = 0.4978.
        const QRectF cell = cellRect(current_ - 1);
        // Fitting twice settles a scroll bar that the first fit shows or hides.
        for (int pass = 0; pass < 2; ++pass) {
            const QSize view = viewport()->size();
            double s = view.width() / cell.width();
            if (mode == ZoomMode::WholePage)
                s = std::min((view.width() - 2 * kFitMargin) / cell.width(),
                             (view.height() - 2 * kFitMargin) / cell.height());
            // Dividing out the DPI factor makes scale() return exactly s. The 1e-3 floor keeps the
            // scale positive in a tiny view, and a fitted zoom is not limited to
            // kMinZoom..kMaxZoom.
            zoom_ = std::max(s, 1e-3) / dpi;
            updateScrollBars();
        }
    } else {
        // A requested factor of 20 becomes 8, and 0.05 becomes 0.1.
        zoom_ = std::clamp(factor, kMinZoom, kMaxZoom);
        updateScrollBars();
    }
    viewport()->update();
    emit zoomChanged();
}

void TPreviewPages::SetZoomFactor(double factor)
{
    // The point in the middle of the view stays there.
    const double before = scale();
    // The centre is taken in scene units before the zoom changes, so it can be placed again at the
    // new scale.
    const QPointF centre =
        origin() + QPointF(viewport()->width(), viewport()->height()) / 2 / before;
    applyZoom(factor, ZoomMode::Custom);
    const double s = scale();
    scrolling_ = true;
    // Scroll value that puts that scene point in the middle of the view. When the content is
    // narrower than the view the range is 0, and the value clamps to it.
    horizontalScrollBar()->setValue(clampToInt(centre.x() * s - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(clampToInt(centre.y() * s - viewport()->height() / 2.0));
    scrolling_ = false;
    // Called directly because the scroll moves above ran with scrolling_ set, which kept
    // scrollContentsBy from updating the current page.
    updateCurrentPage();
}

void TPreviewPages::fit(ZoomMode mode)
{
    applyZoom(zoom_, mode);
    // The page that was current before the fit is brought back into view, with its border showing.
    showPage(current_ - 1, true);
}

void TPreviewPages::FitToWidth()
{
    fit(ZoomMode::FitWidth);
}

void TPreviewPages::FitWholePage()
{
    fit(ZoomMode::WholePage);
}

void TPreviewPages::SetCurrentPage(int pageNo)
{
    if (top_.empty()) return;
    // Clamps the 1-based number and converts it to an index: 0 shows page 1, and 99 in a five-page
    // report shows page 5.
    showPage(std::clamp(pageNo, 1, PageCount()) - 1);
}

void TPreviewPages::showPage(int index, bool fitted)
{
    if (top_.empty()) return;
    const double s = scale();
    scrolling_ = true;
    // A whole page is centred in the view. A width-fitted page shows its cell's top left corner.
    // Any other page leaves kShowMargin view pixels of grey above and to the left of its paper.
    if (mode_ == ZoomMode::WholePage) {
        const QPointF centre = cellRect(index).center() * s;
        horizontalScrollBar()->setValue(clampToInt(centre.x() - viewport()->width() / 2.0));
        verticalScrollBar()->setValue(clampToInt(centre.y() - viewport()->height() / 2.0));
    } else if (fitted) {
        // The page's width fills the view: its border from the top.
        const QPointF corner = cellRect(index).topLeft() * s;
        horizontalScrollBar()->setValue(clampToInt(corner.x()));
        verticalScrollBar()->setValue(clampToInt(corner.y()));
    } else {
        const QPointF corner = pageRect(index).topLeft() * s;
        horizontalScrollBar()->setValue(clampToInt(corner.x() - kShowMargin));
        verticalScrollBar()->setValue(clampToInt(corner.y() - kShowMargin));
    }
    scrolling_ = false;
    viewport()->update();
    // Emitted only when the page actually changes.
    if (current_ != index + 1) {
        current_ = index + 1;
        emit currentPageChanged();
    }
}

void TPreviewPages::updateCurrentPage()
{
    if (top_.empty()) return;
    const double s = scale();
    // The visible part of the scene, in scene units.
    const QRectF view(origin(), QSizeF(viewport()->width(), viewport()->height()) / s);
    // The page most in view; of pages as much in view, the current one
    // stays, else the first.
    double most = 0;
    int found = current_;
    for (int i = pageAt(view.top()); i <= pageAt(view.bottom()); ++i) {
        const QRectF seen = cellRect(i) & view;
        const double area = seen.width() * seen.height();
        // The comparison is strict, so among equal areas the first one scanned wins unless a later
        // one is the current page. When no cell is in view at all, found stays current_.
        if (area > most || (area == most && i + 1 == current_)) {
            most = area;
            found = i + 1;
        }
    }
    if (found != current_) {
        current_ = found;
        emit currentPageChanged();
    }
}

void TPreviewPages::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // In a fit mode the fit is redone and the current page shown again, so the fit follows the
    // view's size.
    if (mode_ == ZoomMode::Custom)
        updateScrollBars();
    else
        fit(mode_);
}

void TPreviewPages::scrollContentsBy(int, int)
{
    viewport()->update();
    // Every scroll repaints, but only scrolls the user makes, with scrolling_ clear, can change
    // the current page.
    if (!scrolling_) updateCurrentPage();
}

void TPreviewPages::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    dragging_ = true;
    // Drag positions are in viewport pixels.
    dragFrom_ = event->position().toPoint();
    viewport()->setCursor(Qt::ClosedHandCursor);
}

void TPreviewPages::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) return QAbstractScrollArea::mouseMoveEvent(event);
    const QPoint now = event->position().toPoint();
    const QPoint moved = now - dragFrom_;
    // Each move scrolls by the distance since the previous event, in the opposite direction, so
    // the content follows the mouse. These moves leave scrolling_ clear, so the current page
    // updates while dragging.
    dragFrom_ = now;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
}

void TPreviewPages::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_ || event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    dragging_ = false;
    viewport()->setCursor(Qt::OpenHandCursor);
}

}  // namespace ledgrove
