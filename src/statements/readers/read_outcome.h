#pragma once

#include <cstdint>

namespace ledgrove {

// How a read ended, beyond its count of transactions. A cancel is Whole:
// the user stopped it, the file is not at fault.
enum class ReadOutcome : std::uint8_t {
    Whole,
    // The text holds nothing the reader recognises as a statement file.
    NotAStatement,
    // The text ends before the document does (an OFX file before its root's
    // end tag); the records read up to there are handed over all the same.
    EndsEarly,
};

}  // namespace ledgrove
