#pragma once

#include <QString>

#include "statements/text/tag_value.h"

namespace ledgrove {

// Splits one QIF line into its code and value. The code is the first
// character, or the first two when the first is "K"; for "!" and "M" lines a
// ":" further splits the value into SubTag and Value.
void SplitQIFLine(const QString& line, TagValue& tv);

}  // namespace ledgrove
