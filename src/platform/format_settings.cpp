#include "platform/format_settings.h"

#include <optional>

namespace ledgrove::platform {

namespace {

std::optional<FormatSettings>& current()
{
    static std::optional<FormatSettings> settings;
    return settings;
}

QChar firstUnit(const QString& s, QChar fallback)
{
    return s.isEmpty() ? fallback : s.front();
}

bool isFormatLetter(QChar c)
{
    return c.isLetter();
}

// Direction marks (some locales put them around the date separator) are
// invisible in a right-to-left line but are literals to the formatter: they
// would reorder a date shown in a left-to-right list or written to a file.
QString withoutDirectionMarks(QString picture)
{
    picture.remove(QChar(0x200E));  // left-to-right mark
    picture.remove(QChar(0x200F));  // right-to-left mark
    picture.remove(QChar(0x061C));  // Arabic letter mark
    return picture;
}

// The first separator between the fields of a date or time picture, skipping
// quoted text, blanks and invisible direction marks.
QChar pictureSeparator(const QString& fmt, QChar fallback)
{
    bool quoted = false;
    for (QChar c : fmt) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted || isFormatLetter(c) || c.isSpace() || c.category() == QChar::Other_Format)
            continue;
        return c;
    }
    return fallback;
}

// Rewrites a Qt picture outside its quoted literals: `step` appends what
// stands for the letter at i (and may move i past a run); quotes are kept.
template <typename Step>
QString rewritePicture(const QString& qtFmt, Step step)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < qtFmt.size(); ++i) {
        const QChar c = qtFmt[i];
        if (c == u'\'') quoted = !quoted;
        if (quoted || c == u'\'')
            out += c;
        else
            step(out, i);
    }
    return out;
}

// Qt's short date picture in our letters: the separator becomes "/" (the
// date-separator placeholder) and a two-digit year becomes four digits.
QString convertDatePicture(const QString& qtFmt, QChar separator)
{
    return rewritePicture(qtFmt, [&](QString& out, qsizetype& i) {
        const QChar c = qtFmt[i];
        if (c == u'y') {
            while (i + 1 < qtFmt.size() && qtFmt[i + 1] == u'y') ++i;
            out += QStringLiteral("yyyy");
            return;
        }
        out += (c == separator) ? QChar(u'/') : c;
    });
}

// Qt's long time picture without the time zone, with "AP" as "AMPM".
QString convertTimePicture(const QString& qtFmt)
{
    QString out = rewritePicture(qtFmt, [&](QString& o, qsizetype& i) {
        const QChar c = qtFmt[i];
        if (c == u't') return;
        if (c == u'A' || c == u'a') {
            if (i + 1 < qtFmt.size() && (qtFmt[i + 1] == u'P' || qtFmt[i + 1] == u'p')) ++i;
            o += QStringLiteral("AMPM");
            return;
        }
        o += c;
    });
    out.remove(QStringLiteral("()"));
    return out.trimmed();
}

// Long names, or their first three letters as the short ones.
template <size_t N>
QStringList englishNames(const char* const (&names)[N], bool longNames)
{
    QStringList out;
    for (const char* n : names) {
        const QString s = QString::fromLatin1(n);
        out << (longNames ? s : s.left(3));
    }
    return out;
}

const char* const kEnglishMonths[12] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
const char* const kEnglishDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

}  // namespace

FormatSettings FormatSettings::usEnglish()
{
    FormatSettings fs;
    fs.shortMonthNames = englishNames(kEnglishMonths, false);
    fs.longMonthNames = englishNames(kEnglishMonths, true);
    fs.shortDayNames = englishNames(kEnglishDays, false);
    fs.longDayNames = englishNames(kEnglishDays, true);
    return fs;
}

FormatSettings FormatSettings::fromLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C) return usEnglish();
    FormatSettings fs;
    fs.decimalSeparator = firstUnit(locale.decimalPoint(), QLatin1Char('.'));
    fs.thousandSeparator = firstUnit(locale.groupSeparator(), QLatin1Char(','));
    const QString qtDate = withoutDirectionMarks(locale.dateFormat(QLocale::ShortFormat));
    fs.dateSeparator = pictureSeparator(qtDate, QLatin1Char('/'));
    fs.shortDateFormat = convertDatePicture(qtDate, fs.dateSeparator);
    const QString qtTime = withoutDirectionMarks(locale.timeFormat(QLocale::LongFormat));
    fs.timeSeparator = pictureSeparator(qtTime, QLatin1Char(':'));
    fs.longTimeFormat = convertTimePicture(qtTime);
    fs.timeAMString = locale.amText();
    fs.timePMString = locale.pmText();
    fs.listSeparator = fs.decimalSeparator == u',' ? QLatin1Char(';') : QLatin1Char(',');
    for (int m = 1; m <= 12; ++m) {
        fs.shortMonthNames << locale.standaloneMonthName(m, QLocale::ShortFormat);
        fs.longMonthNames << locale.standaloneMonthName(m, QLocale::LongFormat);
    }
    // Qt counts Monday as 1 and Sunday as 7; ours start with Sunday.
    for (int i = 0; i < 7; ++i) {
        const int qtDay = i == 0 ? 7 : i;
        fs.shortDayNames << locale.standaloneDayName(qtDay, QLocale::ShortFormat);
        fs.longDayNames << locale.standaloneDayName(qtDay, QLocale::LongFormat);
    }
    return fs;
}

const FormatSettings& formatSettings()
{
    auto& s = current();
    if (!s) s = FormatSettings::fromLocale(QLocale::system());
    return *s;
}

void setFormatSettings(const FormatSettings& fs)
{
    current() = fs;
}

void resetFormatSettings()
{
    current().reset();
}

ScopedFormatSettings::ScopedFormatSettings(const FormatSettings& fs) : saved_(formatSettings())
{
    setFormatSettings(fs);
}

ScopedFormatSettings::~ScopedFormatSettings()
{
    setFormatSettings(saved_);
}

}  // namespace ledgrove::platform
