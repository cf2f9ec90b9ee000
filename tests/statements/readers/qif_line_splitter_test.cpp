/*
 * Checks SplitQIFLine against a table of lines and the tag, sub-tag, value and full value each
 * should give. The cases cover blank trimming and "!" headers with and without a colon. They show
 * that M splits a sub-tag at the colon while P does not, that K takes a second letter, and that
 * quotes are stripped. A lower-case tag letter is kept as written.
 */
#include "statements/readers/qif_line_splitter.h"

#include <gtest/gtest.h>

namespace ledgrove::test {
namespace {

TEST(SplitQIFLine, Cases)
{
    struct Case {
        const char* line;
        const char* tag;
        const char* subTag;
        const char* value;
        const char* fullValue;
    };
    const Case cases[] = {
        {"D12/31/2016", "D", "", "12/31/2016", "12/31/2016"},
        {"  T-1,234.56 \t", "T", "", "-1,234.56", "-1,234.56"},
        {"!Type:Bank", "!", "Type", "Bank", "Type:Bank"},
        {"!Type : Oth A ", "!", "Type", "Oth A", "Type : Oth A"},
        {"!Account", "!", "", "Account", "Account"},
        {"MNote: more", "M", "Note", "more", "Note: more"},
        {"PNote: more", "P", "", "Note: more", "Note: more"},
        {"KC", "KC", "", "", ""},
        {"KDx", "KD", "", "x", "x"},
        {"^", "^", "", "", ""},
        {"\"PShop\"", "P", "", "Shop", "Shop"},
        {"\"PShop", "P", "", "Shop", "Shop"},
        {"\"", "\"", "", "", ""},
        {"\"\"", "", "", "", ""},
        {"", "", "", "", ""},
        {"   ", "", "", "", ""},
        {"pshop", "p", "", "shop", "shop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Every field starts as "stale", so a field the splitter left untouched fails below; the
        // empty and blank lines, for example, must clear all four.
        TagValue tv{"stale", "stale", "stale", "stale"};
        SplitQIFLine(QString::fromUtf8(c.line), tv);
        EXPECT_EQ(tv.Tag, QString::fromUtf8(c.tag));
        EXPECT_EQ(tv.SubTag, QString::fromUtf8(c.subTag));
        EXPECT_EQ(tv.Value, QString::fromUtf8(c.value));
        EXPECT_EQ(tv.FullValue, QString::fromUtf8(c.fullValue));
    }
}

}  // namespace
}  // namespace ledgrove::test
