#include "report/draw_text.h"

#include <cmath>
#include <memory>

#include "platform/fonts.h"

namespace ledgrove {

namespace {

// The platform's fonts, so widths match the PDF writer's glyph advances.
class PlatformMeasurer final : public TextMeasurer {
public:
    double Advance(const TReportFont& font, const QString& text) override
    {
        return faceOf(font)->textWidth(text);
    }
    double AdvanceBound(const TReportFont& font, const QString& text) override
    {
        return faceOf(font)->textWidthBound(text);
    }
    double Height(const TReportFont& font) override { return faceOf(font)->metrics().height; }

private:
    // The face last asked for, found again without the process-wide cache
    // as long as anyone holds it: a report measures one font many times in
    // a row.
    std::shared_ptr<const platform::Font> faceOf(const TReportFont& font)
    {
        const bool bold = font.has(fsBold);
        const bool italic = font.has(fsItalic);
        if (bold == bold_ && italic == italic_ && font.Name == name_)
            if (std::shared_ptr<const platform::Font> face = face_.lock()) return face;
        std::shared_ptr<const platform::Font> face = platform::fontFor(font.Name, bold, italic);
        name_ = font.Name;
        bold_ = bold;
        italic_ = italic;
        face_ = face;
        return face;
    }

    QString name_;
    bool bold_ = false;
    bool italic_ = false;
    std::weak_ptr<const platform::Font> face_;
};

bool isLowSurrogateAt(const QString& s, qsizetype i)
{
    return i > 0 && i < s.size() && s[i].isLowSurrogate();
}

}  // namespace

QStringList TextToLines(const QString& text)
{
    // Most cell texts are one line: that line is the text itself.
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text.isEmpty() ? QStringList() : QStringList{text};
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
            start = ++i;
            continue;
        }
        ++i;
    }
    if (start < n) lines << text.mid(start);
    return lines;
}

TDrawText::TDrawText() : measurer_(std::make_shared<PlatformMeasurer>()) {}

TDrawText::~TDrawText() = default;

TDrawText& TDrawText::Instance()
{
    static TDrawText instance;
    return instance;
}

void TDrawText::SetMeasurer(std::shared_ptr<TextMeasurer> measurer)
{
    measurer_ = measurer ? std::move(measurer) : std::make_shared<PlatformMeasurer>();
}

void TDrawText::SetFont(const TReportFont& font)
{
    font_ = font;
}

void TDrawText::SetOptions(bool wordWrap, bool /*htmlTags*/, bool /*rtl*/, bool wordBreak,
                           bool /*clipped*/, bool /*wysiwyg*/, int rotation)
{
    wordWrap_ = wordWrap;
    wordBreak_ = wordBreak;
    rotation_ = rotation;
}

void TDrawText::SetGaps(double paragraphGap, double charSpacing, double lineSpacing)
{
    paragraphGap_ = paragraphGap;
    charSpacing_ = charSpacing;
    lineSpacing_ = lineSpacing;
}

void TDrawText::SetDimensions(double /*scaleX*/, double /*scaleY*/, double /*printScale*/,
                              const QRect& /*frameRect*/, const QRect& textRect)
{
    textRect_ = textRect;
}

void TDrawText::SetText(const QStringList& paragraphs)
{
    paragraphs_ = paragraphs;
    wrap();
}

double TDrawText::fontPixels() const
{
    // A font of whole points is set in whole pixels, as screen fonts are.
    return std::round(font_.Size * 96.0 / 72.0);
}

double TDrawText::LineHeight() const
{
    return std::round(fontPixels() * measurer_->Height(font_) / 1000.0) + lineSpacing_;
}

double TDrawText::TextWidth(const QString& text) const
{
    if (text.isEmpty()) return 0;
    // The same conversion the PDF writer makes: points of advance over 0.75.
    const double advance = font_.Size * measurer_->Advance(font_, text) / 1000.0 / 0.75;
    return advance + charSpacing_ * double(text.size());
}

bool TDrawText::surelyFits(const QString& text, double avail) const
{
    const double bound = measurer_->AdvanceBound(font_, text);
    if (bound < 0) return false;
    return font_.Size * bound / 1000.0 / 0.75 + charSpacing_ * double(text.size()) <= avail;
}

double TDrawText::CalcHeight(double gapY) const
{
    return double(lines_.size()) * LineHeight() + 2 * gapY;
}

void TDrawText::wrap()
{
    lines_.clear();
    flags_.clear();
    for (const QString& p : paragraphs_) wrapParagraph(p);
}

void TDrawText::wrapParagraph(const QString& paragraph)
{
    const bool sideways =
        (rotation_ >= 45 && rotation_ <= 135) || (rotation_ >= 225 && rotation_ <= 315);
    // The text rectangle's right edge is one past the last pixel.
    const double full = double(sideways ? textRect_.height() : textRect_.width()) - 1;

    auto pushLine = [this](const QString& line, bool first, bool last) {
        lines_ << line;
        flags_.push_back((first ? lfParagraphStart : 0) | (last ? lfParagraphEnd : 0));
    };
    if (!wordWrap_ || paragraph.isEmpty() || full <= 0) {
        pushLine(paragraph, true, true);
        return;
    }

    qsizetype start = 0;
    const qsizetype n = paragraph.size();
    bool first = true;
    while (start < n) {
        const double avail = first ? full - paragraphGap_ : full;
        const QString rest = paragraph.mid(start);
        // Most cells fit at a glance; only the others are measured.
        if (surelyFits(rest, avail) || TextWidth(rest) <= avail) {
            pushLine(rest, first, true);
            return;
        }
        // Longest run of whole words that fits; trailing blanks do not count.
        qsizetype end = -1;
        for (qsizetype i = start + 1; i < n; ++i) {
            if (paragraph[i] != QLatin1Char(' ') || paragraph[i - 1] == QLatin1Char(' ')) continue;
            if (TextWidth(paragraph.mid(start, i - start)) <= avail)
                end = i;
            else
                break;
        }
        if (end < 0) {
            // A word longer than the line is cut where it stops fitting,
            // keeping at least one character so the layout always advances.
            end = start + 1;
            while (end < n && TextWidth(paragraph.mid(start, end + 1 - start)) <= avail) ++end;
            if (isLowSurrogateAt(paragraph, end)) {
                if (end - 1 > start)
                    --end;
                else
                    ++end;
            }
        }
        QString line = paragraph.mid(start, end - start);
        while (line.endsWith(QLatin1Char(' '))) line.chop(1);
        start = end;
        while (start < n && paragraph[start] == QLatin1Char(' ')) ++start;
        pushLine(line, first, start >= n);
        first = false;
    }
}

}  // namespace ledgrove
