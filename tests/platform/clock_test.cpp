/*
 * Tests the tick counter and the date clock, with FakeClock pinned by ScopedClock to control what
 * tickCount, now and today return.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QThread>

namespace ledgrove::platform {
namespace {

TEST(Clock, SystemTickCountAdvances)
{
    const std::uint32_t a = tickCount();
    QThread::msleep(20);
    const std::uint32_t b = tickCount();
    // Unsigned subtraction is how callers measure, across a wrap too.
    const std::uint32_t elapsed = b - a;
    EXPECT_GE(elapsed, 15u);
    EXPECT_LT(elapsed, 10000u);
}

TEST(Clock, WrappingDifference)
{
    FakeClock fake;
    // Start 0x100 below the wrap. After wrapping to 0x100, unsigned subtraction gives 0x100 +
    // 0x100 = 0x200 ticks.
    fake.ticks = 0xFFFFFF00u;
    ScopedClock pin(fake);
    const std::uint32_t start = tickCount();
    fake.ticks = 0x00000100u;
    EXPECT_EQ(tickCount() - start, 0x200u);
}

TEST(Clock, NowAndToday)
{
    const QDate qtToday = QDate::currentDate();
    const DateParts d = decodeDate(today());
    // Around midnight the two reads may straddle days.
    const QDate ours(d.year, d.month, d.day);
    EXPECT_LE(std::abs(ours.daysTo(qtToday)), 1);
    // today() carries no time part, so taking its date changes nothing, and now() is never earlier
    // than it.
    EXPECT_EQ(today(), dateOf(today()));
    EXPECT_GE(now(), today());

    FakeClock fake;
    fake.current = fromYmd(2024, 2, 29, 18, 30);
    {
        ScopedClock pin(fake);
        EXPECT_EQ(now(), fake.current);
        EXPECT_EQ(today(), encodeDate(2024, 2, 29));
        // While pinned, clock() is the fake itself; once pin leaves scope, a different clock is
        // back.
        EXPECT_EQ(&clock(), &fake);
    }
    EXPECT_NE(&clock(), &fake);
}

}  // namespace
}  // namespace ledgrove::platform
