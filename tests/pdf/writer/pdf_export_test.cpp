/*
 * Tests the export of whole reports to PDF: defaults, the exact byte layout of an empty document,
 * object numbering of pages, images and outlines, link annotations, encryption, failure while
 * finishing, start options and the export and save dialogs. Most tests build a report with
 * makeReport and run it through exportToBuffer, which calls ExportReport with a memory stream and,
 * unless told not to, saves a copy and runs the external checks on it. Tests that need a real
 * file, a save box or the dialog set FileName, ShowDialog or the dialog runner instead.
 * DrawingPdfExport supplies the drawn and images counts the tests read.
 */
#include "pdf/writer/pdf_export.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "pdf_test_support.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/error.h"
#include "platform/ui_services.h"
#include "report/export_driver.h"
#include "support/test_env.h"

namespace ledgrove {
namespace {

using test::DrawingPdfExport;
using test::expectConsistentLayout;
using test::expectValidPdf;
using test::makeReport;
using test::readFile;
using test::ReportSpec;

// Files written here are kept after the run, unlike those in the scratch folder.
QString artifact(const QString& name)
{
    return test::artifactDir(QStringLiteral("pdf")) + QLatin1Char('/') + name;
}

// Exports to memory. Unless `check` is false the document is also kept
// under the artifacts and must pass the independent tools.
QByteArray exportToBuffer(TReport& report, TPDFExport& filter, bool check = true)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    filter.Stream = &buffer;
    filter.ShowDialog = false;
    // With a stream set, ExportReport writes into the buffer and opens no file and no save box.
    EXPECT_TRUE(ExportReport(report, filter));
    // Cleared because the buffer is local while the filter is reused after this call by several
    // tests.
    filter.Stream = nullptr;
    if (check) {
        // The counter gives each saved copy its own name, also when one test exports several
        // times, as the table tests do.
        static int serial = 0;
        const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QFile out(artifact(QStringLiteral("%1_%2.pdf").arg(QLatin1String(test)).arg(++serial)));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        // The user password is passed so that encrypted copies can be opened by the tools.
        expectValidPdf(out.fileName(), filter.UserPassword);
    }
    return bytes;
}

using test::objectText;

TEST(PdfExport, DefaultsMatchTheConverter)
{
    TPDFExport f;
    EXPECT_TRUE(f.Compressed);
    EXPECT_FALSE(f.EmbeddedFonts);
    EXPECT_TRUE(f.EmbedFontsIfProtected);
    EXPECT_TRUE(f.HTMLTags);
    EXPECT_EQ(f.Quality, 95);
    EXPECT_EQ(f.Author, QStringLiteral("Ledgrove"));
    EXPECT_EQ(f.Subject, QStringLiteral("Ledgrove PDF export"));
    EXPECT_TRUE(f.Creator.isEmpty());
    // With every permission the encryption bits are -4, the same value written as /P -4 in the
    // encrypted test; allowing only printing gives -60.
    EXPECT_EQ(f.ProtectionFlags(), kAllPdfEncBits);
    EXPECT_EQ(f.FEncBits, -4);
    f.SetProtectionFlags(ePrint);
    EXPECT_EQ(f.FEncBits, -60);
    EXPECT_EQ(f.FilterDesc, QStringLiteral("Adobe PDF file (*.pdf)|*.pdf"));
    EXPECT_EQ(f.DefaultExt, QStringLiteral(".pdf"));
    EXPECT_EQ(TPDFExport::GetDescription(), QStringLiteral("PDF file"));
    EXPECT_TRUE(f.ShowDialog);
}

TEST(PdfExport, EmptyDocumentLayout)
{
    // The clock is pinned and the zone set to UTC so both dates print exactly as
    // D:20170308143005+00'00'.
    platform::FakeClock clock;
    clock.current = platform::fromYmd(2017, 3, 8, 14, 30, 5);
    platform::ScopedClock pin(clock);
    const test::ScopedTimeZone utc("UTC");
    auto report = makeReport({.pages = 0});
    TPDFExport f;
    const QByteArray pdf = exportToBuffer(*report, f, false);

    // Object 1, the page tree, is written first with no kids, then the information dictionary as 2
    // and the catalog as 3. Text fields are hex strings that begin with FEFF, so an empty title is
    // just <FEFF>.
    const QByteArray expectedStart =
        "%PDF-1.5\r\n%\xE2\xE3\xCF\xD3\r\n"
        "1 0 obj\r\n<<\r\n/Type /Pages\r\n/Kids []\r\n/Count 0\r\n>>\r\nendobj\r\n"
        "2 0 obj\r\n<<\r\n/Title <FEFF>\r\n/Author <FEFF004C0065006400670072006F00760065>\r\n"
        "/Subject <FEFF004C0065006400670072006F00760065002000500044004600200065007800700"
        "06F00720074>\r\n/Keywords <FEFF>\r\n/Creator <FEFF>\r\n/Producer <FEFF>\r\n"
        "/CreationDate (D:20170308143005+00'00')\r\n/ModDate (D:20170308143005+00'00')\r\n>>\r\n"
        "endobj\r\n"
        "3 0 obj\r\n<<\r\n/Type /Catalog\r\n/Version /1.5\r\n"
        "/Pages 1 0 R\r\n/PageMode /UseNone\r\n/ViewerPreferences <<\r\n/PrintScaling false\r\n"
        ">>\r\n>>\r\nendobj\r\nxref\r\n0 4\r\n0000000000 65535 f\r\n";
    ASSERT_TRUE(pdf.startsWith(expectedStart)) << pdf.toStdString();
    // Size 4 counts the free entry 0 plus the three objects.
    EXPECT_TRUE(pdf.contains("trailer\r\n<<\r\n/Size 4\r\n/Root 3 0 R\r\n/Info 2 0 R\r\n/ID [<"));
    EXPECT_FALSE(pdf.contains("/Encrypt"));
    EXPECT_FALSE(pdf.contains("/Outlines"));
    expectConsistentLayout(pdf);

    // pdfinfo refuses a document without pages, so only qpdf checks this one.
    QFile out(test::scratchDir() + QStringLiteral("/empty.pdf"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    out.close();
    const auto check = test::runTool("qpdf", {"--check", out.fileName()});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
}

TEST(PdfExport, MultiPageLayoutColourAndFrame)
{
    auto report = makeReport({.pages = 3, .colourAndFrame = true});
    // One page with a double bottom side only, to see both lines.
    TPreparedPage& second = *report->PreparedPages.Page(1);
    // Only the second page gets a fill colour and a frame, so its content object, number 4, is the
    // one checked below.
    second.Color = rgbColor(10, 128, 255);
    second.Frame.Typ = ftBottom;
    second.Frame.setColor(clBlack);
    second.Frame.setStyle(fsDouble);
    second.Frame.setWidth(2);
    DrawingPdfExport f;
    f.Compressed = false;
    const QByteArray pdf = exportToBuffer(*report, f);
    expectConsistentLayout(pdf);
    EXPECT_EQ(f.drawn, 3);  // the memos; no background object without the option

    // Object order: page tree reserved first, then content + page per page.
    for (int p = 0; p < 3; ++p) {
        // Page p has its page object at 3 + 2p and its content at 2 + 2p, for example page 1 at 5
        // with content 4.
        const QByteArray page = objectText(pdf, 3 + 2 * p);
        SCOPED_TRACE(p);
        EXPECT_TRUE(
            page.contains("/Type /Page\r\n/Parent 1 0 R\r\n/MediaBox [0 0 612.00 792.00 ]"));
        EXPECT_TRUE(
            page.contains("/Resources <<\r\n/Font << >>\r\n/ProcSet [/PDF /Text /ImageC ]"));
        EXPECT_TRUE(page.contains("/Contents " + QByteArray::number(2 + 2 * p) + " 0 R"));
        EXPECT_FALSE(page.contains("/Annots"));
        EXPECT_FALSE(page.contains("/XObject"));
    }
    EXPECT_TRUE(objectText(pdf, 1).contains("/Kids [3 0 R 5 0 R 7 0 R ]\r\n/Count 3"));

    // The coloured rectangle spans the margins: 10 mm is 28.35 points, so 612 - 28.35 = 583.65 and
    // 792 - 28.35 = 763.65.
    const QByteArray content = objectText(pdf, 4);
    EXPECT_TRUE(
        content.contains("stream\r\n0.00 w\r\n0.03 0.50 1 RG\r\n0.03 0.50 1 rg\r\n"
                         "28.35 28.35 m\r\n583.65 28.35 l\r\n583.65 763.65 l\r\n"
                         "28.35 763.65 l\r\nB\r\n"));
    // Double bottom side of width 2: 3 points apart, the upper one inside.
    EXPECT_TRUE(
        content.contains("0 0 0 RG\r\n[] 0 d\r\n1.50 w\r\n26.10 26.85 m\r\n585.90 26.85 l"));
    EXPECT_TRUE(
        content.contains("0 0 0 RG\r\n[] 0 d\r\n1.50 w\r\n29.10 29.85 m\r\n582.90 29.85 l"));
    // The memo drawn at the margins: page placed at 10 mm, band 20 px, memo 10 px in.
    EXPECT_TRUE(content.contains("36.35 733.15 225.00 15.00 re S"));

    // Compressed, to a file.
    DrawingPdfExport packed;
    // The second export keeps the default compression, shown by the FlateDecode filter on its
    // streams.
    packed.ShowDialog = false;
    packed.FileName = artifact(QStringLiteral("multipage.pdf"));
    ASSERT_TRUE(ExportReport(*report, packed));
    const QByteArray file = readFile(packed.FileName);
    EXPECT_TRUE(file.contains("/Filter/FlateDecode>>\r\nstream\r\n"));
    expectConsistentLayout(file);
    expectValidPdf(packed.FileName);
}

TEST(PdfExport, SameImageIsWrittenOncePerPage)
{
    auto report = makeReport({.pages = 2});
    QImage logo(2, 2, QImage::Format_RGB888);
    logo.fill(Qt::red);
    // Each page gets the same 2 by 2 picture twice, at left 400 and 450.
    for (int p = 0; p < 2; ++p) {
        TBand& band = *report->PreparedPages.Page(p)->Bands.front();
        for (int i = 0; i < 2; ++i) {
            auto pic = std::make_unique<TPictureView>();
            pic->Left = 400 + 50 * i;
            pic->Width = pic->Height = 30;
            pic->Picture = logo;
            band.Add(std::move(pic));
        }
    }
    DrawingPdfExport f;
    f.Compressed = false;
    const QByteArray pdf = exportToBuffer(*report, f);
    EXPECT_EQ(f.images, 2);  // once on each page
    // The first page's resources list its picture once, as Im0 in object 2, and the second page's
    // once as Im1, so a picture is shared within a page but written again for the next.
    EXPECT_EQ(pdf.count("/XObject << /Im0 2 0 R >>"), 1);
    EXPECT_EQ(pdf.count("/XObject << /Im1 "), 1);
    expectConsistentLayout(pdf);

    QFile out(artifact(QStringLiteral("images.pdf")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    out.close();
    expectValidPdf(out.fileName());
}

TEST(PdfExport, OutlineAndLinks)
{
    auto report = makeReport({.pages = 3, .links = true});
    TPreviewOutline& outline = report->PreparedPages.Outline;
    // Items take a page index and a y in pixels; LevelDown makes January a child of the first
    // item, and LevelUp returns to the top level for the third.
    outline.AddItem(QStringLiteral("Account (checking)"), 0, 0);
    outline.LevelDown(0);
    outline.AddItem(QStringLiteral("January"), 0, 100);
    outline.LevelUp();
    outline.AddItem(QStringLiteral("Savings \u00e9"), 2, 40);
    TBand& band = *report->PreparedPages.Page(0)->Bands.front();
    struct Link {
        THyperlinkKind kind;
        QString value;
        QString url;
    };
    const Link links[] = {
        {hkAnchor, QStringLiteral("page3"), {}},
        {hkPageNumber, QStringLiteral("abc"), {}},          // not a number: no link
        {hkPageNumber, QStringLiteral("9"), {}},            // beyond the pages: no destination
        {hkPageNumber, QStringLiteral("-2147483648"), {}},  // the lowest number: none either
        {hkURL, {}, QStringLiteral("@-2147483648")},
        {hkURL, {}, QStringLiteral("@2")},
        {hkURL, {}, QStringLiteral("#nowhere")},  // unknown anchor: no link
        {hkURL, {}, QStringLiteral("file:C:\\statements\\a (1).pdf")},
        {hkURL, {}, QStringLiteral("https://h/a b\"<>^`{|}%41[x]?q=\u00e9&r=1#f")},
    };
    // Every link becomes a 10 by 10 memo at left 500 in the first band of page 1.
    for (const Link& l : links) {
        auto v = std::make_unique<TMemoView>();
        v->Left = 500;
        v->Width = v->Height = 10;
        v->Hyperlink.Kind = l.kind;
        v->Hyperlink.Value = l.value;
        v->URL = l.url;
        band.Add(std::move(v));
    }
    DrawingPdfExport f;
    f.Compressed = false;
    f.Outline = true;
    f.FileName = artifact(QStringLiteral("outline_links.pdf"));
    f.ShowDialog = false;
    ASSERT_TRUE(ExportReport(*report, f));
    const QByteArray pdf = readFile(f.FileName);
    expectConsistentLayout(pdf);
    expectValidPdf(f.FileName);

    EXPECT_TRUE(pdf.contains("/PageMode /UseOutlines\r\n/Outlines "));
    // The count covers only the two top-level items, not January below the first.
    EXPECT_TRUE(pdf.contains("/Type /Outlines\r\n/Count 2\r\n"));
    // What a URI cannot hold raw is percent-encoded; backslashes stay, doubled.
    EXPECT_TRUE(pdf.contains("/URI (file:C:\\\\statements\\\\a%20\\(1\\).pdf)"));
    EXPECT_TRUE(
        pdf.contains("/URI (https://h/a%20b%22%3C%3E%5E%60%7B%7C%7D%41[x]?q=%C3%A9&r=1#f)"));
    // This target comes from the links makeReport generates.
    EXPECT_TRUE(pdf.contains("/URI (https://www.example.com/statement?page=1)"));
    // Annotations on page 1: two per page from the generator plus seven here.
    const qsizetype annots = pdf.indexOf("/Annots [");
    // Counts the references in the first /Annots array in the file, taken as page 1's: nine links
    // minus "abc" and "#nowhere", which give none, leave seven, plus the generator's two.
    const int page1Annots = pdf.mid(annots, pdf.indexOf(']', annots) - annots).count(" 0 R\r\n");
    EXPECT_EQ(page1Annots, 9);
    // The outline item of the first page at its top: y = 792.
    EXPECT_TRUE(pdf.contains("/XYZ 0 792 0]"));
    EXPECT_TRUE(pdf.contains("/XYZ 0 717 0]"));          // 792 - 100 * 0.75
    // The lowest number appears twice, as a page number and after "@", so three annotations end at
    // their border with no destination.
    EXPECT_EQ(pdf.count("/Border [16 16 0]\r\n>>"), 3);  // page 9 and the lowest number

    // Only pages 2 and 3: the first item and its child go, the second item
    // points at the second page object written; links to page 1 lose /Dest.
    DrawingPdfExport part;
    part.Compressed = false;
    part.Outline = true;
    part.PageNumbers = QStringLiteral("2-3");
    const QByteArray partial = exportToBuffer(*report, part);
    expectConsistentLayout(partial);
    EXPECT_TRUE(partial.contains("/Type /Outlines\r\n/Count 1\r\n"));
    EXPECT_FALSE(partial.contains("January"));
    EXPECT_TRUE(partial.contains("/Kids [5 0 R 9 0 R ]"));
    // The third item, page index 2 at y 40, becomes y 762 (791.50 - 30, halved to even) on object
    // 9, the second page object written.
    EXPECT_TRUE(partial.contains("/Dest [9 0 R /XYZ 0 762 0]"));
    // Page 3 links to page 1 (not exported): no destination for it.
    EXPECT_TRUE(partial.contains("/Border [16 16 0]\r\n>>"));
}

TEST(PdfExport, OutlineNumbersFollowTheWritingOrder)
{
    auto report = makeReport({.pages = 1});
    TPreviewOutline& outline = report->PreparedPages.Outline;
    outline.AddItem(QStringLiteral("A"), 0, 0);
    outline.LevelDown(0);
    outline.AddItem(QStringLiteral("A1"), 0, 0);
    outline.LevelUp();
    outline.AddItem(QStringLiteral("B"), 0, 0);
    DrawingPdfExport f;  // no text, so no font objects before the outline
    f.Outline = true;
    f.Compressed = false;
    const QByteArray pdf = exportToBuffer(*report, f);
    // 1 tree, 2 content, 3 page, 4 info; outline root r+1 = 5.
    EXPECT_TRUE(objectText(pdf, 5).contains("/Count 2\r\n/First 6 0 R\r\n/Last 8 0 R"));
    const QByteArray a = objectText(pdf, 6);
    EXPECT_TRUE(
        a.contains("/Parent 5 0 R\r\n/Next 8 0 R\r\n/First 7 0 R\r\n/Last 7 0 R\r\n/Count 1"));
    EXPECT_TRUE(objectText(pdf, 7).contains("/Parent 6 0 R\r\n"));
    EXPECT_TRUE(objectText(pdf, 8).contains("/Parent 5 0 R\r\n/Prev 6 0 R\r\n"));
    expectConsistentLayout(pdf);

    // An empty outline writes nothing but the page mode.
    auto plain = makeReport({.pages = 1});
    // A report with no outline items, exported with the outline option on.
    TPDFExport g;
    g.Outline = true;
    const QByteArray none = exportToBuffer(*plain, g);
    EXPECT_TRUE(none.contains("/PageMode /UseOutlines\r\n/ViewerPreferences"));
    EXPECT_FALSE(none.contains("/Outlines"));
}

TEST(PdfExport, LongOutlineChainNeedsNoDeepRecursion)
{
    auto report = makeReport({.pages = 1});
    // Two hundred thousand top-level items, all siblings, so the root must count each of them and
    // the export must finish.
    for (int i = 0; i < 200000; ++i)
        report->PreparedPages.Outline.AddItem(QStringLiteral("x"), 0, 0);
    TPDFExport f;
    f.Outline = true;
    const QByteArray pdf = exportToBuffer(*report, f, false);  // too big to keep
    EXPECT_TRUE(pdf.contains("/Count 200000"));
    expectConsistentLayout(pdf);
}

TEST(PdfExport, EncryptedDocumentDecryptsToTheSameContent)
{
    platform::FakeClock clock;
    clock.current = platform::fromYmd(2024, 1, 31, 9, 5, 0);
    platform::ScopedClock pin(clock);
    // One report is exported twice with the same pinned clock, once with passwords and once
    // without, so that the decrypted results can be compared.
    auto report = makeReport({.pages = 2, .colourAndFrame = true, .links = true, .outline = true});
    auto run = [&](const QString& name, const QByteArray& user, const QByteArray& owner) {
        DrawingPdfExport f;
        f.ShowDialog = false;
        f.Outline = true;
        f.Title = QStringLiteral("Statement (2024)");
        f.UserPassword = user;
        f.OwnerPassword = owner;
        f.FileName = artifact(name);
        EXPECT_TRUE(ExportReport(*report, f));
        return f.FileName;
    };
    const QString encrypted = run(QStringLiteral("encrypted.pdf"), "user", "owner");
    const QString plain = run(QStringLiteral("plain.pdf"), "", "");
    const QByteArray bytes = readFile(encrypted);
    // The standard security handler with revision 3 and a 128-bit key; /P -4 matches the default
    // permissions.
    EXPECT_TRUE(bytes.contains("/Filter /Standard\r\n/V 2\r\n/R 3\r\n/Length 128\r\n/P -4\r\n"));
    EXPECT_FALSE(bytes.contains("example.com"));  // link targets are encrypted too
    expectConsistentLayout(bytes);
    expectValidPdf(encrypted, "user");
    expectValidPdf(encrypted, "owner");
    // Either password opens the file, while a wrong one makes qpdf fail.
    EXPECT_NE(test::runTool("qpdf", {"--password=wrong", "--check", encrypted}).exitCode, 0);

    // Normalise both and compare everything but the identifiers.
    const QString dir = test::scratchDir();
    // qpdf rewrites each file in its uniform text form without encryption; the cross-reference
    // part and all lines with identifiers, dates or comments are dropped, since those differ even
    // when the content is the same.
    auto normalise = [&](const QString& in, const QString& password) {
        const QString out = dir + QStringLiteral("/") + QFileInfo(in).baseName() + ".qdf";
        QStringList args{"--qdf", "--object-streams=disable", "--decrypt"};
        if (!password.isEmpty()) args << "--password=" + password;
        args << in << out;
        const auto r = test::runTool("qpdf", args);
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        QByteArray text = readFile(out);
        text.truncate(text.indexOf("\nxref\n"));  // offsets differ by the encryption dictionary
        QByteArray kept;
        for (const QByteArray& line : text.split('\n'))
            if (!line.contains("/ID [") && !line.contains("Date ") && !line.startsWith("%"))
                kept += line + '\n';
        return kept;
    };
    const QByteArray a = normalise(encrypted, "user");
    const QByteArray b = normalise(plain, QString());
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a.contains("https://www.example.com/statement?page=1"));
}

// A font resource that throws when its resources are written.
class ThrowingFont : public PdfFontResource {
public:
    void EmitResources(TPDFExport&) override { throw Error(QStringLiteral("font failed")); }
};

// On the first memo drawn, the throwing font is added both to the owned font list and to the
// current page's list under /F0, so the error comes only later, when resources are written while
// the document is finished.
class FontFailureExport : public test::DrawingPdfExport {
protected:
    void DrawMemoView(TCustomMemoView&) override
    {
        if (FFonts.empty()) {
            FFonts.push_back(std::make_unique<ThrowingFont>());
            FFonts.back()->Name = "/F0";
            FPageFonts.push_back(FFonts.back().get());
        }
    }
};

// The target already holds other bytes; a failing export must leave them unchanged.
TEST(PdfExport, ErrorInFinishLeavesTheOldFile)
{
    const QString path = test::scratchDir() + QStringLiteral("/kept.pdf");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    auto report = makeReport({.pages = 2});
    FontFailureExport f;
    f.ShowDialog = false;
    f.FileName = path;
    try {
        ExportReport(*report, f);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("font failed"));
    }
    EXPECT_EQ(readFile(path), QByteArray("old content"));
    // Exactly one entry matching kept.pdf*, hidden files included, means no partial or temporary
    // file stays behind.
    EXPECT_EQ(QDir(test::scratchDir()).entryList({"kept.pdf*"}, QDir::Files | QDir::Hidden).size(),
              1);
}

TEST(PdfExport, StartOptions)
{
    auto report = makeReport({.pages = 1});

    TPDFExport none;
    // Neither a file name nor a stream is set, so Start returns false.
    EXPECT_FALSE(none.Start());  // no file, no stream

    // A stream: no dialog, no file, stream kept open.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TPDFExport streamed;
    streamed.Stream = &buffer;
    streamed.OpenAfterExport = true;
    platform::ScopedRecordingUi ui;
    // ShowDialog stays true, but with a stream no dialog, save box or opening of a file takes
    // place, and the title is taken from the report.
    EXPECT_TRUE(ExportReport(*report, streamed));  // ShowDialog stays true
    EXPECT_TRUE(buffer.isOpen());
    EXPECT_TRUE(ui->saveDialogs.empty());
    EXPECT_TRUE(ui->openedFiles.isEmpty());
    EXPECT_EQ(streamed.Title, QStringLiteral("Statement"));
    EXPECT_TRUE(bytes.contains("/DisplayDocTitle true"));

    // A bare name goes into DefaultPath.
    TPDFExport named;
    named.ShowDialog = false;
    named.FileName = QStringLiteral("named.pdf");
    named.DefaultPath = test::scratchDir();
    ASSERT_TRUE(ExportReport(*report, named));
    EXPECT_TRUE(QFileInfo::exists(test::scratchDir() + QStringLiteral("/named.pdf")));
    expectValidPdf(named.FileName);

    // A folder that does not exist: Start fails with a message.
    TPDFExport missing;
    missing.ShowDialog = false;
    missing.FileName = test::scratchDir() + QStringLiteral("/no/such/folder/x.pdf");
    // ExportReport throws Error rather than returning false.
    EXPECT_THROW(ExportReport(*report, missing), Error);

    // Slave export without a name: a private temporary file.
    TPDFExport slave;
    slave.ShowDialog = false;
    slave.SlaveExport = true;
    ASSERT_TRUE(ExportReport(*report, slave));
    const QFileInfo temp(slave.FileName);
    EXPECT_TRUE(temp.exists());
    EXPECT_TRUE(temp.fileName().startsWith(QStringLiteral("statement-")));
    EXPECT_TRUE(temp.fileName().endsWith(QStringLiteral(".pdf")));
    EXPECT_NE(temp.fileName(), QStringLiteral("statement.pdf"));
    // The temporary file must not be readable by group or others.
    EXPECT_EQ(temp.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    expectValidPdf(slave.FileName);
    QFile::remove(slave.FileName);
}

TEST(PdfExport, ShowModalRunsTheDialogThenTheSaveBox)
{
    auto report = makeReport({.pages = 1});
    report->PreviewOptions.OutlineVisible = true;
    struct Seen {
        bool outline = false;
        bool open = false;
    } seen;
    int answer = 1;
    // The runner records what the filter holds when the dialog would show and returns answer, 1 to
    // go on and 2 to cancel, as the cases below use it.
    TPDFExport::SetDialogRunner([&](TPDFExport& f) {
        seen = {f.Outline, f.OpenAfterExport};
        return answer;
    });
    // Restores the default runner when the test ends, also when an ASSERT returns early.
    struct RunnerReset {
        ~RunnerReset() { TPDFExport::SetDialogRunner(nullptr); }
    } resetRunner;
    platform::ScopedRecordingUi ui;
    const QString target = artifact(QStringLiteral("dialog.pdf"));
    QFile::remove(target);

    // Cancelled save box: nothing is written.
    TPDFExport cancelled;
    cancelled.DefaultPath = test::scratchDir();
    // No save answer is queued, so the save box counts as cancelled and ExportReport returns
    // false.
    EXPECT_FALSE(ExportReport(*report, cancelled));
    ASSERT_EQ(ui->saveDialogs.size(), 1u);
    const platform::FileDialogOptions& box = ui->saveDialogs[0];
    EXPECT_EQ(box.fileName, QStringLiteral("statement.pdf"));
    EXPECT_EQ(box.initialFolder, test::scratchDir());
    EXPECT_FALSE(box.overwritePrompt);
    EXPECT_TRUE(seen.outline);  // from the report's preview options

    // Confirmed: the chosen file is written and opened.
    ui->saveAnswers.push_back(target);
    TPDFExport confirmed;
    confirmed.OpenAfterExport = true;
    confirmed.OverwritePrompt = true;
    EXPECT_TRUE(ExportReport(*report, confirmed));
    EXPECT_TRUE(ui->saveDialogs.back().overwritePrompt);
    EXPECT_EQ(confirmed.FileName, target);
    EXPECT_EQ(ui->openedFiles, QStringList{target});
    expectValidPdf(target);

    // A slave export has no save box and never opens its file.
    TPDFExport slave;
    slave.SlaveExport = true;
    slave.OpenAfterExport = true;
    slave.FileName = artifact(QStringLiteral("dialog_slave.pdf"));
    EXPECT_TRUE(ExportReport(*report, slave));
    // The confirmed run recorded true, so false here means the runner saw the slave export with
    // OpenAfterExport already cleared.
    EXPECT_FALSE(seen.open);
    EXPECT_EQ(ui->saveDialogs.size(), 2u);
    EXPECT_EQ(ui->openedFiles.size(), 1);

    // The dialog cancelled: no save box, no file.
    answer = 2;
    TPDFExport dropped;
    EXPECT_FALSE(ExportReport(*report, dropped));
    // The count is unchanged: no save box follows a cancelled dialog.
    EXPECT_EQ(ui->saveDialogs.size(), 2u);

    // An unnamed report: the save box proposes no name, not a bare ".pdf".
    answer = 1;
    report->FileName.clear();
    TPDFExport unnamed;
    EXPECT_FALSE(ExportReport(*report, unnamed));
    ASSERT_EQ(ui->saveDialogs.size(), 3u);
    EXPECT_EQ(ui->saveDialogs.back().fileName, QString());
}

TEST(PdfExport, ProtectionOptions)
{
    auto report = makeReport({.pages = 1});
    // Inputs are the two passwords, the archival flag and the two font flags; results are whether
    // /Encrypt appears and what EmbeddedFonts holds afterwards.
    struct Case {
        const char* name;
        QByteArray user, owner;
        bool pdfA, embedIfProtected, embedded;
        bool encrypted, embeddedAfter;
    };
    const Case cases[] = {
        {"user only", "u", "", false, true, false, true, true},
        {"owner only", "", "o", false, false, true, true, false},
        {"archival", "u", "o", true, false, false, false, true},
        {"none", "", "", false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPDFExport f;
        f.UserPassword = c.user;
        f.OwnerPassword = c.owner;
        f.PdfA = c.pdfA;
        f.EmbedFontsIfProtected = c.embedIfProtected;
        f.EmbeddedFonts = c.embedded;
        const QByteArray pdf = exportToBuffer(*report, f);
        EXPECT_EQ(pdf.contains("/Encrypt "), c.encrypted);
        EXPECT_EQ(f.EmbeddedFonts, c.embeddedAfter);
        if (c.encrypted && !c.user.isEmpty() && c.owner.isEmpty()) {
            // With only a user password, the owner password takes the user password's value.
            EXPECT_EQ(f.OwnerPassword, c.user);
        }
        expectConsistentLayout(pdf);
    }
}

TEST(PdfExport, EveryExportHasItsOwnIdentifier)
{
    auto report = makeReport({.pages = 1});
    TPDFExport f;
    const QByteArray first = exportToBuffer(*report, f);
    // Copied before the second export, which runs through the same filter object.
    const QByteArray firstId = f.FFileID;
    const QByteArray second = exportToBuffer(*report, f);
    EXPECT_EQ(firstId.size(), 32);
    EXPECT_NE(firstId, f.FFileID);
    // The 32-character identifier is written twice in the trailer's /ID array.
    EXPECT_TRUE(second.contains("/ID [<" + f.FFileID + "><" + f.FFileID + ">]"));
}

TEST(PdfExport, WhichObjectsAreDrawn)
{
    auto report = makeReport({.pages = 1});
    TBand& band = *report->PreparedPages.Page(0)->Bands.front();
    auto add = [&](TVisibilityTypes vis, bool printable, double width) {
        auto v = std::make_unique<TMemoView>();
        v->BrushStyle = bsCross;  // image path, where the size test is
        v->Visibility = vis;
        v->Printable = printable;
        v->Width = width;
        v->Height = 10;
        band.Add(std::move(v));
    };
    add(vsPreview, true, 10);          // not for export
    add(vsPreview, false, 10);         // drawn only with ExportNotPrintable
    add(vsExport, true, 0);            // no width: nothing
    add(vsExport | vsPrint, true, 5);  // drawn
    DrawingPdfExport f;
    exportToBuffer(*report, f);
    EXPECT_EQ(f.drawn, 2);  // the generator's memo and the last one

    DrawingPdfExport g;
    g.ExportNotPrintable = true;
    // The count rises from 2 to 4: the non-printable preview memo and the page background object;
    // the printable preview-only memo and the zero-width one still stay out.
    g.Background = true;  // the page background object goes to the image path
    exportToBuffer(*report, g);
    EXPECT_EQ(g.drawn, 4);
}

TEST(PdfExport, ColorOperandsCache)
{
    TPDFExport f;
    EXPECT_EQ(f.ColorOperands(0x808080), QByteArray("0.50 0.50 0.50"));
    EXPECT_EQ(f.ColorOperands(0), QByteArray("0 0 0"));
    // Converting black leaves the cached last colour at grey.
    EXPECT_EQ(f.FLastColor, TColor(0x808080));  // black leaves the cache alone
    EXPECT_EQ(f.ColorOperands(0xFFFFFF), QByteArray("1 1 1"));
    EXPECT_EQ(f.ColorOperands(rgbColor(255, 0, 0)), QByteArray("1.00 0.00 0.00"));
    // clNone gives the same operands as white, but in the two-decimal form instead of "1 1 1".
    EXPECT_EQ(f.ColorOperands(clNone), QByteArray("1.00 1.00 1.00"));
}

}  // namespace
}  // namespace ledgrove
