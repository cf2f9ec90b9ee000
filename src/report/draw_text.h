#pragma once

// The shared text-layout object: wraps a memo's text into lines with the
// same glyph advances the PDF writer uses, and reports the line height and
// the paragraph flags of each line. One object serves the whole process,
// taken with Lock/Unlock around a layout and its use.

#include <QMutex>
#include <QRect>
#include <QStringList>
#include <memory>
#include <vector>

#include "report/report_font.h"

namespace ledgrove {

// Measures text of a report font in units of 1/1000 em, with kerning and
// ligatures off so one glyph always has one width.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double Advance(const TReportFont& font, const QString& text) = 0;
    // A bound Advance never exceeds, found more cheaply, or -1 when there
    // is none.
    virtual double AdvanceBound(const TReportFont& /*font*/, const QString& /*text*/)
    {
        return -1;
    }
    // Ascent plus descent.
    virtual double Height(const TReportFont& font) = 0;
};

// Per-line flags of the wrapped text.
enum TLineFlag : int {
    lfParagraphStart = 1,
    lfParagraphEnd = 2,
};

class TDrawText {
public:
    TDrawText();
    ~TDrawText();
    TDrawText(const TDrawText&) = delete;
    TDrawText& operator=(const TDrawText&) = delete;

    // The process-wide object.
    static TDrawText& Instance();

    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }

    // Replaces the measurer (tests); null restores the platform one.
    void SetMeasurer(std::shared_ptr<TextMeasurer> measurer);

    void SetFont(const TReportFont& font);
    void SetOptions(bool wordWrap, bool htmlTags, bool rtl, bool wordBreak, bool clipped,
                    bool wysiwyg, int rotation);
    void SetGaps(double paragraphGap, double charSpacing, double lineSpacing);
    // Scale factors are kept for callers that zoom; layout is at scale 1.
    void SetDimensions(double scaleX, double scaleY, double printScale, const QRect& frameRect,
                       const QRect& textRect);
    // Paragraphs (the memo's lines); wraps them at once.
    void SetText(const QStringList& paragraphs);

    // Pixels from one baseline to the next: the font's height plus the
    // line spacing.
    double LineHeight() const;
    // The wrapped lines and, per line, its TLineFlag bits.
    const QStringList& OutLines() const { return lines_; }
    const std::vector<int>& LineFlags() const { return flags_; }
    // The wrapped lines separated by line feeds.
    QString WrappedText() const { return lines_.join(QLatin1Char('\n')); }
    // Height in pixels the text needs inside its frame, gaps included
    // (gapY is added above and below).
    double CalcHeight(double gapY) const;
    // Width in pixels of `text` in the current font, spacing included.
    double TextWidth(const QString& text) const;

private:
    void wrap();
    void wrapParagraph(const QString& paragraph);
    double fontPixels() const;
    // Whether `text` surely fits `avail` pixels, known without shaping it.
    bool surelyFits(const QString& text, double avail) const;

    QMutex mutex_;
    std::shared_ptr<TextMeasurer> measurer_;
    TReportFont font_;
    bool wordWrap_ = true;
    bool wordBreak_ = false;
    int rotation_ = 0;
    double paragraphGap_ = 0;
    double charSpacing_ = 0;
    double lineSpacing_ = 2;
    QRect textRect_;
    QStringList paragraphs_;
    QStringList lines_;
    std::vector<int> flags_;
};

// Splits memo text into lines as a string list takes text: CR LF, CR or
// LF end a line, and a break at the very end does not start another.
QStringList TextToLines(const QString& text);

}  // namespace ledgrove
