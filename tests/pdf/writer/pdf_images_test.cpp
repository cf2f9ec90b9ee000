/*
 * Exports single views onto a margin-free Letter page and checks the page content lines and the
 * image and soft-mask stream objects that land in the file. ImagePage drives TPDFExport through
 * Start, StartPage, ExportObject, FinishPage and Finish, and keeps the output in a QBuffer.
 * streamObjects, images, masks, dictionaryNumber and jpegFacts parse that output back into
 * objects, dictionaries and JPEG header facts. Finished documents are saved under the pdf
 * artifacts and run through external tools (expectValidPdf, pdfimages, pdftoppm, qpdf), which must
 * be installed for those tests.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <functional>
#include <optional>

#include "pdf/writer/pdf_export.h"
#include "pdf_test_support.h"
#include "report/export_driver.h"
#include "report/prepared_page.h"
#include "report/prepared_pages.h"
#include "report/report_view.h"
#include "support/test_env.h"

namespace ledgrove::test {
namespace {

using Lines = QList<QByteArray>;

// Each finished document is kept under this path, so external tools can read it after the test.
QString artifact(const QString& name)
{
    return artifactDir(QStringLiteral("pdf")) + QLatin1Char('/') + name;
}

// Any view class without a vector form; its name and real bounds can be set.
class TTestView final : public TView {
public:
    QString ClassName() const override { return className; }
    // With no bounds set, the view reports the base class's real bounds.
    QRectF GetRealBounds() const override { return bounds ? *bounds : TView::GetRealBounds(); }

    // The class name can be changed to make the exporter treat this view as another class, such as
    // TBarCodeView.
    QString className = QStringLiteral("TTestView");
    std::optional<QRectF> bounds;
};

// A Letter page without margins, so PdfX(x) = 0.75 x and PdfY(y) = 792 - 0.75 y.
class ImagePage {
public:
    // The options callback runs before Start, so settings such as PrintOptimized or UserPassword
    // apply to the whole document. The output stream must be set before Start for the same reason.
    explicit ImagePage(const std::function<void(TPDFExport&)>& options = {})
    {
        buffer.open(QIODevice::WriteOnly);
        pdf.Stream = &buffer;
        // 816 x 1056 pixels at 96 per inch is 8.5 x 11 inches, which is 612 x 792 points.
        page.Width = 816;
        page.Height = 1056;
        if (options) options(pdf);
        pdf.Start();
        pdf.StartPage(page, 0);
    }

    // Content lines the view adds to the page.
    Lines draw(TView& view)
    {
        // The page's content stream is read before and after the export, and only the bytes this
        // view added are returned.
        const qsizetype before = pdf.OutStream->bytes.size();
        pdf.ExportObject(view);
        QByteArray added = pdf.OutStream->bytes.mid(before);
        // The trailing CRLF is dropped before splitting, so the last line is not an empty entry. A
        // view that writes nothing gives an empty list.
        if (added.endsWith("\r\n")) added.chop(2);
        if (added.isEmpty()) return {};
        Lines lines = added.split('\n');
        for (QByteArray& l : lines)
            if (l.endsWith('\r')) l.chop(1);
        return lines;
    }

    void nextPage()
    {
        // Finishing the page with its index before starting the next one lets per-page state, such
        // as image names, begin anew.
        pdf.FinishPage(page, index);
        pdf.StartPage(page, ++index);
    }

    // Completes the document, keeps it under the artifacts and has the
    // independent tools check it.
    QByteArray finish(const QString& name)
    {
        // The current page has to be finished before Finish writes the document's trailing
        // structures.
        pdf.FinishPage(page, index);
        pdf.Finish();
        const QByteArray bytes = buffer.data();
        QFile out(artifact(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        // The user password is passed along, so protected documents can be opened by the checking
        // tools.
        expectValidPdf(out.fileName(), pdf.UserPassword);
        return bytes;
    }

    QBuffer buffer;
    TPDFExport pdf;
    TPreparedPage page;
    int index = 0;
};

// One parsed "N 0 obj" with a stream: its object number, its dictionary text and the Length bytes
// that follow "stream\r\n".
struct StreamObject {
    int number = 0;
    QByteArray dictionary;  // from the header line to "stream"
    QByteArray data;
    QByteArray packed;  // masks: the stored bytes
};

// The stream objects written so far whose dictionary contains `kind`.
QList<StreamObject> streamObjects(const QByteArray& file, const char* kind)
{
    // The header is matched only after a newline, so "12 0 obj" inside other bytes, such as image
    // data, is less likely to be taken for an object.
    static const QRegularExpression header(QStringLiteral("\n(\\d+) 0 obj\r\n"));
    static const QRegularExpression length(QStringLiteral("/Length (\\d+)"));
    QList<StreamObject> found;
    // Latin-1 maps each byte to one character, so the regex offsets in the text equal the byte
    // offsets in file.
    const QString text = QString::fromLatin1(file);
    auto it = header.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const qsizetype start = m.capturedEnd();
        const qsizetype stream = file.indexOf("stream\r\n", start);
        const qsizetype end = file.indexOf("endobj\r\n", start);
        // An object with no "stream" before its "endobj" is skipped, and so is one with no endobj
        // at all, since end is then -1.
        if (stream < 0 || stream > end) continue;
        StreamObject o;
        o.number = m.captured(1).toInt();
        o.dictionary = file.mid(start, stream - start);
        if (!o.dictionary.contains(kind)) continue;
        const auto len = length.match(QString::fromLatin1(o.dictionary));
        if (!len.hasMatch()) continue;
        // 8 is the length of "stream\r\n". The data is exactly /Length bytes, whatever follows it.
        o.data = file.mid(stream + 8, len.captured(1).toLongLong());
        found << o;
    }
    return found;
}

// Only JPEG streams count as images here.
QList<StreamObject> images(const QByteArray& file)
{
    return streamObjects(file, "/Filter /DCTDecode");
}

// Soft masks, with `data` unpacked (`packed` keeps the stored bytes).
QList<StreamObject> masks(const QByteArray& file)
{
    // Mask dictionaries write "/Filter/FlateDecode" with no space, so that exact text marks a
    // packed mask.
    QList<StreamObject> found = streamObjects(file, "/ColorSpace /DeviceGray");
    for (StreamObject& mask : found) {
        mask.packed = mask.data;
        if (mask.dictionary.contains("/Filter/FlateDecode")) mask.data = inflate(mask.packed);
    }
    return found;
}

// Returns the first number after key and a space, or -1 when the key is absent, so a missing key
// fails the equality checks plainly.
int dictionaryNumber(const QByteArray& dictionary, const char* key)
{
    const auto m = QRegularExpression(QRegularExpression::escape(QLatin1String(key)) +
                                      QStringLiteral(" (\\d+)"))
                       .match(QString::fromLatin1(dictionary));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// What the JPEG's own headers say.
struct JpegFacts {
    bool baseline = false;  // SOF0
    int precision = 0;
    int width = 0;
    int height = 0;
    int components = 0;
    int lastLumaQuant = 0;  // last entry of the first quantisation table
};

// Walks the JPEG marker segments from just after SOI, reading the first quantisation table and the
// frame header. It stops at the scan, because entropy-coded data follows.
JpegFacts jpegFacts(const QByteArray& j)
{
    JpegFacts f;
    // Reads past the end give 0, so a short or damaged JPEG yields zero facts rather than an
    // out-of-range read.
    const auto byte = [&](qsizetype i) { return i < j.size() ? int(quint8(j[i])) : 0; };
    qsizetype at = 2;  // after SOI
    bool quantSeen = false;
    // Each segment starts with 0xFF, then a marker byte and a two-byte length. Any other byte ends
    // the walk.
    while (at + 4 <= j.size() && byte(at) == 0xFF) {
        const int marker = byte(at + 1);
        const int length = (byte(at + 2) << 8) | byte(at + 3);
        if (marker == 0xDB && !quantSeen) {
            // After the length comes one byte of precision and table id, then 64 entries. The last
            // entry is at at + 5 + 63, and only the first table is read.
            f.lastLumaQuant = byte(at + 5 + 63);
            quantSeen = true;
        } else if (marker >= 0xC0 && marker <= 0xC3) {
            f.baseline = marker == 0xC0;
            f.precision = byte(at + 4);
            f.height = (byte(at + 5) << 8) | byte(at + 6);
            f.width = (byte(at + 7) << 8) | byte(at + 8);
            f.components = byte(at + 9);
        } else if (marker == 0xDA) {
            break;
        }
        // The segment length counts its own two bytes but not the marker, so 2 is added to skip
        // the marker.
        at += 2 + length;
    }
    return f;
}

// The bitmap's raster scale depends on the view's class and on print optimisation, and bar codes
// raise the JPEG quality by 5, up to 100. The last luminance table entry shows which quality
// libjpeg used.
TEST(PdfImages, RasterScaleSizeAndJpegQuality)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TView>()> make;
        bool printOptimized;
        int quality;
        int width, height;  // of the bitmap, the JPEG and the image dictionary
        int lastQuant;      // libjpeg's table: 99 at quality 50, 89 at 55, 1 at 100
        int shift;          // white columns before the object (bar codes)
    };
    const auto plain = [] {
        auto v = std::make_unique<TTestView>();
        v->Color = rgbColor(0, 0, 255);
        return std::unique_ptr<TView>(std::move(v));
    };
    const auto barCode = [] {
        auto v = std::make_unique<TTestView>();
        v->className = QStringLiteral("TBarCodeView");
        v->Color = rgbColor(0, 0, 255);
        return std::unique_ptr<TView>(std::move(v));
    };
    const auto hatchedMemo = [] {
        auto m = std::make_unique<TMemoView>();
        m->BrushStyle = bsCross;
        m->Color = rgbColor(0, 0, 255);
        return std::unique_ptr<TView>(std::move(m));
    };
    const auto htmlMemo = [] {
        auto m = std::make_unique<TMemoView>();
        m->AllowHTMLTags = true;
        m->Memo << QStringLiteral("<b>Total</b>");
        return std::unique_ptr<TView>(std::move(m));
    };
    // Every view is 40 x 20 pixels.
    const Case cases[] = {
        {"other view at 96 per inch", plain, false, 50, 40, 20, 99, 0},
        {"other view print optimised at three times", plain, true, 50, 120, 60, 99, 0},
        {"hatched memo stays at scale 1 even print optimised", hatchedMemo, true, 50, 40, 20, 99,
         0},
        {"memo with HTML tags at three times", htmlMemo, false, 50, 120, 60, 99, 0},
        {"bar code at twice, shifted 2 pixels, quality + 5", barCode, false, 50, 80, 40, 89, 2},
        {"print optimised bar code at three times, not shifted", barCode, true, 50, 120, 60, 89, 0},
        {"bar code quality + 5 stops at 100", barCode, false, 98, 80, 40, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh document, so its single image is always written as /Im0.
        ImagePage p([&](TPDFExport& f) {
            f.PrintOptimized = c.printOptimized;
            f.Quality = c.quality;
        });
        std::unique_ptr<TView> view = c.make();
        view->Left = 40;
        view->Top = 100;
        view->Width = 40;
        view->Height = 20;
        const Lines content = p.draw(*view);
        // The placement uses the view's box in points (40 x 20 pixels gives 30 x 15, and y 792 -
        // 0.75 * 120 = 702), whatever the bitmap's scale.
        EXPECT_EQ(content, (Lines{"q", "30.00 0 0 15.00 30.00 702.00 cm", "/Im0 Do", "Q"}));

        const QList<StreamObject> written = images(p.buffer.data());
        ASSERT_EQ(written.size(), 1);
        const StreamObject& image = written.front();
        // The whole dictionary is compared, so the order of the keys and the CRLF line ends count.
        // /Length must equal the bytes that were read.
        EXPECT_EQ(image.dictionary,
                  "<<\r\n/Type /XObject\r\n/Subtype /Image\r\n/ColorSpace /DeviceRGB\r\n"
                  "/BitsPerComponent 8\r\n/Filter /DCTDecode\r\n/Width " +
                      QByteArray::number(c.width) + "\r\n/Height " + QByteArray::number(c.height) +
                      "\r\n/Length " + QByteArray::number(image.data.size()) + "\r\n>>\r\n");
        const JpegFacts jpeg = jpegFacts(image.data);
        EXPECT_TRUE(jpeg.baseline);
        EXPECT_EQ(jpeg.precision, 8);
        EXPECT_EQ(jpeg.components, 3);
        EXPECT_EQ(jpeg.width, c.width);
        EXPECT_EQ(jpeg.height, c.height);
        EXPECT_EQ(jpeg.lastLumaQuant, c.lastQuant);

        // Bar codes at twice the scale are drawn after a few white columns. The column just before
        // the shift must be white, and two columns past it must be the view's blue.
        if (c.shift > 0) {
            const QImage decoded = QImage::fromData(image.data, "JPG");
            ASSERT_FALSE(decoded.isNull());
            const int y = decoded.height() / 2;
            EXPECT_GT(qRed(decoded.pixel(c.shift - 1, y)), 200) << "still white";
            EXPECT_LT(qRed(decoded.pixel(c.shift + 2, y)), 60) << "the object begins";
            EXPECT_GT(qBlue(decoded.pixel(c.shift + 2, y)), 200);
        }
        // &c - cases is the case's index, so each case keeps its own file.
        p.finish(QStringLiteral("image_scale_%1.pdf").arg(&c - cases));
    }
}

// A memo becomes an image for a hatched brush, or when tags are allowed, the exporter's HTMLTags
// option is on and the text has a '<'. A '>' alone is not enough, and plain text with a '<' stays
// vector when tags are not allowed.
TEST(PdfImages, WhichMemosAreDrawnAsImages)
{
    struct Case {
        const char* name;
        TBrushStyle brush;
        bool allowTags;
        bool tagsOption;
        const char* text;
        bool image;
    };
    const Case cases[] = {
        {"solid brush, plain text", bsSolid, false, true, "a < b", false},
        {"clear brush", bsClear, false, true, "total", false},
        {"tags allowed and a tag", bsSolid, true, true, "<b>total</b>", true},
        {"tags allowed, option off", bsSolid, true, false, "<b>total</b>", false},
        {"tags allowed, no angle bracket", bsClear, true, true, "total > 0", false},
        {"hatched brush", bsDiagCross, false, true, "total", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePage p([&](TPDFExport& f) { f.HTMLTags = c.tagsOption; });
        TMemoView memo;
        memo.Width = 100;
        memo.Height = 20;
        memo.BrushStyle = c.brush;
        memo.AllowHTMLTags = c.allowTags;
        memo.Memo << QStringLiteral("first line") << QString::fromLatin1(c.text);
        const Lines content = p.draw(memo);
        EXPECT_EQ(images(p.buffer.data()).size(), c.image ? 1 : 0);
        EXPECT_EQ(content.contains("/Im0 Do"), c.image);
    }
}

TEST(PdfImages, PlacementFollowsRealBoundsAndPictureSize)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TView>()> make;
        const char* cm;
        int width, height;  // of the bitmap
    };
    // The view's box is always (40, 100, 40, 20), and only the real bounds change. The bitmap
    // takes the bounds' size.
    const auto bounded = [](QRectF bounds) {
        return [bounds] {
            auto v = std::make_unique<TTestView>();
            v->Color = clWhite;
            v->Left = 40;
            v->Top = 100;
            v->Width = 40;
            v->Height = 20;
            v->bounds = bounds;
            return std::unique_ptr<TView>(std::move(v));
        };
    };
    // The picture is filled with one colour and has pw x ph pixels, inside a box of w x h. setup
    // then changes its stretching options.
    const auto picture = [](int pw, int ph, double w, double h,
                            std::function<void(TPictureView&)> setup) {
        return [=] {
            auto v = std::make_unique<TPictureView>();
            v->Left = 40;
            v->Top = 100;
            v->Width = w;
            v->Height = h;
            QImage image(pw, ph, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            v->Picture = image;
            setup(*v);
            return std::unique_ptr<TView>(std::move(v));
        };
    };
    // Object at (40, 100): PdfX 30.00, PdfY 717.00.
    const Case cases[] = {
        {"bounds equal the box", bounded({40, 100, 40, 20}), "30.00 0 0 15.00 30.00 702.00 cm", 40,
         20},
        {"shadow to the right and below: no shift", bounded({40, 100, 44, 24}),
         "33.00 0 0 18.00 30.00 699.00 cm", 44, 24},
        {"reaching left only: shifted by the whole overhang", bounded({36, 100, 44, 20}),
         "33.00 0 0 15.00 27.00 702.00 cm", 44, 20},
        {"reaching out on both sides: shifted by half", bounded({38, 98, 44, 24}),
         "33.00 0 0 18.00 28.50 700.50 cm", 44, 24},
        {"stretched with kept proportions in a box twice as wide: narrower, at the left",
         picture(20, 10, 80, 20, [](TPictureView&) {}), "30.00 0 0 15.00 30.00 702.00 cm", 20, 10},
        {"stretched without proportions fills the box",
         picture(20, 10, 80, 20, [](TPictureView& v) { v.KeepAspectRatio = false; }),
         "60.00 0 0 15.00 30.00 702.00 cm", 20, 10},
        {"unstretched and smaller than its box: its own size at the top left",
         picture(10, 10, 40, 40, [](TPictureView& v) { v.Stretched = false; }),
         "7.50 0 0 7.50 30.00 709.50 cm", 10, 10},
        {"unstretched and larger than its box: cut to the box",
         picture(60, 60, 40, 40, [](TPictureView& v) { v.Stretched = false; }),
         "30.00 0 0 30.00 30.00 687.00 cm", 40, 40},
        // The view paints the whole box itself, so the image must cover the box.
        {"centred: the painted box fills the box",
         picture(10, 10, 40, 40,
                 [](TPictureView& v) {
                     v.Stretched = false;
                     v.Center = true;
                 }),
         "30.00 0 0 30.00 30.00 687.00 cm", 40, 40},
    };
    // In the bounds cases the cm line is the real bounds mapped to points: bounds at x 38 give
    // 0.75 * 38 = 28.50, and y 792 - 0.75 * (98 + 24) = 700.50. The picture cases follow the drawn
    // size: 20 x 10 kept in proportion in an 80 x 20 box scales by min(4, 2) = 2, giving 40 x 20
    // pixels, which is 30 x 15 points.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePage p;
        std::unique_ptr<TView> view = c.make();
        const Lines content = p.draw(*view);
        // A drawn image always takes four content lines: q, the cm matrix, Do and Q.
        ASSERT_EQ(content.size(), 4);
        EXPECT_EQ(content[1], QByteArray(c.cm));
        const QList<StreamObject> written = images(p.buffer.data());
        ASSERT_EQ(written.size(), 1);
        EXPECT_EQ(dictionaryNumber(written.front().dictionary, "/Width"), c.width);
        EXPECT_EQ(dictionaryNumber(written.front().dictionary, "/Height"), c.height);
    }
}

// An unstretched 60 x 60 picture in a 40 x 40 box must give a 40 x 40 bitmap and a 30-point
// square, with or without print optimisation.
TEST(PdfImages, PictureCutByItsBoxKeepsItsOwnScale)
{
    // Drawn at its own size, a picture larger than its box is cut to the box
    // whatever the raster scale; print optimised it must not shrink into a
    // corner of a three times larger bitmap.
    for (bool printOptimized : {false, true}) {
        SCOPED_TRACE(printOptimized);
        ImagePage p([&](TPDFExport& f) { f.PrintOptimized = printOptimized; });
        TPictureView v;
        v.Left = 40;
        v.Top = 100;
        v.Width = v.Height = 40;
        v.Stretched = false;
        QImage image(60, 60, QImage::Format_RGB32);
        image.fill(qRgb(0, 0, 200));
        v.Picture = image;
        const Lines content = p.draw(v);
        ASSERT_EQ(content.size(), 4);
        EXPECT_EQ(content[1], QByteArray("30.00 0 0 30.00 30.00 687.00 cm"));
        const StreamObject written = images(p.buffer.data()).front();
        EXPECT_EQ(dictionaryNumber(written.dictionary, "/Width"), 40);
        EXPECT_EQ(dictionaryNumber(written.dictionary, "/Height"), 40);
        const QImage decoded = QImage::fromData(written.data, "JPG");
        ASSERT_FALSE(decoded.isNull());
        const QRgb corner = decoded.pixel(decoded.width() - 1, decoded.height() - 1);
        // The picture's blue has red 0, so a low red value at the far corner shows that the
        // picture fills the bitmap there.
        EXPECT_LT(qRed(corner), 40) << "the picture reaches the far corner";
    }
}

// A 10 x 10 picture in a 40 x 40 box would otherwise be placed at 7.5 points. Here the cm must
// cover the whole 30-point box.
TEST(PdfImages, TransparentPictureIsPaintedOverItsWholeBox)
{
    // A transparent picture with the option on paints itself into the box;
    // shown smaller than the box it would be squeezed into a corner.
    ImagePage p([](TPDFExport& f) { f.Transparency = true; });
    TPictureView v;
    v.Left = 40;
    v.Top = 100;
    v.Width = v.Height = 40;
    v.Stretched = false;
    v.Transparent = true;
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    v.Picture = image;
    const Lines content = p.draw(v);
    ASSERT_EQ(content.size(), 4);
    EXPECT_EQ(content[1], QByteArray("30.00 0 0 30.00 30.00 687.00 cm"));
}

// A left frame of width 2 is drawn as a vector line of 0.75 * 2 = 1.50 points down the box's left
// edge, after any image. The view's frame settings must be unchanged after export.
TEST(PdfImages, FrameIsDrawnAsVectorsAtItsOwnWidth)
{
    struct Case {
        const char* name;
        bool withPicture;
        Lines before;  // lines before the frame
    };
    const Case cases[] = {
        {"empty picture: only its frame", false, {}},
        {"picture: image first, then the frame",
         true,
         {"q", "30.00 0 0 15.00 30.00 702.00 cm", "/Im0 Do", "Q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePage p;
        TPictureView v;
        v.Left = 40;
        v.Top = 100;
        v.Width = 40;
        v.Height = 20;
        v.KeepAspectRatio = false;
        v.Frame.Typ = ftLeft;
        v.Frame.setWidth(2);
        if (c.withPicture) {
            QImage image(4, 2, QImage::Format_RGB32);
            image.fill(Qt::yellow);
            v.Picture = image;
        }
        const Lines expected = c.before + Lines{"0 0 0 RG",       "[] 0 d",         "1.50 w",
                                                "30.00 717.00 m", "30.00 702.00 l", "S"};
        EXPECT_EQ(p.draw(v), expected);
        EXPECT_EQ(v.Frame.Width, 2);
        EXPECT_EQ(v.Frame.LeftLine.Width, 2);
        EXPECT_EQ(v.Frame.Typ, ftLeft);
        if (c.withPicture) {
            // The bitmap holds no frame: every pixel is the picture's yellow.
            const QImage decoded = QImage::fromData(images(p.buffer.data()).front().data, "JPG");
            ASSERT_FALSE(decoded.isNull());
            // Yellow has blue 0, so any frame pixel painted into the bitmap would raise some
            // pixel's blue value.
            for (int y = 0; y < decoded.height(); ++y)
                for (int x = 0; x < decoded.width(); ++x)
                    EXPECT_LT(qBlue(decoded.pixel(x, y)), 40) << x << ',' << y;
        }
    }
}

// An identical picture drawn twice on one page reuses the same XObject name and object. A picture
// that differs in one pixel gets a new one. On the next page even the same picture is written
// again under a new name.
TEST(PdfImages, SameImageIsSharedWithinAPageOnly)
{
    ImagePage p([](TPDFExport& f) { f.Compressed = false; });
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    TPictureView first, second, other;
    for (TPictureView* v : {&first, &second, &other}) {
        v->Width = v->Height = 8;
        v->Stretched = false;
        v->Picture = logo;
    }
    second.Left = 200;
    QImage otherLogo = logo;
    // One changed pixel is enough to make the image count as different.
    otherLogo.setPixel(0, 0, qRgb(255, 0, 0));
    other.Picture = otherLogo;
    other.Left = 400;

    EXPECT_EQ(p.draw(first)[2], QByteArray("/Im0 Do"));
    EXPECT_EQ(p.draw(second)[2], QByteArray("/Im0 Do"));
    EXPECT_EQ(p.draw(other)[2], QByteArray("/Im1 Do"));
    EXPECT_EQ(images(p.buffer.data()).size(), 2);
    // FUsedXObjects holds, for each drawn image in order, the index of the XObject it uses.
    EXPECT_EQ(p.pdf.FUsedXObjects, (std::vector<std::int32_t>{0, 0, 1}));

    p.nextPage();
    EXPECT_EQ(p.draw(first)[2], QByteArray("/Im2 Do")) << "written again on the next page";
    const QByteArray file = p.finish(QStringLiteral("image_sharing.pdf"));
    const QList<StreamObject> written = images(file);
    ASSERT_EQ(written.size(), 3);
    // The first page's resource dictionary must list Im0 and Im1 once each, although Im0 was drawn
    // twice.
    const QByteArray im0 = QByteArray::number(written[0].number) + " 0 R";
    // Listed once per name: a repeated key would make the dictionary invalid.
    EXPECT_EQ(file.count("/XObject << /Im0 " + im0 + " /Im1 " +
                         QByteArray::number(written[1].number) + " 0 R >>"),
              1);
    EXPECT_EQ(file.count("/XObject << /Im2 " + QByteArray::number(written[2].number) + " 0 R >>"),
              1);
    // Compression is off, so the rewritten image on the second page has the same bytes as the
    // first.
    EXPECT_EQ(written[0].data, written[2].data);
}

// A 4 x 4 picture: left half the key colour green, right half `right`.
QImage halfGreen(QRgb right)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) image.setPixel(x, y, x < 2 ? qRgb(0, 255, 0) : right);
    return image;
}

// The mask's bytes are read row by row, one byte per pixel, width bytes to a row. Columns before
// transparentUpTo must be 0 and columns from opaqueFrom on must be 255. The columns between are
// not checked.
void expectMaskColumns(const StreamObject& mask, int width, int transparentUpTo, int opaqueFrom)
{
    ASSERT_EQ(mask.data.size() % width, 0);
    const int height = int(mask.data.size() / width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int value = quint8(mask.data[y * width + x]);
            if (x < transparentUpTo) {
                EXPECT_EQ(value, 0) << x << ',' << y;
            } else if (x >= opaqueFrom) {
                EXPECT_EQ(value, 255) << x << ',' << y;
            }
        }
}

// With Transparency on, a transparent picture gets a DeviceGray soft mask, taken from its key
// colour or, with clNone, from its alpha. Pictures whose masks are equal share one mask object.
// With the option off, no mask is written.
TEST(PdfImages, SoftMasks)
{
    struct Case {
        const char* name;
        bool transparency;
        TColor key;
        std::vector<QImage> pictures;
        int masks;  // mask objects written
    };
    // The left two columns have alpha 0 and the right two are opaque blue, so it yields the same
    // mask as halfGreen with a green key.
    QImage alphaHalf(4, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            alphaHalf.setPixel(x, y, x < 2 ? qRgba(0, 0, 0, 0) : qRgb(0, 0, 255));
    const Case cases[] = {
        {"key colour becomes transparent",
         true,
         rgbColor(0, 255, 0),
         {halfGreen(qRgb(0, 0, 255))},
         1},
        {"two pictures with the same mask share it",
         true,
         rgbColor(0, 255, 0),
         {halfGreen(qRgb(0, 0, 255)), halfGreen(qRgb(255, 0, 0))},
         1},
        {"without a key colour the mask is the picture's alpha", true, clNone, {alphaHalf}, 1},
        {"option off: no mask", false, rgbColor(0, 255, 0), {halfGreen(qRgb(0, 0, 255))}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePage p([&](TPDFExport& f) { f.Transparency = c.transparency; });
        std::vector<std::unique_ptr<TPictureView>> views;
        for (const QImage& picture : c.pictures) {
            auto v = std::make_unique<TPictureView>();
            // Each view sits 60 pixels to the right of the one before, so the views do not
            // overlap.
            v->Left = 40 + 60 * double(views.size());
            v->Top = 100;
            v->Width = v->Height = 40;
            v->Transparent = true;
            v->TransparentColor = c.key;
            v->Picture = picture;
            p.draw(*v);
            views.push_back(std::move(v));
        }
        const QByteArray file = p.finish(QStringLiteral("image_mask_%1.pdf").arg(&c - cases));
        const QList<StreamObject> written = images(file);
        const QList<StreamObject> maskObjects = masks(file);
        ASSERT_EQ(written.size(), qsizetype(c.pictures.size()));
        ASSERT_EQ(maskObjects.size(), c.masks);
        if (c.masks == 0) {
            EXPECT_FALSE(file.contains("/SMask"));
            continue;
        }
        const StreamObject& mask = maskObjects.front();
        // Packed, as every other stream of a compressed document.
        EXPECT_EQ(mask.dictionary,
                  "<< /Type /XObject\r\n/Subtype /Image\r\n/Width 40\r\n/Height 40\r\n"
                  "/ColorSpace /DeviceGray/Matte[ 0 0 0] \r\n/BitsPerComponent 8\r\n"
                  "/Interpolate false\r\n/Length " +
                      QByteArray::number(mask.packed.size()) + "/Filter/FlateDecode>>\r\n");
        // The 4 x 4 picture is masked at its 40 x 40 box size, one byte per pixel, which is 1600
        // bytes unpacked. Fewer than 400 stored bytes shows that it was deflated.
        EXPECT_LT(mask.packed.size(), 400);
        EXPECT_EQ(mask.data.size(), 1600);
        EXPECT_EQ(file.count(QByteArray::number(mask.number) + " 0 obj\r\n"), 1);
        expectMaskColumns(mask, 40, 15, 25);  // smooth scaling blends the middle columns
        // Every image, including both images in the shared case, must point its /SMask at the one
        // mask object.
        for (const StreamObject& image : written)
            EXPECT_EQ(dictionaryNumber(image.dictionary, "/SMask"), mask.number);

        // An independent reader sees the images with their soft masks.
        const ToolResult list =
            runTool(QStringLiteral("pdfimages"),
                    {QStringLiteral("-list"),
                     artifact(QStringLiteral("image_mask_%1.pdf").arg(&c - cases))});
        // pdfimages must list one " smask " entry per picture, even when two pictures share one
        // mask object.
        ASSERT_EQ(list.exitCode, 0) << list.output.toStdString();
        EXPECT_EQ(list.output.count(" smask "), qsizetype(c.pictures.size()))
            << list.output.toStdString();
    }
}

// The shape covers x 15 to 240 and y 60 to 150 points, and the memo covers x 30 to 180 and y 75 to
// 120 points. Pixel (170, 110) at 72 per inch lies inside the memo, and (20, 70) lies inside the
// shape but outside the memo.
TEST(PdfImages, TransparentPartsShowWhatLiesBelow)
{
    // A red rectangle under a memo with HTML tags and no colour: with the
    // option the memo's empty part lets the red through, without it the
    // memo's white bitmap covers it.
    for (bool transparency : {true, false}) {
        SCOPED_TRACE(transparency);
        ImagePage p([&](TPDFExport& f) { f.Transparency = transparency; });
        TShapeView below;
        below.Left = 20;
        below.Top = 80;
        below.Width = 300;
        below.Height = 120;
        below.Color = rgbColor(255, 0, 0);
        below.Frame.Color = rgbColor(255, 0, 0);
        p.draw(below);
        TMemoView memo;
        memo.Left = 40;
        memo.Top = 100;
        memo.Width = 200;
        memo.Height = 60;
        memo.AllowHTMLTags = true;
        memo.Memo << QStringLiteral("<b>A</b>");
        p.draw(memo);
        const QString name = QStringLiteral("image_over_%1").arg(transparency ? "mask" : "opaque");
        const QByteArray file = p.finish(name + QStringLiteral(".pdf"));
        ASSERT_EQ(masks(file).size(), transparency ? 1 : 0);
        if (transparency) {
            // White became transparent, the text stayed.
            const QByteArray bytes = masks(file).front().data;
            // A mask with both 0 and 255 shows that the white background became transparent while
            // the text stayed opaque.
            EXPECT_TRUE(bytes.contains(char(0)));
            EXPECT_TRUE(bytes.contains(char(255)));
        }

        const QString prefix = artifact(name);
        const ToolResult render =
            runTool(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-singlefile"),
                     artifact(name + ".pdf"), prefix});
        ASSERT_EQ(render.exitCode, 0) << render.output.toStdString();
        // pdftoppm with -singlefile writes prefix.ppm, and at 72 per inch one pixel is one point.
        const QImage page(prefix + QStringLiteral(".ppm"));
        ASSERT_FALSE(page.isNull());
        // Inside the memo, away from its text: pixel (170, 110) from the top left.
        const QRgb inside = page.pixel(170, 110);
        EXPECT_GT(qRed(inside), 200);
        if (transparency) {
            EXPECT_LT(qGreen(inside), 60) << "red shows through";
        } else {
            EXPECT_GT(qGreen(inside), 200) << "white covers it";
        }
        // Outside the memo the rectangle is red either way.
        EXPECT_LT(qGreen(page.pixel(20, 70)), 60);
    }
}

// The same masked picture is exported plain, then with a user password. The encrypted streams must
// keep the plain /Length and decrypt to the plain bytes.
TEST(PdfImages, ProtectedStreamsKeepTheirLengths)
{
    // The same picture with and without a password: the decrypted bytes are
    // those of the plain document, and /Length is the same.
    QByteArray plainImage, plainMask;
    for (bool protectedDocument : {false, true}) {
        SCOPED_TRACE(protectedDocument);
        ImagePage p([&](TPDFExport& f) {
            f.Transparency = true;
            if (protectedDocument) f.UserPassword = "secret";
        });
        TPictureView v;
        v.Left = 40;
        v.Top = 100;
        v.Width = v.Height = 40;
        v.Transparent = true;
        v.TransparentColor = rgbColor(0, 255, 0);
        v.Picture = halfGreen(qRgb(0, 0, 255));
        p.draw(v);
        const QString name =
            QStringLiteral("image_%1.pdf").arg(protectedDocument ? "protected" : "plain");
        const QByteArray file = p.finish(name);
        ASSERT_EQ(images(file).size(), 1);
        ASSERT_EQ(masks(file).size(), 1);
        const StreamObject image = images(file).front();
        const StreamObject mask = masks(file).front();
        if (!protectedDocument) {
            plainImage = image.data;
            plainMask = mask.packed;
            // A JPEG starts with its SOI marker, FF D8, which a readable unencrypted image stream
            // must show.
            EXPECT_TRUE(image.data.startsWith("\xFF\xD8"));
            continue;
        }
        // The plain run stored its bytes before this run, so the loop's order, false before true,
        // matters.
        EXPECT_EQ(image.data.size(), plainImage.size());
        EXPECT_EQ(mask.packed.size(), plainMask.size());
        EXPECT_NE(image.data, plainImage) << "encrypted";
        for (const auto& [number, plain] :
             {std::pair{image.number, plainImage}, std::pair{mask.number, plainMask}}) {
            // With the password, qpdf shows the decrypted but still packed stream bytes, which are
            // compared with the plain document's stored image and mask bytes.
            const ToolResult raw = runTool(QStringLiteral("qpdf"),
                                           {QStringLiteral("--password=secret"),
                                            QStringLiteral("--show-object=%1").arg(number),
                                            QStringLiteral("--raw-stream-data"), artifact(name)});
            ASSERT_EQ(raw.exitCode, 0) << raw.output.toStdString();
            EXPECT_EQ(raw.output, plain) << "object " << number;
        }
    }
}

TEST(PdfImages, PageBackgroundPictureOnlyWithTheOption)
{
    for (bool background : {false, true}) {
        SCOPED_TRACE(background);
        // The background picture is exported through the whole report driver, and only when
        // Background is set.
        auto report = makeReport({.pages = 1});
        TPreparedPage& page = *report->PreparedPages.Page(0);
        QImage paper(6, 8, QImage::Format_RGB32);
        paper.fill(qRgb(250, 240, 200));
        page.BackPicture = paper;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TPDFExport f;
        f.Stream = &buffer;
        f.ShowDialog = false;
        f.Compressed = false;
        f.Background = background;
        ASSERT_TRUE(ExportReport(*report, f));
        const QByteArray file = buffer.data();
        const QString name =
            QStringLiteral("image_background_%1.pdf").arg(background ? "on" : "off");
        QFile out(artifact(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file);
        out.close();
        expectValidPdf(out.fileName());

        const QList<StreamObject> written = images(file);
        ASSERT_EQ(written.size(), background ? 1 : 0);
        EXPECT_EQ(file.count(" Do\r\n"), background ? 1 : 0);
        if (!background) continue;
        // Stretched over the page inside its margins, from its top-left corner.
        EXPECT_EQ(dictionaryNumber(written.front().dictionary, "/Width"), 6);
        EXPECT_EQ(dictionaryNumber(written.front().dictionary, "/Height"), 8);
        // A 10 mm margin in pixels at 96 per inch (3.77953 pixels per mm).
        const double margin = 10 * 3.77953;
        // The width and height are the page less both margins, in points. x is margin * 0.75 +
        // 0.5, and y is the page height in points less 0.5, less the bottom edge (H - margin) in
        // points.
        const QByteArray cm =
            NumberText((page.Width - 2 * margin) * 0.75) + " 0 0 " +
            NumberText((page.Height - 2 * margin) * 0.75) + " " + NumberText(margin * 0.75 + 0.5) +
            " " +
            NumberText(page.Height * 0.75 - 0.5 - (margin + page.Height - 2 * margin) * 0.75) +
            " cm";
        // The exact q, cm, Do, Q block must appear, and the message shows the expected cm on
        // failure.
        EXPECT_TRUE(file.contains("q\r\n" + cm + "\r\n/Im0 Do\r\nQ\r\n")) << cm.toStdString();
    }
}

}  // namespace
}  // namespace ledgrove::test
