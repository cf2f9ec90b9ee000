#pragma once

// Paints prepared pages with QPainter for the preview window and the
// printer, from the same view properties the PDF writer reads. The painter's
// coordinates must be 96-per-inch pixels from the paper's top-left corner;
// fonts are sized for the painter's device, so text keeps its size under any
// scale the caller sets on top.

#include <QImage>
#include <QSizeF>

class QPagedPaintDevice;
class QPainter;

namespace ledgrove {

class TPreparedPage;
class TPreparedPages;
class TView;

// Which visibility flag a view needs to be painted.
enum class PaintTarget { Preview, Print };

// The page background (colour, picture, frame inside the margins) and every
// visible view of every visible band, the page placed at its margins.
void PaintPreparedPage(QPainter& painter, const TPreparedPage& page,
                       PaintTarget target = PaintTarget::Preview);

// One view at its absolute position (fill, frame, and its kind's drawing).
void PaintView(QPainter& painter, const TView& view);

// Sets the device's page to a page's paper (in report pixels) with no
// margins: the report places its objects from the paper's corner.
void SetPaper(QPagedPaintDevice& device, const QSizeF& paper);

// Prints pages `first` to `last` (0-based) onto a paged device such as a
// printer, each on its own paper with no margins, one page at a time, so
// pages made on demand are made as they are printed. False when the device
// could not start.
bool PrintPreparedPages(QPagedPaintDevice& device, const TPreparedPages& pages, int first,
                        int last);

// The page as an image of `scale` image pixels per report pixel, on white.
QImage RenderPreparedPage(const TPreparedPage& page, double scale = 1.0,
                          PaintTarget target = PaintTarget::Preview);

}  // namespace ledgrove
