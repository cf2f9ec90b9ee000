// Lines with arrow heads, shapes and check boxes as PDF paths. None of them
// saves the graphics state: what they set stays for the following objects.

#include <algorithm>
#include <cmath>

#include "pdf/writer/pdf_export.h"
#include "report/report_view.h"

namespace ledgrove {

namespace {

// Path writer in page pixels for the shapes.
class PathWriter {
public:
    // Converts page pixels to PDF points through the exporter's PdfX and PdfY and writes one
    // operator per line into out.
    PathWriter(TPDFExport& pdf, PdfBuffer& out) : pdf_(pdf), out_(out) {}

    QByteArray P(double x, double y) const
    {
        return NumberText(pdf_.PdfX(x)) + ' ' + NumberText(pdf_.PdfY(y));
    }
    // An empty part drops its blank as well, so EmitOperator(QByteArray(), "S") writes just "S".
    void EmitOperator(const QByteArray& operands, const QByteArray& op)
    {
        if (operands.isEmpty())
            EmitLine(out_, op);
        else if (op.isEmpty())
            EmitLine(out_, operands);
        else
            EmitLine(out_, operands + ' ' + op);
    }
    void MoveTo(double x, double y) { EmitLine(out_, P(x, y) + " m"); }
    void LineTo(double x, double y) { EmitLine(out_, P(x, y) + " l"); }
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
    {
        EmitLine(out_, P(x1, y1) + ' ' + P(x2, y2) + ' ' + P(x3, y3) + " c");
    }

private:
    TPDFExport& pdf_;
    PdfBuffer& out_;
};

// A view without a colour is only stroked; otherwise B fills with the nonzero rule and then
// strokes.
QByteArray fillEnd(const TView& view)
{
    return view.Color == clNone ? QByteArrayLiteral("S") : QByteArrayLiteral("B");
}

// For coordinates already in points, unlike PathWriter::P.
QByteArray pointText(double x, double y)
{
    return NumberText(x) + ' ' + NumberText(y);
}

// Arrow head with its tip at (x1, y1) on the line to (x2, y2), in points.
void DrawArrow(TPDFExport& pdf, const TCustomLineView& line, double x1, double y1, double x2,
               double y2)
{
    // Pixel sizes become points by the same factor 0.75 used for the line widths, so an
    // ArrowLength of 10 gives 7.5.
    const double L = line.ArrowLength * 0.75;
    const double A = line.ArrowWidth * 0.75;
    double xb = x1, yb = y1;
    double b1x, b1y, b2x, b2y;
    // Vertical line: the base goes L below the tip, unless the other end lies above that mark.
    // With y1 = 100 and L = 7.5, y2 = 50 gives yb = 92.5 and y2 = 200 gives yb = 107.5.
    if (x1 == x2) {
        yb = y1 - L;
        if (y2 > y1 - L) yb = y1 + L;
        b1x = x1 - A;
        b1y = yb;
        b2x = x1 + A;
        b2y = yb;
    } else {
        // The two points at distance L from the tip on the line: the one of
        // greater x, or the other when both ends lie on one side of it (a
        // line going left, or shorter than L). Taken along the direction,
        // not solved on y = k x + c: for a nearly vertical line k and c
        // are huge and the roots lose every digit.
        const double k = (y1 - y2) / (x1 - x2);
        // Worked example with the tip at (0, 0) and L = 5: to (3, 4) gives ox = 3, oy = 4, base
        // (3, 4); to (-3, 4) gives oy = -4 and, since dx < ox, base (-3, 4); to (1, 1) gives ox
        // about 3.54 > dx, so the base falls behind the tip at about (-3.54, -3.54).
        const double dx = x2 - x1;
        const double dy = y2 - y1;
        const double length = std::hypot(dx, dy);
        const double ox = L * std::fabs(dx) / length;
        const double oy = L * (dx > 0 ? dy : -dy) / length;
        const bool other = dx < ox;
        xb = other ? x1 - ox : x1 + ox;
        yb = other ? y1 - oy : y1 + oy;
        if (y1 != y2) {
            // theta is the line's angle, so (sin, -cos) is perpendicular to it and the two wings
            // lie A either side of the base.
            const double theta = std::atan(k);
            b1x = xb + A * std::sin(theta);
            b1y = yb - A * std::cos(theta);
            b2x = xb - A * std::sin(theta);
            b2y = yb + A * std::cos(theta);
        } else {
            // Horizontal line: the wings stand straight above and below the base.
            b1x = b2x = xb;
            b1y = yb - A;
            b2y = yb + A;
        }
    }
    PdfBuffer& out = *pdf.OutStream;
    // The head uses the line's own dash pattern; with no q/Q around it, the pattern and the "1 j"
    // join stay set after it.
    EmitLine(out, DashPatternText(line.Frame.Style, line.Frame.Width));
    EmitLine(out, pointText(b1x, b1y) + " m");
    EmitLine(out, pointText(x1, y1) + " l");
    EmitLine(out, pointText(b2x, b2y) + " l");
    // A solid head takes the frame colour as fill, and b closes, fills and strokes the triangle;
    // an open head strokes only the two wings.
    if (line.ArrowSolid) {
        EmitLine(out, "1 j");
        EmitLine(out, pdf.ColorOperands(line.Frame.Color) + " rg");
        EmitLine(out, "b");
    } else {
        EmitLine(out, "S");
    }
}

void DrawRoundRect(TPDFExport& pdf, const TShapeView& shape)
{
    PathWriter w(pdf, *pdf.OutStream);
    // Stroke colour, width in points and fill colour are all set here, since DrawShapeView skips
    // its own settings for this case.
    w.EmitOperator(pdf.ColorOperands(shape.Frame.Color), "RG");
    w.EmitOperator(NumberText(shape.Frame.Width * 0.75), "w");
    w.EmitOperator(pdf.ColorOperands(shape.Color), "rg");
    const double l = shape.AbsLeft();
    const double t = shape.AbsTop();
    const double r = shape.CornerRadius();
    // Corners are cubic curves whose control points lie r/2 from each corner. The path starts on
    // the bottom edge and ends where it began, so the fill closes it exactly.
    const double q = r / 2;
    const double R = l + shape.Width;
    const double D = t + shape.Height;
    w.MoveTo(l + r, D);
    w.LineTo(R - r, D);
    w.CurveTo(R - q, D, R, D - q, R, D - r);
    w.LineTo(R, t + r);
    w.CurveTo(R, t + q, R - q, t, R - r, t);
    w.LineTo(l + r, t);
    w.CurveTo(l + q, t, l, t + q, l, t + r);
    w.LineTo(l, D - r);
    w.CurveTo(l, D - q, l + q, D, l + r, D);
    w.EmitOperator(QByteArray(), fillEnd(shape));
}

void DrawCheckBox(TPDFExport& pdf, const TCheckBoxView& box)
{
    PdfBuffer& out = *pdf.OutStream;
    PathWriter w(pdf, out);
    const double l = box.AbsLeft();
    const double t = box.AbsTop();
    const double W = box.Width;
    const double H = box.Height;
    const double fw = box.Frame.Width;
    // s is half the shorter side, and d and e centre an s by s square. With W = 20 and H = 14: s =
    // 7, d = 6.5, e = 3.5, giving a 7 by 7 square in the middle.
    const double s = std::min(W, H) / 2;
    const double d = (W - s) / 2;
    const double e = (H - s) / 2;

    // A solid pattern for the mark; its second argument is twice the frame width.
    EmitLine(out, DashPatternText(fsSolid, 2 * fw));
    EmitLine(out, pdf.ColorOperands(box.CheckColor) + " RG");
    // This width applies to the line cross, plus and minus; the cross and check set their own
    // width and projecting caps (2 J) in the mark text.
    EmitLine(out, NumberText(fw * 1.5) + " w " + pdf.ColorOperands(box.Color) + " rg");

    // Joins each point with " m " when its flag is true and " l " otherwise; every call passes as
    // many flags as points.
    auto segments = [&](std::initializer_list<std::pair<double, double>> pts,
                        std::initializer_list<bool> moves) {
        QByteArray text;
        auto m = moves.begin();
        for (const auto& p : pts) text += w.P(p.first, p.second) + (*m++ ? " m " : " l ");
        return text;
    };
    const double r = l + W, b = t + H;
    QByteArray mark;
    // kind starts as none, so a style that no case lists draws no mark.
    enum { none, cross, check, lineCross, plus, minus } kind = none;
    if (box.Checked) {
        switch (box.CheckStyle) {
            case csCross:
                kind = cross;
                break;
            case csCheck:
                kind = check;
                break;
            case csLineCross:
                kind = lineCross;
                break;
            case csPlus:
                kind = plus;
                break;
        }
    } else {
        switch (box.UncheckStyle) {
            case usEmpty:
                kind = none;
                break;
            case usCross:
                kind = cross;
                break;
            case usLineCross:
                kind = lineCross;
                break;
            case usMinus:
                kind = minus;
                break;
        }
    }
    switch (kind) {
        case cross:
            mark = NumberText(fw * 4.5) + " w 2 J " +
                   segments({{l + d, t + e}, {r - d, b - e}, {r - d, t + e}, {l + d, b - e}},
                            {true, false, true, false});
            break;
        case check:
            // The check's stroke grows with the box height: H = 20 and fw = 1 give 1.50.
            mark =
                NumberText(H * fw * 0.075) + " w 2 J " +
                segments({{l + d, t + H / 2}, {l + d + s / 3, b - e}, {l + d + s, t + e - s / 4}},
                         {true, false, false});
            break;
        case lineCross:
            mark = segments({{l, t}, {r, b}, {r, t}, {l, b}}, {true, false, true, false});
            break;
        case plus:
            // Plus and minus keep 4 pixels from the left and right edges; the plus's vertical bar
            // keeps 4 pixels from top and bottom as well.
            mark = segments(
                {{l + 4, t + H / 2}, {r - 4, t + H / 2}, {l + W / 2, t + 4}, {l + W / 2, b - 4}},
                {true, false, true, false});
            break;
        case minus:
            mark = segments({{l + 4, t + H / 2}, {r - 4, t + H / 2}}, {true, false});
            break;
        case none:
            break;
    }
    if (kind != none) {
        EmitLine(out, mark);
        // With a colour, B also fills the mark's subpaths with the box colour set above.
        EmitLine(out, fillEnd(box));
    }

    // Each side sets its own colour, dash and width, scaled by 0.75 to points, and is stroked as a
    // separate path.
    auto side = [&](const TFrameLine& fl, double x1, double y1, double x2, double y2) {
        EmitLine(out, pdf.ColorOperands(fl.Color) + " RG");
        EmitLine(out, DashPatternText(fl.Style, fl.Width));
        EmitLine(out, NumberText(fl.Width * 0.75) + " w");
        EmitLine(out, w.P(x1, y1) + " m");
        EmitLine(out, w.P(x2, y2) + " l");
        EmitLine(out, "S");
    };
    const TFrame& f = box.Frame;
    if (f.has(ftTop)) {
        const TFrameLine& fl = f.TopLine;
        side(fl, l, t, r, t);
        // A double side adds a second line o = width + 2 pixels further out, extended by o at both
        // ends; width 1 gives 3 pixels.
        const double o = fl.Width + 2;
        if (fl.Style == fsDouble) side(fl, l - o, t - o, r + o, t - o);
    }
    if (f.has(ftRight)) {
        const TFrameLine& fl = f.RightLine;
        side(fl, r, t, r, b);
        const double o = fl.Width + 2;
        if (fl.Style == fsDouble) side(fl, r + o, t - o, r + o, b + o);
    }
    if (f.has(ftBottom)) {
        const TFrameLine& fl = f.BottomLine;
        side(fl, l, b, r, b);
        const double o = fl.Width + 2;
        if (fl.Style == fsDouble) side(fl, l - o, b + o, r + o, b + o);
    }
    if (f.has(ftLeft)) {
        const TFrameLine& fl = f.LeftLine;
        side(fl, l, t, l, b);
        const double o = fl.Width + 2;
        if (fl.Style == fsDouble) side(fl, l - o, t - o, l - o, b + o);
    }
}

}  // namespace

void TPDFExport::DrawLineView(TCustomLineView& line)
{
    PdfBuffer& out = *OutStream;
    EmitLine(out, DashPatternText(line.Frame.Style, line.Frame.Width));
    EmitLine(out, ColorOperands(line.Frame.Color) + " RG");
    EmitLine(out, NumberText(line.Frame.Width * 0.75) + " w");
    // Each PdfOp is a temporary whose destructor flushes at the end of the statement, so its line
    // reaches out before the following EmitLine.
    PdfOp(out).operand(FBox.xL).operand(FBox.yT).op("m");
    PdfOp(out).operand(FBox.xR).operand(FBox.yB).op("l");
    EmitLine(out, "S");
    const double l = line.AbsLeft(), t = line.AbsTop();
    const double r = l + line.Width, b = t + line.Height;
    // The arrows work in points: the view's corners pass through PdfX and PdfY first. The start
    // head's tip is at the top-left corner and the end head's at the bottom-right.
    if (line.ArrowStart) DrawArrow(*this, line, PdfX(l), PdfY(t), PdfX(r), PdfY(b));
    if (line.ArrowEnd) DrawArrow(*this, line, PdfX(r), PdfY(b), PdfX(l), PdfY(t));
}

void TPDFExport::DrawShapeView(TShapeView& shape)
{
    PdfBuffer& out = *OutStream;
    PathWriter w(*this, out);
    EmitLine(out, DashPatternText(shape.Frame.Style, shape.Frame.Width));
    const QByteArray S = ColorOperands(shape.Frame.Color);
    const QByteArray FW = NumberText(shape.Frame.Width * 0.75);
    auto settings = [&] {
        EmitLine(out, S + " RG");
        EmitLine(out, FW + " w");
        EmitLine(out, ColorOperands(shape.Color) + " rg");
    };
    const double l = shape.AbsLeft(), t = shape.AbsTop();
    const double W = shape.Width, H = shape.Height;
    switch (shape.Shape) {
        case skRectangle:
            settings();
            // op("") ends the line after x and y with no operator; the operands carry over to the
            // next line, so "re" gets all four.
            PdfOp(out).operand(FBox.xL).operand(FBox.yB).op("");
            PdfOp(out).operand(FBox.wPt).operand(FBox.hPt).op("re");
            EmitLine(out, fillEnd(shape));
            break;
        case skRoundRectangle:
            DrawRoundRect(*this, shape);
            break;
        case skEllipse: {
            settings();
            const double a = W / 2, b = H / 2;
            // Written in units of the half axes, k0 = 1 - 0.5522847498 and k1 = 1 + 0.5522847498
            // place the control points of the usual four-curve circle approximation.
            const double k1 = 1.5522847498, k0 = 0.4477152502;
            // Starts at the right end of the horizontal axis, then passes the bottom, left and top
            // ends before returning to the start.
            EmitLine(out, w.P(l + 2 * a, t + b) + " m");
            auto curve = [&](double ax, double ay, double bx, double by, double cx, double cy) {
                EmitLine(out, w.P(ax, ay) + ' ' + w.P(bx, by) + ' ' + w.P(cx, cy) + " c");
            };
            curve(l + 2 * a, t + k1 * b, l + k1 * a, t + 2 * b, l + a, t + 2 * b);
            curve(l + k0 * a, t + 2 * b, l, t + k1 * b, l, t + b);
            curve(l, t + k0 * b, l + k0 * a, t, l + a, t);
            curve(l + k1 * a, t, l + 2 * a, t + k0 * b, l + 2 * a, t + b);
            EmitLine(out, fillEnd(shape));
            break;
        }
        case skTriangle:
            settings();
            // The apex is at the top middle; the path is closed by a line back to the apex rather
            // than by h.
            EmitLine(out, w.P(l + W / 2, t) + " m " + w.P(l + W, t + H) + " l " + w.P(l, t + H) +
                              " l " + w.P(l + W / 2, t) + " l");
            EmitLine(out, fillEnd(shape));
            break;
        case skDiamond:
            settings();
            EmitLine(out, w.P(l + W / 2, t) + " m " + w.P(l + W, t + H / 2) + " l " +
                              w.P(l + W / 2, t + H) + " l " + w.P(l, t + H / 2) + " l " +
                              w.P(l + W / 2, t) + " l");
            EmitLine(out, fillEnd(shape));
            break;
        // The diagonals set only stroke colour and width and are never filled: Diagonal1 runs from
        // the bottom-left to the top-right corner, Diagonal2 from the top-left to the
        // bottom-right.
        case skDiagonal1:
        case skDiagonal2:
            EmitLine(out, S + " RG");
            EmitLine(out, FW + " w");
            if (shape.Shape == skDiagonal1) {
                PdfOp(out).operand(FBox.xL).operand(FBox.yB).op("m");
                PdfOp(out).operand(FBox.xR).operand(FBox.yT).op("l");
            } else {
                PdfOp(out).operand(FBox.xL).operand(FBox.yT).op("m");
                PdfOp(out).operand(FBox.xR).operand(FBox.yB).op("l");
            }
            EmitLine(out, "S");
            break;
    }
}

void TPDFExport::DrawCheckBoxView(TCheckBoxView& box)
{
    DrawCheckBox(*this, box);
}

}  // namespace ledgrove
