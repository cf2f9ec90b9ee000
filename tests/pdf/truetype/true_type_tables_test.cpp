/*
 * Tests the TrueType table readers against the synthetic font from ttf_test_fonts: each test
 * builds the bytes, sometimes patches a few fields in place, loads them into a TrueTypeFont
 * through Prepared and checks what the cmap, name, loca, glyf, head and OS/2 readers report. Every
 * expected value follows from what synthFont writes, so changing the font there means changing the
 * numbers here.
 */
#include <gtest/gtest.h>

#include "pdf/truetype/cmap_table_class.h"
#include "pdf/truetype/font_header_class.h"
#include "pdf/truetype/glyph_table_class.h"
#include "pdf/truetype/index_to_location_class.h"
#include "pdf/truetype/name_table_class.h"
#include "pdf/truetype/os2_windows_metrics_class.h"
#include "pdf/truetype/true_type_collection.h"
#include "pdf/truetype/true_type_font.h"
#include "platform/error.h"
#include "ttf_test_fonts.h"

namespace ledgrove {
namespace {

using namespace ttftest;

// Linear scan of the loaded tables; the static_cast assumes the tag alone decides the table's
// class, and a missing tag gives nullptr.
template <class T>
T* tableOf(const TrueTypeFont& font, std::uint32_t tag)
{
    for (const auto& t : font.tables())
        if (t->tag() == tag) return static_cast<T*>(t.get());
    return nullptr;
}

// data is declared before font so it is built first, which the font's constructor needs because it
// reads that buffer; checksums are ignored so patched bytes still load.
struct Prepared {
    QByteArray data;
    TrueTypeFont font;
    explicit Prepared(QByteArray bytes)
        : data(std::move(bytes)), font(data, 0, ChecksumFaultAction_IgnoreChecksum)
    {
        font.PrepareFont(TrueTypeCollection::skipList());
    }
};

TEST(TrueTypeTables, CmapMapsCodesThroughDeltasAndTheGlyphIdArray)
{
    Prepared p(synthFont().build());
    ASSERT_TRUE(p.font.cmap());
    // Worked mappings: 0x41 + (-29) = 36 and 0x5A + (-29) = 61; space gets 0x20 + (1 - 0x20) = 1;
    // 0xFFFF + 1 wraps to 0; 0x1F, 0x40 and 0x64 fall between segments.
    const struct {
        std::uint16_t code, glyph;
    } cases[] = {
        {0x20, 1}, {0x41, 36}, {0x5A, 61}, {0x61, 2},
        {0x62, 3}, {0x63, 0},  // the glyph id array holds 0: missing, no delta added
        {0x1F, 0}, {0x40, 0},  {0x64, 0},  {0xFFFF, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(p.font.cmap()->GetGlyphIndex(c.code), c.glyph);
    }
}

TEST(TrueTypeTables, CmapSubtablesOtherThanWindowsUnicode)
{
    // Patches the (3,1) record's encoding or its subtable's format.
    const struct {
        std::uint16_t encoding, format;
        const char* error;
    } cases[] = {
        {10, 0, nullptr},  // no Windows Unicode BMP subtable: loads, maps nothing
        {1, 12, nullptr},  // a format without a reader is passed over
        {1, 0, "TO DO: ByteEncoding cmap format not implemented"},
        {1, 2, "TO DO: HighByteMapping cmap format not implemented"},
        {1, 6, "TO DO: TrimmedTable cmap format not implemented"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        QByteArray data = synthFont().build();
        // cmap.offset + 6 is the encoding id of the only encoding record, and + 12 is the first
        // field of its subtable, which starts right after the 4-byte header and the 8-byte record.
        const TableSpan cmap = *findTable(data, "cmap");
        putU16(data, cmap.offset + 6, c.encoding);
        putU16(data, cmap.offset + 12, c.format);
        if (!c.error) {
            // With encoding 10 the patched format never matters because no (3,1) subtable is
            // looked up, so every code maps to 0.
            Prepared p(data);
            EXPECT_EQ(p.font.cmap()->GetGlyphIndex(0x41), 0);
            EXPECT_EQ(p.font.cmap()->GetGlyphIndex(0x20), 0);
            continue;
        }
        // A load that does not throw must fail the test, and the thrown message must match the
        // case exactly.
        try {
            Prepared p(data);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.error));
        }
    }
}

TEST(TrueTypeTables, NamesComeFromUnicodeRecordsOnly)
{
    Prepared p(synthFont().build());
    // The Macintosh record with id 4 comes first and is passed over.
    EXPECT_EQ(p.font.FullName(), QStringLiteral("Synth Regular"));
    EXPECT_EQ(p.font.FamilyName(), QStringLiteral("Synth"));
    EXPECT_EQ(p.font.Names()->get_Item(3), QStringLiteral("Synth:Unique"));
    EXPECT_EQ(p.font.Names()->get_Item(2), QString());
    EXPECT_EQ(p.font.Names()->get_Item(0x104), QStringLiteral("Synth Regular"));  // low 8 bits
}

TEST(TrueTypeTables, LocaGivesOffsetsAndLengthsInBothFormats)
{
    for (int format : {0, 1}) {
        SCOPED_TRACE(format);
        SynthOptions o;
        o.locaFormat = format;
        Prepared p(synthFont(o).build());
        auto* loca = tableOf<IndexToLocationClass>(p.font, ttfTag("loca"));
        const FontHeader& head = p.font.fontHeader()->font_header;
        ASSERT_TRUE(loca);
        EXPECT_EQ(loca->entryCount(), kSynthGlyphs + 1);
        // location starts at 99 so the checks below prove GetGlyph writes it rather than leaving
        // it unchanged.
        std::uint32_t location = 99;
        // Glyph 0 is a 30-byte simple glyph at 0; glyph 1 is empty, so it has length 0 at 30, and
        // glyph 2 then also starts at 30.
        EXPECT_EQ(loca->GetGlyph(0, head, location), 30u);
        EXPECT_EQ(location, 0u);
        EXPECT_EQ(loca->GetGlyph(1, head, location), 0u);  // the empty space glyph
        EXPECT_EQ(location, 30u);
        EXPECT_EQ(loca->GetGlyph(2, head, location), 30u);
        EXPECT_EQ(location, 30u);
        // kSynthGlyphs is one past the last glyph id even though loca has kSynthGlyphs + 1
        // entries.
        EXPECT_THROW(loca->GetGlyph(kSynthGlyphs, head, location), Error);
    }
}

TEST(TrueTypeTables, CompositeGlyphListsItsDirectComponents)
{
    SynthOptions o;
    o.glyphs[6] = compositeGlyph({{7, true, 0}, {8, true, 0x0080}, {9, false, 0x0008}});
    o.glyphs[10] = compositeGlyph({{11, false, 0x0040}, {4, true, 0}});  // 4 is itself composite
    Prepared p(synthFont(o).build());
    auto* loca = tableOf<IndexToLocationClass>(p.font, ttfTag("loca"));
    auto* glyf = tableOf<GlyphTableClass>(p.font, ttfTag("glyf"));
    const FontHeader& head = p.font.fontHeader()->font_header;
    const struct {
        std::uint16_t glyph;
        std::vector<std::uint16_t> components;
    } cases[] = {
        {6, {7, 8, 9}},
        {10, {11, 4}},
        {3, {5, 2}},
        {2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.glyph);
        std::uint32_t location = 0;
        const std::uint32_t length = loca->GetGlyph(c.glyph, head, location);
        EXPECT_EQ(glyf->CheckGlyph(p.font, location, length), c.components);
    }
}

TEST(TrueTypeTables, FixedRecordsAreReadInNativeOrder)
{
    Prepared p(synthFont().build());
    const FontHeader& h = p.font.fontHeader()->font_header;
    // These values match what synthFont wrote big-endian at head offsets 18, 12 and 40 and OS/2
    // offset 2; numTables counts the 12 tables synthFont adds.
    EXPECT_EQ(h.unitsPerEm, 2048);
    EXPECT_EQ(h.magicNumber, 0x5F0F3CF5u);
    EXPECT_EQ(h.xMax, 200);
    EXPECT_EQ(p.font.windowsMetrics()->AvgCharWidth(), 1000);
    EXPECT_EQ(p.font.directory().numTables, 12);
    // Reading zeroes checkSumAdjustment in the buffer itself.
    EXPECT_EQ(getU32(p.data, findTable(p.data, "head")->offset + 8), 0u);
}

}  // namespace
}  // namespace ledgrove
