#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (build-fuzz) and runs each
# on its seeds for FUZZ_SECONDS seconds (default 60), FUZZ_PARALLEL at a time
# (default 4). A finding fails the run; its input is printed (path and
# base64) so it can be kept under fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
SECS=${FUZZ_SECONDS:-60}
PARALLEL=${FUZZ_PARALLEL:-4}
JOBS=${JOBS:-$(nproc)}
TARGETS=(statement_reader zip truetype language_file ini date_amount)

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLEDGROVE_FUZZ=ON \
  -DLEDGROVE_BUILD_TESTS=OFF -DLEDGROVE_BUILD_BENCH=OFF
cmake --build build-fuzz -j "$JOBS" --target fuzzers

OUT=build-fuzz/fuzz-run
rm -rf "$OUT"
mkdir -p "$OUT"
python3 fuzz/make_seeds.py "$OUT/seeds"

run_target() {
  local t=$1 dict=()
  mkdir -p "$OUT/corpus/$t" "$OUT/findings/$t"
  if [ -f "fuzz/dict/$t.dict" ]; then dict=("-dict=fuzz/dict/$t.dict"); fi
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 "build-fuzz/fuzz/fuzz_$t" \
      -max_total_time="$SECS" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$OUT/findings/$t/" "${dict[@]}" "$OUT/corpus/$t" "$OUT/seeds/$t" \
      >"$OUT/$t.log" 2>&1; then
    echo "fuzz $t: clean ($(grep -E '^#[0-9]+.*(DONE|pulse|NEW)' "$OUT/$t.log" | tail -1))"
  else
    echo "fuzz $t: FAILED" >"$OUT/$t.failed"
  fi
}
export -f run_target
export OUT SECS
printf '%s\n' "${TARGETS[@]}" | xargs -P "$PARALLEL" -I{} bash -c 'run_target {}'

status=0
for t in "${TARGETS[@]}"; do
  if [ -f "$OUT/$t.failed" ]; then
    status=1
    echo "==== fuzz target $t found a fault; its log ends:"
    tail -n 60 "$OUT/$t.log"
    for f in "$OUT/findings/$t"/*; do
      [ -f "$f" ] || continue
      echo "==== reproducer $f (keep it as fuzz/regressions/$t/<name>), base64:"
      base64 -w 76 "$f"
    done
  fi
done
exit $status
