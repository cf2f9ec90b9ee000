/*
 * Locates installed TrueType faces through fontconfig, reads their metrics with FreeType scaled to
 * a 1000-unit em, and shapes text into glyphs with HarfBuzz, using FriBidi for direction.
 * Font::shape and textWidth take a table lookup for left-to-right ASCII that no lookup of the font
 * touches, else a per-direction cache in front of shapeUncached, which shapes with the font's own
 * face and, only when glyphs are missing, gives clusters fallback faces and shapes again run by
 * run. Fallback faces are numbered per Font and opened once per process; fontFor keeps a
 * process-wide font cache that releaseFonts empties.
 */
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>
#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_OUTLINE_H
#include <hb-aat.h>
#include <hb-ot.h>
#include <hb.h>

#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/error.h"

namespace ledgrove::platform {

namespace {

// Font files beyond this are not fonts we could ever embed.
constexpr qint64 kMaxFontFileSize = 256LL * 1024 * 1024;

// Created on first use; findFont, fallbackFace and FallbackOrder's destructor hold it around their
// fontconfig calls.
std::mutex& fontconfigMutex()
{
    static std::mutex m;
    return m;
}

// The first value of the property, or empty when it is missing or not a string.
QString fcString(FcPattern* p, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, object, 0, &value) != FcResultMatch || !value) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

int fcInt(FcPattern* p, const char* object, int fallback)
{
    int value = 0;
    return FcPatternGetInteger(p, object, 0, &value) == FcResultMatch ? value : fallback;
}

bool fcBool(FcPattern* p, const char* object, bool fallback)
{
    FcBool value = FcFalse;
    return FcPatternGetBool(p, object, 0, &value) == FcResultMatch ? value != FcFalse : fallback;
}

// Font units to thousandths of an em, rounded: 1638 units at 2048 per em give 800.
int scaled(long value, int unitsPerEm)
{
    return static_cast<int>(std::lround(static_cast<double>(value) * 1000.0 / unitsPerEm));
}

// Only TrueType outlines can be subset and embedded; CFF faces and named
// instances of variable fonts are passed over.
bool isEmbeddable(FcPattern* candidate)
{
    if (fcString(candidate, FC_FONTFORMAT) != QLatin1String("TrueType")) return false;
    if (!fcBool(candidate, FC_OUTLINE, false)) return false;
    if (fcBool(candidate, FC_VARIABLE, false)) return false;
    const int index = fcInt(candidate, FC_INDEX, 0);
    // The index bound matches the one Impl::open accepts, and a face without a file path cannot be
    // read.
    return index >= 0 && index <= 0xFFFF && !fcString(candidate, FC_FILE).isEmpty();
}

FontLocation locationOf(FcPattern* candidate)
{
    FontLocation found;
    found.file = fcString(candidate, FC_FILE);
    found.index = fcInt(candidate, FC_INDEX, 0);
    found.family = fcString(candidate, FC_FAMILY);
    found.fullName = fcString(candidate, FC_FULLNAME);
    // Bold means demibold weight or heavier; any slant but roman, oblique included, counts as
    // italic.
    found.bold = fcInt(candidate, FC_WEIGHT, FC_WEIGHT_REGULAR) >= FC_WEIGHT_DEMIBOLD;
    found.italic = fcInt(candidate, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
    return found;
}

// A pattern for a family, weight and slant as fontconfig fills it in for a
// match. The caller destroys it.
FcPattern* queryPattern(FcConfig* config, const QString& family, bool bold, bool italic,
                        const QByteArray& language, FcCharSet* charset)
{
    FcPattern* pattern = FcPatternCreate();
    const QByteArray familyUtf8 = family.toUtf8();
    // An empty family is left out, so fontconfig's configured defaults choose.
    if (!familyUtf8.isEmpty())
        FcPatternAddString(pattern, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(familyUtf8.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    if (!language.isEmpty())
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language.constData()));
    // A character set makes the sort put faces that cover those characters first.
    if (charset) FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    // Configuration rules are applied before the defaults, as fontconfig expects before a match.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

bool isLatinLike(hb_script_t script)
{
    return script == HB_SCRIPT_LATIN || script == HB_SCRIPT_CYRILLIC ||
           script == HB_SCRIPT_GREEK || script == HB_SCRIPT_COMMON ||
           script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// One glyph, one width: no kerning, and no ligatures in scripts that read
// fine without them (complex scripts keep theirs).
std::vector<hb_feature_t> shapingFeatures(hb_script_t script)
{
    std::vector<hb_feature_t> features;
    const bool latin = isLatinLike(script);
    for (const char* tag : {"kern", "liga", "clig", "dlig", "hlig"}) {
        // Outside Latin-like scripts only kerning is switched off; the ligature tags are skipped.
        if (!latin && tag[0] != 'k') continue;
        hb_feature_t f{};
        f.tag = hb_tag_from_string(tag, -1);
        f.value = 0;
        f.start = HB_FEATURE_GLOBAL_START;
        f.end = HB_FEATURE_GLOBAL_END;
        features.push_back(f);
    }
    return features;
}

// Big-endian reads from a font table, zero past its end.
struct TableReader {
    const unsigned char* data = nullptr;
    unsigned size = 0;
    unsigned u16(unsigned at) const
    {
        // Checked as at <= size and size - at >= 2 so that at + 2 cannot wrap; any offset past the
        // end reads 0, so a broken table yields zero counts instead of reads outside it.
        return at <= size && size - at >= 2 ? unsigned(data[at]) << 8 | data[at + 1] : 0;
    }
    unsigned u32(unsigned at) const { return u16(at) << 16 | u16(at + 2); }
};

// Adds the glyphs of the coverage table at `at`.
void addCoverage(const TableReader& t, unsigned at, hb_set_t* glyphs)
{
    const unsigned format = t.u16(at);
    const unsigned count = t.u16(at + 2);
    for (unsigned i = 0; i < count; ++i) {
        // Format 1 lists glyph ids after the header; format 2 lists six-byte records whose first
        // two fields are a glyph range. Other formats add nothing.
        if (format == 1) {
            hb_set_add(glyphs, t.u16(at + 4 + 2 * i));
        } else if (format == 2) {
            const unsigned first = t.u16(at + 4 + 6 * i), last = t.u16(at + 6 + 6 * i);
            if (first <= last) hb_set_add_range(glyphs, first, last);
        }
    }
}

// The glyphs a positioning lookup that attaches marks moves: those of its
// mark coverage (the base stays where it is). False for any other kind of
// lookup.
bool addAttachedMarks(hb_face_t* face, unsigned lookupIndex, hb_set_t* glyphs)
{
    // A font without the table gives an empty blob, so every read is 0, the list offset is 0 and
    // the result is false.
    hb_blob_t* blob = hb_face_reference_table(face, HB_OT_TAG_GPOS);
    TableReader t;
    t.data = reinterpret_cast<const unsigned char*>(hb_blob_get_data(blob, &t.size));
    const unsigned list = t.u16(8);
    // The lookup's offset is relative to the lookup list, whose own offset is read at byte 8 of
    // the table.
    const unsigned lookup = list + t.u16(list + 2 + 2 * lookupIndex);
    const unsigned declared = t.u16(lookup);
    const unsigned subtables = t.u16(lookup + 4);
    // A lookup index beyond the list's count is refused before any subtable is read.
    bool marks = list != 0 && lookupIndex < t.u16(list);
    std::vector<unsigned> starts;
    for (unsigned i = 0; marks && i < subtables; ++i) {
        unsigned sub = lookup + t.u16(lookup + 6 + 2 * i);
        unsigned type = declared;
        if (declared == 9) {  // an extension: the real type, and its table further on
            type = t.u16(sub + 2);
            sub += t.u32(sub + 4);
        }
        // Every subtable must be of the types accepted here and in format 1; the first that is not
        // ends the loop and makes the result false, so no glyphs are added.
        marks = (type == 4 || type == 5 || type == 6) && t.u16(sub) == 1;
        starts.push_back(sub);
    }
    if (marks)
        for (unsigned sub : starts) addCoverage(t, sub + t.u16(sub + 2), glyphs);
    // The table's data belongs to the blob, so it is released only after the last read.
    hb_blob_destroy(blob);
    return marks;
}

}  // namespace

FontLocation findFont(const QString& family, bool bold, bool italic)
{
    std::lock_guard lock(fontconfigMutex());
    FcConfig* config = FcConfigGetCurrent();
    if (!config) throw Error(QStringLiteral("Font configuration is not available"));

    FcPattern* pattern = queryPattern(config, family, bold, italic, QByteArray(), nullptr);
    FcResult result = FcResultNoMatch;
    // The untrimmed sort lists the installed faces in fontconfig's order of preference, so the
    // first embeddable one wins even when its family differs from the one asked for.
    FcFontSet* set = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);

    FontLocation found;
    bool ok = false;
    for (int i = 0; set && i < set->nfont && !ok; ++i) {
        if (!isEmbeddable(set->fonts[i])) continue;
        found = locationOf(set->fonts[i]);
        ok = true;
    }
    if (set) FcFontSetDestroy(set);
    if (!ok)
        throw Error(QStringLiteral("No TrueType font is installed for \"%1\"").arg(family));
    return found;
}

QByteArray readFontFile(const FontLocation& location)
{
    QFile file(location.file);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the font file \"%1\"").arg(location.file));
    // The size is checked before readAll, so an oversized file is never loaded.
    if (file.size() > kMaxFontFileSize)
        throw Error(QStringLiteral("The font file \"%1\" is too large").arg(location.file));
    QByteArray data = file.readAll();
    if (data.isEmpty())
        throw Error(QStringLiteral("Cannot read the font file \"%1\"").arg(location.file));
    return data;
}

// The installed faces in fontconfig's fallback order for one language.
struct FallbackOrder {
    FcFontSet* set = nullptr;
    ~FallbackOrder()
    {
        if (!set) return;
        // Destroying the set is a fontconfig call, so it takes the same lock.
        std::lock_guard lock(fontconfigMutex());
        FcFontSetDestroy(set);
    }
};

struct Font::Impl {
    FontLocation location;
    FontMetrics metrics;
    // The blob made in open points into these bytes without copying; the destructor's body frees
    // the HarfBuzz objects before this member goes.
    QByteArray data;  // kept alive for HarfBuzz
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;

    // Fallback faces, added as text needs them: face k is fallbacks[k - 1].
    // Guarded by fallbackMutex; a face once added stays.
    mutable std::mutex fallbackMutex;
    // Face numbers fit in 16 bits: 0 is this font, and 1 upward index this vector, which
    // fallbackFace stops growing at 0xFFFE entries.
    mutable std::vector<std::shared_ptr<const Font>> fallbacks;
    // The face chosen for a cluster's text, keyed by language and text.
    mutable QHash<QString, int> clusterFaces;

    // Texts shaped lately, for left-to-right and right-to-left paragraphs:
    // the dates, amounts and payees that recur on every page of a report,
    // and a cell's text that the layout measures and the writer then draws,
    // are shaped once. Emptied when full, which keeps it small.
    struct Shaped {
        std::vector<ShapedGlyph> glyphs;
        int width = 0;
    };
    // Per direction; reaching it clears that whole table.
    static constexpr qsizetype kShapedTexts = 8192;
    // The widest advance of the printable ASCII characters, -1 when the face
    // lacks one of them; found on first use.
    mutable std::once_flag asciiOnce;
    mutable int asciiMaxAdvance = -1;
    mutable std::mutex shapedMutex;
    // Index 0 holds left-to-right texts, index 1 right-to-left.
    mutable QHash<QString, std::shared_ptr<const Shaped>> shaped[2];
    std::shared_ptr<const Shaped> shapeCached(const Font& self, const QString& text,
                                              bool rtl) const;
    std::vector<ShapedGlyph> shapeUncached(const Font& self, const QString& input,
                                           bool rtl) const;
    // One fontconfig sort per language, made with the first cluster that needs it and reused for
    // every later cluster of that language.
    mutable std::map<QByteArray, std::unique_ptr<FallbackOrder>> orders;

    ~Impl()
    {
        // The body runs before any member is destroyed, so data outlives font, face and blob.
        if (font) hb_font_destroy(font);
        if (face) hb_face_destroy(face);
        if (blob) hb_blob_destroy(blob);
    }

    // Glyph and advance of each character below U+0080 (controls as the
    // blank) when the face shows it with its nominal glyph and advance
    // whatever surrounds it, else glyph 0. Found on first use.
    struct Nominal {
        std::uint16_t glyphId = 0;
        int advance = 0;
    };
    mutable std::once_flag nominalOnce;
    // All zero until findNominalGlyphs fills it; a zero glyph id marks a character the fast path
    // may not take.
    mutable std::array<Nominal, 128> nominal{};
    void findNominalGlyphs(const Font& self) const;
    // Left-to-right text of such characters only, shaped without the shaper.
    bool shapeNominal(const Font& self, const QString& text, std::vector<ShapedGlyph>* out,
                      int* width) const;

    void open(int index);
    void readMetrics(int index);
    void shapeRun(hb_font_t* with, const QString& text, int start, int length, bool rtl,
                  hb_script_t script, std::uint16_t faceNumber,
                  std::vector<ShapedGlyph>& out) const;
    void shapeText(const Font& self, const QString& text, const std::vector<char32_t>& ucs,
                   const std::vector<int>& unitIndex, bool rtl,
                   const std::vector<std::uint16_t>* faces, std::vector<ShapedGlyph>& out) const;
    std::vector<std::uint16_t> assignFaces(const Font& self,
                                           const std::vector<char32_t>& ucs) const;
    int fallbackFace(const Font& self, const std::vector<char32_t>& cluster,
                     const QByteArray& language) const;
};

namespace {

struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeFace()
    {
        // The face is freed before the library that made it.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

}  // namespace

void Font::Impl::readMetrics(int index)
{
    // A FreeType library is started for this read alone and shut down when ft goes out of scope.
    FreeTypeFace ft;
    if (FT_Init_FreeType(&ft.library) != 0)
        throw Error(QStringLiteral("Font engine cannot start"));
    if (FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(data.constData()),
                           static_cast<FT_Long>(data.size()), index, &ft.face) != 0)
        throw Error(QStringLiteral("TrueType font format error"));
    // A null buffer asks only for the table's length; the call fails when there is no glyf table,
    // which turns away faces without TrueType outlines.
    FT_ULong glyfLength = 0;
    if (!FT_IS_SFNT(ft.face) ||
        FT_Load_Sfnt_Table(ft.face, TTAG_glyf, 0, nullptr, &glyfLength) != 0)
        throw Error(QStringLiteral("The font has no TrueType outlines"));
    const int upem = ft.face->units_per_EM;
    // Out-of-range units per em are refused before anything is divided by them.
    if (upem < 16 || upem > 16384) throw Error(QStringLiteral("TrueType font format error"));

    FontMetrics& m = metrics;
    m.unitsPerEm = upem;
    m.fontBoxLeft = scaled(ft.face->bbox.xMin, upem);
    m.fontBoxBottom = scaled(ft.face->bbox.yMin, upem);
    m.fontBoxRight = scaled(ft.face->bbox.xMax, upem);
    m.fontBoxTop = scaled(ft.face->bbox.yMax, upem);
    m.ascent = scaled(ft.face->ascender, upem);
    m.descent = scaled(ft.face->descender, upem);
    // hhea values first: the gap is the line height less ascender and descender, the descender
    // being negative.
    m.lineGap = scaled(ft.face->height - ft.face->ascender + ft.face->descender, upem);
    // The win values start from the hhea ascent and descent and are replaced when the OS/2 table
    // is read below.
    m.winAscent = m.ascent;
    m.winDescent = -m.descent;

    if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft.face, FT_SFNT_HHEA)))
        m.maxCharWidth = scaled(hhea->advance_Width_Max, upem);
    if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(ft.face, FT_SFNT_POST))) {
        // italicAngle is 16.16 fixed point, so dividing by 65536 gives degrees.
        m.italicAngle = static_cast<double>(post->italicAngle) / 65536.0;
        m.underlinePosition = scaled(post->underlinePosition, upem);
        m.underlineThickness = scaled(post->underlineThickness, upem);
    }
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft.face, FT_SFNT_OS2));
    // An OS/2 table, unless its version reads 0xFFFF, overrides the hhea values with its
    // typographic and win ones.
    if (os2 && os2->version != 0xFFFF) {
        m.ascent = scaled(os2->sTypoAscender, upem);
        m.descent = scaled(os2->sTypoDescender, upem);
        m.lineGap = scaled(os2->sTypoLineGap, upem);
        m.winAscent = scaled(os2->usWinAscent, upem);
        m.winDescent = scaled(os2->usWinDescent, upem);
        m.averageCharWidth = scaled(os2->xAvgCharWidth, upem);
        m.weight = os2->usWeightClass;
        // Cap height, x-height and the default character exist from version 2 of the table.
        if (os2->version >= 2) {
            m.capHeight = scaled(os2->sCapHeight, upem);
            m.xHeight = scaled(os2->sxHeight, upem);
            m.defaultChar = static_cast<char16_t>(os2->usDefaultChar);
        }
    }
    if (m.weight < 1 || m.weight > 1000) m.weight = 400;
    m.height = m.winAscent + m.winDescent;
    // Leading inside the line is what the win height exceeds the 1000-unit em by: 900 + 300 gives
    // 1200 and so 200.
    m.internalLeading = m.height - 1000;
    if (m.capHeight == 0) {
        // Fonts older than OS/2 version 2 do not state it: the top of "H" is.
        const FT_UInt h = FT_Get_Char_Index(ft.face, 'H');
        // Loaded without scaling, so the outline box is in font units like the other values.
        if (h != 0 && FT_Load_Glyph(ft.face, h, FT_LOAD_NO_SCALE) == 0 &&
            ft.face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_BBox box;
            FT_Outline_Get_CBox(&ft.face->glyph->outline, &box);
            m.capHeight = scaled(box.yMax, upem);
        }
        if (m.capHeight <= 0) m.capHeight = m.ascent;
    }
    // A missing average width is taken as half the widest advance.
    if (m.averageCharWidth == 0) m.averageCharWidth = m.maxCharWidth / 2;
}

void Font::Impl::open(int index)
{
    if (index < 0 || index > 0xFFFF) throw Error(QStringLiteral("TrueType font format error"));
    // Metrics are read first, so a bad face throws before any HarfBuzz object exists.
    readMetrics(index);
    // The blob points into data without copying and without a destroy callback, so data must last
    // as long as the blob.
    blob = hb_blob_create(data.constData(), static_cast<unsigned>(data.size()),
                          HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    face = hb_face_create(blob, static_cast<unsigned>(index));
    font = hb_font_create(face);
    // Glyph space of a PDF: the em is 1000 units.
    hb_font_set_scale(font, 1000, 1000);
    hb_font_make_immutable(font);
}

Font::Font(const FontLocation& location) : impl_(std::make_unique<Impl>())
{
    impl_->location = location;
    // readFontFile throws Error for a file that cannot be read, is empty or is too large.
    impl_->data = readFontFile(location);
    impl_->open(location.index);
}

Font::Font(const QByteArray& fileData, int index) : impl_(std::make_unique<Impl>())
{
    impl_->location.index = index;
    impl_->data = fileData;
    // The same limits as for a font read from a file apply.
    if (impl_->data.isEmpty() || impl_->data.size() > kMaxFontFileSize)
        throw Error(QStringLiteral("TrueType font format error"));
    impl_->open(index);
}

Font::~Font() = default;

const FontLocation& Font::location() const { return impl_->location; }
const FontMetrics& Font::metrics() const { return impl_->metrics; }

namespace {

// A face opened once for the whole process, whichever fonts fall back to it.
std::shared_ptr<const Font> sharedFallbackFace(const FontLocation& location);

// Characters that go with the character before them: marks, joiners and
// variation selectors are shaped with their base's face.
bool attachesToPrevious(char32_t c)
{
    if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
        (c >= 0xE0100 && c <= 0xE01EF))
        return true;
    switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            return true;
        default:
            return false;
    }
}

// Characters the shaper hides without needing a glyph for them.
bool isDefaultIgnorable(char32_t c)
{
    // These characters are left out when a face's coverage of a cluster is checked, so a face is
    // not refused for lacking them.
    return c == 0x00AD || c == 0x034F || c == 0x061C || (c >= 0x180B && c <= 0x180F) ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

// The language fontconfig is asked about for characters of a script, so the
// faces made for it come first. Han characters read as Japanese next to
// kana, as Korean next to Hangul, else as Chinese.
QByteArray languageOf(hb_script_t script, const std::vector<char32_t>& text)
{
    switch (script) {
        case HB_SCRIPT_ARABIC: return "ar";
        case HB_SCRIPT_HEBREW: return "he";
        case HB_SCRIPT_GREEK: return "el";
        case HB_SCRIPT_CYRILLIC: return "ru";
        case HB_SCRIPT_ARMENIAN: return "hy";
        case HB_SCRIPT_GEORGIAN: return "ka";
        case HB_SCRIPT_THAI: return "th";
        case HB_SCRIPT_LAO: return "lo";
        case HB_SCRIPT_KHMER: return "km";
        case HB_SCRIPT_MYANMAR: return "my";
        case HB_SCRIPT_DEVANAGARI: return "hi";
        case HB_SCRIPT_BENGALI: return "bn";
        case HB_SCRIPT_GURMUKHI: return "pa";
        case HB_SCRIPT_GUJARATI: return "gu";
        case HB_SCRIPT_ORIYA: return "or";
        case HB_SCRIPT_TAMIL: return "ta";
        case HB_SCRIPT_TELUGU: return "te";
        case HB_SCRIPT_KANNADA: return "kn";
        case HB_SCRIPT_MALAYALAM: return "ml";
        case HB_SCRIPT_SINHALA: return "si";
        case HB_SCRIPT_TIBETAN: return "bo";
        case HB_SCRIPT_ETHIOPIC: return "am";
        case HB_SCRIPT_SYRIAC: return "syr";
        case HB_SCRIPT_THAANA: return "dv";
        case HB_SCRIPT_HANGUL: return "ko";
        case HB_SCRIPT_HIRAGANA:
        case HB_SCRIPT_KATAKANA: return "ja";
        case HB_SCRIPT_HAN:
            // The search runs over the whole text passed in, not only the cluster, and the first
            // kana or Hangul found decides.
            for (char32_t c : text) {
                if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF)) return "ja";
                if ((c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) ||
                    (c >= 0x3130 && c <= 0x318F))
                    return "ko";
            }
            return "zh-cn";
        default: return QByteArray();
    }
}

}  // namespace

void Font::Impl::shapeRun(hb_font_t* with, const QString& text, int start, int length, bool rtl,
                          hb_script_t script, std::uint16_t faceNumber,
                          std::vector<ShapedGlyph>& out) const
{
    // One buffer per run, freed after its glyphs are copied out.
    hb_buffer_t* buffer = hb_buffer_create();
    // The whole text goes in as context, so clusters are indexes into it and
    // letters join across a change of face.
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()),
                        static_cast<int>(text.size()), static_cast<unsigned>(start), length);
    hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, script);
    // Direction and script are set already; guessing fills in only what is still unset, such as
    // the language.
    hb_buffer_guess_segment_properties(buffer);

    const std::vector<hb_feature_t> features = shapingFeatures(script);
    hb_shape(with, buffer, features.data(), static_cast<unsigned>(features.size()));

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph g;
        g.glyphId = static_cast<std::uint16_t>(info[i].codepoint);
        g.face = faceNumber;
        g.advance = pos[i].x_advance;
        // Cluster values are UTF-16 indexes into the whole text, not into the run, because the
        // whole text was added.
        g.cluster = static_cast<int>(info[i].cluster);
        g.xOffset = pos[i].x_offset;
        g.yOffset = pos[i].y_offset;
        out.push_back(g);
    }
    hb_buffer_destroy(buffer);
}

void Font::Impl::shapeText(const Font& self, const QString& text,
                           const std::vector<char32_t>& ucs, const std::vector<int>& unitIndex,
                           bool rtl, const std::vector<std::uint16_t>* faces,
                           std::vector<ShapedGlyph>& out) const
{
    const int n = static_cast<int>(ucs.size());
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n);
    const auto* chars = reinterpret_cast<const FriBidiChar*>(ucs.data());
    // No character before U+0590 is right-to-left, a number of that kind or
    // a direction control, so a left-to-right paragraph of them is all at
    // level 0, as the algorithm would find.
    if (rtl || std::any_of(ucs.begin(), ucs.end(), [](char32_t c) { return c >= 0x0590; })) {
        // Types and bracket types let FriBidi pair brackets when it resolves levels.
        fribidi_get_bidi_types(chars, n, types.data());
        fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
        FriBidiParType baseDir = rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
        if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &baseDir,
                                                levels.data()) == 0)
            std::fill(levels.begin(), levels.end(), static_cast<FriBidiLevel>(rtl ? 1 : 0));
    }

    // Scripts: common and inherited characters join their neighbours.
    hb_unicode_funcs_t* ufuncs = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> scripts(n);
    hb_script_t last = HB_SCRIPT_COMMON;
    for (int i = 0; i < n; ++i) {
        // The forward pass gives neutral and unknown characters the script before them; characters
        // before any real script keep COMMON for the backward pass.
        hb_script_t s = hb_unicode_script(ufuncs, ucs[i]);
        if (s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN)
            s = last;
        scripts[i] = s;
        last = s;
    }
    hb_script_t next = HB_SCRIPT_COMMON;
    for (int i = n - 1; i >= 0; --i) {
        // The backward pass hands leading neutrals the first real script after them: in "12 abc"
        // the digits and blank become Latin. Text with no real script stays COMMON.
        if (scripts[i] == HB_SCRIPT_COMMON) scripts[i] = next;
        else next = scripts[i];
    }

    struct Run {
        int first, last;  // code point range, inclusive
        FriBidiLevel level;
        hb_script_t script;
        std::uint16_t face;
    };
    std::vector<Run> runs;
    // A new run starts wherever the level, the script or the face changes.
    for (int i = 0; i < n; ++i) {
        // Without a face list every character is in this font's own face.
        const std::uint16_t f = faces ? (*faces)[size_t(i)] : 0;
        if (!runs.empty() && runs.back().level == levels[i] && runs.back().script == scripts[i] &&
            runs.back().face == f)
            runs.back().last = i;
        else
            runs.push_back({i, i, levels[i], scripts[i], f});
    }
    // Visual order of the runs: from the highest level down to the lowest
    // odd one, reverse every stretch of runs at that level or above.
    // Levels are compared as int: FriBidiLevel is a signed char, where a
    // start value of 255 would read as -1.
    int maxLevel = 0, minOdd = 255;
    for (const Run& r : runs) {
        maxLevel = std::max(maxLevel, int(r.level));
        if (r.level % 2) minOdd = std::min(minOdd, int(r.level));
    }
    // Runs at levels 0 1 2 1 0, named A to E: level 2 reverses C alone, level 1 reverses B C D, so
    // the visual order is A D C B E. Level 0 is never reversed, and with no odd level minOdd stays
    // 255 and nothing moves.
    for (int level = maxLevel; level >= minOdd && level > 0; --level) {
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].level < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && runs[j].level >= level) ++j;
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                         runs.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    for (const Run& r : runs) {
        const int start = unitIndex[r.first];
        // unitIndex has n + 1 entries, so the run's end is the UTF-16 index just after its last
        // code point.
        const int end = unitIndex[r.last + 1];
        // Runs go out in visual order, each with its own face's HarfBuzz font and an odd level
        // shaped right-to-left, so out reads left to right.
        shapeRun(self.face(r.face).impl_->font, text, start, end - start, r.level % 2 != 0,
                 r.script, r.face, out);
    }
}

int Font::Impl::fallbackFace(const Font& self, const std::vector<char32_t>& cluster,
                             const QByteArray& language) const
{
    // The key is the language, a colon and the cluster's characters, so the same characters may
    // get different faces for different languages.
    QString key = QString::fromLatin1(language) + QLatin1Char(':');
    for (char32_t c : cluster) key += QString::fromUcs4(&c, 1);
    // fallbackMutex is held throughout; fontconfigMutex and then the font cache's lock are taken
    // inside it, one after the other.
    std::lock_guard lock(fallbackMutex);
    const auto known = clusterFaces.constFind(key);
    // A remembered -1 also returns at once, so a failed search is not repeated for the same key.
    if (known != clusterFaces.constEnd()) return *known;

    std::vector<FontLocation> candidates;
    {
        std::lock_guard fcLock(fontconfigMutex());
        FcConfig* config = FcConfigGetCurrent();
        auto& order = orders[language];
        // Without a configuration no sort is made, no candidate is found and -1 is remembered for
        // the key.
        if (config && !order) {
            // Sorted once per language, by fontconfig's own preference for
            // this family, style and language with these characters.
            FcCharSet* charset = FcCharSetCreate();
            for (char32_t c : cluster) FcCharSetAddChar(charset, c);
            FcPattern* pattern = queryPattern(config, location.family, location.bold,
                                              location.italic, language, charset);
            FcCharSetDestroy(charset);
            FcResult result = FcResultNoMatch;
            order = std::make_unique<FallbackOrder>();
            order->set = FcFontSort(config, pattern, FcFalse, nullptr, &result);
            FcPatternDestroy(pattern);
        }
        FcFontSet* set = order ? order->set : nullptr;
        // A candidate must be embeddable, state a character set covering every character of the
        // cluster but default-ignorable ones, and not be this font's own face.
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            if (!isEmbeddable(p)) continue;
            FcCharSet* has = nullptr;
            if (FcPatternGetCharSet(p, FC_CHARSET, 0, &has) != FcResultMatch || !has) continue;
            bool all = true;
            for (char32_t c : cluster)
                if (!isDefaultIgnorable(c) && !FcCharSetHasChar(has, c)) all = false;
            if (!all) continue;
            FontLocation at = locationOf(p);
            if (at.file == location.file && at.index == location.index) continue;
            candidates.push_back(std::move(at));
        }
    }
    // Candidates are opened outside the fontconfig lock, in sort order; the first that opens and
    // whose own character map has every character is used.
    int found = -1;
    for (const FontLocation& at : candidates) {
        std::shared_ptr<const Font> face;
        try {
            face = sharedFallbackFace(at);
        } catch (const Error&) {
            continue;  // unreadable or not TrueType after all: the next one
        }
        for (char32_t c : cluster)
            if (!isDefaultIgnorable(c) && face->glyphFor(c) == 0) face.reset();
        if (!face) continue;
        // sharedFallbackFace returns one pointer per file and index, so a face already in the
        // vector is found by pointer and keeps its number, its position plus one.
        const auto it = std::find(fallbacks.begin(), fallbacks.end(), face);
        if (it == fallbacks.end()) {
            // At 0xFFFE fallbacks no more are added, so face numbers stay within 16 bits, and the
            // result stays -1.
            if (fallbacks.size() >= 0xFFFE) break;
            fallbacks.push_back(face);
            found = int(fallbacks.size());
        } else {
            found = int(it - fallbacks.begin()) + 1;
        }
        break;
    }
    (void)self;
    // The result, -1 included, is remembered for the key.
    clusterFaces.insert(key, found);
    return found;
}

std::vector<std::uint16_t> Font::Impl::assignFaces(const Font& self,
                                                   const std::vector<char32_t>& ucs) const
{
    const size_t n = ucs.size();
    std::vector<std::uint16_t> faces(n, 0);
    std::vector<char32_t> cluster;
    auto covered = [&self](const std::vector<char32_t>& cps) {
        bool all = true;
        for (char32_t c : cps)
            if (!isDefaultIgnorable(c) && self.glyphFor(c) == 0) all = false;
        // Single characters, and clusters the face covers outright, are settled by the glyph check
        // alone.
        if (all || cps.size() < 2) return all;
        // A letter and its marks the face has as one precomposed letter.
        const QString composed =
            QString::fromUcs4(cps.data(), qsizetype(cps.size())).normalized(QString::NormalizationForm_C);
        const QList<uint> one = composed.toUcs4();
        // Otherwise the cluster counts as covered when NFC makes it one character the face has: e
        // followed by a combining acute becomes é.
        return one.size() == 1 && self.glyphFor(one[0]) != 0;
    };
    hb_unicode_funcs_t* ufuncs = hb_unicode_funcs_get_default();
    for (size_t i = 0; i < n;) {
        // A cluster is one character and every following character that attaches to it.
        size_t j = i + 1;
        while (j < n && attachesToPrevious(ucs[j])) ++j;
        cluster.assign(ucs.begin() + std::ptrdiff_t(i), ucs.begin() + std::ptrdiff_t(j));
        if (!covered(cluster)) {
            // The language comes from the script of the cluster's first character, with the whole
            // text given for Han.
            const QByteArray language = languageOf(hb_unicode_script(ufuncs, ucs[i]), ucs);
            const int f = fallbackFace(self, cluster, language);
            // A cluster with no fallback face found (-1) stays in face 0 and shapes with missing
            // glyphs.
            if (f > 0) std::fill(faces.begin() + std::ptrdiff_t(i), faces.begin() + std::ptrdiff_t(j),
                                 std::uint16_t(f));
        }
        i = j;
    }
    // Blanks, digits and punctuation inside or at the end of a stretch of
    // fallback text take the fallback face when it has them, so a phrase
    // stays one run (one face's spacing, joining across the blank).
    for (size_t i = 0; i < n;) {
        const hb_script_t script = hb_unicode_script(ufuncs, ucs[i]);
        if (faces[i] != 0 || script != HB_SCRIPT_COMMON) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && faces[j] == 0 && hb_unicode_script(ufuncs, ucs[j]) == HB_SCRIPT_COMMON) ++j;
        const std::uint16_t before = i > 0 ? faces[i - 1] : 0;
        const std::uint16_t after = j < n ? faces[j] : 0;
        // A stretch of common characters still in face 0 takes the face before it when the face
        // after is the same or the text ends there, or the face after it when the stretch starts
        // the text. A blank between two words of fallback face 2 becomes face 2; a blank between
        // face 2 and a letter of this font stays 0.
        const std::uint16_t f = before != 0 && (after == before || j == n)
                                    ? before
                                    : (after != 0 && i == 0 ? after : std::uint16_t(0));
        if (f != 0) {
            const Font& fallback = self.face(f);
            bool all = true;
            for (size_t k = i; k < j; ++k)
                if (!isDefaultIgnorable(ucs[k]) && fallback.glyphFor(ucs[k]) == 0) all = false;
            // The stretch moves only when the chosen face has every character of it but
            // default-ignorable ones.
            if (all) std::fill(faces.begin() + std::ptrdiff_t(i), faces.begin() + std::ptrdiff_t(j), f);
        }
        i = j;
    }
    return faces;
}

QString blankControlCharacters(const QString& text)
{
    auto isControl = [](QChar c) {
        const char16_t u = c.unicode();
        // C0 controls, DEL and the C1 controls are replaced one for one, so UTF-16 indexes and
        // cluster values still match the caller's text.
        return u < 0x20 || (u >= 0x7F && u <= 0x9F);
    };
    if (std::none_of(text.begin(), text.end(), isControl)) return text;
    QString out = text;
    for (QChar& c : out)
        if (isControl(c)) c = QLatin1Char(' ');
    return out;
}

std::shared_ptr<const Font::Impl::Shaped> Font::Impl::shapeCached(const Font& self,
                                                                   const QString& text,
                                                                   bool rtl) const
{
    QHash<QString, std::shared_ptr<const Shaped>>& texts = shaped[rtl ? 1 : 0];
    {
        std::lock_guard lock(shapedMutex);
        // The lookup is made under the lock; shaping below runs without it, so another thread may
        // shape the same text meanwhile, and the later insert then replaces the earlier entry.
        const auto it = texts.constFind(text);
        if (it != texts.constEnd()) return it.value();
    }
    auto entry = std::make_shared<Shaped>();
    entry->glyphs = shapeUncached(self, text, rtl);
    for (const ShapedGlyph& g : entry->glyphs) entry->width += g.advance;
    std::lock_guard lock(shapedMutex);
    // When the table holds kShapedTexts entries it is emptied before the new one goes in.
    if (texts.size() >= kShapedTexts) texts.clear();
    texts.insert(text, entry);
    return entry;
}

// With AAT tables present the table stays all zero, so shapeNominal never succeeds and every text
// goes to the shaper.
void Font::Impl::findNominalGlyphs(const Font& self) const
{
    // Tables the shaper would use in place of the OpenType ones.
    if (hb_aat_layout_has_substitution(face) || hb_aat_layout_has_positioning(face) ||
        hb_aat_layout_has_tracking(face))
        return;
    // Every glyph a lookup of the shaping could read, change or move, for the
    // script such text is shaped in: letters are Latin, the rest common.
    hb_set_t* touched = hb_set_create();
    hb_set_t* lookups = hb_set_create();
    for (hb_script_t script : {HB_SCRIPT_LATIN, HB_SCRIPT_COMMON}) {
        hb_segment_properties_t props = HB_SEGMENT_PROPERTIES_DEFAULT;
        props.direction = HB_DIRECTION_LTR;
        props.script = script;
        props.language = hb_language_get_default();
        const std::vector<hb_feature_t> features = shapingFeatures(script);
        hb_shape_plan_t* plan = hb_shape_plan_create_cached(
            face, &props, features.data(), static_cast<unsigned>(features.size()), nullptr);
        for (hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
            hb_set_clear(lookups);
            hb_ot_shape_plan_collect_lookups(plan, table, lookups);
            hb_codepoint_t lookup = HB_SET_VALUE_INVALID;
            // A GPOS lookup that attaches marks adds only its marks; any other lookup adds every
            // glyph it covers, as input, context or output.
            while (hb_set_next(lookups, &lookup))
                if (table != HB_OT_TAG_GPOS || !addAttachedMarks(face, lookup, touched))
                    hb_ot_layout_lookup_collect_glyphs(face, table, lookup, touched, touched,
                                                       touched, touched);
        }
        hb_shape_plan_destroy(plan);
    }
    for (char32_t c = 0; c < nominal.size(); ++c) {
        // Controls below the blank and DEL are looked up as the blank, as blankControlCharacters
        // turns them into one.
        const std::uint16_t glyph = self.glyphFor(c < 0x20 || c == 0x7F ? ' ' : c);
        // Marks lose their advance, whichever lookups apply.
        if (glyph != 0 && !hb_set_has(touched, glyph) &&
            hb_ot_layout_get_glyph_class(face, glyph) != HB_OT_LAYOUT_GLYPH_CLASS_MARK)
            nominal[c] = Nominal{glyph, self.glyphAdvance(glyph)};
    }
    hb_set_destroy(lookups);
    hb_set_destroy(touched);
}

bool Font::Impl::shapeNominal(const Font& self, const QString& text, std::vector<ShapedGlyph>* out,
                              int* width) const
{
    // The table is filled once, on the first call from any thread.
    std::call_once(nominalOnce, [&] { findNominalGlyphs(self); });
    int sum = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Any character from U+0080 up, or one without a nominal entry, sends the whole text to
        // the shaper.
        if (u >= nominal.size() || nominal[u].glyphId == 0) return false;
        sum += nominal[u].advance;
    }
    if (width) *width = sum;
    if (out) {
        out->resize(size_t(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const Nominal& n = nominal[text[i].unicode()];
            ShapedGlyph& g = (*out)[size_t(i)];
            g = ShapedGlyph{};
            g.glyphId = n.glyphId;
            g.advance = n.advance;
            // Every character here is one UTF-16 unit, so its index is its cluster.
            g.cluster = int(i);
        }
    }
    return true;
}

std::vector<ShapedGlyph> Font::shape(const QString& input, bool rtl) const
{
    if (input.isEmpty()) return {};
    std::vector<ShapedGlyph> glyphs;
    // Right-to-left text always goes to the shaper, which orders it.
    if (!rtl && impl_->shapeNominal(*this, input, &glyphs, nullptr)) return glyphs;
    return impl_->shapeCached(*this, input, rtl)->glyphs;
}

std::vector<ShapedGlyph> Font::Impl::shapeUncached(const Font& self, const QString& input,
                                                   bool rtl) const
{
    std::vector<ShapedGlyph> out;
    // Shaping works on the blanked copy, which has the same length as input.
    const QString text = blankControlCharacters(input);

    // Code points and the UTF-16 index where each starts.
    const std::vector<char32_t> ucs = [&] {
        std::vector<char32_t> v;
        const QList<uint> list = text.toUcs4();
        v.assign(list.begin(), list.end());
        return v;
    }();
    const int n = static_cast<int>(ucs.size());
    std::vector<int> unitIndex(n + 1);
    // For "a", a character beyond U+FFFF and "b", unitIndex is 0, 1, 3, 4.
    for (int i = 0, u = 0; i < n; ++i) {
        unitIndex[i] = u;
        u += ucs[i] > 0xFFFF ? 2 : 1;
        unitIndex[i + 1] = u;
    }
    // A lone surrogate decodes to U+FFFD but still occupies its code unit.
    unitIndex[n] = static_cast<int>(text.size());

    shapeText(self, text, ucs, unitIndex, rtl, nullptr, out);
    // Text the face shows in full is done; fallback costs nothing there.
    if (std::none_of(out.begin(), out.end(), [](const ShapedGlyph& g) { return g.glyphId == 0; }))
        return out;
    const std::vector<std::uint16_t> faces = assignFaces(self, ucs);
    // When no cluster found a fallback face, the first pass with its missing glyphs stands.
    if (std::all_of(faces.begin(), faces.end(), [](std::uint16_t f) { return f == 0; })) return out;
    out.clear();
    // The second pass shapes again with runs split at each change of face.
    shapeText(self, text, ucs, unitIndex, rtl, &faces, out);
    return out;
}

int Font::textWidth(const QString& text, bool rtl) const
{
    if (text.isEmpty()) return 0;
    int width = 0;
    // Widths come from the same two paths as shape, so a measured width matches the glyphs later
    // drawn.
    if (!rtl && impl_->shapeNominal(*this, text, nullptr, &width)) return width;
    return impl_->shapeCached(*this, text, rtl)->width;
}

int Font::textWidthBound(const QString& text) const
{
    // Computed once; a missing printable ASCII character returns early and leaves the bound at -1
    // for good.
    std::call_once(impl_->asciiOnce, [this] {
        int widest = 0;
        for (char32_t c = 0x20; c <= 0x7E; ++c) {
            const std::uint16_t glyph = glyphFor(c);
            if (glyph == 0) return;
            widest = std::max(widest, glyphAdvance(glyph));
        }
        impl_->asciiMaxAdvance = widest;
    });
    if (impl_->asciiMaxAdvance < 0) return -1;
    // Kerning and ligatures are off, so such text is one glyph of this face
    // per character, none wider than the widest (plus its rounding).
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return -1;
    // Ten characters with a widest advance of 600 give at most 6010.
    return int(text.size()) * (impl_->asciiMaxAdvance + 1);
}

const Font& Font::face(int k) const
{
    // Numbers at or below 0 or past the fallbacks give this font.
    if (k <= 0) return *this;
    // The lock covers reading the vector, which fallbackFace may grow; the returned face stays
    // valid since faces are only added and the vector holds shared pointers to them.
    std::lock_guard lock(impl_->fallbackMutex);
    if (size_t(k) > impl_->fallbacks.size()) return *this;
    return *impl_->fallbacks[size_t(k) - 1];
}

std::shared_ptr<const Font> Font::fallbackFace(int k) const
{
    std::lock_guard lock(impl_->fallbackMutex);
    // Unlike face, this gives null for 0 and for numbers out of range.
    if (k <= 0 || size_t(k) > impl_->fallbacks.size()) return nullptr;
    return impl_->fallbacks[size_t(k) - 1];
}

int Font::faceFor(char32_t ch) const
{
    // Returns 0 when this font has the character, else a fallback number or -1 from the same
    // per-cluster search.
    if (glyphFor(ch) != 0) return 0;
    const std::vector<char32_t> one{ch};
    hb_unicode_funcs_t* ufuncs = hb_unicode_funcs_get_default();
    return impl_->fallbackFace(*this, one, languageOf(hb_unicode_script(ufuncs, ch), one));
}

std::uint16_t Font::glyphFor(char32_t ch) const
{
    hb_codepoint_t glyph = 0;
    // Glyph 0 means no glyph, here and throughout this file's checks.
    if (!hb_font_get_nominal_glyph(impl_->font, ch, &glyph)) return 0;
    return static_cast<std::uint16_t>(glyph);
}

int Font::glyphAdvance(std::uint16_t glyphId) const
{
    return hb_font_get_glyph_h_advance(impl_->font, glyphId);
}

int Font::glyphCount() const
{
    return int(hb_face_get_glyph_count(impl_->face));
}

namespace {

struct FontCache {
    std::mutex mutex;
    // Fonts asked for by family and style, and fallback faces by file and face index; the two maps
    // are separate, so the same face may be opened once in each.
    std::map<std::tuple<QString, bool, bool>, std::shared_ptr<const Font>> fonts;
    std::map<std::tuple<QString, int>, std::shared_ptr<const Font>> fallbacks;
};

FontCache& fontCache()
{
    // Never destroyed: program end empties it with releaseFonts().
    static FontCache* cache = new FontCache;
    return *cache;
}

}  // namespace

namespace {

std::shared_ptr<const Font> sharedFallbackFace(const FontLocation& location)
{
    FontCache& cache = fontCache();
    const auto key = std::make_tuple(location.file, location.index);
    {
        std::lock_guard lock(cache.mutex);
        auto it = cache.fallbacks.find(key);
        if (it != cache.fallbacks.end()) return it->second;
    }
    // The face is opened outside the lock and its constructor may throw Error, which fallbackFace
    // catches. If another thread stored a face for the key meanwhile, emplace keeps that one and
    // this one is dropped, so callers share one pointer per key while it is cached, which
    // fallbackFace's pointer comparison relies on.
    auto font = std::make_shared<const Font>(location);
    std::lock_guard lock(cache.mutex);
    return cache.fallbacks.emplace(key, std::move(font)).first->second;
}

}  // namespace

std::shared_ptr<const Font> fontFor(const QString& family, bool bold, bool italic)
{
    FontCache& cache = fontCache();
    const auto key = std::make_tuple(family, bold, italic);
    {
        std::lock_guard lock(cache.mutex);
        auto it = cache.fonts.find(key);
        if (it != cache.fonts.end()) return it->second;
    }
    // findFont throws when no face fits, and nothing is cached then; as above, a font stored
    // meanwhile by another thread is the one kept.
    auto font = std::make_shared<const Font>(findFont(family, bold, italic));
    std::lock_guard lock(cache.mutex);
    return cache.fonts.emplace(key, std::move(font)).first->second;
}

void releaseFonts()
{
    FontCache& cache = fontCache();
    std::lock_guard lock(cache.mutex);
    // Only the cache's references go; fonts still held elsewhere live on until released there.
    cache.fonts.clear();
    cache.fallbacks.clear();
}

}  // namespace ledgrove::platform
