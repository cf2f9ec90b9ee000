/*
 * Builds TrueType test data byte by byte: big-endian put/get helpers and wordSum feed simpleGlyph,
 * compositeGlyph, nameTable and cmapTable, which synthFont gathers into a FontBuilder whose
 * build() lays out the directory and checksums. findTable and tableTags read a built or loaded
 * file back independently of the code under test, and makeCollection wraps plain fonts into a
 * collection. installedFace fetches real faces through the platform layer, and freeTypeFace and
 * nestedComposite use FreeType as a second reader to compare against.
 */
#include "ttf_test_fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include "platform/error.h"
#include "platform/fonts.h"

namespace ledgrove::ttftest {

// Writes high byte first and grows the buffer when needed, so appending at b.size() just extends
// it.
void putU16(QByteArray& b, qint64 at, std::uint16_t v)
{
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}

void putU32(QByteArray& b, qint64 at, std::uint32_t v)
{
    putU16(b, at, std::uint16_t(v >> 16));
    putU16(b, at + 2, std::uint16_t(v));
}

std::uint16_t getU16(const QByteArray& b, qint64 at)
{
    // The uint8_t casts stop a negative char from sign-extending into the high bits.
    return std::uint16_t((std::uint8_t(b.at(at)) << 8) | std::uint8_t(b.at(at + 1)));
}

std::uint32_t getU32(const QByteArray& b, qint64 at)
{
    return (std::uint32_t(getU16(b, at)) << 16) | getU16(b, at + 2);
}

std::uint32_t wordSum(const QByteArray& b, qint64 from, qint64 length)
{
    QByteArray part = b.mid(from, length);
    // Pads a copy to whole words: 5 bytes get 3 zeros, 8 bytes get none; the unsigned sum wraps
    // modulo 2^32.
    part.append(QByteArray((4 - part.size() % 4) % 4, '\0'));
    std::uint32_t sum = 0;
    for (qint64 i = 0; i < part.size(); i += 4) sum += getU32(part, i);
    return sum;
}

// Layout: 10-byte header, the end point 2 giving three points, zero instruction length, three flag
// bytes, three x and three y deltas, and one pad byte, for 30 bytes in all.
QByteArray simpleGlyph(int size)
{
    QByteArray g;
    putU16(g, 0, 1);  // one contour
    putU16(g, 2, 0);
    putU16(g, 4, 0);
    putU16(g, 6, std::uint16_t(size));
    putU16(g, 8, std::uint16_t(size));
    putU16(g, 10, 2);     // last point of the contour
    putU16(g, 12, 0);     // no instructions
    g.append(3, '\x01');  // on-curve points, coordinates as words
    const int dx[] = {0, size, -size / 2}, dy[] = {0, 0, size};
    for (int v : dx) putU16(g, g.size(), std::uint16_t(v));
    for (int v : dy) putU16(g, g.size(), std::uint16_t(v));
    g.append('\0');  // even length for the short loca format
    return g;
}

QByteArray compositeGlyph(const std::vector<Component>& components)
{
    QByteArray g;
    // The bounding box of four words stays zero; only the component records matter to the readers.
    putU16(g, 0, 0xFFFF);  // numberOfContours -1
    for (int i = 1; i <= 4; ++i) putU16(g, 2 * i, 0);
    for (size_t i = 0; i < components.size(); ++i) {
        const Component& c = components[i];
        std::uint16_t flags = 0x0002 | c.transform;  // arguments are offsets
        if (c.wordArgs) flags |= 0x0001;
        // 0x0020 marks that another component follows, so the last record leaves it clear.
        if (i + 1 < components.size()) flags |= 0x0020;
        putU16(g, g.size(), flags);
        putU16(g, g.size(), c.glyph);
        g.append(c.wordArgs ? 4 : 2, '\0');
        // Each scale entry is a 2-byte F2Dot14: one for 0x0008, two for 0x0040 and four for
        // 0x0080.
        const int transformBytes = c.transform == 0x0008   ? 2
                                   : c.transform == 0x0040 ? 4
                                   : c.transform == 0x0080 ? 8
                                                           : 0;
        for (int k = 0; k < transformBytes; k += 2) putU16(g, g.size(), 0x4000);  // 1.0
    }
    // Keeps the length even so format 0 loca can store offset / 2; {{5}, {2}} gives 10 + 2 * 8 =
    // 26 bytes.
    if (g.size() % 2) g.append('\0');
    return g;
}

QByteArray FontBuilder::build() const
{
    const int n = int(tables.size());
    // For 12 tables: pow2 8 and log2 3, so searchRange 128, entrySelector 3 and rangeShift 192 -
    // 128 = 64.
    int pow2 = 1, log2 = 0;
    while (pow2 * 2 <= n) pow2 *= 2, ++log2;
    QByteArray out;
    putU32(out, 0, 0x00010000);
    putU16(out, 4, std::uint16_t(n));
    putU16(out, 6, std::uint16_t(16 * pow2));
    putU16(out, 8, std::uint16_t(log2));
    putU16(out, 10, std::uint16_t(16 * n - 16 * pow2));
    qint64 at = 12 + 16 * n;
    out.resize(at);
    qint64 record = 12;
    qint64 headAt = -1;
    // std::map yields tags in byte order, so uppercase "OS/2" precedes lowercase tags; each table
    // starts 4-aligned because the directory size 12 + 16n and every padded table are multiples of
    // 4.
    for (const auto& [tag, bytes] : tables) {
        out.append(bytes);
        out.append(QByteArray((4 - bytes.size() % 4) % 4, '\0'));
        out.replace(record, 4, tag);
        // The record stores the unpadded length, while the checksum equals that of the zero-padded
        // bytes.
        putU32(out, record + 4, wordSum(bytes, 0, bytes.size()));
        putU32(out, record + 8, std::uint32_t(at));
        putU32(out, record + 12, std::uint32_t(bytes.size()));
        if (tag == "head") headAt = at;
        record += 16;
        at = out.size();
    }
    // The whole-file sum is taken while head's checkSumAdjustment still holds what the caller put
    // there, zero in synthFont, so the head record's checksum above was also computed with it
    // zero.
    if (headAt >= 0) putU32(out, headAt + 8, 0xB1B0AFBAu - wordSum(out, 0, out.size()));
    return out;
}

namespace {

QByteArray utf16be(const QString& s)
{
    QByteArray b;
    // Each UTF-16 code unit becomes two big-endian bytes, which name records of platform 3 hold.
    for (QChar c : s) putU16(b, b.size(), c.unicode());
    return b;
}

QByteArray nameTable(const QString& fullName)
{
    struct Rec {
        std::uint16_t platform, encoding, language, id;
        QByteArray text;
    };
    const Rec recs[] = {
        {1, 0, 0, 4, "Mac Full Name"},  // skipped: not a Unicode record
        {3, 1, 0x409, 1, utf16be(QStringLiteral("Synth"))},
        {3, 1, 0x409, 3, utf16be(QStringLiteral("Synth:Unique"))},
        {3, 1, 0x409, 4, utf16be(fullName)},
    };
    const int count = int(std::size(recs));
    QByteArray t, storage;
    putU16(t, 0, 0);
    putU16(t, 2, std::uint16_t(count));
    // String storage begins after the 6-byte header and the 12-byte records: 6 + 12 * 4 = 54.
    putU16(t, 4, std::uint16_t(6 + 12 * count));
    for (const Rec& r : recs) {
        const qint64 at = t.size();
        putU16(t, at, r.platform);
        putU16(t, at + 2, r.encoding);
        putU16(t, at + 4, r.language);
        putU16(t, at + 6, r.id);
        putU16(t, at + 8, std::uint16_t(r.text.size()));
        // Offsets count from the start of storage, so each record points just past the previous
        // text.
        putU16(t, at + 10, std::uint16_t(storage.size()));
        storage.append(r.text);
    }
    return t + storage;
}

QByteArray cmapTable()
{
    struct Seg {
        std::uint16_t start, end;
        std::int16_t delta;
        bool viaArray;
    };
    // Segments are in increasing end code, with the final 0xFFFF segment that format 4 lookups
    // stop on.
    const Seg segs[] = {
        {0x20, 0x20, std::int16_t(1 - 0x20), false},
        {0x41, 0x5A, -29, false},
        {0x61, 0x63, 0, true},
        {0xFFFF, 0xFFFF, 1, false},
    };
    const int n = int(std::size(segs));
    const std::uint16_t glyphIds[] = {2, 3, 0};
    QByteArray sub;
    putU16(sub, 0, 4);
    putU16(sub, 4, 0);
    // segCountX2: 8 for the four segments.
    putU16(sub, 6, std::uint16_t(2 * n));
    putU16(sub, 8, 4);
    putU16(sub, 10, 1);
    putU16(sub, 12, 0);
    for (const Seg& s : segs) putU16(sub, sub.size(), s.end);
    putU16(sub, sub.size(), 0);
    for (const Seg& s : segs) putU16(sub, sub.size(), s.start);
    for (const Seg& s : segs) putU16(sub, sub.size(), std::uint16_t(s.delta));
    // From entry i, 2 * (n - i) bytes reach the start of the glyph id array: for the a..c segment
    // (i = 2) that is 4 bytes, so 0x61, 0x62 and 0x63 read 2, 3 and 0.
    for (int i = 0; i < n; ++i)  // the array follows the idRangeOffset entries
        putU16(sub, sub.size(), segs[i].viaArray ? std::uint16_t(2 * (n - i)) : 0);
    for (std::uint16_t g : glyphIds) putU16(sub, sub.size(), g);
    // The subtable length is only known once all arrays are written.
    putU16(sub, 2, std::uint16_t(sub.size()));
    QByteArray t;
    putU16(t, 0, 0);
    putU16(t, 2, 1);
    putU16(t, 4, 3);
    putU16(t, 6, 1);
    // One encoding record (3,1) whose subtable starts at 12, right after the 4-byte header and the
    // 8-byte record.
    putU32(t, 8, 12);
    return t + sub;
}

}  // namespace

FontBuilder synthFont(const SynthOptions& options)
{
    const int locaFormat = options.locaFormat;
    std::vector<QByteArray> glyphs(kSynthGlyphs);
    std::vector<std::uint16_t> advances(kSynthGlyphs, 1000);
    // Glyph i is a triangle of size 100 + i, so the glyph lengths differ only where glyphs are
    // replaced below.
    for (int i = 0; i < kSynthGlyphs; ++i) glyphs[i] = simpleGlyph(100 + i);
    glyphs[1].clear();
    advances[1] = 512;
    advances[2] = 2048;
    glyphs[3] = compositeGlyph({{5}, {2}});
    advances[3] = 1100;
    glyphs[4] = compositeGlyph({{3}});
    advances[4] = 1100;
    advances[5] = 700;
    // Replacements are applied after the defaults; their ids must be below kSynthGlyphs.
    for (const auto& [id, data] : options.glyphs) glyphs[id] = data;

    FontBuilder b;
    QByteArray head(54, '\0');
    putU32(head, 0, 0x00010000);
    putU32(head, 12, 0x5F0F3CF5);
    putU16(head, 18, 2048);
    putU16(head, 40, 200);  // xMax
    putU16(head, 42, 200);  // yMax
    // Offset 48 is fontDirectionHint and 50 indexToLocFormat; checkSumAdjustment at 8 stays zero
    // for build().
    putU16(head, 48, 2);
    putU16(head, 50, std::uint16_t(locaFormat));
    b.tables["head"] = head;

    QByteArray hhea(36, '\0');
    putU32(hhea, 0, 0x00010000);
    putU16(hhea, 4, 1800);
    putU16(hhea, 6, std::uint16_t(-400));
    putU16(hhea, 10, 2048);
    // numberOfHMetrics at offset 34 is below the glyph count, so the hmtx loop writes only a left
    // side bearing for the last two glyphs.
    putU16(hhea, 34, kSynthMetrics);
    b.tables["hhea"] = hhea;

    QByteArray maxp(32, '\0');
    putU32(maxp, 0, 0x00010000);
    putU16(maxp, 4, kSynthGlyphs);
    b.tables["maxp"] = maxp;

    QByteArray os2(96, '\0');
    putU16(os2, 0, 4);
    putU16(os2, 2, 1000);
    b.tables["OS/2"] = os2;

    QByteArray hmtx, glyf, loca;
    for (int i = 0; i < kSynthGlyphs; ++i) {
        if (i < kSynthMetrics) putU16(hmtx, hmtx.size(), advances[i]);
        putU16(hmtx, hmtx.size(), 0);
        // Format 0 stores offset / 2, which is exact only because every glyph has even length:
        // glyph 2 at byte 30 is stored as 15.
        if (locaFormat == 0)
            putU16(loca, loca.size(), std::uint16_t(glyf.size() / 2));
        else
            putU32(loca, loca.size(), std::uint32_t(glyf.size()));
        glyf.append(glyphs[i]);
    }
    // The closing entry gives the end of glyf, so the last glyph's length can be derived; loca
    // holds kSynthGlyphs + 1 entries.
    if (locaFormat == 0)
        putU16(loca, loca.size(), std::uint16_t(glyf.size() / 2));
    else
        putU32(loca, loca.size(), std::uint32_t(glyf.size()));
    b.tables["hmtx"] = hmtx;
    b.tables["loca"] = loca;
    b.tables["glyf"] = glyf;

    QByteArray post(32, '\0');
    // Version 2.0 with underlinePosition -100 at offset 8.
    putU32(post, 0, 0x00020000);
    putU16(post, 8, std::uint16_t(-100));
    post.append(QByteArray(2000 - 32, 'n'));  // stands for the glyph names
    b.tables["post"] = post;

    b.tables["name"] = nameTable(options.fullName);
    b.tables["cmap"] = cmapTable();
    // The odd length makes build() pad the table and wordSum zero-fill its last word.
    b.tables["prep"] = QByteArray("\xB0\x01\x2C\x4B\x22", 5);  // odd length
    b.tables["cvt "] = QByteArray("\x00\x10\x00\x20", 4);
    return b;
}

std::optional<TableSpan> findTable(const QByteArray& data, const char* tag, qint64 font)
{
    // numTables sits at offset 4 of the offset table, and the 16-byte records start at 12.
    const int n = getU16(data, font + 4);
    for (int i = 0; i < n; ++i) {
        const qint64 rec = font + 12 + 16 * i;
        // The tag is compared as four bytes, so a tag such as "cvt " needs its trailing space.
        if (data.mid(rec, 4) != QByteArray(tag)) continue;
        return TableSpan{getU32(data, rec + 8), getU32(data, rec + 12), getU32(data, rec + 4), rec};
    }
    return std::nullopt;
}

std::vector<QByteArray> tableTags(const QByteArray& data, qint64 font)
{
    std::vector<QByteArray> tags;
    const int n = getU16(data, font + 4);
    for (int i = 0; i < n; ++i) tags.push_back(data.mid(font + 12 + 16 * i, 4));
    return tags;
}

QByteArray installedFace(const QString& family, bool bold, bool italic)
{
    const platform::FontLocation loc = platform::findFont(family, bold, italic);
    // A different family from font matching, or a face inside a collection, is refused.
    if (loc.family != family || loc.index != 0)
        throw Error(QStringLiteral("Face not installed: ") + family);
    return platform::readFontFile(loc);
}

QByteArray makeCollection(const std::vector<QByteArray>& fonts, std::uint32_t version)
{
    QByteArray out;
    putU32(out, 0, 0x74746366);  // "ttcf"
    putU32(out, 4, version);
    putU32(out, 8, std::uint32_t(fonts.size()));
    // The offset array leaves room for one 4-byte entry per font: two fonts put the first at 12 +
    // 8 = 20.
    qint64 at = 12 + 4 * qint64(fonts.size());
    out.resize(at);
    for (size_t i = 0; i < fonts.size(); ++i) {
        QByteArray f = fonts[i];
        // Table offsets of a member count from the start of the collection.
        const int n = getU16(f, 4);
        // Only table offsets move; the member's own directory stays in the copy starting at at.
        for (int t = 0; t < n; ++t) putU32(f, 12 + 16 * t + 8, getU32(f, 12 + 16 * t + 8) + at);
        putU32(out, 12 + 4 * qint64(i), std::uint32_t(at));
        out.append(f);
        out.append(QByteArray((4 - f.size() % 4) % 4, '\0'));
        at = out.size();
    }
    return out;
}

FaceInfo freeTypeFace(const QByteArray& data, int index, const std::vector<std::uint16_t>& ids)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib)) throw Error(QStringLiteral("FreeType unavailable"));
    FT_Face face = nullptr;
    FaceInfo info;
    QString failure;
    // FreeType reads data in place; the face is released below before data can go away.
    if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(data.constData()),
                           FT_Long(data.size()), index, &face)) {
        failure = QStringLiteral("FreeType cannot open the face");
    } else {
        info.glyphCount = face->num_glyphs;
        for (std::uint16_t id : ids) {
            // Stops at the first glyph that fails; the face and library are released before the
            // Error is thrown.
            if (FT_Load_Glyph(face, id, FT_LOAD_NO_SCALE)) {
                failure = QStringLiteral("FreeType cannot load glyph %1").arg(id);
                break;
            }
            info.glyphs.push_back({face->glyph->outline.n_points, face->glyph->outline.n_contours,
                                   face->glyph->metrics.horiAdvance});
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    if (!failure.isEmpty()) throw Error(failure);
    return info;
}

std::uint16_t nestedComposite(const QByteArray& data)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib)) throw Error(QStringLiteral("FreeType unavailable"));
    FT_Face face = nullptr;
    std::uint16_t found = 0;
    if (!FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(data.constData()),
                            FT_Long(data.size()), 0, &face)) {
        auto componentsOf = [&](FT_UInt id) {
            std::vector<FT_UInt> out;
            // FT_LOAD_NO_RECURSE keeps the glyph as a composite with its subglyph list instead of
            // a merged outline.
            if (FT_Load_Glyph(face, id, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) ||
                face->glyph->format != FT_GLYPH_FORMAT_COMPOSITE)
                return out;
            for (FT_UInt k = 0; k < face->glyph->num_subglyphs; ++k) {
                FT_Int index = 0, a1 = 0, a2 = 0;
                FT_UInt flags = 0;
                FT_Matrix m;
                if (!FT_Get_SubGlyph_Info(face->glyph, k, &index, &flags, &a1, &a2, &m))
                    out.push_back(FT_UInt(index));
            }
            return out;
        };
        // Starts at glyph 1 so that 0 can mean none found; the vector returned for id stays valid
        // while its components are loaded into the same glyph slot.
        for (FT_UInt id = 1; id < FT_UInt(face->num_glyphs) && !found; ++id)
            for (FT_UInt c : componentsOf(id))
                if (!componentsOf(c).empty()) found = std::uint16_t(id);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return found;
}

}  // namespace ledgrove::ttftest
