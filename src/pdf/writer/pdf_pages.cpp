// Pages, their colour and frame, the page tree and the image registry.

#include <QBuffer>
#include <algorithm>
#include <cstring>

#include "pdf/crypto/crypto_hash.h"
#include "pdf/writer/pdf_export.h"
#include "report/prepared_page.h"

namespace ledgrove {

namespace {
constexpr double kMillimetresToPoints = 2.8346456692913384;
}

// Page size is scaled by 0.75 and margins by 0.05, so a page 794 wide and 1123 high gives FWidth
// 595.5 and FHeight 842.25.
void TPDFExport::StartPage(TPreparedPage& page, int /*index*/)
{
    // Emptied per page so FinishPage lists only the images drawn on this page.
    FUsedXObjects.clear();
    FPages.push_back(TPDFPage{page.Height * 0.75});
    FWidth = page.Width * 0.75;
    FHeight = page.Height * 0.75;
    FMarginLeft = page.LeftMargin * 0.05;
    FMarginTop = page.TopMargin * 0.05;
    // Holds this page's content stream until FinishPage moves its bytes out and resets it.
    OutStream = std::make_unique<PdfBuffer>();
    // Background goes first so the frame, painted later, lies over the fill.
    if (page.Color != clNone) WritePageBackground(page);
    if (page.Frame.Typ != 0 && page.Frame.Color != clNone) WritePageFrame(page);
}

void TPDFExport::WritePageBackground(const TPreparedPage& page)
{
    // The rectangle spans from the left and bottom margins to the right and top margins measured
    // in from FWidth and FHeight; a left margin of 10 gives x 28.35.
    const double f = kMillimetresToPoints;
    const QByteArray l = NumberText(page.LeftMargin * f);
    const QByteArray b = NumberText(page.BottomMargin * f);
    const QByteArray r = NumberText(FWidth - page.RightMargin * f);
    const QByteArray t = NumberText(FHeight - page.TopMargin * f);
    const TColor rgb = colorToRGB(page.Color);
    const QByteArray c = PageColorComponent(colorRed(rgb)) + ' ' +
                         PageColorComponent(colorGreen(rgb)) + ' ' +
                         PageColorComponent(colorBlue(rgb));
    PdfBuffer& out = *OutStream;
    // Zero width with operator B fills the rectangle and strokes its edge in one colour, set for
    // both stroke (RG) and fill (rg).
    EmitLine(out, NumberText(0) + " w");
    EmitLine(out, c + " RG");
    EmitLine(out, c + " rg");
    EmitLine(out, l + ' ' + b + " m");
    EmitLine(out, r + ' ' + b + " l");
    EmitLine(out, r + ' ' + t + " l");
    EmitLine(out, l + ' ' + t + " l");
    EmitLine(out, "B");
}

// Strokes one frame segment; the dash pattern comes from the style, and the stroke width is the
// line width times 0.75, so width 2 strokes at 1.5.
void TPDFExport::PageFrameLine(TColor color, TFrameStyle style, double width, double x1, double y1,
                               double x2, double y2)
{
    PdfBuffer& out = *OutStream;
    EmitLine(out, ColorOperands(color) + " RG");
    EmitLine(out, DashPatternText(style, width));
    EmitLine(out, NumberText(0.75 * width) + " w");
    EmitLine(out, NumberText(x1) + ' ' + NumberText(y1) + " m");
    EmitLine(out, NumberText(x2) + ' ' + NumberText(y2) + " l");
    EmitLine(out, "S");
}

void TPDFExport::WritePageFrame(const TPreparedPage& page)
{
    const TFrame& fr = page.Frame;
    const double g = kPixelsPerMillimetre * 0.75;
    const double L = page.LeftMargin * g;
    const double B = page.BottomMargin * g;
    const double T = (page.Height - page.TopMargin * kPixelsPerMillimetre) * 0.75;
    const double R = (page.Width - page.RightMargin * kPixelsPerMillimetre) * 0.75;
    const double wl = fr.LeftLine.Width, wr = fr.RightLine.Width;
    const double wt = fr.TopLine.Width, wb = fr.BottomLine.Width;

    auto side = [&](const TFrameLine& line, double x1, double y1, double x2, double y2) {
        PageFrameLine(line.Color, line.Style, line.Width, x1, y1, x2, y2);
    };
    if (fr.has(ftLeft)) {
        const TFrameLine& s = fr.LeftLine;
        // A double line becomes two strokes placed 0.75 of the line width outside and inside the
        // edge; width 2 puts them at L - 1.5 and L + 1.5.
        if (s.Style == fsDouble) {
            side(s, L - 0.75 * wl, T + 0.75 * wt, L - 0.75 * wl, B - 0.75 * wb);
            side(s, L + 0.75 * wl, T - 0.75 * wt, L + 0.75 * wl, B + 0.75 * wb);
        } else {
            side(s, L, T, L, B);
        }
    }
    if (fr.has(ftRight)) {
        const TFrameLine& s = fr.RightLine;
        if (s.Style == fsDouble) {
            side(s, R - 0.75 * wr, T - 0.75 * wt, R - 0.75 * wr, B + 0.75 * wb);
            side(s, R + 0.75 * wr, T + 0.75 * wt, R + 0.75 * wr, B - 0.75 * wb);
        } else {
            side(s, R, T, R, B);
        }
    }
    if (fr.has(ftTop)) {
        const TFrameLine& s = fr.TopLine;
        if (s.Style == fsDouble) {
            // Horizontal doubles run half a stroke (0.375 of the width) past the vertical strokes
            // so the corners close: with left width 2 the outer top starts at L - 2.25.
            side(s, L - 1.125 * wl, T + 0.75 * wt, R + 1.125 * wr, T + 0.75 * wt);
            side(s, L + 0.375 * wl, T - 0.75 * wt, R - 0.375 * wr, T - 0.75 * wt);
        } else {
            side(s, L, T, R, T);
        }
    }
    if (fr.has(ftBottom)) {
        const TFrameLine& s = fr.BottomLine;
        if (s.Style == fsDouble) {
            side(s, L - 1.125 * wl, B - 0.75 * wb, R + 1.125 * wr, B - 0.75 * wb);
            side(s, L + 0.375 * wl, B + 0.75 * wb, R - 0.375 * wr, B + 0.75 * wb);
        } else {
            side(s, L, B, R, B);
        }
    }
}

void TPDFExport::FinishPage(TPreparedPage& /*page*/, int /*index*/)
{
    if (!pdf) return;
    const int c = ReserveObject();
    EmitLine(*pdf, ObjectHeaderText(c));
    QByteArray content;
    if (OutStream) content = std::move(OutStream->bytes);
    OutStream.reset();
    // The content stream object is written before the page object that points to it through
    // /Contents.
    EmitStreamObject(*pdf, std::move(content), DocumentStreamOptions(psoOpen | psoClose), c);

    // Each font on the page gets an object number the first time it appears; Saved keeps a font
    // shared by several pages from getting a second one.
    for (PdfFontResource* font : FPageFonts)
        if (!font->Saved) {
            font->Reference = ReserveObject();
            font->Saved = true;
        }

    const int p = ReserveObject();
    FPagesRef.push_back(p);
    PdfBuffer out;
    EmitLine(out, ObjectHeaderText(p));
    EmitLine(out, "<<");
    EmitLine(out, "/Type /Page");
    EmitLine(out, "/Parent " + ObjectRefText(FPagesNumber));
    EmitLine(out, "/MediaBox [0 0 " + NumberText(FWidth) + ' ' + NumberText(FHeight) + " ]");
    // Annotations gathered for this page go into /Annots, then the buffer is emptied so the next
    // page starts without them.
    if (!FPageAnnots.bytes.isEmpty()) {
        EmitLine(out, "/Annots [");
        EmitBytes(out, FPageAnnots.bytes);
        EmitLine(out, "]");
        FPageAnnots.bytes.clear();
    }
    EmitLine(out, "/Group << /Type /Group /S /Transparency /CS /DeviceRGB >>");
    EmitLine(out, "/Resources <<");
    QByteArray fonts = "/Font << ";
    for (PdfFontResource* font : FPageFonts)
        fonts += font->Name + ' ' + ObjectRefText(font->Reference) + ' ';
    EmitLine(out, fonts + ">>");
    if (!FUsedXObjects.empty()) {
        // Each image once: a repeated key would make the dictionary invalid.
        QByteArray images = "/XObject << ";
        // Indices already listed are skipped: FUsedXObjects holding 2, 0, 2 yields /Im2 and /Im0
        // once each.
        std::vector<std::int32_t> listed;
        for (std::int32_t index : FUsedXObjects) {
            if (std::find(listed.begin(), listed.end(), index) != listed.end()) continue;
            listed.push_back(index);
            images +=
                "/Im" + IntText(index) + ' ' + ObjectRefText(FXObjects[size_t(index)].ObjId) + ' ';
        }
        EmitLine(out, images + ">>");
    }
    EmitLine(out, "/ProcSet [/PDF /Text /ImageC ]");
    EmitLine(out, ">>");
    EmitLine(out, "/Contents " + ObjectRefText(c));
    EmitLine(out, ">>");
    EmitLine(out, "endobj");
    pdf->write(out.bytes);
    // Zeroes each registry entry after the page is written, so a hash lookup on a later page no
    // longer finds this page's image objects.
    ForgetImageObjects();
}

// Writes the /Pages object every page names as /Parent, recorded in the cross-reference table at
// the current position; /Kids keeps the order pages were finished.
void TPDFExport::EmitPageTree()
{
    SetXRefOffset(FPagesNumber, pdf->position());
    PdfBuffer out;
    EmitLine(out, ObjectHeaderText(FPagesNumber));
    EmitLine(out, "<<");
    EmitLine(out, "/Type /Pages");
    QByteArray kids = "/Kids [";
    for (int ref : FPagesRef) kids += ObjectRefText(ref) + ' ';
    EmitLine(out, kids + ']');
    EmitLine(out, "/Count " + IntText(qint64(FPagesRef.size())));
    EmitLine(out, ">>");
    EmitLine(out, "endobj");
    pdf->write(out.bytes);
}

// MD5 of the image bytes, the key FindImageObject compares; the copy lets QBuffer, which needs a
// non-const array, read the data.
TPDFXObjectHash TPDFExport::HashImageStream(const QByteArray& data)
{
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TCryptoMD5 md5;
    md5.Push(buffer);
    TPDFXObjectHash hash;
    md5.GetDigest(hash.data(), int(hash.size()));
    return hash;
}

int TPDFExport::FindImageObject(const TPDFXObjectHash& hash) const
{
    // Linear search returning the first matching index, or -1 when no entry has the hash.
    for (size_t i = 0; i < FXObjects.size(); ++i)
        if (FXObjects[i].Hash == hash) return int(i);
    return -1;
}

int TPDFExport::AddImageObject(std::int32_t objId, const TPDFXObjectHash& hash)
{
    // Appends without checking for an existing hash and returns the new entry's index;
    // FindImageObject is the lookup.
    FXObjects.push_back(TPDFXObject{objId, hash});
    return int(FXObjects.size()) - 1;
}

void TPDFExport::ForgetImageObjects()
{
    for (TPDFXObject& x : FXObjects) {
        x.ObjId = 0;
        x.Hash.fill(0);
    }
}

}  // namespace ledgrove
