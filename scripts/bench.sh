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
exit $status
