/*
 * Gives the PDF writer tests drawable content and ways to check what was written. DrawingPdfExport
 * overrides two drawing hooks of TPDFExport: each memo becomes a stroked rectangle and each
 * picture becomes an RGB image XObject. Each hook call adds to drawn, and each new image object
 * adds to images. makeReport builds prepared pages in memory from a ReportSpec. The check helpers
 * run qpdf and pdfinfo through runTool, or walk the written bytes for the xref table and stream
 * lengths. objectText and inflate pull single objects and Flate data out of a file for assertions,
 * and ScopedTimeZone swaps TZ for the life of a scope.
 */
#include "pdf_test_support.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <ctime>

#include "report/prepared_pages.h"

namespace ledgrove::test {

// The memo's own content is ignored: only the current FBox is stroked, as x, bottom y, width and
// height in points followed by the re S operators.
void DrawingPdfExport::DrawMemoView(TCustomMemoView&)
{
    ++drawn;
    PdfOp(*OutStream)
        .operand(FBox.xL)
        .operand(FBox.yB)
        .operand(FBox.wPt)
        .operand(FBox.hPt)
        .op("re S");
}

void DrawingPdfExport::DrawViewAsImage(TView& view)
{
    ++drawn;
    auto* picture = dynamic_cast<TPictureView*>(&view);
    if (!picture || picture->Picture.isNull()) return;
    // RGB888 gives three bytes per pixel, which matches /DeviceRGB at 8 bits per component. Rows
    // are copied one at a time because a QImage scan line can be padded past width*3 bytes.
    const QImage img = picture->Picture.convertToFormat(QImage::Format_RGB888);
    QByteArray data;
    for (int y = 0; y < img.height(); ++y)
        data.append(reinterpret_cast<const char*>(img.constScanLine(y)), img.width() * 3);
    // Identical pixel data hashes alike, so a picture drawn again reuses the first image object.
    // Only the first draw writes an object and adds to images.
    const TPDFXObjectHash hash = HashImageStream(data);
    int index = FindImageObject(hash);
    if (index < 0) {
        const int n = ReserveObject();
        index = AddImageObject(n, hash);
        ++images;
        EmitLine(*pdf, ObjectHeaderText(n));
        EmitLine(*pdf,
                 "<< /Type /XObject /Subtype /Image /ColorSpace /DeviceRGB "
                 "/BitsPerComponent 8 /Width " +
                     IntText(img.width()) + " /Height " + IntText(img.height()));
        // The stream is encrypted only when FProtection is set.
        EmitStreamObject(*pdf, data, psoClose | (FProtection ? psoEncrypt : 0u), n);
    }
    // Pushed on every draw, so an image drawn twice on a page appears twice in the list.
    FUsedXObjects.push_back(index);
    // The matrix [w 0 0 h x y] maps the unit square an image fills onto FBox, so Do paints it at
    // the box's size and place. q and Q keep the matrix from reaching later drawing.
    PdfOp(*OutStream)
        .put("q ")
        .operand(FBox.wPt)
        .put("0 0 ")
        .operand(FBox.hPt)
        .operand(FBox.xL)
        .operand(FBox.yB)
        .put("cm /Im")
        .integer(index)
        .op("Do Q");
}

// Every page is 215.9 by 279.4 with margins of 10 and one band at top 20 holding a memo that reads
// "Page n", where n counts from 1.
std::unique_ptr<TReport> makeReport(const ReportSpec& spec)
{
    auto report = std::make_unique<TReport>();
    report->Name = QStringLiteral("Statement");
    report->FileName = QStringLiteral("/templates/statement.xml");
    TPreparedPages& pages = report->PreparedPages;
    for (int p = 0; p < spec.pages; ++p) {
        auto page = std::make_unique<TPreparedPage>();
        page->SetPaperSize(215.9, 279.4);
        page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = 10;
        if (spec.colourAndFrame) {
            page->Color = rgbColor(240, 248, 255);
            page->Frame.Typ = ftAll;
            page->Frame.setColor(rgbColor(0, 0, 128));
            page->Frame.setWidth(2);
        }
        auto band = std::make_unique<TBand>();
        band->Top = 20;
        band->Width = 700;
        band->Height = 40;
        auto memo = std::make_unique<TMemoView>();
        memo->Name = QStringLiteral("Memo%1").arg(p);
        memo->Left = 10;
        memo->Width = 300;
        memo->Height = 20;
        memo->Memo << QStringLiteral("Page %1").arg(p + 1);
        if (spec.links)
            memo->URL = QStringLiteral("https://www.example.com/statement?page=%1").arg(p + 1);
        band->Add(std::move(memo));
        if (spec.links) {
            auto next = std::make_unique<TMemoView>();
            next->Left = 320;
            next->Width = 100;
            next->Height = 20;
            next->Hyperlink.Kind = hkPageNumber;
            // Each page links to the next, and the last wraps back to the first. With 3 pages,
            // index 2 gives (3 % 3) + 1 = 1. The divisor is nonzero because the loop only runs
            // when spec.pages is positive.
            next->Hyperlink.Value = QString::number((p + 1) % spec.pages + 1);
            band->Add(std::move(next));
        }
        page->AddBand(std::move(band));
        pages.AddPage(std::move(page));
        // Outline items and anchors point at page index p at offset 20, the band's top. An anchor
        // is added for every page, even when spec.outline is false.
        if (spec.outline) pages.Outline.AddItem(QStringLiteral("Page %1").arg(p + 1), p, 20);
        pages.AddAnchor(QStringLiteral("page%1").arg(p + 1), p, 20);
    }
    return report;
}

ToolResult runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolResult r;
    // A tool that fails to start or runs past 60 seconds leaves exitCode at -1 and output empty.
    if (!process.waitForFinished(60000)) return r;
    // A crash also yields -1, so only a normal exit with status 0 passes the callers' checks.
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Read after the exit; with merged channels this holds standard output and standard error
    // together.
    r.output = process.readAll();
    return r;
}

// Every check is an EXPECT, not an ASSERT, so a failing qpdf still lets pdfinfo report.
void expectValidPdf(const QString& path, const QByteArray& password)
{
    QStringList qpdfArgs;
    if (!password.isEmpty())
        qpdfArgs << QStringLiteral("--password=") + QString::fromLatin1(password);
    qpdfArgs << QStringLiteral("--check") << path;
    const ToolResult check = runTool(QStringLiteral("qpdf"), qpdfArgs);
    EXPECT_EQ(check.exitCode, 0) << "qpdf --check " << path.toStdString() << "\n"
                                 << check.output.toStdString();
    // The password may be the user's or the owner's.
    ToolResult info;
    // Tries the password first as the user password and then as the owner password, stopping at
    // the first success. Without a password, one plain run is made.
    for (const char* option : {"-upw", "-opw"}) {
        QStringList infoArgs;
        if (!password.isEmpty())
            infoArgs << QString::fromLatin1(option) << QString::fromLatin1(password);
        infoArgs << path;
        info = runTool(QStringLiteral("pdfinfo"), infoArgs);
        if (info.exitCode == 0 || password.isEmpty()) break;
    }
    EXPECT_EQ(info.exitCode, 0) << "pdfinfo " << path.toStdString() << "\n"
                                << info.output.toStdString();
    // Nothing the writer draws is tagged, so no file may claim to be.
    static const QRegularExpression untagged(QStringLiteral("^Tagged:\\s+no$"),
                                             QRegularExpression::MultilineOption);
    // MultilineOption lets ^ and $ match at each line of pdfinfo's report.
    EXPECT_TRUE(untagged.match(QString::fromLatin1(info.output)).hasMatch())
        << path.toStdString() << "\n"
        << info.output.toStdString();
}

// Assumes CRLF line ends and one xref section. startxref must give the offset of the "xref"
// keyword, two bytes past the CRLF that lastIndexOf finds.
void expectConsistentLayout(const QByteArray& pdf)
{
    const qsizetype xref = pdf.lastIndexOf("\r\nxref\r\n");
    ASSERT_GT(xref, 0);
    const qsizetype startxref = pdf.lastIndexOf("startxref\r\n");
    ASSERT_GT(startxref, xref);
    // 11 is the length of "startxref\r\n", so the offset digits start there.
    const qsizetype numEnd = pdf.indexOf("\r\n", startxref + 11);
    EXPECT_EQ(pdf.mid(startxref + 11, numEnd - startxref - 11).toLongLong(), xref + 2);
    EXPECT_TRUE(pdf.endsWith("%%EOF\r\n"));

    // Adding 8 skips the CRLF, "xref" and its CRLF to reach the subsection header "first count",
    // whose first number must be 0.
    const qsizetype subsection = xref + 8;
    const qsizetype subEnd = pdf.indexOf("\r\n", subsection);
    const QList<QByteArray> head = pdf.mid(subsection, subEnd - subsection).split(' ');
    ASSERT_EQ(head.size(), 2);
    EXPECT_EQ(head[0], QByteArray("0"));
    const int count = head[1].toInt();
    qsizetype line = subEnd + 2;
    // Each entry is exactly 20 bytes: 10-digit offset, space, 5-digit generation, space, type
    // letter, CRLF. Entry 0 must be the free head.
    EXPECT_EQ(pdf.mid(line, 20), QByteArray("0000000000 65535 f\r\n"));
    // Entries 1 to count-1 must all be in use and point at their own header. For example, entry 5
    // with offset 1234 needs "5 0 obj\r\n" at byte 1234.
    for (int n = 1; n < count; ++n) {
        line += 20;
        const QByteArray entry = pdf.mid(line, 20);
        ASSERT_TRUE(entry.endsWith(" 00000 n\r\n")) << entry.toStdString();
        const qint64 offset = entry.left(10).toLongLong();
        const QByteArray header = QByteArray::number(n) + " 0 obj\r\n";
        EXPECT_EQ(pdf.mid(offset, header.size()), header) << "object " << n;
    }
    // The trailer must follow the last entry with nothing between them.
    EXPECT_EQ(pdf.mid(line + 20, 9), QByteArray("trailer\r\n"));

    static const QRegularExpression length(QStringLiteral("/Length (\\d+)"));
    qsizetype from = 0;
    for (;;) {
        // Only /Length keys before the xref are checked; 24 bytes is enough room for the key and
        // its digits.
        const qsizetype at = pdf.indexOf("/Length ", from);
        if (at < 0 || at > xref) break;
        const auto m = length.match(QString::fromLatin1(pdf.mid(at, 24)));
        ASSERT_TRUE(m.hasMatch());
        const qsizetype lineEnd = pdf.indexOf("\r\n", at);
        from = lineEnd;
        // Stream data starts after "stream\r\n", and exactly /Length bytes later the newline
        // before endstream must begin.
        if (pdf.mid(lineEnd + 2, 8) != "stream\r\n")
            continue;  // a /Length that is not a stream's (the encryption dictionary)
        const qsizetype dataStart = lineEnd + 10;
        const qsizetype n = m.captured(1).toLongLong();
        EXPECT_EQ(pdf.mid(dataStart + n, 12), QByteArray("\nendstream\r\n"))
            << "stream at " << dataStart;
        // Resuming past the data stops a "/Length " inside stream bytes from being taken for a
        // key.
        from = dataStart + n;
    }
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, which callers cannot tell apart from an empty file.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

QByteArray objectText(const QByteArray& pdf, int n)
{
    // The leading newline stops "1 0 obj" from matching inside "11 0 obj". The result drops that
    // newline and ends just after "endobj\r\n".
    const QByteArray header = "\n" + QByteArray::number(n) + " 0 obj\r\n";
    const qsizetype at = pdf.indexOf(header);
    if (at < 0) return QByteArray();
    const qsizetype end = pdf.indexOf("endobj\r\n", at);
    return pdf.mid(at + 1, end + 8 - at - 1);
}

ScopedTimeZone::ScopedTimeZone(const char* zone)
    : saved_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    // tzset makes the C library reread TZ, so local-time conversions see the new zone at once.
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (had_)
        qputenv("TZ", saved_);
    else
        qunsetenv("TZ");
    tzset();
}

QByteArray inflate(const QByteArray& data)
{
    // The output buffer is fixed at 1 MiB. Data that unpacks larger makes uncompress fail, and the
    // result is then empty.
    QByteArray out(1 << 20, '\0');
    uLongf size = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                   reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size())) != Z_OK)
        return QByteArray();
    // On success, uncompress has set size to the number of bytes it wrote.
    out.resize(qsizetype(size));
    return out;
}

}  // namespace ledgrove::test
