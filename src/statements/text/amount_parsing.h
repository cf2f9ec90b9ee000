#pragma once

// Amounts as statement files write them: currency codes and signs, debit and
// credit markers, parentheses, and dots, commas or spaces as separators.

#include <QString>

namespace ledgrove {

// True and the value on success; false and 0 on failure. Never throws.
// keepText skips stripping non-numeric characters at the start and end.
bool TryStrToAmount(const QString& s, double& value, bool keepText = false);
// The value, or 0 when the text is no amount.
double StrToAmount(const QString& s);

}  // namespace ledgrove
