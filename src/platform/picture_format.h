#pragma once

// The one picture formatter for numbers and dates. A pattern the formatter
// cannot honour raises ledgrove::Error; the format-validity tests rely on it.

#include <QString>

#include "platform/dates.h"
#include "platform/format_settings.h"

namespace ledgrove::platform {

// Patterns that raise: a quoted literal without its closing quote, more than
// three sections, a second decimal point in a section, and "E+"/"E-" not
// followed by one to four "0"s; for dates, an unterminated quoted literal
// and a value outside 0001-01-01..9999-12-31.
//
// Number pictures: up to three ";"-separated sections (positive; negative;
// zero). In a section: "0" digit, "#" optional digit, "." decimal point (the
// settings' separator is written), "," anywhere before the point turns on
// thousands grouping, "E+"/"E-"/"e+"/"e-" scientific, text in '...' or "..."
// and every other character literal. Rounds half away from zero; a value
// that rounds to zero is written without a minus sign. An empty negative
// section means: use the positive section with a leading "-". An empty
// pattern writes the general form (floatToStr).
QString formatFloat(const QString& pattern, double value, const FormatSettings& fs);
QString formatFloat(const QString& pattern, double value);
// The same into `text`, whose storage is kept: for writers that format
// value after value.
void formatFloatInto(QString& text, const QString& pattern, double value, const FormatSettings& fs);

// Date pictures (letters case-insensitive unless noted): d dd ddd dddd ddddd
// (short date) m mm mmm mmmm (minutes after h/hh), yy yyyy, h hh, n nn, s ss,
// z zzz, am/pm ampm a/p, "/" the date separator, ":" the time separator,
// 'literal' "literal", c (short date + long time when a time is present).
// Every other character is literal.
QString formatDateTime(const QString& pattern, DateTime value, const FormatSettings& fs);
QString formatDateTime(const QString& pattern, DateTime value);

// "%<width>.<decimals>n": thousands-grouped fixed number with the settings'
// separators, e.g. formatNumber(1234.5, 2) -> "1,234.50".
QString formatNumber(double value, int decimals, const FormatSettings& fs);
QString formatNumber(double value, int decimals);

// A printf-style number format of the report engine: "%[-][width][.prec]X"
// with X = "n" (grouped, 2 decimals by default), "f" (fixed, 2 by default)
// or "d" (whole number, rounded; prec = minimum digits). Width pads with
// blanks on the left ("-": on the right). Anything else raises
// ledgrove::Error.
QString formatNumberSpec(const QString& spec, double value, const FormatSettings& fs);
QString formatNumberSpec(const QString& spec, double value);

}  // namespace ledgrove::platform
