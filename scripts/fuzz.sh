#!/usr/bin/env bash
# Fuzzes the preferences file engine with libFuzzer for a bounded time.
# Usage: scripts/fuzz.sh [seconds, default 60] [jobs, default 1]
# Installs clang when missing; builds in build/fuzz; new inputs that find new
# paths go to build/fuzz/corpus, the committed seeds stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${2:-1}"

bash scripts/setup.sh fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DTESSARY_SANITIZE=OFF -DTESSARY_FUZZ=ON >/dev/null
cmake --build build/fuzz --target fuzz_preferences

mkdir -p build/fuzz/corpus
cd build/fuzz
args=(-max_len=4096 -max_total_time="$seconds" -print_final_stats=1)
if [ "$jobs" -gt 1 ]; then args+=(-fork="$jobs"); fi
./bin/fuzz_preferences "${args[@]}" corpus ../../tests/fuzz/corpus/preferences
