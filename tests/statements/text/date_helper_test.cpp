/*
 * Checks how TDateHelper names and picks date orders: the default list and index lookup, the
 * preferred format taken from the system short date, quoting of separators, and the confirmed
 * format that decides whether a rescan is needed. Preferred and confirmed formats are held by the
 * helper between calls. Tests that change settings or these formats call resetDateState afterwards
 * so that later tests start from the fixture's US settings.
 */
#include "statements/text/date_helper.h"

#include "statements/model/statement_fixture.h"

namespace ledgrove {
namespace {

class DateHelperTest : public test::StatementTest {};

TEST_F(DateHelperTest, FormatByIndex)
{
    const QStringList custom{QStringLiteral("a"), QStringLiteral("b")};
    struct Case {
        int index;
        const QStringList* list;
        const char* expected;
    } cases[] = {
        {-5, nullptr, "m/d/y"}, {0, nullptr, "m/d/y"}, {1, nullptr, "d/m/y"}, {2, nullptr, "y/m/d"},
        {3, nullptr, ""},       {1, &custom, "b"},     {2, &custom, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(TDateHelper::GetDateFormatByIndex(c.index, c.list),
                  QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(TDateHelper::GetDefaultDateFormats().size(), 3);
}

TEST_F(DateHelperTest, IndexOfFormat)
{
    struct Case {
        const char* format;
        int index;
    } cases[] = {
        {"dd.MM.yyyy", 1}, {"M/d/yyyy", 0}, {"yyyy-MM-dd", 2}, {"", 0}, {"gg yyyy", -1}, {"D", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(TDateHelper::GetDateFormatIndex(QString::fromLatin1(c.format)), c.index);
    }
    EXPECT_EQ(TDateHelper::GetCurrentDateFormat(), QStringLiteral("m/d/y"));
}

TEST_F(DateHelperTest, PreferredFormatFollowsTheSystemUnlessItStartsWithTheYear)
{
    struct Case {
        const char* system;
        const char* preferred;
        const char* order;
    } cases[] = {
        {"yyyy-MM-dd", "M/D/Y", "m/d/y"},
        {"dd/MM/yyyy", "dd/MM/yyyy", "d/m/y"},
        {"M/d/yyyy", "M/d/yyyy", "m/d/y"},
        {"Yyyy/MM/dd", "M/D/Y", "m/d/y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        platform::FormatSettings fs = platform::FormatSettings::usEnglish();
        fs.shortDateFormat = QString::fromLatin1(c.system);
        platform::ScopedFormatSettings pin(fs);
        // The helper reads the pinned system format only when its state is reset.
        resetDateState();
        EXPECT_EQ(TDateHelper::PreferredDateFormat(), QString::fromLatin1(c.preferred));
        EXPECT_EQ(TDateHelper::GetCurrentDateFormat(), QString::fromLatin1(c.order));
    }
    // The pin has gone out of scope, so this reset brings back the fixture's US settings.
    resetDateState();
}

TEST_F(DateHelperTest, NormalizeAndRescan)
{
    // Every separator is quoted, and text that is already quoted is left alone.
    EXPECT_EQ(TDateHelper::NormalizeDateFormat(QStringLiteral("dd.MM.yyyy")),
              QStringLiteral("dd\".\"MM\".\"yyyy"));
    EXPECT_EQ(TDateHelper::NormalizeDateFormat(QStringLiteral("d/m/y")),
              QStringLiteral("d\"/\"m\"/\"y"));
    EXPECT_EQ(TDateHelper::NormalizeDateFormat(QStringLiteral("\"x\"D")), QStringLiteral("\"x\"D"));

    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("M/D/Y"));
    // A rescan is needed while the confirmed format is still the preset "M/D/Y", and stops being
    // needed once a real format is confirmed.
    EXPECT_TRUE(TDateHelper::RescanNeeded());
    TDateHelper::SetConfirmedDateFormat(QStringLiteral("M\"/\"d\"/\"yyyy"));
    EXPECT_FALSE(TDateHelper::RescanNeeded());

    TDateHelper::SetConfirmedDateFormat(QStringLiteral("d/m/y"));
    // Copies the confirmed format into the preferred one, and the current order follows it.
    TDateHelper::SetConfirmedAsPreferredDateFormat();
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("d/m/y"));
    EXPECT_EQ(TDateHelper::GetCurrentDateFormat(), QStringLiteral("d/m/y"));
    TDateHelper::SetPreferredDateFormat(QStringLiteral("y/m/d"));
    EXPECT_EQ(TDateHelper::GetDateFormatIndex(QString()), 2);

    // A reset restores the preset confirmed format and the preferred format from the US system
    // short date.
    resetDateState();
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("M/D/Y"));
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("M/d/yyyy"));
}

TEST_F(DateHelperTest, SeparatorsStartWithTheSystemOne)
{
    platform::ScopedFormatSettings german(test::germanSettings());
    resetDateState();
    // The German system separator "." moves to the front, and the other separators keep their
    // order.
    EXPECT_EQ(TDateHelper::GetDateSeparators(),
              (QStringList{QStringLiteral("."), QStringLiteral("/"), QStringLiteral("-"),
                           QStringLiteral("'")}));
    resetDateState();
}

}  // namespace
}  // namespace ledgrove
