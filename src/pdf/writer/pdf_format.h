#pragma once

// Byte-level formats of the PDF writer: numbers, colours, dash patterns,
// glyph strings, string escapes, object texts and the line writers.

#include <QByteArray>
#include <QString>
#include <cstdint>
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

// A link target as ASCII bytes: printable ASCII kept, every other character
// percent-encoded as UTF-8.
QByteArray LinkTargetBytes(const QString& target);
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
void EmitBytes(PdfSink& s, const QByteArray& bytes);
void EmitBytesLine(PdfSink& s, const QByteArray& bytes);

}  // namespace ledgrove
