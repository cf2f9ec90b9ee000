#include "app/main/csv_output.h"

#include "platform/format_settings.h"

namespace ledgrove {

namespace {

bool cleanMode = false;

QChar currentSeparator()
{
    return platform::formatSettings().listSeparator;
}

}  // namespace

void SetCSVCleanMode(bool clean)
{
    cleanMode = clean;
}

bool CSVCleanMode()
{
    return cleanMode;
}

QString PrepareCSVField(const QString& s)
{
    const QChar sep = currentSeparator();
    if (cleanMode) {
        QString r = s;
        r.replace(QLatin1Char('"'), QLatin1Char('.'));
        r.replace(QLatin1Char('\r'), QLatin1Char(' '));
        r.replace(QLatin1Char('\n'), QLatin1Char(' '));
        r.replace(sep, sep == QLatin1Char('.') ? QLatin1Char(' ') : QLatin1Char('.'));
        return r;
    }
    QString r;
    r.reserve(s.size() + 2);
    bool needQuotes = false;
    bool digitsOnly = !s.isEmpty();
    for (QChar c : s) {
        const char16_t u = c.unicode();
        // Only the Latin-1 range triggers quoting, as the classic character
        // set test does.
        if (u <= 0xFF && (u == '\n' || u == '\r' || u == '"' || c == sep)) needQuotes = true;
        if (u < '0' || u > '9') digitsOnly = false;
        r.append(c);
        if (u == '"') r.append(c);
    }
    // Long digit runs (account or check numbers) would otherwise be read
    // as numbers by spreadsheet programs and lose digits.
    if (digitsOnly && s.size() > 11) needQuotes = true;
    if (needQuotes) return QLatin1Char('"') + r + QLatin1Char('"');
    return r;
}

}  // namespace ledgrove
