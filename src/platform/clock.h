#pragma once

// Time sources, replaceable in tests.

#include "platform/dates.h"

#include <cstdint>
#include <memory>

namespace ledgrove::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since some start; 32 bits, wraps around after ~49.7 days.
    virtual std::uint32_t tickCount() const = 0;
    // Local date and time as a day count.
    virtual DateTime now() const = 0;
};

const Clock& clock();
std::uint32_t tickCount();
DateTime now();
DateTime today();

// A settable clock for tests.
class FakeClock : public Clock {
public:
    std::uint32_t tickCount() const override { return ticks; }
    DateTime now() const override { return current; }
    std::uint32_t ticks = 0;
    DateTime current = 0;
};

// Installs `c` (not owned) for the scope.
class ScopedClock {
public:
    explicit ScopedClock(const Clock& c);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    const Clock* saved_;
};

}  // namespace ledgrove::platform
