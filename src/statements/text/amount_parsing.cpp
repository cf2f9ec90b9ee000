/*
 * Turns amount text from statements into a double. TryStrToAmount first tries parsePlainAmount, a
 * quick path for an optional minus, digits and one dot. Only when that declines does it run
 * parseAmount. That parse strips currency marks and debit or credit markers and decides which of
 * dot, comma and space groups thousands. It then rewrites the decimal point to the user's
 * separator and converts with the platform's format-aware parser. Both paths refuse values above
 * 999999999999.99, and a std::exception thrown inside gives false with value 0.
 */
#include "statements/text/amount_parsing.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>

#include "platform/format_settings.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace ledgrove {

namespace {

bool isDigitChar(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

void moveTrailingMinusToFront(QString& t)
{
    t.chop(1);
    t.prepend(QLatin1Char('-'));
}

// The shape statement files nearly always use: an optional minus, digits and
// an optional dot with digits. Every step of the general parse leaves such a
// text as it is (whatever the user's decimal separator, the dot stands for
// it), so its value is read directly.
enum class Plain { No, Read, Refused };

// No hands the text on to the general parse. Refused ends the conversion without trying the
// general parse.
Plain parsePlainAmount(const QString& s, double& value)
{
    const qsizetype n = s.size();
    // The 40-character cap keeps the text, minus sign included, inside the 48-byte ascii buffer.
    if (n == 0 || n > 40) return Plain::No;
    const QChar dec = platform::formatSettings().decimalSeparator;
    // The fast path is taken only when the decimal separator is a dot or a comma; with any other
    // separator the general parse decides.
    if (dec != QLatin1Char('.') && dec != QLatin1Char(',')) return Plain::No;
    char ascii[48];
    qsizetype i = 0;
    if (s.at(0) == QLatin1Char('-')) {
        ascii[0] = '-';
        i = 1;
    }
    qsizetype digits = 0;
    qsizetype decimals = 0;
    std::uint64_t mantissa = 0;
    bool point = false;
    bool digitAfterPoint = false;
    for (; i < n; ++i) {
        const char16_t u = s.at(i).unicode();
        if (u >= u'0' && u <= u'9') {
            ++digits;
            digitAfterPoint = point;
            if (point) ++decimals;
            mantissa = mantissa * 10 + (u - u'0');
        } else if (u == u'.' && !point && digits > 0) {
            point = true;
        } else {
            return Plain::No;
        }
        ascii[i] = char(u);
    }
    // A lone minus, or a trailing dot such as "12.", falls back to the general parse.
    if (digits == 0 || (point && !digitAfterPoint)) return Plain::No;
    double v = 0;
    // Example: "-12.34" gives mantissa 1234 and decimals 2, so 1234 / 100 = 12.34, then negated.
    // With more than 15 digits the mantissa may not be exact, so from_chars reads the copied ASCII
    // text instead.
    if (digits <= 15) {
        // Both the digits and the power of ten are exact doubles, so the
        // one rounding of the division gives the nearest double, as the
        // general conversion does.
        static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        v = double(mantissa) / kPowers[decimals];
        if (ascii[0] == '-') v = -v;
    } else {
        const auto res = std::from_chars(ascii, ascii + n, v);
        if (res.ec != std::errc() || res.ptr != ascii + n) return Plain::No;
    }
    // Only the upper bound is checked here; a large negative amount passes.
    if (v > 999999999999.99) return Plain::Refused;
    value = v;
    return Plain::Read;
}

bool parseAmount(const QString& s, double& value, bool keepText)
{
    const QChar dec = platform::formatSettings().decimalSeparator;

    // Upper-casing first lets the currency codes and the DR, OD and CR markers below match in one
    // case.
    QString t = platform::upperAscii(platform::trim(s));
    // Noted before the brackets are removed: with both present anywhere in the text, a positive
    // result is negated at the end.
    const bool parentheses = t.contains(QLatin1Char('(')) && t.contains(QLatin1Char(')'));
    // An en dash of Windows-1252 read as Latin-1.
    t.replace(QChar(0x0096), QLatin1Char('-'));

    static const QString removed[] = {
        QStringLiteral("--"), QStringLiteral("+"), QStringLiteral("("), QStringLiteral(")"),
        QStringLiteral("US$"), QStringLiteral("USD"), QStringLiteral("GBP"), QStringLiteral("EUR"),
        // The euro sign's UTF-8 bytes read as Windows-1252.
        QString::fromUtf16(u"\u00E2\u201A\u00AC"), QStringLiteral("$"),
        QString::fromUtf16(u"\u20AC"), QString::fromUtf16(u"\u00A3"), QString::fromUtf16(u"\u00A5"),
        QString::fromUtf16(u"\u00C2"), QString::fromUtf16(u"\u00A8"), QString::fromUtf16(u"\u00A4"),
        QStringLiteral("POS")};
    // Each entry is removed at every occurrence, in list order; a doubled "--" disappears entirely
    // rather than leaving a sign.
    for (const QString& r : removed) t.remove(r);

    // Debit and credit markers.
    if (t.endsWith(QLatin1String(" DR"))) t.replace(QLatin1String(" DR"), QLatin1String("-"));
    // Example: "12.00OD" becomes "12.00-", and the trailing-minus step below turns it into
    // "-12.00".
    if (t.endsWith(QLatin1String("OD"))) t.replace(QLatin1String("OD"), QLatin1String("-"));
    if (t.endsWith(QLatin1String(" D"))) t.replace(QLatin1String(" D"), QLatin1String("-"));
    // moveTrailingMinusToFront drops the last character whatever it is, so "12.50D" becomes
    // "-12.50".
    if (t.endsWith(QLatin1Char('D'))) moveTrailingMinusToFront(t);
    // A trailing C is dropped and the amount stays positive.
    if (t.endsWith(QLatin1Char('C'))) t.chop(1);
    // Only the first " CR" becomes "-", which the trailing-minus step below moves to the front.
    t = platform::replaceText(t, QStringLiteral(" CR"), QStringLiteral("-"), {false, false});

    t.remove(QLatin1String("KT"));
    t.remove(QChar(0x00A0));
    t.remove(QLatin1Char('\''));

    // A comma followed by two characters is a decimal comma.
    if (t.size() >= 3 && t.at(t.size() - 3) == QLatin1Char(',')) {
        t.remove(QLatin1Char('.'));
        if (t.size() >= 3) t[t.size() - 3] = QLatin1Char('.');
    }

    // Moves a sign written after the number, including one left by the DR, OD or CR replacements
    // above.
    if (t.endsWith(QLatin1Char('-'))) moveTrailingMinusToFront(t);

    // Unless keepText, leading characters up to the first digit, sign, comma or dot are dropped,
    // so "AMT 12" keeps "12".
    if (!keepText) {
        qsizetype i = 0;
        while (i < t.size()) {
            const QChar c = t.at(i);
            if (isDigitChar(c) || c == QLatin1Char('+') || c == QLatin1Char(',') ||
                c == QLatin1Char('-') || c == QLatin1Char('.'))
                break;
            ++i;
        }
        t.remove(0, i);
    }
    t = platform::trim(t);

    // Which separator groups thousands, by where each first appears.
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    // Example: "1,234.56" has the comma first, so commas group thousands and go. "1.234,5" instead
    // loses its dot and gets a point for the comma: "1234.5".
    if (dot >= 0 && comma >= 0 && dot > comma) {
        t.remove(QLatin1Char(','));
    } else if (dot >= 0 && comma >= 0 && comma > dot) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (space >= 0 && comma >= 0 && comma > space) {
        t.remove(QLatin1Char(' '));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (comma >= 0 && dot < 0) {
        const qsizetype after = t.size() - comma - 1;
        if (after == 1 || after == 2 || after == 4) t.replace(QLatin1Char(','), QLatin1Char('.'));
    }

    // From here the text is put into the user's format: separators other than the decimal one go,
    // and the first dot becomes the decimal separator, ready for the format-aware conversion.
    if (dec != QLatin1Char(' ')) t.remove(QLatin1Char(' '));
    if (dec != QLatin1Char(',')) t.remove(QLatin1Char(','));
    if (dec != QLatin1Char('.')) {
        const qsizetype firstDot = t.indexOf(QLatin1Char('.'));
        if (firstDot >= 0) t[firstDot] = dec;
    }

    // Trailing characters are chopped back to a digit, a minus, an exponent letter or the decimal
    // separator. Stopping at E means such a text is then refused by the exponent check.
    if (!keepText) {
        while (!t.isEmpty()) {
            const QChar c = t.back();
            if (isDigitChar(c) || c == QLatin1Char('-') || c == QLatin1Char('E') ||
                c == QLatin1Char('e') || c == dec)
                break;
            t.chop(1);
        }
    }

    // A text that is only the decimal separator, or that has any exponent letter, is refused
    // rather than converted.
    if (t.isEmpty() || t == QString(dec) || platform::upperAscii(t).contains(QLatin1Char('E')))
        return false;
    const auto v = platform::tryStrToFloat(t, platform::formatSettings());
    // No upper bound below zero, but never an infinity.
    if (!v || !std::isfinite(*v) || *v > 999999999999.99) return false;
    value = *v;
    // Only a positive value is negated, so "(-5)" stays -5.
    if (parentheses && value > 0) value = -value;
    return true;
}

}  // namespace

bool TryStrToAmount(const QString& s, double& value, bool keepText)
{
    // Reset first, so every false return leaves 0. A Read or Refused answer from the fast path is
    // final.
    value = 0;
    try {
        double v = 0;
        switch (parsePlainAmount(s, v)) {
            case Plain::Read:
                value = v;
                return true;
            case Plain::Refused:
                return false;
            case Plain::No:
                break;
        }
        if (!parseAmount(s, v, keepText)) return false;
        value = v;
        return true;
    } catch (const std::exception&) {
        value = 0;
        return false;
    }
}

// Failure is not reported: the 0 written on failure is returned, so an unreadable text and a zero
// amount look alike.
double StrToAmount(const QString& s)
{
    double v = 0;
    TryStrToAmount(s, v, false);
    return v;
}

}  // namespace ledgrove
