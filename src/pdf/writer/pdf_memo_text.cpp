// Memo objects written as PDF text: clip, shadow, background, frame,
// rotation, ruled lines and the wrapped lines in the document's fonts.

#include <cmath>
#include <numbers>

#include "pdf/writer/pdf_export.h"
#include "pdf/writer/pdf_font.h"
#include "report/draw_text.h"
#include "report/report_view.h"

namespace ledgrove {

namespace {

// Nearest whole number, halves to the even one.
int roundEven(double v)
{
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4, so a frame 3 wide insets by 1
    // and by 2.
    return int(std::nearbyint(v));
}

bool isSideways(int rotation)
{
    // Bounds are inclusive and angles are not reduced: 45 and 315 are sideways, while 30 and 405
    // are not.
    return (rotation >= 45 && rotation <= 135) || (rotation >= 225 && rotation <= 315);
}

// The engine's text layout and then the writer's lock, released in the same
// order, also when drawing fails.
class LayoutLocks {
public:
    explicit LayoutLocks(TDrawText& layout) : layout_(layout)
    {
        layout_.Lock();
        pdfExportLock().lock();
    }
    ~LayoutLocks() { release(); }
    void release()
    {
        // Lets the explicit release in DrawMemoView and the destructor both run without unlocking
        // twice.
        if (!held_) return;
        held_ = false;
        layout_.Unlock();
        pdfExportLock().unlock();
    }

private:
    TDrawText& layout_;
    bool held_ = true;
};

// Where one line goes and how wide it is.
struct LinePlacement {
    double x = 0;
    double y = 0;
};

// p1, wd and lwp are the left edge, the room and the line width, all in pixels. Centred, 10, 200
// and 100 start the line at 60. A right-to-left block line of 180 leaves 10% free and starts at
// 30; one of 195 starts at 10.
double lineStartX(THAlign align, bool rtl, double p1, double wd, double lwp)
{
    switch (align) {
        case haRight:
            return p1 + wd - lwp;
        case haCenter:
            return p1 + (wd - lwp) / 2;
        case haBlock:
            // A right-to-left line that clearly does not fill its width is set
            // against the right edge, like a paragraph's last line.
            return rtl && wd > 0 && (wd - lwp) / wd >= 0.05 ? p1 + wd - lwp : p1;
        case haLeft:
        default:
            return p1;
    }
}

double lineBaselineY(TVAlign align, double p1, double p2, int i, int n, double lh)
{
    switch (align) {
        case vaBottom:
            return p1 + p2 - (n - i - 1) * lh;
        case vaCenter:
            return p1 + (p2 - n * lh) / 2 + (i + 1) * lh;
        case vaTop:
        default:
            return p1 + (i + 1) * lh;
    }
}

// Gives offsets from the rotation centre in pixels, p being half the box width, so a left-aligned
// line starts at -p.
double rotatedLineX(THAlign align, double p, double lwp)
{
    switch (align) {
        case haRight:
            return p - lwp;
        case haCenter:
            return -lwp / 2;
        default:
            return -p;
    }
}

double rotatedLineY(TVAlign align, double p, int i, int n, double lh)
{
    switch (align) {
        case vaBottom:
            return p - (n - i - 1) * lh;
        case vaCenter:
            return -n * lh / 2 + (i + 1) * lh;
        case vaTop:
        default:
            return (i + 1) * lh - p;
    }
}

// Shows the glyphs of the font's last shaped line: each run in its own
// font, each glyph where the shaping put it, and with `justify` (TJ units
// per blank) every blank widened. `current` is the font set in the content.
void emitShownText(PdfBuffer& out, const TPDFFont& f, const PdfGlyphs& g, int size,
                   PdfFontResource*& current, const double* justify)
{
    BlankSpacing spacing(justify ? *justify : 0);
    const std::vector<PdfGlyphPlace>& places = f.LastRemappedPlaces;
    const std::vector<PdfTextSpan>& spans = f.LastRemappedSpans;
    auto span = spans.begin();
    const QString& visual = f.LastRemappedVisual;
    QByteArray shown;
    bool open = false;
    bool moved = false;
    // Holds pen moves in thousandths of the text size, written as TJ numbers, where a positive
    // number moves the next glyph left. A zero is never written.
    long long pending = 0;
    auto flush = [&]() {
        if (pending == 0) return;
        if (open) shown += '>';
        open = false;
        shown += IntText(pending);
        pending = 0;
        moved = true;
    };
    // Writes the gathered text as a TJ array when any number or justification is involved, and
    // otherwise as one Tj. It runs before every other operator, since none can sit inside a text
    // array.
    auto finish = [&]() {
        flush();
        if (open) shown += '>';
        open = false;
        if (!shown.isEmpty())
            EmitLine(out, justify || moved ? '[' + shown + "] TJ" : shown + " Tj");
        shown.clear();
        moved = false;
    };
    // One glyph with its rise; `before` and `after` move the pen around it.
    auto show = [&](std::uint16_t glyph, long long before, long long after, int rise) {
        // Ts stands outside text arrays, so the text is ended around it. A rise of 300 at size 10
        // lifts the glyph 3 points, and 0 Ts restores the baseline.
        if (rise != 0) {
            finish();
            EmitLine(out, NumberText(rise * size / 1000.0) + " Ts");
        }
        pending += before;
        flush();
        if (!open) shown += '<';
        open = true;
        AppendHex4(shown, glyph);
        pending += after;
        if (rise != 0) {
            finish();
            EmitLine(out, "0 Ts");
        }
    };
    for (const PdfGlyphRun& r : f.LastRemappedRuns) {
        // Each run ends with finish, so this Tf never lands inside an open array; current keeps
        // the set font for the caller.
        if (r.font != current) {
            EmitLine(out, r.font->Name + ' ' + IntText(size) + " Tf");
            current = r.font;
        }
        for (size_t i = r.begin; i < r.end && i < g.size(); ++i) {
            while (span != spans.end() && span->end <= i) ++span;
            // A span of glyphs marked with the text they show together.
            const bool marked = span != spans.end() && span->begin >= r.begin && span->begin <= i &&
                                span->end <= r.end;
            // Only a span lying wholly inside this run is marked, and its ActualText gives the
            // characters its glyphs stand for.
            if (marked && span->begin == i) {
                finish();
                EmitLine(out, "/Span <</ActualText <" + UnicodeHexText(span->text) + ">>> BDC");
            }
            // Without places each glyph advances by its width alone; with them, places needs an
            // entry for every glyph index.
            const PdfGlyphPlace p = places.empty() ? PdfGlyphPlace{} : places[i];
            long long after = p.after;
            if (justify && qsizetype(i) < visual.size() && visual[qsizetype(i)] == QLatin1Char(' '))
                after += spacing.next();
            show(g[i], p.before, after, p.rise);
            if (marked && span->end == i + 1) {
                finish();
                EmitLine(out, "EMC");
            }
        }
        finish();
    }
}

}  // namespace

// Draws in this order: a clip around memo and frame, the drop shadow, the background, the frame,
// an optional rotation, ruled lines, then each laid-out line. The q here and the Q at the end
// confine the clip, colours and rotation to this memo.
void TPDFExport::DrawMemoView(TCustomMemoView& memo)
{
    PdfBuffer& out = *OutStream;
    // The memo's lines gather here; anything else that writes to the page
    // takes them first.
    PdfOp ops(out);
    const TFrame& frame = memo.Frame;
    const double l = memo.AbsLeft();
    const double t = memo.AbsTop();
    auto X = [this](double x) { return PdfNumber(PdfX(x)); };
    auto Y = [this](double y) { return PdfNumber(PdfY(y)); };

    const double FW = frame.Width;
    ops.op("q");
    // The clip grows by FW on each side: l 10, t 20, a size of 100 by 50 and FW 2 give a rectangle
    // at PdfX(8), PdfY(72) that is 78 by 40.5 points.
    ops.num(PdfX(l - FW))
        .num(PdfY(t + memo.Height + FW))
        .num((2 * FW + memo.Width) * 0.75)
        .num((2 * FW + memo.Height) * 0.75)
        .op("re");
    ops.op("W");
    ops.op("n");

    // The shadow is cut from the size, so the background, rules and text use the smaller box.
    double w = memo.Width;
    double h = memo.Height;
    if (frame.DropShadow) {
        const double S = frame.ShadowWidth;
        w -= S;
        h -= S;
        FBox.xR = X(l + w);
        FBox.yB = Y(t + h);
        FBox.wPt = PdfNumber(w * 0.75);
        FBox.hPt = PdfNumber(h * 0.75);
        const QByteArray c = ColorOperands(frame.ShadowColor);
        ops.operand(c).op("rg");
        ops.operand(c).op("RG");
        // Two strips offset by S, one down the right side and one along the bottom, are filled and
        // stroked in the shadow colour.
        ops.num(PdfX(l + w)).num(PdfY(t + h + S)).num(S * 0.75).num(h * 0.75).op("re");
        ops.op("B");
        ops.num(PdfX(l + S)).num(PdfY(t + h + S)).num(w * 0.75).num(S * 0.75).op("re");
        ops.op("B");
    }

    TDrawText& layout = TDrawText::Instance();
    LayoutLocks locks(layout);

    // The memo's own Font and Color are overwritten and stay so after drawing.
    if (memo.Highlight.Active) {
        memo.Font = memo.Highlight.Font;
        memo.Color = memo.Highlight.Color;
    }

    layout.SetFont(memo.Font);
    layout.SetOptions(memo.WordWrap, memo.AllowHTMLTags, memo.RTLReading, memo.WordBreak,
                      memo.Clipped, memo.Wysiwyg, memo.Rotation);
    layout.SetGaps(memo.ParagraphGap, memo.CharSpacing, memo.LineSpacing);
    {
        // The layout box is in whole pixels, narrowed by half the frame line on each framed side
        // and by the gaps. l 10, width 100, FW 3, GapX 2 and both sides framed give 13 to 107
        // inclusive.
        const int f1 = roundEven((FW - 1) / 2);
        const int f2 = roundEven(FW / 2);
        int L = roundEven(l);
        int T = roundEven(t);
        int R = roundEven(L + memo.Width);
        int B = roundEven(T + memo.Height);
        if (frame.has(ftLeft)) L += f1;
        if (frame.has(ftRight)) R -= f2;
        if (frame.has(ftTop)) T += f1;
        if (frame.has(ftBottom)) B -= f2;
        const int gx = roundEven(memo.GapX);
        const int gy = roundEven(memo.GapY);
        const QRect rect(QPoint(L + gx, T + gy), QPoint(R - gx + 1, B - gy + 1));
        layout.SetDimensions(1, 1, 1, rect, rect);
    }
    layout.SetText(memo.Memo);
    const double LH = layout.LineHeight();

    // Filled before DrawFrame, so the frame lies on top.
    if (memo.Color != clNone) {
        ops.operand(ColorOperands(memo.Color)).op("rg");
        ops.operand(FBox.xL).operand(FBox.yB).operand(FBox.wPt).operand(FBox.hPt).op("re");
        ops.op("f");
    }

    ops.flush();
    DrawFrame(memo);

    const double size = memo.Font.Size;
    const bool rotated = memo.Rotation > 0;
    // The cm rotates about (cx, cy), and line positions below become offsets from that centre.
    if (rotated) {
        const double a = memo.Rotation * std::numbers::pi / 180;
        const double s = std::sin(a);
        const double c = std::cos(a);
        double cx = 0;
        double cy = 0;
        if (memo.Rotation == 90 || memo.Rotation == 180) {
            cx = PdfX((size * 0.8 + memo.Width) / 2 + l);
            if (memo.Rotation == 90)
                cy = PdfY(t + memo.Height / 2);
            else if (memo.Memo.size() == 1)
                cy = PdfY(t + memo.Height / 2 - memo.GapY - 2);
            else
                cy = PdfY(t + memo.Height / 2 - memo.GapY);
        } else if (memo.Rotation == 270) {
            cx = PdfX((memo.Width - size * 0.8) / 2 + l);
            cy = PdfY(t + memo.Height / 2);
        } else {
            const bool side = isSideways(memo.Rotation);
            const double o = side ? memo.Height : memo.Width;
            const double tt = side ? memo.Width : memo.Height;
            cx = PdfX(l + (o * c + tt * s) * 0.5);
            cy = PdfY(t + (o * s + tt * c) * 0.5);
        }
        ops.num(c).num(s).num(-s).num(c).num(cx).num(cy).op("cm");
    }

    // A layout without a line height would give endless ruled lines.
    if (memo.Underlines && LH > 0) {
        // Only whole lines that fit are ruled: height 100 and LH 15 give 6 rules.
        const long long n = (long long)(memo.Height / LH);
        for (long long i = 0; i < n; ++i) {
            const PdfNumber y = Y(t + memo.GapY + 1 + double(i + 1) * LH - memo.LineSpacing);
            ops.operand(ColorOperands(frame.Color)).op("RG");
            ops.num(frame.Width * 0.75).op("w");
            ops.operand(FBox.xL).operand(y).op("m");
            ops.operand(FBox.xR).operand(y).op("l");
            ops.op("S");
        }
    }

    const QStringList lines = layout.OutLines();
    const std::vector<int> flags = layout.LineFlags();
    const int N = int(lines.size());
    if (N >= 1) {
        const bool unwrapped = memo.Memo.size() == N;
        // Lines past the end of the flags count as flag 0.
        auto flagOf = [&flags](int i) { return size_t(i) < flags.size() ? flags[size_t(i)] : 0; };
        TPDFFont& f = *static_cast<TPDFFont*>(FPageFonts[size_t(PageFontIndex(memo.Font))]);
        const bool special = IsSpecialFont(memo.Font.Name);
        // Bold and italic are drawn by stroking and shearing, and only for fonts that
        // IsSpecialFont accepts.
        const bool bold = memo.Font.has(fsBold) && special;
        const bool italic = memo.Font.has(fsItalic) && special;
        PdfFontResource* current = &f;
        const TColor k = memo.Font.Color == clNone ? TColor(0) : memo.Font.Color;
        ops.operand(f.Name).integer(memo.Font.Size).op("Tf");
        ops.operand(ColorOperands(k)).op("rg");
        double cs = memo.CharSpacing * 0.75;
        if (cs != 0) ops.num(cs).op("Tc");
        layout.SetGaps(0, memo.CharSpacing, memo.LineSpacing);

        for (int i = 0; i < N; ++i) {
            const QString& line = lines[i];
            const bool paragraphStart = unwrapped ? i == 0 : (flagOf(i) & lfParagraphStart) != 0;
            const double I = paragraphStart ? memo.ParagraphGap : 0;
            if (line.isEmpty()) continue;
            // Tc spaces every alignment, but only right-aligned lines shift: 10 characters at cs
            // 1.5 start 13.5 points further left, so the line still ends at the edge.
            if (memo.HAlign != haRight) cs = 0;

            // Fills the LastRemapped fields read below and by emitShownText; they describe this
            // line until the next call.
            const PdfGlyphs g = f.RemapString(line, memo.RTLReading);
            for (const PdfGlyphRun& run : f.LastRemappedRuns)
                if (run.font != &f) UsePageFont(run.font);
            // Glyphs of one font, each at the pen with its font's width and
            // in the order of their characters: the plain form (every Latin
            // line).
            const bool plain = f.LastRemappedRuns.size() <= 1 && f.LastRemappedPlaces.empty() &&
                               f.LastRemappedSpans.empty();
            if (plain && !f.LastRemappedRuns.empty() && f.LastRemappedRuns[0].font != current) {
                current = f.LastRemappedRuns[0].font;
                ops.operand(current->Name).integer(memo.Font.Size).op("Tf");
            }
            if (!f.FSubstitutedFont.isEmpty() && !FSubstitutedFonts.contains(f.FSubstitutedFont))
                FSubstitutedFonts << f.FSubstitutedFont;
            // Width comes in thousandths of the size and is turned into pixels: size 10 and a
            // width of 5000 give 50 points, about 66.7 pixels.
            double LWp = size * f.LastRemappedStrWidth / 0.75 / 1000;
            const double n = double(line.size());

            double Wd = 0;
            LinePlacement at;
            if (!rotated) {
                Wd = w - 2 * memo.GapX - I;
                at.x = PdfX(lineStartX(memo.HAlign, memo.RTLReading, l + memo.GapX + I, Wd, LWp)) -
                       (n - 1) * cs;
                at.y = PdfY(lineBaselineY(memo.VAlign, t + memo.GapY - size * 0.1,
                                          h - 2 * memo.GapY, i, N, LH) -
                            memo.LineSpacing);
            } else {
                const bool side = isSideways(memo.Rotation);
                const double o = side ? h : w;
                const double tt = side ? w : h;
                Wd = o;
                at.x = 0.75 * rotatedLineX(memo.HAlign, o / 2, LWp) - (n - 1) * cs;
                // Pixels become points, and y is negated for PDF's upward axis.
                at.y = -0.75 * rotatedLineY(memo.VAlign, tt / 2, i, N, LH) + size * 0.4;
            }
            const PdfNumber x(at.x);
            const PdfNumber y(at.y);

            ops.op("BT").operand(x).operand(y).op("Td");
            // Tm replaces the whole text matrix, so the start is given again, with x sheared by a
            // third of y.
            if (italic) ops.put("1 0 0.3333 1 ").operand(x).operand(y).op("Tm");
            // 2 Tr fills and strokes the glyphs, and size 14 gives a stroke of 0.4.
            if (bold) ops.put("2 Tr ").num(size / 35).put("w ").operand(ColorOperands(k)).op("RG");
            const bool paragraphEnd = unwrapped || (flagOf(i) & lfParagraphEnd) != 0;
            // Only block lines that end no paragraph and hold blanks are justified. The adjustment
            // per blank is in thousandths: size 10, Wd 200 pixels (15000 units) and a natural
            // width of 14000 over 4 blanks give -250, and a negative TJ number widens. LWp takes
            // the full width so that rules span it.
            if (memo.HAlign == haBlock && !paragraphEnd && f.LastRemappedStrSpacesCount > 0 &&
                size > 0) {
                LWp = Wd;
                const double adjustment = (f.LastRemappedStrWidth - Wd * 0.75 * 1000 / size) /
                                          f.LastRemappedStrSpacesCount;
                // The justified text goes straight to out, so the gathered operators must go
                // first.
                ops.flush();
                if (plain)
                    EmitLine(out, "[<" + GlyphsToHexJustified(f.LastRemappedVisual, g, adjustment) +
                                      ">] TJ");
                else
                    emitShownText(out, f, g, memo.Font.Size, current, &adjustment);
            } else if (plain) {
                ops.put('<');
                for (std::uint16_t glyph : g) ops.hex4(glyph);
                ops.put("> ").op("Tj");
            } else {
                ops.flush();
                emitShownText(out, f, g, memo.Font.Size, current, nullptr);
            }
            ops.op("ET");
            if (bold) ops.op("0 Tr");

            // The rule is drawn in the text's colour, black for a font
            // without one, like the text itself.
            auto rule = [&](double dy) {
                // Each rule runs over the line's width and is 0.08 of the size thick. The
                // underline sits 0.12 of the size below the baseline and the strike-out 0.28 above
                // it.
                const PdfNumber ry(at.y + dy);
                ops.op("[] 0 d");
                ops.operand(ColorOperands(k)).op("RG");
                ops.num(size * 0.08).op("w");
                ops.operand(x).operand(ry).op("m");
                ops.num(at.x + LWp * 0.75).operand(ry).op("l");
                ops.op("S");
            };
            if (memo.Font.has(fsUnderline)) rule(-size * 0.12);
            if (memo.Font.has(fsStrikeOut)) rule(size * 0.28);
        }
    }

    // Released before the closing Q, so the destructor then finds nothing held.
    locks.release();
    ops.op("Q");
}

}  // namespace ledgrove
