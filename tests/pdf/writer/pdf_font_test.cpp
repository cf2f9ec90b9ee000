#include "pdf/writer/pdf_font.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>

#include "../truetype/ttf_test_fonts.h"
#include "pdf/truetype/true_type_collection.h"
#include "pdf/writer/pdf_export.h"
#include "pdf_test_support.h"
#include "pdf_text_fixture.h"
#include "platform/fonts.h"

namespace ledgrove {
namespace {

using test::exportToArtifact;
using test::extractedText;
using test::listedFonts;
using test::makeMemoReport;
using test::MemoSpec;
using test::objectText;

TReportFont reportFont(const QString& face, TFontStyles style = 0)
{
    TReportFont f;
    f.Name = face;
    f.Style = style;
    return f;
}

// The text of each code of `g` in the order shown: what readers copy that
// take no text from marked spans.
QString copiedText(const TPDFFont& font, const PdfGlyphs& g)
{
    QString copied;
    for (const PdfGlyphRun& r : font.LastRemappedRuns)
        for (size_t i = r.begin; i < r.end; ++i) {
            const TPDFFont& f = *r.font;
            const auto alias = std::find_if(f.Aliases.begin(), f.Aliases.end(),
                                            [&](const PdfGlyphAlias& a) { return a.code == g[i]; });
            if (alias != f.Aliases.end()) {
                EXPECT_GE(alias->code, f.face().glyphCount()) << "an alias is no glyph";
                copied += alias->text;
                continue;
            }
            const auto at = std::find(f.UsedAlphabet.begin(), f.UsedAlphabet.end(), g[i]);
            EXPECT_NE(at, f.UsedAlphabet.end());
            if (at != f.UsedAlphabet.end())
                copied += f.UsedAlphabetUnicode[size_t(at - f.UsedAlphabet.begin())];
        }
    return copied;
}

TEST(PdfFont, NameText)
{
    struct Case {
        const char* face;
        bool bold, italic, special;
        const char* name;
    };
    const Case cases[] = {
        {"Arial", true, false, false, "Arial,Bold"},
        {"Arial", false, true, false, "Arial,Italic"},
        {"Times New Roman", true, true, false, "Times#20New#20Roman,BoldItalic"},
        {"Arial Black", true, false, true, "Arial#20Black"},
        {"Arial", false, false, false, "Arial"},
        {"A(b)%<c>[d]{e}/f", false, false, false, "A#28b#29#25#3Cc#3E#5Bd#5D#7Be#7D#2Ff"},
        // A "#" of its own would start an escape in the PDF name.
        {"Font#1", false, false, false, "Font#231"},
        // Bytes beyond ASCII are escaped in their UTF-8 form.
        {"\xC3\x9C"
         "ber",
         false, false, false, "#C3#9Cber"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        EXPECT_EQ(PdfFontNameText(QString::fromUtf8(c.face), c.bold, c.italic, c.special),
                  QByteArray(c.name));
    }
}

TEST(PdfFont, SpecialFaces)
{
    struct Case {
        QString face;
        bool special;
    };
    const Case cases[] = {
        {QStringLiteral("Arial Black"), true},
        {QStringLiteral("arial black"), true},
        {QStringLiteral("ARIAL NARROW"), true},
        {QStringLiteral("Arial Unicode MS"), true},
        {QStringLiteral("MS UI Gothic"), true},
        {QString::fromUtf16(u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"), true},
        {QString::fromUtf16(u"\uFF2D\uFF33 \uFF30\u660E\u671D"), true},
        {QStringLiteral("MS Gothic"), false},  // the English name is not in the list
        {QStringLiteral("Arial"), false},
        {QStringLiteral("Arial Black "), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face.toStdString());
        EXPECT_EQ(IsSpecialFont(c.face), c.special);
    }
}

TEST(PdfFont, RemapRecordsEachGlyphOnce)
{
    TPDFFont font(reportFont(QStringLiteral("Arial")));
    font.FillOutlineTextMetrix();
    const auto face = platform::fontFor(QStringLiteral("Arial"), false, false);
    const std::uint16_t a = face->glyphFor('a'), b = face->glyphFor('b'), sp = face->glyphFor(' ');

    const PdfGlyphs g = font.RemapString(QStringLiteral("ab ab"), false);
    EXPECT_EQ(g, (PdfGlyphs{a, b, sp, a, b}));
    EXPECT_EQ(font.LastRemappedStrSpacesCount, 1);
    EXPECT_EQ(font.LastRemappedStrWidth, face->textWidth(QStringLiteral("ab ab")));
    EXPECT_EQ(font.LastRemappedVisual, QStringLiteral("xx xx"));
    EXPECT_EQ(font.UsedAlphabet, (std::vector<std::uint16_t>{a, b, sp}));
    EXPECT_EQ(
        font.UsedAlphabetUnicode,
        (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(" ")}));
    EXPECT_EQ(font.Widths, (std::vector<int>{face->glyphAdvance(a), face->glyphAdvance(b),
                                             face->glyphAdvance(sp)}));

    // Known glyphs are not recorded again; an empty text gives no glyphs.
    font.RemapString(QStringLiteral("ba c"), false);
    EXPECT_EQ(font.UsedAlphabet.size(), 4u);
    EXPECT_EQ(font.UsedAlphabetUnicode.back(), QStringLiteral("c"));
    EXPECT_TRUE(font.RemapString(QString(), false).empty());
    EXPECT_EQ(font.LastRemappedStrWidth, 0);
    EXPECT_EQ(font.LastRemappedStrSpacesCount, 0);
    EXPECT_EQ(font.UsedAlphabet.size(), 4u);
}

TEST(PdfFont, GlyphsStandForTheirOwnCharactersInAnyDirection)
{
    const QString dejavu = QStringLiteral("DejaVu Sans");
    const auto face = platform::fontFor(dejavu, false, false);
    struct Case {
        const char* name;
        QString text;
        bool rtl;
        QString visual;  // the characters in the order they are shown
    };
    const Case cases[] = {
        {"left to right", QStringLiteral("ab cd"), false, QStringLiteral("ab cd")},
        {"right to left", QString::fromUtf16(u"\u05D0\u05D1 \u05D2\u05D3\u05D4"), true,
         QString::fromUtf16(u"\u05D4\u05D3\u05D2 \u05D1\u05D0")},
        // Latin inside a right-to-left line keeps its own order.
        {"mixed", QString::fromUtf16(u"\u05D0\u05D1 xy"), true,
         QString::fromUtf16(u"xy \u05D1\u05D0")},
        {"mixed in a left-to-right line", QString::fromUtf16(u"ab \u05D0\u05D1\u05D2"), false,
         QString::fromUtf16(u"ab \u05D2\u05D1\u05D0")},
        // A letter's point is shown before it and stands for itself, not the letter.
        {"right to left with a point", QString::fromUtf16(u"\u05D0\u05B8\u05D1 \u05D2"), true,
         QString::fromUtf16(u"\u05D2 \u05D1\u05B8\u05D0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPDFFont font(reportFont(dejavu));
        font.FillOutlineTextMetrix();
        const PdfGlyphs g = font.RemapString(c.text, c.rtl);
        ASSERT_EQ(g.size(), size_t(c.visual.size()));
        QString blanks;
        for (qsizetype i = 0; i < c.visual.size(); ++i) {
            EXPECT_EQ(g[size_t(i)], face->glyphFor(c.visual[i].unicode())) << i;
            blanks += c.visual[i] == QLatin1Char(' ') ? QLatin1Char(' ') : QLatin1Char('x');
        }
        EXPECT_EQ(font.LastRemappedVisual, blanks);
        EXPECT_EQ(font.LastRemappedStrSpacesCount, 1);
        // Every recorded glyph maps back to the character it was shaped from.
        for (size_t i = 0; i < font.UsedAlphabet.size(); ++i) {
            const QString& text = font.UsedAlphabetUnicode[i];
            ASSERT_EQ(text.size(), 1);
            EXPECT_EQ(face->glyphFor(text[0].unicode()), font.UsedAlphabet[i]) << i;
        }
    }
}

TEST(PdfFont, LigatureCarriesAllItsCharacters)
{
    const QString dejavu = QStringLiteral("DejaVu Sans");
    // Seen, lam, alef, meem, a blank and seen: lam and alef join into one
    // glyph, which carries the first of them; a blank glyph of no width
    // after it carries the other (some readers misread a glyph's text of
    // several characters).
    const QString text = QString::fromUtf16(u"\u0633\u0644\u0627\u0645 \u0633");
    TPDFFont font(reportFont(dejavu));
    font.FillOutlineTextMetrix();
    const PdfGlyphs g = font.RemapString(text, true);
    ASSERT_EQ(g.size(), 6u);
    // The blank is still found, in its place in visual order.
    EXPECT_EQ(font.LastRemappedStrSpacesCount, 1);
    EXPECT_EQ(font.LastRemappedVisual, QStringLiteral("x xxxx"));
    // Readers put right-to-left text into reading order character by
    // character: the letters go in the order shown.
    QString visual = text;
    std::reverse(visual.begin(), visual.end());
    EXPECT_EQ(copiedText(font, g), visual);
    for (const PdfGlyphAlias& a : font.Aliases) EXPECT_EQ(a.width, 0);
    for (const QString& t : font.UsedAlphabetUnicode) EXPECT_EQ(t.size(), 1);
}

TEST(PdfFont, MarkOnALigatureKeepsItsOwnCharacter)
{
    // Lam with a fatha, then alef: the ligature and the mark are one
    // cluster, the mark shown first. Each glyph is recorded once for the
    // document, so a wrong text here would come back for every fatha.
    const QString dejavu = QStringLiteral("DejaVu Sans");
    const auto face = platform::fontFor(dejavu, false, false);
    TPDFFont font(reportFont(dejavu));
    font.FillOutlineTextMetrix();
    const PdfGlyphs g = font.RemapString(QString::fromUtf16(u"\u0644\u064E\u0627"), true);
    ASSERT_EQ(g.size(), 3u);
    const std::uint16_t fatha = face->glyphFor(0x064E);
    ASSERT_EQ(g[0], fatha);
    EXPECT_EQ(font.UsedAlphabetUnicode.front(), QString::fromUtf16(u"\u064E"));
    EXPECT_EQ(copiedText(font, g), QString::fromUtf16(u"\u064E\u0627\u0644"));
}

TEST(PdfFont, MarksWithoutPrecomposedGlyphKeepTheirCharacters)
{
    // No font has a q with diaeresis: the mark is a glyph of its own in the
    // base's cluster.
    const QString text = QString::fromUtf16(u"q\u0308x");
    TPDFFont font(reportFont(QStringLiteral("DejaVu Sans")));
    font.FillOutlineTextMetrix();
    const PdfGlyphs g = font.RemapString(text, false);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(
        font.UsedAlphabetUnicode,
        (std::vector<QString>{QStringLiteral("q"), QString(QChar(0x0308)), QStringLiteral("x")}));
}

TEST(PdfFont, ClustersShownInAnotherOrderCarryTheirTextInOrder)
{
    // The vowel sign i is drawn before the consonant it follows; the same
    // signs in Thai are stored as drawn. Readers that ignore the spans copy
    // each code's text in the order drawn: that too is the logical order.
    const struct {
        QString text;
        std::vector<QString> spans;
    } cases[] = {
        {QString::fromUtf8("\u0915\u093F\u0924\u093E\u092C"), {QString::fromUtf8("\u0915\u093F")}},
        {QString::fromUtf8("\u0926\u0941\u0928\u093F\u092F\u093E"),
         {QString::fromUtf8("\u0928\u093F")}},
        {QString::fromUtf8("\u0E40\u0E01\u0E21"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TPDFFont font(reportFont(QStringLiteral("Arial")));
        font.FillOutlineTextMetrix();
        const PdfGlyphs g = font.RemapString(c.text, false);
        std::vector<QString> spans;
        for (const PdfTextSpan& span : font.LastRemappedSpans) {
            spans.push_back(span.text);
            EXPECT_LT(span.begin, span.end);
            EXPECT_LE(span.end, g.size());
        }
        EXPECT_EQ(spans, c.spans);
        EXPECT_EQ(copiedText(font, g), c.text);
    }
}

TEST(PdfFont, ClusterGlyphsWithoutACharacterOfTheirOwnCarryNoReplacement)
{
    // Split vowels drawn in two parts around their consonant, conjuncts
    // drawn with more or fewer glyphs than characters, a reph drawn after
    // the consonant it precedes, a form made with a zero-width joiner.
    // Readers that take each code's text in the order shown copy the text
    // whole (split vowels as their canonical parts), never U+FFFD.
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"bengali o", QString::fromUtf8("কোলকাতা")},
        {"tamil o", QString::fromUtf8("கொடுப்பனவு")},
        {"sinhala o", QString::fromUtf8("කොළඹ")},
        {"devanagari conjunct and i", QString::fromUtf8("प्रिंटिंग क्रिया")},
        {"devanagari reph", QString::fromUtf8("कर्म")},
        {"malayalam conjunct", QString::fromUtf8("ബാങ്ക്")},
        {"sinhala joiner", QString::fromUtf8("ශ්\u200Dරී")},
        {"khmer subscript", QString::fromUtf8("ស្រូវ")},
        {"khmer split", QString::fromUtf8("កើត សៀវភៅ ពោធិ៍")},
        {"myanmar", QString::fromUtf8("ကြော် မြန်မာ")},
        {"kannada", QString::fromUtf8("ಕೊಡು ಕೋಟಿ")},
        {"telugu", QString::fromUtf8("కొత్త క్రియ")},
        {"devanagari two viramas", QString::fromUtf8("राष्ट्रीय स्वास्थ्य")},
        {"kannada two viramas", QString::fromUtf8("ಸ್ವಾಸ್ಥ್ಯ")},
        {"myanmar vowel before its consonant", QString::fromUtf8("ငွေ ငွေလွှဲ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPDFFont font(reportFont(QStringLiteral("Arial")));
        font.FillOutlineTextMetrix();
        const PdfGlyphs g = font.RemapString(c.text, false);
        ASSERT_FALSE(g.empty());
        QString copied = copiedText(font, g);
        EXPECT_FALSE(copied.contains(QChar(0xFFFD))) << copied.toStdString();
        // A code without text is one readers fill with a stand-in of their
        // own.
        for (const PdfGlyphRun& r : font.LastRemappedRuns) {
            for (const QString& t : r.font->UsedAlphabetUnicode) EXPECT_FALSE(t.isEmpty());
            for (const PdfGlyphAlias& a : r.font->Aliases) EXPECT_FALSE(a.text.isEmpty());
        }
        // Carriers stand at one point: some readers drop a code that comes
        // again there as a letter drawn twice over.
        for (const PdfGlyphRun& r : font.LastRemappedRuns)
            for (size_t i = r.begin; i < r.end; ++i)
                for (size_t j = std::max(r.begin, i >= 7 ? i - 7 : 0); j < i; ++j)
                    if (g[j] == g[i]) {
                        EXPECT_TRUE(std::none_of(
                            r.font->Aliases.begin(), r.font->Aliases.end(),
                            [&](const PdfGlyphAlias& a) { return a.code == g[i] && a.width == 0; }))
                            << "carrier code " << g[i] << " again at " << i;
                    }
        // Nor do they keep a character drawn where the same one stands
        // (as a letter drawn twice over): where each code starts, and its text.
        std::vector<std::pair<long long, QString>> at;
        long long x = 0;
        for (const PdfGlyphRun& r : font.LastRemappedRuns)
            for (size_t i = r.begin; i < r.end; ++i) {
                const TPDFFont& f = *r.font;
                const PdfGlyphPlace p =
                    font.LastRemappedPlaces.empty() ? PdfGlyphPlace{} : font.LastRemappedPlaces[i];
                x -= p.before;
                const auto alias =
                    std::find_if(f.Aliases.begin(), f.Aliases.end(),
                                 [&](const PdfGlyphAlias& a) { return a.code == g[i]; });
                const auto used = std::find(f.UsedAlphabet.begin(), f.UsedAlphabet.end(), g[i]);
                const size_t slot = size_t(used - f.UsedAlphabet.begin());
                at.emplace_back(
                    x, alias != f.Aliases.end() ? alias->text : f.UsedAlphabetUnicode[slot]);
                x += (alias != f.Aliases.end() ? alias->width : f.Widths[slot]) - p.after;
            }
        for (size_t i = 0; i < at.size(); ++i)
            for (size_t j = i + 1; j < std::min(at.size(), i + 7); ++j)
                if (at[i].second == at[j].second && at[i].second != QString(QChar(0x200B))) {
                    EXPECT_GE(std::abs(at[j].first - at[i].first), 150)
                        << at[i].second.toStdString() << " at " << i << " and " << j;
                }
        EXPECT_EQ(copied.normalized(QString::NormalizationForm_C),
                  c.text.normalized(QString::NormalizationForm_C))
            << copied.toStdString();
    }
}

TEST(PdfFont, ClusterWithAGlyphLeftOverIsDrawnAsOneGlyph)
{
    // Clusters drawn with more glyphs than they have characters (sara am
    // drawn as two parts, a split vowel without canonical parts): a glyph
    // shown with a code of its own would copy as some text inside the word.
    // The cluster becomes one glyph added to the font, made of its glyphs
    // where they were drawn, and every code copies as text of the word.
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"thai sara am", QString::fromUtf8("ชำระ ชำระเงิน")},
        {"lao sara am", QString::fromUtf8("ນ້ຳ ນ້ຳມັນ")},
        {"khmer split vowel", QString::fromUtf8("កើត កើតឡើង")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPDFFont font(reportFont(QStringLiteral("Arial")));
        font.FillOutlineTextMetrix();
        const PdfGlyphs g = font.RemapString(c.text, false);
        const QString copied = copiedText(font, g);
        EXPECT_EQ(copied.normalized(QString::NormalizationForm_C),
                  c.text.normalized(QString::NormalizationForm_C))
            << copied.toStdString();
        const TPDFFont& shown = *font.LastRemappedRuns.front().font;
        ASSERT_FALSE(shown.Composites.empty());
        // Drawn as before: the parts where the shaping put them, the added
        // glyph as wide as they advance together.
        const std::vector<platform::ShapedGlyph> drawn = shown.face().shape(c.text, false);
        const int upem = shown.face().metrics().unitsPerEm;
        for (const PdfGlyphAlias& a : shown.Aliases) {
            if (a.composite < 0) continue;
            const AddedComposite& made = shown.Composites[size_t(a.composite)];
            ASSERT_GE(made.components.size(), 2u);
            const auto at = std::search(
                drawn.begin(), drawn.end(), made.components.begin(), made.components.end(),
                [](const platform::ShapedGlyph& d, const AddedComposite::Component& p) {
                    return d.glyphId == p.glyph;
                });
            ASSERT_NE(at, drawn.end());
            int pen = 0;
            for (size_t j = 0; j < made.components.size(); ++j) {
                const platform::ShapedGlyph& d = at[std::ptrdiff_t(j)];
                EXPECT_NEAR(made.components[j].dx * 1000.0 / upem, pen + d.xOffset, 1.0);
                EXPECT_NEAR(made.components[j].dy * 1000.0 / upem, d.yOffset, 1.0);
                pen += d.advance;
            }
            EXPECT_NEAR(made.advance * 1000.0 / upem, pen, 1.0);
            EXPECT_NEAR(a.width, pen, 1);
        }
    }
}

TEST(PdfFont, RightToLeftPhraseIsOneSpan)
{
    // A pointed word and a plain one: readers that order the pieces of a
    // line as drawn would swap the words if each marked word were a piece.
    const QString dejavu = QStringLiteral("DejaVu Sans");
    const struct {
        QString text;
        QString trailing;  // text after the phrase, outside its span
    } cases[] = {
        {QString::fromUtf8("בְּרֵאשִׁית בנק"), QString()},
        {QString::fromUtf8("הַעֲבָרָה לחשבון"), QString()},
        {QString::fromUtf8("בנק הַעֲבָרָה לחשבון 12"), QStringLiteral(" 12")},
        // A number between the words is part of the phrase.
        {QString::fromUtf8("הַעֲבָרָה 12345 לחשבון"), QString()},
        // Ending in a mark: a right-to-left mark goes ahead of the phrase
        // shown, so readers keep the mark in it.
        {QString::fromUtf8("בְּרָכָה לְךָ"), QString()},
        {QString::fromUtf8("سَلَامٌ"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TPDFFont font(reportFont(dejavu));
        font.FillOutlineTextMetrix();
        const PdfGlyphs g = font.RemapString(c.text, true);
        ASSERT_EQ(font.LastRemappedSpans.size(), 1u);
        const PdfTextSpan& span = font.LastRemappedSpans.front();
        // In the order shown, as readers put right-to-left text in order
        // character by character.
        QString phrase = c.text.left(c.text.size() - c.trailing.size());
        std::reverse(phrase.begin(), phrase.end());
        // Numbers read left to right inside it.
        static const QRegularExpression digits(QStringLiteral("\\d+"));
        for (const auto& m : digits.globalMatch(QString(phrase)))
            std::reverse(phrase.begin() + m.capturedStart(), phrase.begin() + m.capturedEnd());
        if (phrase.front().category() == QChar::Mark_NonSpacing) phrase.prepend(QChar(0x200F));
        EXPECT_EQ(span.text, phrase);
        EXPECT_EQ(span.end - span.begin, g.size() - size_t(c.trailing.size()));
    }
}

TEST(PdfFont, FontFileAndSubstitution)
{
    // Without the face itself installed the font file is another face's, and
    // the PDF font is named after the face that is used.
    const platform::FontLocation found = platform::findFont(QStringLiteral("Arial"), true, false);
    TPDFFont font(reportFont(QStringLiteral("Arial"), fsBold));
    font.FillOutlineTextMetrix();
    font.RemapString(QStringLiteral("Hi"), false);
    ASSERT_NE(font.ttf, nullptr);
    EXPECT_FALSE(font.FontData.isEmpty());
    if (found.fullName == QLatin1String("Arial Bold")) {
        EXPECT_TRUE(font.FSubstitutedFont.isEmpty());
        EXPECT_EQ(font.GetFontName(), QByteArray("Arial,Bold"));
    } else {
        EXPECT_EQ(font.FSubstitutedFont, QStringLiteral("Arial Bold - ") + found.fullName);
        EXPECT_EQ(font.GetFontName(), PdfFontNameText(found.family, true, false, false));
    }

    // The subset is a smaller complete font; widths stay the font's advances.
    const qsizetype whole = font.FontData.size();
    const std::vector<int> widths = font.Widths;
    font.PackTTFFont();
    EXPECT_GT(font.FontData.size(), 0);
    EXPECT_LT(font.FontData.size(), whole);
    EXPECT_EQ(font.FontData.left(4), QByteArray("\x00\x01\x00\x00", 4));
    EXPECT_EQ(font.Widths, widths);
}

// A face that is one member of a collection file: the glyph ids come from
// the member the text was shaped with, and that member is the one embedded
// and named in the substitution, whatever the name lookup found first.
TEST(PdfFont, MemberOfACollectionIsTheShapedOne)
{
    auto member = [](const char* fullName, std::uint16_t weight) {
        ttftest::SynthOptions o;
        o.fullName = QString::fromLatin1(fullName);
        ttftest::FontBuilder b = ttftest::synthFont(o);
        ttftest::putU16(b.tables["OS/2"], 4, weight);
        return b.build();
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("ledgrove-synth.ttc"));
    const QByteArray collection =
        ttftest::makeCollection({member("Synth Regular", 400), member("Synth Heavy", 700)});
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(collection);
    }
    ASSERT_TRUE(FcConfigAppFontAddFile(
        nullptr, reinterpret_cast<const FcChar8*>(file.toUtf8().constData())));
    struct AppFonts {
        ~AppFonts() { FcConfigAppFontClear(nullptr); }
    } appFonts;
    const platform::FontLocation found = platform::findFont(QStringLiteral("Synth"), true, false);
    if (found.file != file || found.index != 1) GTEST_SKIP() << "the heavy member is not offered";

    TPDFFont font(reportFont(QStringLiteral("Synth"), fsBold));
    font.FillOutlineTextMetrix();
    font.RemapString(QStringLiteral("AB"), false);
    // The whole collection file (reading zeroes the members' head checksums).
    EXPECT_EQ(font.FontData.size(), collection.size());
    EXPECT_EQ(font.FontData.left(4), QByteArray("ttcf"));
    // "Synth Bold" is neither member's full name; the shaped member stands in.
    EXPECT_EQ(font.FSubstitutedFont, QStringLiteral("Synth Bold - Synth Heavy"));
    EXPECT_EQ(font.GetFontName(), QByteArray("Synth,Bold"));

    font.PackTTFFont();
    ASSERT_EQ(font.FontData.left(4), QByteArray("\x00\x01\x00\x00", 4));
    QByteArray packed = font.FontData;
    TrueTypeCollection subset;
    subset.Initialize(packed, packed.size());
    ASSERT_EQ(subset.FontCollection().size(), 1u);
    EXPECT_EQ(subset.LoadFont(QStringLiteral("Synth Heavy"), false, false)->SubstitutionName(),
              QString());
}

// The font objects of an uncompressed document: the Type0 font of each
// resource name, followed to its descendant, descriptor and map.
struct FontObjects {
    QByteArray type0, descendant, descriptor, map, system, program, glyphMap;
};

int referenceAfter(const QByteArray& text, const QByteArray& key)
{
    static const QRegularExpression ref(QStringLiteral("^(\\d+) 0 R"));
    const qsizetype at = text.indexOf(key);
    if (at < 0) return 0;
    const auto m = ref.match(QString::fromLatin1(text.mid(at + key.size(), 16)));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

FontObjects fontObjects(const QByteArray& pdf, const QByteArray& resourceName)
{
    FontObjects o;
    const qsizetype fonts = pdf.indexOf("/Font << ");
    const qsizetype at = pdf.indexOf(resourceName + ' ', fonts);
    if (fonts < 0 || at < 0) return o;
    o.type0 = objectText(pdf, referenceAfter(pdf.mid(at), resourceName + ' '));
    o.descendant = objectText(pdf, referenceAfter(o.type0, "/DescendantFonts ["));
    o.map = objectText(pdf, referenceAfter(o.type0, "/ToUnicode "));
    o.descriptor = objectText(pdf, referenceAfter(o.descendant, "/FontDescriptor "));
    o.system = objectText(pdf, referenceAfter(o.descendant, "/CIDSystemInfo "));
    const int program = referenceAfter(o.descriptor, "/FontFile2 ");
    if (program > 0) o.program = objectText(pdf, program);
    const int glyphMap = referenceAfter(o.descendant, "/CIDToGIDMap ");
    if (glyphMap > 0) o.glyphMap = objectText(pdf, glyphMap);
    return o;
}

TEST(PdfFontResources, ObjectsOfEachFont)
{
    // /F0 Arial, /F1 Arial bold italic, /F2 a face whose memo shows no text,
    // /F3 the special face in bold.
    auto report = makeMemoReport({
        {.text = QStringLiteral("Hello"), .top = 10},
        {.text = QStringLiteral("Bold"), .style = TFontStyles(fsBold | fsItalic), .top = 40},
        {.text = QStringLiteral("\n"), .face = QStringLiteral("Liberation Serif"), .top = 70},
        {.text = QStringLiteral("Black"),
         .face = QStringLiteral("Arial Black"),
         .style = fsBold,
         .top = 100},
    });
    TPDFExport f;
    f.Compressed = false;
    const QString path = exportToArtifact(*report, f, QStringLiteral("font_objects"));
    const QByteArray pdf = test::readFile(path);

    const platform::FontLocation arial = platform::findFont(QStringLiteral("Arial"), false, false);
    const QByteArray base = arial.fullName == QLatin1String("Arial")
                                ? QByteArray("Arial")
                                : PdfFontNameText(arial.family, false, false, false);
    const platform::FontMetrics regular =
        platform::fontFor(QStringLiteral("Arial"), false, false)->metrics();

    const FontObjects f0 = fontObjects(pdf, "/F0");
    ASSERT_FALSE(f0.type0.isEmpty());
    EXPECT_TRUE(f0.type0.contains("<<\r\n/Type /Font\r\n/Subtype /Type0\r\n/BaseFont /" + base +
                                  "\r\n/Encoding /Identity-H\r\n/DescendantFonts ["));
    EXPECT_TRUE(f0.descendant.contains("/Subtype /CIDFontType2\r\n/BaseFont /" + base +
                                       "\r\n/CIDToGIDMap /Identity\r\n"));
    EXPECT_TRUE(
        f0.system.contains("<<\r\n/Registry (Adobe) /Ordering (Identity) /Supplement 0"
                           "\r\n>>\r\nendobj"));
    const QByteArray descriptor =
        "/Type /FontDescriptor\r\n/FontName /" + base + "\r\n/Flags 32\r\n/FontBBox [" +
        IntText(regular.fontBoxLeft) + ' ' + IntText(regular.fontBoxBottom) + ' ' +
        IntText(regular.fontBoxRight) + ' ' + IntText(regular.fontBoxTop) +
        " ]\r\n/ItalicAngle 0\r\n/Ascent " + IntText(regular.ascent) + "\r\n/Descent " +
        IntText(regular.descent) + "\r\n/Leading " + IntText(regular.internalLeading) +
        "\r\n/CapHeight " + IntText(regular.capHeight) + "\r\n/StemV 88\r\n/AvgWidth " +
        IntText(regular.averageCharWidth) + "\r\n/MxWidth " + IntText(regular.maxCharWidth) +
        "\r\n/MissingWidth " + IntText(regular.averageCharWidth) + "\r\n>>";
    EXPECT_TRUE(f0.descriptor.contains(descriptor)) << f0.descriptor.toStdString();
    // The top of a capital, not the line cell.
    EXPECT_LT(regular.capHeight, regular.ascent);
    EXPECT_TRUE(f0.program.isEmpty());
    // Four distinct letters of "Hello", each with its width and its character.
    EXPECT_TRUE(f0.map.contains("/CMapName /" + base + " def\r\n"));
    EXPECT_TRUE(f0.map.contains("\r\n4 beginbfchar\r\n"));
    const auto face = platform::fontFor(QStringLiteral("Arial"), false, false);
    for (char c : QByteArray("Helo")) {
        const std::uint16_t gid = face->glyphFor(c);
        SCOPED_TRACE(c);
        const QByteArray hexGid = QByteArray::number(gid, 16).toUpper().rightJustified(4, '0');
        const QByteArray hexChar = QByteArray::number(c, 16).toUpper().rightJustified(4, '0');
        EXPECT_TRUE(f0.map.contains('<' + hexGid + "> <" + hexChar + ">\r\n"));
        EXPECT_TRUE(f0.descendant.contains(' ' + IntText(gid) + " [" +
                                           IntText(face->glyphAdvance(gid)) + "] "));
    }

    // Bold italic: the style suffix, also in the map's name, and the bold stem.
    const FontObjects f1 = fontObjects(pdf, "/F1");
    const QByteArray bi = arial.fullName == QLatin1String("Arial")
                              ? QByteArray("Arial,BoldItalic")
                              : PdfFontNameText(arial.family, true, true, false);
    EXPECT_TRUE(f1.type0.contains("/BaseFont /" + bi + "\r\n"));
    EXPECT_TRUE(f1.map.contains("/CMapName /" + QByteArray(bi).replace(',', '+') + " def"));
    EXPECT_TRUE(f1.descriptor.contains("/StemV 166\r\n"));
    EXPECT_FALSE(f1.descriptor.contains("/ItalicAngle 0\r\n"));

    // A font that showed no character still has all its objects.
    const FontObjects f2 = fontObjects(pdf, "/F2");
    ASSERT_FALSE(f2.type0.isEmpty());
    EXPECT_TRUE(f2.map.contains("\r\n0 beginbfchar\r\nendbfchar\r\n"));
    EXPECT_TRUE(f2.descendant.contains("/W [ ]\r\n"));

    // The special face has no style suffix.
    const FontObjects f3 = fontObjects(pdf, "/F3");
    ASSERT_FALSE(f3.type0.isEmpty());
    EXPECT_FALSE(f3.type0.contains(",Bold"));

    // Five objects per font without embedding, besides the page tree, the
    // content, the page, the information dictionary and the catalog.
    EXPECT_EQ(test::objectCount(pdf), 3 + 4 * 5 + 2);

    const std::vector<test::FontRow> rows = listedFonts(path);
    ASSERT_EQ(rows.size(), 4u);
    for (const test::FontRow& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(row.type, QStringLiteral("CID TrueType"));
        EXPECT_FALSE(row.embedded);
        EXPECT_TRUE(row.toUnicode);
    }
    EXPECT_TRUE(extractedText(path).contains(QStringLiteral("Hello")));
}

TEST(PdfFontResources, GlyphWithoutWidthIsMappedAndWrittenWithWidthZero)
{
    TPDFExport pdf;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    pdf.Stream = &buffer;
    pdf.Compressed = false;
    ASSERT_TRUE(pdf.Start());
    TPDFFont* font = pdf.FindOrCreateFont(reportFont(QStringLiteral("Arial")));
    EXPECT_EQ(font->Name, QByteArray("/F0"));
    font->RemapString(QStringLiteral("A"), false);
    // A glyph that takes no room, as a combining mark does.
    font->UsedAlphabet.push_back(3000);
    font->Widths.push_back(0);
    font->UsedAlphabetUnicode.push_back(QString(QChar(0x0301)));
    const qint64 start = pdf.CurrentOffset();
    font->EmitResources(pdf);
    const QByteArray out = buffer.data().mid(start);
    EXPECT_TRUE(out.contains("\r\n2 beginbfchar\r\n"));
    EXPECT_TRUE(out.contains("<0BB8> <0301>\r\n"));
    // Left out, it would advance by a whole em.
    EXPECT_TRUE(out.contains(" 3000 [0] "));
    // Never listed on a page: the Type0 object gets its number here.
    EXPECT_TRUE(font->Saved);
    EXPECT_TRUE(out.contains('\n' + IntText(font->Reference) + " 0 obj\r\n<<\r\n/Type /Font"));
}

TEST(PdfFontResources, LargeMapIsWrittenInBlocksThatEveryReaderTakes)
{
    // Over 300 glyphs of one font: Latin, Greek and Cyrillic letters.
    QString letters;
    for (char16_t c = u'A'; c <= u'Z'; ++c) letters += QChar(c);
    for (char16_t c = u'a'; c <= u'z'; ++c) letters += QChar(c);
    for (char16_t c = 0x0100; c <= 0x017F; ++c) letters += QChar(c);
    for (char16_t c = 0x0391; c <= 0x03C9; ++c)
        if (c != 0x03A2) letters += QChar(c);
    for (char16_t c = 0x0401; c <= 0x044F; ++c)
        if (c != 0x040D) letters += QChar(c);
    std::vector<MemoSpec> memos;
    QStringList lines;
    for (qsizetype i = 0; i < letters.size(); i += 30) {
        lines << letters.mid(i, 30);
        memos.push_back(
            {.text = lines.back(), .top = 10 + 30.0 * double(memos.size()), .width = 700});
    }
    auto report = makeMemoReport(memos);
    TPDFExport f;
    f.EmbeddedFonts = true;
    f.Compressed = false;
    const QString path = exportToArtifact(*report, f, QStringLiteral("font_large_map"));
    const QByteArray map = fontObjects(test::readFile(path), "/F0").map;
    static const QRegularExpression block(QStringLiteral("\\n(\\d+) beginbfchar\\r"));
    int entries = 0;
    for (const auto& m : block.globalMatch(QString::fromLatin1(map))) {
        EXPECT_LE(m.captured(1).toInt(), 100);
        entries += m.captured(1).toInt();
    }
    EXPECT_EQ(entries, letters.size());
    EXPECT_EQ(map.count("endbfchar"), map.count("beginbfchar"));
    EXPECT_EQ(map.count("/Ordering "), 1);

    const test::ToolResult gs = test::runTool(
        QStringLiteral("gs"),
        {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
         QStringLiteral("-sDEVICE=txtwrite"), QStringLiteral("-sOutputFile=-"), path});
    if (gs.exitCode < 0) GTEST_SKIP() << "gs is not installed";
    ASSERT_EQ(gs.exitCode, 0);
    const QString text =
        QString::fromUtf8(gs.output).remove(QRegularExpression(QStringLiteral("\\s")));
    for (const QString& line : lines) EXPECT_TRUE(text.contains(line)) << line.toStdString();
}

TEST(PdfFontResources, EmbeddingFollowsTheOptions)
{
    const std::vector<MemoSpec> memos = {
        {.text = QStringLiteral("Regular text"), .top = 10},
        {.text = QStringLiteral("Bold text"), .style = fsBold, .top = 40},
        {.text = QString::fromUtf16(u"\u0421\u0447\u0451\u0442 \u2116 42"),
         .face = QStringLiteral("Liberation Serif"),
         .top = 70},
        // A font that shows no glyph is named by the page: embedded too.
        {.text = QStringLiteral("\n"), .face = QStringLiteral("DejaVu Serif"), .top = 100},
    };
    struct Case {
        const char* name;
        bool embedded;
        QByteArray password;
        bool embedIfProtected;
        bool pdfA;
        bool compressed;
        bool expectEmbedded;
    };
    const Case cases[] = {
        {"font_embed_off", false, {}, true, false, true, false},
        {"font_embed_on", true, {}, true, false, true, true},
        {"font_embed_uncompressed", true, {}, true, false, false, true},
        // Protection replaces the option by EmbedFontsIfProtected.
        {"font_embed_protected_off", true, "secret", false, false, true, false},
        {"font_embed_protected_on", false, "secret", true, false, true, true},
        // The archival form always embeds.
        {"font_embed_pdfa", false, {}, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto report = makeMemoReport(memos);
        TPDFExport f;
        f.EmbeddedFonts = c.embedded;
        f.UserPassword = c.password;
        f.EmbedFontsIfProtected = c.embedIfProtected;
        f.PdfA = c.pdfA;
        f.Compressed = c.compressed;
        const QString path = exportToArtifact(*report, f, QString::fromLatin1(c.name));
        const std::vector<test::FontRow> rows = listedFonts(path, c.password);
        ASSERT_EQ(rows.size(), 4u);
        for (const test::FontRow& row : rows) {
            SCOPED_TRACE(row.name.toStdString());
            EXPECT_EQ(row.embedded, c.expectEmbedded);
            EXPECT_TRUE(row.toUnicode);
        }
        const QByteArray pdf = test::readFile(path);
        EXPECT_EQ(pdf.count("/FontFile2 "), c.expectEmbedded ? 4 : 0);
        EXPECT_EQ(pdf.count("/Length1 "), c.expectEmbedded ? 4 : 0);
        const QString text = extractedText(path, c.password);
        EXPECT_TRUE(text.contains(QStringLiteral("Regular text")));
        EXPECT_TRUE(text.contains(QStringLiteral("Bold text")));
        EXPECT_TRUE(text.contains(QString::fromUtf16(u"\u0421\u0447\u0451\u0442 \u2116 42")));
    }
}

TEST(PdfFontResources, EmbeddedSubsetIsSmallAndKeepsGlyphIds)
{
    auto report = makeMemoReport({{.text = QStringLiteral("Subset")}});
    TPDFExport f;
    f.EmbeddedFonts = true;
    f.Compressed = false;
    const QString path = exportToArtifact(*report, f, QStringLiteral("font_subset"));
    const QByteArray pdf = test::readFile(path);
    const FontObjects f0 = fontObjects(pdf, "/F0");
    ASSERT_FALSE(f0.program.isEmpty());
    static const QRegularExpression lengths(QStringLiteral("/Length (\\d+)/Length1 (\\d+)>>"));
    const auto m = lengths.match(QString::fromLatin1(f0.program.left(80)));
    ASSERT_TRUE(m.hasMatch()) << f0.program.left(80).toStdString();
    EXPECT_EQ(m.captured(1), m.captured(2));
    const QByteArray whole =
        platform::readFontFile(platform::findFont(QStringLiteral("Arial"), false, false));
    EXPECT_LT(m.captured(1).toLongLong(), whole.size() / 2);
    // The font program is a TrueType file that opens, with the glyphs of the
    // text at their ids and advances, and the widths of the width array.
    const qsizetype data = f0.program.indexOf("stream\r\n") + 8;
    const QByteArray program = f0.program.mid(data, m.captured(1).toLongLong());
    EXPECT_EQ(program.left(4), QByteArray("\x00\x01\x00\x00", 4));
    const platform::Font subset(program, 0);
    const auto face = platform::fontFor(QStringLiteral("Arial"), false, false);
    for (char c : QByteArray("Subset")) {
        SCOPED_TRACE(c);
        const std::uint16_t gid = face->glyphFor(c);
        EXPECT_EQ(subset.glyphFor(c), gid);
        EXPECT_EQ(subset.glyphAdvance(gid), face->glyphAdvance(gid));
        EXPECT_TRUE(f0.descendant.contains(' ' + IntText(gid) + " [" +
                                           IntText(face->glyphAdvance(gid)) + "] "));
    }
    EXPECT_TRUE(extractedText(path).contains(QStringLiteral("Subset")));
}

TEST(PdfFontResources, FallbackFontsAreEmbeddedSubsetsWithTheProgramsWidths)
{
    // Latin with marks that have no precomposed letter, and scripts the
    // named face lacks: each fallback face is a font of its own, shared by
    // both memo fonts.
    const QString text = QString::fromUtf8(
        "x\u0303yq\u0301z \u0628\u0646\u0643 \u4E2D\u6587 "
        "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35 \u0E0A\u0E33\u0E23\u0E30 "
        "\u1780\u17BE\u178F");
    auto report =
        makeMemoReport({{.text = text, .top = 10}, {.text = text, .style = fsBold, .top = 40}});
    for (const bool archival : {false, true}) {
        SCOPED_TRACE(archival ? "archival" : "ordinary");
        TPDFExport f;
        f.EmbeddedFonts = true;
        f.Compressed = false;
        f.PdfA = archival;
        const QString path = exportToArtifact(
            *report, f,
            archival ? QStringLiteral("font_fallback_archival") : QStringLiteral("font_fallback"));
        const QByteArray pdf = test::readFile(path);
        static const QRegularExpression subsetName(QStringLiteral("^[A-Z]{6}\\+\\S+$"));
        static const QRegularExpression widthEntry(QStringLiteral("(\\d+) \\[(-?\\d+)\\]"));
        static const QRegularExpression lengths(QStringLiteral("/Length (\\d+)/Length1"));
        QSet<QByteArray> names;
        int fonts = 0;
        int zeroWidths = 0;
        for (int i = 0;; ++i) {
            const FontObjects o = fontObjects(pdf, "/F" + IntText(i));
            if (o.type0.isEmpty()) break;
            ++fonts;
            SCOPED_TRACE(i);
            const QByteArray base = o.type0.mid(o.type0.indexOf("/BaseFont /") + 11).split('\r')[0];
            EXPECT_TRUE(subsetName.match(QString::fromLatin1(base)).hasMatch())
                << base.toStdString();
            EXPECT_TRUE(o.descriptor.contains("/FontName /" + base + "\r\n"));
            EXPECT_TRUE(o.descendant.contains("/BaseFont /" + base + "\r\n"));
            names.insert(base);
            // The width array holds the embedded program's own advances, but
            // for the codes of marks drawn right of the pen outside archival
            // documents, which take the way back in their width.
            ASSERT_FALSE(o.program.isEmpty());
            const auto m = lengths.match(QString::fromLatin1(o.program.left(80)));
            ASSERT_TRUE(m.hasMatch());
            const QByteArray program =
                o.program.mid(o.program.indexOf("stream\r\n") + 8, m.captured(1).toLongLong());
            const platform::Font subset(program, 0);
            const QByteArray w = o.descendant.mid(o.descendant.indexOf("/W [")).split('\r')[0];
            const QByteArray gids = o.glyphMap.mid(o.glyphMap.indexOf("stream\r\n") + 8);
            int entries = 0;
            for (const auto& e : widthEntry.globalMatch(QString::fromLatin1(w))) {
                ++entries;
                // Codes past the face's glyphs show another glyph: one of the
                // face's or one added to the subset after them.
                const auto code = std::uint16_t(e.captured(1).toUInt());
                const auto gid = 2 * code + 1 < gids.size()
                                     ? std::uint16_t((std::uint8_t(gids[2 * code]) << 8) |
                                                     std::uint8_t(gids[2 * code + 1]))
                                     : code;
                if (gid != code && !archival) continue;
                EXPECT_LT(gid, subset.glyphCount());
                EXPECT_EQ(e.captured(2).toInt(), subset.glyphAdvance(gid)) << code;
                zeroWidths += e.captured(2) == QLatin1String("0");
            }
            EXPECT_GT(entries, 0);
        }
        EXPECT_GE(fonts, 5) << "Arial, Arial bold and at least three fallback faces";
        EXPECT_EQ(names.size(), size_t(fonts));
        EXPECT_GE(zeroWidths, 2) << "the marks";
        EXPECT_EQ(listedFonts(path).size(), size_t(fonts));
        // Read back whole (blanks and the reader's direction marks aside).
        static const QRegularExpression layout(QStringLiteral("[\\s\u202A-\u202E]"));
        const QString extracted = extractedText(path).remove(layout);
        EXPECT_EQ(extracted.count(QString(text).remove(layout)), 2) << extracted.toStdString();
    }
}

TEST(PdfFont, CharactersNoFaceHasAreReplacementCharacters)
{
    const QString text = QString::fromUtf8("a\U000F0000b\U000F0001");
    for (bool archival : {false, true}) {
        SCOPED_TRACE(archival);
        TPDFFont font(reportFont(QStringLiteral("Arial")));
        font.FillOutlineTextMetrix();
        font.ReplaceMissing = archival;
        const PdfGlyphs g = font.RemapString(text, false);
        ASSERT_EQ(g.size(), 4u);
        std::vector<const TPDFFont*> fontOf(g.size(), nullptr);
        for (const PdfGlyphRun& r : font.LastRemappedRuns)
            for (size_t i = r.begin; i < r.end; ++i) fontOf[i] = r.font;
        for (size_t i : {size_t(1), size_t(3)}) {
            SCOPED_TRACE(i);
            ASSERT_NE(fontOf[i], nullptr);
            const TPDFFont& shown = *fontOf[i];
            // .notdef, or in an archival document a face's replacement glyph.
            EXPECT_EQ(g[i], archival ? shown.face().glyphFor(0xFFFD) : 0);
            EXPECT_NE(g[i] == 0, archival);
            const auto at = std::find(shown.UsedAlphabet.begin(), shown.UsedAlphabet.end(), g[i]);
            ASSERT_NE(at, shown.UsedAlphabet.end());
            EXPECT_EQ(shown.UsedAlphabetUnicode[size_t(at - shown.UsedAlphabet.begin())],
                      QString(QChar(0xFFFD)));
        }
        // Every glyph takes its own width, the replacement glyph too: in
        // .notdef's room it would run into the next word.
        int widths = 0;
        for (size_t i = 0; i < g.size(); ++i) {
            const auto& used = fontOf[i]->UsedAlphabet;
            widths +=
                fontOf[i]->Widths[size_t(std::find(used.begin(), used.end(), g[i]) - used.begin())];
            if (!font.LastRemappedPlaces.empty()) {
                EXPECT_EQ(font.LastRemappedPlaces[i].after, 0);
            }
        }
        EXPECT_EQ(font.LastRemappedStrWidth, widths);
    }
}

}  // namespace
}  // namespace ledgrove
