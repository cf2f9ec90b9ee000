/*
 * Formatting helpers for PDF output: hex digits, integers and two-decimal numbers, justification
 * spacing for TJ arrays, colors, dash patterns, escaped and encoded strings, cross-reference
 * offsets, object headers, deflate streams, and writing bytes to a PdfSink. PdfOp keeps an
 * operator line in a fixed buffer and writes it to its sink whenever the next item would not fit,
 * so items always reach the sink in order. PdfNumber formats into its own buffer, and NumberText
 * copies that text out.
 */
#include "pdf/writer/pdf_format.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/error.h"

namespace ledgrove {

namespace {

// Shared by the hex writer and by the percent-encoding of link targets.
constexpr char kHexUpper[] = "0123456789ABCDEF";

// Four upper-case hex digits of `v` at `p`.
void writeHex4(char* p, std::uint16_t v)
{
    p[0] = kHexUpper[(v >> 12) & 15];
    p[1] = kHexUpper[(v >> 8) & 15];
    p[2] = kHexUpper[(v >> 4) & 15];
    p[3] = kHexUpper[v & 15];
}

}  // namespace

void AppendHex4(QByteArray& out, std::uint16_t v)
{
    char digits[4];
    writeHex4(digits, v);
    out.append(digits, 4);
}

// The spacing is split into a whole part and a fraction; after the clamp to ±1e9 the whole part
// always fits a long long.
BlankSpacing::BlankSpacing(double x)
{
    // A degenerate spacing must not turn into a garbage integer in the TJ array.
    if (!std::isfinite(x)) x = 0;
    x = std::fmax(-1e9, std::fmin(1e9, x));
    whole_ = std::trunc(x);
    fraction_ = x - whole_;
}

// Each call returns the whole part, plus or minus one whenever the running fraction goes past 1 or
// -1. For x = 2.4 the running sum goes 0.4, 0.8, 1.2, so the calls return 2, 2, 3 and the sum
// drops back to 0.2.
long long BlankSpacing::next()
{
    auto j = (long long)whole_;
    running_ += fraction_;
    if (running_ > 1) {
        running_ -= std::trunc(running_);
        ++j;
    } else if (running_ < -1) {
        running_ -= std::trunc(running_);
        --j;
    }
    return j;
}

QByteArray IntText(qint64 value)
{
    // 24 bytes hold any qint64 with its sign.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return QByteArray(buf, int(r.ptr - buf));
}

namespace {

// NumberText's characters from `p` (room for 24); returns their end.
char* writeNumber(char* p, double value)
{
    // Far beyond any page; keeps the hundredths inside 64 bits.
    constexpr double kLimit = 1e15;
    // The value is rounded to hundredths: 3.14159 gives 314 and "3.14", -1.5 gives "-1.50", and
    // -0.004 gives 0, written "0.00" with no sign. Values that are not finite are written as 0.
    const long long hundredths =
        std::isfinite(value) ? std::llround(std::fmax(-kLimit, std::fmin(kLimit, value)) * 100.0)
                             : 0;
    // The magnitude is taken in unsigned arithmetic; the sign is written separately.
    const unsigned long long a =
        hundredths < 0 ? 0ULL - (unsigned long long)hundredths : (unsigned long long)hundredths;
    if (hundredths < 0) *p++ = '-';
    p = std::to_chars(p, p + 20, a / 100).ptr;
    const unsigned frac = unsigned(a % 100);
    *p++ = '.';
    *p++ = char('0' + frac / 10);
    *p++ = char('0' + frac % 10);
    return p;
}

}  // namespace

QByteArray NumberText(double value)
{
    const PdfNumber n(value);
    return QByteArray(n.view().data(), n.view().size());
}

PdfNumber::PdfNumber(double value) : size_(writeNumber(text_, value) - text_) {}

PdfOp& PdfOp::num(double value)
{
    // Flushes first unless there is room for the longest number plus its trailing blank.
    if (kSize - size_ < 25) flush();
    size_ = writeNumber(line_ + size_, value) - line_;
    line_[size_++] = ' ';
    return *this;
}

PdfOp& PdfOp::integer(qint64 value)
{
    // 22 leaves room for a signed 64-bit integer plus the blank.
    if (kSize - size_ < 22) flush();
    size_ = std::to_chars(line_ + size_, line_ + kSize, value).ptr - line_;
    line_[size_++] = ' ';
    return *this;
}

PdfOp& PdfOp::put(const char* data, qsizetype n)
{
    // Data larger than the whole buffer goes straight to the sink, but only after the pending
    // line, so the order is kept.
    if (kSize - size_ < n) {
        flush();
        if (n > kSize) {
            out_.write(data, n);
            return *this;
        }
    }
    std::memcpy(line_ + size_, data, size_t(n));
    size_ += n;
    return *this;
}

PdfOp& PdfOp::hex4(std::uint16_t v)
{
    if (kSize - size_ < 4) flush();
    writeHex4(line_ + size_, v);
    size_ += 4;
    return *this;
}

void PdfOp::flush()
{
    if (size_ > 0) out_.write(line_, size_);
    size_ = 0;
}

// Maps 0..255 to "0", "1" or a truncated two-digit fraction: 128 gives 128*100/256 = 50, "0.50",
// and 254 gives "0.99".
QByteArray PageColorComponent(int v)
{
    if (v <= 0) return QByteArrayLiteral("0");
    if (v >= 255) return QByteArrayLiteral("1");
    const int d = v * 100 / 256;
    const char text[4] = {'0', '.', char('0' + d / 10), char('0' + d % 10)};
    return QByteArray(text, 4);
}

QByteArray RgbOperands(TColor rgb)
{
    // Unlike PageColorComponent, these operands are rounded by NumberText: 128/255 gives "0.50".
    QByteArray out = NumberText(colorRed(rgb) / 255.0);
    out += ' ';
    out += NumberText(colorGreen(rgb) / 255.0);
    out += ' ';
    out += NumberText(colorBlue(rgb) / 255.0);
    return out;
}

// Dashes are 6 and dots 2 line widths long, and each gap is a dash long. With width 0.5, fsDot
// gives "[1.00 3.00 ] 0 d". Any other style gives a solid line.
QByteArray DashPatternText(TFrameStyle style, double width)
{
    if (style != fsDash && style != fsDot && style != fsDashDot && style != fsDashDotDot)
        return QByteArrayLiteral("[] 0 d");
    const QByteArray dash = NumberText(6 * width) + ' ';
    const QByteArray dot = NumberText(2 * width) + ' ';
    switch (style) {
        case fsDash:
            return "[" + dash + "] 0 d";
        case fsDot:
            return "[" + dot + dash + "] 0 d";
        case fsDashDot:
            return "[" + dash + dash + dot + dash + "] 0 d";
        case fsDashDotDot:
            return "[" + dash + dash + dot + dash + dot + dash + "] 0 d";
        default:
            return QByteArrayLiteral("[] 0 d");
    }
}

QByteArray GlyphsToHex(const PdfGlyphs& codes)
{
    QByteArray out;
    out.reserve(qsizetype(codes.size()) * 4);
    for (std::uint16_t c : codes) AppendHex4(out, c);
    return out;
}

// After each glyph whose character at the same index of `source` is a blank, the hex string is
// closed, the next BlankSpacing amount is written, and the string is reopened. The caller must
// supply the outer angle brackets. Glyphs past the end of `source` and zero amounts add nothing.
QByteArray GlyphsToHexJustified(const QString& source, const PdfGlyphs& codes, double x)
{
    QByteArray out;
    BlankSpacing spacing(x);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        AppendHex4(out, codes[i]);
        if (qsizetype(i) >= source.size() || source.at(qsizetype(i)) != QLatin1Char(' ')) continue;
        const long long j = spacing.next();
        if (j != 0) {
            out += '>';
            out += IntText(j);
            out += '<';
        }
    }
    return out;
}

// Every UTF-8 byte outside printable ASCII, or listed in `alsoEncoded`, becomes "%" and two
// upper-case hex digits; a blank, for example, becomes "%20" when it is listed.
QByteArray LinkTargetBytes(const QString& target, std::string_view alsoEncoded)
{
    const QByteArray utf8 = target.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b <= 0x7E && alsoEncoded.find(ch) == std::string_view::npos) {
            out += ch;
        } else {
            const char pct[3] = {'%', kHexUpper[b >> 4], kHexUpper[b & 15]};
            out.append(pct, 3);
        }
    }
    return out;
}

QByteArray LinkTargetText(const QString& target)
{
    return '(' + EscapeLiteralBytes(LinkTargetBytes(target)) + ')';
}

// Only newline, carriage return, parentheses and backslash are escaped; every other byte is copied
// as it is.
QByteArray EscapeLiteralBytes(const QByteArray& s)
{
    QByteArray out;
    out.reserve(s.size() + 8);
    for (char ch : s) {
        switch (ch) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '(':
                out += "\\(";
                break;
            case ')':
                out += "\\)";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

QByteArray UnicodeHexText(const QString& s)
{
    // UTF-16 units with a leading byte-order mark, written as hex; a character outside the BMP
    // takes two units.
    QByteArray out("FEFF");
    out.reserve(4 + s.size() * 4);
    for (QChar c : s) AppendHex4(out, c.unicode());
    return out;
}

// The same big-endian UTF-16 with a byte-order mark, as raw bytes.
QByteArray UnicodeBytes(const QString& s)
{
    QByteArray out;
    out.reserve(2 + s.size() * 2);
    out += char(0xFE);
    out += char(0xFF);
    for (QChar c : s) {
        out += char(c.unicode() >> 8);
        out += char(c.unicode() & 0xFF);
    }
    return out;
}

QByteArray XRefOffsetText(qint64 offset)
{
    // Cross-reference offsets are always ten digits wide: 1234 gives "0000001234". Anything
    // negative or wider than ten digits throws.
    if (offset < 0 || offset > 9999999999LL)
        throw Error(QStringLiteral("The PDF document is too large (offset %1)").arg(offset));
    QByteArray digits = IntText(offset);
    return QByteArray(10 - digits.size(), '0') + digits;
}

QByteArray ObjectHeaderText(int number)
{
    return IntText(number) + " 0 obj";
}

QByteArray ObjectRefText(int number)
{
    return IntText(number) + " 0 R";
}

QByteArray DeflateStream(const QByteArray& source, int levelIndex)
{
    // `levelIndex` is clamped to 0..3; index 0 stores the data uncompressed and index 2 uses
    // zlib's default level.
    static constexpr int kLevels[4] = {0, 1, Z_DEFAULT_COMPRESSION, 9};
    const int level = kLevels[levelIndex < 0 ? 0 : (levelIndex > 3 ? 3 : levelIndex)];
    z_stream zs{};
    if (deflateInit(&zs, level) != Z_OK)
        throw Error(QStringLiteral("Cannot start the deflate compression"));
    // The buffer is sized by deflateBound, so a single Z_FINISH call must finish the stream. The
    // stream is freed before any error is thrown.
    QByteArray out(qsizetype(deflateBound(&zs, uLong(source.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source.constData()));
    zs.avail_in = uInt(source.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const uLong produced = zs.total_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw Error(QStringLiteral("Deflate compression failed"));
    // The buffer is cut down to the bytes that were produced.
    out.truncate(qsizetype(produced));
    return out;
}

void EmitText(PdfSink& s, const QByteArray& text)
{
    s.write(text);
}

void EmitLine(PdfSink& s, const QByteArray& text)
{
    s.write(text);
    // Adds the two-byte line end after the text.
    s.write(kPdfLineEnd, 2);
}

void EmitBytes(PdfSink& s, const QByteArray& bytes)
{
    s.write(bytes);
}

void EmitBytesLine(PdfSink& s, const QByteArray& bytes)
{
    s.write(bytes);
    s.write(kPdfLineEnd, 2);
}

}  // namespace ledgrove
