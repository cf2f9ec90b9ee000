/*
 * Checks TWorkbook by building cells with NewFile and SetCellValue, saving them and reading the
 * file back with the Python readers from spreadsheet_reader.h, so a pass means a separate reader
 * accepts the file. Most tests loop over the formats table and save the same content once as .xlsx
 * and once as .xls; the .xls tests also look at the compound-file header and the raw record
 * stream. Each file goes into workbookDir under a fixed name, so a later save replaces an earlier
 * one. Bad coordinates, overlong texts, grids too large for a format and unwritable paths are
 * expected to throw Error.
 */
#include "app/main/workbook.h"

#include <QDir>
#include <QFile>

#include "app/csv/spreadsheet_reader.h"
#include "platform/error.h"
#include "support/test_env.h"

namespace ledgrove::test {
namespace {

// Builds scratchDir()/workbook and creates it. mkpath also succeeds when the folder already
// exists, so every test can call this before each save.
QString workbookDir()
{
    const QString dir = scratchDir() + QStringLiteral("/workbook");
    QDir().mkpath(dir);
    return dir;
}

struct Format {
    const char* extension;
    bool xls;
};
// Drives the two-format loops. The xls flag picks the reader in readSpreadsheet and turns on the
// format-specific checks.
const Format formats[] = {{".xlsx", false}, {".xls", true}};

// Assembles a little-endian unsigned 32-bit value from the highest byte down. For example, bytes
// 01 02 00 00 give 0x201, which is 513. The caller must supply at least at+4 bytes.
quint32 le32(const QByteArray& d, qsizetype at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<quint8>(d.at(at + i));
    return v;
}

TEST(WorkbookTest, CellTextsReadBackUnchangedInBothFormats)
{
    struct Case {
        const char* what;
        QString text;
        QString xlsxText;  // when the XML format must differ
    };
    const Case cases[] = {
        {"plain", QStringLiteral("Grocer"), {}},
        {"quotes", QStringLiteral("say \"hi\" and 'bye'"), {}},
        {"markup", QStringLiteral("<b>a & b</b> ]]> &amp;"), {}},
        {"line breaks", QStringLiteral("one\ntwo\r\nthree\rfour\tfive"), {}},
        {"edge blanks", QStringLiteral("  padded  "), {}},
        {"non-Latin", QString::fromUtf16(u"Łódź Київ 東京 \u20AC \U0001F600"), {}},
        {"255 and more", QString(300, QLatin1Char('x')) + QStringLiteral("end"), {}},
        {"escape look-alike", QStringLiteral("_x0041_ and _x00zz_"), {}},
        {"control characters", QString::fromUtf16(u"a\u0001b\u001Fc\uFFFEd"),
         QStringLiteral("abcd")},
        {"digits stay text", QStringLiteral("000123456789012"), {}},
    };
    // row % 4 cycles B, Z, AA, A. Row 1 lands in B, row 3 in AA and row 4 in A, so one-letter and
    // two-letter column names both get written.
    const int columns[] = {1, 2, 26, 27};  // A, B, Z, AA

    for (const Format& f : formats) {
        SCOPED_TRACE(f.extension);
        TWorkbook book;
        book.NewFile(1);
        int row = 1;
        for (const Case& c : cases) {
            book.SetCellValue(row, columns[row % 4], c.text);
            ++row;
        }
        // An empty text leaves no cell; overwriting keeps the last text.
        book.SetCellValue(row, 1, QStringLiteral("gone"));
        book.SetCellValue(row, 1, QString());
        // Row 12, column C is written twice and only the second text may survive.
        book.SetCellValue(row + 1, 3, QStringLiteral("first"));
        book.SetCellValue(row + 1, 3, QStringLiteral("second"));

        const QString path = workbookDir() + QStringLiteral("/cells") + f.extension;
        book.Save(path);
        const SheetContents sheet = readSpreadsheet(path, f.xls);
        ASSERT_TRUE(sheet.ok);
        EXPECT_EQ(sheet.sheetNames, QStringList{QStringLiteral("Sheet1")});
        row = 1;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Only the control-character case has an .xlsx-specific text, and there the characters
            // are expected to be dropped. The .xls file must still hold them unchanged.
            const QString expected = !f.xls && !c.xlsxText.isNull() ? c.xlsxText : c.text;
            EXPECT_EQ(sheet.at(row, columns[row % 4]), expected);
            ++row;
        }
        EXPECT_EQ(sheet.at(row + 1, 3), QStringLiteral("second"));
        // Ten case cells plus the "second" cell make 11. A cell kept for the emptied row 11 would
        // make 12.
        EXPECT_EQ(sheet.cells.size(), std::size(cases) + 1) << "no empty-text cell";
    }
}

// Enough distinct text to spread the string table over many records (with
// strings split between them) and the file over more sectors than the
// header alone can list.
TEST(WorkbookTest, LargeTablesSplitIntoContinuationRecordsAndSectors)
{
    TWorkbook book;
    book.NewFile(1);
    std::map<std::pair<int, int>, QString> expected;
    // 40 rows by 27 columns gives 1080 varied cells. Every third row carries thousands of 'ä', for
    // example 4022 at row 3, column 1, to force long strings across record boundaries.
    for (int r = 1; r <= 40; ++r) {
        for (int c = 1; c <= 27; ++c) {
            // Long cells of odd sizes land on every split position; the
            // smiley's surrogate pair must never be cut apart.
            QString text = QStringLiteral("r%1c%2 ").arg(r).arg(c);
            text += (r % 3 == 0) ? QString(4000 + r * 7 + c, QChar(u'ä'))
                                 : QString(40 + c, QLatin1Char('z'));
            // Odd columns get a character outside the BMP, so a surrogate pair sits at many
            // different offsets.
            if (c % 2) text += QString::fromUtf16(u"\U0001F600");
            // The trailing run is r*13 % 1000 characters long, for example 520 at row 40, which
            // varies where each string ends.
            text += QString(r * 13 % 1000, QChar(u'Ж'));
            expected[{r, c}] = text;
            book.SetCellValue(r, c, text);
        }
    }
    // Rows 41 to 260 add 660 more cells, each with 12000 identical letters and its row number.
    // This makes the file large enough that the .xls FAT needs more sectors than the header can
    // list.
    for (int r = 41; r <= 260; ++r)
        for (int c = 1; c <= 3; ++c) {
            const QString text = QString(12000, QChar(u'a' + c)) + QString::number(r);
            expected[{r, c}] = text;
            book.SetCellValue(r, c, text);
        }

    for (const Format& f : formats) {
        SCOPED_TRACE(f.extension);
        const QString path = workbookDir() + QStringLiteral("/large") + f.extension;
        book.Save(path);
        if (f.xls) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray header = file.read(512);
            // Offset 44 of the compound-file header holds the FAT sector count, and the header
            // itself lists at most 109 of them. Offset 72 counts the extra DIFAT sectors that list
            // the rest.
            EXPECT_GT(le32(header, 44), 109u) << "more FAT sectors than the header lists";
            EXPECT_GT(le32(header, 72), 0u) << "so a DIFAT sector is used";
        }
        const SheetContents sheet = readSpreadsheet(path, f.xls);
        ASSERT_TRUE(sheet.ok);
        // The counts are compared first so that a missing or extra cell stops the test before the
        // per-cell loop.
        ASSERT_EQ(sheet.cells.size(), expected.size());
        int mismatches = 0;
        // Every mismatch is counted, but only the first three are reported, which keeps the output
        // short when a whole table is wrong.
        for (const auto& [at, text] : expected)
            if (sheet.at(at.first, at.second) != text && ++mismatches <= 3)
                ADD_FAILURE() << "cell " << at.first << "," << at.second;
        EXPECT_EQ(mismatches, 0);
    }
}

// The first string record holds 4106 UTF-16 units of a lone first string; a
// pair around that point must move to the next record whole.
TEST(WorkbookTest, SurrogatePairsStayWholeAcrossRecords)
{
    const QString smiley = QString::fromUtf16(u"\U0001F600");
    // The first record holds units 0 to 4105. At 4104 the pair fits, at 4105 it straddles the
    // boundary and must move whole, and at 4106 and 4107 it starts in the next record.
    for (int before = 4103; before <= 4107; ++before) {
        SCOPED_TRACE(before);
        TWorkbook book;
        const QString text = QString(before, QLatin1Char('a')) + smiley + QStringLiteral("b");
        book.SetCellValue(1, 1, text);
        const QString path = workbookDir() + QStringLiteral("/pair.xls");
        book.Save(path);
        const SheetContents sheet = readSpreadsheet(path, true);
        ASSERT_TRUE(sheet.ok);
        EXPECT_EQ(sheet.at(1, 1), text);
    }
}

// Readers find strings through the table's bucket index and walk the
// records in order: every record stays within the size limit, every bucket
// points at the start of its string, and the reference count matches the
// cells. Checked on the stream as the compound-file reader extracts it.
TEST(WorkbookTest, StringTableIndexAndRecordLimits)
{
    TWorkbook book;
    // 300 rows by 4 columns gives 1200 cells. Column 4 repeats "same", so the table holds 901
    // distinct strings but 1200 references; the script's check on the total count depends on that
    // difference.
    for (int r = 1; r <= 300; ++r)
        for (int c = 1; c <= 4; ++c)
            book.SetCellValue(
                r, c,
                c == 4 ? QStringLiteral("same")
                       : QString(r * 11 % 3000 + c, QChar(u'q' + c)) + QString::number(r));
    const QString path = workbookDir() + QStringLiteral("/index.xls");
    book.Save(path);

    // The script takes the Workbook stream through xlrd's compound-document reader and splits it
    // into length-prefixed records, each limited to 8224 bytes. It walks the string table and its
    // continuation records, noting each string's stream offset and in-record offset plus 4. A
    // string that runs into a new record resumes after that record's own flags byte. It then
    // checks that each index bucket points at every dsst-th string start, that the bucket count is
    // right, that the total matches the number of string-cell records, and that at least three
    // continuation records exist.
    const char* const script = R"(
import struct, sys, xlrd.compdoc
data = open(sys.argv[1], 'rb').read()
s = xlrd.compdoc.CompDoc(data, logfile=sys.stderr).get_named_stream('Workbook')
recs, pos = [], 0
while pos + 4 <= len(s):
    t, n = struct.unpack_from('<HH', s, pos)
    if t == 0 and n == 0:
        break  # padding after the last sheet
    assert n <= 8224, 'record %x of %d bytes' % (t, n)
    recs.append((t, pos + 4, s[pos + 4:pos + 4 + n]))
    pos += 4 + n
i = [k for k, r in enumerate(recs) if r[0] == 0xFC][0]
parts = [recs[i]]
while recs[i + len(parts)][0] == 0x3C:
    parts.append(recs[i + len(parts)])
total, unique = struct.unpack_from('<II', parts[0][2], 0)
starts, k, p = [], 0, 8
for _ in range(unique):
    if p >= len(parts[k][2]):
        k, p = k + 1, 0
    starts.append((parts[k][1] + p, p + 4))
    cch, flags = struct.unpack_from('<HB', parts[k][2], p)
    p += 3
    while True:
        w = 2 if flags & 1 else 1
        take = min(cch, (len(parts[k][2]) - p) // w)
        cch -= take
        p += take * w
        if not cch:
            break
        k, p = k + 1, 1
        flags = parts[k][2][0]
ext = [r for r in recs if r[0] == 0xFF][0][2]
dsst = struct.unpack_from('<H', ext, 0)[0]
buckets = [struct.unpack_from('<IH', ext, 2 + 8 * b) for b in range((len(ext) - 2) // 8)]
assert len(buckets) == (unique + dsst - 1) // dsst, 'bucket count'
for b, (ib, cb) in enumerate(buckets):
    assert (ib, cb) == starts[b * dsst], 'bucket %d: %r != %r' % (b, (ib, cb), starts[b * dsst])
cells = sum(1 for r in recs if r[0] == 0xFD)
assert total == cells, 'references %d, cells %d' % (total, cells)
assert len(parts) > 3
)";
    EXPECT_TRUE(runPythonCheck(QString::fromLatin1(script), {path}));
}

TEST(WorkbookTest, EmptyWorkbookAndSeveralSheets)
{
    for (const Format& f : formats) {
        SCOPED_TRACE(f.extension);
        TWorkbook book;
        // Three sheets with no cells must still read back as Sheet1 to Sheet3, with the first
        // sheet empty.
        book.NewFile(3);
        const QString path = workbookDir() + QStringLiteral("/empty") + f.extension;
        book.Save(path);
        const SheetContents sheet = readSpreadsheet(path, f.xls);
        ASSERT_TRUE(sheet.ok);
        EXPECT_EQ(sheet.sheetNames, (QStringList{"Sheet1", "Sheet2", "Sheet3"}));
        EXPECT_TRUE(sheet.cells.empty());
    }
}

TEST(WorkbookTest, LimitsAndFailedSavesRaiseErrors)
{
    TWorkbook book;
    // Rows and columns count from 1, so 0 is rejected at once.
    EXPECT_THROW(book.SetCellValue(0, 1, QStringLiteral("x")), Error);
    EXPECT_THROW(book.SetCellValue(1, 0, QStringLiteral("x")), Error);
    // 32767 UTF-16 units is the largest text a cell accepts.
    EXPECT_THROW(book.SetCellValue(1, 1, QString(32768, QLatin1Char('x'))), Error);
    EXPECT_NO_THROW(book.SetCellValue(1, 1, QString(32767, QLatin1Char('x'))));

    // The older format has 65536 rows and 256 columns; the newer one more.
    const QString dir = workbookDir();
    // The row is accepted when set. The .xls save then fails because of the 65536-row limit, while
    // .xlsx accepts the same book.
    book.SetCellValue(65537, 1, QStringLiteral("deep"));
    EXPECT_THROW(book.Save(dir + QStringLiteral("/deep.xls")), Error);
    EXPECT_NO_THROW(book.Save(dir + QStringLiteral("/deep.xlsx")));
    book.NewFile(1);
    // Column 257 is one past the 256 columns of .xls.
    book.SetCellValue(1, 257, QStringLiteral("wide"));
    EXPECT_THROW(book.Save(dir + QStringLiteral("/wide.xls")), Error);
    // A failed save leaves no file at the target path.
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/wide.xls")));

    EXPECT_THROW(book.Save(dir + QStringLiteral("/no/such/folder/x.xlsx")), Error);

    // A save replaces the old file whole and leaves no temporary file behind.
    const QString target = dir + QStringLiteral("/replaced.xlsx");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write(QByteArray(100000, 'o'));
    }
    // The target already exists and holds 100000 'o' bytes. An unchanged file listing shows that
    // the save left no temporary file beside it.
    const QStringList before = QDir(dir).entryList(QDir::Files);
    book.NewFile(1);
    book.SetCellValue(2, 2, QStringLiteral("new"));
    book.Save(target);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), before);
    // The readers' ZIP integrity check passing here shows that none of the old bytes remain in the
    // file.
    const SheetContents sheet = readSpreadsheet(target, false);
    ASSERT_TRUE(sheet.ok);
    EXPECT_EQ(sheet.at(2, 2), QStringLiteral("new"));
}

TEST(WorkbookTest, ExtensionChoosesTheFormat)
{
    TWorkbook book;
    book.SetCellValue(1, 1, QStringLiteral("x"));
    const QString dir = workbookDir();
    struct Case {
        const char* name;
        QByteArray magic;
    };
    // Only ".xls", in any letter case, gives the compound-file signature. Any other extension,
    // including an unknown one or none at all, gives the ZIP local-file signature of .xlsx.
    const Case cases[] = {{"/a.xls", QByteArray::fromHex("D0CF11E0A1B11AE1")},
                          {"/b.XLS", QByteArray::fromHex("D0CF11E0A1B11AE1")},
                          {"/c.xlsx", "PK\x03\x04"},
                          {"/d.sheet", "PK\x03\x04"},
                          {"/e", "PK\x03\x04"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QLatin1String(c.name);
        book.Save(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.read(c.magic.size()), c.magic);
    }
}

}  // namespace
}  // namespace ledgrove::test
