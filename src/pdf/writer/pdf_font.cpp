#include "pdf/writer/pdf_font.h"

#include <QList>
#include <algorithm>
#include <cmath>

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

// The characters of `text` in the opposite order, pairs of surrogates kept.
QString reversedText(const QString& text)
{
    std::vector<char32_t> units;
    for (qsizetype j = 0; j < text.size(); ++j) {
        const bool pair =
            text[j].isHighSurrogate() && j + 1 < text.size() && text[j + 1].isLowSurrogate();
        units.push_back(pair ? QChar::surrogateToUcs4(text[j], text[j + 1])
                             : char32_t(text[j].unicode()));
        if (pair) ++j;
    }
    std::reverse(units.begin(), units.end());
    return QString::fromUcs4(units.data(), qsizetype(units.size()));
}

// Vowel signs of Indic and South-East Asian scripts that follow their
// consonant in the text but are drawn before it (alone or as the left part
// of a split vowel). Their glyph is often a variant of the character's own,
// so the glyph order alone does not show the reordering.
bool drawnBeforeItsBase(QChar c)
{
    static constexpr char16_t kLeft[] = {
        0x093F, 0x094E,                                                  // Devanagari
        0x09BF, 0x09C7, 0x09C8, 0x09CB, 0x09CC,                          // Bengali
        0x0A3F,                                                          // Gurmukhi
        0x0ABF,                                                          // Gujarati
        0x0B47, 0x0B48, 0x0B4B, 0x0B4C,                                  // Oriya
        0x0BC6, 0x0BC7, 0x0BC8, 0x0BCA, 0x0BCB, 0x0BCC,                  // Tamil
        0x0D46, 0x0D47, 0x0D48, 0x0D4A, 0x0D4B, 0x0D4C,                  // Malayalam
        0x0DD9, 0x0DDA, 0x0DDB, 0x0DDC, 0x0DDD, 0x0DDE,                  // Sinhala
        0x1031, 0x1084,                                                  // Myanmar
        0x17BE, 0x17BF, 0x17C0, 0x17C1, 0x17C2, 0x17C3, 0x17C4, 0x17C5,  // Khmer
    };
    return std::find(std::begin(kLeft), std::end(kLeft), c.unicode()) != std::end(kLeft);
}

// `text` cut into `count` pieces in order: one character each for the
// last ones, the rest for the first. A split vowel counts as its canonical
// parts, so that each part of it drawn takes one. Pieces past the
// characters are empty.
std::vector<QString> characterPieces(const QString& text, int count)
{
    std::vector<char32_t> chars;
    for (char32_t c : text.toUcs4()) chars.push_back(c);
    if (int(chars.size()) < count) {
        chars.clear();
        for (char32_t c : text.normalized(QString::NormalizationForm_D).toUcs4())
            chars.push_back(c);
    }
    std::vector<QString> pieces(size_t(std::max(count, 1)));
    const int first = std::max(int(chars.size()) - (count - 1), 1);
    for (int j = 0; j < int(chars.size()); ++j)
        pieces[size_t(j < first ? 0 : j - first + 1)] += QString::fromUcs4(&chars[size_t(j)], 1);
    return pieces;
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

TPDFFont::TPDFFont(std::shared_ptr<const platform::Font> fallbackFace)
    : face_(std::move(fallbackFace))
{
    IsFallback = true;
    const platform::FontLocation& at = face_->location();
    SourceFont.Name = at.family;
    SourceFont.Style = TFontStyles((at.bold ? fsBold : 0) | (at.italic ? fsItalic : 0));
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

int TPDFFont::recordedWidth(std::uint16_t glyph) const
{
    return glyph < usedSlot_.size() && usedSlot_[glyph] != 0 ? Widths[usedSlot_[glyph] - 1] : -1;
}

int TPDFFont::recordGlyph(std::uint16_t glyph, const QString& text)
{
    const int known = recordedWidth(glyph);
    if (known >= 0) return known;
    // The font program's own advance: what a reader moves by after it.
    const int width = face_->glyphAdvance(glyph);
    UsedAlphabet.push_back(glyph);
    Widths.push_back(width);
    UsedAlphabetUnicode.push_back(text);
    if (glyph >= usedSlot_.size()) usedSlot_.resize(size_t(glyph) + 1, 0);
    usedSlot_[glyph] = std::uint32_t(UsedAlphabet.size());
    return width;
}

std::uint16_t TPDFFont::codeFor(std::uint16_t glyph, const QString& text, int width, int nth)
{
    if (glyph >= usedSlot_.size() || usedSlot_[glyph] == 0) return glyph;
    const size_t slot = usedSlot_[glyph] - 1;
    if (UsedAlphabetUnicode[slot] == text && Widths[slot] == width && nth-- == 0) return glyph;
    for (const PdfGlyphAlias& a : Aliases)
        if (a.composite < 0 && a.glyph == glyph && a.text == text && a.width == width && nth-- == 0)
            return a.code;
    const int code = face_->glyphCount() + int(Aliases.size());
    if (code > 0xFFFF) return glyph;
    Aliases.push_back({std::uint16_t(code), glyph, width, text});
    return std::uint16_t(code);
}

bool TPDFFont::canCompose()
{
    if (!ComposeClusters || !PackFont) return false;
    GetFontFile();
    // Room for the glyph and its code, and for carriers of its text.
    const size_t glyphs = size_t(face_->glyphCount());
    return ttf && glyphs + Composites.size() < 0xFFFF && glyphs + Aliases.size() + 16 < 0x10000;
}

std::uint16_t TPDFFont::composedCode(const std::vector<AddedComposite::Component>& parts,
                                     int advance, const QString& text, int& width)
{
    // The program's advance in its units, and the width a reader takes from
    // it, as for the face's own glyphs.
    const int upem = std::max(face_->metrics().unitsPerEm, 1);
    const auto units = std::uint16_t(
        std::clamp(int(std::lround(double(std::max(advance, 0)) * upem / 1000.0)), 0, 0xFFFF));
    width = int((qint64(units) * 1000 + upem / 2) / upem);
    size_t index = 0;
    while (index < Composites.size() &&
           (Composites[index].advance != units ||
            !std::equal(parts.begin(), parts.end(), Composites[index].components.begin(),
                        Composites[index].components.end(), [](const auto& a, const auto& b) {
                            return a.glyph == b.glyph && a.dx == b.dx && a.dy == b.dy;
                        })))
        ++index;
    if (index == Composites.size()) Composites.push_back({parts, units});
    for (const PdfGlyphAlias& a : Aliases)
        if (a.composite == int(index) && a.text == text) return a.code;
    const auto code = std::uint16_t(face_->glyphCount() + int(Aliases.size()));
    Aliases.push_back({code, 0, width, text, int(index)});
    return code;
}

std::vector<std::uint16_t> TPDFFont::carriersFor(QString& text)
{
    const qsizetype first = text.size() > 1 && text[0].isHighSurrogate() ? 2 : 1;
    if (text.size() <= first) return {};
    // A format character's glyph: no outline and, as the program has it, no
    // width.
    if (carrier_ < 0) {
        carrier_ = 0;
        for (char32_t c : {U'\u200B', U'\u2060', U'\uFEFF', U'\u200C', U'\u200D'}) {
            const std::uint16_t g = face_->glyphFor(c);
            if (g != 0 && face_->glyphAdvance(g) == 0) {
                recordGlyph(g, QString::fromUcs4(&c, 1));
                carrier_ = g;
                break;
            }
        }
    }
    if (carrier_ == 0 || face_->glyphCount() + Aliases.size() + size_t(text.size()) > 0x10000)
        return {};
    std::vector<std::uint16_t> codes;
    for (qsizetype j = first; j < text.size();) {
        const qsizetype n = text[j].isHighSurrogate() && j + 1 < text.size() ? 2 : 1;
        const QString one = text.mid(j, n);
        // Carriers stand at one point, and some readers drop a code repeated
        // there as a letter drawn twice over (a conjunct's second virama):
        // a character carried again in the line takes another code.
        int& uses = carrierUses_[one];
        codes.push_back(codeFor(std::uint16_t(carrier_), one, 0, uses++ % kCarrierCodes));
        j += n;
    }
    text.truncate(first);
    return codes;
}

PdfGlyphs TPDFFont::RemapString(const QString& input, bool rtl)
{
    LastRemappedStrWidth = 0;
    LastRemappedStrSpacesCount = 0;
    LastRemappedVisual.truncate(0);  // keeps its room for the next line
    LastRemappedRuns.clear();
    LastRemappedPlaces.clear();
    LastRemappedSpans.clear();
    carrierUses_.clear();
    PdfGlyphs result;
    // Control characters print as blanks, and a blank is what they copy as.
    const QString str = platform::blankControlCharacters(input);
    std::vector<platform::ShapedGlyph> glyphs = face_->shape(str, rtl);
    result.reserve(glyphs.size());

    // The common case, taken apart from the general one below with the same
    // result: one glyph of this face at the pen for each character, in
    // order, so each glyph stands for its own character.
    const bool plain =
        glyphs.size() == size_t(str.size()) &&
        std::all_of(glyphs.begin(), glyphs.end(), [&](const platform::ShapedGlyph& g) {
            const size_t i = size_t(&g - glyphs.data());
            return g.cluster == int(i) && g.face == 0 && g.glyphId != 0 && g.xOffset == 0 &&
                   g.yOffset == 0 && !str[qsizetype(i)].isSurrogate();
        });
    if (plain) {
        if (!glyphs.empty()) LastRemappedRuns.push_back({this, 0, glyphs.size()});
        LastRemappedVisual.resize(qsizetype(glyphs.size()));
        QChar* visual = LastRemappedVisual.data();
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const platform::ShapedGlyph& g = glyphs[i];
            const QChar c = str[qsizetype(i)];
            LastRemappedStrWidth += g.advance;
            const bool blank = c == QLatin1Char(' ');
            if (blank) ++LastRemappedStrSpacesCount;
            visual[i] = blank ? QLatin1Char(' ') : QLatin1Char('x');
            std::uint16_t code = g.glyphId;
            int width = recordedWidth(g.glyphId);
            if (width < 0)
                width = recordGlyph(g.glyphId, QString(c));
            else if (UsedAlphabetUnicode[usedSlot_[g.glyphId] - 1] != c)
                // Recorded for other text, such as a cluster's part of no
                // character of its own.
                code = codeFor(g.glyphId, QString(c), width);
            // No offsets here: only the gap between the program's and the shaped advance.
            const int after = width - g.advance;
            if (after != 0) {
                if (LastRemappedPlaces.empty()) LastRemappedPlaces.resize(glyphs.size());
                LastRemappedPlaces[i] = PdfGlyphPlace{0, after, 0};
            }
            result.push_back(code);
        }
        GetFontFile();
        return result;
    }

    // Each glyph stands for characters of its cluster (from its cluster
    // value to the next cluster's); in mixed-direction text and in ligatures
    // glyph i is not character i, so the clusters, not the positions, tell
    // which text a glyph carries.
    std::vector<int> starts;
    starts.reserve(glyphs.size());
    for (const platform::ShapedGlyph& g : glyphs) starts.push_back(g.cluster);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    auto clusterOf = [&starts](int cluster) {
        return size_t(std::lower_bound(starts.begin(), starts.end(), cluster) - starts.begin());
    };
    // The glyphs grouped by cluster, each group in the order shown: group k
    // is shown[first[k]] up to shown[first[k + 1]].
    std::vector<size_t> first(starts.size() + 1, 0);
    std::vector<size_t> clusterIndex(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        clusterIndex[i] = clusterOf(glyphs[i].cluster);
        ++first[clusterIndex[i] + 1];
    }
    for (size_t k = 0; k < starts.size(); ++k) first[k + 1] += first[k];
    std::vector<size_t> shown(glyphs.size());
    {
        std::vector<size_t> next(first.begin(), first.end() - 1);
        for (size_t i = 0; i < glyphs.size(); ++i) shown[next[clusterIndex[i]]++] = i;
    }

    auto readsRightToLeft = [rtl](QChar c) {
        const QChar::Direction d = c.direction();
        return d == QChar::DirR || d == QChar::DirAL ||
               (rtl && d != QChar::DirL && d != QChar::DirEN && d != QChar::DirAN);
    };
    std::vector<QString> texts(glyphs.size());
    std::vector<QString> drawnTexts(glyphs.size());
    // Per cluster: whether it needs its text given, and that text in the
    // order shown.
    enum : char { kNoSpan, kMovedSpan, kReorderedSpan };
    std::vector<char> spanKind(starts.size(), kNoSpan);
    std::vector<QString> clusterText(starts.size());
    std::vector<bool> rightToLeftCluster(starts.size(), false);
    std::vector<std::uint16_t> own;
    std::vector<bool> taken;
    for (size_t k = 0; k < starts.size(); ++k) {
        const int begin = std::clamp(starts[k], 0, int(str.size()));
        const int end = k + 1 < starts.size() ? std::clamp(starts[k + 1], begin, int(str.size()))
                                              : int(str.size());
        const int m = end - begin;
        const auto order = shown.begin() + std::ptrdiff_t(first[k]);
        const int n = int(first[k + 1] - first[k]);
        // Glyphs the shaping moved off the pen (marks): readers cannot tell
        // which letter such a glyph belongs to, so the cluster's text goes
        // with them.
        bool moved = false;
        for (int o = 0; o < n; ++o)
            moved = moved || glyphs[order[o]].xOffset != 0 || glyphs[order[o]].yOffset != 0;
        if (moved) spanKind[k] = kMovedSpan;
        clusterText[k] = str.mid(begin, m);
        rightToLeftCluster[k] = m > 0 && readsRightToLeft(str[begin]);
        if (n == 1 && m <= 1) {
            texts[order[0]] = clusterText[k];
            continue;
        }
        // A cluster is shaped with one face: its glyphs are that face's.
        const platform::Font& shaper = n > 0 ? face_->face(glyphs[order[0]].face) : *face_;
        own.assign(size_t(m), 0);
        for (int j = 0; j < m; ++j) own[size_t(j)] = shaper.glyphFor(str[begin + j].unicode());
        // Right-to-left runs show a cluster's glyphs reversed (a letter's
        // point before the letter): the characters' own glyphs tell the
        // reading order, else the first character's direction does.
        int forward = 0, backward = 0;
        for (int j = 0; j < std::min(n, m); ++j) {
            forward += glyphs[order[j]].glyphId == own[size_t(j)];
            backward += glyphs[order[n - 1 - j]].glyphId == own[size_t(j)];
        }
        const bool rightToLeft = rightToLeftCluster[k];
        bool reversed = backward > forward;
        if (forward == backward) reversed = rightToLeft;
        bool reordered = false;
        if (!rightToLeft) {
            // A glyph drawn before one of an earlier character (a vowel sign
            // shown before its consonant): readers would copy the cluster in
            // the order shown, so it carries its text in logical order.
            for (int j = 1; j < m && !reordered; ++j)
                reordered = drawnBeforeItsBase(str[begin + j]);
            int latest = -1;
            for (int o = 0; o < n && !reordered; ++o) {
                const auto at = std::find(own.begin(), own.end(), glyphs[order[o]].glyphId);
                const int j = int(at - own.begin());
                if (at == own.end()) continue;
                reordered = j < latest;
                latest = std::max(latest, j);
            }
            // A cluster with moved marks already has its word's span.
            if (reordered && !moved) spanKind[k] = kReorderedSpan;
        }
        // Readers that ignore the span's text copy the glyphs in the order
        // drawn: a reordered cluster with a glyph per character gives them
        // its characters in that order, under codes of their own.
        if (reordered && n == m)
            for (int o = 0; o < n; ++o) drawnTexts[order[o]] = str.mid(begin + o, 1);
        if (reversed) std::reverse(order, order + n);
        // Readers put right-to-left text into reading order character by
        // character, the text given for a cluster included: it goes in the
        // order shown.
        if (rightToLeft) clusterText[k] = reversedText(clusterText[k]);
        if (n == m) {
            // A base and its marks: each glyph its own character.
            for (int j = 0; j < n; ++j) texts[order[j]] = str.mid(begin + j, 1);
            continue;
        }
        // A glyph that is a character's own (a mark on a ligature) stands
        // for that character; the others go to the first glyph left, in
        // reading order. A glyph recorded with the wrong text would carry it
        // through the whole document.
        taken.assign(size_t(m), false);
        for (int o = 0; o < n; ++o) {
            const size_t gi = order[o];
            for (int j = 0; j < m; ++j) {
                if (taken[size_t(j)] || glyphs[gi].glyphId != own[size_t(j)]) continue;
                texts[gi] = str.mid(begin + j, 1);
                taken[size_t(j)] = true;
                break;
            }
        }
        QString rest;
        for (int j = 0; j < m; ++j)
            if (!taken[size_t(j)]) rest += str[begin + j];
        if (n == 0) continue;
        if (!rest.isEmpty()) {
            const auto free =
                std::find_if(order, order + n, [&texts](size_t gi) { return texts[gi].isEmpty(); });
            QString& text = texts[free != order + n ? *free : order[0]];
            text += rest;
            // Likewise a glyph standing for several characters.
            if (reversed) text = reversedText(text);
        }
        if (rightToLeft) continue;
        // A glyph that is no character's own (the second part of a split
        // vowel, a piece of a conjunct) would be left without text, or the
        // pieces would read in another order than the characters. Then the
        // glyphs take the characters in the order shown, one each from the
        // last, the first the rest, a split vowel as its two parts: readers
        // that take the glyphs in that order copy the cluster whole.
        std::vector<size_t> drawn(order, order + n);
        std::sort(drawn.begin(), drawn.end());
        QString read;
        bool bare = false;
        for (size_t gi : drawn) {
            read += texts[gi];
            bare = bare || texts[gi].isEmpty();
        }
        if (bare || read != clusterText[k]) {
            const std::vector<QString> pieces = characterPieces(clusterText[k], n);
            for (int o = 0; o < n; ++o) texts[drawn[size_t(o)]] = pieces[size_t(o)];
        }
    }

    // A glyph left over when a cluster has more glyphs than characters
    // (Thai and Lao sara am, a Khmer split vowel) has no character of its
    // own, and whatever its code stands for, readers that copy each code's
    // text put it inside the word. Such a cluster is drawn as one glyph made
    // of its glyphs, which stands for the cluster's text.
    std::vector<std::vector<AddedComposite::Component>> parts;
    {
        std::vector<bool> compose(starts.size(), false);
        bool any = false;
        for (size_t i = 0; i < glyphs.size(); ++i)
            if (texts[i].isEmpty() && glyphs[i].glyphId != 0) compose[clusterIndex[i]] = any = true;
        std::vector<platform::ShapedGlyph> merged;
        std::vector<QString> mergedTexts, mergedDrawn;
        std::vector<size_t> mergedCluster;
        for (size_t i = 0; any && i < glyphs.size();) {
            const size_t k = clusterIndex[i];
            size_t end = i + 1;
            while (end < glyphs.size() && clusterIndex[end] == k) ++end;
            bool whole = compose[k] &&
                         size_t(std::count(clusterIndex.begin(), clusterIndex.end(), k)) == end - i;
            for (size_t j = i; j < end && whole; ++j)
                whole = glyphs[j].glyphId != 0 && glyphs[j].face == glyphs[i].face;
            TPDFFont* target = !whole                ? nullptr
                               : glyphs[i].face == 0 ? this
                                                     : fallbackFont(glyphs[i].face);
            if (!target || !target->canCompose()) {
                for (size_t j = i; j < end; ++j) {
                    merged.push_back(glyphs[j]);
                    mergedTexts.push_back(texts[j]);
                    mergedDrawn.push_back(drawnTexts[j]);
                    mergedCluster.push_back(k);
                    parts.emplace_back();
                }
                i = end;
                continue;
            }
            // Each glyph where the pen and its offset put it, in font units.
            const int upem = std::max(target->face().metrics().unitsPerEm, 1);
            auto units = [upem](int v) {
                return std::int16_t(
                    std::clamp(int(std::lround(v * double(upem) / 1000.0)), -0x8000, 0x7FFF));
            };
            std::vector<AddedComposite::Component> made;
            platform::ShapedGlyph one = glyphs[i];
            one.advance = 0;
            one.xOffset = one.yOffset = 0;
            for (size_t j = i; j < end; ++j) {
                made.push_back({glyphs[j].glyphId, units(one.advance + glyphs[j].xOffset),
                                units(glyphs[j].yOffset)});
                one.advance += glyphs[j].advance;
            }
            merged.push_back(one);
            mergedTexts.push_back(clusterText[k]);
            mergedDrawn.emplace_back();
            mergedCluster.push_back(k);
            parts.push_back(std::move(made));
            i = end;
        }
        if (any) {
            glyphs = std::move(merged);
            texts = std::move(mergedTexts);
            drawnTexts = std::move(mergedDrawn);
            clusterIndex = std::move(mergedCluster);
        }
        parts.resize(glyphs.size());
    }

    std::vector<std::vector<std::uint16_t>> carriers(glyphs.size());
    // Each glyph's text as readers copy it, its carriers' included.
    std::vector<QString> shownTexts(glyphs.size());
    // .notdef stands for every character no face has: it copies as the
    // replacement character, never as one of them.
    const QString missing(QChar(0xFFFD));
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const platform::ShapedGlyph& g = glyphs[i];
        QString& text = texts[i];
        const bool blank = text == QLatin1String(" ");
        if (blank) ++LastRemappedStrSpacesCount;
        LastRemappedVisual += blank ? QLatin1Char(' ') : QLatin1Char('x');

        std::uint16_t id = g.glyphId;
        int faceNumber = g.face;
        bool replaced = false;
        if (id == 0) {
            text = missing;
            if (ReplaceMissing) {
                if (replacementFace_ == kUnknownFace) replacementFace_ = face_->faceFor(0xFFFD);
                if (replacementFace_ >= 0) {
                    faceNumber = replacementFace_;
                    id = face_->face(faceNumber).glyphFor(0xFFFD);
                    replaced = true;
                }
            }
        } else if (text.isEmpty()) {
            // A glyph left over when a cluster has more glyphs than
            // characters: a code without text is one readers fill with a
            // stand-in of their own, so it copies as a zero-width space.
            text = QString(QChar(0x200B));
        }
        TPDFFont* target = faceNumber == 0 ? this : fallbackFont(faceNumber);
        // Some readers misread a glyph's text of several characters: the
        // glyph carries the first, blank glyphs of no width drawn after it
        // the others.
        QString carried = drawnTexts[i].isEmpty() ? text : drawnTexts[i];
        shownTexts[i] = carried;
        if (g.glyphId != 0 && !replaced) carriers[i] = target->carriersFor(carried);
        if (!carriers[i].empty() && drawnTexts[i].isEmpty()) text = carried;
        const bool composed = !parts[i].empty();
        int width = 0;
        if (composed)
            id = target->composedCode(parts[i], g.advance, carried, width);
        else
            width = target->recordGlyph(id, text);
        // A replacement glyph takes its own room, not that of the glyph it
        // stands in for: squeezed into .notdef's, it runs into the next word.
        const int advance = replaced ? width : g.advance;
        LastRemappedStrWidth += advance;
        // The font program's width is what a reader advances by: where the
        // shaping placed the glyph otherwise, the pen is moved around it.
        PdfGlyphPlace place{-g.xOffset, width + g.xOffset - advance, g.yOffset};
        // A glyph drawn right of the pen (a mark) takes the way back in its
        // width: readers that order pieces of text by where they start would
        // otherwise put it after the glyphs that follow. (Right-to-left text
        // is put in order by position anyway; a mark drawn left of the pen
        // starts before them.)
        const int start = starts[clusterIndex[i]];
        const bool foldBack = !ExactWidths && g.xOffset > 0 && place.after != 0 && start >= 0 &&
                              start < str.size() && !readsRightToLeft(str[start]);
        if (g.glyphId != 0 && !composed) {
            const std::uint16_t code =
                target->codeFor(id, carried, foldBack ? width - place.after : width);
            if (code != id && foldBack) place.after = 0;
            id = code;
        }
        if (place.before != 0 || place.after != 0 || place.rise != 0) {
            if (LastRemappedPlaces.empty()) LastRemappedPlaces.resize(glyphs.size());
            LastRemappedPlaces[i] = place;
        }
        if (LastRemappedRuns.empty() || LastRemappedRuns.back().font != target)
            LastRemappedRuns.push_back({target, i, i + 1});
        else
            LastRemappedRuns.back().end = i + 1;
        result.push_back(id);
    }

    // The clusters as shown: glyphs [begin, end) of cluster k.
    struct Shown {
        size_t begin, end, k;
    };
    std::vector<Shown> shownClusters;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (shownClusters.empty() || shownClusters.back().k != clusterIndex[i])
            shownClusters.push_back({i, i + 1, clusterIndex[i]});
        else
            shownClusters.back().end = i + 1;
    }
    // Readers take a marked span's extent from the first glyph's origin to
    // the end of the last glyph, and a moved mark's origin lies inside its
    // letter; others break their text at a span's ends and order
    // right-to-left text piece by piece. So a span with moved glyphs takes
    // in its whole word (the clusters up to the blanks, in the same font).
    auto fontAt = [this](size_t i) {
        for (const PdfGlyphRun& r : LastRemappedRuns)
            if (i >= r.begin && i < r.end) return r.font;
        return this;
    };
    auto joins = [&](size_t s, size_t next) {
        if (next >= shownClusters.size()) return false;
        const QString& text = clusterText[shownClusters[next].k];
        return !text.isEmpty() && text != QLatin1String(" ") &&
               fontAt(shownClusters[next].begin) == fontAt(shownClusters[s].begin);
    };
    // Readers that order the pieces of a line as drawn and each piece by its
    // direction would reverse the words of a right-to-left phrase split into
    // spans: such a span takes in the whole phrase, blanks between its words
    // included.
    auto isBlank = [&](size_t c) { return clusterText[shownClusters[c].k] == QLatin1String(" "); };
    auto joinsPhrase = [&](size_t s, size_t next) {
        return next < shownClusters.size() && rightToLeftCluster[shownClusters[next].k] &&
               joins(s, next);
    };
    // Account numbers and amounts between the words belong to the phrase.
    auto isNumber = [&](size_t c) {
        const QString& text = clusterText[shownClusters[c].k];
        return std::all_of(text.begin(), text.end(), [](QChar ch) {
            return ch.isDigit() || ch == QLatin1Char('.') || ch == QLatin1Char(',') ||
                   ch == QLatin1Char('-') || ch == QLatin1Char('/');
        });
    };
    constexpr size_t kNone = size_t(-1);
    // The edge of the phrase's next word from cluster `edge` in direction
    // `d`: across a blank, or across a number between blanks; kNone for none.
    auto nextWord = [&](size_t s, size_t edge, std::ptrdiff_t d) {
        const auto inside = [&](std::ptrdiff_t i) {
            return i >= 0 && size_t(i) < shownClusters.size();
        };
        std::ptrdiff_t i = std::ptrdiff_t(edge) + d;
        if (!inside(i) || !isBlank(size_t(i))) return kNone;
        i += d;
        if (inside(i) && joinsPhrase(s, size_t(i))) return size_t(i);
        std::ptrdiff_t j = i;
        while (inside(j) && isNumber(size_t(j)) && joins(s, size_t(j))) j += d;
        if (j == i || !inside(j) || !isBlank(size_t(j))) return kNone;
        j += d;
        return inside(j) && joinsPhrase(s, size_t(j)) ? size_t(j) : kNone;
    };
    for (size_t s = 0; s < shownClusters.size(); ++s) {
        const char kind = spanKind[shownClusters[s].k];
        if (kind == kNoSpan) continue;
        size_t lo = s, hi = s;
        if (kind == kMovedSpan) {
            const bool phrase = rightToLeftCluster[shownClusters[s].k];
            for (size_t w = lo;; lo = w) {
                while (lo > 0 && joins(s, lo - 1)) --lo;
                if (!phrase || (w = nextWord(s, lo, -1)) == kNone) break;
            }
            for (size_t w = hi;; hi = w) {
                while (joins(s, hi + 1)) ++hi;
                if (!phrase || (w = nextWord(s, hi, 1)) == kNone) break;
            }
        }
        const size_t begin = shownClusters[lo].begin;
        if (!LastRemappedSpans.empty() && begin < LastRemappedSpans.back().end) {
            PdfTextSpan& last = LastRemappedSpans.back();
            for (size_t c = lo; c <= hi; ++c)
                if (shownClusters[c].begin >= last.end) {
                    last.text += clusterText[shownClusters[c].k];
                    last.end = shownClusters[c].end;
                }
            continue;
        }
        PdfTextSpan span{begin, shownClusters[hi].end, QString()};
        for (size_t c = lo; c <= hi; ++c) span.text += clusterText[shownClusters[c].k];
        LastRemappedSpans.push_back(std::move(span));
    }
    // A right-to-left phrase that ends in a mark gives that mark first in
    // the order shown, and readers whose ordering counts a mark with no
    // letter before it as left-to-right copy it ahead of the phrase. A
    // right-to-left mark ahead of it keeps it in the phrase: it is copied
    // after the phrase's last character, outside its words.
    for (PdfTextSpan& span : LastRemappedSpans)
        if (!span.text.isEmpty() && span.text[0].category() == QChar::Mark_NonSpacing &&
            rightToLeftCluster[clusterIndex[span.begin]])
            span.text.prepend(QChar(0x200F));
    // Carriers stand where the next glyphs are drawn when those have no
    // advance; some readers drop a character that stands where the same one
    // stood (a conjunct's virama carried there and drawn again by the glyphs
    // stacked after it, or carried twice). Such carriers step back into
    // their glyph.
    std::vector<int> steps(glyphs.size(), 0);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (carriers[i].empty()) continue;
        const QString carried = shownTexts[i].mid(
            shownTexts[i].size() > 1 && shownTexts[i][0].isHighSurrogate() ? 2 : 1);
        bool again = false;
        for (qsizetype k = 0; k < carried.size() && !again; ++k)
            again = carried.indexOf(carried[k], k + 1) >= 0;
        for (size_t j = i + 1; j < glyphs.size() && !again; ++j) {
            again = !shownTexts[j].isEmpty() && carried.contains(shownTexts[j][0]);
            if (glyphs[j].advance != 0) break;
        }
        const int n = int(carriers[i].size());
        if (again) steps[i] = std::clamp(glyphs[i].advance / (n + 1), 0, kCarrierStep);
    }
    insertCarriers(result, carriers, steps);
    GetFontFile();
    return result;
}

void TPDFFont::insertCarriers(PdfGlyphs& result,
                              const std::vector<std::vector<std::uint16_t>>& carriers,
                              const std::vector<int>& steps)
{
    if (std::all_of(carriers.begin(), carriers.end(), [](const auto& c) { return c.empty(); }))
        return;
    // Where each glyph goes once the carriers follow the glyphs they belong to.
    std::vector<size_t> at(result.size() + 1, 0);
    for (size_t i = 0; i < result.size(); ++i) at[i + 1] = at[i] + 1 + carriers[i].size();
    PdfGlyphs glyphs;
    QString visual;
    std::vector<PdfGlyphPlace> places;
    glyphs.reserve(at.back());
    if (LastRemappedPlaces.empty()) LastRemappedPlaces.resize(result.size());
    for (size_t i = 0; i < result.size(); ++i) {
        glyphs.push_back(result[i]);
        visual += LastRemappedVisual[qsizetype(i)];
        places.push_back(LastRemappedPlaces[i]);
        // Carriers that step back stand inside their glyph a step apart, and
        // the pen comes back to where it was.
        const size_t n = carriers[i].size();
        const int step = steps[i];
        for (size_t j = 0; j < n; ++j) {
            glyphs.push_back(carriers[i][j]);
            visual += QLatin1Char('x');
            PdfGlyphPlace place;
            place.before = j == 0 ? int(n) * step : -step;
            if (j + 1 == n) place.after = -step;
            places.push_back(place);
        }
    }
    if (std::all_of(places.begin(), places.end(), [](const PdfGlyphPlace& p) {
            return p.before == 0 && p.after == 0 && p.rise == 0;
        }))
        places.clear();
    result = std::move(glyphs);
    LastRemappedVisual = visual;
    LastRemappedPlaces = std::move(places);
    for (PdfGlyphRun& r : LastRemappedRuns) {
        r.begin = at[r.begin];
        r.end = at[r.end];
    }
    for (PdfTextSpan& span : LastRemappedSpans) {
        span.begin = at[span.begin];
        span.end = at[span.end];
    }
}

TPDFFont* TPDFFont::fallbackFont(int faceNumber)
{
    if (size_t(faceNumber) >= fallbackFonts_.size()) fallbackFonts_.resize(size_t(faceNumber) + 1);
    TPDFFont*& font = fallbackFonts_[size_t(faceNumber)];
    if (font) return font;
    std::shared_ptr<const platform::Font> face = face_->fallbackFace(faceNumber);
    if (!face) return font = this;
    if (FallbackFont) {
        font = FallbackFont(std::move(face));
    } else {
        ownFallbacks_.push_back(std::make_unique<TPDFFont>(std::move(face)));
        font = ownFallbacks_.back().get();
        font->ComposeClusters = ComposeClusters;
    }
    return font;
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
    // A font that shows no glyph keeps .notdef: a subset without any
    // outline is a program readers reject.
    QByteArray packed = TrueTypeTables->PackFont(
        ttf, UsedAlphabet.empty() ? std::vector<std::uint16_t>{0} : UsedAlphabet, Composites,
        face_->glyphCount());
    packed_ = true;
    if (!packed.isEmpty()) {
        FontData = std::move(packed);
        subset_ = true;
    }
    // The widths stay the shaped advances: they are the font's own advance
    // widths, which the subset keeps, so the text is placed as it was laid
    // out whether or not the font is embedded.
}

QByteArray TPDFFont::GetFontName() const
{
    QString base = SourceFont.Name;
    if (ttf && !ttf->SubstitutionName().isEmpty()) base = ttf->FamilyName();
    const QByteArray name = PdfFontNameText(base, SourceFont.has(fsBold), SourceFont.has(fsItalic),
                                            !IsFallback && IsSpecialFont(SourceFont.Name));
    if (!subset_) return name;
    // A subset is named with six capitals made from its name and glyphs,
    // the same for the same document every time.
    std::uint32_t h = 2166136261u;
    auto mix = [&h](std::uint32_t byte) {
        h ^= byte;
        h *= 16777619u;
    };
    for (char c : name) mix(static_cast<unsigned char>(c));
    for (std::uint16_t g : UsedAlphabet) {
        mix(g >> 8);
        mix(g & 0xFF);
    }
    QByteArray tag(6, 'A');
    for (char& c : tag) {
        c = char('A' + h % 26);
        h = h / 26 + (h % 26) * 0x9E3779B1u;
    }
    return tag + '+' + name;
}

}  // namespace ledgrove
