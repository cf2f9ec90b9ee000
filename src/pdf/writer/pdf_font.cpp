#include "pdf/writer/pdf_font.h"

#include <algorithm>

#include "pdf/truetype/true_type_collection.h"
#include "pdf/truetype/true_type_font.h"

namespace ledgrove {

namespace {

// Bytes that a PDF name cannot hold as they are.
bool needsNameEscape(unsigned char b)
{
    if (b < 0x21 || b > 0x7E) return true;
    switch (b) {
        case '#':
        case '(':
        case ')':
        case '%':
        case '<':
        case '>':
        case '[':
        case ']':
        case '{':
        case '}':
        case '/':
            return true;
        default:
            return false;
    }
}

}  // namespace

QByteArray PdfFontNameText(const QString& faceName, bool bold, bool italic, bool special)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    for (char ch : faceName.toUtf8()) {
        const auto b = static_cast<unsigned char>(ch);
        if (needsNameEscape(b)) {
            out += '#';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += ch;
        }
    }
    if (!special) {
        QByteArray suffix;
        if (bold) suffix += "Bold";
        if (italic) suffix += "Italic";
        if (!suffix.isEmpty()) out += ',' + suffix;
    }
    return out;
}

TPDFFont::TPDFFont(const TReportFont& font)
    : SourceFont(font), face_(platform::fontFor(font.Name, font.has(fsBold), font.has(fsItalic)))
{
}

TPDFFont::~TPDFFont()
{
    // The font objects refer into FontData: they go first.
    ttf = nullptr;
    TrueTypeTables.reset();
}

void TPDFFont::FillOutlineTextMetrix()
{
    TextMetric = face_->metrics();
}

void TPDFFont::recordGlyph(std::uint16_t glyph, int advance, const QString& text)
{
    if (std::find(UsedAlphabet.begin(), UsedAlphabet.end(), glyph) != UsedAlphabet.end()) return;
    UsedAlphabet.push_back(glyph);
    Widths.push_back(advance);
    UsedAlphabetUnicode.push_back(text);
}

PdfGlyphs TPDFFont::RemapString(const QString& str, bool rtl)
{
    LastRemappedStrWidth = 0;
    LastRemappedStrSpacesCount = 0;
    LastRemappedVisual.clear();
    PdfGlyphs result;
    const std::vector<platform::ShapedGlyph> glyphs = face_->shape(str, rtl);
    result.reserve(glyphs.size());

    // Each glyph stands for the characters of its cluster; in mixed-direction
    // text and in ligatures glyph i is not character i, so the clusters, not
    // the positions, tell which text a glyph carries.
    std::vector<int> starts;
    starts.reserve(glyphs.size());
    for (const platform::ShapedGlyph& g : glyphs) starts.push_back(g.cluster);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    // Glyphs of each cluster; a cluster of as many glyphs as characters (a
    // base and its marks) gives each glyph its own character, any other
    // cluster gives all its characters to its first glyph.
    std::vector<int> clusterGlyphs(starts.size(), 0);
    for (const platform::ShapedGlyph& g : glyphs)
        ++clusterGlyphs[size_t(std::lower_bound(starts.begin(), starts.end(), g.cluster) -
                               starts.begin())];
    std::vector<int> clusterUsed(starts.size(), 0);
    // A right-to-left run shows a cluster's glyphs in reverse: a letter's
    // point comes before the letter. Which way a cluster runs is read from
    // its glyphs where they are the characters' own, else from its first
    // character's direction.
    std::vector<bool> clusterReversed(starts.size(), false);
    for (size_t k = 0; k < starts.size(); ++k) {
        const int begin = std::clamp(starts[k], 0, int(str.size()));
        const int end = k + 1 < starts.size() ? std::clamp(starts[k + 1], begin, int(str.size()))
                                              : int(str.size());
        const int count = clusterGlyphs[k];
        if (count < 2 || count != end - begin) continue;
        std::vector<std::uint16_t> ids;
        for (const platform::ShapedGlyph& g : glyphs)
            if (g.cluster == starts[k]) ids.push_back(g.glyphId);
        int forward = 0, backward = 0;
        for (int j = 0; j < count; ++j) {
            const std::uint16_t own = face_->glyphFor(str[begin + j].unicode());
            forward += ids[size_t(j)] == own;
            backward += ids[size_t(count - 1 - j)] == own;
        }
        if (forward != backward) {
            clusterReversed[k] = backward > forward;
        } else {
            const QChar::Direction d = str[begin].direction();
            clusterReversed[k] =
                d == QChar::DirR || d == QChar::DirAL ||
                (rtl && d != QChar::DirL && d != QChar::DirEN && d != QChar::DirAN);
        }
    }
    char16_t fallback = TextMetric ? TextMetric->defaultChar : face_->metrics().defaultChar;
    // A control character as the stand-in would break the line in copied text.
    if (fallback < 0x20) fallback = 0xFFFD;

    for (const platform::ShapedGlyph& g : glyphs) {
        LastRemappedStrWidth += g.advance;
        const size_t k =
            size_t(std::lower_bound(starts.begin(), starts.end(), g.cluster) - starts.begin());
        const int begin = std::clamp(g.cluster, 0, int(str.size()));
        const int end = k + 1 < starts.size() ? std::clamp(starts[k + 1], begin, int(str.size()))
                                              : int(str.size());
        const int used = clusterUsed[k]++;
        QString text;
        if (clusterGlyphs[k] == end - begin)
            text = str.mid(begin + (clusterReversed[k] ? clusterGlyphs[k] - 1 - used : used), 1);
        else if (used == 0)
            text = str.mid(begin, end - begin);
        const bool blank = text == QLatin1String(" ");
        if (blank) ++LastRemappedStrSpacesCount;
        LastRemappedVisual += blank ? QLatin1Char(' ') : QLatin1Char('x');
        if (text.isEmpty()) text = QString(QChar(fallback));
        result.push_back(g.glyphId);
        recordGlyph(g.glyphId, g.advance, text);
    }
    GetFontFile();
    return result;
}

void TPDFFont::GetFontFile()
{
    if (fontFileLoaded_) return;
    ttf = nullptr;
    TrueTypeTables.reset();
    FontData = platform::readFontFile(face_->location());
    if (PackFont) {
        auto tables = std::make_unique<TrueTypeCollection>();
        tables->Initialize(FontData, FontData.size());
        TrueTypeFont* found =
            tables->LoadFont(SourceFont.Name, SourceFont.has(fsBold), SourceFont.has(fsItalic));
        // The glyph ids come from the member the text was shaped with; in a
        // collection that is the member at the face's index, whatever the
        // name lookup picked.
        const auto& members = tables->FontCollection();
        const int index = face_->location().index;
        if (found && members.size() > 1 && index >= 0 && size_t(index) < members.size() &&
            members[size_t(index)].get() != found) {
            TrueTypeFont* shaped = members[size_t(index)].get();
            if (shaped->tables().empty()) shaped->PrepareFont(TrueTypeCollection::skipList());
            QString wanted = found->SubstitutionName();
            const qsizetype dash = wanted.indexOf(QLatin1String(" - "));
            wanted = dash >= 0 ? wanted.left(dash) : found->FullName();
            found->setSubstitutionName(QString());
            if (shaped->FullName() != wanted)
                shaped->setSubstitutionName(wanted + QStringLiteral(" - ") + shaped->FullName());
            found = shaped;
        }
        ttf = found;
        TrueTypeTables = std::move(tables);
        if (ttf && !ttf->SubstitutionName().isEmpty()) FSubstitutedFont = ttf->SubstitutionName();
    }
    fontFileLoaded_ = true;
}

void TPDFFont::PackTTFFont()
{
    if (!ttf || !PackFont || packed_) return;
    QByteArray packed = TrueTypeTables->PackFont(ttf, UsedAlphabet);
    packed_ = true;
    if (!packed.isEmpty()) FontData = std::move(packed);
    // The widths stay the shaped advances: they are the font's own advance
    // widths, which the subset keeps, so the text is placed as it was laid
    // out whether or not the font is embedded.
}

QByteArray TPDFFont::GetFontName() const
{
    QString base = SourceFont.Name;
    if (ttf && !ttf->SubstitutionName().isEmpty()) base = ttf->FamilyName();
    return PdfFontNameText(base, SourceFont.has(fsBold), SourceFont.has(fsItalic),
                           IsSpecialFont(SourceFont.Name));
}

}  // namespace ledgrove
