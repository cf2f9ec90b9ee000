/*
 * Tests a picture pattern by formatting sample values; any std::exception thrown counts as a
 * rejection.
 */
#include "statements/text/format_checks.h"

#include <exception>

#include "platform/clock.h"
#include "platform/picture_format.h"

namespace ledgrove {

bool IsValidNumberFormat(const QString& pattern)
{
    try {
        // A positive, a negative and a zero value are each tried, so a pattern that fails on any
        // one of them is refused.
        platform::formatFloat(pattern, 1234.5678);
        platform::formatFloat(pattern, -1234.5678);
        platform::formatFloat(pattern, 0);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool IsValidDateFormat(const QString& pattern)
{
    try {
        platform::formatDateTime(pattern, platform::now());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace ledgrove
