#pragma once

#include <cstdint>

namespace ledgrove {

// How a read ended, beyond its count of transactions. A cancel is Whole:
// the user stopped it, the file is not at fault.
enum class ReadOutcome : std::uint8_t {
    Whole,
    // The text holds nothing the reader recognises as a statement file.
    NotAStatement,
    // The text ends inside a statement or one of its records; what was read
    // up to there is handed over all the same.
    EndsEarly,
};

}  // namespace ledgrove
