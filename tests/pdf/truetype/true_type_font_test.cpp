/*
 * Tests TrueTypeFont subsetting: a font is built over a byte buffer with a checksum fault action,
 * and PrepareFont reads its tables, leaving out a skip list. Glyphs are then added to the keep
 * list, set at once, or added as new composites, and PackFont writes the subset back over the
 * start of the buffer. Results are checked by reading the packed bytes directly (directory, loca,
 * glyf, checksums). They are also checked by loading source and subset in FreeType and comparing
 * outlines and advances. Synthetic fonts give exact layouts and edge cases, and installed faces
 * give real-world tables.
 */
#include "pdf/truetype/true_type_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

#include "pdf/truetype/os2_windows_metrics_class.h"
#include "pdf/truetype/true_type_collection.h"
#include "platform/error.h"
#include "platform/fonts.h"
#include "platform/ui_services.h"
#include "ttf_test_fonts.h"

namespace ledgrove {
namespace {

using namespace ttftest;

// Loca entries of a packed font, as byte offsets into its 'glyf'.
std::vector<std::uint32_t> locaOffsets(const QByteArray& font, int format)
{
    const TableSpan loca = *findTable(font, "loca");
    std::vector<std::uint32_t> out;
    // Format 0 stores offsets halved in 16-bit words, so each is doubled; format 1 stores full
    // 32-bit offsets. A leftover partial entry is skipped by the loop bound.
    if (format == 0)
        for (qint64 i = 0; i + 2 <= loca.length; i += 2)
            out.push_back(2u * getU16(font, loca.offset + i));
    else
        for (qint64 i = 0; i + 4 <= loca.length; i += 4)
            out.push_back(getU32(font, loca.offset + i));
    return out;
}

// What every packed font must be: 4-aligned, font checksum right, every
// table record's checksum right (head with its adjustment taken as 0), the
// directory sorted by tag.
void expectWellFormed(const QByteArray& font)
{
    EXPECT_EQ(font.size() % 4, 0);
    EXPECT_EQ(wordSum(font, 0, font.size()), 0xB1B0AFBAu);
    const std::vector<QByteArray> tags = tableTags(font);
    EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));
    for (const QByteArray& tag : tags) {
        SCOPED_TRACE(tag.constData());
        const TableSpan t = *findTable(font, tag.constData());
        // The ASSERT leaves the function on an out-of-range table, so no checksum is taken over a
        // cut-short slice.
        ASSERT_LE(t.offset + t.length, font.size());
        EXPECT_EQ(t.offset % 4, 0);
        QByteArray bytes = font.mid(t.offset, t.length);
        if (tag == "head") putU32(bytes, 8, 0);
        EXPECT_EQ(wordSum(bytes, 0, bytes.size()), t.checkSum);
    }
}

// Packs `keep` from a copy of `data` and returns the packed bytes. When asked, it also reports the
// per-slot widths and the source glyph ids, in the order PackFont collected them.
QByteArray pack(QByteArray data, const std::vector<std::uint16_t>& keep,
                std::vector<int>* widths = nullptr, std::vector<std::uint16_t>* indices = nullptr)
{
    // Checksum faults throw here, so every font passed in must carry correct table checksums.
    TrueTypeFont font(data, 0, ChecksumFaultAction_ThrowException);
    // The packed results below show DSIG and hdmx among the tables this list leaves out.
    font.PrepareFont(TrueTypeCollection::skipList());
    for (std::uint16_t g : keep) font.AddCharacterToKeepList(g);
    const QByteArray packed = font.PackFont();
    if (widths) *widths = font.Widths();
    // get_Glyph(i) gives the source glyph id held in collected slot i.
    if (indices)
        for (int i = 0; i < font.glyphCount(); ++i) indices->push_back(font.get_Glyph(i));
    // The buffer holds the packed font at its start afterwards.
    EXPECT_EQ(data.left(packed.size()), packed);
    return packed;
}

TEST(TrueTypeFontPack, PackedFileIsCompleteWithoutDroppedTables)
{
    for (int format : {0, 1}) {
        SCOPED_TRACE(format);
        SynthOptions o;
        o.locaFormat = format;
        FontBuilder b = synthFont(o);
        // Two tables the packer leaves out are added, so the packed directory must hold exactly
        // two fewer records.
        b.tables["DSIG"] = QByteArray(8, '\x01');
        b.tables["hdmx"] = QByteArray(12, '\x02');
        const QByteArray source = b.build();
        const QByteArray packed = pack(source, {2, 36});
        expectWellFormed(packed);

        std::vector<QByteArray> expectedTags = tableTags(source);
        std::erase(expectedTags, QByteArray("DSIG"));
        std::erase(expectedTags, QByteArray("hdmx"));
        EXPECT_EQ(tableTags(packed), expectedTags);
        // Offset 4 of the offset table is numTables.
        EXPECT_EQ(getU16(packed, 4), getU16(source, 4) - 2);
        // searchRange, entrySelector and rangeShift stay as the source had them.
        EXPECT_EQ(packed.mid(6, 6), source.mid(6, 6));

        // Carried over byte for byte.
        for (const char* tag : {"cmap", "cvt ", "hhea", "hmtx", "maxp", "name", "OS/2"}) {
            SCOPED_TRACE(tag);
            const TableSpan a = *findTable(source, tag), p = *findTable(packed, tag);
            EXPECT_EQ(packed.mid(p.offset, p.length), source.mid(a.offset, a.length));
        }
        // 'post' keeps only its header, as format 3.0.
        const TableSpan post = *findTable(packed, "post");
        EXPECT_EQ(post.length, 32);
        EXPECT_EQ(packed.mid(post.offset, 4), QByteArray("\x00\x03\x00\x00", 4));
        EXPECT_EQ(getU16(packed, post.offset + 8), std::uint16_t(-100));
        // 'prep' is padded to a multiple of 4 with zeros.
        const TableSpan prep = *findTable(packed, "prep");
        EXPECT_EQ(prep.length, 8);
        EXPECT_EQ(packed.mid(prep.offset, 8), QByteArray("\xB0\x01\x2C\x4B\x22\0\0\0", 8));
    }
}

TEST(TrueTypeFontPack, ShortAndLongOS2TablesAreCarriedOverWithinTheirLength)
{
    for (int size : {78, 86, 100}) {  // versions 0, 1 and 5
        SCOPED_TRACE(size);
        FontBuilder b = synthFont();
        QByteArray& os2 = b.tables["OS/2"];
        os2.resize(size);
        // The fill starts at 4, which leaves the version and xAvgCharWidth (offsets 0 and 2) from
        // the synthetic font, so AvgCharWidth still reads 1000. Every later byte holds its own
        // index, so any shift or cut in the copy shows up.
        for (int i = 4; i < size; ++i) os2[i] = char(i);
        const QByteArray source = b.build();
        QByteArray data = source;
        TrueTypeFont font(data, 0, ChecksumFaultAction_ThrowException);
        font.PrepareFont(TrueTypeCollection::skipList());
        EXPECT_EQ(font.windowsMetrics()->AvgCharWidth(), 1000);
        font.AddCharacterToKeepList(2);
        const QByteArray packed = font.PackFont();
        expectWellFormed(packed);
        const TableSpan a = *findTable(source, "OS/2"), p = *findTable(packed, "OS/2");
        EXPECT_EQ(packed.mid(p.offset, p.length), source.mid(a.offset, a.length));
    }
}

// An empty table may stand at any offset; where it stands must not change
// where it lands, or packing a packed font again would move it.
TEST(TrueTypeFontPack, APackedFontPacksAgainToTheSameFile)
{
    const struct {
        const char* name;
        bool first;  // the empty table's record points before every table
    } cases[] = {{"empty table first", true}, {"empty table last", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FontBuilder b = synthFont();
        b.tables["prep"] = QByteArray();
        QByteArray source = b.build();
        const TableSpan prep = *findTable(source, "prep");
        if (c.first) {
            // This finds the lowest table offset, so the empty table's record points at or before
            // every table's data.
            qint64 lowest = source.size();
            for (const QByteArray& tag : tableTags(source))
                lowest = std::min(lowest, findTable(source, tag.constData())->offset);
            putU32(source, prep.record + 8, std::uint32_t(lowest));
        } else {
            // Otherwise the record points at the end of the file, past every table.
            putU32(source, prep.record + 8, std::uint32_t(source.size()));
        }
        const QByteArray packed = pack(source, {2, 36});
        expectWellFormed(packed);
        // Packing must be idempotent: packing the packed font again gives a byte-identical file.
        EXPECT_TRUE(pack(packed, {2, 36}) == packed);
    }
}

TEST(TrueTypeFontPack, KeptGlyphsKeepTheirIdsAndTheRestBecomeEmpty)
{
    const struct {
        const char* name;
        std::vector<std::uint16_t> keep;
        std::vector<std::pair<int, int>> glyphs;  // kept glyph and its source length
    } cases[] = {
        {"nothing", {}, {}},
        {"glyph 36", {36}, {{36, 30}}},
        {"space and 36", {36, 1}, {{36, 30}}},
        {"last glyph", {kSynthGlyphs - 1}, {{kSynthGlyphs - 1, 30}}},
    };
    for (int format : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " format " << format);
            SynthOptions o;
            o.locaFormat = format;
            const QByteArray source = synthFont(o).build();
            const QByteArray packed = pack(source, c.keep);
            expectWellFormed(packed);
            const std::vector<std::uint32_t> loca = locaOffsets(packed, format);
            // Loca always has one entry per source glyph plus one, whatever was kept.
            ASSERT_EQ(loca.size(), size_t(kSynthGlyphs + 1));
            // Each entry must equal the total length of the kept glyphs before it. Keeping 36 (30
            // bytes) gives 0 for glyphs 0 to 36 and 30 from glyph 37 on. Glyph 1, kept in the
            // third row, packs to zero bytes.
            std::uint32_t at = 0;
            for (int g = 0; g < kSynthGlyphs; ++g) {
                SCOPED_TRACE(g);
                EXPECT_EQ(loca[g], at);
                for (auto [kept, length] : c.glyphs)
                    if (kept == g) at += length;
            }
            EXPECT_EQ(loca[kSynthGlyphs], at);
            const TableSpan glyf = *findTable(packed, "glyf");
            EXPECT_EQ(glyf.length, at);
            const TableSpan srcGlyf = *findTable(source, "glyf");
            const std::vector<std::uint32_t> srcLoca = locaOffsets(source, format);
            // Kept glyph bytes are copied unchanged from their place in the source glyph table.
            for (auto [kept, length] : c.glyphs)
                EXPECT_EQ(packed.mid(glyf.offset + loca[kept], length),
                          source.mid(srcGlyf.offset + srcLoca[kept], length));
        }
    }
}

TEST(TrueTypeFontPack, GlyphsOf64KilobytesOrMoreKeepTheirLength)
{
    SynthOptions o;
    o.locaFormat = 1;
    o.glyphs[36] = simpleGlyph(136) + QByteArray(70000, '\x07');
    const QByteArray packed = pack(synthFont(o).build(), {36});
    expectWellFormed(packed);
    // 70000 filler bytes plus the 30-byte glyph give 70030. A 16-bit halved offset could not hold
    // that, which is why the long format is used.
    EXPECT_EQ(findTable(packed, "glyf")->length, 70030);
    // Entry 37 is the end of glyph 36, so it equals the glyph's full length.
    EXPECT_EQ(locaOffsets(packed, 1)[37], 70030u);
}

TEST(TrueTypeFontPack, CollectsComponentsFirstWithTheirOwnWidths)
{
    // unitsPerEm 2048: 2048 -> 1000 - 2, the empty space 512 -> 250 without
    // the subtraction, 700 -> 341 - 2, composite 3 (1100) -> 537 - 2, glyph 38
    // beyond the metrics takes xAvgCharWidth 1000 -> 488.
    std::vector<int> widths;
    std::vector<std::uint16_t> indices;
    const QByteArray packed = pack(synthFont().build(), {38, 3, 1, 5, 2}, &widths, &indices);
    // As the expected lists show, ids are collected in rising order, except that a composite's
    // components go before it. Composite 3 uses 5 and 2; 2 is already in, so 5 joins before 3.
    EXPECT_EQ(indices, (std::vector<std::uint16_t>{1, 2, 5, 3, 38}));
    // Widths line up with the collected slots: 1 is 250, 2 is 998, 5 is 339, 3 is 535 and 38 is
    // 488.
    EXPECT_EQ(widths, (std::vector<int>{250, 998, 339, 535, 488}));
    // The nested composite 4 -> 3 -> (5, 2): every level is kept.
    indices.clear();
    pack(synthFont().build(), {4}, &widths, &indices);
    EXPECT_EQ(indices, (std::vector<std::uint16_t>{5, 2, 3, 4}));
}

// Glyphs 6 and 7 use each other and 8 uses itself three times. Collecting must still end and hold
// each glyph once: 6, its components 7 and 2, and 8.
TEST(TrueTypeFontPack, CompositeCyclesInADamagedFontEnd)
{
    SynthOptions o;
    o.glyphs[6] = compositeGlyph({{7}, {2}});
    o.glyphs[7] = compositeGlyph({{6}, {7}});
    o.glyphs[8] = compositeGlyph({{8}, {8}, {8}});
    std::vector<std::uint16_t> indices;
    const QByteArray packed = pack(synthFont(o).build(), {6, 8}, nullptr, &indices);
    expectWellFormed(packed);
    // The ids are sorted because only which glyphs were kept matters here, not their order around
    // a cycle.
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, (std::vector<std::uint16_t>{2, 6, 7, 8}));
}

TEST(TrueTypeFontPack, GlyphWidthLookupAndKeepListSetter)
{
    QByteArray data = synthFont().build();
    TrueTypeFont font(data, 0, ChecksumFaultAction_ThrowException);
    font.PrepareFont(TrueTypeCollection::skipList());
    // The duplicate 2 is dropped, so after packing there are two slots.
    font.setUsedGlyphs({2, 2, 1});
    // 0x10000 does not fit a 16-bit glyph id, and setUsedGlyphs throws.
    EXPECT_THROW(font.setUsedGlyphs({2, 0x10000}), Error);
    // The list is set again after the throw, so the keep list is known whatever the failed call
    // left behind.
    font.setUsedGlyphs({2, 2, 1});
    font.PackFont();
    EXPECT_EQ(font.glyphCount(), 2);
    EXPECT_EQ(font.get_GlyphWidth(2), 998);
    EXPECT_EQ(font.get_GlyphWidth(1), 250);
    EXPECT_EQ(font.get_GlyphWidth(36), 0);  // not collected
    // Only slots 0 and 1 exist, so index 2 is out of range and throws.
    EXPECT_THROW(font.get_Glyph(2), Error);
}

// Two tables are corrupted. With Warn, PrepareFont asks through the UI once per bad table with a
// yes/no box and goes on. With ThrowException it throws the cvt message and asks nothing. With
// IgnoreChecksum it says nothing.
TEST(TrueTypeFontPack, ChecksumFaultActions)
{
    QByteArray source = synthFont().build();
    const TableSpan cvt = *findTable(source, "cvt "), maxp = *findTable(source, "maxp");
    source[cvt.offset + 3] = '\x21';  // one more in the last word
    source[maxp.offset + 31] = '\x05';
    // The message shows the computed sum first, the stored checksum plus one, and then the stored
    // checksum.
    const QString cvtMessage = QStringLiteral("Table ID \"cvt \" checksum error.%1 %2")
                                   .arg(cvt.checkSum + 1)
                                   .arg(cvt.checkSum);
    {
        platform::ScopedRecordingUi ui;
        QByteArray data = source;
        TrueTypeFont font(data, 0, ChecksumFaultAction_Warn);
        font.PrepareFont(TrueTypeCollection::skipList());
        // Two messages, one per corrupted table, with cvt reported first.
        ASSERT_EQ(ui->messages.size(), 2u);
        EXPECT_EQ(ui->messages[0].text, cvtMessage);
        for (const auto& m : ui->messages) {
            EXPECT_EQ(m.caption, QStringLiteral("Font table checksum error"));
            EXPECT_EQ(m.style, platform::MbYesNo);
        }
        font.AddCharacterToKeepList(2);
        // Usable all the same; the bad tables keep their stale checksums.
        const QByteArray packed = font.PackFont();
        // The file checksum is still made right, even though the bad tables keep their stale
        // per-table checksums.
        EXPECT_EQ(wordSum(packed, 0, packed.size()), 0xB1B0AFBAu);
        EXPECT_EQ(findTable(packed, "cvt ")->checkSum, cvt.checkSum);
    }
    {
        platform::ScopedRecordingUi ui;
        QByteArray data = source;
        TrueTypeFont font(data, 0, ChecksumFaultAction_ThrowException);
        try {
            font.PrepareFont(TrueTypeCollection::skipList());
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), cvtMessage);
        }
        // Throwing does not also ask through the UI.
        EXPECT_TRUE(ui->messages.empty());
    }
    {
        platform::ScopedRecordingUi ui;
        QByteArray data = source;
        TrueTypeFont font(data, 0, ChecksumFaultAction_IgnoreChecksum);
        font.PrepareFont(TrueTypeCollection::skipList());
        EXPECT_TRUE(ui->messages.empty());
    }
}

// The errors that end reading or packing a font reach the PDF writer's
// caller with their own texts.
TEST(TrueTypeFontPack, FailuresCarryTheirMessages)
{
    const struct {
        const char* name;
        std::function<void(FontBuilder&)> change;
        std::vector<std::uint16_t> keep;
        const char* error;
    } cases[] = {
        {"loca format 2",
         [](FontBuilder& b) { putU16(b.tables["head"], 50, 2); },
         {2},
         "Unsupported Index to Location format"},
        {"no glyph table, a glyph with outlines kept",
         [](FontBuilder& b) { b.tables.erase("glyf"); },
         {2},
         "Glyph table not found"},
        {"no glyph table, nothing kept",
         [](FontBuilder& b) { b.tables.erase("glyf"); },
         {},
         "Glyph table not found"},
        // 'hhea' is moved without rounding its end.
        {"hhea of 38 bytes",
         [](FontBuilder& b) { b.tables["hhea"].append(2, '\0'); },
         {2},
         "Align error"},
    };
    // The two rows without 'glyf' show the table is required even when no glyph with outlines is
    // kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FontBuilder b = synthFont();
        c.change(b);
        // The font is built after the change, so its directory matches the changed tables and only
        // the intended fault remains.
        QByteArray data = b.build();
        try {
            TrueTypeFont font(data, 0, ChecksumFaultAction_ThrowException);
            font.PrepareFont(TrueTypeCollection::skipList());
            for (std::uint16_t g : c.keep) font.AddCharacterToKeepList(g);
            font.PackFont();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.error));
        }
    }
}

// Real faces: the subset of a text's glyphs must read in FreeType with the
// same glyph count, the same outlines and advances for the kept glyphs, and
// empty outlines (advances unchanged) for the others.
TEST(TrueTypeFontPack, SubsetsOfInstalledFacesReadLikeTheOriginal)
{
    const struct {
        const char* family;
        bool bold;
    } faces[] = {
        {"Liberation Sans", false},
        {"Liberation Sans", true},
        {"DejaVu Sans", false},
        {"DejaVu Sans Mono", false},
    };
    const QString text =
        QStringLiteral("Ledgrove: 1.234,56 \u20AC \u00C5pfel \u00F1 \u00E9t\u00E9");
    for (const auto& f : faces) {
        SCOPED_TRACE(testing::Message() << f.family << (f.bold ? " Bold" : ""));
        const QByteArray source = installedFace(QString::fromLatin1(f.family), f.bold, false);
        platform::Font original(source, 0);
        std::vector<std::uint16_t> keep;
        for (const platform::ShapedGlyph& g : original.shape(text)) keep.push_back(g.glyphId);
        // 'Z' is not in the text, so its glyph should be dropped. The asserts make sure the face
        // has that glyph and that shaping did not produce it.
        const std::uint16_t dropped = original.glyphFor(U'Z');
        ASSERT_NE(dropped, 0);
        ASSERT_EQ(std::count(keep.begin(), keep.end(), dropped), 0);

        std::vector<int> widths;
        std::vector<std::uint16_t> indices;
        const QByteArray packed = pack(source, keep, &widths, &indices);
        expectWellFormed(packed);
        EXPECT_LT(packed.size(), source.size() / 2);
        // None of these tables may reach the subset.
        for (const char* tag : {"DSIG", "hdmx", "VDMX", "EBLC", "EBDT"})
            EXPECT_FALSE(findTable(packed, tag).has_value()) << tag;

        platform::Font subset(packed, 0);
        std::vector<std::uint16_t> ids = keep;
        // The dropped glyph goes last, so the loops below can check it apart from the kept ones.
        ids.push_back(dropped);
        for (std::uint16_t g : ids)
            EXPECT_EQ(subset.glyphAdvance(g), original.glyphAdvance(g)) << g;
        for (size_t i = 0; i < indices.size(); ++i)
            EXPECT_NEAR(widths[i], original.glyphAdvance(indices[i]), 3) << indices[i];

        const FaceInfo before = freeTypeFace(source, 0, ids);
        const FaceInfo after = freeTypeFace(packed, 0, ids);
        EXPECT_EQ(after.glyphCount, before.glyphCount);
        // The bound i + 1 stops before the dropped glyph at the end.
        for (size_t i = 0; i + 1 < ids.size(); ++i) {
            SCOPED_TRACE(ids[i]);
            EXPECT_EQ(after.glyphs[i].points, before.glyphs[i].points);
            EXPECT_EQ(after.glyphs[i].contours, before.glyphs[i].contours);
            EXPECT_EQ(after.glyphs[i].advance, before.glyphs[i].advance);
        }
        // The dropped glyph had an outline in the source, packs empty, and keeps its advance.
        EXPECT_GT(before.glyphs.back().points, 0);
        EXPECT_EQ(after.glyphs.back().points, 0);
        EXPECT_EQ(after.glyphs.back().advance, before.glyphs.back().advance);
    }
}

TEST(TrueTypeFontPack, AddedGlyphsFollowTheFontsOwnWithTheirComponentsAndAdvances)
{
    // Glyphs made of the font's glyphs go after its own: a simple and a
    // nested composite placed side by side, a glyph past numberOfHMetrics,
    // and one of nothing but an empty glyph. Every glyph gets a metrics
    // record, the old ones keep their advances, the counts follow.
    for (int format : {0, 1}) {
        SCOPED_TRACE(format);
        SynthOptions o;
        o.locaFormat = format;
        QByteArray data = synthFont(o).build();
        const QByteArray source = data;
        TrueTypeFont font(data, 0, ChecksumFaultAction_ThrowException);
        font.PrepareFont(TrueTypeCollection::skipList());
        font.AddCharacterToKeepList(6);
        // Each added glyph is a list of (glyph, x, y) components with an advance. The second
        // argument is the first new id, which the ids list below takes as 40, so the three new
        // glyphs become 40, 41 and 42.
        font.setAddedComposites(
            {{{{5, 0, 0}, {4, 700, -40}}, 2748}, {{{39, -20, 0}}, 1000}, {{{1, 0, 0}}, 512}},
            kSynthGlyphs);
        const QByteArray packed = font.PackFont();
        expectWellFormed(packed);
        // The first five ids are source glyphs, and 40 to 42 are the added glyphs in the order
        // given.
        const std::vector<std::uint16_t> ids = {4, 5, 6, 38, 39, 40, 41, 42};
        const FaceInfo before = freeTypeFace(source, 0, {4, 5, 6, 38, 39});
        const FaceInfo after = freeTypeFace(packed, 0, ids);
        EXPECT_EQ(after.glyphCount, kSynthGlyphs + 3);
        for (size_t i = 0; i < before.glyphs.size(); ++i) {
            SCOPED_TRACE(ids[i]);
            // 38 is neither kept nor a component.
            EXPECT_EQ(after.glyphs[i].points, ids[i] == 38 ? 0 : before.glyphs[i].points);
            EXPECT_EQ(after.glyphs[i].advance, before.glyphs[i].advance);
        }
        // Glyph 40 places 5 and 4 together, so its points are theirs combined; before.glyphs[0] is
        // 4 and [1] is 5.
        EXPECT_EQ(after.glyphs[5].points, before.glyphs[0].points + before.glyphs[1].points);
        EXPECT_EQ(after.glyphs[5].advance, 2748);
        // Glyph 41 is 39 shifted left by 20, so it has the same point count as 39
        // (before.glyphs[4]).
        EXPECT_EQ(after.glyphs[6].points, before.glyphs[4].points);
        EXPECT_EQ(after.glyphs[6].advance, 1000);
        // Glyph 42 uses only empty glyph 1, so it has no points, only its advance of 512.
        EXPECT_EQ(after.glyphs[7].points, 0);
        EXPECT_EQ(after.glyphs[7].advance, 512);
        // maxp numGlyphs (offset 4) and hhea numberOfHMetrics (offset 34) both count the added
        // glyphs, so every glyph has a full metrics record.
        EXPECT_EQ(getU16(packed, findTable(packed, "maxp")->offset + 4), kSynthGlyphs + 3);
        EXPECT_EQ(getU16(packed, findTable(packed, "hhea")->offset + 34), kSynthGlyphs + 3);
        EXPECT_EQ(locaOffsets(packed, format).size(), size_t(kSynthGlyphs + 4));
        // The box of the placed components, and the left side bearing its left edge.
        const qint64 glyf = findTable(packed, "glyf")->offset;
        const qint64 at = glyf + locaOffsets(packed, format)[kSynthGlyphs];
        // A glyph's first word is numberOfContours, and -1 marks a composite.
        EXPECT_EQ(std::int16_t(getU16(packed, at)), -1);
        // hmtx records are 4 bytes, advance then left side bearing, so record 40's bearing must
        // equal the glyph's xMin at offset 2.
        EXPECT_EQ(std::int16_t(getU16(packed, findTable(packed, "hmtx")->offset + 4 * 40 + 2)),
                  std::int16_t(getU16(packed, at + 2)));
    }
}

TEST(TrueTypeFontPack, CompositeGlyphsOfAnInstalledFaceKeepTheirComponents)
{
    const QByteArray source = installedFace(QStringLiteral("DejaVu Sans"), false, false);
    // nestedComposite returns a composite with a composite component, or 0 when the face has none.
    const std::uint16_t nested = nestedComposite(source);
    ASSERT_NE(nested, 0) << "no composite with a composite component";
    platform::Font original(source, 0);
    const std::uint16_t eAcute = original.glyphFor(U'\u00E9');
    const std::vector<std::uint16_t> ids = {nested, eAcute};
    // Keeping the nested composite and é must bring in every component level, or their outlines
    // would come out short.
    const QByteArray packed = pack(source, ids);
    expectWellFormed(packed);
    const FaceInfo before = freeTypeFace(source, 0, ids);
    const FaceInfo after = freeTypeFace(packed, 0, ids);
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        // A positive count rules out both sides matching only because they are empty.
        EXPECT_GT(before.glyphs[i].points, 0);
        EXPECT_EQ(after.glyphs[i].points, before.glyphs[i].points);
        EXPECT_EQ(after.glyphs[i].contours, before.glyphs[i].contours);
    }
}

}  // namespace
}  // namespace ledgrove
