#pragma once

// Text primitives the statement code relies on: 1-based positions, 0 = not
// found, clamped copies, and trimming of code units <= U+0020 only.
// Positions and lengths count UTF-16 code units.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace ledgrove::platform {

// 1-based position of the first `needle` in `haystack`; 0 when not found or
// when `needle` is empty. `from` (1-based) starts the search further on.
int pos(const QString& needle, const QString& haystack, int from = 1);
// Same, ignoring ASCII letter case.
int posIgnoreCase(const QString& needle, const QString& haystack, int from = 1);
// 1-based position of the last `needle`; 0 when absent.
int lastPos(const QString& needle, const QString& haystack);

// `count` code units from 1-based `index`, clamped to the text: an index
// below 1 counts as 1, a count past the end stops at the end, a negative
// count gives the empty text.
QString copy(const QString& s, int index, int count);
// Everything from 1-based `index` to the end (clamped like copy).
QString copyFrom(const QString& s, int index);
// Removes `count` code units at 1-based `index`; the count is clamped to the
// end, and an index outside 1..length removes nothing (so the 0 of a failed
// search changes nothing).
QString deleted(const QString& s, int index, int count);
// Inserts `what` before 1-based `index` (clamped to 1..length+1).
QString inserted(const QString& s, const QString& what, int index);

// Trim leading/trailing code units whose value is <= 0x20.
QString trim(const QString& s);
QString trimLeft(const QString& s);
QString trimRight(const QString& s);
// The same trim as a view, without copying; inline, as readers trim every
// line with it.
inline QStringView trimView(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= 0x20) ++b;
    while (e > b && s[e - 1].unicode() <= 0x20) --e;
    return s.sliced(b, e - b);
}

// Stores v in dst, reusing dst's storage when nothing else shares it and it
// is large enough, so that a text filled anew for every record of a file
// allocates only when a copy of it was kept. clearReusing empties it alike.
void assignReusing(QString& dst, QStringView v);
void clearReusing(QString& dst);

// a-z -> A-Z only; every other code unit unchanged (length never changes).
QString upperAscii(const QString& s);
QString lowerAscii(const QString& s);
// Per-character case mapping by the locale's rules, one code unit for one
// (a character whose mapping would change the length is left unchanged).
QString upperText(const QString& s);
QString lowerText(const QString& s);

bool sameTextAscii(const QString& a, const QString& b);    // ASCII case-insensitive
bool sameText(const QString& a, const QString& b);         // per-character case-insensitive
int compareTextAscii(const QString& a, const QString& b);  // <0, 0, >0
bool startsTextAscii(const QString& prefix, const QString& s);
bool endsTextAscii(const QString& suffix, const QString& s);

struct ReplaceFlags {
    bool all = true;
    bool ignoreCase = false;
};
// Replaces the first (or every) occurrence of `from` by `to`; an empty
// `from` changes nothing. Ignore-case compares per character.
QString replaceText(const QString& s, const QString& from, const QString& to,
                    ReplaceFlags flags = {});

// Comma-separated list, items may be enclosed in double quotes (a doubled
// quote inside stands for one quote); unquoted items are trimmed; spaces
// and control characters outside quotes also separate items.
QStringList splitCommaText(const QString& s);
// Splits at every `sep` keeping empty items (never trims).
QStringList splitText(const QString& s, QChar sep);

// Lines of a text: ends at CR LF, LF or a lone CR; a final line end does
// not add an empty line.
QStringList splitLines(const QString& text);

// Text for XML element content: "&", "<" and ">" escaped, characters XML
// 1.0 cannot hold (controls other than tab, LF and CR, lone surrogates,
// U+FFFE and U+FFFF) dropped.
QString xmlText(const QString& s);

// ASCII 0-9; inline, as number and date reading call it per character.
inline bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}
bool isAsciiLetter(QChar c);

}  // namespace ledgrove::platform
