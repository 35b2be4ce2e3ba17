/*
 * Checks on real window pixels that drawing a path XORs the right ones and that a second draw
 * undoes the first. Each test builds a popup window, fills it with one colour, snapshots its
 * pixels, calls DrawPath and compares. The window object supplies both the drawing port and the
 * path view, so zoom, origin and scroll are set in one place. The fill must come before the
 * snapshot, because the window's class paints no background of its own.
 */
#include "paths/PathDrawing.h"
#include "paths/win/PortPathCanvas.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/win/WindowPixels.h"

#include <vector>

namespace {

constexpr int kWidth = 96, kHeight = 64;
// Flips the top bit of each channel, so a changed pixel differs from its old colour whatever that
// was: 0x103050 becomes 0x90B0D0, and a second XOR brings it back.
constexpr uint32_t kXor = 0x808080;

// A popup window that is both the drawing port's view and the path's view;
// its class paints nothing, so what a test draws stays on it.
class TPathTestWindow final : public IDrawingView, public IPathView {
 public:
  TPathTestWindow(double zoom, VShortPoint origin, VPoint scroll)
      : fZoom(zoom), fOrigin(origin), fScroll(scroll), fCanvas(*this) {
    // The static initialiser runs once per process, since registering the same class name again
    // would fail for the second window.
    static ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"TessaryPathDrawingTest";
      return RegisterClassW(&wc);
    }();
    (void)atom;
    // Topmost keeps other windows from covering the pixels, and a bare popup has no frame, so the
    // client area is the full kWidth by kHeight.
    fWindow = CreateWindowExW(WS_EX_TOPMOST, L"TessaryPathDrawingTest", L"", WS_POPUP | WS_VISIBLE, 30,
                              30, kWidth, kHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    UpdateWindow(fWindow);
    // Handles the messages already queued before a test starts to draw.
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  ~TPathTestWindow() { DestroyWindow(fWindow); }

  HWND DrawingWindow() const override { return fWindow; }
  VShortPoint DrawingOrigin() const override { return fOrigin; }
  double PathZoom() const override { return fZoom; }
  // The origin is taken off here and again by the port, so it cancels out: with h scroll 1 and
  // origin 5 the offset is -4, and 20 goes to 24, then to 19, which is 20 - 1.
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
    // GDI batches calls, so the fill is flushed before anyone reads the pixels.
    GdiFlush();
    ReleaseDC(fWindow, dc);
  }

  // The client area's pixels, 0x00RRGGBB, row by row.
  std::vector<uint32_t> Pixels() { return ClientPixels(fWindow, kWidth, kHeight); }

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    // BeginPaint validates the update region; without it WM_PAINT would keep coming and the
    // constructor's message loop would not end.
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
  // Declared after fCanvas, so there is no handle yet while the canvas is being constructed.
  HWND fWindow = nullptr;
};

TPathAnchor Anchor(double x, double y) {
  TPathAnchor a;
  a.x = x;
  a.y = y;
  return a;
}

// Every pixel XORed with 0x808080 inside `changed` and nowhere else.
void ExpectXoredExactly(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after,
                        bool (*changed)(int x, int y), const char* what) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint32_t want = before[y * kWidth + x] ^ (changed(x, y) ? kXor : 0);
      if (after[y * kWidth + x] != want) {
        ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex
                      << after[y * kWidth + x] << ", wanted " << want;
        // Stops at the first wrong pixel, so a shifted shape gives one failure and not thousands.
        return;
      }
    }
  }
}

TEST(PathDrawingOnWindows, FilledSquareIsXoredWholeAndASecondDrawRestoresIt) {
  // Origin and scroll shift the drawing: document (20, 30) at zoom 1 with a
  // scroll offset of {v 3, h -4} lies at view point (24, 27), which the
  // drawing origin {7, 5} puts at client (19, 20).
  TPathTestWindow w(1, VShortPoint{7, 5}, VPoint{10, 1});
  w.Fill(RGB(0x10, 0x30, 0x50));
  std::vector<uint32_t> before = w.Pixels();
  TPath path;
  path.anchors.push_back(Anchor(20, 30));
  path.closed = true;
  DrawPath(&w, path);
  ExpectXoredExactly(before, w.Pixels(), [](int x, int y) { return x >= 17 && x < 22 && y >= 18 && y < 23; },
                     "closed anchor");
  DrawPath(&w, path);
  EXPECT_EQ(w.Pixels(), before);
  EXPECT_FALSE(DrawingOpen());
}

TEST(PathDrawingOnWindows, FirstAnchorOfAnOpenPathIsAnOutline) {
  TPathTestWindow w(1, VShortPoint{0, 0}, VPoint{0, 0});
  w.Fill(RGB(0xE0, 0x20, 0x90));
  std::vector<uint32_t> before = w.Pixels();
  TPath path;
  path.anchors.push_back(Anchor(40, 20));
  DrawPath(&w, path);
  // The outline of 38..42 x 18..22; the retracted handles' squares cancel.
  ExpectXoredExactly(before, w.Pixels(),
                     [](int x, int y) {
                       bool in = x >= 38 && x < 43 && y >= 18 && y < 23;
                       // The border is 16 of the 25 pixels; the 3 by 3 middle must keep the fill
                       // colour.
                       return in && (x == 38 || x == 42 || y == 18 || y == 22);
                     },
                     "open first anchor");
  DrawPath(&w, path);
  EXPECT_EQ(w.Pixels(), before);
}

TEST(PathDrawingOnWindows, CurvedPathsDrawnTwiceLeaveTheWindowAsItWasAndNoObjectsBehind) {
  TPathTestWindow w(2.5, VShortPoint{3, -2}, VPoint{-6, 9});
  w.Fill(RGB(0x31, 0x62, 0x93));
  std::vector<uint32_t> before = w.Pixels();
  // Counted after the window exists and has been filled and read once, so that what remains to be
  // compared is the drawing's own pens, brushes and contexts.
  DWORD objects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  TPath path;
  // Each row is x, y, then the in handle's and the out handle's offsets; the second and third rows
  // each have one handle of zero length.
  double spots[][6] = {{5, 3, 4, -2, -3, 5}, {20, 18, 0, 0, 6, 1}, {34, 8, -5, -5, 0, 0}, {12, 20, 3, 3, -2, 7}};
  for (auto& s : spots) {
    TPathAnchor a = Anchor(s[0], s[1]);
    a.inDx = s[2];
    a.inDy = s[3];
    a.outDx = s[4];
    a.outDy = s[5];
    path.anchors.push_back(std::move(a));
  }
  // The traced points run from anchor 1 at (20, 18) to anchor 2 at (34, 8), so the trace is stored
  // on the anchor where its segment ends.
  path.anchors[2].trace = std::make_unique<TTracedSegment>();
  for (TDoublePoint p : {TDoublePoint{20, 18}, {25, 10}, {30, 12}, {34, 8}})
    path.anchors[2].trace->points.push_back(MakeTracePoint(p.x, p.y));
  for (bool closed : {false, true}) {
    path.closed = closed;
    DrawPath(&w, path);
    // Without this check a DrawPath that drew nothing would pass the restore check below.
    EXPECT_NE(w.Pixels(), before) << "closed " << closed;
    DrawPath(&w, path);
    EXPECT_EQ(w.Pixels(), before) << "closed " << closed;
  }
  EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), objects);
}

}  // namespace
