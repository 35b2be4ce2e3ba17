#include "paths/PathDrawing.h"
#include "paths/win/PortPathCanvas.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace {

constexpr int kWidth = 96, kHeight = 64;
constexpr uint32_t kXor = 0x808080;

// A popup window that is both the drawing port's view and the path's view;
// its class paints nothing, so what a test draws stays on it.
class TPathTestWindow final : public IDrawingView, public IPathView {
 public:
  TPathTestWindow(double zoom, VShortPoint origin, VPoint scroll)
      : fZoom(zoom), fOrigin(origin), fScroll(scroll), fCanvas(*this) {
    static ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"TessaryPathDrawingTest";
      return RegisterClassW(&wc);
    }();
    (void)atom;
    fWindow = CreateWindowExW(WS_EX_TOPMOST, L"TessaryPathDrawingTest", L"", WS_POPUP | WS_VISIBLE, 30,
                              30, kWidth, kHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    UpdateWindow(fWindow);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  ~TPathTestWindow() { DestroyWindow(fWindow); }

  HWND DrawingWindow() const override { return fWindow; }
  VShortPoint DrawingOrigin() const override { return fOrigin; }
  double PathZoom() const override { return fZoom; }
  VPoint PathScrollOffset() const override {
    return {fScroll.v - fOrigin.v, fScroll.h - fOrigin.h};
  }
  IPathCanvas& PathCanvas() override { return fCanvas; }

  void Fill(COLORREF colour) {
    HDC dc = GetDC(fWindow);
    RECT all{0, 0, kWidth, kHeight};
    HBRUSH b = CreateSolidBrush(colour);
    ::FillRect(dc, &all, b);
    DeleteObject(b);
    GdiFlush();
    ReleaseDC(fWindow, dc);
  }

  // The client area's pixels, 0x00RRGGBB, row by row.
  std::vector<uint32_t> Pixels() {
    GdiFlush();
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = kWidth;
    bi.bmiHeader.biHeight = -kHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = GetDC(fWindow);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    std::vector<uint32_t> out(p, p + kWidth * kHeight);
    for (uint32_t& v : out) v &= 0xFFFFFF;
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(fWindow, dc);
    return out;
  }

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
      PAINTSTRUCT ps;
      BeginPaint(w, &ps);
      EndPaint(w, &ps);
      return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcW(w, msg, wp, lp);
  }

  double fZoom;
  VShortPoint fOrigin;
  VPoint fScroll;
  TPortPathCanvas fCanvas;
  HWND fWindow = nullptr;
};

TPathAnchor Anchor(double x, double y) {
  TPathAnchor a;
  a.x = x;
  a.y = y;
  return a;
}

TEST(PathDrawingOnWindows, ClosedAnchorSquareIsXoredWholeAndASecondDrawRestoresIt) {
  TPathTestWindow w(1, VShortPoint{0, 0}, VPoint{0, 0});
  w.Fill(RGB(0x10, 0x30, 0x50));
  std::vector<uint32_t> before = w.Pixels();
  TPath path;
  path.anchors.push_back(Anchor(20, 30));
  path.closed = true;
  DrawPath(&w, path);
  std::vector<uint32_t> once = w.Pixels();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      bool in = x >= 18 && x < 23 && y >= 28 && y < 33;
      uint32_t want = before[y * kWidth + x] ^ (in ? kXor : 0);
      if (once[y * kWidth + x] != want) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << once[y * kWidth + x]
                      << ", wanted " << want;
        goto done;
      }
    }
done:
  DrawPath(&w, path);
  EXPECT_EQ(w.Pixels(), before);
  EXPECT_FALSE(DrawingOpen());
}

}  // namespace
