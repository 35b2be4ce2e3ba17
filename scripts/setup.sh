#!/usr/bin/env bash
# Installs what the builds and tests need on a Debian machine, only when missing.
# Usage: scripts/setup.sh [bench|fuzz]   (what the benchmarks or the fuzz targets need)
set -euo pipefail

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
want() { for p in "$@"; do have_pkg "$p" || need+=("$p"); done; }

want cmake ninja-build g++ make libgtest-dev googletest \
     g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 \
     wine xvfb xauth libstb-dev python3
if [ "${1:-}" = bench ]; then want libbenchmark-dev libopencv-dev libpotrace-dev; fi
if [ "${1:-}" = fuzz ]; then want clang; fi

i386=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then i386=1; fi
have_pkg wine32:i386 || need+=("wine32:i386")

if [ ${#need[@]} -eq 0 ] && [ $i386 -eq 0 ]; then exit 0; fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${need[*]}"
if [ $i386 -eq 1 ]; then $SUDO dpkg --add-architecture i386; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
