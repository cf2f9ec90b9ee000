/*
 * Paints prepared report pages with QPainter for the on-screen preview, for printing or PDF
 * output, and into images. PaintPreparedPage shifts the painter to the page's margins, paints the
 * page background as a picture view, then each visible band's views that are shown for the target.
 * PaintView picks a painter by each view's dynamic type: memo, line, shape, check box or picture,
 * with a fill and frame for any other view. Memo text is broken into lines by the shared TDrawText
 * layout and drawn glyph by glyph from the platform's shaped faces, or with Qt's text drawing when
 * a face cannot be loaded. Units are report pixels, which PrintPreparedPages and
 * RenderPreparedPage scale to the device.
 */
#include "report/preview_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>

#include "platform/error.h"
#include "platform/fonts.h"
#include "report/draw_text.h"
#include "report/prepared_page.h"
#include "report/prepared_pages.h"

namespace ledgrove {

namespace {

QColor toQColor(TColor c)
{
    // Only red, green and blue are carried over, so the QColor is always opaque.
    const TColor rgb = colorToRGB(c);
    return QColor(colorRed(rgb), colorGreen(rgb), colorBlue(rgb));
}

Qt::PenStyle penStyle(TFrameStyle s)
{
    // fsAltDot shares the dotted style. fsDouble and fsSquare stroke solid; the frame painters
    // draw a double line as two strokes.
    switch (s) {
        case fsDash:
            return Qt::DashLine;
        case fsDot:
        case fsAltDot:
            return Qt::DotLine;
        case fsDashDot:
            return Qt::DashDotLine;
        case fsDashDotDot:
            return Qt::DashDotDotLine;
        case fsSolid:
        case fsDouble:
        case fsSquare:
            break;
    }
    return Qt::SolidLine;
}

Qt::BrushStyle brushStyle(TBrushStyle s)
{
    // bsSolid, and any value not listed, paints a solid fill.
    switch (s) {
        case bsClear:
            return Qt::NoBrush;
        case bsHorizontal:
            return Qt::HorPattern;
        case bsVertical:
            return Qt::VerPattern;
        case bsFDiagonal:
            return Qt::FDiagPattern;
        case bsBDiagonal:
            return Qt::BDiagPattern;
        case bsCross:
            return Qt::CrossPattern;
        case bsDiagCross:
            return Qt::DiagCrossPattern;
        case bsSolid:
            break;
    }
    return Qt::SolidPattern;
}

QPen makePen(TColor color, TFrameStyle style, double width)
{
    QPen pen(toQColor(color));
    // A negative width becomes 0, which Qt draws as a one-pixel cosmetic pen. Flat caps end each
    // stroke at its end points, so the frame code alone decides how far sides reach into the
    // corners.
    pen.setWidthF(std::max(width, 0.0));
    pen.setStyle(penStyle(style));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Sized so that one unit of the painter's untransformed system is one
// report pixel: the point size is scaled by 96 over the device's resolution.
QFont qtFont(const TReportFont& f, const QPaintDevice* device)
{
    QFont font(f.Name);
    // Size 10 stays 10 points at 96 DPI and becomes 6.67 points at 144 DPI. A size below 1 is
    // raised to 1, and a device with no DPI counts as 96.
    const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    font.setPointSizeF(std::max(f.Size, 1) * 96.0 / dpi);
    font.setBold(f.has(fsBold));
    font.setItalic(f.has(fsItalic));
    font.setUnderline(f.has(fsUnderline));
    font.setStrikeOut(f.has(fsStrikeOut));
    font.setKerning(false);
    return font;
}

double effectiveLineWidth(double w)
{
    // Widths of 1 or less add no extension or offset: 1 gives 0, while 3 stays 3.
    return w > 1 ? w : 0;
}

void drawSide(QPainter& p, const TFrameLine& side, QPointF a, QPointF b)
{
    p.setPen(makePen(side.Color, side.Style, side.Width));
    p.drawLine(a, b);
}

// The frame as the PDF writer draws it: sides extended by half the
// neighbouring width, pulled in by the drop shadow, doubled 2 pixels apart.
void paintFrame(QPainter& p, const TView& v)
{
    const TFrame& fr = v.Frame;
    if (fr.Typ == 0 || fr.Color == clNone) return;
    const double l = v.AbsLeft(), t = v.AbsTop(), W = v.Width, H = v.Height;
    const double S = fr.DropShadow ? fr.ShadowWidth : 0;
    const double LW = effectiveLineWidth(fr.LeftLine.Width);
    const double TW = effectiveLineWidth(fr.TopLine.Width);
    const double RW = effectiveLineWidth(fr.RightLine.Width);
    const double BW = effectiveLineWidth(fr.BottomLine.Width);
    // xR and yB pull the right and bottom single lines in by the shadow width, and xE extends
    // horizontal sides by half the right width. With l 10, W 100, S 4 and RW 2, xR is 106 and xE
    // is 107.
    const double xR = l + W - S, yB = t + H - S, xE = l + W + RW / 2 - S;

    // Double lines: outer and inner coordinates of each side.
    const bool shadow = fr.DropShadow;
    // For a double line, the outer stroke is centred half a width outside the edge and the inner
    // one half a width plus 2 inside. With t 20 and TW 2, they sit at 19 and 23. A shadow moves
    // the outer bottom and right strokes inward by half a width and the shadow.
    const double outerTop = t - TW / 2, innerTop = t + TW / 2 + 2;
    const double outerBottom = shadow ? t + H - BW / 2 - S : t + H + BW / 2;
    const double innerBottom = shadow ? t + H - 1.5 * BW - S - 2 : t + H - BW / 2 - 2;
    const double outerRight = shadow ? l + W - RW / 2 - S : l + W + RW / 2;
    const double innerRight = shadow ? l + W - 1.5 * RW - S - 2 : l + W - RW / 2 - 2;
    const double outerRightH = shadow ? l + W - S : l + W + RW;
    const double innerRightH = shadow ? l + W - RW - S - 2 : l + W - 2;

    p.save();
    p.setBrush(Qt::NoBrush);
    if (fr.has(ftLeft)) {
        if (fr.LeftLine.Style == fsDouble) {
            drawSide(p, fr.LeftLine, {l - LW / 2, outerTop}, {l - LW / 2, outerBottom});
            drawSide(p, fr.LeftLine, {l + LW / 2 + 2, innerTop}, {l + LW / 2 + 2, innerBottom});
        } else {
            // A single left or right side runs from t to yB only; the top and bottom sides start
            // LW/2 to its left and cover the corner.
            drawSide(p, fr.LeftLine, {l, t}, {l, yB});
        }
    }
    if (fr.has(ftRight)) {
        if (fr.RightLine.Style == fsDouble) {
            drawSide(p, fr.RightLine, {outerRight, outerTop}, {outerRight, outerBottom});
            drawSide(p, fr.RightLine, {innerRight, innerTop}, {innerRight, innerBottom});
        } else {
            drawSide(p, fr.RightLine, {xR, t}, {xR, yB});
        }
    }
    auto horizontal = [&](const TFrameLine& side, bool top) {
        if (side.Style == fsDouble) {
            const double outerY = top ? outerTop : outerBottom;
            const double innerY = top ? innerTop : innerBottom;
            // A double horizontal's outer stroke reaches the full left width past the left edge;
            // its inner stroke starts 2 inside it.
            drawSide(p, side, {l - LW, outerY}, {outerRightH, outerY});
            drawSide(p, side, {l + 2, innerY}, {innerRightH, innerY});
        } else {
            const double y = top ? t : yB;
            drawSide(p, side, {l - LW / 2, y}, {xE, y});
        }
    };
    if (fr.has(ftTop)) horizontal(fr.TopLine, true);
    if (fr.has(ftBottom)) horizontal(fr.BottomLine, false);
    p.restore();
}

void drawJustified(QPainter& p, const QFontMetricsF& fm, QPointF at, const QString& text,
                   double width)
{
    // Splitting on single spaces gives empty words for repeated spaces; they have no advance but
    // still take a gap.
    const QStringList words = text.split(QLatin1Char(' '));
    double used = 0;
    for (const QString& w : words) used += fm.horizontalAdvance(w);
    // For "a b c" with words 10 wide and a width of 100, used is 30 and the gap 35, so the words
    // start at 0, 45 and 90, and the last ends at 100. A single word gets no gap.
    const double gap = words.size() > 1 ? (width - used) / (words.size() - 1) : 0;
    double x = at.x();
    for (const QString& w : words) {
        p.drawText(QPointF(x, at.y()), w);
        x += fm.horizontalAdvance(w) + gap;
    }
}

// The face `opened` as Qt's font database serves it (the system's fonts are
// the ones we find faces among), which a PDF paint engine (printers, PDF
// files) writes as text of an embedded subset font; a face read from its
// bytes it writes as outlines, glyph by glyph, many times larger and
// slower. Invalid unless it is the very face of `opened`.
QRawFont databaseFont(const QRawFont& opened)
{
    if (!opened.isValid()) return QRawFont();
    QFont font(opened.familyName());
    font.setStyleName(opened.styleName());
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    // The size only picks the face here; rawFont sets the drawing size afterwards.
    font.setPixelSize(100);
    const QRawFont served = QRawFont::fromFont(font);
    // The header holds the file's checksum and dates.
    return served.isValid() && served.fontTable("head") == opened.fontTable("head") ? served
                                                                                    : QRawFont();
}

// A face as Qt draws it from its own file, without hinting, at `pixels` to
// the em; invalid when Qt cannot load it (Qt reads only the first face of a
// collection file). For a PDF paint engine the same face from Qt's font
// database where it has it.
QRawFont rawFont(const platform::Font& face, double pixels, bool forPdf)
{
    struct Faces {
        QRawFont opened;
        std::optional<QRawFont> served;  // looked up when first printed
    };
    // One cache for every caller, keyed by file path and guarded by the mutex, which is held while
    // a file loads. A file is read at most once, a failed load included, and entries are never
    // removed.
    static std::mutex mutex;
    static std::map<QString, Faces> loaded;
    const platform::FontLocation& at = face.location();
    // Only the first face of a file can be loaded, so any other index, or a face with no file,
    // returns invalid and its callers fall back.
    if (at.file.isEmpty() || at.index != 0) return QRawFont();
    QRawFont raw;
    {
        std::lock_guard lock(mutex);
        auto it = loaded.find(at.file);
        if (it == loaded.end()) {
            QRawFont opened;
            try {
                // A read that throws leaves the face invalid, and that invalid face is cached too.
                opened.loadFromData(platform::readFontFile(at), 1000, QFont::PreferNoHinting);
            } catch (const Error&) {
            }
            it = loaded.emplace(at.file, Faces{opened, std::nullopt}).first;
        }
        Faces& faces = it->second;
        raw = faces.opened;
        if (forPdf) {
            // The database lookup runs once per file, the first time it is needed for PDF, and is
            // cached even when it fails; then the face from the file is kept.
            if (!faces.served) faces.served = databaseFont(faces.opened);
            if (faces.served->isValid()) raw = *faces.served;
        }
    }
    if (raw.isValid()) raw.setPixelSize(pixels);
    return raw;
}

// A line shaped as the PDF writer shapes it: its glyphs in the report's
// face and its fallback faces, and its width in pixels.
struct ShapedLine {
    std::shared_ptr<const platform::Font> font;
    std::vector<platform::ShapedGlyph> glyphs;
    QString text;  // control characters made blanks
    double width = 0;
    int blanks = 0;
};

ShapedLine shapeLine(const TReportFont& rf, const QString& text, bool rtl)
{
    ShapedLine line;
    try {
        line.font = platform::fontFor(rf.Name, rf.has(fsBold), rf.has(fsItalic));
    } catch (const Error&) {
        // A null font marks the line as unshaped: paintMemo measures it with Qt's metrics, and
        // drawShapedLine draws nothing and returns false.
        return line;
    }
    line.text = platform::blankControlCharacters(text);
    line.glyphs = line.font->shape(line.text, rtl);
    int advance = 0;
    for (const platform::ShapedGlyph& g : line.glyphs) {
        advance += g.advance;
        // A glyph counts as a blank when its cluster starts at a space; clusters past the text's
        // end are not counted.
        if (g.cluster < line.text.size() && line.text[g.cluster] == QLatin1Char(' ')) ++line.blanks;
    }
    // The PDF writer's conversion: points of advance over 0.75.
    line.width = rf.Size * advance / 1000.0 / 0.75;
    return line;
}

// Draws a shaped line with its baseline starting at `at`, each glyph where
// the PDF writer puts it: design advances, `spacing` after every glyph and
// `blankGap` more after every blank. Returns false, drawing nothing, when a
// face cannot be drawn from its file.
bool drawShapedLine(QPainter& p, const TReportFont& rf, const ShapedLine& line, QPointF at,
                    double spacing, double blankGap)
{
    if (!line.font) return false;
    const double pixels = rf.Size / 0.75;
    // Size 12 gives 16 pixels to the em and 0.016 pixels per design unit.
    const double unit = pixels / 1000;
    // Glyphs are grouped by face because one glyph run takes one raw font; positions are fixed
    // first, in shaping order, so grouping does not change where any glyph lands.
    std::map<int, std::pair<QList<quint32>, QList<QPointF>>> byFace;
    double pen = at.x();
    for (const platform::ShapedGlyph& g : line.glyphs) {
        auto& [ids, positions] = byFace[g.face];
        ids << g.glyphId;
        // yOffset is subtracted because the painter's y axis points down.
        positions << QPointF(pen + g.xOffset * unit, at.y() - g.yOffset * unit);
        pen += g.advance * unit + spacing;
        if (g.cluster < line.text.size() && line.text[g.cluster] == QLatin1Char(' '))
            pen += blankGap;
    }
    const bool forPdf = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Pdf;
    std::vector<QGlyphRun> runs;
    for (const auto& [face, glyphs] : byFace) {
        const QRawFont raw = rawFont(line.font->face(face), pixels, forPdf);
        // Every run is built before any is drawn, so a face that fails stops the whole line and it
        // is never drawn partly in glyphs and partly by the fallback.
        if (!raw.isValid()) return false;
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs.first);
        run.setPositions(glyphs.second);
        runs.push_back(run);
    }
    for (const QGlyphRun& run : runs) p.drawGlyphRun(QPointF(0, 0), run);
    // Rules as the PDF writer draws them, in the text's colour.
    auto rule = [&](double dy) {
        QPen pen(p.pen().color());
        // At size 12 the rule is 1.28 pixels thick; the underline sits 1.92 below the baseline and
        // the strike-out 4.48 above it, both as long as the shaped width.
        pen.setWidthF(rf.Size * 0.08 / 0.75);
        pen.setCapStyle(Qt::FlatCap);
        p.save();
        p.setPen(pen);
        p.drawLine(QPointF(at.x(), at.y() + dy), QPointF(at.x() + line.width, at.y() + dy));
        p.restore();
    };
    if (rf.has(fsUnderline)) rule(rf.Size * 0.12 / 0.75);
    if (rf.has(fsStrikeOut)) rule(-rf.Size * 0.28 / 0.75);
    return true;
}

void paintMemo(QPainter& p, const TCustomMemoView& m)
{
    // An active highlight replaces both the font and the fill colour.
    TReportFont rf = m.Font;
    TColor fill = m.Color;
    if (m.Highlight.Active) {
        rf = m.Highlight.Font;
        fill = m.Highlight.Color;
    }
    const TFrame& fr = m.Frame;
    const double l = m.AbsLeft(), t = m.AbsTop();
    const double S = fr.DropShadow ? fr.ShadowWidth : 0;
    // w and h are the box without its shadow; the shadow strips fill the S-wide band along its
    // right and bottom.
    const double w = m.Width - S, h = m.Height - S;

    p.save();
    const double FW = fr.Width;
    // The clip is the memo's box grown by the frame width on each side, intersected with the clip
    // the page already has.
    p.setClipRect(QRectF(l - FW, t - FW, m.Width + 2 * FW, m.Height + 2 * FW), Qt::IntersectClip);
    if (S > 0) {
        p.fillRect(QRectF(l + w, t + S, S, h), toQColor(fr.ShadowColor));
        p.fillRect(QRectF(l + S, t + h, w, S), toQColor(fr.ShadowColor));
    }
    if (fill != clNone) {
        const Qt::BrushStyle bs =
            m.BrushStyle == bsClear ? Qt::SolidPattern : brushStyle(m.BrushStyle);
        p.fillRect(QRectF(l, t, w, h), QBrush(toQColor(fill), bs));
    }
    paintFrame(p, m);

    const QFont font = qtFont(rf, p.device());
    QFont drawFont = font;
    // The letter spacing only affects the Qt fallback and its metrics; the shaped path adds
    // CharSpacing after each glyph itself.
    if (m.CharSpacing != 0) drawFont.setLetterSpacing(QFont::AbsoluteSpacing, m.CharSpacing);
    const QFontMetricsF fm(drawFont, p.device());
    const double size = std::max(rf.Size, 1);

    // The engine's shared layout wraps the text, so lines break where the
    // PDF writer breaks them.
    QStringList lines;
    std::vector<int> flags;
    double LH = 0;
    {
        // The layout is a single shared instance, locked for the whole exchange; the guard unlocks
        // it even when a call throws.
        TDrawText& layout = TDrawText::Instance();
        layout.Lock();
        struct Unlock {
            TDrawText& d;
            ~Unlock() { d.Unlock(); }
        } unlock{layout};
        layout.SetFont(rf);
        layout.SetOptions(m.WordWrap, m.AllowHTMLTags, m.RTLReading, m.WordBreak, m.Clipped,
                          m.Wysiwyg, m.Rotation);
        layout.SetGaps(m.ParagraphGap, m.CharSpacing, m.LineSpacing);
        // Frame widths round to whole pixels: width 3 gives 1 on the left and top and 2 on the
        // right and bottom. With l 10, Width 100, framed left and right at 3, and GapX 2, the text
        // spans x 13 to 107.
        const int f1 = int(std::lround((fr.Width - 1) / 2)), f2 = int(std::lround(fr.Width / 2));
        int L = int(std::lround(l)), T = int(std::lround(t));
        int R = int(std::lround(L + m.Width)), B = int(std::lround(T + m.Height));
        if (fr.has(ftLeft)) L += f1;
        if (fr.has(ftRight)) R -= f2;
        if (fr.has(ftTop)) T += f1;
        if (fr.has(ftBottom)) B -= f2;
        const int gx = int(std::lround(m.GapX)), gy = int(std::lround(m.GapY));
        const QRect rect(QPoint(L + gx, T + gy), QPoint(R - gx + 1, B - gy + 1));
        layout.SetDimensions(1, 1, 1, rect, rect);
        layout.SetText(m.Memo);
        LH = layout.LineHeight();
        lines = layout.OutLines();
        flags = layout.LineFlags();
    }
    const int N = int(lines.size());
    // When the layout returns as many lines as the memo has, the flags are not read: only the
    // first line gets the paragraph indent, and every line counts as a paragraph end, so none is
    // justified.
    const bool unwrapped = m.Memo.size() == N;
    const bool rotated = m.Rotation > 0;
    const int angle = m.Rotation % 360;
    // For angles near 90 or 270 the text runs along the box's height, so o, the length along the
    // text, and tt, the depth across it, swap.
    const bool sideways = (angle >= 45 && angle <= 135) || (angle >= 225 && angle <= 315);
    const double o = rotated && sideways ? h : w;
    const double tt = rotated && sideways ? w : h;

    if (rotated) {
        const double a = qDegreesToRadians(double(m.Rotation));
        const double c = std::cos(a), s = std::sin(a);
        double cx, cy;
        // Right angles pivot on fixed points offset by 0.8 of the font size: at 90 degrees, with l
        // 0, Width 40 and size 10, cx is (8 + 40) / 2 = 24.
        if (angle == 90) {
            cx = (size * 0.8 + m.Width) / 2 + l;
            cy = t + m.Height / 2;
        } else if (angle == 180) {
            cx = (size * 0.8 + m.Width) / 2 + l;
            cy = t + m.Height / 2 - m.GapY - (m.Memo.size() == 1 ? 2 : 0);
        } else if (angle == 270) {
            cx = (m.Width - size * 0.8) / 2 + l;
            cy = t + m.Height / 2;
        } else {
            const double oo = sideways ? m.Height : m.Width;
            const double ot = sideways ? m.Width : m.Height;
            // At 30 degrees with Width 100 and Height 20, cx is l + (86.6 + 10) * 0.5 = l + 48.3
            // and cy is t + (50 + 17.3) * 0.5 = t + 33.7.
            cx = l + (oo * c + ot * s) * 0.5;
            cy = t + (oo * s + ot * c) * 0.5;
        }
        p.translate(cx, cy);
        // Qt rotates clockwise for positive angles on a y-down device, so the angle is negated to
        // turn the text counter-clockwise.
        p.rotate(-m.Rotation);
    }

    if (m.Underlines && LH > 0) {
        p.setPen(makePen(fr.Color == clNone ? clBlack : fr.Color, fsSolid, fr.Width));
        // As many ruled lines as whole line heights fit: a Height of 50 with LH 16 gives 3.
        const int n = int(m.Height / LH);
        for (int i = 0; i < n; ++i) {
            const double y = t + m.GapY + 1 + (i + 1) * LH - m.LineSpacing;
            p.drawLine(QPointF(l, y), QPointF(l + w, y));
        }
    }

    p.setFont(drawFont);
    p.setPen(toQColor(rf.Color == clNone ? clBlack : rf.Color));
    for (int i = 0; i < N; ++i) {
        const QString& text = lines[i];
        if (text.isEmpty()) continue;
        // Lines past the end of the flags count as having no flags.
        const int flag = size_t(i) < flags.size() ? flags[size_t(i)] : 0;
        const bool paragraphStart = unwrapped ? i == 0 : (flag & lfParagraphStart) != 0;
        const bool paragraphEnd = unwrapped || (flag & lfParagraphEnd) != 0;
        const double indent = paragraphStart ? m.ParagraphGap : 0;
        // Shaped as the PDF writer shapes it, so the line has the PDF's width.
        const ShapedLine shaped = shapeLine(rf, text, m.RTLReading);
        const double LWp = shaped.font ? shaped.width : fm.horizontalAdvance(text);
        double x, y;
        double Wd;
        if (!rotated) {
            Wd = w - 2 * m.GapX - indent;
            const double p1 = l + m.GapX + indent;
            switch (m.HAlign) {
                case haRight:
                    x = p1 + Wd - LWp;
                    break;
                case haCenter:
                    x = p1 + (Wd - LWp) / 2;
                    break;
                case haBlock:
                    x = m.RTLReading && Wd > 0 && (Wd - LWp) / Wd >= 0.05 ? p1 + Wd - LWp : p1;
                    break;
                case haLeft:
                default:
                    x = p1;
                    break;
            }
            const double top = t + m.GapY - size * 0.1;
            const double span = h - 2 * m.GapY;
            switch (m.VAlign) {
                case vaBottom:
                    y = top + span - (N - i - 1) * LH;
                    break;
                case vaCenter:
                    y = top + (span - N * LH) / 2 + (i + 1) * LH;
                    break;
                case vaTop:
                default:
                    y = top + (i + 1) * LH;
                    break;
            }
            y -= m.LineSpacing;
        } else {
            Wd = o;
            const double P = o / 2;
            // Once rotated, coordinates are measured from the pivot, so the line runs from -o/2 to
            // o/2; a left-aligned line starts at -o/2.
            x = m.HAlign == haRight ? P - LWp : (m.HAlign == haCenter ? -LWp / 2 : -P);
            const double Q = tt / 2;
            double ry;
            switch (m.VAlign) {
                case vaBottom:
                    ry = Q - (N - i - 1) * LH;
                    break;
                case vaCenter:
                    ry = -N * LH / 2 + (i + 1) * LH;
                    break;
                case vaTop:
                default:
                    ry = (i + 1) * LH - Q;
                    break;
            }
            y = ry - size * 0.4 / 0.75;
        }
        // Only block-aligned lines that do not end a paragraph, and have a space to widen, are
        // justified.
        const bool justify =
            m.HAlign == haBlock && !paragraphEnd && text.contains(QLatin1Char(' '));
        // Right-aligned spaced text starts before its place by the spacing
        // of all but its last character, as in the PDF.
        const double spacingShift =
            m.HAlign == haRight ? (double(text.size()) - 1) * m.CharSpacing : 0;
        const double blankGap =
            justify && shaped.blanks > 0 ? (Wd - LWp) / double(shaped.blanks) : 0;
        if (drawShapedLine(p, rf, shaped, QPointF(x - spacingShift, y), m.CharSpacing, blankGap))
            continue;
        // The fallback ignores spacingShift and gets its letter spacing from drawFont.
        if (justify)
            drawJustified(p, fm, QPointF(x, y), text, Wd);
        else
            p.drawText(QPointF(x, y), text);
    }
    p.restore();
}

void paintLine(QPainter& p, const TCustomLineView& v)
{
    const QPointF a(v.AbsLeft(), v.AbsTop());
    // a and b are opposite corners of the view's box, so the line runs along its diagonal.
    const QPointF b(v.AbsLeft() + v.Width, v.AbsTop() + v.Height);
    const QPen pen = makePen(v.Frame.Color, v.Frame.Style, v.Frame.Width);
    p.save();
    p.setPen(pen);
    p.drawLine(a, b);
    // The head's base lies ArrowLength back from the tip along the line, with wings ArrowWidth to
    // each side. For a line from (0,0) to (100,0), length 10 and width 4, the start head joins
    // (10,4), (0,0) and (10,-4).
    auto arrow = [&](QPointF tip, QPointF other) {
        const QPointF d = other - tip;
        const double len = std::hypot(d.x(), d.y());
        // A line of zero length has no direction, and gets no head.
        if (len <= 0) return;
        const QPointF u = d / len;
        const QPointF base = tip + u * double(v.ArrowLength);
        const QPointF n(-u.y() * v.ArrowWidth, u.x() * v.ArrowWidth);
        QPainterPath head;
        head.moveTo(base + n);
        head.lineTo(tip);
        head.lineTo(base - n);
        // Solid heads are closed and filled with round joins; open heads are two unfilled strokes.
        if (v.ArrowSolid) {
            head.closeSubpath();
            QPen round = pen;
            round.setJoinStyle(Qt::RoundJoin);
            p.setPen(round);
            p.setBrush(toQColor(v.Frame.Color));
        } else {
            p.setBrush(Qt::NoBrush);
        }
        p.drawPath(head);
        // The plain pen is restored for the second head and anything drawn after it.
        p.setPen(pen);
    };
    if (v.ArrowStart) arrow(a, b);
    if (v.ArrowEnd) arrow(b, a);
    p.restore();
}

void paintShape(QPainter& p, const TShapeView& v)
{
    const double l = v.AbsLeft(), t = v.AbsTop(), W = v.Width, H = v.Height;
    p.save();
    p.setPen(makePen(v.Frame.Color, v.Frame.Style, v.Frame.Width));
    p.setBrush(v.Color == clNone ? QBrush(Qt::NoBrush) : QBrush(toQColor(v.Color)));
    QPainterPath path;
    // A shape kind not listed leaves the path empty, so nothing is drawn.
    switch (v.Shape) {
        case skRectangle:
            path.addRect(QRectF(l, t, W, H));
            break;
        case skRoundRectangle: {
            const double r = v.CornerRadius();
            // The rounded rectangle is traced bottom, right, top, left, with each corner a cubic
            // whose control points lie half the radius from its ends.
            const double q = r / 2, R = l + W, D = t + H;
            path.moveTo(l + r, D);
            path.lineTo(R - r, D);
            path.cubicTo(R - q, D, R, D - q, R, D - r);
            path.lineTo(R, t + r);
            path.cubicTo(R, t + q, R - q, t, R - r, t);
            path.lineTo(l + r, t);
            path.cubicTo(l + q, t, l, t + q, l, t + r);
            path.lineTo(l, D - r);
            path.cubicTo(l, D - q, l + q, D, l + r, D);
            break;
        }
        case skEllipse:
            path.addEllipse(QRectF(l, t, W, H));
            break;
        case skTriangle:
            path.moveTo(l + W / 2, t);
            path.lineTo(l + W, t + H);
            path.lineTo(l, t + H);
            path.closeSubpath();
            break;
        case skDiamond:
            path.moveTo(l + W / 2, t);
            path.lineTo(l + W, t + H / 2);
            path.lineTo(l + W / 2, t + H);
            path.lineTo(l, t + H / 2);
            path.closeSubpath();
            break;
        case skDiagonal1:
            // The diagonals are open lines, so the brush is turned off.
            p.setBrush(Qt::NoBrush);
            path.moveTo(l, t + H);
            path.lineTo(l + W, t);
            break;
        case skDiagonal2:
            p.setBrush(Qt::NoBrush);
            path.moveTo(l, t);
            path.lineTo(l + W, t + H);
            break;
    }
    p.drawPath(path);
    p.restore();
}

void paintCheckBox(QPainter& p, const TCheckBoxView& v)
{
    const double l = v.AbsLeft(), t = v.AbsTop(), W = v.Width, H = v.Height;
    // The mark sits in a centred square half the smaller side: W 20 and H 16 give s 8, d 6 and e
    // 4.
    const double s = std::min(W, H) / 2, d = (W - s) / 2, e = (H - s) / 2;
    const double fw = v.Frame.Width;
    p.save();
    QPen pen(toQColor(v.CheckColor));
    pen.setWidthF(fw * 2);
    pen.setCapStyle(Qt::FlatCap);
    QPainterPath mark;
    auto segment = [&](QPointF a, QPointF b) {
        mark.moveTo(a);
        mark.lineTo(b);
    };
    // Checked and unchecked styles share one number: checked values stay as they are, and an
    // unchecked value u becomes -1 - u, which is negative for any u of 0 or more.
    const int style = v.Checked ? int(v.CheckStyle) : -1 - int(v.UncheckStyle);
    // Both crosses are drawn for either state; the check and the plus only when checked; the minus
    // only when unchecked.
    const bool cross = style == csCross || style == -1 - usCross;
    const bool lineCross = style == csLineCross || style == -1 - usLineCross;
    if (cross) {
        pen.setWidthF(fw * 6);
        pen.setCapStyle(Qt::SquareCap);
        segment({l + d, t + e}, {l + W - d, t + H - e});
        segment({l + W - d, t + e}, {l + d, t + H - e});
    } else if (style == csCheck) {
        // The tick's pen grows with the box: H 16 with a frame width of 1 gives 1.6.
        pen.setWidthF(H * fw * 0.1);
        pen.setCapStyle(Qt::SquareCap);
        mark.moveTo(l + d, t + H / 2);
        mark.lineTo(l + d + s / 3, t + H - e);
        mark.lineTo(l + d + s, t + e - s / 4);
    } else if (lineCross) {
        segment({l, t}, {l + W, t + H});
        segment({l + W, t}, {l, t + H});
    } else if (style == csPlus) {
        segment({l + 4, t + H / 2}, {l + W - 4, t + H / 2});
        segment({l + W / 2, t + 4}, {l + W / 2, t + H - 4});
    } else if (style == -1 - usMinus) {
        segment({l + 4, t + H / 2}, {l + W - 4, t + H / 2});
    }
    // A style with no mark, or an empty one, draws nothing but the frame.
    if (!mark.isEmpty()) {
        p.setPen(pen);
        p.setBrush(v.Color == clNone ? QBrush(Qt::NoBrush) : QBrush(toQColor(v.Color)));
        p.drawPath(mark);
    }
    p.setBrush(Qt::NoBrush);
    const TFrame& fr = v.Frame;
    auto side = [&](TFrameType which, const TFrameLine& line, QPointF a, QPointF b, QPointF oa,
                    QPointF ob) {
        if (!fr.has(which)) return;
        p.setPen(makePen(line.Color, line.Style, line.Width));
        p.drawLine(a, b);
        // A double side gets a second stroke outside the first, offset by its width plus 2.
        if (line.Style == fsDouble) p.drawLine(oa, ob);
    };
    // A side 1 wide gives an outer stroke 3 pixels out.
    const double tw = fr.TopLine.Width + 2, rw = fr.RightLine.Width + 2;
    const double bw = fr.BottomLine.Width + 2, lw = fr.LeftLine.Width + 2;
    side(ftTop, fr.TopLine, {l, t}, {l + W, t}, {l - tw, t - tw}, {l + W + tw, t - tw});
    side(ftRight, fr.RightLine, {l + W, t}, {l + W, t + H}, {l + W + rw, t - rw},
         {l + W + rw, t + H + rw});
    side(ftBottom, fr.BottomLine, {l, t + H}, {l + W, t + H}, {l - bw, t + H + bw},
         {l + W + bw, t + H + bw});
    side(ftLeft, fr.LeftLine, {l, t}, {l, t + H}, {l - lw, t - lw}, {l - lw, t + H + lw});
    p.restore();
}

void paintPicture(QPainter& p, const TPictureView& v)
{
    const QRectF box(v.AbsLeft(), v.AbsTop(), v.Width, v.Height);
    if (v.Color != clNone) p.fillRect(box, QBrush(toQColor(v.Color), brushStyle(v.BrushStyle)));
    if (!v.Picture.isNull() && v.Picture.width() > 0 && v.Picture.height() > 0) {
        QImage image = v.Picture;
        if (v.Transparent) {
            // Pixels whose red, green and blue match the key become fully transparent; their alpha
            // is ignored in the match.
            image = image.convertToFormat(QImage::Format_ARGB32);
            const QRgb key = toQColor(v.TransparentColor).rgb();
            for (int y = 0; y < image.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) row[x] = 0;
            }
        }
        // Natural size unless stretched. Stretched with the aspect kept, a 200 by 100 image in a
        // 150 by 150 box becomes 150 by 75, and centring moves it 37.5 down.
        QSizeF size = v.Stretched ? box.size() : QSizeF(image.width(), image.height());
        if (v.Stretched && v.KeepAspectRatio) {
            size = QSizeF(image.width(), image.height());
            size.scale(box.size(), Qt::KeepAspectRatio);
        }
        QPointF at = box.topLeft();
        if (v.Center)
            at += QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2);
        p.save();
        // The clip keeps a large unstretched image inside the box.
        p.setClipRect(box, Qt::IntersectClip);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(at, size), image);
        p.restore();
    }
    // The frame is painted last, over the fill and image.
    paintFrame(p, v);
}

bool shown(const TView& v, PaintTarget target)
{
    if (!v.Visible) return false;
    // Printing needs the view to be printable and visible in print; every other target needs
    // preview visibility.
    if (target == PaintTarget::Print) return v.Printable && (v.Visibility & vsPrint);
    return (v.Visibility & vsPreview) != 0;
}

}  // namespace

void PaintView(QPainter& painter, const TView& view)
{
    if (const auto* memo = dynamic_cast<const TCustomMemoView*>(&view)) {
        paintMemo(painter, *memo);
    } else if (const auto* line = dynamic_cast<const TCustomLineView*>(&view)) {
        paintLine(painter, *line);
    } else if (const auto* shape = dynamic_cast<const TShapeView*>(&view)) {
        paintShape(painter, *shape);
    } else if (const auto* box = dynamic_cast<const TCheckBoxView*>(&view)) {
        paintCheckBox(painter, *box);
    } else if (const auto* picture = dynamic_cast<const TPictureView*>(&view)) {
        paintPicture(painter, *picture);
    } else {
        // Any other view gets only its fill and frame.
        const QRectF box(view.AbsLeft(), view.AbsTop(), view.Width, view.Height);
        if (view.Color != clNone)
            painter.fillRect(box, QBrush(toQColor(view.Color), brushStyle(view.BrushStyle)));
        paintFrame(painter, view);
    }
}

void PaintPreparedPage(QPainter& painter, const TPreparedPage& page, PaintTarget target)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double left = page.LeftMargin * kPixelsPerMillimetre;
    const double top = page.TopMargin * kPixelsPerMillimetre;
    // Views measure from the page's own position; the page sits at its margins.
    painter.translate(left - page.Left, top - page.Top);

    TPictureView background;
    background.Left = page.Left;
    background.Top = page.Top;
    // The background covers the area inside the margins, and is skipped when the margins leave
    // none.
    background.Width = page.Width - (page.LeftMargin + page.RightMargin) * kPixelsPerMillimetre;
    background.Height = page.Height - (page.TopMargin + page.BottomMargin) * kPixelsPerMillimetre;
    background.Color = page.Color;
    background.Frame = page.Frame;
    background.Picture = page.BackPicture;
    background.KeepAspectRatio = false;
    if (background.Width > 0 && background.Height > 0) PaintView(painter, background);

    // Bands and their views are painted in order, so later views cover earlier ones.
    for (const auto& band : page.Bands) {
        if (!band->Visible) continue;
        for (const auto& view : band->Objects)
            if (shown(*view, target)) PaintView(painter, *view);
    }
    painter.restore();
}

void SetPaper(QPagedPaintDevice& device, const QSizeF& paper)
{
    // The size is converted from pixels to millimetres and kept exact, so Qt does not snap it to a
    // standard paper. The orientation is always portrait: a wide page is simply wider than it is
    // tall.
    const QPageSize size(paper / kPixelsPerMillimetre, QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    device.setPageLayout(
        QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
}

bool PrintPreparedPages(QPagedPaintDevice& device, const TPreparedPages& pages, int first, int last)
{
    QSizeF paper = pages.PageSize(first);
    // The first paper is set before painting begins, so the first page comes out at its size.
    SetPaper(device, paper);
    QPainter painter;
    if (!painter.begin(&device)) return false;
    // At 600 DPI one report pixel becomes 6.25 device units.
    const double scale = device.logicalDpiY() / 96.0;
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            // Only a paper that differs is set: a printer at work warns of every change.
            if (pages.PageSize(i) != paper) {
                paper = pages.PageSize(i);
                // The paper is set before newPage, so the page that newPage starts has the new
                // size.
                SetPaper(device, paper);
            }
            device.newPage();
        }
        const TPreparedPage* page = pages.Page(i);
        // A null page leaves its sheet blank.
        if (!page) continue;
        painter.save();
        painter.scale(scale, scale);
        PaintPreparedPage(painter, *page, PaintTarget::Print);
        painter.restore();
    }
    // If first is greater than last, only the first paper is set and no page is painted.
    return painter.end();
}

QImage RenderPreparedPage(const TPreparedPage& page, double scale, PaintTarget target)
{
    // A page beyond any paper size (or a silly scale) is refused rather than
    // allocating gigabytes.
    constexpr double kMaxSide = 20000;
    // Sizes come from millimetres at 3.78 pixels each (Letter is 816.1 wide):
    // the nearest whole pixel, not always one more.
    const double w = std::floor(page.Width * scale + 0.5),
                 h = std::floor(page.Height * scale + 0.5);
    // The negated comparisons reject NaN as well. Letter's 816.1 pixels give 816 at scale 1, and
    // anything over 20000 on a side gives an empty image.
    if (!(scale > 0) || !(w >= 1) || !(h >= 1) || w > kMaxSide || h > kMaxSide) return QImage();
    QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(3780);  // 96 per inch
    image.setDotsPerMeterY(3780);
    // A new QImage's pixels are uninitialised, so the page starts white.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    PaintPreparedPage(painter, page, target);
    // Painting is ended before the image is returned.
    painter.end();
    return image;
}

}  // namespace ledgrove
