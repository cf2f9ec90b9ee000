/*
 * Checks small string helpers: choosing between two values, joining a list with a separator and an
 * optional per-item function, and the decimal text of the FNV-1a hash.
 */
#include "framework/util/utils_cmd.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace ledgrove {
namespace {

// Serves as the TPrepareFunction in the JoinStrings rows, so the brackets show which items the
// function was applied to.
QString bracket(const QString& s)
{
    return u'[' + s + u']';
}

TEST(UtilsCmd, IfThen)
{
    EXPECT_EQ(IfThenStr(true, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a"));
    EXPECT_EQ(IfThenStr(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
    EXPECT_EQ(IfThenInt(true, 1, -1), 1);
    EXPECT_EQ(IfThenInt(false, 1, -1), -1);
}

TEST(UtilsCmd, JoinStrings)
{
    // A null prepare function joins items as they are. Empty items still get their separators, so
    // "a", "", "c" gives "a;;c", and an empty list gives empty text whatever the function.
    struct Case {
        QStringList list;
        TPrepareFunction prepare;
        const char* expected;
    } cases[] = {
        {{}, nullptr, ""},
        {{}, bracket, ""},
        {{"a"}, nullptr, "a"},
        {{"a"}, bracket, "[a]"},
        {{"a", "", "c"}, nullptr, "a;;c"},
        {{"a", "b"}, bracket, "[a];[b]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(JoinStrings(QStringLiteral(";"), c.list, c.prepare),
                  QString::fromUtf8(c.expected));
    }
    // This call passes only two arguments, so the prepare function has a default.
    EXPECT_EQ(JoinStrings(QStringLiteral(", "), {QStringLiteral("x"), QStringLiteral("y")}),
              QStringLiteral("x, y"));
}

TEST(UtilsCmd, Fnv1aVectors)
{
    struct Case {
        const char* text;
        const char* hash;
    } cases[] = {
        {"", "2166136261"},       {"abc", "440920331"}, {"a", "3826002220"},
        {"foobar", "3214735720"}, {"ä", "429777122"},   {"Ledgrove", "2253744341"},
    };
    // The hash comes back as unsigned decimal text, not as a number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FNV1aHash(QString::fromUtf8(c.text)), QString::fromLatin1(c.hash));
    }
}

}  // namespace
}  // namespace ledgrove
