#include "core/framework/win/HostWindow.h"

#include <cstring>

#include "core/framework/Messages.h"

namespace {

HWND gHostWindow = nullptr;
WNDPROC gSavedProc = nullptr;
// Our procedure stays in the host window's chain after a run when a later
// subclass sits above it: it then only passes messages on.
HWND gChainedWindow = nullptr;
bool gIntercepting = false;
THostWindowState* gHeld = nullptr;

constexpr UINT kQueryEndSession = 17;       // WM_QUERYENDSESSION
constexpr UINT kHostOpenDocument = 1547;    // the host's private request to open a document
constexpr UINT kRunKeyboardSpeed = 16;

}  // namespace

BOOL CALLBACK FindHostWindowCallback(HWND window, LPARAM) {
  char name[256] = {};
  if (GetClassNameA(window, name, sizeof name) <= 0) return TRUE;
  for (const char* wanted : kHostWindowClasses) {
    if (std::strcmp(name, wanted) == 0) {
      gHostWindow = window;
      return FALSE;
    }
  }
  return TRUE;
}

HWND GetHostWindow() {
  if (gHostWindow && IsWindow(gHostWindow)) return gHostWindow;
  gHostWindow = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindHostWindowCallback, 0);
  if (!gHostWindow) gHostWindow = GetActiveWindow();
  return gHostWindow;
}

void TakeOverHostWindow(THostWindowState& state) {
  HWND host = GetHostWindow();
  state.placement = WINDOWPLACEMENT{};
  state.placement.length = sizeof(WINDOWPLACEMENT);
  UINT speed = 0;
  SystemParametersInfoA(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
  state.keyboardSpeed = speed;
  state.taken = true;
  if (host) {
    GetWindowPlacement(host, &state.placement);
    ShowWindow(host, SW_HIDE);
    ShowWindow(host, SW_MINIMIZE);
    ShowWindow(host, SW_HIDE);
    EnableWindow(host, FALSE);
  }
  // Not written to the user's profile: the user's own speed comes back.
  SystemParametersInfoA(SPI_SETKEYBOARDSPEED, kRunKeyboardSpeed, nullptr, 0);
  if (host) {
    // Still in the chain from an earlier run: subclassing again would make
    // our procedure pass messages to itself.
    if (gChainedWindow && !IsWindow(gChainedWindow)) gChainedWindow = nullptr;
    if (gChainedWindow != host) {
      gSavedProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HostWndProc)));
      gChainedWindow = host;
    }
    gIntercepting = true;
  }
  gHeld = &state;
}

void RestoreHostWindow(THostWindowState& state) {
  if (gHeld == &state) gHeld = nullptr;
  if (!state.taken) return;
  state.taken = false;
  gIntercepting = false;
  SystemParametersInfoA(SPI_SETKEYBOARDSPEED, state.keyboardSpeed, nullptr, 0);
  HWND host = gHostWindow;
  if (host && IsWindow(host)) {
    EnableWindow(host, TRUE);
    ShowWindow(host, SW_HIDE);
    ShowWindow(host, int(state.placement.showCmd));
    // Only our own procedure is taken out: a subclass installed after ours
    // would otherwise be dropped from the chain, and ours stays below it.
    if (gChainedWindow == host &&
        GetWindowLongPtrA(host, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&HostWndProc)) {
      if (gSavedProc) SetWindowLongPtrA(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gSavedProc));
      gChainedWindow = nullptr;
      gSavedProc = nullptr;
    }
  }
  if (!gChainedWindow || !IsWindow(gChainedWindow)) {
    gChainedWindow = nullptr;
    gSavedProc = nullptr;
  }
  gHostWindow = nullptr;
}

void GiveBackHeldHostWindow() {
  if (gHeld) RestoreHostWindow(*gHeld);
}

extern "C" LRESULT CALLBACK HostWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    if (gIntercepting && message == kQueryEndSession) {
      ShowMessageText(2070, kMessageWarning);
      return 0;  // refuses the shutdown or log-off
    }
    if (gIntercepting && message == kHostOpenDocument) {
      ShowMessageText(1001, kMessageWarning);
      return 0;
    }
  } catch (...) {
    return 0;
  }
  if (gSavedProc) return CallWindowProcA(gSavedProc, window, message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND KnownHostWindow() { return gHostWindow && IsWindow(gHostWindow) ? gHostWindow : nullptr; }

bool ReportTooFewColours(HDC screen) {
  try {
    ShowMessageText(2069, kMessageError);
  } catch (...) {
  }
  ReleaseDC(nullptr, screen);
  return false;
}
