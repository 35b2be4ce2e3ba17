// What the plug-in displays through the host reaches the window on screen,
// also when the window's device context has a window origin of its own.
#include "core/host/HostDisplay.h"
#include "tests/core/host/BoundHost.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace {

LRESULT CALLBACK PlainWindow(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_ERASEBKGND) return 1;  // nothing but what the test draws
  return DefWindowProcA(w, m, wp, lp);
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

TEST(DisplayWindow, DisplayedPixelsArriveOnScreenAtTheirLogicalPlace) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &PlainWindow;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "TessaryDisplayTest";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 40, 40,
                                120, 120, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  UpdateWindow(window);
  Pump();

  TBoundHost b;
  const int32_t w = 16, h = 12;
  std::vector<uint8_t> rgb(size_t(w * h * 3));
  for (int32_t i = 0; i < w * h; ++i) {
    rgb[size_t(i) * 3] = 200;
    rgb[size_t(i) * 3 + 1] = 30;
    rgb[size_t(i) * 3 + 2] = 90;
  }
  HDC dc = GetDC(window);
  // Logical (30, 20) with the window origin at (10, 5) is client (20, 15).
  SetWindowOrgEx(dc, 10, 5, nullptr);
  VPixelLock lock{rgb.data(), 3, w * 3};
  const VShortRect rect{20, 30, int16_t(20 + h), int16_t(30 + w)};
  EXPECT_EQ(DisplayPixels(rect, {3, host::plugInModeRGBColor}, lock, dc), 0);
  POINT origin;
  GetWindowOrgEx(dc, &origin);
  EXPECT_EQ(origin.x, 10);
  EXPECT_EQ(origin.y, 5);
  ReleaseDC(window, dc);
  GdiFlush();

  // Read back what the window now shows: its own surface, as a screenshot
  // of the window would see it.
  HDC shown = GetDC(window);
  auto at = [&](int x, int y) { return GetPixel(shown, x, y); };
  EXPECT_EQ(at(20, 15), RGB(200, 30, 90));
  EXPECT_EQ(at(20 + w - 1, 15 + h - 1), RGB(200, 30, 90));
  EXPECT_NE(at(20 + w, 15 + h), RGB(200, 30, 90));
  EXPECT_NE(at(19, 14), RGB(200, 30, 90));
  ReleaseDC(window, shown);
  DestroyWindow(window);
  Pump();
}

}  // namespace
