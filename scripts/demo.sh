#!/usr/bin/env bash
# Builds the plug-in module and runs it in our mini host under Wine, as a user
# would: lists the plug-ins from the module's property lists, then opens the
# filter's work window on samples/coffee.pam, plays the run script
# samples/demo-filter.run in it (keep and drop highlighters, the magic brush
# over the whole image, then Save and Apply) and writes the resulting mask;
# then the selection plug-in with samples/demo-select.run. The welcome screen
# (our stand-in for its library, placed beside the module) opens at the start
# of a run while its check box is ticked. Screenshots of the work window and the mask land in
# build/win/demo-out. Message boxes the plug-in shows are printed and closed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh"
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/win -j"$(nproc)" --target Tessary TessaryHost QuorvelWelcome_demo
"$root/scripts/check-module.sh" build/win/bin/Tessary.8bf
# The welcome screen's library lies beside the module, as an installation
# puts it: the demo build of our stand-in, a small dialog that closes itself.
# A plug-ins folder of the demo's own, so the tests' module never has it.
plugins="$root/build/win/demo-plug-ins"
rm -rf "$plugins"
mkdir -p "$plugins"
cp build/win/bin/Tessary.8bf build/win/bin/welcome-demo/QuorvelWelcomeDialog.dll "$plugins/"
out="$root/build/win/demo-out"
rm -rf "$out"
mkdir -p "$out"
source "$root/scripts/wine-env.sh" build/win
status=0
(
  cd build/win/bin
  echo "== plug-ins of Tessary.8bf (in build/win/demo-plug-ins, with the welcome library)"
  wine TessaryHost.exe list ../demo-plug-ins/Tessary.8bf
  echo "== the filter's work window on samples/coffee.pam"
  wine TessaryHost.exe run ../demo-plug-ins/Tessary.8bf "Tessary 4.1..." --image ../../../samples/coffee.pam \
    --script ../../../samples/demo-filter.run --shots ../demo-out \
    --out-mask ../demo-out/coffee-mask.png --out-colour ../demo-out/coffee-colour.png
  echo "== the selection plug-in's work window"
  wine TessaryHost.exe run ../demo-plug-ins/Tessary.8bf "Tessary 4.1 Select..." --image ../../../samples/coffee.pam \
    --script ../../../samples/demo-select.run --shots ../demo-out \
    --out-mask ../demo-out/coffee-selection.png
) || status=$?
wine_stop
echo "== the screenshots and the masks are in $out:"
ls -1 "$out" | sed 's/^/   /'
exit $status
