#!/usr/bin/env bash
# Sourced by the scripts that run Windows programs: a Wine prefix inside the
# build folder, a persistent wineserver booted before anything runs (so Wine's
# service processes never hold a test runner's pipes), and Xvfb when there is
# no display. Call wine_stop when done.
# Usage: source scripts/wine-env.sh <build folder>

wine_build_dir=$(cd "$1" && pwd)
export WINEPREFIX="$wine_build_dir/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko offers in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="

wine_xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      wine_xvfb_pid=$!
      export DISPLAY=":$n"
      break
    fi
  done
  for _ in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/${DISPLAY#:}" ] && break
    sleep 0.1
  done
fi

# The persistent server needs the prefix folder to exist; the boot then starts
# Wine's services under that server, away from any caller's pipes.
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1 || true
wineboot -i </dev/null >/dev/null 2>&1 || true
# Xvfb has no window manager: unmanaged windows keep Wine from waiting two
# seconds for a window manager's answer each time a window goes away.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
# A crash in any process of the prefix (a Wine service of a fresh prefix
# too) would start the debugger, which waits without end under Xvfb and
# holds the test that started it until its time-out: crashes just end.
wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1 || true

wine_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$wine_xvfb_pid" ]; then kill "$wine_xvfb_pid" 2>/dev/null || true; fi
}
