// Report objects without a vector form: painted into a bitmap, written as a
// JPEG image (with an optional 8-bit soft mask) and placed over the object.

#include <QImage>
#include <QPainter>
#include <cmath>

#include "pdf/writer/pdf_export.h"
#include "pdf/writer/pdf_jpeg.h"
#include "platform/error.h"
#include "report/preview_painter.h"
#include "report/report_view.h"

namespace ledgrove {

namespace {

int roundPixels(double v)
{
    // Halves to even, as the bitmap sizes of the engine round.
    const double r = std::nearbyint(v);
    return r < 1 ? 1 : r > 1e6 ? 1000000 : int(r);
}

QColor rgbOf(TColor c)
{
    const TColor rgb = colorToRGB(c);
    return QColor(colorRed(rgb), colorGreen(rgb), colorBlue(rgb));
}

// How far the real bounds reach before the object's own edge.
double overhang(double boundsStart, double boundsEnd, double extent, double objectStart,
                double objectExtent)
{
    if (extent == objectExtent || boundsStart == objectStart) return 0;
    if (boundsEnd == objectStart + objectExtent) return extent - objectExtent;
    return (extent - objectExtent) / 2;
}

// Puts the frame back on every way out of the image path.
class FrameHider {
public:
    explicit FrameHider(TView& view) : view_(view), saved_(view.Frame)
    {
        if (view.Frame.Width > 0) {
            view.Frame.setWidth(0);
            view.Frame.Typ = 0;  // the bitmap holds no frame whatever the painter does with width 0
        }
    }
    ~FrameHider() { restore(); }
    void restore() { view_.Frame = saved_; }

private:
    TView& view_;
    TFrame saved_;
};

QImage newBitmap(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw Error(
            QStringLiteral("Not enough memory for an image of %1 x %2 pixels").arg(w).arg(h));
    return image;
}

// The view paints itself with both scales m and the given offsets.
void drawView(QImage& target, const TView& view, double m, double offsetX, double offsetY)
{
    QPainter painter(&target);
    painter.translate(offsetX, offsetY);
    painter.scale(m, m);
    PaintView(painter, view);
}

}  // namespace

void TPDFExport::DrawViewAsImage(TView& view)
{
    FrameHider frame(view);
    auto* picture = dynamic_cast<TPictureView*>(&view);
    auto frameOnly = [&] {
        frame.restore();
        DrawFrame(view);
    };

    const QRectF bounds = view.GetRealBounds();
    const double u = bounds.width();
    const double v = bounds.height();
    const double left = view.AbsLeft();
    const double top = view.AbsTop();
    const double dx = overhang(bounds.left(), bounds.right(), u, left, view.Width);
    const double dy = overhang(bounds.top(), bounds.bottom(), v, top, view.Height);

    if (picture && picture->Picture.isNull()) return frameOnly();
    if (u < 1 || v < 1) return frameOnly();

    const bool plainBrush = view.BrushStyle == bsSolid || view.BrushStyle == bsClear;
    const bool isMemo = dynamic_cast<TCustomMemoView*>(&view) != nullptr;
    double m = ((PrintOptimized || isMemo) && plainBrush) ? 3 : 1;
    double hx = 0;
    const bool barCode = view.ClassName() == QLatin1String("TBarCodeView");
    if (barCode && !PrintOptimized) {
        m = 2;
        hx = 2;
    }

    const bool paintsItself = !picture || (picture->Transparent && Transparency) || picture->Center;
    int bw, bh;
    if (!picture || paintsItself) {
        bw = roundPixels(m * u);
        bh = roundPixels(m * v);
    } else if (picture->Stretched) {
        bw = picture->Picture.width();
        bh = picture->Picture.height();
    } else {
        // The graphic is drawn at its own size, so a box smaller than the
        // picture cuts it at that size; a raster scale here would leave the
        // picture in a corner of a bigger, mostly white bitmap.
        bw = u >= picture->Picture.width() ? picture->Picture.width() : roundPixels(u);
        bh = v >= picture->Picture.height() ? picture->Picture.height() : roundPixels(v);
    }

    bool T, K;
    TColor bc = clWhite;
    if (picture) {
        T = picture->Transparent && Transparency;
        bc = picture->TransparentColor;
        K = T && picture->TransparentColor != clNone;
    } else {
        T = view.Color == clNone && Transparency;
        K = T;
    }

    QImage B = newBitmap(bw, bh);
    // A fresh bitmap is white; with a mask taken from alpha it starts
    // transparent so that only what the object paints stays opaque.
    if (T && !K)
        B.fill(Qt::transparent);
    else if (T)
        B.fill(rgbOf(bc));
    else
        B.fill(Qt::white);

    const double offsetX = hx - std::nearbyint((left - dx) * m);
    const double offsetY = -std::nearbyint((top - dy) * m);
    QByteArray mask;
    if (K) {
        mask = QByteArray(qsizetype(bw) * bh, '\0');
        try {
            QImage B2 = newBitmap(bw, bh);
            const QColor background = rgbOf(bc);
            B2.fill(background);
            view.FDrawAsMask = true;
            struct Clear {
                TView& v;
                ~Clear() { v.FDrawAsMask = false; }
            } clear{view};
            drawView(B2, view, m, offsetX, offsetY);
            const QRgb key = background.rgb() & 0xFFFFFF;
            for (int y = 0; y < bh; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(B2.constScanLine(y));
                char* row = mask.data() + qsizetype(y) * bw;
                for (int x = 0; x < bw; ++x)
                    row[x] = (line[x] & 0xFFFFFF) == key ? char(0) : char(255);
            }
        } catch (...) {
            // What was filled so far stays; the object is still written.
        }
    }

    try {
        if (paintsItself) {
            drawView(B, view, m, offsetX, offsetY);
        } else {
            QPainter painter(&B);
            painter.drawImage(0, 0, picture->Picture);
        }
    } catch (...) {
        // The image is written with what was painted.
    }
    if (T && !K) {
        mask = QByteArray(qsizetype(bw) * bh, '\0');
        for (int y = 0; y < bh; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(B.constScanLine(y));
            char* row = mask.data() + qsizetype(y) * bw;
            for (int x = 0; x < bw; ++x) row[x] = char(qAlpha(line[x]));
        }
    }

    const bool eightBit =
        barCode || dynamic_cast<TCustomLineView*>(&view) || dynamic_cast<TShapeView*>(&view);
    const QByteArray J = eightBit
                             ? EncodeJpeg(B, std::min(Quality + 5, 100), JpegPixelFormat::jf8Bit)
                             : EncodeJpeg(B, Quality, JpegPixelFormat::jf24Bit);

    int maskObject = 0;
    QByteArray hashData = J;
    if (T) {
        const TPDFXObjectHash h = HashImageStream(mask);
        const int found = FindImageObject(h);
        if (found >= 0) {
            maskObject = FXObjects[size_t(found)].ObjId;
        } else {
            const int s = ReserveObject();
            AddImageObject(s, h);
            maskObject = s;
            PdfSink& out = *pdf;
            EmitLine(out, IntText(s) + " 0 obj");
            EmitLine(out, "<< /Type /XObject");
            EmitLine(out, "/Subtype /Image");
            EmitLine(out, "/Width " + IntText(bw));
            EmitLine(out, "/Height " + IntText(bh));
            EmitLine(out, "/ColorSpace /DeviceGray/Matte[ 0 0 0] ");
            EmitLine(out, "/BitsPerComponent 8");
            EmitLine(out, "/Interpolate false");
            // Mostly runs of 0 and 255: packed like the page contents.
            EmitStreamObject(out, mask, DocumentStreamOptions(psoClose), s);
        }
        hashData = mask + J;
    }

    const TPDFXObjectHash h = HashImageStream(hashData);
    int r = FindImageObject(h);
    if (r == -1) {
        const int n = ReserveObject();
        r = AddImageObject(n, h);
        PdfSink& out = *pdf;
        EmitLine(out, IntText(n) + " 0 obj");
        EmitLine(out, "<<");
        EmitLine(out, "/Type /XObject");
        EmitLine(out, "/Subtype /Image");
        EmitLine(out, "/ColorSpace /DeviceRGB");
        EmitLine(out, "/BitsPerComponent 8");
        EmitLine(out, "/Filter /DCTDecode");
        EmitLine(out, "/Width " + IntText(bw));
        EmitLine(out, "/Height " + IntText(bh));
        if (T) EmitLine(out, "/SMask " + ObjectRefText(maskObject));
        EmitLine(out, "/Length " + IntText(J.size()));
        EmitLine(out, ">>");
        EmitLine(out, "stream");
        EmitBytes(out, FProtection ? EncryptStreamData(J, n) : J);
        EmitText(out, kPdfLineEnd);
        EmitLine(out, "endstream");
        EmitLine(out, "endobj");
    }
    FUsedXObjects.push_back(r);

    // A picture that painted itself filled a bitmap of the whole real bounds;
    // shrinking that to the picture's size would squeeze the box into a corner.
    double dw = u, dh = v;
    if (picture && !paintsItself) {
        const double pw = picture->Picture.width(), ph = picture->Picture.height();
        if (picture->KeepAspectRatio && picture->Stretched && !picture->Center) {
            const double kx = pw == 0 ? 0 : u / pw;
            const double ky = ph == 0 ? 0 : v / ph;
            if (kx < ky)
                dh = ph * kx;
            else
                dw = pw * ky;
        }
        if (!picture->Stretched) {
            if (u > pw) dw = pw;
            if (v > ph) dh = ph;
        }
    }
    PdfBuffer& content = *OutStream;
    EmitLine(content, "q");
    EmitLine(content, NumberText(dw * 0.75) + " 0 0 " + NumberText(dh * 0.75) + ' ' +
                          NumberText(PdfX(left - dx)) + ' ' + NumberText(PdfY(top - dy + dh)) +
                          " cm");
    EmitLine(content, "/Im" + IntText(r) + " Do");
    EmitLine(content, "Q");

    frameOnly();
}

}  // namespace ledgrove
