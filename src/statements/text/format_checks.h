#pragma once

#include <QString>

namespace ledgrove {

// Whether the number picture formatter accepts the pattern.
bool IsValidNumberFormat(const QString& pattern);
// Whether the date picture formatter accepts the pattern.
bool IsValidDateFormat(const QString& pattern);

}  // namespace ledgrove
