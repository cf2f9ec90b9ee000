// Frames drawn around memos, pictures and every object drawn as an image.

#include "pdf/writer/pdf_export.h"
#include "report/report_view.h"

namespace ledgrove {

// Writes one stroked segment into OutStream. It sets the stroke colour (RG), the dash pattern and
// the line width in points (pixels times 0.75), then moves to the first end, draws to the second
// and strokes. Every call sets colour, dash and width again, so sides of different styles can
// follow each other in any order. The ends arrive already as PDF-space numbers.
void TPDFExport::DrawFrameSide(TColor color, TFrameStyle style, double width, const PdfNumber& x1,
                               const PdfNumber& y1, const PdfNumber& x2, const PdfNumber& y2)
{
    PdfBuffer& out = *OutStream;
    PdfOp(out).operand(ColorOperands(color)).op("RG");
    EmitLine(out, DashPatternText(style, width));
    PdfOp(out).num(width * 0.75).op("w");
    PdfOp(out).operand(x1).operand(y1).op("m");
    PdfOp(out).operand(x2).operand(y2).op("l");
    EmitLine(out, "S");
}

void TPDFExport::DrawFrame(const TView& view)
{
    const TFrame& f = view.Frame;
    // A frame with Typ 0 or the colour clNone draws no side at all.
    if (f.Typ == 0 || f.Color == clNone) return;
    const double l = view.AbsLeft();
    const double t = view.AbsTop();
    const double W = view.Width;
    const double H = view.Height;
    // The shadow width is taken off the right and bottom edges, so the frame stays inside the view
    // and leaves the shadow's room free.
    const double S = f.DropShadow ? f.ShadowWidth : 0;
    // Widths of 1 or less count as 0 here, so thin lines move no end. For example, width 1 gives 0
    // and width 3 gives 3.
    const double LW = EffectiveLineWidth(f.LeftLine.Width);
    const double TW = EffectiveLineWidth(f.TopLine.Width);
    const double RW = EffectiveLineWidth(f.RightLine.Width);
    const double BW = EffectiveLineWidth(f.BottomLine.Width);
    auto X = [this](double x) { return PdfNumber(PdfX(x)); };
    auto Y = [this](double y) { return PdfNumber(PdfY(y)); };

    // Ends of the single lines.
    const PdfNumber Xr = f.DropShadow ? X(l + W - S) : FBox.xR;
    const PdfNumber Yb = f.DropShadow ? Y(t + H - S) : FBox.yB;
    // Horizontal single lines reach half a side line's width past each edge, so the corners close.
    // For example, l = 10 and LW = 4 put Xs at pixel 8.
    const PdfNumber Xe = X(l + W + RW / 2 - S);
    const PdfNumber Xs = X(l - LW / 2);

    // Ends of the double lines: outer and inner, verticals (v) and horizontals (h).
    struct Double {
        PdfNumber leftV, top, leftH, rightV, bottom, rightH;
    } outer, inner;
    const bool anyDouble = (f.has(ftLeft) && f.LeftLine.Style == fsDouble) ||
                           (f.has(ftRight) && f.RightLine.Style == fsDouble) ||
                           (f.has(ftTop) && f.TopLine.Style == fsDouble) ||
                           (f.has(ftBottom) && f.BottomLine.Style == fsDouble);
    // The double-line ends are computed only when some selected side is double. Otherwise outer
    // and inner stay default and are never read.
    if (anyDouble) {
        // The outer line lies half a width outside the edge, and the inner one 2 pixels inside the
        // line's inner side. For example, l = 10 and LW = 4 give an outer vertical at 8 and an
        // inner one at 14.
        outer.leftV = X(l - LW / 2);
        outer.top = Y(t - TW / 2);
        outer.leftH = X(l - LW);
        inner.leftV = X(l + LW / 2 + 2);
        inner.top = Y(t + TW / 2 + 2);
        inner.leftH = X(l + 2);
        if (f.DropShadow) {
            outer.rightV = X(l + W - RW / 2 - S);
            outer.bottom = Y(t + H - BW / 2 - S);
            outer.rightH = X(l + W - S);
            // With a shadow, the right and bottom pairs move in by S as well. The inner line then
            // sits one and a half widths plus 2 pixels inside the edge.
            inner.rightV = X(l + W - 1.5 * RW - S - 2);
            inner.bottom = Y(t + H - 1.5 * BW - S - 2);
            inner.rightH = X(l + W - RW - S - 2);
        } else {
            outer.rightV = X(l + W + RW / 2);
            outer.bottom = Y(t + H + BW / 2);
            outer.rightH = X(l + W + RW);
            inner.rightV = X(l + W - RW / 2 - 2);
            inner.bottom = Y(t + H - BW / 2 - 2);
            inner.rightH = X(l + W - 2);
        }
    }

    auto line = [this](const TFrameLine& s, const PdfNumber& x1, const PdfNumber& y1,
                       const PdfNumber& x2, const PdfNumber& y2) {
        DrawFrameSide(s.Color, s.Style, s.Width, x1, y1, x2, y2);
    };
    // Left, right, top and bottom are each tested on their own and drawn in that order. A double
    // side takes two strokes; any other style takes one.
    if (f.has(ftLeft)) {
        const TFrameLine& s = f.LeftLine;
        if (s.Style == fsDouble) {
            line(s, outer.leftV, outer.top, outer.leftV, outer.bottom);
            line(s, inner.leftV, inner.top, inner.leftV, inner.bottom);
        } else {
            line(s, FBox.xL, FBox.yT, FBox.xL, Yb);
        }
    }
    if (f.has(ftRight)) {
        const TFrameLine& s = f.RightLine;
        if (s.Style == fsDouble) {
            line(s, outer.rightV, outer.top, outer.rightV, outer.bottom);
            line(s, inner.rightV, inner.top, inner.rightV, inner.bottom);
        } else {
            line(s, Xr, FBox.yT, Xr, Yb);
        }
    }
    if (f.has(ftTop)) {
        const TFrameLine& s = f.TopLine;
        if (s.Style == fsDouble) {
            line(s, outer.leftH, outer.top, outer.rightH, outer.top);
            line(s, inner.leftH, inner.top, inner.rightH, inner.top);
        } else {
            line(s, Xs, FBox.yT, Xe, FBox.yT);
        }
    }
    if (f.has(ftBottom)) {
        const TFrameLine& s = f.BottomLine;
        if (s.Style == fsDouble) {
            line(s, outer.leftH, outer.bottom, outer.rightH, outer.bottom);
            line(s, inner.leftH, inner.bottom, inner.rightH, inner.bottom);
        } else {
            line(s, Xs, Yb, Xe, Yb);
        }
    }
}

}  // namespace ledgrove
