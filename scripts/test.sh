#!/usr/bin/env bash
# Builds both configurations and runs every test: the native build (portable
# code under AddressSanitizer and UBSan) and the Windows build under Wine.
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

echo "== Windows tests under Wine"
source "$root/scripts/wine-env.sh" build/win
status=0
# One at a time: a box without a main window is owned by the desktop's topmost
# window, which must not be another test program's box.
(cd build/win && ctest --output-on-failure -j1) || status=$?
wine_stop
exit $status
