// Small pieces the window tests share: draining the thread's message queue,
// and a plain top-most popup to hold the views under test.
#pragma once

#include "core/framework/win/WindowObject.h"

#include <windows.h>

// Handles every message waiting for this thread.
inline void PumpMessages() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// A visible top-most popup at the given screen place. It leaves its
// background alone, so the pixels a test reads are only what its children
// drew. Each test program names its own class.
class TTestParent : public TWindowObject {
 public:
  TTestParent(const wchar_t* className, int left, int top, int width, int height) {
    RegisterWindowClass(className, 0, LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)), nullptr, nullptr);
    CreateBound(WS_EX_TOPMOST, className, L"", WS_POPUP | WS_VISIBLE, left, top, width, height, nullptr,
                nullptr);
  }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ERASEBKGND) return 1;
    return DefaultHandling(message, wParam, lParam);
  }
};
