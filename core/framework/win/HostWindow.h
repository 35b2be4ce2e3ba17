// The host's main window during an interactive run: found, hidden and
// disabled while the work window is up, with its procedure subclassed so the
// host cannot open a document and Windows cannot end the session under the
// plug-in; given back as it was afterwards, also after an exception.
#pragma once

#include "core/framework/HostWindowClasses.h"

#include <windows.h>

#include <cstdint>

struct THostWindowState {
  WINDOWPLACEMENT placement{};
  uint32_t keyboardSpeed = 0;
  bool taken = false;
};


// The remembered host window while it is still a window, else found anew.
HWND GetHostWindow();
BOOL CALLBACK FindHostWindowCallback(HWND window, LPARAM);
void TakeOverHostWindow(THostWindowState& state);
// Puts back our own procedure only while it is still the window's: a
// subclass installed after ours keeps its place, and ours then only passes
// messages on (it is not installed twice by a later run).
void RestoreHostWindow(THostWindowState& state);
// Gives the host window of the take-over in progress back now, so that
// activation returns to it when the work window goes; nothing without one.
void GiveBackHeldHostWindow();
// The host window remembered by the take-over in progress, or none.
HWND KnownHostWindow();
// The procedure installed on the host window while a run lasts.
extern "C" LRESULT CALLBACK HostWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Error box 2069 for a display of 256 colours or fewer; releases the screen's
// device context and gives false.
bool ReportTooFewColours(HDC screen);

// Takes the host window over for its lifetime and gives it back at its end,
// however the run ends.
class THostWindowTakeOver {
 public:
  THostWindowTakeOver() { TakeOverHostWindow(fState); }
  ~THostWindowTakeOver() {
    try {
      RestoreHostWindow(fState);
    } catch (...) {
    }
  }
  THostWindowTakeOver(const THostWindowTakeOver&) = delete;
  THostWindowTakeOver& operator=(const THostWindowTakeOver&) = delete;

 private:
  THostWindowState fState;
};
