/*
 * Formats numbers and dates through picture strings. A number picture splits at unquoted ";" into
 * up to three sections, for positive, negative and zero values; each is parsed into tokens and
 * placeholder counts, and parses are kept in a small per-thread cache. formatFloatTo picks a
 * section by sign, then writes a plain section straight from a scaled integer, or rounds with
 * DecimalDigits and walks the tokens in applySection, gathering characters in a stack buffer. Date
 * pictures are walked letter by letter against the decoded date and time, nesting the settings'
 * own pictures at most two levels deep.
 */
#include "platform/picture_format.h"

#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/decimal_digits.h"
#include "platform/error.h"
#include "platform/numbers.h"

namespace ledgrove::platform {

namespace {

// ---- number pictures -------------------------------------------------------

// Splits at ";" outside quotes. Fails on an unterminated quote or on more
// than three sections.
QStringList numberSections(const QString& pattern)
{
    QStringList sections;
    QString cur;
    // Null outside quotes; otherwise the quote that opened the run, so a "'" inside double quotes
    // does not close it.
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            // Quotes stay in the section text, because parseSection reads them again to make
            // literals.
            cur += c;
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            sections << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!quote.isNull())
        throw Error(
            QStringLiteral("Invalid number format \"%1\": unterminated quoted text").arg(pattern));
    // The text after the last ";" is always a section, so "" gives one empty section and "0;" a
    // second, empty one that sectionEmpty treats as absent.
    sections << cur;
    if (sections.size() > 3)
        throw Error(
            QStringLiteral("Invalid number format \"%1\": more than three sections").arg(pattern));
    return sections;
}

// One element of a parsed section: digit is set only for Digit tokens, text holds literal text or,
// for Exponent, the E or e as written, and the two exponent fields matter only for Exponent.
struct NumberToken {
    enum Kind { Digit, Point, Exponent, Literal } kind;
    QChar digit;   // '0' or '#'
    QString text;  // literal text
    bool expSignAlways = false;
    int expDigits = 0;
};

struct NumberSection {
    std::vector<NumberToken> tokens;
    int intPlaceholders = 0;
    // intPlaceholders counts every 0 or # before the point; minIntDigits counts from the first 0
    // up to the point, so "#,#00" gives 4 and 2.
    int minIntDigits = 0;
    int fracPlaceholders = 0;
    // minFracDigits is the position of the last 0 after the point, so ".0#0" keeps all three
    // fraction digits while ".0##" keeps at least one.
    int minFracDigits = 0;
    // Any "," sets this; commas make no token, and grouping always means every three integer
    // digits.
    bool grouping = false;
    bool scientific = false;
    // Literals only before and after one run of digits with at most one
    // point in it: most money and share pictures. Such a section writes
    // prefix, the integer digits, the point and the fraction, suffix.
    bool plain = false;
    bool hasPoint = false;
    QString prefix;
    QString suffix;
};

// Finds whether a parsed section is plain, and its prefix and suffix.
void classifySection(NumberSection& ns)
{
    // Scientific sections are never plain, since their digits come from significant-digit
    // rounding.
    if (ns.scientific) return;
    enum { Before, Digits, After } phase = Before;
    for (const NumberToken& t : ns.tokens) {
        if (t.kind == NumberToken::Literal) {
            if (phase == Before) {
                ns.prefix += t.text;
            } else {
                phase = After;
                ns.suffix += t.text;
            }
        } else {
            // A digit or point after a trailing literal makes a second run of digits, so the
            // section stays non-plain; its partial prefix and suffix are then read by nothing.
            if (phase == After) return;
            phase = Digits;
            if (t.kind == NumberToken::Point) ns.hasPoint = true;
        }
    }
    // A section of literals only, such as "'n/a'", is plain too: all of it lands in the prefix and
    // no digits are written.
    ns.plain = true;
}

NumberSection parseSection(const QString& section, const QString& pattern)
{
    NumberSection ns;
    bool seenPoint = false;
    int firstZeroInt = -1;
    const qsizetype n = section.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = section[i];
        if (c == u'\'' || c == u'"') {
            // numberSections already rejected unterminated quotes, and it pairs quotes the same
            // way, so the closing quote is found here.
            const qsizetype end = section.indexOf(c, i + 1);
            ns.tokens.push_back({NumberToken::Literal, {}, section.mid(i + 1, end - i - 1)});
            i = end;
        } else if (c == u'0' || c == u'#') {
            // After the exponent, further 0 and # are plain text, so "0.0E+00 #" ends with a
            // literal "#".
            if (ns.scientific) {
                ns.tokens.push_back({NumberToken::Literal, {}, QString(c)});
                continue;
            }
            ns.tokens.push_back({NumberToken::Digit, c, {}});
            if (seenPoint) {
                ++ns.fracPlaceholders;
                if (c == u'0') ns.minFracDigits = ns.fracPlaceholders;
            } else {
                if (c == u'0' && firstZeroInt < 0) firstZeroInt = ns.intPlaceholders;
                ++ns.intPlaceholders;
            }
        } else if (c == u'.') {
            if (seenPoint)
                throw Error(
                    QStringLiteral("Invalid number format \"%1\": more than one decimal point")
                        .arg(pattern));
            seenPoint = true;
            ns.tokens.push_back({NumberToken::Point, {}, {}});
        } else if (c == u',') {
            ns.grouping = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < n &&
                   (section[i + 1] == u'+' || section[i + 1] == u'-') && !ns.scientific) {
            NumberToken t{NumberToken::Exponent, {}, QString(c)};
            t.expSignAlways = section[i + 1] == u'+';
            i += 2;
            while (i < n && section[i] == u'0') {
                ++t.expDigits;
                ++i;
            }
            // Steps back onto the last consumed character, because the for loop advances again.
            --i;
            // expDigits is the minimum exponent width: "E+00" writes 5 as "+05".
            if (t.expDigits == 0 || t.expDigits > 4)
                throw Error(
                    QStringLiteral("Invalid number format \"%1\": an exponent needs one to four 0s")
                        .arg(pattern));
            ns.scientific = true;
            ns.tokens.push_back(t);
        } else {
            ns.tokens.push_back({NumberToken::Literal, {}, QString(c)});
        }
    }
    ns.minIntDigits = firstZeroInt < 0 ? 0 : ns.intPlaceholders - firstZeroInt;
    classifySection(ns);
    return ns;
}

// Characters gathered on the stack, made into one text at the end: a
// formatted number is short, and appending to a text one character at a
// time costs more than the rest of the formatting.
class TextBuffer {
public:
    TextBuffer& operator+=(QChar c)
    {
        chars_.append(c.unicode());
        return *this;
    }
    TextBuffer& operator+=(char16_t c)
    {
        chars_.append(c);
        return *this;
    }
    TextBuffer& operator+=(const QString& s)
    {
        // Most prefixes and suffixes are empty; constData() needs no call.
        if (!s.isEmpty()) chars_.append(reinterpret_cast<const char16_t*>(s.constData()), s.size());
        return *this;
    }
    QString toString() const
    {
        return QString(reinterpret_cast<const QChar*>(chars_.constData()), chars_.size());
    }
    // Replaces `text` with the characters, keeping its storage.
    void copyTo(QString& text) const
    {
        text.resize(chars_.size());
        std::copy(chars_.begin(), chars_.end(), reinterpret_cast<char16_t*>(text.data()));
    }

private:
    // Forty-eight characters fit inline; longer output spills to the heap.
    QVarLengthArray<char16_t, 48> chars_;
};

QString asQString(const std::string& s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// Writes `value` (already without sign) through one section.
void applySection(TextBuffer& out, const NumberSection& ns, const DecimalDigits& rounded,
                  int exponentValue, const FormatSettings& fs)
{
    std::string intDigits;
    std::string fracDigits;
    // The rounded significant digits are laid out intCount before the point and fracPlaceholders
    // after, padded with '0' where rounding gave fewer.
    if (ns.scientific) {
        // Mantissa digits: intPlaceholders before the point.
        const int intCount = std::max(ns.intPlaceholders, 1);
        for (int k = 0; k < intCount; ++k) {
            const size_t idx = size_t(k);
            intDigits += idx < rounded.digits.size() ? rounded.digits[idx] : '0';
        }
        for (int k = 0; k < ns.fracPlaceholders; ++k) {
            const size_t idx = size_t(intCount + k);
            fracDigits += idx < rounded.digits.size() ? rounded.digits[idx] : '0';
        }
        // Leading mantissa zeros only when the value is zero.
        if (rounded.isZero()) intDigits = std::string(size_t(std::max(ns.minIntDigits, 1)), '0');
    } else {
        // Fixed form pads the integer digits on the left up to minIntDigits, so "000" writes 7 as
        // "007".
        intDigits = rounded.integerDigits();
        fracDigits = rounded.fractionDigits(ns.fracPlaceholders);
        if (int(intDigits.size()) < ns.minIntDigits)
            intDigits.insert(0, size_t(ns.minIntDigits - int(intDigits.size())), '0');
    }
    // Trailing fraction zeros beyond minFracDigits are dropped in both forms: "0.0#" writes 1.50
    // as "1.5" and 2.00 as "2.0".
    while (int(fracDigits.size()) > ns.minFracDigits && !fracDigits.empty() &&
           fracDigits.back() == '0')
        fracDigits.pop_back();

    const int L = int(intDigits.size());
    const int P = ns.intPlaceholders;
    int intIndex = 0;   // integer placeholder being written
    int fracIndex = 0;  // fraction placeholder being written
    bool afterPoint = false;
    // Writes one integer digit, then a thousand separator whenever a multiple of three digits
    // follows: "1234567" becomes 1,234,567.
    auto writeIntDigit = [&](int pos) {
        out += QChar(char16_t(intDigits[size_t(pos)]));
        const int remaining = L - 1 - pos;
        if (ns.grouping && !ns.scientific && remaining > 0 && remaining % 3 == 0)
            out += fs.thousandSeparator;
    };
    for (const NumberToken& t : ns.tokens) {
        switch (t.kind) {
            case NumberToken::Digit:
                if (!afterPoint) {
                    // Digits are right-aligned to the placeholders; any surplus goes
                    // out at the first one.
                    const int shift = P - L;
                    if (intIndex == 0)
                        for (int p = 0; p < -shift; ++p) writeIntDigit(p);
                    // Placeholder intIndex shows digit intIndex-shift. "##0" with "5" has shift 2,
                    // so the first two placeholders (pos -2 and -1) write nothing and the third
                    // writes "5"; "0" with "123" has shift -2, so "12" goes out first and the
                    // placeholder then writes "3".
                    const int pos = intIndex - shift;
                    if (pos >= 0 && pos < L) writeIntDigit(pos);
                    ++intIndex;
                } else {
                    // Fraction placeholders past the trimmed digits write nothing.
                    if (fracIndex < int(fracDigits.size()))
                        out += QChar(char16_t(fracDigits[size_t(fracIndex)]));
                    ++fracIndex;
                }
                break;
            case NumberToken::Point:
                // A section with a point but no integer placeholders, such as ".00", writes every
                // integer digit at the point, so 12.5 gives "12.50".
                if (P == 0 && L > 0)
                    for (int p = 0; p < L; ++p) writeIntDigit(p);
                afterPoint = true;
                // The separator appears only if fraction digits survived trimming, so "0.##"
                // writes 3 as "3".
                if (!fracDigits.empty()) out += fs.decimalSeparator;
                break;
            case NumberToken::Exponent: {
                out += t.text;
                // A negative exponent always gets "-"; a positive one gets "+" only for "E+"
                // pictures and nothing for "E-".
                if (exponentValue < 0)
                    out += u'-';
                else if (t.expSignAlways)
                    out += u'+';
                QString e = QString::number(std::abs(exponentValue));
                while (e.size() < t.expDigits) e.prepend(u'0');
                out += e;
                break;
            }
            case NumberToken::Literal:
                out += t.text;
                break;
        }
    }
    // A section without integer placeholders and without a point still shows
    // the integer part (e.g. "x" never hides digits silently: "#" is needed).
}

// A plain section's text for `scaled`, the magnitude rounded to its
// fraction places as a whole number of them; as applySection writes it.
void applyPlainSection(TextBuffer& out, const NumberSection& ns, std::uint64_t scaled,
                       const FormatSettings& fs)
{
    static constexpr std::uint64_t kScales[] = {1,      10,      100,      1000,      10000,
                                                100000, 1000000, 10000000, 100000000, 1000000000};
    // The scale is ten to the number of fraction places: "#,##0.00" uses 100, so 1234.56 arrives
    // as 123456.
    const std::uint64_t scale = kScales[ns.fracPlaceholders];
    out += ns.prefix;
    if (ns.intPlaceholders > 0 || ns.hasPoint) {
        char digits[32];
        int length = 0;
        // A zero whole part writes no digits of its own and only minIntDigits zeros appear: "#.00"
        // writes 0.5 as ".50" and "0.00" writes it as "0.50".
        if (const std::uint64_t whole = scaled / scale; whole > 0)
            length = int(std::to_chars(digits, digits + sizeof digits, whole).ptr - digits);
        const int zeros = std::max(ns.minIntDigits - length, 0);
        const int total = zeros + length;
        for (int pos = 0; pos < total; ++pos) {
            out += char16_t(pos < zeros ? '0' : digits[pos - zeros]);
            const int remaining = total - 1 - pos;
            // Same grouping rule as applySection: a whole part of 123456 becomes 123,456.
            if (ns.grouping && remaining > 0 && remaining % 3 == 0) out += fs.thousandSeparator;
        }
    }
    if (ns.hasPoint) {
        char fraction[16];
        std::uint64_t rest = scaled % scale;
        // Fills the fraction from its last place backwards: a rest of 56 with two places gives
        // "56", a rest of 5 gives "05".
        for (int k = ns.fracPlaceholders; k-- > 0; rest /= 10) fraction[k] = char('0' + rest % 10);
        int length = ns.fracPlaceholders;
        while (length > ns.minFracDigits && fraction[length - 1] == '0') --length;
        if (length > 0) {
            out += fs.decimalSeparator;
            for (int k = 0; k < length; ++k) out += char16_t(fraction[k]);
        }
    }
    out += ns.suffix;
}

// Rounds for a section; returns the digits to show and the exponent shown.
DecimalDigits roundForSection(const NumberSection& ns, double magnitude, int& exponentValue)
{
    exponentValue = 0;
    // Fixed form only rounds to the section's fraction places and shows no exponent.
    if (!ns.scientific) return DecimalDigits::fromDoubleRounded(magnitude, ns.fracPlaceholders);
    const DecimalDigits d = DecimalDigits::fromDouble(magnitude);
    // Zero keeps exponent 0 and skips significant-digit rounding.
    if (d.isZero()) return d;
    const int intCount = std::max(ns.intPlaceholders, 1);
    // Rounds to as many significant digits as the mantissa has places: "00.0E+0" keeps three.
    DecimalDigits r = d.roundedToSignificant(intCount + ns.fracPlaceholders);
    // The shown exponent is the digit string's exponent less the number of digits placed before
    // the point.
    exponentValue = r.exponent - intCount;
    return r;
}

std::vector<NumberSection> parsePicture(const QString& pattern)
{
    std::vector<NumberSection> out;
    for (const QString& s : numberSections(pattern)) out.push_back(parseSection(s, pattern));
    return out;
}

// A section is absent when the picture has fewer sections or its text is empty, so "0;;" has
// neither a negative nor a zero section.
bool sectionEmpty(const QStringList& raw, int i)
{
    return i >= raw.size() || raw[i].isEmpty();
}

// ---- date pictures ---------------------------------------------------------

// Appends `v` (not negative) with at least `width` digits, zero-padded,
// without a temporary text.
void appendPadded(QString& out, int v, int width)
{
    char16_t digits[12];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 12);
    // Width only pads and never cuts: appendPadded(out, 2024, 2) writes "2024".
    for (int k = n; k < width; ++k) out += u'0';
    while (n > 0) out += QChar(digits[--n]);
}

bool matchesAt(const QString& s, qsizetype i, const char* word)
{
    const QString w = QString::fromLatin1(word);
    // Case-insensitive; near the end mid() returns a shorter text, which then fails to match.
    return s.mid(i, w.size()).compare(w, Qt::CaseInsensitive) == 0;
}

// Whether an am/pm marker follows position `from` (outside quotes): then
// hours use the 12-hour clock.
bool ampmFollows(const QString& p, qsizetype from)
{
    QChar quote;
    for (qsizetype i = from; i < p.size(); ++i) {
        const QChar c = p[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        // Any marker later in the picture counts, not just one right after the hours, so "hh:nn:ss
        // am/pm" uses the 12-hour clock.
        if (matchesAt(p, i, "am/pm") || matchesAt(p, i, "a/p") || matchesAt(p, i, "ampm"))
            return true;
    }
    return false;
}

// Throws for nan, infinities and values outside the day range, before anything is decoded.
void checkDateValue(DateTime value)
{
    // 0001-01-01 .. 9999-12-31
    if (!std::isfinite(value) || value < -693594.0 || value >= 2958466.0)
        throw Error(QStringLiteral("Invalid date value: %1").arg(value));
}

void appendDate(QString& out, const QString& p, DateTime value, const FormatSettings& fs,
                int depth);

int runLength(const QString& p, qsizetype i)
{
    // Counts the run of the letter at i ignoring case, so "Mmm" is a run of three.
    const char16_t c = p[i].toUpper().unicode();
    qsizetype j = i;
    while (j < p.size() && p[j].toUpper().unicode() == c) ++j;
    return int(j - i);
}

void appendDate(QString& out, const QString& p, DateTime value, const FormatSettings& fs, int depth)
{
    const DateParts d = decodeDate(value);
    const TimeParts t = decodeTime(value);
    // The last ASCII letter handled, which decides whether an m means minutes; non-letters such as
    // ":" leave it alone, so "h:mm" writes minutes.
    char16_t lastLetter = 0;
    const qsizetype n = p.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = p[i];
        const char16_t u = c.toUpper().unicode();
        if (c == u'\'' || c == u'"') {
            const qsizetype end = p.indexOf(c, i + 1);
            if (end < 0)
                throw Error(
                    QStringLiteral("Invalid date format \"%1\": unterminated quoted text").arg(p));
            // The quotes are dropped and the text between them is copied as written.
            out += p.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // "/" and ":" stand for the settings' date and time separators and are never copied
        // literally.
        if (c == u'/') {
            out += fs.dateSeparator;
            ++i;
            continue;
        }
        if (c == u':') {
            out += fs.timeSeparator;
            ++i;
            continue;
        }
        if (u == u'A') {
            if (matchesAt(p, i, "am/pm")) {
                // Keeps the marker's case as written: "AM/PM" gives "AM" or "PM", while "am/pm"
                // gives "am" or "pm".
                const QString s = t.hour < 12 ? p.mid(i, 2) : p.mid(i + 3, 2);
                out += s;
                i += 5;
                lastLetter = u'A';
                continue;
            }
            if (matchesAt(p, i, "a/p")) {
                out += t.hour < 12 ? p[i] : p[i + 2];
                i += 3;
                lastLetter = u'A';
                continue;
            }
            if (matchesAt(p, i, "ampm")) {
                out += t.hour < 12 ? fs.timeAMString : fs.timePMString;
                i += 4;
                lastLetter = u'A';
                continue;
            }
            // An A that starts no marker is copied and leaves lastLetter unchanged.
            out += c;
            ++i;
            continue;
        }
        int len = 1;
        switch (u) {
            case u'Y':
                len = runLength(p, i);
                // One or two letters give the year modulo 100 in two digits; three or more give at
                // least four digits.
                appendPadded(out, len <= 2 ? d.year % 100 : d.year, len <= 2 ? 2 : 4);
                break;
            case u'M':
                len = runLength(p, i);
                // Right after an hour field, m means minutes and consumes at most two letters;
                // otherwise it is the month as a number, a short name or a long name.
                if (lastLetter == u'H') {
                    appendPadded(out, t.minute, len == 1 ? 1 : 2);
                    len = std::min(len, 2);
                } else if (len == 1) {
                    appendPadded(out, d.month, 1);
                } else if (len == 2) {
                    appendPadded(out, d.month, 2);
                } else if (len == 3) {
                    // QList::value returns an empty text for an index out of range, so a short
                    // name list writes nothing instead of failing.
                    out += fs.shortMonthNames.value(d.month - 1);
                } else {
                    out += fs.longMonthNames.value(d.month - 1);
                    // Five or more letters still write the long name but consume only four, so the
                    // remainder starts a new run.
                    len = 4;
                }
                break;
            case u'D':
                len = runLength(p, i);
                if (len == 1) {
                    appendPadded(out, d.day, 1);
                } else if (len == 2) {
                    appendPadded(out, d.day, 2);
                } else if (len == 3) {
                    out += fs.shortDayNames.value(dayOfWeek(value) - 1);
                } else if (len == 4) {
                    out += fs.longDayNames.value(dayOfWeek(value) - 1);
                } else {
                    // Five or six letters expand to the settings' short date picture; the depth
                    // limit stops a settings picture that refers to itself from recursing without
                    // end.
                    if (depth < 2) appendDate(out, fs.shortDateFormat, value, fs, depth + 1);
                    len = std::min(len, 6);
                }
                break;
            case u'H': {
                len = std::min(runLength(p, i), 2);
                int h = t.hour;
                // The 12-hour clock maps hour 0 to 12 and 13 to 1, so 0:30 with "h:nn am/pm"
                // writes "12:30 am".
                if (ampmFollows(p, i + len)) {
                    h %= 12;
                    if (h == 0) h = 12;
                }
                appendPadded(out, h, len == 1 ? 1 : 2);
                break;
            }
            case u'N':
                len = std::min(runLength(p, i), 2);
                appendPadded(out, t.minute, len == 1 ? 1 : 2);
                break;
            case u'S':
                len = std::min(runLength(p, i), 2);
                appendPadded(out, t.second, len == 1 ? 1 : 2);
                break;
            case u'Z':
                len = std::min(runLength(p, i), 3);
                // One or two z write milliseconds unpadded and three write them in three digits: 5
                // ms gives "5" or "005".
                appendPadded(out, t.msec, len < 3 ? 1 : 3);
                break;
            case u'C':
                // c writes the short date and, when any time part is non-zero, a space and the
                // long time; nested deeper than two levels it writes nothing.
                if (depth < 2) {
                    appendDate(out, fs.shortDateFormat, value, fs, depth + 1);
                    if (t.hour || t.minute || t.second || t.msec) {
                        out += u' ';
                        appendDate(out, fs.longTimeFormat, value, fs, depth + 1);
                    }
                }
                break;
            default:
                out += c;
                break;
        }
        // Only ASCII letters update lastLetter, so spaces and separators between h and m keep the
        // minute meaning.
        if (c.isLetter() && c.unicode() < 128) lastLetter = u;
        i += len;
    }
}

// A parsed picture with which of its sections are empty. Lists format
// thousands of values with one or two pictures, so the last ones parsed
// are kept (per thread: the cache is not shared).
struct ParsedPicture {
    QString pattern;
    std::vector<NumberSection> sections;
    // The raw section texts that sectionEmpty inspects.
    QStringList raw;
};

// The returned reference stays valid only until the next call on the same thread, because later
// calls swap, insert and evict entries.
const ParsedPicture& parsedPicture(const QString& pattern)
{
    thread_local std::vector<ParsedPicture> cache;
    constexpr size_t kKept = 4;
    for (size_t i = 0; i < cache.size(); ++i) {
        if (cache[i].pattern == pattern) {
            // A hit is swapped to the front, which moves the old front entry into the hit's slot;
            // a miss inserts at the front and drops the last of four entries.
            if (i > 0) std::swap(cache[i], cache[0]);
            return cache[0];
        }
    }
    // Parsing throws for a pattern it can't honour; nothing is kept then.
    ParsedPicture parsed{pattern, parsePicture(pattern), numberSections(pattern)};
    if (cache.size() == kKept) cache.pop_back();
    cache.insert(cache.begin(), std::move(parsed));
    return cache[0];
}

void formatFloatTo(TextBuffer& out, const QString& pattern, double value, const FormatSettings& fs)
{
    // The picture is parsed before the empty and non-finite checks, so an invalid picture throws
    // even for nan.
    const ParsedPicture& picture = parsedPicture(pattern);
    const std::vector<NumberSection>& sections = picture.sections;
    if (pattern.isEmpty() || !std::isfinite(value)) {
        out += floatToStr(value, fs.decimalSeparator);
        return;
    }
    const QStringList& raw = picture.raw;

    // Pick the section by sign, round with it, and fall back to the zero
    // section (or the positive one, without a sign) when it rounds to zero.
    int index = 0;
    bool prefixMinus = false;
    // A negative value uses the second section, whose own literals must show the sign; without a
    // second section the first one is used with a "-" before it.
    if (value < 0) {
        if (!sectionEmpty(raw, 1))
            index = 1;
        else
            prefixMinus = true;
    } else if (value == 0 && !sectionEmpty(raw, 2)) {
        index = 2;
    }
    if (const NumberSection& ns = sections[size_t(index)]; ns.plain) {
        // Values that round to zero take the general way, which picks the
        // zero section.
        const std::optional<std::uint64_t> scaled =
            DecimalDigits::quickScaled(value, ns.fracPlaceholders);
        // quickScaled may give no value; then, as for zero, the general path below handles it.
        if (scaled && *scaled != 0) {
            if (prefixMinus) out += u'-';
            applyPlainSection(out, ns, *scaled, fs);
            return;
        }
    }
    int exponentValue = 0;
    DecimalDigits rounded =
        roundForSection(sections[size_t(index)], std::fabs(value), exponentValue);
    // A value that rounds to zero in its section is redone through the zero section, or the first
    // section without a minus: with "0;(0)", -0.4 writes "0" rather than "(0)" or "-0".
    if (rounded.isZero() && index != 2) {
        prefixMinus = false;
        index = sectionEmpty(raw, 2) ? 0 : 2;
        rounded = roundForSection(sections[size_t(index)], 0.0, exponentValue);
    }
    if (prefixMinus) out += u'-';
    applySection(out, sections[size_t(index)], rounded, exponentValue, fs);
}

}  // namespace

QString formatFloat(const QString& pattern, double value, const FormatSettings& fs)
{
    TextBuffer out;
    formatFloatTo(out, pattern, value, fs);
    return out.toString();
}

void formatFloatInto(QString& text, const QString& pattern, double value, const FormatSettings& fs)
{
    TextBuffer out;
    formatFloatTo(out, pattern, value, fs);
    // Lets a caller formatting many values reuse one QString's storage.
    out.copyTo(text);
}

QString formatFloat(const QString& pattern, double value)
{
    return formatFloat(pattern, value, formatSettings());
}

QString formatDateTime(const QString& pattern, DateTime value, const FormatSettings& fs)
{
    checkDateValue(value);
    QString out;
    out.reserve(pattern.size() + 16);
    appendDate(out, pattern, value, fs, 0);
    return out;
}

QString formatDateTime(const QString& pattern, DateTime value)
{
    return formatDateTime(pattern, value, formatSettings());
}

QString formatNumber(double value, int decimals, const FormatSettings& fs)
{
    // A negative count means no fraction, and nan or infinities are formatted as zero.
    if (decimals < 0) decimals = 0;
    if (!std::isfinite(value)) value = 0;
    const DecimalDigits d = DecimalDigits::fromDoubleRounded(value, decimals);
    std::string whole = d.integerDigits();
    if (whole.empty()) whole.push_back('0');
    QString out;
    if (d.negative) out += u'-';
    // Grouping is always applied here, every three integer digits: 1234567.891 with 2 decimals
    // gives "1,234,567.89" when the separators are "," and ".".
    for (size_t i = 0; i < whole.size(); ++i) {
        out += QChar(char16_t(whole[i]));
        const size_t remaining = whole.size() - 1 - i;
        if (remaining > 0 && remaining % 3 == 0) out += fs.thousandSeparator;
    }
    if (decimals > 0) out += fs.decimalSeparator + asQString(d.fractionDigits(decimals));
    return out;
}

QString formatNumber(double value, int decimals)
{
    return formatNumber(value, decimals, formatSettings());
}

QString formatNumberSpec(const QString& spec, double value, const FormatSettings& fs)
{
    const auto bad = [&] {
        return Error(QStringLiteral("Invalid number format \"%1\"").arg(spec));
    };
    // Accepts "%", an optional "-" for left alignment, an optional width, an optional "." with
    // precision, and one type letter n, f or d in either case; anything else throws.
    qsizetype i = 0;
    if (spec.size() < 2 || spec[0] != u'%') throw bad();
    ++i;
    bool leftAlign = false;
    if (spec[i] == u'-') {
        leftAlign = true;
        ++i;
    }
    auto number = [&](int& out) {
        const qsizetype b = i;
        out = 0;
        while (i < spec.size() && spec[i].unicode() >= u'0' && spec[i].unicode() <= u'9') {
            out = out * 10 + (spec[i].unicode() - u'0');
            // Width and precision each stop at 999, which also keeps the int accumulator far from
            // overflow.
            if (out > 999) throw bad();
            ++i;
        }
        return i > b;
    };
    int width = 0;
    number(width);
    int precision = -1;
    if (i < spec.size() && spec[i] == u'.') {
        ++i;
        // A "." without digits means precision 0.
        if (!number(precision)) precision = 0;
    }
    // The type letter must be the last character of the spec.
    if (i + 1 != spec.size()) throw bad();
    QString text;
    switch (spec[i].toLower().unicode()) {
        case u'n':
            // n and f default to two decimals; n groups thousands, while f does not.
            text = formatNumber(value, precision < 0 ? 2 : precision, fs);
            break;
        case u'f':
            text = fixedText(value, precision < 0 ? 2 : precision);
            text.replace(u'.', fs.decimalSeparator);
            break;
        case u'd': {
            // d rounds to a whole number and pads zeros after the sign up to the precision: "%.4d"
            // with -7 gives "-0007".
            text = fixedText(value, 0);
            const bool negative = text.startsWith(u'-');
            QString digits = negative ? text.mid(1) : text;
            while (digits.size() < precision) digits.prepend(u'0');
            text = negative ? u'-' + digits : digits;
            break;
        }
        default:
            throw bad();
    }
    // Width pads with spaces and never truncates: "%6.2f" with 3.14159 gives "  3.14", and "%-6d"
    // with 42 gives "42    ".
    return leftAlign ? text.leftJustified(width) : text.rightJustified(width);
}

QString formatNumberSpec(const QString& spec, double value)
{
    return formatNumberSpec(spec, value, formatSettings());
}

}  // namespace ledgrove::platform
