#include "core/framework/win/HostWindow.h"

#include <cstring>

#include "core/framework/Messages.h"

namespace {

HWND gHostWindow = nullptr;
WNDPROC gSavedProc = nullptr;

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
    gSavedProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HostWndProc)));
  }
}

void RestoreHostWindow(THostWindowState& state) {
  if (!state.taken) return;
  state.taken = false;
  SystemParametersInfoA(SPI_SETKEYBOARDSPEED, state.keyboardSpeed, nullptr, 0);
  HWND host = gHostWindow;
  if (host && IsWindow(host)) {
    EnableWindow(host, TRUE);
    ShowWindow(host, SW_HIDE);
    ShowWindow(host, int(state.placement.showCmd));
    if (gSavedProc) SetWindowLongPtrA(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gSavedProc));
  }
  gSavedProc = nullptr;
  gHostWindow = nullptr;
}

extern "C" LRESULT CALLBACK HostWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    if (message == kQueryEndSession) {
      ShowMessageText(2070, kMessageWarning);
      return 0;  // refuses the shutdown or log-off
    }
    if (message == kHostOpenDocument) {
      ShowMessageText(1001, kMessageWarning);
      return 0;
    }
  } catch (...) {
    return 0;
  }
  if (gSavedProc) return CallWindowProcA(gSavedProc, window, message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

bool ReportTooFewColours(HDC screen) {
  try {
    ShowMessageText(2069, kMessageError);
  } catch (...) {
  }
  ReleaseDC(nullptr, screen);
  return false;
}
