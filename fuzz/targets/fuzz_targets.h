#pragma once

// Fuzz targets: one plain function per input the program reads from outside.
// Each takes the raw bytes, runs the public entry point and aborts when a
// result breaks a cheap invariant. The libFuzzer drivers and the regression
// test call the same functions.

#include <cstddef>
#include <cstdint>

namespace ledgrove::fuzz {

// The first byte picks the file-name extension family, the second the QIF
// date order and a progress step to cancel at; the rest is the file.
int fuzzStatementReader(const std::uint8_t* data, std::size_t size);
// A ZIP archive, read entry by entry in memory and given to the update
// extraction as a file.
int fuzzZip(const std::uint8_t* data, std::size_t size);
// A TrueType font or collection file: loaded, packed, and the packed font
// read back.
int fuzzTrueType(const std::uint8_t* data, std::size_t size);
// A language file.
int fuzzLanguageFile(const std::uint8_t* data, std::size_t size);
// A settings file up to the first NUL byte, then NUL-separated changes:
// an operation byte, then section, key and value separated by 0x01.
int fuzzIni(const std::uint8_t* data, std::size_t size);
// The first byte picks the date order, the year rule, the keep-text flag and
// the decimal separator; the rest (UTF-8) is the date and amount text.
int fuzzDateAmount(const std::uint8_t* data, std::size_t size);

struct FuzzTarget {
    const char* name;
    int (*run)(const std::uint8_t*, std::size_t);
};

inline constexpr FuzzTarget kFuzzTargets[] = {
    {"statement_reader", fuzzStatementReader}, {"zip", fuzzZip},
    {"truetype", fuzzTrueType},                {"language_file", fuzzLanguageFile},
    {"ini", fuzzIni},                          {"date_amount", fuzzDateAmount},
};

}  // namespace ledgrove::fuzz
