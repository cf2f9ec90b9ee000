/*
 * Exercises the string helpers in platform/text.h, which count positions from 1 and return 0 for
 * "not found". Searches, copy, delete and insert clamp out-of-range indexes. Trimming removes only
 * control characters and space, and assignment that reuses storage leaves shared copies untouched.
 * The tests also cover ASCII-only versus full case mapping, replacement driven by an option pair,
 * and splitting at commas, at a character and at line breaks. Table cases run under SCOPED_TRACE
 * so that a failure names its input.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace ledgrove::platform {
namespace {

TEST(Text, Pos)
{
    // Each case gives a 1-based start `from`, and an expected 0 means no match. A start of 0
    // behaves as 1, so "b" in "abcb" is found at 2. A start past the end (5 in a four-character
    // text) finds nothing, and an empty needle never matches.
    struct Case {
        const char* needle;
        const char* haystack;
        int from;
        int expected;
    } cases[] = {
        {"b", "abcb", 1, 2}, {"b", "abcb", 3, 4},   {"b", "abcb", 5, 0},
        {"", "abc", 1, 0},   {"x", "abc", 1, 0},    {"abc", "abc", 1, 1},
        {"b", "abcb", 0, 2}, {"abcd", "abc", 1, 0}, {"b", "", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.needle) + " in " + c.haystack);
        EXPECT_EQ(pos(QString::fromUtf8(c.needle), QString::fromUtf8(c.haystack), c.from),
                  c.expected);
    }
    // The search starts at position 3, so it skips the "bc" at 2 and finds the one at 4, matching
    // "BC" without regard to case.
    EXPECT_EQ(posIgnoreCase(QStringLiteral("BC"), QStringLiteral("abcbc"), 3), 4);
    EXPECT_EQ(posIgnoreCase(QStringLiteral(""), QStringLiteral("abc")), 0);
    // lastPos reports the 1-based start of the final match, 4 for the second "b". An empty or
    // absent needle gives 0.
    EXPECT_EQ(lastPos(QStringLiteral("b"), QStringLiteral("abcb")), 4);
    EXPECT_EQ(lastPos(QStringLiteral(""), QStringLiteral("abcb")), 0);
    EXPECT_EQ(lastPos(QStringLiteral("z"), QStringLiteral("abcb")), 0);
}

TEST(Text, CopyDeleteInsert)
{
    const QString s = QStringLiteral("abcdef");
    // copy takes `count` characters from the 1-based `index`, clamped to the text. Index -5 starts
    // at 1, so {-5, 2} gives "ab", and a count running past the end stops at "def". An index past
    // the end (7 in six characters) or a count of zero or less gives an empty result.
    struct Case {
        int index;
        int count;
        const char* expected;
    } cases[] = {
        {1, 3, "abc"}, {0, 3, "abc"}, {-5, 2, "ab"}, {4, 100, "def"},
        {7, 1, ""},    {3, -1, ""},   {3, 0, ""},    {6, 1, "f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(copy(s, c.index, c.count), QString::fromUtf8(c.expected));
    }
    // copyFrom keeps everything from the index on. Index 0 behaves as 1 and returns the whole
    // text, and an index past the end gives an empty text.
    EXPECT_EQ(copyFrom(s, 3), QStringLiteral("cdef"));
    EXPECT_EQ(copyFrom(s, 0), s);
    EXPECT_EQ(copyFrom(s, 9), QString());
    // deleted removes `count` characters starting at the 1-based index. A count past the end cuts
    // to the end, so (5, 10) leaves "abcd". Index 0 or an index beyond the end leaves the text
    // unchanged.
    EXPECT_EQ(deleted(s, 2, 2), QStringLiteral("adef"));
    EXPECT_EQ(deleted(s, 5, 10), QStringLiteral("abcd"));
    EXPECT_EQ(deleted(s, 0, 2), s);
    EXPECT_EQ(deleted(s, 7, 1), s);
    // inserted puts the piece before the 1-based position, so 3 lands after "ab". Position 0
    // inserts at the front and 99 appends.
    EXPECT_EQ(inserted(s, QStringLiteral("XY"), 3), QStringLiteral("abXYcdef"));
    EXPECT_EQ(inserted(s, QStringLiteral("X"), 0), QStringLiteral("Xabcdef"));
    EXPECT_EQ(inserted(s, QStringLiteral("X"), 99), QStringLiteral("abcdefX"));
}

TEST(Text, TrimOnlyControlAndSpace)
{
    // U+00A0 lies above the space character, so it is not trimmed: a leading no-break space
    // survives while the trailing blank goes.
    const QString nbsp = QString(QChar(0xA0));
    EXPECT_EQ(trim(QStringLiteral(" \t\r\n ab c \x01")), QStringLiteral("ab c"));
    EXPECT_EQ(trim(nbsp + QStringLiteral("a ")), nbsp + QStringLiteral("a"));
    EXPECT_EQ(trimLeft(QStringLiteral("  a  ")), QStringLiteral("a  "));
    EXPECT_EQ(trimRight(QStringLiteral("  a  ")), QStringLiteral("  a"));
    // A text of blanks alone trims to an empty text.
    EXPECT_EQ(trim(QStringLiteral("   ")), QString());
    // trimView applies the same rule to a UTF-16 view, stripping the blanks, the line breaks and
    // the trailing U+0001.
    EXPECT_EQ(trimView(u" \t\r\n ab c \x01"), u"ab c");
    EXPECT_TRUE(trimView(u"   ").isEmpty());
}

// Reusing a text's storage must never write into a copy someone kept.
TEST(Text, AssignReusingLeavesKeptCopiesAlone)
{
    QString slot = QStringLiteral("first value");
    // detach gives slot storage of its own, so that kept, copied next, shares it. The first
    // assignReusing therefore meets shared storage and must leave kept's value alone.
    slot.detach();
    const QString kept = slot;
    assignReusing(slot, u"second");
    EXPECT_EQ(kept, QStringLiteral("first value"));
    EXPECT_EQ(slot, QStringLiteral("second"));
    assignReusing(slot, u"third");  // now unshared: filled in place
    EXPECT_EQ(slot, QStringLiteral("third"));
    // A value longer than the current storage must still be assigned in full.
    assignReusing(slot, u"a much longer value than the storage holds");
    EXPECT_EQ(slot, QStringLiteral("a much longer value than the storage holds"));

    // clearReusing likewise leaves a copy that shares the storage intact, and a second clear of an
    // already empty text still leaves it empty.
    const QString kept2 = slot;
    clearReusing(slot);
    EXPECT_TRUE(slot.isEmpty());
    EXPECT_EQ(kept2, QStringLiteral("a much longer value than the storage holds"));
    clearReusing(slot);
    EXPECT_TRUE(slot.isEmpty());
    // A QStringLiteral refers to static read-only data, so assignReusing must give the variable
    // new storage rather than write into it.
    QString literal = QStringLiteral("static");
    assignReusing(literal, u"x");
    EXPECT_EQ(literal, QStringLiteral("x"));
}

TEST(Text, CaseMapping)
{
    // The ASCII mappers change only a to z and A to Z, leaving ä, é and Ä as they are. The Text
    // mappers map every letter but keep ß as a single character, so its length stays 1.
    EXPECT_EQ(upperAscii(QStringLiteral("abzäé1")), QStringLiteral("ABZäé1"));
    EXPECT_EQ(lowerAscii(QStringLiteral("ABZÄ")), QStringLiteral("abzÄ"));
    EXPECT_EQ(upperText(QStringLiteral("straße äö")), QStringLiteral("STRAßE ÄÖ"));
    EXPECT_EQ(lowerText(QStringLiteral("ÄÖ ABC")), QStringLiteral("äö abc"));
    EXPECT_EQ(upperText(QStringLiteral("ß")).size(), 1);
    // sameTextAscii folds only ASCII case, so ä and Ä differ, while sameText folds them to equal.
    EXPECT_TRUE(sameTextAscii(QStringLiteral("Main"), QStringLiteral("mAIN")));
    EXPECT_FALSE(sameTextAscii(QStringLiteral("ä"), QStringLiteral("Ä")));
    EXPECT_TRUE(sameText(QStringLiteral("ä"), QStringLiteral("Ä")));
    // compareTextAscii orders texts ignoring ASCII case. "abc" comes before "ABD", a longer text
    // with the same start comes after, and texts equal but for case give 0.
    EXPECT_LT(compareTextAscii(QStringLiteral("abc"), QStringLiteral("ABD")), 0);
    EXPECT_GT(compareTextAscii(QStringLiteral("abcd"), QStringLiteral("ABC")), 0);
    EXPECT_EQ(compareTextAscii(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
    // The prefix or suffix comes first and the text second, and a prefix longer than the text
    // never matches.
    EXPECT_TRUE(startsTextAscii(QStringLiteral("MAI"), QStringLiteral("main_x")));
    EXPECT_FALSE(startsTextAscii(QStringLiteral("main_xyz"), QStringLiteral("main")));
    EXPECT_TRUE(endsTextAscii(QStringLiteral(".QIF"), QStringLiteral("a.qif")));
}

TEST(Text, Replace)
{
    // In these cases the default replaces only the first case-sensitive match. The first flag of
    // the option pair replaces every match and the second ignores case, so {false, true} replaces
    // only the first "B". An empty pattern leaves the text unchanged.
    const QString s = QStringLiteral("a-B-b-a");
    EXPECT_EQ(replaceText(s, QStringLiteral("b"), QStringLiteral("x")), QStringLiteral("a-B-x-a"));
    EXPECT_EQ(replaceText(s, QStringLiteral("b"), QStringLiteral("x"), {true, true}),
              QStringLiteral("a-x-x-a"));
    EXPECT_EQ(replaceText(s, QStringLiteral("b"), QStringLiteral("x"), {false, true}),
              QStringLiteral("a-x-b-a"));
    EXPECT_EQ(replaceText(s, QStringLiteral("-"), QString(), {false, false}),
              QStringLiteral("aB-b-a"));
    EXPECT_EQ(replaceText(s, QString(), QStringLiteral("x")), s);
}

TEST(Text, SplitCommaText)
{
    // splitCommaText splits at commas and blanks outside quotes and trims around items. It keeps
    // empty items between commas or after a final comma, and turns a doubled quote inside quotes
    // into one. An unclosed quoted item runs to the end, and an empty input gives no items.
    struct Case {
        const char* in;
        QStringList expected;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"\"a b\",c", {"a b", "c"}},
        {" a , b ", {"a", "b"}},
        {"a b", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"", {}},
        {"\"BILL PAYMENT\",\"DEBIT PURCHASE\"", {"BILL PAYMENT", "DEBIT PURCHASE"}},
        {"\"open", {"open"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(splitCommaText(QString::fromUtf8(c.in)), c.expected);
    }
}

TEST(Text, SplitTextAndLines)
{
    // splitText splits at the given character alone and never trims. It keeps empty pieces,
    // including one after a trailing separator, so "a;;b;" gives four items.
    EXPECT_EQ(splitText(QStringLiteral("a;;b;"), u';'), QStringList({"a", "", "b", ""}));
    EXPECT_EQ(splitText(QStringLiteral(" a "), u';'), QStringList({" a "}));
    // splitLines accepts CRLF, LF and CR alike, and a final line break adds no empty line. So
    // "a\n\n" gives "a" and one empty line, and "\r\n" gives a single empty line.
    struct Case {
        const char* in;
        QStringList expected;
    } cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"", {}},
        {"\r\n", {""}},
        {"x", {"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(splitLines(QString::fromUtf8(c.in)), c.expected);
    }
}

TEST(Text, CharacterClasses)
{
    // isDigit accepts only the ASCII digits 0 to 9 and rejects other Unicode digits. isAsciiLetter
    // rejects letters outside ASCII such as ä.
    EXPECT_TRUE(isDigit(u'0'));
    EXPECT_TRUE(isDigit(u'9'));
    EXPECT_FALSE(isDigit(QChar(0x0663)));  // Arabic-Indic three
    EXPECT_TRUE(isAsciiLetter(u'Z'));
    EXPECT_FALSE(isAsciiLetter(QChar(0xE4)));
}

TEST(Text, XmlTextEscapesMarkupAndDropsWhatXmlCannotHold)
{
    // xmlText escapes &, < and > but leaves quotes, tab, LF and CR as they are. It drops other
    // control characters, U+FFFE, U+FFFF and unpaired surrogates, while a properly paired
    // surrogate survives. The last case has a high surrogate followed by "b" and a lone low
    // surrogate at the end, both dropped.
    const struct {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"Tom & Jerry <b>", u"Tom &amp; Jerry &lt;b&gt;"},
        {u"tab\tLF\nCR\r\"q\"", u"tab\tLF\nCR\r\"q\""},
        {u"a\u0001b\u001Fc", u"abc"},
        {u"a\uFFFE\uFFFFx", u"ax"},  // not first: a leading U+FFFE reads as a swapped BOM
        {u"\U0001F600", u"\U0001F600"},
        {std::u16string(u"a") + char16_t(0xD800) + u"b" + char16_t(0xDC00), u"ab"},
    };
    for (const auto& c : cases) {
        const QString in = QString::fromStdU16String(c.in);
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(xmlText(in), QString::fromStdU16String(c.out));
    }
}

}  // namespace
}  // namespace ledgrove::platform
