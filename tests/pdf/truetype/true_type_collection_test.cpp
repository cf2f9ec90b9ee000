/*
 * Tests TrueTypeCollection against synthetic fonts from the ttftest helpers and against installed
 * faces wrapped into collections. Each test builds bytes and calls Initialize with the buffer and
 * its size. It then queries FontCollection, LoadFont, get_Item or PackFont. Cases are
 * table-driven, with SCOPED_TRACE naming each row so a failure shows which input it came from.
 * Damaged inputs come from patching single fields of a well-formed synthetic font, and each of
 * them must end in an Error.
 */
#include "pdf/truetype/true_type_collection.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

#include "platform/error.h"
#include "platform/fonts.h"
#include "platform/ui_services.h"
#include "ttf_test_fonts.h"

namespace ledgrove {
namespace {

using namespace ttftest;

// Builds a synthetic font whose only change from the defaults is its full name, so LoadFont can
// tell collection members apart by name alone.
QByteArray synthNamed(const QString& fullName)
{
    SynthOptions o;
    o.fullName = fullName;
    return synthFont(o).build();
}

// Initialize branches on the signature: a plain font gives one member, and a collection header
// gives one member per entry. "OTTO" gives none without an error, while "true" and collection
// version 3.0 throw with the listed messages.
TEST(TrueTypeCollection, InitializeByTheFirstFourBytes)
{
    // Each variant differs from the plain font only in its first four bytes, so the outcome rests
    // on those bytes alone.
    const QByteArray plain = synthFont().build();
    QByteArray otto = plain;
    otto.replace(0, 4, "OTTO");
    QByteArray apple = plain;
    apple.replace(0, 4, "true");
    const struct {
        const char* name;
        QByteArray data;
        int members;
        const char* error;
    } cases[] = {
        {"plain font", plain, 1, nullptr},
        {"collection 1.0", makeCollection({plain, plain}), 2, nullptr},
        {"collection 2.0", makeCollection({plain, plain, plain}, 0x00020000), 3, nullptr},
        {"CFF outlines", otto, 0, nullptr},
        {"old signature", apple, 0, "TrueType font format error"},
        {"collection 3.0", makeCollection({plain}, 0x00030000), 0,
         "Unknown font collection version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own copy, so whatever Initialize does with its buffer cannot reach
        // the const case table or the next row.
        QByteArray data = c.data;
        TrueTypeCollection collection;
        try {
            collection.Initialize(data, data.size());
            // Reaching this line means Initialize did not throw, which is right only for rows
            // whose error is null.
            EXPECT_FALSE(c.error);
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.error));
        }
        // This is checked on both paths, so a failing Initialize must leave no members behind
        // (every error row expects 0).
        EXPECT_EQ(collection.FontCollection().size(), size_t(c.members));
        // Only the CFF row gets here: with zero members and no error, a lookup must return null
        // instead of throwing.
        if (c.members == 0 && !c.error) {
            EXPECT_EQ(collection.LoadFont(QStringLiteral("Synth"), false, false), nullptr);
        }
    }
}

// LoadFont matches full names, with bold and italic adding style words to the requested face. A
// localised name is mapped to another name and takes no style, and "Tahoma Bold" finds member 2
// whatever the bold flag. A name with no exact match, including one that differs only in case,
// falls back to member 0 and records a substitution.
TEST(TrueTypeCollection, LoadFontMatchesFullNamesWithStylesAndAliases)
{
    const std::vector<QByteArray> members = {
        synthNamed(QStringLiteral("Other Face")),
        synthNamed(QStringLiteral("MS Gothic")),
        synthNamed(QStringLiteral("Tahoma Negreta")),
        synthNamed(QStringLiteral("Other Face Bold Italic")),
    };
    const struct {
        QString face;
        bool bold, italic;
        int member;
        QString substitution;
    } cases[] = {
        {QStringLiteral("Other Face"), false, false, 0, {}},
        {QStringLiteral("Other Face"), true, true, 3, {}},
        // A localised name is replaced and takes no style.
        {QString::fromUtf16(u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"), true, false, 1, {}},
        {QStringLiteral("Tahoma Bold"), false, false, 2, {}},
        {QStringLiteral("Tahoma Bold"), true, false, 2, {}},
        {QStringLiteral("Other Face"), true, false, 0,
         QStringLiteral("Other Face Bold - Other Face")},
        {QStringLiteral("ms gothic"), false, false, 0, QStringLiteral("ms gothic - Other Face")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face.toStdString());
        // The collection is rebuilt per row, so a result or substitution name from one row cannot
        // carry into the next.
        QByteArray data = makeCollection(members);
        TrueTypeCollection collection;
        collection.Initialize(data, data.size());
        TrueTypeFont* font = collection.LoadFont(c.face, c.bold, c.italic);
        // Comparing pointers checks which member object came back, not only that an equal font
        // did.
        EXPECT_EQ(font, collection.FontCollection()[c.member].get());
        // This is empty on a real match. On fallback it holds the requested name with its style
        // words, a dash and the member's full name: "Other Face" with bold gives "Other Face Bold
        // - Other Face".
        EXPECT_EQ(font->SubstitutionName(), c.substitution);
    }
}

// A member whose name table is corrupt is read only when the search reaches it. Finding "Good" in
// member 0 stops early, while an unknown name walks on into member 1 and throws.
TEST(TrueTypeCollection, MembersAfterTheMatchAreNotRead)
{
    QByteArray broken = synthNamed(QStringLiteral("Broken"));
    // Offset 2 of a 'name' table is its record count.
    putU16(broken, findTable(broken, "name")->offset + 2, 0xFFFF);  // records past the table
    QByteArray data = makeCollection({synthNamed(QStringLiteral("Good")), broken});
    platform::ScopedRecordingUi ui;  // the patch breaks a checksum
    TrueTypeCollection collection;
    collection.Initialize(data, data.size());
    EXPECT_EQ(collection.LoadFont(QStringLiteral("Good"), false, false),
              collection.FontCollection()[0].get());
    // Any name that is not found forces the walk past member 0 into the broken member.
    EXPECT_THROW(collection.LoadFont(QStringLiteral("Elsewhere"), false, false), Error);
}

// get_Item takes the "Synth:Unique" string and returns that member's pointer; the bare family name
// does not match and throws with the message below.
TEST(TrueTypeCollection, GetItemByUniqueIdentifier)
{
    QByteArray data = makeCollection({synthFont().build()});
    TrueTypeCollection collection;
    collection.Initialize(data, data.size());
    EXPECT_EQ(collection.get_Item(QStringLiteral("Synth:Unique")),
              collection.FontCollection()[0].get());
    try {
        collection.get_Item(QStringLiteral("Synth"));
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Font not found in collection"));
    }
}

// A collection of two installed faces: the bold member is found by its full
// name and packs into a font that reads like the bold face on its own.
TEST(TrueTypeCollection, PacksAMemberOfACollectionOfInstalledFaces)
{
    const QByteArray regular = installedFace(QStringLiteral("Liberation Sans"), false, false);
    const QByteArray bold = installedFace(QStringLiteral("Liberation Sans"), true, false);
    QByteArray data = makeCollection({regular, bold});
    TrueTypeCollection collection;
    collection.Initialize(data, data.size());
    // Bold is requested and member 1 matches it exactly, so no substitution is recorded.
    TrueTypeFont* font = collection.LoadFont(QStringLiteral("Liberation Sans"), true, false);
    ASSERT_EQ(font, collection.FontCollection()[1].get());
    EXPECT_TRUE(font->SubstitutionName().isEmpty());
    EXPECT_EQ(font->FamilyName(), QStringLiteral("Liberation Sans"));

    platform::Font face(bold, 0);
    std::vector<std::uint16_t> ids;
    // The glyph ids come from shaping a sample text with the bold face alone, and they form the
    // keep list for PackFont.
    for (const auto& g : face.shape(QStringLiteral("Total 1.234,56"))) ids.push_back(g.glyphId);
    // PackFont on the collection packs the chosen member into a standalone font. It must carry the
    // right whole-file checksum, and its kept glyphs must read in FreeType as they do in the bold
    // face itself.
    const QByteArray packed = collection.PackFont(font, ids);
    EXPECT_EQ(wordSum(packed, 0, packed.size()), 0xB1B0AFBAu);
    const FaceInfo before = freeTypeFace(bold, 0, ids);
    const FaceInfo after = freeTypeFace(packed, 0, ids);
    // The glyph count is unchanged, so dropped glyphs remain as slots and are not removed or
    // renumbered.
    EXPECT_EQ(after.glyphCount, before.glyphCount);
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(after.glyphs[i].points, before.glyphs[i].points);
        EXPECT_EQ(after.glyphs[i].advance, before.glyphs[i].advance);
    }
}

// Damaged font data must end in an Error from reading, lookup or packing,
// never in a read or write outside the data (the sanitizer run checks that).
TEST(TrueTypeCollection, DamagedFontsRaiseErrors)
{
    using Patch = std::function<void(QByteArray&)>;
    // findTable gives two positions: `record` is the table's directory entry, where +8 holds its
    // offset and +12 its length, and `offset` is where the table's bytes begin.
    auto table = [](QByteArray& d, const char* tag) { return *findTable(d, tag); };
    // Long loca entries are 4 bytes each, which matches the locaFormat 1 the loop below builds
    // with.
    auto locaEntry = [&](QByteArray& d, int i) { return table(d, "loca").offset + 4 * i; };
    auto glyphAt = [&](QByteArray& d, int g) {
        // A glyph starts at the glyph table's offset plus its own loca entry.
        return table(d, "glyf").offset + getU32(d, locaEntry(d, g));
    };
    const struct {
        const char* name;
        Patch patch;
        std::vector<std::uint16_t> keep = {};  // empty: every glyph
    } cases[] = {
        {"empty", [](QByteArray& d) { d.clear(); }},
        {"signature only", [](QByteArray& d) { d.truncate(4); }},
        {"offset table cut", [](QByteArray& d) { d.truncate(11); }},
        {"directory cut", [](QByteArray& d) { d.truncate(12 + 16 * 3); }},
        {"last table cut", [](QByteArray& d) { d.chop(8); }},
        {"too many tables", [](QByteArray& d) { putU16(d, 4, 0xFFFF); }},
        {"table offset past the end",
         [&](QByteArray& d) { putU32(d, table(d, "glyf").record + 8, std::uint32_t(d.size())); }},
        {"table length past the end",
         [&](QByteArray& d) { putU32(d, table(d, "hmtx").record + 12, std::uint32_t(d.size())); }},
        {"table offset wraps around",
         [&](QByteArray& d) {
             // A bounds check done in 32 bits would wrap: 0xFFFFFFF0 + 0x20 = 0x10 modulo 2^32,
             // which looks in range.
             putU32(d, table(d, "name").record + 8, 0xFFFFFFF0u);
             putU32(d, table(d, "name").record + 12, 0x20);
         }},
        {"tables longer than the data",
         [&](QByteArray& d) {
             // Every table is made to start right after the 12-byte offset table and run to the
             // end of the data. Each one fits on its own, but together they claim far more bytes
             // than the file holds.
             for (const QByteArray& tag : tableTags(d)) {
                 putU32(d, table(d, tag.constData()).record + 8, 12);
                 putU32(d, table(d, tag.constData()).record + 12, std::uint32_t(d.size() - 12));
             }
         }},
        {"head too short", [&](QByteArray& d) { putU32(d, table(d, "head").record + 12, 20); }},
        {"units per em 0", [&](QByteArray& d) { putU16(d, table(d, "head").offset + 18, 0); }},
        {"loca format 2", [&](QByteArray& d) { putU16(d, table(d, "head").offset + 50, 2); }},
        {"hhea too short", [&](QByteArray& d) { putU32(d, table(d, "hhea").record + 12, 20); }},
        {"post too short", [&](QByteArray& d) { putU32(d, table(d, "post").record + 12, 16); }},
        {"more metrics than hmtx holds",
         [&](QByteArray& d) { putU16(d, table(d, "hhea").offset + 34, 0xFFFF); }},
        {"loca runs backwards", [&](QByteArray& d) { putU32(d, locaEntry(d, 6), 0); }},
        {"loca past the glyph table",
         [&](QByteArray& d) {
             // The last loca entry, one past the final glyph, is set 64 bytes beyond the glyph
             // table's length.
             putU32(d, locaEntry(d, kSynthGlyphs), std::uint32_t(table(d, "glyf").length + 64));
         }},
        {"loca entries overlap",
         [&](QByteArray& d) {
             const std::uint32_t length = std::uint32_t(table(d, "glyf").length);
             // Glyph i spans loca[i] to loca[i+1], so each even glyph spans the whole table and
             // overlaps the others, while each odd glyph runs backwards. The keep list names only
             // even glyphs, so it exercises the overlap.
             for (int i = 0; i <= kSynthGlyphs; ++i) putU32(d, locaEntry(d, i), i % 2 ? length : 0);
         },
         {0, 2, 6, 8, 10}},
        {"glyph shorter than its header", [&](QByteArray& d) { putU32(d, locaEntry(d, 1), 4); }},
        {"components run past the glyph",
         [&](QByteArray& d) { putU16(d, glyphAt(d, 3) + 18, 0x0023); }},
        {"component beyond the glyphs",
         [&](QByteArray& d) { putU16(d, glyphAt(d, 3) + 12, 0xFFFF); }},
        {"cmap subtable past the table",
         [&](QByteArray& d) { putU32(d, table(d, "cmap").offset + 8, 0x7FFFFFFF); }},
        {"cmap segments past the subtable",
         [&](QByteArray& d) { putU16(d, table(d, "cmap").offset + 12 + 6, 0xFFFE); }},
        {"cmap record list past the table",
         [&](QByteArray& d) { putU16(d, table(d, "cmap").offset + 2, 0x4000); }},
        {"name records past the table",
         [&](QByteArray& d) { putU16(d, table(d, "name").offset + 2, 0xFFFF); }},
        {"name string past the storage",
         [&](QByteArray& d) { putU16(d, table(d, "name").offset + 6 + 12 * 3 + 10, 0xFFF0); }},
        {"collection count past the data",
         [](QByteArray& d) {
             // Wrapping makes the font member 0 of a collection; offset 8 of the collection header
             // is the member count.
             d = makeCollection({d});
             putU32(d, 8, 0x40000000);
         }},
        {"collection member past the data",
         [](QByteArray& d) {
             d = makeCollection({d});
             // Offset 12 holds member 0's start, and pointing it at the end of the data leaves
             // that member no bytes.
             putU32(d, 12, std::uint32_t(d.size()));
         }},
        {"collection member's directory cut",
         [](QByteArray& d) {
             d = makeCollection({d});
             // Eight bytes before the end leave too little room for the member's 12-byte offset
             // table.
             putU32(d, 12, std::uint32_t(d.size() - 8));
         }},
    };
    platform::ScopedRecordingUi ui;  // patched tables fail their checksums
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SynthOptions o;
        // The long loca format keeps the 4-byte stride of locaEntry right for every patch.
        o.locaFormat = 1;
        QByteArray data = synthFont(o).build();
        c.patch(data);
        // Initialize, LoadFont and PackFont all sit inside one EXPECT_THROW, so the Error may come
        // from any of these stages but must come from one.
        EXPECT_THROW(
            {
                TrueTypeCollection collection;
                collection.Initialize(data, data.size());
                TrueTypeFont* font =
                    collection.LoadFont(QStringLiteral("Synth Regular"), false, false);
                std::vector<std::uint16_t> keep = c.keep;
                if (keep.empty()) {
                    keep.resize(kSynthGlyphs);
                    // An empty keep list stands for every glyph, 0 to kSynthGlyphs - 1.
                    std::iota(keep.begin(), keep.end(), 0);
                }
                if (font) collection.PackFont(font, keep);
            },
            Error);
    }
}

}  // namespace
}  // namespace ledgrove
