// The window procedure that subclasses the host's main window during the
// interactive run. Until the take-over of the host window is built, nothing
// subclasses with it and it passes every message to the default procedure.
#include <windows.h>

extern "C" __declspec(dllexport) LRESULT CALLBACK HostWndProc(HWND window, UINT message,
                                                              WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}
