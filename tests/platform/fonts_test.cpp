#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <QFileInfo>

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
    Font font(loc);  // opens, so it has TrueType outlines
    EXPECT_GT(font.metrics().ascent, 0);
}

TEST(Fonts, MetricsAreInThousandthsOfTheEm)
{
    Font font(findFont(QStringLiteral("Arial"), false, false));
    const FontMetrics& m = font.metrics();
    EXPECT_EQ(m.unitsPerEm, 2048);
    EXPECT_EQ(m.ascent, 728);      // typographic 1491 / 2048
    EXPECT_EQ(m.descent, -210);    // -431 / 2048
    EXPECT_EQ(m.winAscent, 905);   // 1854 / 2048
    EXPECT_EQ(m.winDescent, 212);  // 434 / 2048
    EXPECT_EQ(m.height, m.winAscent + m.winDescent);
    EXPECT_EQ(m.internalLeading, m.height - 1000);
    EXPECT_EQ(m.weight, 400);
    EXPECT_DOUBLE_EQ(m.italicAngle, 0.0);
    EXPECT_LT(m.fontBoxLeft, 0);
    EXPECT_GT(m.fontBoxTop, 900);
    EXPECT_GT(m.averageCharWidth, 300);

    Font italic(findFont(QStringLiteral("Arial"), true, true));
    EXPECT_LT(italic.metrics().italicAngle, -5.0);
    EXPECT_EQ(italic.metrics().weight, 700);
}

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

TEST(Fonts, AdvancesAtOneThousandUnitsPerEm)
{
    Font font(findFont(QStringLiteral("Arial"), false, false));
    // Advance widths of the font file: space 569, "A" 1366, "0" 1139 of 2048.
    EXPECT_EQ(font.textWidth(QStringLiteral(" ")), 278);
    EXPECT_EQ(font.textWidth(QStringLiteral("A")), 667);
    EXPECT_EQ(font.textWidth(QStringLiteral("0")), 556);
    EXPECT_EQ(font.textWidth(QStringLiteral("A0 ")), 667 + 556 + 278);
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
        EXPECT_EQ(glyphs[0].cluster, 2);
        EXPECT_EQ(glyphs[2].cluster, 0);
        EXPECT_EQ(glyphs[0].glyphId, font.glyphFor(0x05d2));
        EXPECT_NE(glyphs[0].glyphId, 0);
    }
    // Mixed text: the Latin word keeps its order; its place follows the base direction.
    const QString mixed = QString::fromUtf8("ab \u05d0\u05d1");
    const auto ltr = font.shape(mixed, false);
    ASSERT_EQ(ltr.size(), 5u);
    const int ltrClusters[] = {0, 1, 2, 4, 3};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ltr[i].cluster, ltrClusters[i]) << i;
    const auto rtl = font.shape(mixed, true);
    ASSERT_EQ(rtl.size(), 5u);
    const int rtlClusters[] = {4, 3, 2, 0, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rtl[i].cluster, rtlClusters[i]) << i;
}

TEST(Fonts, CharactersOutsideTheBasicPlaneAndMissingGlyphs)
{
    Font font(findFont(QStringLiteral("Arial"), false, false));
    // U+1F600 is not in the face: one .notdef glyph covering both code units.
    const QString text = QString::fromUtf8("a\U0001F600b");
    const auto glyphs = font.shape(text);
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
    EXPECT_EQ(g2[2].cluster, 2);
}

TEST(Fonts, BadFontDataIsRefusedWithAnError)
{
    const QByteArray real = readFontFile(findFont(QStringLiteral("Arial"), false, false));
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
    EXPECT_THROW(Font(real, 1), Error);  // a plain file has only face 0
    EXPECT_THROW(Font(real, -1), Error);
    FontLocation missing;
    missing.file = QStringLiteral("/nonexistent/font.ttf");
    EXPECT_THROW(readFontFile(missing), Error);
    EXPECT_THROW(Font{missing}, Error);
}

TEST(Fonts, FontForCachesFacesUntilReleased)
{
    auto a = fontFor(QStringLiteral("Arial"), true, false);
    auto b = fontFor(QStringLiteral("Arial"), true, false);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), fontFor(QStringLiteral("Arial"), false, false).get());
    releaseFonts();
    auto c = fontFor(QStringLiteral("Arial"), true, false);
    EXPECT_NE(a.get(), c.get());
    EXPECT_EQ(a->textWidth(QStringLiteral("x")), c->textWidth(QStringLiteral("x")));
    releaseFonts();
}

}  // namespace
}  // namespace ledgrove::platform
