#pragma once

// Strict, locale-independent number conversions (never the C library's
// locale-dependent ones).

#include <QString>
#include <cstdint>
#include <optional>

namespace ledgrove::platform {

struct FormatSettings;

// Signed 32-bit integer: optional sign and decimal digits, or "$hex" /
// "0x"/"0X" hex; surrounding code units <= 0x20 are not allowed.
// Decimal values outside the 32-bit range fail; hexadecimal ones are a bit
// pattern of at most 32 bits ("$FFFFFFFF" is -1: hex spells bits, not a
// magnitude), and a sign may precede either form.
std::optional<std::int32_t> tryStrToInt(const QString& s);
std::int32_t strToIntDef(const QString& s, std::int32_t def);
std::optional<std::int64_t> tryStrToInt64(const QString& s);

// Strict text-to-float: leading/trailing blanks allowed, optional sign,
// digits with at most one `decimalSeparator`, optional exponent
// (E/e, optional sign, digits). No grouping, no inf/nan, no hex.
std::optional<double> tryStrToFloat(const QString& s, QChar decimalSeparator);
// Same with the separator of the given (or the process-wide) settings.
std::optional<double> tryStrToFloat(const QString& s, const FormatSettings& fs);
std::optional<double> tryStrToFloat(const QString& s);  // process-wide settings

// Shortest text that reads back to the same double, with `decimalSeparator`;
// no exponent for values in [1e-5, 1e15); "0" for zero (never "-0").
QString floatToStr(double value, QChar decimalSeparator);
QString floatToStr(double value);  // process-wide settings

// Fixed decimals with "." and no grouping, rounded half away from zero;
// "-0.00" never appears; nan/inf give "0" with the decimals.
QString fixedText(double value, int decimals);

// Round half away from zero to `decimals` places (for display).
double roundHalfAway(double value, int decimals);

// Checked narrowing: throws ledgrove::Error when the value does not fit.
std::int32_t checkedInt32(std::int64_t v);
std::uint32_t checkedUInt32(std::int64_t v);
std::uint16_t checkedUInt16(std::int64_t v);

}  // namespace ledgrove::platform
