#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (build-fuzz) and runs each
# on its seeds for FUZZ_SECONDS seconds (default 60), FUZZ_PARALLEL at a time
# (default: all of them when two cores are left over, else nproc - 2). A finding fails the run; its input is printed (path and
# base64) so it can be kept under fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
SECS=${FUZZ_SECONDS:-60}
JOBS=${JOBS:-$(nproc)}
TARGETS=(statement_reader zip truetype language_file ini date_amount)
PARALLEL=${FUZZ_PARALLEL:-$(( $(nproc) - 2 < ${#TARGETS[@]} ? $(nproc) - 2 : ${#TARGETS[@]} ))}
(( PARALLEL >= 1 )) || PARALLEL=1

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
      echo "==== reproducer $f, $(stat -c %s "$f") bytes (keep it as fuzz/regressions/$t/<name>)"
      # A large one (a font) goes out compressed: base64 -d | gunzip.
      if [ "$(stat -c %s "$f")" -le 16384 ]; then
        echo "base64:"
        base64 -w 76 "$f"
      else
        echo "gzip, then base64:"
        gzip -9c "$f" | base64 -w 76
      fi
    done
  fi
done
exit $status
