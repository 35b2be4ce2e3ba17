#!/usr/bin/env bash
# Checks a built module: a 32-bit DLL with its exports by their plain names,
# needing no DLL beside it but the system's own.
set -euo pipefail
module=$1
shift
exports=("$@")
if [ ${#exports[@]} -eq 0 ]; then
  exports=(TESSARYFILTER TESSARYSELECTION MAKEWORKPATHSELECTION HostWndProc TessaryDiagnosticLiveCount)
fi
dump=$(i686-w64-mingw32-objdump -p "$module")
grep -q 'file format pei-i386' <<<"$dump" || { echo "$module: not a 32-bit PE" >&2; exit 1; }
for e in "${exports[@]}"; do
  grep -qE "^\s+\[\s*[0-9]+\] $e\$" <<<"$dump" || { echo "$module: export $e missing" >&2; exit 1; }
done
system='^(KERNEL32|USER32|GDI32|COMCTL32|SHELL32|COMDLG32|OLE32|OLEAUT32|ADVAPI32|WINMM|MSVCRT|UXTHEME|SHLWAPI|IMM32|VERSION)\.DLL$'
bad=$(echo "$dump" | awk '/DLL Name:/ {print toupper($3)}' | grep -vE "$system" || true)
if [ -n "$bad" ]; then echo "$module: needs non-system DLLs: $bad" >&2; exit 1; fi
echo "$module: 32-bit DLL, exports ${exports[*]}, system DLLs only"
