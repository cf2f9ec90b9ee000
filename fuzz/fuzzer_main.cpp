// libFuzzer driver; FUZZ_ENTRY names the target function (see fuzz_targets.h).

#include "targets/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return ledgrove::fuzz::FUZZ_ENTRY(data, size);
}
