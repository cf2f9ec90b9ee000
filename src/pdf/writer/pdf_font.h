#pragma once

// One font of a PDF document: a face with one style as the memos use it. It
// shapes text into glyph-id strings, records the glyphs the document uses
// with their widths and the text they stand for, and provides the metrics
// and the (subset) font file for the font resources.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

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

class TPDFFont final : public PdfFontResource {
public:
    // A private copy of the memo's font; the face is looked up at once.
    explicit TPDFFont(const TReportFont& font);
    ~TPDFFont() override;

    void FillOutlineTextMetrix();
    // Glyph ids of `str` in visual order. Records new glyphs, sets the two
    // counters and the visual source of the last call, and loads the font
    // file.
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
    std::optional<platform::FontMetrics> TextMetric;
    bool PackFont = true;
    QByteArray FontData;  // the font (or collection) file, later the subset
    int LastRemappedStrWidth = 0;
    int LastRemappedStrSpacesCount = 0;
    // One character per glyph of the last call, in visual order: a blank
    // where the glyph stands for a blank. Justification spaces out after
    // these, so right-to-left lines widen their word gaps too.
    QString LastRemappedVisual;
    QString FSubstitutedFont;

private:
    void recordGlyph(std::uint16_t glyph, int advance, const QString& text);

    std::shared_ptr<const platform::Font> face_;
    std::unique_ptr<TrueTypeCollection> TrueTypeTables;
    bool fontFileLoaded_ = false;
    bool packed_ = false;
};

}  // namespace ledgrove
