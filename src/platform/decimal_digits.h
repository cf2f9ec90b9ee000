#pragma once

// Decimal digits of a double, for formatting that must round in decimal:
// the shortest text that reads back to the same double is rounded, so 2.675
// rounds to 2.68 as a reader of the number expects.

#include <cstdint>
#include <optional>
#include <string>

namespace ledgrove::platform {

struct DecimalDigits {
    bool negative = false;
    // Significant digits without leading or trailing zeros; empty for zero.
    std::string digits;
    // value = 0.<digits> * 10^exponent
    int exponent = 0;

    bool isZero() const { return digits.empty(); }

    // Shortest round-trip digits of a finite value.
    static DecimalDigits fromDouble(double value);

    // Rounds half away from zero to `decimals` places after the point.
    DecimalDigits roundedToDecimals(int decimals) const;
    // fromDouble(value).roundedToDecimals(decimals), without finding the
    // shortest digits when the value is not close to a half at that place.
    static DecimalDigits fromDoubleRounded(double value, int decimals);
    // The same rounded |value| as a whole number of 10^-decimals, when it
    // can be had that way (0 <= decimals <= 9).
    static std::optional<std::uint64_t> quickScaled(double value, int decimals);
    // Rounds half away from zero to `count` significant digits (count >= 1).
    DecimalDigits roundedToSignificant(int count) const;

    // Digits before the point ("" for values below 1).
    std::string integerDigits() const;
    // Exactly `count` digits after the point (padded with zeros).
    std::string fractionDigits(int count) const;

    double toDouble() const;
};

}  // namespace ledgrove::platform
