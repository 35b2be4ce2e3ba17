#!/usr/bin/env bash
# Builds the release benchmark build (no sanitizers) in build/bench and runs
# every benchmark program; each prints its ratios at the end.
# Usage: scripts/bench.sh [benchmark options, e.g. --benchmark_filter=Brush/]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh bench
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_SANITIZE=OFF -DTESSARY_BENCHMARKS=ON >/dev/null
cmake --build build/bench -j8
shopt -s nullglob
status=0
for program in build/bench/bench/bench_*; do
  [ -x "$program" ] || continue
  echo "== ${program##*/}"
  "$program" "$@" || status=1
done

# The 32-bit module's code (area "Module/"): the same timing program built in
# the Windows build (as scripts/test.sh makes it) and run under Wine, its
# times beside the native build's. Skipped when a filter leaves the area out.
filter=""
for arg in "$@"; do
  case "$arg" in --benchmark_filter=*) filter="${arg#--benchmark_filter=}" ;; esac
done
if [ -z "$filter" ] || [[ "Module/Timing" =~ $filter ]]; then
  echo "== Module/Timing: native and 32-bit under Wine"
  cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/win -j8 --target TessaryTiming
  native_times=$(build/bench/timing/TessaryTiming) || status=1
  win_times=$(
    source scripts/wine-env.sh build/win
    rc=0
    wine build/win/timing/TessaryTiming.exe || rc=$?
    wine_stop
    exit $rc
  ) || status=1
  awk 'NR == FNR { native[$1] = $2; next }
       { sub(/\r$/, "") }
       ($1 in native) && native[$1] > 0 {
         printf "Module/%s: native %.3f s, 32-bit under Wine %.3f s, ratio %.2f (target <= 1.5)\n",
                $1, native[$1], $2, $2 / native[$1]
       }' <(printf '%s\n' "$native_times") <(printf '%s\n' "$win_times")
fi
exit $status
