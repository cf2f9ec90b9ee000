#pragma once

// One font of a PDF document: a face with one style as the memos use it. It
// shapes text into glyph-id strings, records the glyphs the document uses
// with their widths and the text they stand for, and provides the metrics
// and the (subset) font file for the font resources.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pdf/truetype/true_type_font.h"
#include "pdf/writer/pdf_document_types.h"
#include "pdf/writer/pdf_format.h"
#include "platform/fonts.h"
#include "report/report_font.h"

namespace ledgrove {

class TrueTypeCollection;
class TrueTypeFont;

// Faces for which one PDF font serves every style (bold and italic are
// simulated when drawn), compared without regard to letter case.
bool IsSpecialFont(const QString& faceName);

// A face name as a PDF name without the leading "/": blanks, delimiters,
// "#" and bytes outside printable ASCII (of the UTF-8 form) become "#" and
// two hex digits; unless `special`, ",Bold", ",Italic" or ",BoldItalic" is
// appended for the style.
QByteArray PdfFontNameText(const QString& faceName, bool bold, bool italic, bool special);

class TPDFFont;

// A stretch of a shaped line shown with one font of the document: the
// glyphs [begin, end) of what RemapString returned.
struct PdfGlyphRun {
    TPDFFont* font = nullptr;
    size_t begin = 0;
    size_t end = 0;
};

// Where one glyph goes when the pen and the font's width alone would put it
// elsewhere (marks, glyphs of another width): pen moves before and after it
// in TJ units (1/1000 em, positive to the left) and its rise (1/1000 em).
struct PdfGlyphPlace {
    int before = 0;
    int after = 0;
    int rise = 0;
};

// Glyphs [begin, end) of a shaped line that stand for `text` together, given
// to readers as the text they show.
struct PdfTextSpan {
    size_t begin = 0;
    size_t end = 0;
    QString text;
};

// A second code for a glyph that stands for other text where it is drawn
// (a cluster's glyphs shown in another order than their characters).
// Or the code of a glyph added to the subset (`composite`, an index of
// TPDFFont::Composites, with `glyph` unused).
struct PdfGlyphAlias {
    std::uint16_t code = 0;
    std::uint16_t glyph = 0;
    int width = 0;
    QString text;
    int composite = -1;
};

class TPDFFont final : public PdfFontResource {
public:
    // A private copy of the memo's font; the face is looked up at once.
    explicit TPDFFont(const TReportFont& font);
    // A fallback face of the document's fonts, named after its own family.
    explicit TPDFFont(std::shared_ptr<const platform::Font> fallbackFace);
    ~TPDFFont() override;

    void FillOutlineTextMetrix();
    // Glyph ids of `str` in visual order. Records new glyphs (those of
    // fallback faces in the fallback fonts), sets the two counters, the
    // visual source, the runs and the places of the last call, and loads the
    // font file.
    PdfGlyphs RemapString(const QString& str, bool rtl);
    // Loads and parses the font file once.
    void GetFontFile();
    // Replaces the font data by the subset of the used glyphs.
    void PackTTFFont();
    QByteArray GetFontName() const;
    // Writes the font's objects (font program, descriptor, ToUnicode map, CID
    // system information, descendant font, Type0 font).
    void EmitResources(TPDFExport& document) override;

    TReportFont SourceFont;
    TrueTypeFont* ttf = nullptr;  // owned by the collection
    // Parallel lists: glyph ids in order of first use, their widths (1/1000
    // em) and the text each stands for (one UTF-16 unit in the common case).
    std::vector<std::uint16_t> UsedAlphabet;
    std::vector<int> Widths;
    std::vector<QString> UsedAlphabetUnicode;
    // Codes past the face's glyphs, each shown with a used glyph.
    std::vector<PdfGlyphAlias> Aliases;
    // Glyphs made of the face's glyphs (a cluster drawn as one), added to the
    // subset after the face's own glyphs.
    std::vector<AddedComposite> Composites;
    std::optional<platform::FontMetrics> TextMetric;
    bool PackFont = true;
    QByteArray FontData;  // the font (or collection) file, later the subset
    int LastRemappedStrWidth = 0;
    int LastRemappedStrSpacesCount = 0;
    // One character per glyph of the last call, in visual order: a blank
    // where the glyph stands for a blank. Justification spaces out after
    // these, so right-to-left lines widen their word gaps too.
    QString LastRemappedVisual;
    // The fonts of the last call's glyphs, in order; one run of this font
    // when the face had every character.
    std::vector<PdfGlyphRun> LastRemappedRuns;
    // Per glyph of the last call; empty when every glyph sits at the pen and
    // advances by its font's width.
    std::vector<PdfGlyphPlace> LastRemappedPlaces;
    // Stretches of the last call that carry their text (words with moved
    // marks, clusters shown in another order than their characters), in the
    // order shown.
    std::vector<PdfTextSpan> LastRemappedSpans;
    QString FSubstitutedFont;

    // A fallback face's font: shows what the memo fonts' faces lack.
    bool IsFallback = false;
    // Characters no face has are shown with a replacement character's glyph
    // where a face has one, not with .notdef (archival documents).
    bool ReplaceMissing = false;
    // Every code advances by its glyph's own width (archival documents).
    bool ExactWidths = false;
    // Glyphs may be added to the font program: it is embedded as a subset.
    bool ComposeClusters = true;
    // The document's font for a fallback face; set by the document.
    std::function<TPDFFont*(std::shared_ptr<const platform::Font>)> FallbackFont;

    const platform::Font& face() const { return *face_; }

private:
    // Records a glyph the first time with its width and text; its width.
    int recordGlyph(std::uint16_t glyph, const QString& text);
    // The code that shows a recorded glyph standing for `text`: its own id
    // when that is the text it was recorded with or no code is left. `nth`
    // asks for another code of the same glyph, text and width than the
    // first `nth` ones.
    std::uint16_t codeFor(std::uint16_t glyph, const QString& text, int width, int nth = 0);
    // Codes of a blank glyph of no width for the characters of `text` after
    // its first, which is all `text` keeps; none (and `text` whole) for a
    // single character or without a blank glyph or free codes.
    std::vector<std::uint16_t> carriersFor(QString& text);
    // Puts the carriers of each glyph of the last call after it, those with
    // a step (1/1000 em) back inside the glyph that far apart.
    void insertCarriers(PdfGlyphs& result, const std::vector<std::vector<std::uint16_t>>& carriers,
                        const std::vector<int>& steps);
    // Whether a glyph can be added to the font program.
    bool canCompose();
    // The code of a glyph made of `parts` (font units), `advance` (1/1000
    // em) wide, standing for `text`; its width goes to `width`.
    std::uint16_t composedCode(const std::vector<AddedComposite::Component>& parts, int advance,
                               const QString& text, int& width);
    // The width of a glyph recorded before, or -1.
    int recordedWidth(std::uint16_t glyph) const;
    TPDFFont* fallbackFont(int faceNumber);

    static constexpr int kUnknownFace = -2;

    std::shared_ptr<const platform::Font> face_;
    // Position + 1 of each glyph id in UsedAlphabet, 0 for one not used yet.
    std::vector<std::uint32_t> usedSlot_;
    bool subset_ = false;
    int carrier_ = -1;  // glyph of no width and no outline, 0 for none; -1 unknown
    // Carriers of each character in the last call, and the codes one
    // character's carriers take turns with.
    QHash<QString, int> carrierUses_;
    static constexpr int kCarrierCodes = 8;
    // Greatest distance between carriers, in 1/1000 em: more than readers
    // take for one place, less than they take for a blank.
    static constexpr int kCarrierStep = 100;
    std::vector<TPDFFont*> fallbackFonts_;                 // by the face's fallback number
    std::vector<std::unique_ptr<TPDFFont>> ownFallbacks_;  // without a document
    int replacementFace_ = kUnknownFace;
    std::unique_ptr<TrueTypeCollection> TrueTypeTables;
    bool fontFileLoaded_ = false;
    bool packed_ = false;
};

}  // namespace ledgrove
