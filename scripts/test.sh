#!/usr/bin/env bash
# Builds both configurations and runs every test: the native build (portable
# code under AddressSanitizer and UBSan) and the Windows build under Wine;
# then builds every fuzz target with clang and runs each for a short while.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh"
jobs=$(nproc)

echo "== include check"
# Every include points down the layers (README, Layout); the check's own table first.
python3 "$root/scripts/check-includes-test.py"
python3 "$root/scripts/check-includes.py" "$root"

echo "== native build and tests"
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/native -j"$jobs"
(cd build/native && ctest --output-on-failure -j"$jobs")

echo "== Windows build"
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/win -j"$jobs"
"$root/scripts/check-module.sh" build/win/bin/Tessary.8bf
"$root/scripts/check-module.sh" build/win/bin/TessaryMenu.plix.dll DoInitialize DoInitMenuPopup DoCommand

echo "== Windows tests under Wine"
source "$root/scripts/wine-env.sh" build/win
status=0
# One at a time: the tests move the real pointer and watch the real boxes.
(cd build/win && ctest --output-on-failure -j1) || status=$?
wine_stop

# Every fuzz target is built and run briefly, so that one that stops
# building or finds a crash fails here; the long runs are scripts/fuzz.sh's.
echo "== fuzz targets, ${TESSARY_FUZZ_SECONDS:-20} s each"
"$root/scripts/fuzz.sh" "${TESSARY_FUZZ_SECONDS:-20}" 1 || status=$?
exit $status
