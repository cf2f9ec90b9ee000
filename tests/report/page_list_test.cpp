#include "report/page_list.h"

#include <gtest/gtest.h>

namespace ledgrove {
namespace {

TEST(PageList, ParsesNumbersAndRanges)
{
    struct Case {
        const char* text;
        int pages;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"1,3,5-12", 20, {1, 3, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"", 5, {}},
        {" 2 , 4 ", 5, {2, 4}},
        {"5,1,3,1", 5, {1, 3, 5}},  // ascending, no duplicates
        {"4-2", 5, {2, 3, 4}},      // reversed range
        {"3-99", 5, {3, 4, 5}},     // clipped at the last page
        {"0,6,99", 5, {}},          // nothing on the report
        {"a,2-,-3,1-b,2", 5, {2}},  // malformed entries skipped
        {"1-99999999999999999999", 3, {}},
        {"1-2000000000", 3, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParsePageNumbers(QString::fromLatin1(c.text), c.pages), c.expected);
    }
}

}  // namespace
}  // namespace ledgrove
