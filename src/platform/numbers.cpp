/*
 * Converts between numbers and text without the C library's locale. Integer parsing is one
 * template that reads a sign, then either decimal digits, range-checked while they accumulate, or
 * a hexadecimal bit pattern. Float parsing validates the text and copies it into an ASCII buffer
 * that std::from_chars reads. Formatting writes the shortest round-trip text or fixed decimals
 * rounded by DecimalDigits, and the overloads without a separator take it from formatSettings().
 * The checked narrowing helpers throw Error instead of truncating.
 */
#include "platform/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/decimal_digits.h"
#include "platform/error.h"
#include "platform/format_settings.h"

namespace ledgrove::platform {

namespace {

bool isBlank(QChar c)
{
    // The space and every control code unit count as blanks.
    return c.unicode() <= 0x20;
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Parses sign, then decimal digits or "$hex"/"0xhex". Decimal values must lie
// in [minValue, maxValue]; hexadecimal ones are a bit pattern of `bits` bits
// ("$FFFFFFFF" is -1), because a hex text in our files spells bits, such as
// a mask or a colour, not a magnitude.
template <typename T>
std::optional<T> parseInteger(const QString& s)
{
    using U = std::make_unsigned_t<T>;
    const qsizetype n = s.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && s[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= n) return std::nullopt;
    if (hex) {
        U v = 0;
        for (; i < n; ++i) {
            const int h = hexValue(s[i].unicode());
            // Fails before a shift would push set bits out, so only sizeof(T)*2 significant hex
            // digits fit; leading zeros are free, so "$000000FF" still fits 32 bits.
            if (h < 0 || (v >> (sizeof(U) * 8 - 4)) != 0) return std::nullopt;
            v = U(v << 4) | U(h);
        }
        T r = T(v);
        // A sign negates the bit pattern in two's complement: "-$1" gives U(0)-1, which is -1, the
        // same as "$FFFFFFFF".
        return negative ? T(U(0) - U(r)) : r;
    }
    // Decimal: accumulate the magnitude in unsigned, then check the range.
    U v = 0;
    // A negative value may reach one more than max, 2147483648 for int32, because its negation is
    // the type's minimum.
    const U limit =
        negative ? U(U(std::numeric_limits<T>::max()) + 1U) : U(std::numeric_limits<T>::max());
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const U d = U(c - u'0');
        // Rejects before v*10+d can pass limit. For "2147483648" the last step has v=214748364 and
        // d=8, the bound (2147483647-8)/10 is 214748363, so it fails; with d=7 the bound is
        // 214748364 and it passes.
        if (v > (limit - d) / 10) return std::nullopt;
        v = U(v * 10 + d);
    }
    if (negative) return T(U(0) - v);
    return T(v);
}

}  // namespace

std::optional<std::int32_t> tryStrToInt(const QString& s)
{
    return parseInteger<std::int32_t>(s);
}

std::int32_t strToIntDef(const QString& s, std::int32_t def)
{
    return tryStrToInt(s).value_or(def);
}

std::optional<std::int64_t> tryStrToInt64(const QString& s)
{
    return parseInteger<std::int64_t>(s);
}

std::optional<double> tryStrToFloat(const QString& s, QChar decimalSeparator)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    std::string ascii;
    qsizetype i = b;
    if (i < e && (s[i] == u'+' || s[i] == u'-')) {
        // A "+" is dropped rather than copied, because std::from_chars does not accept a leading
        // plus.
        if (s[i] == u'-') ascii += '-';
        ++i;
    }
    int mantissaDigits = 0;
    int integerDigits = 0;  // significant digits before the point
    bool seenPoint = false;
    // Stays true while every mantissa digit is zero; the range handling below then reads the text
    // as zero.
    bool leadingZeros = true;
    for (; i < e; ++i) {
        const QChar c = s[i];
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            ascii += char(c.unicode());
            ++mantissaDigits;
            if (c != u'0') leadingZeros = false;
            // Counts only digits before the separator, starting at the first non-zero one:
            // "0012.5" gives 2.
            if (!seenPoint && !leadingZeros) ++integerDigits;
        } else if (c == decimalSeparator && !seenPoint) {
            ascii += '.';
            seenPoint = true;
        } else {
            break;
        }
    }
    // A lone sign, a lone separator or a bare exponent has no mantissa and fails.
    if (mantissaDigits == 0) return std::nullopt;
    int exponent = 0;
    if (i < e && (s[i] == u'e' || s[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < e && (s[i] == u'+' || s[i] == u'-')) {
            ascii += char(s[i].unicode());
            ++i;
        }
        const qsizetype digitsStart = i;
        std::string expDigits;
        for (; i < e && s[i].unicode() >= u'0' && s[i].unicode() <= u'9'; ++i)
            expDigits += char(s[i].unicode());
        if (i == digitsStart) return std::nullopt;
        ascii += expDigits;
        // Exponents of nine or more digits are clamped to 999999999 before the sign is applied, so
        // only their sign matters for the range test below.
        if (expDigits.size() < 9)
            std::from_chars(expDigits.data(), expDigits.data() + expDigits.size(), exponent);
        else
            exponent = 999999999;
        // The character before the exponent digits is the copied sign, or 'e' when the text had
        // none.
        if (ascii[ascii.size() - expDigits.size() - 1] == '-') exponent = -exponent;
    }
    // Anything left over, such as a second separator or a grouping character, rejects the whole
    // text.
    if (i != e) return std::nullopt;
    double v = 0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (res.ptr != ascii.data() + ascii.size()) return std::nullopt;
    if (res.ec == std::errc::result_out_of_range) {
        // Too small to represent reads as zero; too large fails.
        if (leadingZeros || long(integerDigits) + exponent < 0) return 0.0;
        return std::nullopt;
    }
    if (res.ec != std::errc()) return std::nullopt;
    return v;
}

std::optional<double> tryStrToFloat(const QString& s, const FormatSettings& fs)
{
    return tryStrToFloat(s, fs.decimalSeparator);
}

std::optional<double> tryStrToFloat(const QString& s)
{
    return tryStrToFloat(s, formatSettings());
}

QString floatToStr(double value, QChar decimalSeparator)
{
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Also catches -0.0, because it compares equal to zero, so "-0" is never written.
    if (value == 0) return QStringLiteral("0");
    const double mag = std::fabs(value);
    char buf[64];
    std::string text;
    // std::to_chars without a precision writes the shortest text that reads back to the same
    // double; this range uses fixed notation, all others scientific.
    if (mag >= 1e-5 && mag < 1e15) {
        const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        text.assign(buf, res.ptr);
    } else {
        const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
        // "1.5e-06" -> "1.5E-6", "1e+20" -> "1E20"
        const std::string sci(buf, res.ptr);
        const size_t e = sci.find('e');
        text = sci.substr(0, e) + 'E';
        size_t k = e + 1;
        if (sci[k] == '-') text += '-';
        if (sci[k] == '+' || sci[k] == '-') ++k;
        while (k + 1 < sci.size() && sci[k] == '0') ++k;
        text += sci.substr(k);
    }
    QString r = QString::fromLatin1(text.data(), qsizetype(text.size()));
    // Only the decimal point is replaced; the exponent letter and sign stay as they are.
    r.replace(QLatin1Char('.'), decimalSeparator);
    return r;
}

QString floatToStr(double value)
{
    return floatToStr(value, formatSettings().decimalSeparator);
}

QString fixedText(double value, int decimals)
{
    // A negative count means no fraction, and nan or infinities are formatted as zero.
    if (decimals < 0) decimals = 0;
    if (!std::isfinite(value)) value = 0;
    const DecimalDigits d = DecimalDigits::fromDoubleRounded(value, decimals);
    std::string text;
    if (d.negative) text += '-';
    const std::string whole = d.integerDigits();
    // An empty integer digit string is written as a single "0".
    text += whole.empty() ? "0" : whole;
    if (decimals > 0) text += '.' + d.fractionDigits(decimals);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

double roundHalfAway(double value, int decimals)
{
    // nan and infinities come back unchanged instead of going through DecimalDigits.
    if (!std::isfinite(value)) return value;
    return DecimalDigits::fromDoubleRounded(value, decimals).toDouble();
}

std::int32_t checkedInt32(std::int64_t v)
{
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        throw Error(QStringLiteral("Integer overflow: %1 does not fit in 32 bits").arg(v));
    return std::int32_t(v);
}

std::uint32_t checkedUInt32(std::int64_t v)
{
    // Negative values are rejected because the target is unsigned; the message shows the full
    // 64-bit value.
    if (v < 0 || v > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        throw Error(QStringLiteral("Integer overflow: %1 does not fit in 32 unsigned bits").arg(v));
    return std::uint32_t(v);
}

std::uint16_t checkedUInt16(std::int64_t v)
{
    if (v < 0 || v > std::numeric_limits<std::uint16_t>::max())
        throw Error(QStringLiteral("Integer overflow: %1 does not fit in 16 unsigned bits").arg(v));
    return std::uint16_t(v);
}

}  // namespace ledgrove::platform
