/*
 * Tests for the format settings built from Qt locales and for the scoped override of the current
 * settings. fromLocale turns a locale into separators, date and time pictures and names of months
 * and days. ScopedFormatSettings replaces the current settings for the length of its scope and
 * restores the earlier ones when it ends, even when scopes are nested.
 */
#include "platform/format_settings.h"

#include <gtest/gtest.h>

#include "platform/dates.h"
#include "support/qt_printers.h"

namespace ledgrove::platform {
namespace {

TEST(FormatSettings, UsEnglishAndCLocale)
{
    // The built-in US English settings and the C locale must give the same separators, pictures
    // and names.
    for (const FormatSettings& fs :
         {FormatSettings::usEnglish(), FormatSettings::fromLocale(QLocale::c())}) {
        EXPECT_EQ(fs.decimalSeparator, u'.');
        EXPECT_EQ(fs.thousandSeparator, u',');
        EXPECT_EQ(fs.dateSeparator, u'/');
        EXPECT_EQ(fs.listSeparator, u',');
        EXPECT_EQ(fs.shortDateFormat, QStringLiteral("M/d/yyyy"));
        ASSERT_EQ(fs.longMonthNames.size(), 12);
        EXPECT_EQ(fs.longMonthNames[0], QStringLiteral("January"));
        EXPECT_EQ(fs.shortMonthNames[11], QStringLiteral("Dec"));
        // Day names start with Sunday, at index 0.
        ASSERT_EQ(fs.longDayNames.size(), 7);
        EXPECT_EQ(fs.longDayNames[0], QStringLiteral("Sunday"));
        EXPECT_EQ(fs.shortDayNames[6], QStringLiteral("Sat"));
    }
}

TEST(FormatSettings, GermanLocale)
{
    const FormatSettings de = FormatSettings::fromLocale(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(de.decimalSeparator, u',');
    EXPECT_EQ(de.thousandSeparator, u'.');
    EXPECT_EQ(de.dateSeparator, u'.');
    EXPECT_EQ(de.listSeparator, u';');
    // The '/' in the picture stands for the date separator, which for German is '.'.
    EXPECT_EQ(de.shortDateFormat, QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(de.longMonthNames.value(2), QStringLiteral("März"));
    EXPECT_EQ(de.longDayNames.value(0), QStringLiteral("Sonntag"));
}

// A locale picture with a two-digit year is widened to "yyyy", as en_GB shows. en_US also keeps
// its AM/PM marker in the long time picture.
TEST(FormatSettings, TwoDigitYearsBecomeFour)
{
    const FormatSettings us = FormatSettings::fromLocale(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(us.shortDateFormat, QStringLiteral("M/d/yyyy"));
    EXPECT_TRUE(us.longTimeFormat.contains(QStringLiteral("AMPM")));
    const FormatSettings gb = FormatSettings::fromLocale(QLocale(QStringLiteral("en_GB")));
    EXPECT_EQ(gb.shortDateFormat, QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(gb.listSeparator, u',');
}

TEST(FormatSettings, ArabicLocalesLoseTheDirectionMarksOfTheirDatePicture)
{
    // Their short date picture carries right-to-left marks around "/".
    for (const char* name : {"ar_SA", "ar_EG", "ar_DZ", "ar_MA"}) {
        SCOPED_TRACE(name);
        const FormatSettings ar = FormatSettings::fromLocale(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(ar.shortDateFormat, QStringLiteral("d/M/yyyy"));
        EXPECT_EQ(ar.dateSeparator, u'/');
        EXPECT_EQ(dateToStr(encodeDate(2024, 1, 2), ar), QStringLiteral("2/1/2024"));
        for (QChar mark : {QChar(0x200E), QChar(0x200F), QChar(0x061C)})
            EXPECT_FALSE(ar.longTimeFormat.contains(mark));
    }
}

TEST(FormatSettings, ScopedOverrideRestores)
{
    const FormatSettings before = formatSettings();
    FormatSettings custom = FormatSettings::usEnglish();
    custom.decimalSeparator = u'#';
    {
        ScopedFormatSettings pin(custom);
        EXPECT_EQ(formatSettings().decimalSeparator, u'#');
        {
            // An inner scope overrides the outer one, and when the inner scope ends the outer
            // custom '#' separator comes back.
            ScopedFormatSettings inner(FormatSettings::usEnglish());
            EXPECT_EQ(formatSettings().decimalSeparator, u'.');
        }
        EXPECT_EQ(formatSettings().decimalSeparator, u'#');
    }
    // After the last scope ends, the settings that were current before the test are back in force.
    EXPECT_EQ(formatSettings().decimalSeparator, before.decimalSeparator);
    EXPECT_EQ(formatSettings().shortDateFormat, before.shortDateFormat);
}

}  // namespace
}  // namespace ledgrove::platform
