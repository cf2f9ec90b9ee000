#pragma once

// Installed fonts: finding the file of a face, its metrics and shaping text
// with it. Every measure is in thousandths of the em (the face scaled to an
// em of 1000), which is directly a PDF glyph-space value; multiply by the
// text size in points / 1000 to get points.
//
// Lookup accepts only faces with TrueType outlines ('glyf'), so what is found
// can always be embedded and subset. Shaping keeps kerning and Latin
// ligatures off, so one character of Latin text is one glyph of one width.
// Characters a face lacks are shaped with the face the font configuration's
// fallback order gives for them (again TrueType outlines only).

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace ledgrove::platform {

// Where an installed face lives.
struct FontLocation {
    QString file;      // absolute path of the font file (or collection file)
    int index = 0;     // face index within a collection; 0 for a plain file
    QString family;    // family name of the face found ("Liberation Sans" for "Arial")
    QString fullName;  // full name of the face ("Liberation Sans Bold")
    bool bold = false;    // the face found is itself bold (else bold must be simulated)
    bool italic = false;  // the face found is itself italic or oblique
};

// The best installed TrueType-outline face for a family, weight and slant, as
// the system's font configuration substitutes it ("Arial" gives Liberation
// Sans). An unknown family gives the configured default face. Throws Error
// only when no TrueType-outline face is installed at all.
FontLocation findFont(const QString& family, bool bold, bool italic);

// The whole file of a face (for a collection member: the whole collection,
// with the member at FontLocation::index). Throws Error when unreadable.
QByteArray readFontFile(const FontLocation& location);

// Outline metrics of a face, in 1/1000 em unless said otherwise.
struct FontMetrics {
    int unitsPerEm = 1000;      // design units of the font file
    int fontBoxLeft = 0;        // glyph bounding box of the whole font ('head')
    int fontBoxBottom = 0;
    int fontBoxRight = 0;
    int fontBoxTop = 0;
    double italicAngle = 0;     // degrees counter-clockwise from vertical ('post'); <0 leans right
    int ascent = 0;             // typographic ascender (> 0)
    int descent = 0;            // typographic descender (< 0 below the baseline)
    int lineGap = 0;            // typographic line gap
    int winAscent = 0;          // clipping ascent (> 0)
    int winDescent = 0;         // clipping descent (> 0, below the baseline)
    int height = 0;             // winAscent + winDescent: the line cell height
    int internalLeading = 0;    // height - 1000
    int capHeight = 0;          // height of capital letters (estimated when the font lacks it)
    int xHeight = 0;
    int averageCharWidth = 0;   // 'OS/2' xAvgCharWidth
    int maxCharWidth = 0;       // 'hhea' advanceWidthMax
    int weight = 400;           // 100..900 ('OS/2' usWeightClass)
    char16_t defaultChar = 0;   // character shown for codes the font lacks ('OS/2' usDefaultChar)
    int underlinePosition = 0;  // 'post'
    int underlineThickness = 0;
};

// One glyph of shaped text.
struct ShapedGlyph {
    std::uint16_t glyphId = 0;
    // Face of the glyph id: 0 the font shaped with, k > 0 its fallback face k.
    std::uint16_t face = 0;
    int advance = 0;   // 1/1000 em, rounded to an integer as a device at that size would
    int cluster = 0;   // 0-based UTF-16 index of the first character the glyph stands for
    int xOffset = 0;   // where the glyph is drawn from the pen position (marks), 1/1000 em
    int yOffset = 0;
};

// The text with every control character (tab, C0, DEL, C1) made a blank: a
// control character has no glyph but takes the room of a blank when printed.
QString blankControlCharacters(const QString& text);

// An opened face, ready to measure and shape. Immutable after opening; shape()
// and the measures may be called from any thread.
class Font {
public:
    // Opens the face at `location`. Throws Error when the file cannot be read,
    // is not a font, or has no TrueType outlines.
    explicit Font(const FontLocation& location);
    // Opens a face held in memory (a font or collection file). Same errors.
    Font(const QByteArray& fileData, int index);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontLocation& location() const;  // file empty for a face opened from memory
    const FontMetrics& metrics() const;

    // Shapes `text` into glyphs in visual (left-to-right display) order.
    // `rtl` makes the paragraph's base direction right-to-left; mixed text is
    // ordered by the Unicode bidirectional algorithm. Runs are shaped with
    // the script they are written in. Characters the face lacks are shaped
    // with a fallback face (ShapedGlyph::face); those no installed face has
    // become glyph 0 of this face with its advance. Control characters are
    // shaped as blanks. An empty text gives no glyphs.
    std::vector<ShapedGlyph> shape(const QString& text, bool rtl = false) const;
    // Sum of the advances of shape(text, rtl).
    int textWidth(const QString& text, bool rtl = false) const;
    // A bound textWidth(text) never exceeds, found without shaping: for
    // printable ASCII, in a face that has all of it, the widest advance of
    // those characters once per character; -1 for any other text.
    int textWidthBound(const QString& text) const;

    // Glyph of one character (0 when the face has none) and its advance.
    std::uint16_t glyphFor(char32_t ch) const;
    int glyphAdvance(std::uint16_t glyphId) const;
    // Number of glyphs of the face: ids from here on are free.
    int glyphCount() const;

    // The face of ShapedGlyph::face `k`: this font for 0, else fallback face
    // k, which lives as long as this font. Fallback faces are shared by every
    // font that falls back to them.
    const Font& face(int k) const;
    // Fallback face k (k > 0) for holding beyond this font's life; null when
    // there is none.
    std::shared_ptr<const Font> fallbackFace(int k) const;
    // The face that shows `ch`: 0 for this one, a fallback face number, or -1
    // when no installed face has it.
    int faceFor(char32_t ch) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Process-wide cache of opened faces keyed by (family, bold, italic): the
// text layout and the PDF writer measure the same fonts many times. The
// returned font stays valid as long as the caller holds it, also after
// releaseFonts(). Throws like findFont() and Font().
std::shared_ptr<const Font> fontFor(const QString& family, bool bold, bool italic);
// Empties the cache (program end, tests).
void releaseFonts();

}  // namespace ledgrove::platform
