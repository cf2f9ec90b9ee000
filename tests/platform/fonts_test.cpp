/*
 * Tests for font lookup, metrics and text shaping. findFont maps a family and a style to a file
 * location, Font opens that location, and fontFor caches Font objects until releaseFonts is
 * called. Metrics and advances are scaled to 1000 units per em. Shaping returns glyphs in visual
 * order, and each glyph carries the index of the face it came from, where 0 is the named face and
 * a higher index is a fallback face for characters that face lacks. Several tests compare the
 * results against HarfBuzz directly or against a freshly opened face.
 */
#include "platform/fonts.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <QFile>
#include <QFileInfo>
#include <tuple>

#include "platform/error.h"

namespace ledgrove::platform {
namespace {

TEST(Fonts, ArialResolvesToLiberationSansInEveryStyle)
{
    struct Case {
        bool bold, italic;
        const char* file;
    } cases[] = {
        {false, false, "LiberationSans-Regular.ttf"},
        {true, false, "LiberationSans-Bold.ttf"},
        {false, true, "LiberationSans-Italic.ttf"},
        {true, true, "LiberationSans-BoldItalic.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Arial is not installed, so every style of it must resolve to the matching Liberation
        // Sans file, at face index 0 of that file.
        const FontLocation loc = findFont(QStringLiteral("Arial"), c.bold, c.italic);
        EXPECT_EQ(QFileInfo(loc.file).fileName(), QString::fromLatin1(c.file));
        EXPECT_EQ(loc.index, 0);
        EXPECT_EQ(loc.family, QStringLiteral("Liberation Sans"));
        EXPECT_EQ(loc.bold, c.bold);
        EXPECT_EQ(loc.italic, c.italic);
    }
    EXPECT_EQ(findFont(QStringLiteral("Arial"), true, false).fullName,
              QStringLiteral("Liberation Sans Bold"));
}

TEST(Fonts, UnknownFamilyFallsBackToAnInstalledTrueTypeFace)
{
    const FontLocation loc = findFont(QStringLiteral("No Such Family 4711"), false, false);
    EXPECT_FALSE(loc.file.isEmpty());
    // Constructing a Font throws on data it cannot use, so getting past this line shows that the
    // fallback location holds a usable face.
    Font font(loc);  // opens, so it has TrueType outlines
    EXPECT_GT(font.metrics().ascent, 0);
}

// Each value is the font-unit figure times 1000 divided by unitsPerEm, rounded, so the ascent 1491
// gives 1491000 / 2048 = 728.03, which becomes 728.
TEST(Fonts, MetricsAreInThousandthsOfTheEm)
{
    Font font(findFont(QStringLiteral("Arial"), false, false));
    const FontMetrics& m = font.metrics();
    EXPECT_EQ(m.unitsPerEm, 2048);
    EXPECT_EQ(m.ascent, 728);      // typographic 1491 / 2048
    EXPECT_EQ(m.descent, -210);    // -431 / 2048
    EXPECT_EQ(m.winAscent, 905);   // 1854 / 2048
    EXPECT_EQ(m.winDescent, 212);  // 434 / 2048
    // The height is the sum of the two Windows extents, 905 + 212 = 1117. The internal leading is
    // whatever exceeds one em, 1117 - 1000 = 117.
    EXPECT_EQ(m.height, m.winAscent + m.winDescent);
    EXPECT_EQ(m.internalLeading, m.height - 1000);
    EXPECT_EQ(m.weight, 400);
    EXPECT_DOUBLE_EQ(m.italicAngle, 0.0);
    EXPECT_LT(m.fontBoxLeft, 0);
    EXPECT_GT(m.fontBoxTop, 900);
    EXPECT_GT(m.averageCharWidth, 300);

    Font italic(findFont(QStringLiteral("Arial"), true, true));
    // Italic faces lean to the right, which gives a negative angle, and bold reports weight 700.
    EXPECT_LT(italic.metrics().italicAngle, -5.0);
    EXPECT_EQ(italic.metrics().weight, 700);
}

// Each text is a kerning pair or a ligature candidate. Shaping must still give one glyph per
// character, each with the face's own advance and with the cluster equal to the character's index.
TEST(Fonts, LatinTextIsOneGlyphPerCharacterWithoutKerningOrLigatures)
{
    Font font(findFont(QStringLiteral("DejaVu Sans"), false, false));
    struct Case {
        const char* text;
    } cases[] = {{"ab cd"}, {"AV"}, {"To"}, {"fi"}, {"ffl"}, {"Wa."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        const auto glyphs = font.shape(text);
        ASSERT_EQ(glyphs.size(), static_cast<size_t>(text.size()));
        int sum = 0;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const char32_t ch = text.at(static_cast<int>(i)).unicode();
            EXPECT_EQ(glyphs[i].glyphId, font.glyphFor(ch));
            EXPECT_EQ(glyphs[i].advance, font.glyphAdvance(font.glyphFor(ch)));
            EXPECT_EQ(glyphs[i].cluster, static_cast<int>(i));
            sum += glyphs[i].advance;
        }
        EXPECT_EQ(font.textWidth(text), sum);
    }
}

// Plain ASCII skips the shaper where the face allows it; the glyphs must be
// the ones the shaper gives with the same features, in every face we use.
TEST(Fonts, AsciiTextShapesAsTheShaperShapesIt)
{
    // The printable range 0x20 to 0x7E covers every ASCII character the fast path could take.
    QString printable;
    for (char16_t c = 0x20; c <= 0x7E; ++c) printable += QChar(c);
    const QString texts[] = {printable,
                             QStringLiteral("fi ffl AV To Wa."),
                             QStringLiteral("1,234.56"),
                             QStringLiteral("2023-01-05"),
                             QStringLiteral("a\tb\x7f"),
                             QStringLiteral("--> <= != www")};
    const struct {
        const char* family;
        bool bold, italic;
    } faces[] = {{"Arial", false, false},
                 {"Arial", true, true},
                 {"DejaVu Sans", false, false},
                 {"DejaVu Sans Mono", true, false}};
    for (const auto& f : faces) {
        SCOPED_TRACE(f.family);
        const FontLocation where = findFont(QString::fromLatin1(f.family), f.bold, f.italic);
        Font font(where);
        QFile file(where.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        // The reference is built with HarfBuzz straight from the same file bytes and the same face
        // index, so nothing of Font's own path takes part.
        hb_blob_t* blob = hb_blob_create(data.constData(), unsigned(data.size()),
                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* face = hb_face_create(blob, unsigned(where.index));
        hb_font_t* shaper = hb_font_create(face);
        // A scale of 1000 matches the 1000 units per em that Font reports.
        hb_font_set_scale(shaper, 1000, 1000);
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            // Control characters are replaced by blanks in the reference, because Font shapes them
            // as blanks. The script is set to Latin only when a letter is present, and to Common
            // otherwise.
            QString blanked = text;
            bool letters = false;
            for (QChar& c : blanked) {
                letters = letters || c.isLetter();
                if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
            }
            hb_buffer_t* buffer = hb_buffer_create();
            hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(blanked.utf16()),
                                int(blanked.size()), 0, int(blanked.size()));
            hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
            hb_buffer_set_script(buffer, letters ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON);
            hb_buffer_guess_segment_properties(buffer);
            std::vector<hb_feature_t> off;
            // Kerning and every ligature feature are turned off for the whole buffer, matching the
            // features Font shapes with.
            for (const char* tag : {"kern", "liga", "clig", "dlig", "hlig"})
                off.push_back({hb_tag_from_string(tag, -1), 0, HB_FEATURE_GLOBAL_START,
                               HB_FEATURE_GLOBAL_END});
            hb_shape(shaper, buffer, off.data(), unsigned(off.size()));
            unsigned n = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
            // The glyph id, advance, cluster and both offsets are compared as one tuple per glyph.
            // The whole width must also equal the sum of the reference advances.
            std::vector<std::tuple<int, int, int, int, int>> expected, got;
            int width = 0;
            for (unsigned i = 0; i < n; ++i) {
                expected.emplace_back(info[i].codepoint, pos[i].x_advance, info[i].cluster,
                                      pos[i].x_offset, pos[i].y_offset);
                width += pos[i].x_advance;
            }
            for (const ShapedGlyph& g : font.shape(text)) {
                // Printable ASCII in these faces never needs a fallback face.
                EXPECT_EQ(g.face, 0);
                got.emplace_back(g.glyphId, g.advance, g.cluster, g.xOffset, g.yOffset);
            }
            EXPECT_EQ(got, expected);
            EXPECT_EQ(font.textWidth(text), width);
            hb_buffer_destroy(buffer);
        }
        hb_font_destroy(shaper);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
}

TEST(Fonts, AdvancesAtOneThousandUnitsPerEm)
{
    Font font(findFont(QStringLiteral("Arial"), false, false));
    // Advance widths of the font file: space 569, "A" 1366, "0" 1139 of 2048.
    EXPECT_EQ(font.textWidth(QStringLiteral(" ")), 278);
    // The advances in the font file scale as follows: 569 becomes 277.8 and rounds to 278, 1366
    // becomes 666.99 and rounds to 667, and 1139 becomes 556.15 and rounds to 556.
    EXPECT_EQ(font.textWidth(QStringLiteral("A")), 667);
    EXPECT_EQ(font.textWidth(QStringLiteral("0")), 556);
    // The width of a string is the plain sum of its glyph advances.
    EXPECT_EQ(font.textWidth(QStringLiteral("A0 ")), 667 + 556 + 278);
    // Empty text gives no glyphs and a width of 0.
    EXPECT_TRUE(font.shape(QString()).empty());
    EXPECT_EQ(font.textWidth(QString()), 0);
}

TEST(Fonts, RightToLeftTextComesOutInVisualOrder)
{
    Font font(findFont(QStringLiteral("DejaVu Sans"), false, false));
    const QString hebrew = QString::fromUtf8("\u05d0\u05d1\u05d2");  // alef bet gimel
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        const auto glyphs = font.shape(hebrew, rtl);
        ASSERT_EQ(glyphs.size(), 3u);
        // Glyphs come out in visual order, so the last character of a Hebrew run comes first in
        // both base directions.
        EXPECT_EQ(glyphs[0].cluster, 2);
        EXPECT_EQ(glyphs[2].cluster, 0);
        EXPECT_EQ(glyphs[0].glyphId, font.glyphFor(0x05d2));
        EXPECT_NE(glyphs[0].glyphId, 0);
    }
    // Mixed text: the Latin word keeps its order; its place follows the base direction.
    const QString mixed = QString::fromUtf8("ab \u05d0\u05d1");
    const auto ltr = font.shape(mixed, false);
    ASSERT_EQ(ltr.size(), 5u);
    // With a left-to-right base the Latin "ab " comes first, and the two Hebrew letters follow in
    // reverse, as 4 then 3.
    const int ltrClusters[] = {0, 1, 2, 4, 3};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ltr[i].cluster, ltrClusters[i]) << i;
    const auto rtl = font.shape(mixed, true);
    ASSERT_EQ(rtl.size(), 5u);
    // With a right-to-left base the Hebrew run comes first, the space comes next, and "ab" comes
    // last, still in reading order.
    const int rtlClusters[] = {4, 3, 2, 0, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rtl[i].cluster, rtlClusters[i]) << i;
}

TEST(Fonts, ShapingATextAgainGivesWhatAFreshFaceGives)
{
    // The same text in both directions, then again after enough other texts
    // to empty what the face keeps of its shaping.
    const FontLocation where = findFont(QStringLiteral("DejaVu Sans"), false, false);
    Font font(where);
    auto key = [](const std::vector<ShapedGlyph>& glyphs) {
        std::vector<std::tuple<int, int, int, int, int, int>> k;
        for (const ShapedGlyph& g : glyphs)
            k.emplace_back(g.glyphId, g.face, g.advance, g.cluster, g.xOffset, g.yOffset);
        return k;
    };
    const QString mixed = QString::fromUtf8("ab \u05d0\u05d1 12");
    // Each round shapes the same text in both directions and checks it against a new Font for that
    // location, which starts with nothing stored.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (bool rtl : {false, true, false}) {
            SCOPED_TRACE(rtl);
            Font fresh(where);
            const auto expected = fresh.shape(mixed, rtl);
            EXPECT_EQ(key(font.shape(mixed, rtl)), key(expected));
            int width = 0;
            for (const ShapedGlyph& g : expected) width += g.advance;
            EXPECT_EQ(font.textWidth(mixed, rtl), width);
        }
        // The 9000 distinct number strings are meant to push earlier shaping results out of
        // whatever the face keeps. The second round then checks that reshaping gives the same
        // result.
        for (int i = 0; i < 9000; ++i) font.textWidth(QString::number(i));
    }
}

TEST(Fonts, WidthBoundIsNeverBelowTheShapedWidth)
{
    QString ascii;
    for (char16_t c = 0x20; c <= 0x7E; ++c) ascii += QChar(c);
    const struct {
        const char* family;
        bool bold;
    } faces[] = {{"Arial", false}, {"Arial", true}, {"DejaVu Sans", false}};
    for (const auto& f : faces) {
        SCOPED_TRACE(f.family);
        Font font(findFont(QString::fromLatin1(f.family), f.bold, false));
        for (const QChar c : ascii) {
            const QString one(c);
            // The bound is a quick upper estimate, and it must never be less than the true shaped
            // width, neither for a single character nor for the whole string.
            EXPECT_GE(font.textWidthBound(one), font.textWidth(one)) << char(c.unicode());
        }
        // The other texts hold a non-ASCII letter, a tab or a Hebrew letter, and for these the
        // bound reports -1.
        EXPECT_GE(font.textWidthBound(ascii), font.textWidth(ascii));
        // Text beyond printable ASCII has no bound: it may need other faces.
        for (const char* other : {"caf\u00e9", "tab\there", "\u05d0"})
            EXPECT_EQ(font.textWidthBound(QString::fromUtf8(other)), -1) << other;
    }
}

TEST(Fonts, CharactersOutsideTheBasicPlaneAndMissingGlyphs)
{
    Font font(findFont(QStringLiteral("Arial"), false, false));
    // U+F0000 (private use) is in no installed face: one .notdef glyph
    // covering both code units.
    const QString text = QString::fromUtf8("a\U000F0000b");
    const auto glyphs = font.shape(text);
    // A character outside the basic plane takes two UTF-16 units. It becomes a single .notdef
    // glyph, id 0, at cluster 1, so 'b' sits at cluster 3.
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[1].glyphId, 0);
    EXPECT_EQ(glyphs[1].cluster, 1);
    EXPECT_EQ(glyphs[2].cluster, 3);
    // A lone surrogate does not upset the cluster positions.
    QString lone = QStringLiteral("x");
    lone.append(QChar(0xD800));
    lone.append(QLatin1Char('y'));
    const auto g2 = font.shape(lone);
    ASSERT_EQ(g2.size(), 3u);
    // A lone high surrogate is one unit, so 'y' keeps its index, 2, as its cluster.
    EXPECT_EQ(g2[2].cluster, 2);
}

TEST(Fonts, CharactersTheFaceLacksComeFromAFallbackFaceThatHasThem)
{
    const auto arial = fontFor(QStringLiteral("Arial"), false, false);
    struct Case {
        const char* name;
        QString text;
        bool fallback;  // Liberation Sans has Hebrew with its points itself
    } cases[] = {
        {"arabic", QString::fromUtf8("بنك الراجحي"), true},
        {"hebrew pointed", QString::fromUtf8("שָׁלוֹם"), false},
        {"thai", QString::fromUtf8("สวัสดี"), true},
        {"devanagari", QString::fromUtf8("नमस्ते"), true},
        {"chinese", QString::fromUtf8("中国银行"), true},
        {"japanese", QString::fromUtf8("みずほ銀行"), true},
        {"korean", QString::fromUtf8("국민은행"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In "Pay " the clusters 0 to 2 are the Latin letters, 3 is the space, and 4 onward is the
        // script text. The space is left unchecked because it may fall into either face. Glyph id
        // 0 would mean the character went missing.
        const auto glyphs = arial->shape(QStringLiteral("Pay ") + c.text);
        ASSERT_FALSE(glyphs.empty());
        int width = 0;
        for (const ShapedGlyph& g : glyphs) {
            EXPECT_NE(g.glyphId, 0);
            width += g.advance;
            const Font& face = arial->face(g.face);
            // Latin stays with the named face; the script comes from another.
            if (g.cluster < 3 || !c.fallback) {
                EXPECT_EQ(g.face, 0);
            } else if (g.cluster >= 4) {
                EXPECT_GT(g.face, 0);
                EXPECT_NE(face.location().family, QStringLiteral("Liberation Sans"));
            }
            // Face index 0 is the named face itself and has no fallback entry. Every other index
            // has one.
            EXPECT_EQ(arial->fallbackFace(g.face).get() == nullptr, g.face == 0);
        }
        EXPECT_EQ(arial->textWidth(QStringLiteral("Pay ") + c.text), width);
        // Shaped as the fallback face shapes it alone: joining and
        // reordering see the whole word.
        const int k = glyphs.back().face > 0 ? glyphs.back().face : glyphs.front().face;
        // The script text is shaped alone in the fallback face of the last glyph and compared with
        // the glyphs it got inside the sentence. This checks that the run was shaped as a whole
        // word, with joining and reordering intact.
        std::vector<std::uint16_t> alone, inText;
        for (const ShapedGlyph& g : arial->face(k).shape(c.text)) alone.push_back(g.glyphId);
        for (const ShapedGlyph& g : glyphs)
            if (g.cluster >= 4) inText.push_back(g.glyphId);
        EXPECT_EQ(inText, alone);
    }
}

TEST(Fonts, FallbackFacesAreSharedAndLatinTextNeedsNone)
{
    const auto regular = fontFor(QStringLiteral("Arial"), false, false);
    const auto serif = fontFor(QStringLiteral("Times New Roman"), false, false);
    // Accented Latin letters, the digits and the euro sign all stay in the named face, so no
    // fallback is opened for them.
    for (const ShapedGlyph& g : regular->shape(QString::fromUtf8("Grüße, Ærø & Đặng 12,50 €")))
        EXPECT_EQ(g.face, 0);
    const auto a = regular->shape(QString::fromUtf8("中"));
    const auto b = serif->shape(QString::fromUtf8("中"));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    // Two different named faces that need the same fallback get the very same Font object.
    EXPECT_EQ(&regular->face(a[0].face), &serif->face(b[0].face));
    EXPECT_EQ(regular->faceFor(U'中'), a[0].face);
    EXPECT_EQ(regular->faceFor(U'A'), 0);
    // faceFor gives 0 for the named face, the fallback index for a character only a fallback has,
    // and -1 when no installed face has the character.
    EXPECT_EQ(regular->faceFor(U'\U000F0000'), -1);
}

TEST(Fonts, RightToLeftFallbackTextKeepsItsPlaceAmongLatinWords)
{
    const auto arial = fontFor(QStringLiteral("Arial"), false, false);
    // "ab بنك cd": the Arabic word reads right to left between the Latin ones.
    const QString text = QString::fromUtf8("ab \u0628\u0646\u0643 cd");
    const auto glyphs = arial->shape(text);
    std::vector<int> clusters;
    for (const ShapedGlyph& g : glyphs) clusters.push_back(g.cluster);
    // The Arabic letters at clusters 3 to 5 come out reversed, while the Latin words and spaces
    // around them keep their order under the left-to-right base.
    const std::vector<int> expected = {0, 1, 2, 5, 4, 3, 6, 7, 8};
    EXPECT_EQ(clusters, expected);
}

TEST(Fonts, ControlCharactersAreShapedAsBlanks)
{
    const auto arial = fontFor(QStringLiteral("Arial"), false, false);
    const auto blank = arial->shape(QStringLiteral("a b"));
    for (const char16_t c : {u'\t', u'\x01', u'\x1F', u'\x7F', u'\x85'}) {
        SCOPED_TRACE(int(c));
        QString text = QStringLiteral("a b");
        // Tab, C0 controls, DEL and the C1 NEL character each replace the blank in "a b". The
        // result must shape exactly like that blank, and blankControlCharacters must turn the text
        // back into "a b".
        text[1] = QChar(c);
        const auto glyphs = arial->shape(text);
        ASSERT_EQ(glyphs.size(), blank.size());
        EXPECT_EQ(glyphs[1].glyphId, blank[1].glyphId);
        EXPECT_EQ(glyphs[1].advance, blank[1].advance);
        EXPECT_EQ(blankControlCharacters(text), QStringLiteral("a b"));
    }
}

TEST(Fonts, BadFontDataIsRefusedWithAnError)
{
    const QByteArray real = readFontFile(findFont(QStringLiteral("Arial"), false, false));
    // The cases are empty data, text, a header-sized cut, a third of the real file and all zero
    // bytes. Each one must either throw Error or give a Font whose shaping still returns.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("not a font at all"),
        real.left(12),
        real.left(real.size() / 3),
        QByteArray(4096, '\0'),
    };
    for (const QByteArray& data : cases) {
        SCOPED_TRACE(data.size());
        try {
            Font font(data, 0);
            // FreeType may accept a truncated file it can still parse lazily;
            // shaping must then stay safe.
            (void)font.textWidth(QStringLiteral("Hello"));
        } catch (const Error&) {
        }
    }
    // A single-face file accepts only index 0, so index 1 and any negative index throw.
    EXPECT_THROW(Font(real, 1), Error);  // a plain file has only face 0
    EXPECT_THROW(Font(real, -1), Error);
    FontLocation missing;
    missing.file = QStringLiteral("/nonexistent/font.ttf");
    // A missing file throws both when read directly and when a Font is built from it.
    EXPECT_THROW(readFontFile(missing), Error);
    EXPECT_THROW(Font{missing}, Error);
}

TEST(Fonts, FontForCachesFacesUntilReleased)
{
    auto a = fontFor(QStringLiteral("Arial"), true, false);
    auto b = fontFor(QStringLiteral("Arial"), true, false);
    // Equal family and style give the same cached object, while another style gives a different
    // one.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), fontFor(QStringLiteral("Arial"), false, false).get());
    releaseFonts();
    // releaseFonts empties the cache, so the next lookup opens a new Font. The old shared pointer
    // stays usable and measures the same.
    auto c = fontFor(QStringLiteral("Arial"), true, false);
    EXPECT_NE(a.get(), c.get());
    EXPECT_EQ(a->textWidth(QStringLiteral("x")), c->textWidth(QStringLiteral("x")));
    // The cache is released again so that later tests start with it empty.
    releaseFonts();
}

}  // namespace
}  // namespace ledgrove::platform
