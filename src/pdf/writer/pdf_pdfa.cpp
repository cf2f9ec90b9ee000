/*
 * Builds the PDF/A parts of an export: a structure tree root with its role map, an XMP metadata
 * stream filled from the document's info fields, and an sRGB output intent carrying an ICC version
 * 2 profile assembled byte by byte. EmitPdfAParts writes the three in that order; each reserves
 * its own object numbers through ReserveObject, writes to the document's sink and records
 * FStructId, FMetaFileId or FColorProfileId on the document. The metadata template is read from a
 * Qt resource registered on first use; the profile is built once and kept.
 */
#include "pdf/writer/pdf_pdfa.h"

#include <QDateTime>
#include <QFile>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "pdf/writer/pdf_export.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/error.h"
#include "platform/text.h"

// The template lives in a static library: it must be registered explicitly
// (outside any namespace) or nothing would pull it into the program.
static void initPdfAResources()
{
    Q_INIT_RESOURCE(pdfa);
}

namespace ledgrove {

namespace {

// Last two decimal digits with a leading zero: 7 gives "07", 123 gives "23".
QByteArray twoDigits(int v)
{
    const char t[2] = {char('0' + (v / 10) % 10), char('0' + v % 10)};
    return QByteArray(t, 2);
}

// Element content that keeps the packet well-formed XML whatever a title or
// subject holds: markup characters escaped, characters XML cannot carry
// dropped.
QByteArray xmlText(const QString& value)
{
    return platform::xmlText(value).toUtf8();
}

// Big-endian, the byte order ICC profiles use: 0x02100000 comes out as bytes 02 10 00 00.
void putU32(QByteArray& b, std::uint32_t v)
{
    const char t[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    b.append(t, 4);
}

void putU16(QByteArray& b, std::uint16_t v)
{
    const char t[2] = {char(v >> 8), char(v)};
    b.append(t, 2);
}

void setU32(QByteArray& b, qsizetype at, std::uint32_t v)
{
    b[at] = char(v >> 24);
    b[at + 1] = char(v >> 16);
    b[at + 2] = char(v >> 8);
    b[at + 3] = char(v);
}

// Signed 16.16 fixed point: 0.9642 times 65536 rounds to 63190; a negative value wraps through
// int32 to its two's-complement bits.
std::uint32_t s15Fixed16(double v)
{
    return std::uint32_t(std::int32_t(std::lround(v * 65536.0)));
}

QByteArray xyzTag(double x, double y, double z)
{
    // Tag data opens with its four-character type and four reserved zero bytes; three fixed
    // numbers follow, 20 bytes in all.
    QByteArray t("XYZ \0\0\0\0", 8);
    putU32(t, s15Fixed16(x));
    putU32(t, s15Fixed16(y));
    putU32(t, s15Fixed16(z));
    return t;
}

// The sRGB tone curve as a 1024-entry table (version 2 profiles have no
// parametric curves).
QByteArray srgbCurveTag()
{
    constexpr int kEntries = 1024;
    QByteArray t("curv\0\0\0\0", 8);
    putU32(t, kEntries);
    for (int i = 0; i < kEntries; ++i) {
        // Entry i samples v = i / 1023 and stores the linear value scaled to 65535: i = 0 gives 0,
        // i = 1023 gives 65535, v near 0.5 gives about 0.2145 of full scale.
        const double v = double(i) / (kEntries - 1);
        const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        putU16(t, std::uint16_t(std::lround(linear * 65535.0)));
    }
    return t;
}

QByteArray descriptionTag(const QByteArray& ascii)
{
    QByteArray t("desc\0\0\0\0", 8);
    // The count includes the terminating zero: the 17 characters of the profile name give 18.
    putU32(t, std::uint32_t(ascii.size() + 1));
    t += ascii;
    t += '\0';
    putU32(t, 0);  // Unicode language code
    putU32(t, 0);  // Unicode count
    putU16(t, 0);  // ScriptCode code
    t += '\0';     // ScriptCode count
    // Zero bytes fill the fixed-size ScriptCode field that ends the description.
    t += QByteArray(67, '\0');
    return t;
}

QByteArray textTag(const QByteArray& ascii)
{
    QByteArray t("text\0\0\0\0", 8);
    t += ascii;
    t += '\0';
    return t;
}

QByteArray buildSrgbProfile()
{
    struct Tag {
        const char* signature;
        int data;  // index into `blocks`
    };
    // Each block is stored once; the three tone-curve tags share block 6.
    const QByteArray blocks[] = {
        descriptionTag("sRGB IEC61966-2.1"),
        textTag("No copyright, use freely"),
        xyzTag(0.9642, 1.0, 0.8249),  // media white: the D50 connection space
        xyzTag(0.4360747, 0.2225045, 0.0139322),
        xyzTag(0.3850649, 0.7168786, 0.0971045),
        xyzTag(0.1430804, 0.0606169, 0.7141733),
        srgbCurveTag(),
    };
    const Tag tags[] = {{"desc", 0}, {"cprt", 1}, {"wtpt", 2}, {"rXYZ", 3}, {"gXYZ", 4},
                        {"bXYZ", 5}, {"rTRC", 6}, {"gTRC", 6}, {"bTRC", 6}};
    constexpr int kTagCount = int(sizeof(tags) / sizeof(tags[0]));

    // The 128-byte header holds version, device class, colour space, connection space, the
    // creation date as big-endian 16-bit fields, the acsp signature and the illuminant at byte 68.
    QByteArray p(128, '\0');
    setU32(p, 8, 0x02100000);  // version 2.1
    p.replace(12, 4, "mntr");
    p.replace(16, 4, "RGB ");
    p.replace(20, 4, "XYZ ");
    const std::uint16_t created[6] = {2000, 1, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        p[24 + 2 * i] = char(created[i] >> 8);
        p[25 + 2 * i] = char(created[i]);
    }
    p.replace(36, 4, "acsp");
    setU32(p, 68, s15Fixed16(0.9642));
    setU32(p, 72, s15Fixed16(1.0));
    setU32(p, 76, s15Fixed16(0.8249));

    // Nine tags make a 108-byte table after the count at byte 128, so the first block starts at
    // byte 240, already a multiple of four.
    putU32(p, kTagCount);
    const qsizetype tableAt = p.size();
    p += QByteArray(kTagCount * 12, '\0');
    qsizetype offsets[std::size(blocks)] = {};
    // Each block is padded to a four-byte boundary and its start kept in offsets for the tag
    // table.
    for (size_t i = 0; i < std::size(blocks); ++i) {
        while (p.size() % 4) p += '\0';
        offsets[i] = p.size();
        p += blocks[i];
    }
    // Entries are filled after the blocks are placed, since each needs its block's offset and
    // size.
    for (int i = 0; i < kTagCount; ++i) {
        const qsizetype entry = tableAt + qsizetype(i) * 12;
        p.replace(entry, 4, tags[i].signature);
        setU32(p, entry + 4, std::uint32_t(offsets[tags[i].data]));
        setU32(p, entry + 8, std::uint32_t(blocks[tags[i].data].size()));
    }
    while (p.size() % 4) p += '\0';
    // The size goes in last because it covers every block and the final padding.
    setU32(p, 0, std::uint32_t(p.size()));
    return p;
}

}  // namespace

QByteArray PdfAMetadataTemplate()
{
    static const bool registered = [] {
        initPdfAResources();
        return true;
    }();
    (void)registered;
    // The template is read again on each call; failing to open it throws Error.
    QFile file(QStringLiteral(":/pdfa/Metafile"));
    if (!file.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Resource Metafile not found"));
    return file.readAll();
}

QByteArray FillMetadataTemplate(const QByteArray& metadata, const PdfAMetadataValues& values)
{
    // By placeholder number; the conformance level is B, as nothing in the
    // document is tagged.
    const QByteArray fills[] = {xmlText(values.creator),
                                xmlText(values.subject),
                                xmlText(values.title),
                                values.date,
                                xmlText(values.keywords),
                                xmlText(values.producer),
                                values.fileId,
                                values.fileId,
                                "2",
                                "B",
                                xmlText(values.author)};
    // One pass over the template: a value that itself holds "{3}" or the
    // like goes in as typed and is never filled in turn.
    QByteArray out;
    out.reserve(metadata.size() + 512);
    qsizetype at = 0;
    while (at < metadata.size()) {
        const qsizetype open = metadata.indexOf('{', at);
        if (open < 0) break;
        out.append(metadata.constData() + at, open - at);
        // "{" followed by one or two digits and "}".
        int index = -1;
        qsizetype end = open + 1;
        // At most two digits are taken: "{3}" yields fills[3], the date; "{123}" stops at the
        // third digit, finds no closing brace and is copied as text.
        while (end < metadata.size() && end - open <= 2 && metadata[end] >= '0' &&
               metadata[end] <= '9')
            index = qMax(index, 0) * 10 + (metadata[end++] - '0');
        // Only indices 0 to 10 have values; "{11}", "{}" or an unclosed brace emit "{" alone and
        // scanning resumes just after it.
        if (index >= 0 && index < int(std::size(fills)) && end < metadata.size() &&
            metadata[end] == '}') {
            out += fills[index];
            at = end + 1;
        } else {
            out += '{';
            at = open + 1;
        }
    }
    // Copies the text after the last placeholder, or the whole template when it has no brace.
    out.append(metadata.constData() + at, metadata.size() - at);
    return out;
}

// Formats as YYYY-MM-DDThh:mm:ss±hh:mm; an offset of -16200 seconds gives 270 minutes and
// "-04:30", and a short year is padded with zeros to four digits.
QByteArray XmpDateText(double localMoment, int utcOffsetSeconds)
{
    const platform::DateParts d = platform::decodeDate(localMoment);
    const platform::TimeParts t = platform::decodeTime(localMoment);
    QByteArray year = IntText(d.year);
    year = QByteArray(qMax<qsizetype>(0, 4 - year.size()), '0') + year;
    const int minutes = (utcOffsetSeconds < 0 ? -utcOffsetSeconds : utcOffsetSeconds) / 60;
    return year + '-' + twoDigits(d.month) + '-' + twoDigits(d.day) + 'T' + twoDigits(t.hour) +
           ':' + twoDigits(t.minute) + ':' + twoDigits(t.second) +
           (utcOffsetSeconds < 0 ? '-' : '+') + twoDigits(minutes / 60) + ':' +
           twoDigits(minutes % 60);
}

// Rebuilds the moment as a Qt local date and time and takes its offset from UTC in seconds; an
// invalid date or time gives 0.
int LocalUtcOffset(double localMoment)
{
    const platform::DateParts d = platform::decodeDate(localMoment);
    const platform::TimeParts t = platform::decodeTime(localMoment);
    const QDateTime local(QDate(d.year, d.month, d.day), QTime(t.hour, t.minute, t.second),
                          Qt::LocalTime);
    return local.isValid() ? local.offsetFromUtc() : 0;
}

const QByteArray& SrgbIccProfile()
{
    // Built on first use and kept for the program's life.
    static const QByteArray profile = buildSrgbProfile();
    return profile;
}

void EmitStructTreeRoot(TPDFExport& document)
{
    PdfSink& out = *document.pdf;
    // The role map is reserved and written first so the root can refer to it; FStructId stays on
    // the document for later references.
    const int roleMap = document.ReserveObject();
    EmitLine(out, ObjectHeaderText(roleMap));
    for (const char* line :
         {"<<", "/Footnote /Note", "/Endnote /Note", "/Textbox /Sect", "/Header /Sect",
          "/Footer /Sect", "/InlineShape /Sect", "/Annotation /Sect", "/Artifact /Sect",
          "/Workbook /Document", "/Worksheet /Part", "/Macrosheet /Part", "/Chartsheet /Part",
          "/Dialogsheet /Part", "/Slide /Part", "/Chart /Sect", "/Diagram /Figure", ">>", "endobj"})
        EmitLine(out, line);

    document.FStructId = document.ReserveObject();
    EmitLine(out, ObjectHeaderText(document.FStructId));
    EmitLine(out, "<<");
    EmitLine(out, "/Type /StructTreeRoot");
    EmitLine(out, "/RoleMap " + ObjectRefText(roleMap));
    EmitLine(out, ">>");
    EmitLine(out, "endobj");
}

void EmitMetadata(TPDFExport& document)
{
    // The date and its UTC offset both come from FDocumentMoment, so the offset matches that
    // moment rather than the current one.
    const double moment = document.FDocumentMoment;
    PdfAMetadataValues values;
    values.creator = document.Creator;
    values.author = document.Author;
    values.subject = document.Subject;
    values.title = document.Title;
    values.date = XmpDateText(moment, LocalUtcOffset(moment));
    values.keywords = document.Keywords;
    values.producer = document.Producer;
    values.fileId = document.FFileID;
    const QByteArray text = FillMetadataTemplate(PdfAMetadataTemplate(), values);

    PdfSink& out = *document.pdf;
    // The number is kept in FMetaFileId; psoOpen is left out because the dictionary was opened on
    // the line above.
    document.FMetaFileId = document.ReserveObject();
    EmitLine(out, ObjectHeaderText(document.FMetaFileId));
    EmitLine(out, "<< /Type /Metadata /Subtype /XML ");
    // Readers and validators read the packet as plain XML: never packed, never
    // encrypted.
    document.EmitStreamObject(out, text + kPdfLineEnd, psoClose, document.FMetaFileId);
}

void EmitOutputIntent(TPDFExport& document)
{
    PdfSink& out = *document.pdf;
    const int profile = document.ReserveObject();
    EmitLine(out, ObjectHeaderText(profile));
    EmitLine(out, "<<");
    // Three colour components; the profile stream is packed only when the document is compressed.
    EmitLine(out, "/N 3");
    document.EmitStreamObject(out, SrgbIccProfile(),
                              psoClose | (document.Compressed ? psoCompress : 0u), profile);

    // The output intent refers to the profile object written just above; its own number is kept in
    // FColorProfileId.
    document.FColorProfileId = document.ReserveObject();
    EmitLine(out, ObjectHeaderText(document.FColorProfileId));
    for (const char* line :
         {"<<", "/Type /OutputIntent", "/S /GTS_PDFA1", "/OutputCondition (sRGB IEC61966-2.1)",
          "/OutputConditionIdentifier (sRGB IEC61966-2.1)", "/Info (sRGB IEC61966-2.1)"})
        EmitLine(out, line);
    EmitLine(out, "/DestOutputProfile " + ObjectRefText(profile));
    EmitLine(out, ">>");
    EmitLine(out, "endobj");
}

void TPDFExport::EmitPdfAParts()
{
    // Each part reserves its object numbers as it goes, so this order fixes their numbering.
    EmitStructTreeRoot(*this);
    EmitMetadata(*this);
    EmitOutputIntent(*this);
}

}  // namespace ledgrove
