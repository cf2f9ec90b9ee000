/*
 * Table-driven checks of the updater's pure helpers: parsing the published version file, ordering
 * version strings, turning a byte count into a whole percent, and deciding which update addresses
 * may be fetched. Each row carries its own label through SCOPED_TRACE, so a failure names the row.
 * The address test toggles the shared updaterSystem() seam and resets it around every row and at
 * the end, so later tests start from defaults.
 */
#include "framework/update/update_protocol.h"

#include <gtest/gtest.h>

#include "framework/update/update_system.h"

namespace ledgrove {
namespace {

TEST(VersionFile, NamesMatchWholeAndIgnoringCaseValuesStayAsTheyAre)
{
    // Each row gives the raw bytes as served and the two fields expected after parsing; an empty
    // expectation means the name was absent or did not match.
    struct Case {
        const char* what;
        QByteArray bytes;
        QString version;
        QString description;
    };
    // The rows pin these rules. A name matches only when the whole text before the first '='
    // equals it, ignoring letter case, so "version = 3.0" has the name "version " and matches
    // nothing. The value is everything after that first '=', blanks and later '=' included. CR, LF
    // and CRLF all end lines, the first matching line wins, and bytes that are not valid UTF-8 are
    // read as Windows-1252.
    const Case cases[] = {
        {"plain lines", "version=3.1\r\ndescription=Faster reading\r\n", "3.1", "Faster reading"},
        {"other letter case", "Version=3.0\nDESCRIPTION=x", "3.0", "x"},
        {"blanks round the = make another name", "version = 3.0\n", "", ""},
        {"value keeps its blanks and further =", "description= a=b \n", "", " a=b "},
        {"first matching line wins", "version=1\nversion=2\n", "1", ""},
        {"lone CR ends lines", "version=4\rdescription=d\r", "4", "d"},
        {"missing names are empty", "other=1\n\n=x\n", "", ""},
        {"empty answer", "", "", ""},
        {"Windows-1252 when not UTF-8", "description=Caf\xe9\n", "", QStringLiteral("Caf\u00e9")},
        {"UTF-8", "description=Caf\xc3\xa9\n", "", QStringLiteral("Caf\u00e9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VersionFile f = ParseVersionFile(c.bytes);
        EXPECT_EQ(f.version, c.version);
        EXPECT_EQ(f.description, c.description);
    }
}

TEST(VersionOrder, ComparesCodeUnitsWithoutReadingNumbers)
{
    struct Case {
        const char* published;
        const char* installed;
        bool newer;
    };
    // Versions are compared by code unit, not by number. "2.10" against "2.9" stops at '1', which
    // is below '9', so it is not newer. "2.1-beta" extends "2.1" and so counts as newer. "a"
    // (0x61) beats "B" (0x42) because case is not folded, and an empty published string is never
    // newer.
    const Case cases[] = {
        {"2.0.1", "2.0.1", false},  {"2.10", "2.9", false},    {"3.0", "2.9.9", true},
        {"2.1", "2.1-beta", false}, {"2.1-beta", "2.1", true}, {"", "", false},
        {"", "3.0.0.2", false},     {"a", "B", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.published) + " vs " + c.installed);
        EXPECT_EQ(
            IsNewerVersion(QString::fromLatin1(c.published), QString::fromLatin1(c.installed)),
            c.newer);
    }
}

TEST(DownloadProgress, RoundsHalvesToEvenAndFallsBackToAHundred)
{
    struct Case {
        std::int64_t count;
        std::int32_t declared;
        int percent;
    };
    // The percent is count * 100 / declared, rounded half to even: 505 of 1000 is 50.5, giving 50;
    // 515 is 51.5, giving 52; 5 of 200 is 2.5, giving 2; 15 of 200 is 7.5, giving 8. A declared
    // size of zero or below, or a count past it, reads as 100. In the last row, count * 100
    // exceeds the 32-bit range, so it holds only if the product is formed wider.
    const Case cases[] = {
        {505, 1000, 50},
        {515, 1000, 52},
        {0, 1000, 0},
        {1000, 1000, 100},
        {1, 3, 33},
        {2, 3, 67},
        {5, 200, 2},
        {15, 200, 8},
        {123, -1, 100},
        {0, -1, 100},
        {1001, 1000, 100},
        {0, 0, 100},
        {3000000000LL, 2147483647, 100},
        {2147483647LL, 2147483647, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " of " << c.declared);
        EXPECT_EQ(DownloadProgress(c.count, c.declared), c.percent);
    }
}

TEST(UpdateAddresses, OnlyHttpsUnlessTheTestSeamAllowsLoopbackHttp)
{
    struct Case {
        const char* url;
        bool plain;   // allowed without the seam
        bool seamed;  // allowed with it
    };
    const Case cases[] = {
        {"https://updates.example.com/ledgrove.inf?version=3", true, true},
        {"http://updates.example.com/ledgrove.inf", false, false},
        {"http://127.0.0.1:8080/ledgrove.inf", false, true},
        {"http://localhost:8080/ledgrove.inf", false, false},
        {"http://127.0.0.2/ledgrove.inf", false, false},
        {"ftp://127.0.0.1/ledgrove.zip", false, false},
        {"file:///tmp/ledgrove.zip", false, false},
        {"https:///nohost", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Resetting first keeps the seam set in the previous row from leaking into this row's
        // plain check.
        resetUpdaterSystem();
        EXPECT_EQ(IsUpdateAddressAllowed(QString::fromLatin1(c.url)), c.plain);
        updaterSystem().allowLoopbackHttp = true;
        EXPECT_EQ(IsUpdateAddressAllowed(QString::fromLatin1(c.url)), c.seamed);
    }
    resetUpdaterSystem();
}

}  // namespace
}  // namespace ledgrove
