#pragma once

// The common end of a benchmark's main(): messages are recorded rather than
// shown, then the benchmarks named on the command line run.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/ui_services.h"

namespace ledgrove::bench {

inline int runBenchmarks(int& argc, char** argv)
{
    platform::setUiServices(std::make_unique<platform::RecordingUiServices>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace ledgrove::bench
