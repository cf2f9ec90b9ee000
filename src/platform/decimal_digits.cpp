#include "platform/decimal_digits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace ledgrove::platform {

namespace {

void stripTrailingZeros(DecimalDigits& d)
{
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d = DecimalDigits{};
}

// Keeps the first `keep` digits, rounding half away from zero.
DecimalDigits roundAt(const DecimalDigits& in, long keep)
{
    if (in.isZero() || keep >= long(in.digits.size())) return in;
    // Below zero the value is under a tenth of the rounding step and rounds to zero: 0.0004 ("4",
    // exponent -3) at 2 decimals gives keep -1.
    if (keep < 0) return DecimalDigits{};
    DecimalDigits out = in;
    // Only the first dropped digit decides; 5 or more rounds up whatever follows it.
    const bool up = in.digits[size_t(keep)] >= '5';
    out.digits.resize(size_t(keep));
    if (up) {
        long i = keep - 1;
        while (i >= 0 && out.digits[size_t(i)] == '9') {
            out.digits[size_t(i)] = '0';
            --i;
        }
        // The carry ran past the first digit: 9.95 ("995", exponent 1) kept to 2 digits becomes
        // "100" with exponent 2, stripped to "1", which is 10.
        if (i < 0) {
            out.digits.insert(out.digits.begin(), '1');
            out.exponent += 1;
        } else {
            out.digits[size_t(i)] += 1;
        }
    }
    const bool negative = out.negative;
    stripTrailingZeros(out);
    if (!out.isZero()) out.negative = negative;
    return out;
}

}  // namespace

DecimalDigits DecimalDigits::fromDouble(double value)
{
    DecimalDigits d;
    if (!std::isfinite(value) || value == 0) return d;
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    // "d.ddde+X", read in place: no temporary texts.
    const char* const end = res.ptr;
    const char* const e = std::find(static_cast<const char*>(buf), end, 'e');
    d.digits.reserve(size_t(e - buf));
    for (const char* c = buf; c < e; ++c)
        if (*c != '.') d.digits += *c;
    int exp10 = 0;
    const char* expText = e + 1;
    if (expText < end && *expText == '+') ++expText;
    std::from_chars(expText, end, exp10);
    // "d.ddd e X" = 0.dddd * 10^(X+1)
    d.exponent = exp10 + 1;
    d.negative = value < 0;
    stripTrailingZeros(d);
    if (!d.isZero()) d.negative = value < 0;
    return d;
}

std::optional<std::uint64_t> DecimalDigits::quickScaled(double value, int decimals)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (decimals < 0 || decimals > 9 || !std::isfinite(value)) return std::nullopt;
    // Below 2^32 the product is off the exact scaled shortest digits by less
    // than 2^-20, so a fraction 2^-16 or more away from a half rounds the
    // same way from either.
    const double scaled = std::fabs(value) * kPowers[decimals];
    if (!(scaled < 4294967296.0)) return std::nullopt;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    // Too near a half to tell which way the shortest digits round, as with 2.675 at 2 decimals;
    // the caller then takes the slow path.
    if (std::fabs(fraction - 0.5) <= 1.0 / 65536) return std::nullopt;
    return std::uint64_t(whole) + (fraction > 0.5 ? 1 : 0);
}

DecimalDigits DecimalDigits::fromDoubleRounded(double value, int decimals)
{
    const std::optional<std::uint64_t> scaled = quickScaled(value, decimals);
    if (!scaled) return fromDouble(value).roundedToDecimals(decimals);
    DecimalDigits d;
    std::uint64_t n = *scaled;
    if (n == 0) return d;
    // Trailing zeros of the integer move into the exponent: 1.5 at 2 decimals scales to 150,
    // becomes 15 with decimals 1, so digits "15", exponent 1.
    while (n % 10 == 0) {
        n /= 10;
        --decimals;
    }
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, n);
    d.digits.assign(buf, res.ptr);
    d.exponent = int(d.digits.size()) - decimals;
    d.negative = value < 0;
    return d;
}

DecimalDigits DecimalDigits::roundedToDecimals(int decimals) const
{
    // The digits to keep are those before the point plus decimals: 2.675 is "2675", exponent 1, so
    // 2 decimals keep 3 and the dropped 5 gives "268".
    return roundAt(*this, long(exponent) + decimals);
}

DecimalDigits DecimalDigits::roundedToSignificant(int count) const
{
    return roundAt(*this, count < 1 ? 1 : count);
}

std::string DecimalDigits::integerDigits() const
{
    if (isZero() || exponent <= 0) return std::string();
    std::string r = digits.substr(0, size_t(std::min<long>(exponent, long(digits.size()))));
    r.append(size_t(exponent) - r.size(), '0');
    return r;
}

std::string DecimalDigits::fractionDigits(int count) const
{
    std::string r;
    for (long i = 0; i < count; ++i) {
        const long index = long(exponent) + i;
        // Index exponent + i is the digit i places after the point; places before the first digit
        // or past the last are zeros, so 0.05 at 3 places reads indexes -1, 0, 1 as "050".
        r += (index >= 0 && index < long(digits.size())) ? digits[size_t(index)] : '0';
    }
    return r;
}

double DecimalDigits::toDouble() const
{
    if (isZero()) return 0.0;
    const std::string text = "0." + digits + "e" + std::to_string(exponent);
    double v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    // On a range error the parsed value is unusable, so overflow becomes infinity and underflow
    // zero, chosen by the exponent's sign.
    if (res.ec == std::errc::result_out_of_range) v = exponent > 0 ? HUGE_VAL : 0.0;
    return negative ? -v : v;
}

}  // namespace ledgrove::platform
