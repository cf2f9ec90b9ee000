// Random and mutated texts through the conversions that read untrusted file
// content: nothing may crash, and a failed conversion always yields 0.

#include <cmath>
#include <random>

#include "statements/model/statement_fixture.h"
#include "statements/text/amount_parsing.h"
#include "statements/text/date_conversion.h"

namespace ledgrove {
namespace {

// Feeds 6000 texts, half purely random and half mutated seeds, through date conversion, date-range
// search, payee cleaning, month location and amount parsing. A fixed-seed generator makes every
// run draw the same texts, and SCOPED_TRACE names the failing one. Outputs are checked for finite
// values, a nonzero date on success and an upper bound on amounts. Digits appear three times in
// the alphabet, so they are drawn more often than other characters.
const char16_t kAlphabet[] =
    u"0123456789012345678901234567890/-.,' :()#*$+ \u00a0\u00c2\u0096\u20ac\u00e4\u00e9"
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\u00fb\u00e7\U0001F600";

const char* const kSeeds[] = {
    "12/25/2017",   "25.12.2017",
    "8-Mar-2017",   "Mar 8, 2017",
    "20170308",     "1,234.56",
    "(123.45)",     "123.45 CR",
    "1 234,56",     "JAN 1 - JAN 31, 2017",
    "10:30 1/2/17", "Tuesday 25 December 2017 10:30",
    "$1,234",       "123.45OD",
};

class Fuzzer {
public:
    // The length runs from 0 to 24 with both ends included, so an empty text is one of the
    // possible draws.
    QString randomText()
    {
        const int len = std::uniform_int_distribution<int>(0, 24)(rng_);
        QString s;
        for (int i = 0; i < len; ++i) s += randomChar();
        return s;
    }

    // Applies one to four edits, each at a random position: insert, delete or replace one
    // character, or cut the text at that position. On an empty text the position is 0, delete and
    // replace do nothing and insert still grows it.
    QString mutate(QString s)
    {
        const int edits = std::uniform_int_distribution<int>(1, 4)(rng_);
        for (int e = 0; e < edits; ++e) {
            const int at = s.isEmpty() ? 0
                                       : std::uniform_int_distribution<int>(
                                             0, static_cast<int>(s.size()) - 1)(rng_);
            switch (std::uniform_int_distribution<int>(0, 3)(rng_)) {
                case 0:
                    s.insert(at, randomChar());
                    break;
                case 1:
                    if (!s.isEmpty()) s.remove(at, 1);
                    break;
                case 2:
                    if (!s.isEmpty()) s.replace(at, 1, randomChar());
                    break;
                default:
                    s = s.left(at);
                    break;
            }
        }
        return s;
    }

private:
    QString randomChar()
    {
        // The character outside the basic plane takes two code units, so an index can pick just
        // one half of it.
        const QString alphabet = QString::fromUtf16(kAlphabet);
        const int i =
            std::uniform_int_distribution<int>(0, static_cast<int>(alphabet.size()) - 1)(rng_);
        return QString(alphabet.at(i));  // may be half of a surrogate pair: fine
    }

    std::mt19937 rng_{20170615};
};

class RobustnessTest : public test::StatementTest {};

TEST_F(RobustnessTest, RandomAndMutatedTexts)
{
    Fuzzer fuzz;
    const QString orders[] = {QStringLiteral("m/d/y"), QStringLiteral("d/m/y"),
                              QStringLiteral("y/m/d"), QString()};
    int converted = 0;
    for (int i = 0; i < 6000; ++i) {
        // Odd rounds take a random text, even rounds mutate a seed; (i / 2) % 14 cycles through
        // the seeds, so round 30 uses seed 1.
        const QString text =
            i % 2 ? fuzz.randomText()
                  : fuzz.mutate(QString::fromLatin1(kSeeds[(i / 2) % std::size(kSeeds)]));
        SCOPED_TRACE(text.toStdString());

        // The -1 start shows whether a failed call really wrote 0 instead of leaving the value
        // alone.
        platform::DateTime d = -1;
        // Round 5 uses "d/m/y" and 5 % 3 - 1 = 1; every fourth round passes a null order.
        const bool ok = TDateHelper::ConvertDate(text, d, orders[i % 4], i % 3 - 1);
        if (ok) {
            ++converted;
            EXPECT_NE(d, 0);
            EXPECT_TRUE(std::isfinite(d));
        } else {
            EXPECT_EQ(d, 0);
        }
        platform::DateTime d1 = -1, d2 = -1;
        // Only a failed range search has a fixed output to check.
        if (!TDateHelper::FindDateRange(text, d1, d2)) {
            EXPECT_EQ(d1, 0);
            EXPECT_EQ(d2, 0);
        }
        (void)CleanPayee(text);
        (void)TDateHelper::LocateMonth(text);

        double v = -1;
        if (TryStrToAmount(text, v)) {
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_LE(v, 999999999999.99);
        } else {
            EXPECT_EQ(v, 0);
        }
    }
    // The seeds keep part of the mutations readable as dates.
    EXPECT_GT(converted, 100);
}

}  // namespace
}  // namespace ledgrove
