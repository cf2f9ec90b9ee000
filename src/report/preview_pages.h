#pragma once

// The preview's page area: the report's pages one under the other on grey,
// as paper with a shadow, scrolled and zoomed. Only the pages in view are
// painted, each time it is shown, straight from the prepared pages; nothing
// is drawn ahead or kept.

#include <QAbstractScrollArea>
#include <vector>

namespace ledgrove {

class TPreparedPages;

class TPreviewPages : public QAbstractScrollArea {
    Q_OBJECT

public:
    enum class ZoomMode { Custom, FitWidth, WholePage };

    // `pages` is not owned and must outlive the area; its count and page
    // sizes are read once, here.
    explicit TPreviewPages(const TPreparedPages& pages, QWidget* parent = nullptr);

    int PageCount() const { return int(top_.size()); }
    // 1-based: the page set last, or, after scrolling, the one that fills
    // most of the view.
    int CurrentPage() const { return current_; }
    // Brings page `pageNo` (1-based, clamped) into view.
    void SetCurrentPage(int pageNo);

    // 1 = actual size on this screen.
    double ZoomFactor() const { return zoom_; }
    void SetZoomFactor(double factor);
    ZoomMode Mode() const { return mode_; }
    // The page's width fills the view, or the whole page is in view; kept
    // as the view's size changes.
    void FitToWidth();
    void FitWholePage();

signals:
    void currentPageChanged();
    void zoomChanged();
    // A page (0-based) was painted; only pages in view ever are.
    void pagePainted(int pageIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Scene units are report pixels; each page sits in a cell of its own
    // with a border around it, the cells one under the other.
    double scale() const;              // view pixels per scene unit
    QRectF pageRect(int index) const;  // the paper, in scene units
    QRectF cellRect(int index) const;  // the paper and its border
    QPointF origin() const;            // scene point at the view's top-left
    void applyZoom(double factor, ZoomMode mode);
    // Fits the current page in `mode` and brings it into view.
    void fit(ZoomMode mode);
    void updateScrollBars();
    // Brings the page into view: centred for whole pages, else its top
    // left corner, with its border when the view was just `fitted`.
    void showPage(int index, bool fitted = false);
    int pageAt(double sceneY) const;
    void updateCurrentPage();

    const TPreparedPages& pages_;
    std::vector<double> top_;   // each cell's top
    std::vector<QSizeF> size_;  // each page's paper
    double sceneWidth_ = 0;
    double sceneHeight_ = 0;
    double zoom_ = 1;
    ZoomMode mode_ = ZoomMode::FitWidth;
    int current_ = 1;
    bool scrolling_ = false;  // the view is being moved by code
    QPoint dragFrom_;
    bool dragging_ = false;
};

}  // namespace ledgrove
