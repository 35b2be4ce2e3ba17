/*
 * Checks that CaptureClient returns the colour a window was painted with a moment before. Each
 * driver step sets gFace, forces a paint through FaceProc and stores the captured centre pixel
 * beside the colour it should have. The two lists are compared once the loop has ended.
 */
#include "minihost/win/WindowScreenshot.h"

#include "minihost/win/LoopDriver.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace {
using namespace minihost;

COLORREF gFace = RGB(200, 30, 30);

LRESULT CALLBACK FaceProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;
  if (message != WM_PAINT) return DefWindowProcW(w, message, wParam, lParam);
  PAINTSTRUCT ps;
  if (HDC dc = BeginPaint(w, &ps)) {
    RECT r{};
    GetClientRect(w, &r);
    HBRUSH brush = CreateSolidBrush(gFace);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    EndPaint(w, &ps);
  }
  return 0;
}

uint32_t Centre(const TImageFile& image) {
  // A packed colour leaves the top byte 0, so an empty capture can never match a wanted value.
  if (image.width == 0) return 0xFFFFFFFFu;
  const int x = image.width / 2, y = image.height / 2;
  return (uint32_t(image.At(y, x, 0)) << 16) | (uint32_t(image.At(y, x, 1)) << 8) | image.At(y, x, 2);
}

// A screenshot step paints the window and reads it at once, with no idle
// time between: the picture must still be the one just painted, not what
// the screen showed before.
TEST(WindowScreenshot, ACaptureRightAfterAPaintShowsThatPaint) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &FaceProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TessaryScreenshotFace";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 200,
                           200, 60, 40, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(w, nullptr);
  // Neighbours differ, also from the third back to the first, so a capture that is one paint late
  // shows the wrong colour.
  const COLORREF faces[] = {RGB(20, 120, 20), RGB(20, 20, 140), RGB(200, 30, 30)};
  std::vector<uint32_t> seen, wanted;
  TLoopDriver driver;
  driver.Pause(200);
  for (int i = 0; i < 12; ++i) {
    const COLORREF face = faces[i % 3];
    // face is copied so that the step keeps its own colour after this turn of the loop ends.
    driver.Do("paint and capture", [&, face] {
      gFace = face;
      // RDW_UPDATENOW has FaceProc handle WM_PAINT before the call returns, so gFace must be set
      // first.
      RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      seen.push_back(Centre(CaptureClient(w)));
      // A COLORREF holds red in its low byte, so it is repacked in Centre's order: RGB(20, 120,
      // 20) becomes 0x147814.
      wanted.push_back((uint32_t(GetRValue(face)) << 16) | (uint32_t(GetGValue(face)) << 8) | GetBValue(face));
    });
  }
  driver.Start();
  driver.RunPlainLoop(10000);
  EXPECT_EQ(driver.Failure(), "");
  EXPECT_EQ(seen, wanted);
  DestroyWindow(w);
  UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

}  // namespace
