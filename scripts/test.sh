#!/usr/bin/env bash
# Installs dependencies, builds and runs every test: a plain pass, the whole
# tree built with clang (warnings fail it) and tested, a pass under
# AddressSanitizer/UndefinedBehaviorSanitizer, then a minute of fuzzing per
# input format (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
JOBS=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$JOBS"
(cd build && ctest --output-on-failure -j "$JOBS")
# Same binaries under a German locale: nothing may depend on the machine's locale.
(cd build && LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 ctest --output-on-failure -j "$JOBS")

# Every target, tests and benchmarks included, with clang: it rejects code GCC lets pass.
cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-clang -j "$JOBS"
(cd build-clang && ctest --output-on-failure -j "$JOBS")

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLEDGROVE_SANITIZE=ON -DLEDGROVE_BUILD_BENCH=OFF
cmake --build build-asan -j "$JOBS"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$JOBS")

JOBS="$JOBS" bash scripts/fuzz.sh
