#!/usr/bin/env bash
# Builds every fuzz target with clang and libFuzzer and runs each for a
# bounded time, one after the other; a target that fails to build or finds a
# crash fails the script.
# Usage: scripts/fuzz.sh [seconds each, default 60] [jobs, default 1] [target...]
# Installs clang when missing; builds in build/fuzz. Each target starts from
# the seeds fuzz_seeds writes from the program's own files (build/fuzz/seeds)
# and the committed ones in tests/fuzz/corpus; new inputs that find new paths
# go to build/fuzz/corpus, the committed seeds stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${2:-1}"
shift $(( $# < 2 ? $# : 2 ))
build_jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"

bash scripts/setup.sh fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer -g"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined,float-cast-overflow" \
  -DTESSARY_SANITIZE=OFF -DTESSARY_FUZZ=ON >/dev/null
cmake --build build/fuzz --target fuzz_all -j"$build_jobs"

if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets < build/fuzz/fuzz-targets.txt; fi
rm -rf build/fuzz/seeds
./build/fuzz/bin/fuzz_seeds build/fuzz/seeds samples build/fuzz/gen

cd build/fuzz
status=0
for t in "${targets[@]}"; do
  [ -n "$t" ] || continue
  case "$t" in
    preferences) max_len=32768 ;;  # room for a few thousand colour records
    image_file) max_len=16384 ;;
    *) max_len=4096 ;;
  esac
  mkdir -p "corpus/$t" "seeds/$t"
  dirs=("corpus/$t" "seeds/$t")
  if [ -d "../../tests/fuzz/corpus/$t" ]; then dirs+=("../../tests/fuzz/corpus/$t"); fi
  args=(-max_len="$max_len" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$PWD/crash-$t-")
  if [ "$jobs" -gt 1 ]; then args+=(-fork="$jobs"); fi
  echo "== fuzz_$t for ${seconds}s"
  if ! "./bin/fuzz_$t" "${args[@]}" "${dirs[@]}" > "fuzz-$t.log" 2>&1; then
    tail -n 60 "fuzz-$t.log"
    echo "fuzz_$t failed: see build/fuzz/fuzz-$t.log and build/fuzz/crash-$t-*"
    status=1
  else
    grep -E "stat::number_of_executed_units|Done" "fuzz-$t.log" | tail -n 2 || true
  fi
done
exit $status
