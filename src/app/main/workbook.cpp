/*
 * Holds cell texts for one or more sheets and writes them as an Office Open XML package or as a
 * BIFF8 workbook inside a compound file. SetCellValue and CellValue work on the first sheet only,
 * so NewFile must run before them; the other sheets are written empty. Save chooses the format by
 * the ".xls" suffix, builds the whole file in memory and hands the bytes over in one call. The
 * older format's row and column limits are checked only when it is written, so a workbook that
 * saves as .xlsx may fail as .xls.
 */
#include "app/main/workbook.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "framework/zip/zip_archive.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace ledgrove {

namespace {

// What either format can address and hold in one cell.
constexpr int MaxXlsxRows = 1048576;
constexpr int MaxXlsxCols = 16384;
constexpr int MaxXlsRows = 65536;
constexpr int MaxXlsCols = 256;
// Measured in UTF-16 code units, so a character outside the BMP counts twice.
constexpr int MaxCellText = 32767;

// Zero-based index to the one-based name both formats use: 0 gives "Sheet1".
QString sheetName(std::size_t index)
{
    return QStringLiteral("Sheet%1").arg(index + 1);
}

// ---- Office Open XML ------------------------------------------------------

QString columnLetters(int col)
{
    QString r;
    // Bijective base 26: col 28 gives "B" from (27 % 26), then c = 27 / 26 = 1 gives "A", so "AB";
    // col 26 gives "Z" alone. Col 0 gives an empty string.
    for (int c = col; c > 0; c = (c - 1) / 26) r.prepend(QChar(u'A' + (c - 1) % 26));
    return r;
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Text content for an element: markup characters escaped, CR kept as a
// reference (a parser would turn a literal CR into LF), characters XML 1.0
// cannot hold dropped, and a literal "_xHHHH_" protected, since spreadsheet
// programs read that pattern as an escaped character.
QString xmlText(const QString& s)
{
    QString protectedText;
    protectedText.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Seven characters must remain from i. Only the leading "_" is replaced by the escaped
        // underscore, so "_x0041_" is written as "_x005F_x0041_" and reads back literally.
        if (s.at(i) == u'_' && i + 6 < s.size() && s.at(i + 1) == u'x' && isHex(s.at(i + 2)) &&
            isHex(s.at(i + 3)) && isHex(s.at(i + 4)) && isHex(s.at(i + 5)) && s.at(i + 6) == u'_')
            protectedText.append(QLatin1String("_x005F_"));
        else
            protectedText.append(s.at(i));
    }
    // CR and the double quote are replaced after the shared escaping, so the "&" of their
    // references is not escaped a second time.
    return platform::xmlText(protectedText)
        .replace(QLatin1Char('\r'), QLatin1String("&#13;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

const char* const XmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
const char* const MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const RelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const DocRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// One override per sheet; the part names must match those XlsxBytes writes and workbookRels
// targets.
QByteArray contentTypes(std::size_t sheets)
{
    QString x = QLatin1String(XmlDecl) +
                QLatin1String(
                    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                    "<Default Extension=\"rels\" "
                    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                    "<Override PartName=\"/xl/workbook.xml\" "
                    "ContentType=\"application/"
                    "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>");
    for (std::size_t i = 0; i < sheets; ++i) {
        x += QStringLiteral(
                 "<Override PartName=\"/xl/worksheets/sheet%1.xml\" "
                 "ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")
                 .arg(i + 1);
    }
    return (x + QLatin1String("</Types>")).toUtf8();
}

QByteArray packageRels()
{
    return (QLatin1String(XmlDecl) + QLatin1String("<Relationships xmlns=\"") +
            QLatin1String(RelNs) + QLatin1String("\"><Relationship Id=\"rId1\" Type=\"") +
            QLatin1String(DocRelNs) +
            QLatin1String("/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"))
        .toUtf8();
}

// sheetId and r:id both use i + 1, so sheet n points at relationship "rIdn", which workbookRels
// defines with target worksheets/sheetn.xml.
QByteArray workbookXml(std::size_t sheets)
{
    QString x = QLatin1String(XmlDecl) + QLatin1String("<workbook xmlns=\"") +
                QLatin1String(MainNs) + QLatin1String("\" xmlns:r=\"") + QLatin1String(DocRelNs) +
                QLatin1String("\"><sheets>");
    for (std::size_t i = 0; i < sheets; ++i)
        x += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                 .arg(sheetName(i))
                 .arg(i + 1);
    return (x + QLatin1String("</sheets></workbook>")).toUtf8();
}

QByteArray workbookRels(std::size_t sheets)
{
    QString x = QLatin1String(XmlDecl) + QLatin1String("<Relationships xmlns=\"") +
                QLatin1String(RelNs) + QLatin1String("\">");
    for (std::size_t i = 0; i < sheets; ++i)
        x += QStringLiteral(
                 "<Relationship Id=\"rId%1\" Type=\"%2/worksheet\" "
                 "Target=\"worksheets/sheet%1.xml\"/>")
                 .arg(i + 1)
                 .arg(QLatin1String(DocRelNs));
    return (x + QLatin1String("</Relationships>")).toUtf8();
}

// Every cell is an inline string, so the package needs no shared-string or style part. Cell
// references join the column letters and row number: row 3, column 28 gives "AB3". Rows and cells
// are written in the order the maps hold them.
template <typename Rows>
QByteArray sheetXml(const Rows& rows)
{
    QString x = QLatin1String(XmlDecl) + QLatin1String("<worksheet xmlns=\"") +
                QLatin1String(MainNs) + QLatin1String("\"><sheetData>");
    for (const auto& [row, cells] : rows) {
        const QString r = QString::number(row);
        x += QLatin1String("<row r=\"") + r + QLatin1String("\">");
        for (const auto& [col, text] : cells) {
            x += QLatin1String("<c r=\"") + columnLetters(col) + r +
                 QLatin1String("\" t=\"inlineStr\"><is><t xml:space=\"preserve\">") +
                 xmlText(text) + QLatin1String("</t></is></c>");
        }
        x += QLatin1String("</row>");
    }
    return (x + QLatin1String("</sheetData></worksheet>")).toUtf8();
}

void addPart(TZipArchive& zip, const QString& name, const QByteArray& data)
{
    // A short write throws an Error naming the part, and the archive is not finished.
    std::unique_ptr<QIODevice> entry = zip.CreateFile(name);
    if (entry->write(data) != data.size()) throw Error(QStringLiteral("Cannot write %1").arg(name));
    entry->close();
}

// ---- BIFF8 in a compound file -----------------------------------------------

class Bytes {
public:
    // Little-endian throughout: u16(0x1234) appends 0x34 then 0x12, and u32 writes its low half
    // first.
    void u8(std::uint8_t v) { d.append(static_cast<char>(v)); }
    void u16(std::uint16_t v)
    {
        u8(static_cast<std::uint8_t>(v & 0xFF));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        u16(static_cast<std::uint16_t>(v & 0xFFFF));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    // Writes count code units from index from, two bytes each, with no length or terminator.
    void utf16(const QString& s, qsizetype from, qsizetype count)
    {
        for (qsizetype i = from; i < from + count; ++i) u16(s.at(i).unicode());
    }
    void zeros(qsizetype n) { d.append(QByteArray(n, '\0')); }
    QByteArray d;
};

// Overwrites four existing bytes in place, low byte first; used to fill in a sheet's stream offset
// once it is known.
void put32(QByteArray& d, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Four-byte header, then the body; the length word is 16 bits, so the body size goes through
// checkedUInt16.
void record(QByteArray& out, std::uint16_t type, const QByteArray& body)
{
    Bytes h;
    h.u16(type);
    h.u16(platform::checkedUInt16(body.size()));
    out += h.d;
    out += body;
}

// The most body bytes buildSst puts in one record before it starts a continuation record.
constexpr int MaxRecordData = 8224;
// XlsBytes writes fifteen style XFs (indexes 0 to 14) and then the cell XF, so the cell XF is
// index 15.
constexpr std::uint16_t XfDefaultCell = 15;

// A name as a short unicode string with compressed (8-bit) characters.
QByteArray shortName(const QString& latin)
{
    Bytes b;
    b.u8(static_cast<std::uint8_t>(latin.size()));  // short, fixed names only
    // Option byte 0: one byte per character follows, so the name must be Latin-1 and shorter than
    // 256 characters.
    b.u8(0);
    b.d += latin.toLatin1();
    return b.d;
}

// Called with one kind for the workbook globals and another for each sheet.
QByteArray bof(std::uint16_t kind)
{
    Bytes b;
    b.u16(0x0600);  // BIFF8
    b.u16(kind);
    b.u16(0x0DBB);  // build
    b.u16(0x07CC);  // year
    b.u32(0);
    b.u32(0x0006);  // lowest version that can read it
    return b.d;
}

QByteArray font()
{
    Bytes b;
    b.u16(200);     // 10 points in twentieths
    b.u16(0);       // no attributes
    b.u16(0x7FFF);  // automatic colour
    b.u16(400);     // normal weight
    b.u16(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    b.d += shortName(QStringLiteral("Arial"));
    return b.d;
}

// The same layout serves the fifteen style XFs and the one cell XF; only the parent word and the
// attribute flags differ.
QByteArray xf(bool style)
{
    Bytes b;
    b.u16(0);                        // font 0
    b.u16(0);                        // "General"
    b.u16(style ? 0xFFF5 : 0x0001);  // locked; a style XF has no parent
    b.u8(0x20);                      // bottom-aligned
    b.u8(0);
    b.u8(0);
    b.u8(style ? 0xF4 : 0);  // attribute-group flags as default styles carry them
    b.u32(0);
    b.u32(0);
    b.u16(0x20C0);  // automatic pattern colours
    return b.d;
}

// The shared string table, split into CONTINUE records where it would
// exceed a record. A string's header never splits; characters that go on in
// the next record are preceded by their option byte there. Every string is
// stored as UTF-16, and a surrogate pair stays within one record.
struct Sst {
    // The finished records: the first carries the table's header and type, the rest are
    // continuation records.
    QByteArray records;
    struct Bucket {
        std::uint32_t streamOffset;
        std::uint16_t recordOffset;
    };
    // One bucket for every perBucket strings: where that string's header starts in the whole
    // workbook stream and within its record.
    std::vector<Bucket> buckets;
    std::uint16_t perBucket = 8;
};

Sst buildSst(const std::vector<QString>& strings, std::uint32_t references,
             std::uint32_t streamOffset)
{
    Sst sst;
    // At least 8 strings per bucket, and enough that there are at most about 128 buckets: 2000
    // strings give (2000 + 127) / 128 = 16 per bucket, 125 buckets.
    sst.perBucket =
        static_cast<std::uint16_t>(std::max<std::size_t>(8, (strings.size() + 127) / 128));
    // After the first flush every further record is written with the continuation type.
    std::uint16_t type = 0x00FC;
    Bytes cur;
    // The header counts all cell references, duplicates included, then the distinct strings.
    cur.u32(references);
    cur.u32(platform::checkedUInt32(static_cast<std::int64_t>(strings.size())));
    auto flush = [&] {
        record(sst.records, type, cur.d);
        cur.d.clear();
        type = 0x003C;
    };
    auto room = [&] { return MaxRecordData - cur.d.size(); };
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const QString& s = strings[i];
        // A string header takes 3 bytes; requiring 5 leaves room for it and at least one UTF-16
        // unit, so a header never splits.
        if (room() < 5) flush();
        if (i % sst.perBucket == 0) {
            // Taken after any flush, so it names where the header is really written; the 4 counts
            // the record header ahead of the body.
            const auto inRecord = static_cast<std::uint32_t>(cur.d.size() + 4);
            sst.buckets.push_back(
                {platform::checkedUInt32(streamOffset + sst.records.size() + inRecord),
                 static_cast<std::uint16_t>(inRecord)});
        }
        // The length is in UTF-16 units; option 0x01 marks uncompressed characters.
        cur.u16(platform::checkedUInt16(s.size()));
        cur.u8(0x01);
        qsizetype done = 0;
        while (done < s.size()) {
            // Characters that fit in the room left, two bytes each: 7 bytes of room take 3 units.
            qsizetype n = std::min<qsizetype>(s.size() - done, room() / 2);
            // A split right after a high surrogate moves back one unit, so the pair moves to the
            // next record together.
            if (n < s.size() - done && n > 0 && s.at(done + n - 1).isHighSurrogate()) --n;
            // n is 0 when under 2 bytes remain or when backing off the surrogate emptied it; the
            // loop then only flushes.
            if (n > 0) {
                cur.utf16(s, done, n);
                done += n;
            }
            if (done < s.size()) {
                flush();
                // A continuation record repeats the option byte before the string's remaining
                // characters.
                cur.u8(0x01);
            }
        }
    }
    // The last record is always written, so an empty table still has its 8-byte header.
    flush();
    return sst;
}

// Sheet order: the opening record, the used range, one record per cell with row, column, XF and
// string index, the window record, then an empty closing record.
template <typename Rows>
QByteArray sheetStream(const Rows& rows, bool first, const std::map<QString, std::uint32_t>& index)
{
    QByteArray out;
    record(out, 0x0809, bof(0x0010));
    Bytes dim;
    int firstCol = MaxXlsCols, lastCol = -1;
    for (const auto& [row, cells] : rows) {
        // Rows with no cells never exist, since SetCellValue removes them, so begin and rbegin are
        // always valid.
        firstCol = std::min(firstCol, cells.begin()->first - 1);
        lastCol = std::max(lastCol, cells.rbegin()->first - 1);
    }
    if (rows.empty()) {
        dim.u32(0);
        dim.u32(0);
        dim.u16(0);
        dim.u16(0);
    } else {
        // Zero-based first row and one past the last, then the same for columns: cells in rows 2
        // to 5 and columns 1 to 3 give 1, 5, 0, 3.
        dim.u32(static_cast<std::uint32_t>(rows.begin()->first - 1));
        dim.u32(static_cast<std::uint32_t>(rows.rbegin()->first));
        dim.u16(static_cast<std::uint16_t>(firstCol));
        dim.u16(static_cast<std::uint16_t>(lastCol + 1));
    }
    dim.u16(0);
    record(out, 0x0200, dim.d);
    for (const auto& [row, cells] : rows) {
        for (const auto& [col, text] : cells) {
            Bytes c;
            c.u16(static_cast<std::uint16_t>(row - 1));
            c.u16(static_cast<std::uint16_t>(col - 1));
            c.u16(XfDefaultCell);
            // Every text was added to the index by XlsBytes; at() throws std::out_of_range for any
            // other.
            c.u32(index.at(text));
            record(out, 0x00FD, c.d);
        }
    }
    Bytes win;
    // Grid, headers, zeros, default grid colour, outline symbols; the first
    // sheet is the selected and shown one.
    win.u16(first ? 0x06B6 : 0x00B6);
    win.u16(0);
    win.u16(0);
    win.u16(0x40);
    win.u16(0);
    win.u16(0);
    win.u16(0);
    win.u16(0);
    win.u16(0);
    record(out, 0x023E, win.d);
    record(out, 0x000A, {});
    return out;
}

// Compound file, version 3 with 512-byte sectors. The workbook stream is
// padded to the mini-stream cut-off so it lives in regular sectors and the
// file needs no mini stream.
QByteArray compoundFile(QByteArray stream)
{
    constexpr std::uint32_t FreeSect = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSect = 0xFFFFFFFD,
                            DifSect = 0xFFFFFFFC;
    const qsizetype streamSize = stream.size();
    // The stream's own size is kept in streamSize; padding only fills sectors.
    if (stream.size() < 4096) stream.append(QByteArray(4096 - stream.size(), '\0'));
    if (stream.size() % 512) stream.append(QByteArray(512 - stream.size() % 512, '\0'));
    const std::int64_t dataSectors = stream.size() / 512;
    // FAT and DIFAT sectors count themselves, so grow them until they fit.
    std::int64_t fat = 1, difat = 0;
    // Each FAT sector maps 128 sectors, the header holds 109 FAT sector numbers, and each DIFAT
    // sector holds 127 more plus a link. 20000 data sectors settle at 158 FAT sectors and 1 DIFAT
    // sector after three rounds.
    for (;;) {
        const std::int64_t total = dataSectors + 1 + fat + difat;
        const std::int64_t needFat = (total + 127) / 128;
        const std::int64_t needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fat && needDifat == difat) break;
        fat = std::max(fat, needFat);
        difat = std::max(difat, needDifat);
    }
    // Sector layout after the header: data sectors from 0, then one directory sector, then the FAT
    // sectors, then any DIFAT sectors.
    const auto dirSector = platform::checkedUInt32(dataSectors);
    const std::int64_t fatStart = dataSectors + 1;
    const std::int64_t difatStart = fatStart + fat;

    std::vector<std::uint32_t> table(static_cast<std::size_t>(fat * 128), FreeSect);
    // The workbook stream is one chain of consecutive sectors, its last ending the chain.
    for (std::int64_t i = 0; i < dataSectors; ++i)
        table[static_cast<std::size_t>(i)] =
            i + 1 < dataSectors ? static_cast<std::uint32_t>(i + 1) : EndOfChain;
    table[dirSector] = EndOfChain;
    for (std::int64_t i = 0; i < fat; ++i) table[static_cast<std::size_t>(fatStart + i)] = FatSect;
    for (std::int64_t i = 0; i < difat; ++i)
        table[static_cast<std::size_t>(difatStart + i)] = DifSect;

    // 76 bytes of header fields and 109 FAT sector numbers fill exactly 512 bytes.
    Bytes h;
    h.d += QByteArray::fromHex("D0CF11E0A1B11AE1");
    h.zeros(16);
    h.u16(0x003E);
    h.u16(0x0003);
    h.u16(0xFFFE);
    h.u16(9);
    h.u16(6);
    h.zeros(6);
    h.u32(0);
    h.u32(platform::checkedUInt32(fat));
    h.u32(dirSector);
    h.u32(0);
    h.u32(4096);
    h.u32(EndOfChain);
    h.u32(0);
    // First DIFAT sector and how many there are; with none, the chain ends at once.
    h.u32(difat ? platform::checkedUInt32(difatStart) : EndOfChain);
    h.u32(platform::checkedUInt32(difat));
    // Slots past the FAT sector count stay free.
    for (std::int64_t i = 0; i < 109; ++i)
        h.u32(i < fat ? platform::checkedUInt32(fatStart + i) : FreeSect);

    Bytes dir;
    // Each entry is 128 bytes. The name length counts the terminating null in bytes: "Workbook"
    // gives 18. Names longer than 31 characters would overrun the 64-byte field.
    auto entry = [&dir](const QString& name, std::uint8_t type, std::uint32_t child,
                        std::uint32_t start, std::uint32_t size) {
        const qsizetype at = dir.d.size();
        dir.utf16(name, 0, name.size());
        dir.zeros(64 - (dir.d.size() - at));
        dir.u16(static_cast<std::uint16_t>(name.isEmpty() ? 0 : (name.size() + 1) * 2));
        dir.u8(type);
        dir.u8(type ? 1 : 0);  // black
        dir.u32(0xFFFFFFFF);
        dir.u32(0xFFFFFFFF);
        dir.u32(child);
        dir.zeros(16 + 4 + 16);
        dir.u32(start);
        dir.u32(size);
        dir.u32(0);
    };
    // The root holds no stream; its child is entry 1, the workbook stream starting at sector 0.
    entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 0,
          platform::checkedUInt32(std::max<qsizetype>(streamSize, 4096)));
    // Two empty entries fill the directory sector to 512 bytes.
    entry(QString(), 0, 0xFFFFFFFF, 0, 0);
    entry(QString(), 0, 0xFFFFFFFF, 0, 0);

    // Parts follow the sector numbering: header, data, directory, FAT, then DIFAT; the FAT table
    // is exactly fat sectors long.
    QByteArray out = h.d + stream + dir.d;
    Bytes fatBytes;
    for (std::uint32_t v : table) fatBytes.u32(v);
    out += fatBytes.d;
    Bytes dif;
    for (std::int64_t i = 0; i < difat; ++i) {
        for (std::int64_t k = 0; k < 127; ++k) {
            const std::int64_t fatIndex = 109 + i * 127 + k;
            // This DIFAT sector continues the FAT list after the 109 held in the header.
            dif.u32(fatIndex < fat ? platform::checkedUInt32(fatStart + fatIndex) : FreeSect);
        }
        dif.u32(i + 1 < difat ? platform::checkedUInt32(difatStart + i + 1) : EndOfChain);
    }
    out += dif.d;
    return out;
}

}  // namespace

void TWorkbook::NewFile(int sheets)
{
    // Replaces every sheet with an empty one; a count below 1 gives one sheet.
    FSheets.assign(static_cast<std::size_t>(std::max(1, sheets)), Rows());
}

void TWorkbook::SetCellValue(int row, int col, const QString& text)
{
    // Row and column are one-based and bounded by the larger format's limits.
    if (row < 1 || row > MaxXlsxRows || col < 1 || col > MaxXlsxCols)
        throw Error(QStringLiteral("Cell %1,%2 is outside the sheet").arg(row).arg(col));
    if (text.size() > MaxCellText)
        throw Error(QStringLiteral("A cell holds at most %1 characters").arg(MaxCellText));
    Rows& rows = FSheets.front();
    // Empty text removes the cell, and the row too once it has no cells left, so no stored row is
    // ever empty.
    if (text.isEmpty()) {
        auto it = rows.find(row);
        if (it == rows.end()) return;
        it->second.erase(col);
        if (it->second.empty()) rows.erase(it);
        return;
    }
    // Sets new text or replaces what the cell held.
    rows[row][col] = text;
}

QString TWorkbook::CellValue(int row, int col) const
{
    const Rows& rows = FSheets.front();
    auto it = rows.find(row);
    // A missing cell reads as an empty string, the same as text never set.
    if (it == rows.end()) return QString();
    auto c = it->second.find(col);
    return c == it->second.end() ? QString() : c->second;
}

QByteArray TWorkbook::XlsxBytes() const
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TZipArchive zip;
        zip.CreateArchive(&buffer);
        addPart(zip, QStringLiteral("[Content_Types].xml"), contentTypes(FSheets.size()));
        addPart(zip, QStringLiteral("_rels/.rels"), packageRels());
        addPart(zip, QStringLiteral("xl/workbook.xml"), workbookXml(FSheets.size()));
        addPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels(FSheets.size()));
        for (std::size_t i = 0; i < FSheets.size(); ++i)
            addPart(zip, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                    sheetXml(FSheets[i]));
        zip.Close();
    }
    return buffer.data();
}

QByteArray TWorkbook::XlsBytes() const
{
    // Distinct texts in first-seen order, each with its index; cells "a", "b", "a" give strings a
    // and b, indexes 0 and 1, and 3 references.
    std::vector<QString> strings;
    std::map<QString, std::uint32_t> index;
    std::uint32_t references = 0;
    for (const Rows& rows : FSheets) {
        for (const auto& [row, cells] : rows) {
            if (row > MaxXlsRows)
                throw Error(QStringLiteral("This file type holds at most %1 rows").arg(MaxXlsRows));
            for (const auto& [col, text] : cells) {
                if (col > MaxXlsCols)
                    throw Error(
                        QStringLiteral("This file type holds at most %1 columns").arg(MaxXlsCols));
                ++references;
                if (index.emplace(text, static_cast<std::uint32_t>(strings.size())).second)
                    strings.push_back(text);
            }
        }
    }

    QByteArray globals;
    // Globals order: opening record, code page, window, fonts, XFs, style, one record per sheet,
    // the string table, its bucket table, then the closing record.
    record(globals, 0x0809, bof(0x0005));
    Bytes cp;
    cp.u16(1200);  // strings are UTF-16
    record(globals, 0x0042, cp.d);
    Bytes win;
    win.u16(0);
    win.u16(0);
    win.u16(0x3000);
    win.u16(0x1E00);
    win.u16(0x0038);  // scroll bars and sheet tabs shown
    win.u16(0);
    win.u16(0);
    win.u16(1);
    win.u16(0x0258);
    record(globals, 0x003D, win.d);
    // Font index 4 is never used in this format; default styles expect 0 to 3.
    for (int i = 0; i < 4; ++i) record(globals, 0x0031, font());
    for (int i = 0; i < 15; ++i) record(globals, 0x00E0, xf(true));
    record(globals, 0x00E0, xf(false));
    Bytes style;
    style.u16(0x8000);  // built-in style on XF 0
    style.u8(0);        // "Normal"
    style.u8(0xFF);
    record(globals, 0x0293, style.d);
    std::vector<qsizetype> sheetOffsetAt;
    for (std::size_t i = 0; i < FSheets.size(); ++i) {
        Bytes bs;
        bs.u32(0);  // set below, once the sheet's position is known
        bs.u8(0);   // visible
        bs.u8(0);   // worksheet
        bs.d += shortName(sheetName(i));
        // The offset field sits just after the 4-byte record header.
        sheetOffsetAt.push_back(globals.size() + 4);
        record(globals, 0x0085, bs.d);
    }
    // The globals start the stream, so their size so far is where the string table begins, and the
    // bucket offsets come out absolute.
    const Sst sst = buildSst(strings, references, platform::checkedUInt32(globals.size()));
    globals += sst.records;
    Bytes ext;
    // The bucket count per entry, then 8 bytes per bucket: stream offset, offset within its
    // record, and a zero.
    ext.u16(sst.perBucket);
    for (const Sst::Bucket& b : sst.buckets) {
        ext.u32(b.streamOffset);
        ext.u16(b.recordOffset);
        ext.u16(0);
    }
    record(globals, 0x00FF, ext.d);
    record(globals, 0x000A, {});

    QByteArray stream = globals;
    for (std::size_t i = 0; i < FSheets.size(); ++i) {
        // Each sheet's offset is the stream size before it: the second sheet's is the globals size
        // plus the first sheet's bytes.
        put32(stream, sheetOffsetAt[i], platform::checkedUInt32(stream.size()));
        stream += sheetStream(FSheets[i], i == 0, index);
    }
    return compoundFile(stream);
}

void TWorkbook::Save(const QString& fileName) const
{
    // Only a suffix of "xls" in any letter case, such as "Out.XLS", writes the older format; any
    // other name, suffix-less ones included, writes xlsx.
    const bool xls =
        QFileInfo(fileName).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
    // The bytes are built before the write starts, so any Error thrown while building comes before
    // the file is touched.
    platform::writeFileAtomically(fileName, xls ? XlsBytes() : XlsxBytes());
}

}  // namespace ledgrove
