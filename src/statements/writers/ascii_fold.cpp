/*
 * Folds Unicode text to 7-bit ASCII one UTF-16 unit at a time. Each unit is first limited to what
 * Windows-1252 can hold. It is then mapped to itself, a best-fit quote, dash or blank, the base
 * letter of its decomposition, or '?'.
 */
#include "statements/writers/ascii_fold.h"

namespace ledgrove {

namespace {

// The characters Windows-1252 places at 0x80..0x9F.
bool inWindows1252Upper(char16_t c)
{
    // Only the characters above 0xFF that the code page holds are listed; those below 0x100 pass
    // the range test in asciiForm.
    static constexpr char16_t extra[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017D, 0x2018,
                                         0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
                                         0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
    for (char16_t e : extra)
        if (e == c) return true;
    return false;
}

QChar asciiForm(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20) return QLatin1Char(' ');
    if (u < 0x80) return c;
    // Units 0x80..0x9F pass neither test because every listed character is above 0xFF, so they
    // become '?'. 0x7F has already been returned unchanged above.
    if (!(u >= 0xA0 && u <= 0xFF) && !inWindows1252Upper(u)) return QLatin1Char('?');
    // A few best-fit forms beyond plain decomposition.
    switch (u) {
        case 0x2018:
        case 0x2019:
        case 0x201A:
            return QLatin1Char('\'');
        case 0x201C:
        case 0x201D:
        case 0x201E:
            return QLatin1Char('"');
        case 0x2013:
        case 0x2014:
            return QLatin1Char('-');
        case 0x00A0:
            return QLatin1Char(' ');
        default:
            break;
    }
    // For example 'é' decomposes to 'e' plus a combining accent and gives 'e'. A character with no
    // decomposition, or whose first part is not printable ASCII, gives '?'.
    const QString d = c.decomposition();
    if (!d.isEmpty() && d.at(0).unicode() >= 0x20 && d.at(0).unicode() < 0x80) return d.at(0);
    return QLatin1Char('?');
}

}  // namespace

QString FoldToAscii(const QString& s)
{
    QString out = s;
    for (qsizetype i = 0; i < out.size(); ++i) out[i] = asciiForm(out.at(i));
    return out;
}

}  // namespace ledgrove
