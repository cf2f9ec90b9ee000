#pragma once

// Byte-level formats of the PDF writer: numbers, colours, dash patterns,
// glyph strings, string escapes, object texts and the line writers.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

#include "pdf/writer/pdf_sink.h"
#include "report/report_color.h"
#include "report/report_frame.h"

namespace ledgrove {

using PdfGlyphs = std::vector<std::uint16_t>;

inline constexpr char kPdfLineEnd[] = "\r\n";

// Two decimals with ".", no grouping, half away from zero; never "-0.00";
// non-finite values give "0.00".
QByteArray NumberText(double value);
QByteArray IntText(qint64 value);

// NumberText's text, held without a heap allocation.
class PdfNumber {
public:
    PdfNumber() = default;
    explicit PdfNumber(double value);
    QByteArrayView view() const { return QByteArrayView(text_, size_); }

private:
    char text_[24] = {};
    qsizetype size_ = 0;
};

// Content-stream lines written into a buffer: each operand followed by a
// blank, then the operator and the line end. They are gathered here and
// reach the buffer a few hundred bytes at a time.
class PdfOp {
public:
    explicit PdfOp(PdfBuffer& out) : out_(out) {}
    // What was gathered reaches the buffer also when an error leaves the
    // scope: a failed page keeps what was drawn of it, and the first error
    // is the one that goes on.
    ~PdfOp() noexcept(false)
    {
        if (std::uncaught_exceptions() == unwinding_) {
            flush();
            return;
        }
        try {
            flush();
        } catch (...) {
        }
    }
    PdfOp(const PdfOp&) = delete;
    PdfOp& operator=(const PdfOp&) = delete;

    PdfOp& num(double value);
    PdfOp& integer(qint64 value);
    PdfOp& operand(QByteArrayView text)
    {
        put(text.data(), text.size());
        return put(' ');
    }
    PdfOp& operand(const PdfNumber& n) { return operand(n.view()); }
    // Text as it is, no blank after it.
    PdfOp& put(QByteArrayView text) { return put(text.data(), text.size()); }
    PdfOp& put(char c)
    {
        if (size_ == kSize) flush();
        line_[size_++] = c;
        return *this;
    }
    PdfOp& put(const char* data, qsizetype n);
    PdfOp& hex4(std::uint16_t code);
    // The operator and the line end.
    PdfOp& op(QByteArrayView name)
    {
        put(name);
        return put(kPdfLineEnd, 2);
    }

    // What is gathered goes to the buffer now.
    void flush();

private:
    static constexpr qsizetype kSize = 256;
    PdfBuffer& out_;
    const int unwinding_ = std::uncaught_exceptions();
    char line_[kSize];
    qsizetype size_ = 0;
};

// Page colour component: "0", "1" or "0." and v*100 div 256 as two digits.
QByteArray PageColorComponent(int v);
// Three components of an 0x00BBGGRR value, each /255 with NumberText.
QByteArray RgbOperands(TColor rgb);

QByteArray DashPatternText(TFrameStyle style, double width);

QByteArray GlyphsToHex(const PdfGlyphs& codes);
// One code as four upper-case hex digits, appended.
void AppendHex4(QByteArray& out, std::uint16_t code);
// The TJ moves that widen each blank of a justified line by `x`: whole
// units, the fractions carried to the later blanks so the total stays exact.
// A non-finite spacing counts as 0.
class BlankSpacing {
public:
    explicit BlankSpacing(double x);
    long long next();

private:
    double whole_ = 0;
    double fraction_ = 0;
    double running_ = 0;
};
// TJ array body: hex codes with the spacing `x` after every blank of
// `source`; fractions are carried so the total spacing stays exact. A
// non-finite spacing counts as 0.
QByteArray GlyphsToHexJustified(const QString& source, const PdfGlyphs& codes, double x);

// A link target as ASCII bytes: printable ASCII kept, except the characters
// of `alsoEncoded`; every other character percent-encoded as UTF-8.
QByteArray LinkTargetBytes(const QString& target, std::string_view alsoEncoded = {});
// The same as a literal string, "(" ")" and "\" escaped.
QByteArray LinkTargetText(const QString& target);

QByteArray EscapeLiteralBytes(const QByteArray& s);
// "FEFF" and four upper-case hex digits per UTF-16 code unit.
QByteArray UnicodeHexText(const QString& s);
// FE FF and the UTF-16 code units high byte first.
QByteArray UnicodeBytes(const QString& s);

// Ten digits; offsets that do not fit the cross-reference format raise Error.
QByteArray XRefOffsetText(qint64 offset);
QByteArray ObjectHeaderText(int number);
QByteArray ObjectRefText(int number);

// zlib format; level index 0 -> 0, 1 -> 1, 2 -> default, 3 -> 9.
QByteArray DeflateStream(const QByteArray& source, int levelIndex);

void EmitText(PdfSink& s, const QByteArray& text);
void EmitLine(PdfSink& s, const QByteArray& text);
template <std::size_t N>
void EmitLine(PdfSink& s, const char (&text)[N])
{
    s.write(text, qint64(N - 1));
    s.write(kPdfLineEnd, 2);
}
void EmitBytes(PdfSink& s, const QByteArray& bytes);
void EmitBytesLine(PdfSink& s, const QByteArray& bytes);

}  // namespace ledgrove
