/*
 * Converts date text from statement files into a date value by trying the default date orders in
 * turn, starting from the caller's order. convert splits the plain digits-and-slashes form at
 * once, without copying. Any other text goes through a chain of replacements (time of day, time
 * zone, ordinal suffixes, day names, month names, separators) until it has three "/"-separated
 * parts, or two with a year supplied. tryOrders walks the order list with wrap-around, and
 * tryOrder maps the parts to day, month and year, checks the year window and the calendar, and may
 * record the order as confirmed. The TDateHelper members wrap this, reset their outputs and turn
 * exceptions into false; FindDate and FindDateRange look for dates inside longer text.
 */
#include "statements/text/date_conversion.h"

#include <array>
#include <optional>

#include "platform/dates.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "statements/text/match_helper.h"

namespace ledgrove {

namespace {

using platform::copy;
using platform::copyFrom;
using platform::pos;

// Quoted and comma-separated for TMatchHelper::Match; FindDate keeps its own list, which also
// holds "DIC".
const QString& monthAbbreviations()
{
    static const QString list = QStringLiteral(
        "\"JAN\",\"FEB\",\"MAR\",\"APR\",\"MAY\",\"JUN\",\"JUL\",\"AUG\",\"SEP\",\"OCT\","
        "\"NOV\",\"DEC\"");
    return list;
}

bool isMonthAbbreviation(const QString& s)
{
    return TMatchHelper::Match(TDateHelper::MonthToEnglish(s), monthAbbreviations(), true, true);
}

QString replaceFirst(const QString& s, const QString& from, const QString& to)
{
    return platform::replaceText(s, from, to, {false, false});
}

QString replaceAll(const QString& s, const QString& from, const QString& to)
{
    return platform::replaceText(s, from, to, {true, false});
}

// Lets a text of only zeros and separators, such as "00/00/00", be refused before any order is
// tried.
bool containsDigit1to9(const QString& s)
{
    for (const QChar c : s)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) return true;
    return false;
}

bool separatesRuns(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('-') ||
           c == QLatin1Char('.') || c == QLatin1Char('/');
}

// A "/" between every digit and neighbouring letter-like character.
QString splitRuns(const QString& s)
{
    // Example: "8MAR24" becomes "8/MAR/24". A separator character already at the boundary stops
    // the insertion, so "8 MAR" is left alone.
    QString out;
    out.reserve(s.size() * 2);
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (i > 0) {
            const QChar a = s.at(i - 1);
            const QChar b = s.at(i);
            const bool aDigit = platform::isDigit(a);
            const bool bDigit = platform::isDigit(b);
            if ((aDigit && !bDigit && !separatesRuns(b)) ||
                (bDigit && !aDigit && !separatesRuns(a)))
                out += QLatin1Char('/');
        }
        out += s.at(i);
    }
    return out;
}

// A part's number as strToIntDef reads it (not a number: 0); plain digits,
// the usual case, without building a text.
std::int32_t partNumber(QStringView part)
{
    // Up to nine digits keep v inside int32; an empty part returns 0 from the loop, and anything
    // longer or with a non-digit goes through strToIntDef.
    if (part.size() <= 9) {
        std::int32_t v = 0;
        bool digits = true;
        for (QChar c : part) {
            if (!platform::isDigit(c)) {
                digits = false;
                break;
            }
            v = v * 10 + (c.unicode() - u'0');
        }
        if (digits) return v;
    }
    return platform::strToIntDef(part.toString(), 0);
}

using DateParts = std::array<QStringView, 3>;

// One date order tried on the three parts.
// noSuchDay: the order read 29 February of a common year, which ends the
// search unconverted rather than letting a later order read the text anew.
std::optional<platform::DateTime> tryOrder(const QString& order, const DateParts& parts,
                                           const QString& splitText, const QString& original,
                                           bool& noSuchDay)
{
    // Example: order "d/m/y" gives dayAt 0, monthAt 1 and yearAt 2. Only the first letter of each
    // part counts, so "dd/mm/yyyy" reads the same, and an order lacking any of the three yields no
    // date.
    int dayAt = -1, monthAt = -1, yearAt = -1;
    // The order's "/"-separated parts, each known by its first letter.
    qsizetype begin = 0;
    for (int i = 0; i < int(parts.size()) && begin <= order.size(); ++i) {
        qsizetype end = order.indexOf(QLatin1Char('/'), begin);
        if (end < 0) end = order.size();
        if (end > begin) {
            const char16_t c = order.at(begin).unicode();
            if (c == u'd' || c == u'D') dayAt = i;
            if (c == u'm' || c == u'M') monthAt = i;
            if (c == u'y' || c == u'Y') yearAt = i;
        }
        begin = end + 1;
    }
    if (dayAt < 0 || monthAt < 0 || yearAt < 0) return std::nullopt;

    const QStringView dayText = platform::trimView(parts[dayAt]);
    // A day has at most two characters, so under "d/m/y" the text "2033/01/02" fails here and the
    // next order is tried.
    if (dayText.size() > 2) return std::nullopt;
    const std::int32_t day = partNumber(dayText);
    if (day < 1) return std::nullopt;

    const QStringView yearText = platform::trimView(parts[yearAt]);
    if (yearText.isEmpty()) return std::nullopt;
    const std::int32_t yearWritten = partNumber(yearText);
    const std::int64_t cy = TDateHelper::CurrentYear();
    const std::int64_t y64 = yearWritten;
    // The window moves with the current year: a written 69 passes only while 2069 is below the
    // current year plus 30, and 1800 fails because 3700 never is. Below, 30 becomes 2030 and 69
    // becomes 1969.
    const bool inWindow = y64 > 1901 || (y64 < 70 && 2000 + y64 < cy + 30) ||
                          (y64 >= 70 && y64 <= 1901 && 1900 + y64 < cy + 30);
    if (!inWindow) return std::nullopt;
    std::int64_t year = y64;
    if (year < 100) year += year < 50 ? 2000 : 1900;

    const QStringView monthText = platform::trimView(parts[monthAt]);
    if (monthText.isEmpty()) return std::nullopt;
    std::int32_t month = partNumber(monthText);
    // partNumber gives 0 for a month written as a name, which LocateMonth then looks up; a result
    // below 1 rejects this order.
    if (month == 0) month = TDateHelper::LocateMonth(monthText.toString());
    if (month < 1) return std::nullopt;

    // Checked on the values as written: a month of 65537 must not wrap
    // around into January, and 29 February of a common year is no date.
    const auto date = platform::tryEncodeDate(static_cast<int>(year), month, day);
    if (!date) {
        // Only a 29 February sets noSuchDay; any other impossible date, such as day 31 of month 4,
        // lets the next order try.
        noSuchDay = month == 2 && day == 29;
        return std::nullopt;
    }

    // The order is recorded as confirmed only when the day, 13 to 31, cannot be a month. The text
    // must also not be one plain integer, must be written with "/" or ".", and its year must be
    // negative or above 100.
    if (day >= 13 && day <= 31 && !platform::tryStrToInt(splitText) &&
        (original.contains(QLatin1Char('/')) || original.contains(QLatin1Char('.'))) &&
        (yearWritten < 0 || yearWritten > 100))
        TDateHelper::SetConfirmedDateFormat(order);
    return *date;
}

// Tries the default date orders on the parts, starting with aDateFormat;
// orderUsed is set to the index of the order that converted them.
bool tryOrders(const DateParts& parts, const QString& splitText, const QString& original,
               const QString& aDateFormat, platform::DateTime& aDate, std::int32_t& orderUsed)
{
    const QStringList& orders = TDateHelper::GetDefaultDateFormats();
    if (orders.isEmpty()) return false;
    const qsizetype start = TDateHelper::FirstDateOrderIndex(aDateFormat);
    for (qsizetype k = 0; k < orders.size(); ++k) {
        // With three orders and a start of 1, the orders are tried as 1, 2, 0.
        const qsizetype at = (start + k) % orders.size();
        bool noSuchDay = false;
        const auto d = tryOrder(orders.at(at), parts, splitText, original, noSuchDay);
        if (noSuchDay) return false;
        if (d) {
            // Converted dates carry 13:00, away from any day boundary.
            aDate = *d > 0 ? platform::dateOf(*d) + 780.0 / 1440.0 : *d;
            orderUsed = std::int32_t(at);
            return true;
        }
    }
    return false;
}

// Digits in three "/"-separated groups, the form most files write: every
// normalising step of the conversion leaves such a text as it is, so it is
// split at once. False when the text has another form.
bool splitPlainDate(const QString& s, DateParts& parts)
{
    qsizetype from = 0;
    int part = 0;
    for (qsizetype i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s.at(i) == QLatin1Char('/')) {
            if (part > 2 || i == from) return false;
            parts[part++] = QStringView(s).mid(from, i - from);
            from = i + 1;
        } else if (!platform::isDigit(s.at(i))) {
            return false;
        }
    }
    if (part != 3) return false;
    // A system date separator made of digits would still be replaced.
    for (const QString& sep : TDateHelper::GetDateSeparators()) {
        bool plainChars = true;
        for (QChar c : sep) plainChars = plainChars && (platform::isDigit(c) || c == u'/');
        if (plainChars && sep != QLatin1String("/") && s.contains(sep)) return false;
    }
    return true;
}

bool convert(const QString& s, platform::DateTime& aDate, QString aDateFormat,
             std::int32_t YearToUse, std::int32_t& orderUsed)
{
    // A YearToUse of 0 takes the helper's default year. A negative one, as FindDate passes, is
    // kept and makes a two-part date fail.
    if (YearToUse == 0) YearToUse = detail::dateHelperDefaultYear();
    if (aDateFormat.isEmpty()) aDateFormat = TDateHelper::PreferredDateFormat();

    DateParts plain;
    if (splitPlainDate(s, plain)) {
        if (!containsDigit1to9(s)) return false;
        return tryOrders(plain, s, s, aDateFormat, aDate, orderUsed);
    }

    QString t = s;
    // A time of day after the date.
    const int colon = pos(QStringLiteral(":"), t);
    // Example: in "1/2/33 10:30" the colon is at 10 and the last space before it at 7, 3 apart, so
    // t becomes "1/2/33". With no space before the colon, t becomes empty.
    if (colon > 0) {
        const int q = platform::lastPos(QStringLiteral(" "), copy(t, 1, colon - 1));
        if (colon - q <= 3) t = q > 0 ? copy(t, 1, q - 1) : QString();
    }
    t = platform::upperAscii(platform::trim(t));

    // A time zone in parentheses.
    {
        const int sp = pos(QStringLiteral(" "), t);
        const int paren = pos(QStringLiteral("("), t);
        const int utc = pos(QStringLiteral("UTC"), t);
        // Only when a space comes before "(" and "(" before "UTC" is everything from the first
        // space on dropped.
        if (sp > 0 && paren > 0 && utc > 0 && sp < paren && paren < utc) t = copy(t, 1, sp - 1);
    }

    t.remove(QLatin1Char('#'));
    t = replaceFirst(t, QStringLiteral(" - "), QStringLiteral("/"));
    t = replaceFirst(t, QStringLiteral("-"), QStringLiteral("/"));
    t = replaceFirst(t, QStringLiteral("/ "), QStringLiteral("/"));
    t = replaceFirst(t, QStringLiteral("ST"), QString());
    // "DE C" is joined into "DEC" before the first "DE " is removed, so a spaced month is not cut
    // down to "C".
    t = replaceAll(t, QStringLiteral("DE C"), QStringLiteral("DEC"));
    t = replaceFirst(t, QStringLiteral("DE "), QString());
    t = replaceFirst(t, QStringLiteral("ND"), QString());
    t = replaceFirst(t, QStringLiteral("RD"), QString());
    // The longer day forms go before their prefixes, so "THURSDAY" is removed whole instead of
    // leaving "URSDAY" once "TH" is removed.
    t = replaceFirst(t, QStringLiteral("THURSDAY"), QString());
    t = replaceFirst(t, QStringLiteral("THUR"), QString());
    t = replaceFirst(t, QStringLiteral("THU"), QString());
    t = replaceFirst(t, QStringLiteral("TH"), QString());
    // Up to two apostrophes, as written before a short year, become separators; the first form
    // also takes the space after it.
    t = replaceFirst(t, QStringLiteral("' "), QStringLiteral("/"));
    t = replaceFirst(t, QStringLiteral("'"), QStringLiteral("/"));
    t = replaceFirst(t, QStringLiteral("'"), QStringLiteral("/"));
    t.remove(QChar(0x00C2));
    t.remove(QChar(0x00A0));
    t.remove(QLatin1Char('*'));

    // "8 MAR" and the like: day and month name separated by a space.
    {
        // Example: "8 MAR" becomes "8/MAR". The number before the space must be under 32, unless
        // the rest has a space at its second character or later.
        const int sp = pos(QStringLiteral(" "), t);
        if (sp >= 2 && !t.contains(QLatin1Char('/')) && !t.contains(QLatin1Char(','))) {
            const QString rest = copyFrom(t, sp + 1);
            if (isMonthAbbreviation(rest) && (pos(QStringLiteral(" "), rest) >= 2 ||
                                              platform::strToIntDef(copy(t, 1, sp - 1), 0) < 32))
                t.replace(QLatin1Char(' '), QLatin1Char('/'));
        }
    }
    // Every other space is dropped, so from here the text holds no spaces.
    t.remove(QLatin1Char(' '));

    // A range such as "JAN1/JAN31" keeps its first date.
    {
        // Example: "DEC10/DEC20" has its "/" at 6 and the same three letters at both ends, so it
        // becomes "DEC10".
        const int p = pos(QStringLiteral("/"), t);
        if (p >= 5 && p <= 7 && copy(t, 1, 3) == copy(t, p + 1, 3) &&
            isMonthAbbreviation(copy(t, 1, 3)))
            t = copy(t, 1, p - 1);
    }

    if (!containsDigit1to9(t)) return false;
    if (t.startsWith(QLatin1String("BALANCE"))) return false;

    static const std::array<const char*, 7> fullDays{"MONDAY", "TUESDAY",  "WEDNESDAY", "THURSDAY",
                                                     "FRIDAY", "SATURDAY", "SUNDAY"};
    static const std::array<const char*, 7> shortDays{"MON", "TUE", "WED", "THU",
                                                      "FRI", "SAT", "SUN"};
    // Each full name goes before its short form, which would otherwise leave "DAY" of "MONDAY".
    for (size_t i = 0; i < fullDays.size(); ++i) {
        t = replaceFirst(t, QString::fromLatin1(fullDays[i]), QString());
        t = replaceFirst(t, QString::fromLatin1(shortDays[i]), QString());
    }

    t = TDateHelper::MonthToEnglish(platform::trim(t));
    // Digits and letters become separate parts: "15MAR24" turns into "15/MAR/24".
    t = splitRuns(t);

    {
        // A dot right after a leading month name becomes "/", so "MAR.15" turns into "MAR/15".
        const int dot = pos(QStringLiteral("."), t);
        if (dot > 0 && TDateHelper::LocateMonth(copy(t, 1, dot - 1)) > 0)
            t[dot - 1] = QLatin1Char('/');
    }
    // A dot at the third position, as in "15.03.24", turns every dot into "/".
    if (pos(QStringLiteral("."), t) == 3) t.replace(QLatin1Char('.'), QLatin1Char('/'));
    t = replaceAll(t, QStringLiteral(", "), QStringLiteral("/"));
    t = replaceAll(t, QStringLiteral(","), QStringLiteral("/"));
    for (const QString& sep : TDateHelper::GetDateSeparators())
        if (sep != QLatin1String("/")) t = replaceAll(t, sep, QStringLiteral("/"));

    // Eight digits with the year first.
    if (!t.contains(QLatin1Char('/')) && t.size() == 8 &&
        platform::strToIntDef(copy(t, 1, 4), 0) > 1900)
        t = copy(t, 1, 4) + QLatin1Char('/') + copy(t, 5, 2) + QLatin1Char('/') + copy(t, 7, 2);

    QStringList parts = platform::splitText(t, QLatin1Char('/'));
    // Two parts hold a day and a month without a year, which YearToUse supplies; a YearToUse of 0
    // or below refuses the text.
    if (parts.size() == 2) {
        if (YearToUse <= 0) return false;
        parts.append(QString::number(YearToUse));
    }
    // Any other count falls back to fixed widths of digits: six characters as 2-2-2, eight as
    // 2-2-4.
    if (parts.size() != 3) {
        if (t.size() == 6)
            parts = {copy(t, 1, 2), copy(t, 3, 2), copy(t, 5, 2)};
        else if (t.size() == 8)
            parts = {copy(t, 1, 2), copy(t, 3, 2), copy(t, 5, 4)};
        else
            return false;
    }
    // The text after the replacements feeds the plain-integer test, and the original text the
    // separator test, that decide confirmation in tryOrder.
    return tryOrders({parts.at(0), parts.at(1), parts.at(2)}, t, s, aDateFormat, aDate, orderUsed);
}

}  // namespace

bool TDateHelper::ConvertDate(const QString& s, platform::DateTime& aDate,
                              const QString& aDateFormat, std::int32_t YearToUse)
{
    std::int32_t orderUsed = -1;
    return ConvertDate(s, aDate, aDateFormat, YearToUse, orderUsed);
}

bool TDateHelper::ConvertDate(const QString& s, platform::DateTime& aDate,
                              const QString& aDateFormat, std::int32_t YearToUse,
                              std::int32_t& orderUsed)
{
    // Both outputs are reset first, so a failed or thrown conversion leaves aDate at 0.
    aDate = 0;
    orderUsed = -1;
    try {
        platform::DateTime d = 0;
        if (convert(s, d, aDateFormat, YearToUse, orderUsed)) {
            aDate = d;
            return true;
        }
    } catch (const std::exception&) {
    }
    aDate = 0;
    return false;
}

bool TDateHelper::ConvertDate(const QString& s, platform::DateTime& aDate, std::int32_t YearToUse)
{
    // The current date format is the order tried first.
    return ConvertDate(s, aDate, GetCurrentDateFormat(), YearToUse);
}

bool TDateHelper::IsDate(const QString& s, bool ignorealphas)
{
    (void)ignorealphas;  // kept for callers; ConvertDate alone decides
    platform::DateTime d = 0;
    // YearToUse 0 means the default year applies, so a text with only a day and a month is judged
    // with that year.
    return ConvertDate(s, d, 0);
}

bool TDateHelper::FindDate(const QString& s, platform::DateTime& d1)
{
    static const QString abbreviations = QStringLiteral(
        "\"JAN\",\"FEB\",\"MAR\",\"APR\",\"MAY\",\"JUN\",\"JUL\",\"AUG\",\"SEP\",\"OCT\","
        "\"NOV\",\"DEC\",\"DIC\"");
    QString t = s;
    // Example: "PAID ON 1/2/33" drops "PAID" and "ON" and converts "1/2/33"; with -1 as YearToUse,
    // a day and month without a year is refused.
    for (int sp = pos(QStringLiteral(" "), t); sp > 0; sp = pos(QStringLiteral(" "), t)) {
        const QString word = copy(t, 1, sp - 1);
        if ((!word.isEmpty() && platform::isDigit(word.at(0))) ||
            TMatchHelper::Match(word, abbreviations, false, true))
            break;
        t = copyFrom(t, sp + 1);
    }
    return ConvertDate(t, d1, -1);
}

bool TDateHelper::FindDateRange(const QString& s, platform::DateTime& d1, platform::DateTime& d2)
{
    const QString t = platform::upperAscii(s);
    d1 = 0;
    d2 = 0;
    struct Separator {
        const char* text;
        int skip;
    };
    // skip steps over the space after a word separator; "-" has none. Example: in "1/2/33 TO
    // 1/3/33", "TO" is at 8, so the left side is the first 7 characters and the right side starts
    // at 11, giving "1/3/33".
    static constexpr std::array<Separator, 5> separators{
        {{"TO", 1}, {"THROUGH", 1}, {"THRU", 1}, {"-", 0}, {"AU", 1}}};
    bool found = false;
    for (const Separator& sep : separators) {
        const QString word = QString::fromLatin1(sep.text);
        const int p = pos(word, t);
        // A separator that is absent (pos 0) or at the very start leaves nothing before it, so the
        // next one is tried.
        if (p <= 1) continue;
        FindDate(copy(t, 1, p - 1), d1);
        FindDate(copyFrom(t, p + static_cast<int>(word.size()) + sep.skip), d2);
        if (d1 > 0 || d2 > 0) {
            found = true;
            break;
        }
    }
    if (!found) return false;
    // When only one side converts, that date stands for both ends of the range.
    if (d1 == 0 && d2 > 0) d1 = d2;
    if (d2 == 0 && d1 > 0) d2 = d1;
    return true;
}

}  // namespace ledgrove
