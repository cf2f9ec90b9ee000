#pragma once

// Pins what the statement model reads from the process: US English formats,
// a clock at 15 June 2017 with tick count 5000, and fresh model state.

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/format_settings.h"
#include "statements/model/parsed_account.h"
#include "statements/model/security_registry.h"
#include "statements/text/date_helper.h"

namespace ledgrove::test {

inline platform::FakeClock makeFixtureClock()
{
    platform::FakeClock c;
    c.ticks = 5000;
    c.current = platform::fromYmd(2017, 6, 15, 10, 30);
    return c;
}

class StatementTest : public ::testing::Test {
protected:
    explicit StatementTest(
        const platform::FormatSettings& fs = platform::FormatSettings::usEnglish())
        : clock_(makeFixtureClock()), clockScope_(clock_), settings_(fs)
    {
        resetAll();
    }
    ~StatementTest() override { resetAll(); }

    static void resetAll()
    {
        resetParsedAccounts();
        resetSecurityRegistry();
        resetDateState();
    }

    platform::FakeClock clock_;
    platform::ScopedClock clockScope_;
    platform::ScopedFormatSettings settings_;
};

inline platform::FormatSettings germanSettings()
{
    return platform::FormatSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany));
}

}  // namespace ledgrove::test
