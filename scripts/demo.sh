#!/usr/bin/env bash
# Builds the plug-in module and runs it in our mini host under Wine: lists the
# plug-ins from the module's property lists and runs each plug-in's call
# sequence on a document made from samples/coffee.pam, writing each plug-in's
# mask (and the colour, when changed) to build/win/demo-out. Message boxes the
# plug-in shows are printed and closed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh"
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/win -j"$(nproc)" --target Tessary TessaryHost
"$root/scripts/check-module.sh" build/win/bin/Tessary.8bf
source "$root/scripts/wine-env.sh" build/win
status=0
(
  cd build/win/bin
  echo "== plug-ins of Tessary.8bf"
  wine TessaryHost.exe list Tessary.8bf
  echo "== call sequences on samples/coffee.pam"
  mkdir -p ../demo-out
  wine TessaryHost.exe run-all Tessary.8bf --image ../../../samples/coffee.pam \
    --out-mask ../demo-out/coffee-mask.pam --out-colour ../demo-out/coffee-colour.pam
) || status=$?
wine_stop
exit $status
