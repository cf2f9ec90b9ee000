#include "platform/clock.h"

#include <QDateTime>
#include <ctime>

namespace ledgrove::platform {

namespace {

// Monotonic milliseconds cut to the 32 bits every caller stores; the count
// wraps after about 49.7 days, so callers subtract with unsigned arithmetic.
// The coarse clock (a few milliseconds' resolution, like any tick count) is
// read without a timer access: readers ask for it on every progress step.
std::uint32_t systemTicks()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    const std::uint64_t ms =
        std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u;
    return std::uint32_t(ms);
}

class SystemClock : public Clock {
public:
    std::uint32_t tickCount() const override { return systemTicks(); }

    DateTime now() const override
    {
        const QDateTime t = QDateTime::currentDateTime();
        const QDate d = t.date();
        const QTime tm = t.time();
        return fromYmd(d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second(),
                       tm.msec());
    }
};

const Clock* installed = nullptr;

}  // namespace

const Clock& clock()
{
    static const SystemClock system;
    return installed ? *installed : system;
}

std::uint32_t tickCount()
{
    // The clock is read straight unless a test replaced it.
    return installed ? installed->tickCount() : systemTicks();
}

DateTime now()
{
    return clock().now();
}

DateTime today()
{
    return dateOf(now());
}

ScopedClock::ScopedClock(const Clock& c) : saved_(installed)
{
    installed = &c;
}

ScopedClock::~ScopedClock()
{
    installed = saved_;
}

}  // namespace ledgrove::platform
