/*
 * Checks the writer's PDF/A support: the XMP metadata template and how values are filled into it,
 * the XMP date text with its UTC offset, the built-in sRGB ICC profile, and whole exports. Exports
 * go through ExportReport into memory or a file and are kept under the pdfa artifacts. They are
 * checked with pdfinfo and pdffonts and with small regex helpers that find the catalog, follow
 * object references and cut out stream data. An archival document must carry metadata, an output
 * intent and a structure tree, must never be encrypted, and must agree with its information
 * dictionary; an ordinary export must carry none of these parts.
 */
#include "pdf/writer/pdf_pdfa.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QColorTransform>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "pdf/writer/pdf_export.h"
#include "pdf/writer/pdf_test_support.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "report/export_driver.h"
#include "support/test_env.h"

namespace ledgrove {
namespace {

using test::expectConsistentLayout;
using test::expectValidPdf;
using test::inflate;
using test::makeReport;
using test::runTool;

// Builds the path under the pdfa artifact directory; some tests reopen a file that exportPdfA
// wrote under the same name.
QString artifact(const QString& name)
{
    return test::artifactDir(QStringLiteral("pdfa")) + QLatin1Char('/') + name;
}

// Exports to memory, keeps the file under the artifacts and checks it with
// the independent tools.
QByteArray exportPdfA(TPDFExport& filter, const QString& name)
{
    auto report = makeReport({.pages = 2});
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The export writes into the buffer. Stream is cleared afterwards so the filter no longer
    // points at a buffer that goes out of scope when this function returns.
    filter.Stream = &buffer;
    filter.ShowDialog = false;
    EXPECT_TRUE(ExportReport(*report, filter));
    filter.Stream = nullptr;
    QFile out(artifact(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    // The copy on disk serves the tools, which read files, while the layout check works on the
    // bytes in memory.
    expectValidPdf(out.fileName());
    expectConsistentLayout(bytes);
    return bytes;
}

using test::objectText;

// The object number that `key` refers to in `text`, or 0.
int reference(const QByteArray& text, const char* key)
{
    // Matches the key, a blank, an optional [ and blank, then N 0 R, so both /Metadata 5 0 R and
    // /OutputIntents [ 7 0 R yield the first object number.
    const QRegularExpression re(QRegularExpression::escape(QLatin1String(key)) +
                                QStringLiteral(" \\[? ?(\\d+) 0 R"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(text));
    // 0 stands for no reference, since object numbers in use start at 1; callers check for it with
    // ASSERT_GT.
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QByteArray catalogOf(const QByteArray& pdf)
{
    // The first /Root in the file gives the catalog's object number.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("/Root (\\d+) 0 R")).match(QString::fromLatin1(pdf));
    return m.hasMatch() ? objectText(pdf, m.captured(1).toInt()) : QByteArray();
}

// The raw bytes between "stream" and "endstream" of an object's text.
QByteArray streamData(const QByteArray& object)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("/Length (\\d+)")).match(QString::fromLatin1(object));
    // This helper expects the stream keyword to be followed by CR LF, which is why the data start
    // 8 bytes after it.
    const qsizetype at = object.indexOf("stream\r\n");
    if (!m.hasMatch() || at < 0) return QByteArray();
    // The data are cut by the /Length value rather than by searching for endstream, so bytes that
    // look like that keyword do no harm.
    return object.mid(at + 8, m.captured(1).toLongLong());
}

// Text of every element with the qualified name, in document order; fails
// the test when the packet is not well-formed.
QStringList elementTexts(const QByteArray& xml, const QString& qualifiedName)
{
    QStringList texts;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        // Reading with child elements keeps the text of nested list items, and trimming drops the
        // whitespace that only lays out the packet.
        if (reader.isStartElement() && reader.qualifiedName() == qualifiedName)
            texts << reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return texts;
}

// The line "Key:   value" of pdfinfo's report.
QString infoValue(const QByteArray& report, const char* key)
{
    // MultilineOption lets ^ and $ match at every line of the report, so a line such as Title:
    // Budget yields Budget.
    const QRegularExpression re(QStringLiteral("^%1:\\s+(.*)$").arg(QLatin1String(key)),
                                QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(report));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

TEST(PdfAMetadata, TemplateIsTheBuiltInPacket)
{
    const QByteArray t = PdfAMetadataTemplate();
    // 105 CR LF pairs end every line except the last, so the packet has 106 lines, and no LF
    // stands on its own.
    EXPECT_EQ(t.count("\r\n"), 105);  // 106 lines
    EXPECT_EQ(t.count('\n'), t.count("\r\n"));
    // The begin attribute holds the UTF-8 byte-order mark, as XMP packet headers do.
    EXPECT_TRUE(t.startsWith("<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>"));
    EXPECT_TRUE(t.endsWith("<?xpacket end='w'?>"));
    // Placeholders {0} to {10} give eleven slots for FillMetadataTemplate to replace.
    for (int i = 0; i <= 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(t.contains('{' + QByteArray::number(i) + '}'));
    }
    // Indentation: two blanks per level.
    const QList<QByteArray> lines = t.split('\n');
    // lines[2] and lines[3] sit at nesting levels one and two, so they start with two and four
    // blanks.
    EXPECT_TRUE(lines[2].startsWith("  <rdf:RDF"));
    EXPECT_TRUE(lines[3].startsWith("    <rdf:Description"));
}

TEST(PdfAMetadata, ValuesGoInAsTypedAndStayWellFormed)
{
    PdfAMetadataValues v;
    // The ampersand and angle brackets must be escaped; otherwise elementTexts would report a
    // parse error.
    v.creator = QStringLiteral("Tool & Co <b>");
    // Placeholder text inside a value must come out unchanged, which shows that no second
    // replacement pass runs over the values.
    v.subject = QStringLiteral("{0}{10} before {2} after");
    // The trailing control character is not allowed in XML, and the expected title below leaves it
    // out.
    v.title = QStringLiteral("Budget {3} \u00fcber \u20ac 5 > 3\x01");
    v.date = "2026-03-04T05:06:07+01:00";
    v.keywords = QStringLiteral("a, b");
    v.producer = QStringLiteral("P");
    v.fileId = "0123456789abcdef0123456789abcdef";
    v.author = QStringLiteral("Anna & Ben");
    const QByteArray xml = FillMetadataTemplate(PdfAMetadataTemplate(), v);

    const QString title = QStringLiteral("Budget {3} \u00fcber \u20ac 5 > 3");
    // The document's author is its creator; the program that made it is the tool.
    EXPECT_EQ(elementTexts(xml, QStringLiteral("dc:creator")), QStringList{v.author});
    EXPECT_EQ(elementTexts(xml, QStringLiteral("xmp:CreatorTool")), QStringList{v.creator});
    // Placeholders inside a value are the user's text, never filled.
    EXPECT_EQ(elementTexts(xml, QStringLiteral("dc:description")), QStringList{v.subject});
    EXPECT_EQ(elementTexts(xml, QStringLiteral("dc:title")), QStringList{title});
    EXPECT_EQ(elementTexts(xml, QStringLiteral("xmp:CreateDate")),
              QStringList{QStringLiteral("2026-03-04T05:06:07+01:00")});
    EXPECT_EQ(elementTexts(xml, QStringLiteral("xmp:MetadataDate")).size(), 1);
    EXPECT_EQ(elementTexts(xml, QStringLiteral("pdf:Keywords")), QStringList{v.keywords});
    EXPECT_EQ(elementTexts(xml, QStringLiteral("pdf:Producer")), QStringList{v.producer});
    EXPECT_EQ(elementTexts(xml, QStringLiteral("pdf:PDFVersion")), QStringList{"1.5"});
    const QString uuid = QStringLiteral("uuid:0123456789abcdef0123456789abcdef");
    // The 32 hex digits of fileId appear with a uuid: prefix as both the document id and the
    // instance id.
    EXPECT_EQ(elementTexts(xml, QStringLiteral("xmpMM:DocumentID")), QStringList{uuid});
    EXPECT_EQ(elementTexts(xml, QStringLiteral("xmpMM:InstanceID")), QStringList{uuid});
    EXPECT_EQ(elementTexts(xml, QStringLiteral("pdfaid:part")), QStringList{"2"});
    // Level B: nothing in the document is tagged.
    EXPECT_EQ(elementTexts(xml, QStringLiteral("pdfaid:conformance")), QStringList{"B"});
    EXPECT_EQ(elementTexts(xml, QStringLiteral("pdfaProperty:name")),
              (QStringList{"Trapped", "InstanceID", "part", "amd", "conformance"}));
    // Three braces come from the subject and one from the title; any brace left from the
    // template's own placeholders would raise the count.
    EXPECT_EQ(xml.count('{'), 4);  // those typed in the title and the subject
}

TEST(PdfAMetadata, DateCarriesTheOffset)
{
    const double moment = platform::fromYmd(2026, 1, 9, 7, 5, 3);
    struct Case {
        int offset;
        const char* text;
    };
    const Case cases[] = {
        {0, "2026-01-09T07:05:03+00:00"},
        {7200, "2026-01-09T07:05:03+02:00"},
        {-(5 * 3600 + 30 * 60), "2026-01-09T07:05:03-05:30"},
        {13 * 3600 + 45 * 60, "2026-01-09T07:05:03+13:45"},
    };
    // The clock time stays 07:05:03 in every case, and only the suffix follows the offset in
    // seconds; for example, -19800 gives -05:30.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(XmpDateText(moment, c.offset), QByteArray(c.text));
    }
    // The last second of the year checks that no rounding carries the time over into the next day.
    EXPECT_EQ(XmpDateText(platform::fromYmd(2026, 12, 31, 23, 59, 59), 0),
              QByteArray("2026-12-31T23:59:59+00:00"));
}

TEST(PdfAProfile, IsAVersionTwoSrgbProfile)
{
    const QByteArray p = SrgbIccProfile();
    ASSERT_GE(p.size(), 132);
    // Reads a big-endian 32-bit word, the byte order of ICC headers.
    const auto u32 = [&](int at) {
        return (quint32(quint8(p[at])) << 24) | (quint32(quint8(p[at + 1])) << 16) |
               (quint32(quint8(p[at + 2])) << 8) | quint32(quint8(p[at + 3]));
    };
    // The first header word is the profile's own size and must match the byte count.
    EXPECT_EQ(u32(0), quint32(p.size()));
    EXPECT_EQ(p[8], 2);  // version 2: the version a PDF 1.5 reader knows
    // Bytes 12 to 23 hold the device class, the colour space and the connection space: monitor,
    // RGB and XYZ.
    EXPECT_EQ(p.mid(12, 12), QByteArray("mntrRGB XYZ "));
    EXPECT_EQ(p.mid(36, 4), QByteArray("acsp"));
    EXPECT_TRUE(p.contains("sRGB IEC61966-2.1"));
    // Every tag lies inside the profile on a four-byte boundary.
    const quint32 tags = u32(128);
    for (quint32 i = 0; i < tags; ++i) {
        const quint32 offset = u32(int(132 + i * 12 + 4));
        const quint32 size = u32(int(132 + i * 12 + 8));
        EXPECT_EQ(offset % 4, 0u);
        // The sum is taken in 64 bits, so a very large offset cannot wrap around past the check.
        EXPECT_LE(quint64(offset) + size, quint64(p.size()));
    }

    // An independent reader takes it for sRGB: colours map onto themselves.
    const QColorSpace space = QColorSpace::fromIccProfile(p);
    ASSERT_TRUE(space.isValid());
    const QColorTransform toSrgb = space.transformationToColorSpace(QColorSpace::SRgb);
    for (QRgb c : {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(200, 100, 50), qRgb(10, 128, 240)}) {
        SCOPED_TRACE(c);
        const QRgb mapped = toSrgb.map(c);
        EXPECT_NEAR(qRed(mapped), qRed(c), 1);
        EXPECT_NEAR(qGreen(mapped), qGreen(c), 1);
        EXPECT_NEAR(qBlue(mapped), qBlue(c), 1);
    }
}

TEST(PdfADocument, CarriesMetadataOutputIntentAndStructureTree)
{
    // Both packing modes are run, because the profile stream follows the Compressed option while
    // the metadata stream never does.
    for (bool compressed : {true, false}) {
        SCOPED_TRACE(compressed);
        TPDFExport f;
        f.PdfA = true;
        f.Compressed = compressed;
        // Both passwords are set to show that PDF/A overrides them: no /Encrypt may appear in the
        // file.
        f.UserPassword = "user";  // archival documents are never encrypted
        f.OwnerPassword = "owner";
        const QByteArray pdf = exportPdfA(
            f,
            QStringLiteral("archival_%1.pdf").arg(QLatin1String(compressed ? "packed" : "plain")));
        EXPECT_FALSE(pdf.contains("/Encrypt"));
        // EmbeddedFonts must be on after an archival export, since PDF/A needs every font to be
        // embedded.
        EXPECT_TRUE(f.EmbeddedFonts);

        const QByteArray catalog = catalogOf(pdf);
        const int metadata = reference(catalog, "/Metadata");
        const int intent = reference(catalog, "/OutputIntents");
        const int structure = reference(catalog, "/StructTreeRoot");
        ASSERT_GT(metadata, 0);
        ASSERT_GT(intent, 0);
        ASSERT_GT(structure, 0);

        // Structure tree root and role map, written first.
        const QByteArray root = objectText(pdf, structure);
        EXPECT_TRUE(root.contains("/Type /StructTreeRoot\r\n"));
        const QByteArray roles = objectText(pdf, reference(root, "/RoleMap"));
        EXPECT_TRUE(roles.contains("<<\r\n/Footnote /Note\r\n/Endnote /Note\r\n"));
        EXPECT_TRUE(roles.contains("/Diagram /Figure\r\n>>\r\nendobj\r\n"));
        // The object numbers give the write order: role map, then structure root, then metadata,
        // then output intent.
        EXPECT_LT(reference(root, "/RoleMap"), structure);
        EXPECT_LT(structure, metadata);
        EXPECT_LT(metadata, intent);

        // Metadata: never packed, the packet followed by CR LF.
        const QByteArray meta = objectText(pdf, metadata);
        // The blank before CR LF is part of the writer's exact dictionary text.
        EXPECT_TRUE(meta.contains("<< /Type /Metadata /Subtype /XML \r\n/Length "));
        EXPECT_FALSE(meta.contains("/Filter"));
        const QByteArray xml = streamData(meta);
        EXPECT_TRUE(xml.startsWith("<?xpacket begin="));
        // The packet ends with CR LF inside the stream, so /Length counts those two bytes, and
        // streamData keeps them.
        EXPECT_TRUE(xml.endsWith("<?xpacket end='w'?>\r\n"));
        // Default texts: the default author, no tool, the default subject,
        // the file id twice.
        EXPECT_EQ(elementTexts(xml, QStringLiteral("dc:creator")),
                  QStringList{QStringLiteral("Ledgrove")});
        // No Creator is set, so CreatorTool is present but empty.
        EXPECT_EQ(elementTexts(xml, QStringLiteral("xmp:CreatorTool")), QStringList{QString()});
        EXPECT_EQ(elementTexts(xml, QStringLiteral("dc:description")),
                  QStringList{QStringLiteral("Ledgrove PDF export")});
        // The first entry of the trailer's /ID, as 32 lowercase hex digits, must appear twice in
        // the packet with the uuid: prefix.
        const QRegularExpressionMatch id =
            QRegularExpression(QStringLiteral("/ID \\[<([0-9a-f]{32})>"))
                .match(QString::fromLatin1(pdf));
        ASSERT_TRUE(id.hasMatch());
        EXPECT_EQ(xml.count("uuid:" + id.captured(1).toLatin1()), 2);

        // Output intent and its profile, packed as the option says.
        const QByteArray intentText = objectText(pdf, intent);
        // The whole dictionary text is compared exactly, including the key order and the CR LF
        // line ends.
        EXPECT_TRUE(intentText.contains(
            "<<\r\n/Type /OutputIntent\r\n/S /GTS_PDFA1\r\n/OutputCondition (sRGB "
            "IEC61966-2.1)\r\n/OutputConditionIdentifier (sRGB IEC61966-2.1)\r\n/Info (sRGB "
            "IEC61966-2.1)\r\n/DestOutputProfile "));
        const QByteArray profile = objectText(pdf, reference(intentText, "/DestOutputProfile"));
        EXPECT_TRUE(profile.contains("<<\r\n/N 3\r\n/Length "));
        // The filter key is written with no blank before /FlateDecode, unlike the other keys.
        EXPECT_EQ(profile.contains("/Filter/FlateDecode"), compressed);
        const QByteArray data = streamData(profile);
        // Once inflated when packed, the profile stream must match the built-in profile byte for
        // byte.
        EXPECT_EQ(compressed ? inflate(data) : data, SrgbIccProfile());
    }
}

TEST(PdfADocument, MetadataReadByAnIndependentTool)
{
    TPDFExport f;
    f.PdfA = true;
    // Placeholders, an ampersand and angle brackets must come through both the packet and the info
    // dictionary exactly as typed.
    f.Title = QStringLiteral("Budget {3} plan & Loans <2026>");
    f.Subject = QStringLiteral("{0}{10}");
    f.Author = QStringLiteral("{2}");
    exportPdfA(f, QStringLiteral("archival_texts.pdf"));
    const QString path = artifact(QStringLiteral("archival_texts.pdf"));
    const test::ToolResult meta =
        runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), path});
    ASSERT_EQ(meta.exitCode, 0) << meta.output.toStdString();
    const QByteArray xml = meta.output.trimmed();
    const test::ToolResult info = runTool(QStringLiteral("pdfinfo"), {path});
    ASSERT_EQ(info.exitCode, 0) << info.output.toStdString();
    // As typed, and the same as in the information dictionary.
    struct Pair {
        const char* infoKey;
        const char* element;
        QString value;
    };
    const Pair pairs[] = {{"Title", "dc:title", f.Title},
                          {"Subject", "dc:description", f.Subject},
                          {"Author", "dc:creator", f.Author}};
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.infoKey);
        EXPECT_EQ(elementTexts(xml, QLatin1String(p.element)), QStringList{p.value});
        EXPECT_EQ(infoValue(info.output, p.infoKey), p.value);
    }
}

TEST(PdfADocument, MetadataAgreesWithTheInformationDictionary)
{
    platform::FakeClock clock;
    clock.current = platform::fromYmd(2026, 12, 12, 17, 30, 0);
    const platform::ScopedClock pinned(clock);
    // A fixed clock and the Asia/Kolkata zone give the +05:30 offset checked below, and 17:30
    // stays as the local time in every date.
    const test::ScopedTimeZone india("Asia/Kolkata");
    TPDFExport f;
    f.PdfA = true;
    f.Compressed = false;
    f.Title = QStringLiteral("Kontoauszug M\u00e4rz");
    f.Subject = QStringLiteral("Girokonto & Sparbuch");
    f.Keywords = QStringLiteral("bank, 2026");
    f.Author = QStringLiteral("Erika Mustermann");
    f.Creator = QStringLiteral("Ledgrove converter");
    f.Producer = QStringLiteral("Ledgrove PDF writer");
    // Archival documents are never encrypted, passwords or not.
    f.OwnerPassword = "owner";
    f.UserPassword = "user";
    auto report = makeReport({.pages = 2, .links = true});
    const QString path = artifact(QStringLiteral("archival_info.pdf"));
    // Removing the file first makes sure that the file read back is this run's output.
    QFile::remove(path);
    f.FileName = path;
    f.ShowDialog = false;
    ASSERT_TRUE(ExportReport(*report, f));
    expectValidPdf(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_FALSE(pdf.contains("/Encrypt"));

    const test::ToolResult info = runTool(QStringLiteral("pdfinfo"), {path});
    ASSERT_EQ(info.exitCode, 0) << info.output.toStdString();
    const test::ToolResult meta =
        runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), path});
    ASSERT_EQ(meta.exitCode, 0) << meta.output.toStdString();
    const QByteArray xml = meta.output.trimmed();
    EXPECT_EQ(elementTexts(xml, QStringLiteral("pdfaid:part")), QStringList{"2"});
    EXPECT_EQ(elementTexts(xml, QStringLiteral("pdfaid:conformance")), QStringList{"B"});

    struct Pair {
        const char* infoKey;
        const char* element;
        QString value;
    };
    const Pair pairs[] = {
        {"Title", "dc:title", f.Title},
        {"Subject", "dc:description", f.Subject},
        {"Keywords", "pdf:Keywords", f.Keywords},
        {"Author", "dc:creator", f.Author},
        {"Creator", "xmp:CreatorTool", f.Creator},
        {"Producer", "pdf:Producer", f.Producer},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.infoKey);
        EXPECT_EQ(infoValue(info.output, p.infoKey), p.value);
        EXPECT_EQ(elementTexts(xml, QLatin1String(p.element)), QStringList{p.value});
    }

    // One moment in both, with the same offset from UTC.
    EXPECT_TRUE(pdf.contains("/CreationDate (D:20261212173000+05'30')\r\n"));
    // The info dates use the D: form, with an apostrophe after the hours of the offset, while XMP
    // uses the ISO form with a colon.
    EXPECT_TRUE(pdf.contains("/ModDate (D:20261212173000+05'30')\r\n"));
    for (const char* element : {"xmp:CreateDate", "xmp:ModifyDate", "xmp:MetadataDate"}) {
        SCOPED_TRACE(element);
        EXPECT_EQ(elementTexts(xml, QLatin1String(element)),
                  QStringList{QStringLiteral("2026-12-12T17:30:00+05:30")});
    }

    // Every link prints; every font is embedded; the output intent is there.
    int links = 0;
    // Each link annotation is cut up to its endobj and must carry /F 4, the print flag.
    for (qsizetype at = pdf.indexOf("/Subtype /Link"); at >= 0;
         at = pdf.indexOf("/Subtype /Link", at + 1)) {
        ++links;
        const QByteArray annotation = pdf.mid(at, pdf.indexOf("endobj", at) - at);
        EXPECT_TRUE(annotation.contains("\r\n/F 4\r\n")) << annotation.toStdString();
    }
    EXPECT_EQ(links, 4);
    const test::ToolResult fonts = runTool(QStringLiteral("pdffonts"), {path});
    ASSERT_EQ(fonts.exitCode, 0);
    const QList<QByteArray> rows = fonts.output.trimmed().split('\n');
    ASSERT_GT(rows.size(), 2);
    // Rows 0 and 1 are pdffonts' header and rule. The emb column is counted from the end of each
    // row, which avoids the blanks inside type names such as Type 1C.
    for (qsizetype i = 2; i < rows.size(); ++i) {
        const QList<QByteArray> cols = rows[i].simplified().split(' ');
        ASSERT_GE(cols.size(), 7);
        EXPECT_EQ(cols[cols.size() - 5], "yes") << rows[i].toStdString();
    }
    const QByteArray catalog = catalogOf(pdf);
    const QByteArray intent = objectText(pdf, reference(catalog, "/OutputIntents"));
    EXPECT_TRUE(intent.contains("/S /GTS_PDFA1"));
    EXPECT_TRUE(intent.contains("/DestOutputProfile "));
}

TEST(PdfADocument, OrdinaryDocumentsHaveNoArchivalParts)
{
    TPDFExport f;
    // This is the default filter with PdfA off, run through the same export and checks.
    const QByteArray pdf = exportPdfA(f, QStringLiteral("ordinary.pdf"));
    const QByteArray catalog = catalogOf(pdf);
    for (const char* key : {"/Metadata", "/OutputIntents", "/StructTreeRoot"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(catalog.contains(key));
    }
    // The output-intent subtype is searched for in the whole file, so no output-intent object may
    // be written anywhere.
    EXPECT_FALSE(pdf.contains("/GTS_PDFA1"));
}

}  // namespace
}  // namespace ledgrove
