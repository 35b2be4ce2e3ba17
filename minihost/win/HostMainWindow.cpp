/*
 * Ties a Win32 window to a C++ object. The constructor hands its own pointer through
 * CreateWindowExA, the procedure stores it in the window's user data at WM_NCCREATE, and later
 * messages reach the object's counters through it. At WM_NCDESTROY the link is cut on both sides,
 * so neither keeps a stale handle or pointer.
 */
#include "minihost/win/HostMainWindow.h"

#include "core/framework/HostWindowClasses.h"

namespace minihost {

namespace {
constexpr char kPlainClass[] = "TessaryMiniHostFrame";
}  // namespace

THostMainWindow::THostMainWindow(bool hostClass)
    : fClass(hostClass ? kHostWindowClasses[0] : kPlainClass) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA c{};
  c.lpfnWndProc = &Procedure;
  c.hInstance = instance;
  c.hCursor = LoadCursor(nullptr, IDC_ARROW);
  c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  c.lpszClassName = fClass;
  RegisterClassA(&c);  // already registered by an earlier window of this process: fine
  fWindow = CreateWindowExA(0, fClass, "Mini host", WS_OVERLAPPEDWINDOW, 20, 20, 640, 480, nullptr,
                            nullptr, instance, this);
  if (fWindow) {
    ShowWindow(fWindow, SW_SHOWNORMAL);
    SetActiveWindow(fWindow);
    SetForegroundWindow(fWindow);
  }
}

THostMainWindow::~THostMainWindow() {
  // The window goes first, since a class that still has a window cannot be unregistered. Its last
  // messages still write to fCounts, which lives until this body ends.
  if (fWindow && IsWindow(fWindow)) DestroyWindow(fWindow);
  UnregisterClassA(fClass, GetModuleHandleA(nullptr));
}

int32_t THostMainWindow::Count(UINT message) const {
  auto it = fCounts.find(message);
  return it == fCounts.end() ? 0 : it->second;
}

LRESULT THostMainWindow::Send(UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageA(fWindow, message, wParam, lParam);
}

LRESULT CALLBACK THostMainWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  // A window procedure: nothing may leave it.
  try {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<THostMainWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object and are not
    // counted. Those answered below are counted, as this runs first.
    if (self) ++self->fCounts[message];
    if (message == WM_NCDESTROY && self) {
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      self->fWindow = nullptr;
    }
    // The host itself would agree to the session's end and open the document.
    if (message == WM_QUERYENDSESSION) return TRUE;
    if (message == 1547) return 1;
  } catch (...) {
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace minihost
