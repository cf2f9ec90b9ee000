// Font objects of the document and the fonts of its pages.

#include <algorithm>
#include <cmath>

#include "pdf/writer/pdf_export.h"
#include "pdf/writer/pdf_font.h"

namespace ledgrove {

namespace {

// Faces drawn with one PDF font for every style.
const QStringList& specialFonts()
{
    static const QStringList list = {
        QString::fromUtf16(u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"),
        QString::fromUtf16(u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"),
        QString::fromUtf16(u"\uFF2D\uFF33 \u660E\u671D"),
        QString::fromUtf16(u"\uFF2D\uFF33 \uFF30\u660E\u671D"),
        QStringLiteral("MS UI Gothic"),
        QStringLiteral("Arial Black"),
        QStringLiteral("Arial Narrow"),
        QStringLiteral("Arial Unicode MS"),
    };
    return list;
}

// One font of the document matches a memo font: the same face name (letter
// case counts) and, unless the face is special, the same style.
bool sameFont(const TReportFont& source, const TReportFont& font)
{
    return source.Name == font.Name && (IsSpecialFont(font.Name) || source.Style == font.Style);
}

}  // namespace

bool IsSpecialFont(const QString& faceName)
{
    return specialFonts().contains(faceName, Qt::CaseInsensitive);
}

int TPDFExport::PageFontIndex(const TReportFont& font)
{
    for (size_t i = 0; i < FPageFonts.size(); ++i) {
        auto* f = dynamic_cast<TPDFFont*>(FPageFonts[i]);
        if (f && !f->IsFallback && sameFont(f->SourceFont, font)) return int(i);
    }
    FPageFonts.push_back(FindOrCreateFont(font));
    return int(FPageFonts.size()) - 1;
}

void TPDFExport::UsePageFont(PdfFontResource* font)
{
    if (std::find(FPageFonts.begin(), FPageFonts.end(), font) == FPageFonts.end())
        FPageFonts.push_back(font);
}

TPDFFont* TPDFExport::FindOrCreateFont(const TReportFont& font)
{
    for (const auto& resource : FFonts) {
        auto* f = dynamic_cast<TPDFFont*>(resource.get());
        if (f && !f->IsFallback && sameFont(f->SourceFont, font)) return f;
    }
    return addFont(std::make_unique<TPDFFont>(font));
}

TPDFFont* TPDFExport::addFont(std::unique_ptr<TPDFFont> created)
{
    created->FillOutlineTextMetrix();
    created->ReplaceMissing = PdfA;
    created->ExactWidths = PdfA;
    // Glyphs made for a cluster exist only in the embedded subset.
    created->ComposeClusters = EmbeddedFonts;
    // One font per fallback face for the whole document, whichever memo
    // fonts fall back to it.
    created->FallbackFont = [this](std::shared_ptr<const platform::Font> face) {
        for (const auto& resource : FFonts) {
            auto* f = dynamic_cast<TPDFFont*>(resource.get());
            if (f && f->IsFallback && &f->face() == face.get()) return f;
        }
        return addFont(std::make_unique<TPDFFont>(std::move(face)));
    };
    TPDFFont* f = created.get();
    FFonts.push_back(std::move(created));
    f->Name = "/F" + IntText(qint64(FFonts.size()) - 1);
    return f;
}

void TPDFFont::EmitResources(TPDFExport& document)
{
    PdfSink& out = *document.pdf;
    GetFontFile();
    if (!TextMetric) FillOutlineTextMetrix();
    const platform::FontMetrics& m = *TextMetric;
    // Every font a page names is embedded, also one that shows no glyph.
    const bool embed = document.EmbeddedFonts;
    // A subset carries its tag in its name: pack first.
    if (embed) PackTTFFont();
    const QByteArray name = GetFontName();

    int program = 0;
    if (embed) {
        program = document.ReserveObject();
        EmitLine(out, ObjectHeaderText(program));
        document.EmitStreamObject(
            out, FontData, document.DocumentStreamOptions(psoOpen | psoClose | psoFontProgram),
            program);
    }

    const int descriptor = document.ReserveObject();
    const double stem = std::nearbyint(std::pow(m.weight / 65.0, 2));
    PdfBuffer d;
    EmitLine(d, ObjectHeaderText(descriptor));
    EmitLine(d, "<<");
    EmitLine(d, "/Type /FontDescriptor");
    EmitLine(d, "/FontName /" + name);
    EmitLine(d, "/Flags 32");
    EmitLine(d, "/FontBBox [" + IntText(m.fontBoxLeft) + ' ' + IntText(m.fontBoxBottom) + ' ' +
                    IntText(m.fontBoxRight) + ' ' + IntText(m.fontBoxTop) + " ]");
    EmitLine(d, "/ItalicAngle " + IntText(qint64(std::nearbyint(m.italicAngle))));
    EmitLine(d, "/Ascent " + IntText(m.ascent));
    EmitLine(d, "/Descent " + IntText(m.descent));
    EmitLine(d, "/Leading " + IntText(m.internalLeading));
    EmitLine(d, "/CapHeight " + IntText(m.capHeight));
    EmitLine(d, "/StemV " + IntText(50 + qint64(stem)));
    EmitLine(d, "/AvgWidth " + IntText(m.averageCharWidth));
    EmitLine(d, "/MxWidth " + IntText(m.maxCharWidth));
    EmitLine(d, "/MissingWidth " + IntText(m.averageCharWidth));
    if (program > 0) EmitLine(d, "/FontFile2 " + ObjectRefText(program));
    EmitLine(d, ">>");
    EmitLine(d, "endobj");
    out.write(d.bytes);

    const int map = document.ReserveObject();
    EmitLine(out, ObjectHeaderText(map));
    PdfBuffer cmap;
    EmitLine(cmap, "/CIDInit /ProcSet findresource begin");
    EmitLine(cmap, "12 dict begin");
    EmitLine(cmap, "begincmap");
    EmitLine(cmap, "/CIDSystemInfo");
    EmitLine(cmap, "<< /Registry (Adobe)");
    EmitLine(cmap, "/Ordering (UCS)");
    EmitLine(cmap, "/Supplement 0");
    EmitLine(cmap, ">> def");
    EmitLine(cmap, "/CMapName /" + QByteArray(name).replace(',', '+') + " def");
    EmitLine(cmap, "/CMapType 2 def");
    EmitLine(cmap, "1 begincodespacerange");
    EmitLine(cmap, "<0000> <FFFF>");
    EmitLine(cmap, "endcodespacerange");
    std::vector<std::pair<std::uint16_t, const QString*>> mapped;
    mapped.reserve(UsedAlphabet.size() + Aliases.size());
    for (size_t i = 0; i < UsedAlphabet.size(); ++i)
        mapped.emplace_back(UsedAlphabet[i], &UsedAlphabetUnicode[i]);
    for (const PdfGlyphAlias& a : Aliases) mapped.emplace_back(a.code, &a.text);
    // A block holds at most 100 entries; readers drop the whole map past it.
    constexpr size_t kBlock = 100;
    size_t i = 0;
    do {
        const size_t end = std::min(mapped.size(), i + kBlock);
        EmitLine(cmap, IntText(qint64(end - i)) + " beginbfchar");
        for (; i < end; ++i) {
            QByteArray entry("<");
            AppendHex4(entry, mapped[i].first);
            entry += "> <";
            for (QChar c : *mapped[i].second) AppendHex4(entry, c.unicode());
            EmitLine(cmap, entry + '>');
        }
        EmitLine(cmap, "endbfchar");
    } while (i < mapped.size());
    EmitLine(cmap, "endcmap");
    EmitLine(cmap, "CMapName currentdict /CMap defineresource pop");
    EmitLine(cmap, "end");
    EmitLine(cmap, "end");
    document.EmitStreamObject(out, std::move(cmap.bytes),
                              document.DocumentStreamOptions(psoOpen | psoClose), map);

    const int system = document.ReserveObject();
    PdfBuffer s;
    EmitLine(s, ObjectHeaderText(system));
    EmitLine(s, "<<");
    // In a protected document every string is encrypted, these too: a reader
    // would otherwise decrypt the plain names into noise.
    auto literal = [&document, system](const QByteArray& text) {
        return '(' + (document.FProtection ? document.EncryptStringBytes(text, system) : text) +
               ')';
    };
    EmitBytesLine(s, "/Registry " + literal("Adobe") + " /Ordering " + literal("Identity") +
                         " /Supplement 0");
    EmitLine(s, ">>");
    EmitLine(s, "endobj");
    out.write(s.bytes);

    // Alias codes are shown with the glyphs they stand in for; every other
    // code is its own glyph.
    int glyphMap = 0;
    if (!Aliases.empty()) {
        std::uint16_t last = 0;
        for (const PdfGlyphAlias& a : Aliases) last = std::max(last, a.code);
        QByteArray gids(2 * (qsizetype(last) + 1), '\0');
        for (qsizetype cid = 0; cid <= last; ++cid) {
            gids[2 * cid] = char(cid >> 8);
            gids[2 * cid + 1] = char(cid & 0xFF);
        }
        for (const PdfGlyphAlias& a : Aliases) {
            // Added glyphs follow the face's own in the subset.
            const auto glyph =
                a.composite >= 0 ? std::uint16_t(face_->glyphCount() + a.composite) : a.glyph;
            gids[2 * qsizetype(a.code)] = char(glyph >> 8);
            gids[2 * qsizetype(a.code) + 1] = char(glyph & 0xFF);
        }
        glyphMap = document.ReserveObject();
        EmitLine(out, ObjectHeaderText(glyphMap));
        document.EmitStreamObject(out, std::move(gids),
                                  document.DocumentStreamOptions(psoOpen | psoClose), glyphMap);
    }

    const int descendant = document.ReserveObject();
    PdfBuffer k;
    EmitLine(k, ObjectHeaderText(descendant));
    EmitLine(k, "<<");
    EmitLine(k, "/Type /Font");
    EmitLine(k, "/Subtype /CIDFontType2");
    EmitLine(k, "/BaseFont /" + name);
    EmitLine(k,
             glyphMap > 0 ? "/CIDToGIDMap " + ObjectRefText(glyphMap) : "/CIDToGIDMap /Identity");
    EmitLine(k, "/CIDSystemInfo " + ObjectRefText(system));
    EmitLine(k, "/FontDescriptor " + ObjectRefText(descriptor));
    QByteArray widths = "/W [ ";
    // Zero widths are written too: a glyph missing here would advance by
    // the default width of a whole em.
    for (size_t i = 0; i < UsedAlphabet.size(); ++i)
        widths += IntText(UsedAlphabet[i]) + " [" + IntText(Widths[i]) + "] ";
    for (const PdfGlyphAlias& a : Aliases)
        widths += IntText(a.code) + " [" + IntText(a.width) + "] ";
    EmitLine(k, widths + ']');
    EmitLine(k, ">>");
    EmitLine(k, "endobj");
    out.write(k.bytes);

    // A font used after the last page was finished has no number yet.
    if (!Saved) {
        Reference = document.ReserveObject();
        Saved = true;
    }
    document.SetXRefOffset(Reference, document.CurrentOffset());
    PdfBuffer t;
    EmitLine(t, ObjectHeaderText(Reference));
    EmitLine(t, "<<");
    EmitLine(t, "/Type /Font");
    EmitLine(t, "/Subtype /Type0");
    EmitLine(t, "/BaseFont /" + name);
    EmitLine(t, "/Encoding /Identity-H");
    EmitLine(t, "/DescendantFonts [" + ObjectRefText(descendant) + ']');
    EmitLine(t, "/ToUnicode " + ObjectRefText(map));
    EmitLine(t, ">>");
    EmitLine(t, "endobj");
    out.write(t.bytes);
}

}  // namespace ledgrove
