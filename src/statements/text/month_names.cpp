/*
 * Turns month names from other languages into English and finds a month number in a text.
 * MonthToEnglish applies the replacement tables in a fixed order, then the guarded German
 * "Januar"/"Februar" steps, then the German table. LocateMonth trims and upper-cases that result
 * and checks it as a prefix of each month's English short and full names and the system's month
 * names. HasMonth reports whether LocateMonth found a month from 1 to 12.
 */
#include <array>

#include "platform/format_settings.h"
#include "platform/text.h"
#include "statements/text/date_helper.h"

namespace ledgrove {

namespace {

struct Replacement {
    const char16_t* from;
    const char16_t* to;
};

// Month names of other languages; the order matters (a full name goes before
// its short form, "juin" twice catches a second occurrence).
constexpr std::array<Replacement, 51> kMonthReplacements{{
    {u"Januarie", u"January"},
    {u"Februarie", u"February"},
    {u"Maart", u"March"},
    {u"Mei", u"May"},
    {u"Junie", u"June"},
    {u"Julie", u"July"},
    {u"Augustus", u"August"},
    {u"Desember", u"December"},
    {u"janeiro", u"January"},
    {u"fevereiro", u"February"},
    {u"mar\u00e7o", u"March"},
    {u"abril", u"April"},
    {u"maio", u"May"},
    {u"junho", u"June"},
    {u"julho", u"July"},
    {u"agosto", u"August"},
    {u"setembro", u"September"},
    {u"outubro", u"October"},
    {u"novembro", u"November"},
    {u"dezembro", u"December"},
    {u"enero", u"January"},
    {u"febrero", u"February"},
    {u"marzo", u"March"},
    {u"abril", u"April"},
    {u"mayo", u"May"},
    {u"junio", u"June"},
    {u"julio", u"July"},
    {u"agosto", u"August"},
    {u"septiembre", u"September"},
    {u"octubre", u"October"},
    {u"noviembre", u"November"},
    {u"diciembre", u"December"},
    {u"janvier", u"January"},
    {u"f\u00e9vrier", u"February"},
    {u"mars", u"March"},
    {u"avril", u"April"},
    {u"mai", u"May"},
    {u"juin", u"June"},
    {u"juillet", u"July"},
    {u"ao\u00fbt", u"August"},
    {u"septembre", u"September"},
    {u"octobre", u"October"},
    {u"novembre", u"November"},
    {u"d\u00e9cembre", u"December"},
    {u"f\u00e9v", u"Feb"},
    {u"avr", u"Apr"},
    {u"ao\u00fb", u"Aug"},
    {u"d\u00e9c", u"Dec"},
    {u"dic", u"Dec"},
    {u"juin", u"Jun"},
    {u"juil", u"Jul"},
}};

constexpr std::array<Replacement, 6> kGermanReplacements{{
    {u"M\u00e4rz", u"March"},
    {u"MYE", u"May"},
    {u"Juni", u"June"},
    {u"Juli", u"July"},
    {u"Oktober", u"October"},
    {u"Dezember", u"December"},
}};

const char* const kEnglishMonths[12] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};

QString replaceFirstIgnoringCase(const QString& s, const char16_t* from, const char16_t* to)
{
    return platform::replaceText(s, QString::fromUtf16(from), QString::fromUtf16(to),
                                 {false, true});
}

}  // namespace

QString TDateHelper::MonthToEnglish(const QString& s)
{
    // Every name replaced has three letters at least; most date texts hold
    // digits only, and reading a QIF file converts one on every record.
    int letters = 0;
    // Counting stops at three letters; a digit-only text such as "05/12" is returned unchanged
    // without any replacement pass.
    for (const QChar c : s)
        if (c.isLetter() && ++letters == 3) break;
    if (letters < 3) return s;

    QString t = s;
    // Each entry replaces one occurrence, so order decides the result: "décembre" becomes
    // "December" before "déc" could turn it into "Decembre".
    for (const Replacement& r : kMonthReplacements) t = replaceFirstIgnoringCase(t, r.from, r.to);
    // The English names begin with these; replacing inside them would add a "y".
    if (!platform::upperText(t).contains(QLatin1String("JANUARY")))
        t = replaceFirstIgnoringCase(t, u"Januar", u"January");
    if (!platform::upperText(t).contains(QLatin1String("FEBRUARY")))
        t = replaceFirstIgnoringCase(t, u"Februar", u"February");
    // Runs after the Spanish names are already English; if "Juni" ran first, "junio" would become
    // "Juneo".
    for (const Replacement& r : kGermanReplacements) t = replaceFirstIgnoringCase(t, r.from, r.to);
    return t;
}

std::int32_t TDateHelper::LocateMonth(const QString& s)
{
    const QString t = platform::trim(platform::upperAscii(MonthToEnglish(s)));
    // Fewer than three characters after trimming give 0, so "Ma" cannot select a month.
    if (t.size() < 3) return 0;
    const platform::FormatSettings& fs = platform::formatSettings();
    for (int n = 1; n <= 12; ++n) {
        const QString full = QString::fromLatin1(kEnglishMonths[n - 1]);
        QStringList names{platform::upperAscii(full.left(3)), platform::upperAscii(full)};
        // System names are added only when the list reaches month n, so a short or empty list adds
        // none.
        if (fs.shortMonthNames.size() >= n)
            names.append(platform::upperAscii(fs.shortMonthNames.at(n - 1)));
        if (fs.longMonthNames.size() >= n)
            names.append(platform::upperAscii(fs.longMonthNames.at(n - 1)));
        // The text must be a prefix of a name: "SEP" and "SEPTEMBER" give 9, while "SEPT 5"
        // matches only if some system name starts with it. The first month with a match wins.
        for (const QString& name : std::as_const(names))
            if (name.startsWith(t)) return n;
    }
    return 0;
}

bool TDateHelper::HasMonth(const QString& s)
{
    const std::int32_t m = LocateMonth(s);
    return m >= 1 && m <= 12;
}

}  // namespace ledgrove
