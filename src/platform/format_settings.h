#pragma once

// The process-wide number and date formats, taken from the system locale.

#include <QLocale>
#include <QString>
#include <QStringList>

namespace ledgrove::platform {

struct FormatSettings {
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QChar listSeparator = QLatin1Char(',');
    // Picture of the short date in the formatter's letters, e.g. "M/d/yyyy".
    // Always with a four-digit year. A "/" in it stands for dateSeparator
    // (so German is "dd/MM/yyyy" with dateSeparator "."), as in every
    // date picture.
    QString shortDateFormat = QStringLiteral("M/d/yyyy");
    QString longTimeFormat = QStringLiteral("h:mm:ss AMPM");
    QString timeAMString = QStringLiteral("AM");  // what "ampm" writes
    QString timePMString = QStringLiteral("PM");
    QStringList shortMonthNames;  // 12 nominative names, January first
    QStringList longMonthNames;
    QStringList shortDayNames;  // 7 names, Sunday first
    QStringList longDayNames;

    // US English data (what the C/POSIX locale gets).
    static FormatSettings usEnglish();
    // From a Qt locale, with the corrections: two-digit years become four,
    // C/POSIX gives usEnglish(), list separator ";" when the decimal
    // separator is ",", else ",".
    static FormatSettings fromLocale(const QLocale& locale);
};

// The process-wide settings (built from QLocale::system() on first use).
const FormatSettings& formatSettings();
void setFormatSettings(const FormatSettings& fs);
void resetFormatSettings();  // back to the system locale

// Pins the process-wide settings for a scope (tests).
class ScopedFormatSettings {
public:
    explicit ScopedFormatSettings(const FormatSettings& fs);
    ~ScopedFormatSettings();
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    FormatSettings saved_;
};

}  // namespace ledgrove::platform
