/*
 * Implements the text helpers with 1-based positions: searches return the position counted from 1
 * and 0 when there is no match, while copies and edits clamp their index and count instead of
 * failing. A blank is any code unit up to U+0020. Case folding comes in two strengths: the Ascii
 * helpers fold only a-z, the Text helpers use QChar's one-unit mapping. The Reusing pair writes
 * into a QString's existing buffer where it can, and the splitters and xmlText walk the text one
 * code unit at a time.
 */
#include "platform/text.h"

namespace ledgrove::platform {

namespace {

char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// Converts between 1-based positions and Qt's 0-based indexes: a `from` below 1 counts as 1, and
// indexOf's -1 becomes 0; "b" in "abc" searches from index 0, finds 1 and returns 2.
int posImpl(const QString& needle, const QString& haystack, int from, Qt::CaseSensitivity cs)
{
    if (needle.isEmpty()) return 0;
    if (from < 1) from = 1;
    if (from > haystack.size()) return 0;
    if (cs == Qt::CaseSensitive) return int(haystack.indexOf(needle, from - 1)) + 1;
    // ASCII-only case folding: compare code units directly.
    const qsizetype n = needle.size();
    // Tries every start where the needle still fits; "AB" in "xab" tries i = 0 and 1, matches at 1
    // and returns 2.
    for (qsizetype i = from - 1; i + n <= haystack.size(); ++i) {
        qsizetype k = 0;
        while (k < n && asciiUpper(haystack[i + k].unicode()) == asciiUpper(needle[k].unicode()))
            ++k;
        if (k == n) return int(i) + 1;
    }
    return 0;
}

}  // namespace

int pos(const QString& needle, const QString& haystack, int from)
{
    return posImpl(needle, haystack, from, Qt::CaseSensitive);
}

int posIgnoreCase(const QString& needle, const QString& haystack, int from)
{
    return posImpl(needle, haystack, from, Qt::CaseInsensitive);
}

int lastPos(const QString& needle, const QString& haystack)
{
    if (needle.isEmpty()) return 0;
    // lastIndexOf gives -1 when absent, so the +1 yields the 0 callers test for.
    return int(haystack.lastIndexOf(needle)) + 1;
}

QString copy(const QString& s, int index, int count)
{
    if (index < 1) index = 1;
    // mid stops at the end by itself, so copy("abc", 2, 10) gives "bc".
    if (count <= 0 || index > s.size()) return QString();
    return s.mid(index - 1, count);
}

QString copyFrom(const QString& s, int index)
{
    if (index < 1) index = 1;
    if (index > s.size()) return QString();
    return s.mid(index - 1);
}

QString deleted(const QString& s, int index, int count)
{
    // An index outside 1..length removes nothing, so the 0 of a failed search
    // leaves the text as it is.
    if (index < 1 || index > s.size() || count <= 0) return s;
    QString r = s;
    r.remove(index - 1, count);
    return r;
}

QString inserted(const QString& s, const QString& what, int index)
{
    if (index < 1) index = 1;
    // Index length+1 appends: inserted("ab", "x", 9) uses index 3 and gives "abx".
    if (index > s.size() + 1) index = int(s.size()) + 1;
    QString r = s;
    r.insert(index - 1, what);
    return r;
}

QString trim(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

void assignReusing(QString& dst, QStringView v)
{
    // Writing through data() is done only when no other QString shares the buffer, and the resize
    // stays within capacity, so no allocation happens.
    if (dst.isDetached() && dst.capacity() >= v.size()) {
        dst.resize(v.size());
        std::copy(v.begin(), v.end(), dst.data());
    } else {
        dst = v.toString();
    }
}

void clearReusing(QString& dst)
{
    if (dst.isEmpty()) return;
    // A shared buffer is replaced by an empty text rather than written to; an unshared one keeps
    // its allocation for the next assignReusing.
    if (dst.isDetached())
        dst.resize(0);
    else
        dst = QString();
}

QString trimLeft(const QString& s)
{
    qsizetype b = 0;
    while (b < s.size() && isBlank(s[b])) ++b;
    return s.mid(b);
}

QString trimRight(const QString& s)
{
    qsizetype e = s.size();
    while (e > 0 && isBlank(s[e - 1])) --e;
    return s.left(e);
}

QString upperAscii(const QString& s)
{
    QString r = s;
    for (QChar& c : r) c = QChar(asciiUpper(c.unicode()));
    return r;
}

QString lowerAscii(const QString& s)
{
    QString r = s;
    for (QChar& c : r) c = QChar(asciiLower(c.unicode()));
    return r;
}

// QChar's simple case mapping maps one code unit to one code unit; surrogate
// halves are left alone so the length never changes.
QString upperText(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (!c.isSurrogate()) c = c.toUpper();
    return r;
}

QString lowerText(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (!c.isSurrogate()) c = c.toLower();
    return r;
}

bool sameTextAscii(const QString& a, const QString& b)
{
    return a.size() == b.size() && compareTextAscii(a, b) == 0;
}

bool sameText(const QString& a, const QString& b)
{
    // upperText keeps the length, so texts of different length can never match and are rejected
    // first.
    return a.size() == b.size() && upperText(a) == upperText(b);
}

int compareTextAscii(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int ca = asciiUpper(a[i].unicode());
        const int cb = asciiUpper(b[i].unicode());
        // Compares uppercased code unit values: "a" and "A" tie, and "_" (0x5F) sorts after "Z"
        // (0x5A).
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // With a common prefix the shorter text sorts first.
    return a.size() < b.size() ? -1 : 1;
}

bool startsTextAscii(const QString& prefix, const QString& s)
{
    return prefix.size() <= s.size() && sameTextAscii(prefix, s.left(prefix.size()));
}

bool endsTextAscii(const QString& suffix, const QString& s)
{
    return suffix.size() <= s.size() && sameTextAscii(suffix, s.right(suffix.size()));
}

QString replaceText(const QString& s, const QString& from, const QString& to, ReplaceFlags flags)
{
    if (from.isEmpty()) return s;
    const Qt::CaseSensitivity cs = flags.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString r = s;
    if (flags.all) return r.replace(from, to, cs);
    const qsizetype i = r.indexOf(from, 0, cs);
    if (i >= 0) r.replace(i, from.size(), to);
    return r;
}

QStringList splitCommaText(const QString& s)
{
    // Blanks skip, a quoted item ends at its closing quote, an unquoted one
    // at a blank or comma, and a comma that ends the text adds one empty item.
    QStringList out;
    const qsizetype n = s.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < n && isBlank(s[p])) ++p;
    };
    skipBlanks();
    while (p < n) {
        QString item;
        // Inside quotes a doubled quote adds one quote and scanning goes on; a single quote closes
        // the item, and without one the item takes the rest of the text.
        if (s[p] == u'"') {
            ++p;
            while (p < n) {
                if (s[p] == u'"') {
                    if (p + 1 < n && s[p + 1] == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += s[p++];
            }
        } else {
            const qsizetype b = p;
            while (p < n && !isBlank(s[p]) && s[p] != u',') ++p;
            item = s.mid(b, p - b);
        }
        out << item;
        skipBlanks();
        // Only one comma is consumed per item, so "a,,b" gives "a", "", "b", and "a," gives "a",
        // "".
        if (p < n && s[p] == u',') {
            if (p + 1 == n) out << QString();
            ++p;
            skipBlanks();
        }
    }
    return out;
}

QStringList splitText(const QString& s, QChar sep)
{
    return s.split(sep, Qt::KeepEmptyParts);
}

QString xmlText(const QString& s)
{
    QString r;
    r.reserve(s.size() + 16);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const char16_t u = c.unicode();
        // A high surrogate is kept only with the low surrogate right after it, both appended
        // together; an unpaired half is dropped.
        if (c.isHighSurrogate()) {
            if (i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
                r.append(c);
                r.append(s.at(++i));
            }
            continue;
        }
        if (c.isLowSurrogate()) continue;
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') continue;
        if (u == 0xFFFE || u == 0xFFFF) continue;
        if (u == u'&')
            r.append(QLatin1String("&amp;"));
        else if (u == u'<')
            r.append(QLatin1String("&lt;"));
        else if (u == u'>')
            r.append(QLatin1String("&gt;"));
        else
            r.append(c);
    }
    return r;
}

QStringList splitLines(const QString& text)
{
    QStringList out;
    const qsizetype n = text.size();
    qsizetype b = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out << text.mid(b, i - b);
            // CR LF counts as one line end, so "a\r\nb" gives "a", "b"; when the text ends with a
            // line end, b equals n and no empty line is added.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            ++i;
            b = i;
        } else {
            ++i;
        }
    }
    if (b < n) out << text.mid(b);
    return out;
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

}  // namespace ledgrove::platform
