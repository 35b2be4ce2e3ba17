/*
 * Draws XOR outlines on real windows and reads the pixels back to prove that exactly the intended
 * ones changed. TTestWindow supplies the window and the origin, and XorOutline draws a figure
 * through a drawing scope and a pen scope. The open drawing is shared state (sDrawingDC,
 * sDrawingWindow, sPatternBitmap), so the tests also check how nested users, paints and a second
 * window leave it. The later tests cover GDI objects left behind, calls with no drawing open, and
 * the pattern resource.
 */
#include "core/framework/win/DrawingPort.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/win/WindowPixels.h"

#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 120, kHeight = 80;

// A plain popup window whose paint handler runs a test's code; its class has
// no background brush, so what the test put on the window stays there.
class TTestWindow : public IDrawingView {
 public:
  explicit TTestWindow(VShortPoint origin) : fOrigin(origin) {
    // A static initialiser registers the class once, since registering the same name again for the
    // next window would fail.
    static ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"TessaryDrawingPortTest";
      return RegisterClassW(&wc);
    }();
    (void)atom;
    // Topmost and visible at once, so that other windows are less likely to cover the pixels the
    // tests read.
    fWindow = CreateWindowExW(WS_EX_TOPMOST, L"TessaryDrawingPortTest", L"", WS_POPUP | WS_VISIBLE,
                              40, 40, kWidth, kHeight, nullptr, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    // Set only after CreateWindowExW returns, so the messages sent during creation reach Proc with
    // no object; Proc has to allow for a null pointer.
    SetWindowLongPtrW(fWindow, GWLP_USERDATA, LONG_PTR(this));
    // Uses up the first paint before a test sets onPaint, so that a handler runs only for a paint
    // the test asked for.
    UpdateWindow(fWindow);
    Pump();
  }
  ~TTestWindow() { DestroyWindow(fWindow); }

  HWND DrawingWindow() const override { return fWindow; }
  VShortPoint DrawingOrigin() const override { return fOrigin; }

  // Two colours side by side, so that an XOR leaves a trace on both.
  void FillPattern() {
    HDC dc = GetDC(fWindow);
    RECT left{0, 0, kWidth / 2, kHeight}, right{kWidth / 2, 0, kWidth, kHeight};
    HBRUSH a = CreateSolidBrush(RGB(0x20, 0x40, 0x60)), b = CreateSolidBrush(RGB(0xC0, 0xA0, 0x10));
    FillRect(dc, &left, a);
    FillRect(dc, &right, b);
    DeleteObject(a);
    DeleteObject(b);
    // GDI may hold drawing calls back in a batch; flushing puts the pattern on the window before
    // its pixels are read.
    GdiFlush();
    ReleaseDC(fWindow, dc);
  }

  // The client area's pixels, 0x00RRGGBB, row by row.
  std::vector<uint32_t> Pixels() { return ClientPixels(fWindow, kWidth, kHeight); }

  static void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }

  // While set, it replaces the default painting entirely, so the handler has to validate the
  // window itself or WM_PAINT keeps coming.
  std::function<void()> onPaint;

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
      auto* self = reinterpret_cast<TTestWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA));
      if (self && self->onPaint) {
        // A C++ exception must not pass through the system's call into a window procedure, so it
        // ends here as a test failure.
        try {
          self->onPaint();
        } catch (...) {
          ADD_FAILURE() << "exception in the paint handler";
        }
        return 0;
      }
      // With no handler, BeginPaint and EndPaint validate the window and change no pixels.
      PAINTSTRUCT ps;
      BeginPaint(w, &ps);
      EndPaint(w, &ps);
      return 0;
    }
    // Claims the background as erased, which keeps the pattern on the window.
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcW(w, msg, wp, lp);
  }

  HWND fWindow;
  VShortPoint fOrigin;
};

// The feedback sequence of the tools: open when none is open, XOR pen, draw.
void XorOutline(const IDrawingView& view, const VShortRect& r, bool ellipse) {
  // The order of the scopes matters: they end in reverse, so the pen is put back while the drawing
  // it was selected into is still open.
  TDrawingScope drawing(view);
  TXorPenScope pen;
  if (ellipse)
    DrawHollowEllipse(r);
  else
    DrawHollowRect(r);
}

bool OnOutline(int x, int y, const RECT& r) {
  // Right and bottom are exclusive, so the last outlined column is right - 1 and the last row is
  // bottom - 1.
  bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  return inside && (x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1);
}

// Every pixel on the outline of the client rectangle is XORed with 0x808080,
// every other pixel is as before; the first mismatch is reported.
void ExpectOutlineChanged(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after,
                          const RECT& client, const char* what) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // For example, 0x204060 on the left half becomes 0xA0C0E0 and 0xC0A010 on the right becomes
      // 0x402090. Each channel flips only its top bit, so every change is visible and a second XOR
      // restores it.
      uint32_t want = before[y * kWidth + x] ^ (OnOutline(x, y, client) ? 0x808080u : 0u);
      if (after[y * kWidth + x] != want) {
        ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex
                      << after[y * kWidth + x] << ", wanted " << want;
        return;
      }
    }
  }
}

TEST(DrawingPort, XorOutlineOnceChangesExactlyTheOutlineInViewCoordinates) {
  // The drawing origin shifts view coordinates against client coordinates.
  TTestWindow w(VShortPoint{5, 7});
  w.FillPattern();
  std::vector<uint32_t> before = w.Pixels();
  // The origin is taken away from view coordinates: top 15 - 5 = 10, left 17 - 7 = 10, bottom 45 -
  // 5 = 40, right 87 - 7 = 80. RECT then lists the same edges left first.
  XorOutline(w, VShortRect{15, 17, 45, 87}, false);
  ExpectOutlineChanged(before, w.Pixels(), RECT{10, 10, 80, 40}, "view rect 17,15..87,45");
  EXPECT_FALSE(DrawingOpen());
}

TEST(DrawingPort, XorFiguresDrawnTwiceLeaveTheWindowAsItWas) {
  TTestWindow w(VShortPoint{-3, 2});
  w.FillPattern();
  std::vector<uint32_t> before = w.Pixels();
  // Drawing twice has to cancel out for both figures. The check between the two calls rules out a
  // figure that passes because it drew nothing.
  for (bool ellipse : {false, true}) {
    VShortRect r{4, 20, 70, 100};
    XorOutline(w, r, ellipse);
    EXPECT_NE(w.Pixels(), before) << (ellipse ? "ellipse" : "rect") << " drew something";
    XorOutline(w, r, ellipse);
    EXPECT_EQ(w.Pixels(), before) << (ellipse ? "ellipse" : "rect");
  }
}

TEST(DrawingPort, CueDrawnDuringAPaintUsesThePaintAndLeavesItOpen) {
  TTestWindow w(VShortPoint{0, 0});
  w.FillPattern();
  std::vector<uint32_t> before = w.Pixels();
  HDC paintDC = nullptr, afterNested = nullptr;
  w.onPaint = [&] {
    FDrawContext paint;
    paint.opened = !DrawingOpen();
    paint.inPaint = true;
    // A failed assertion in here leaves only the handler, not the test; paintDC then stays null
    // and the assertion after RedrawWindow stops the test.
    ASSERT_TRUE(paint.opened);
    BeginDrawing(w, paint);
    paintDC = sDrawingDC;
    // XorOutline opens its own scope on the same window, which must join the drawing already open
    // and leave it open at its end.
    XorOutline(w, VShortRect{2, 3, 30, 40}, false);  // a tool's cue inside the paint
    afterNested = sDrawingDC;
    EndDrawing(paint);
  };
  // RDW_UPDATENOW makes the paint happen inside this call, so the captured values are ready on the
  // next line.
  RedrawWindow(w.DrawingWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  w.onPaint = nullptr;
  ASSERT_NE(paintDC, nullptr);
  EXPECT_EQ(afterNested, paintDC) << "the nested user closed the paint's drawing";
  EXPECT_FALSE(DrawingOpen());
  // Proc does no painting of its own while onPaint is set, so only the drawing opened with inPaint
  // can have validated the window.
  EXPECT_FALSE(GetUpdateRect(w.DrawingWindow(), nullptr, FALSE)) << "the paint validated the window";
  ExpectOutlineChanged(before, w.Pixels(), RECT{3, 2, 40, 30}, "cue in the paint");
}

TEST(DrawingPort, AScopeOnAnotherWindowDrawsIntoItsOwnAndGivesTheOuterDrawingBack) {
  TTestWindow outer(VShortPoint{0, 0}), inner(VShortPoint{0, 0});
  outer.FillPattern();
  inner.FillPattern();
  const std::vector<uint32_t> outerBefore = outer.Pixels(), innerBefore = inner.Pixels();
  {
    // With the outer window's drawing open, the figure for the inner window must not simply join
    // it: the scope has to switch windows and then hand the outer drawing back.
    TDrawingScope open(outer);
    const HDC outerDC = sDrawingDC;
    XorOutline(inner, VShortRect{2, 3, 30, 40}, false);
    EXPECT_EQ(sDrawingDC, outerDC) << "the outer drawing is current again";
    EXPECT_EQ(sDrawingWindow, outer.DrawingWindow());
  }
  EXPECT_FALSE(DrawingOpen());
  EXPECT_EQ(outer.Pixels(), outerBefore) << "the inner figure landed in the outer window";
  ExpectOutlineChanged(innerBefore, inner.Pixels(), RECT{3, 2, 40, 30}, "inner window");
}

TEST(DrawingPort, LeavesNoPenBrushOrBitmapBehind) {
  TTestWindow w(VShortPoint{0, 0});
  // Counted after the window exists, so the objects it needs for itself are not taken for a leak.
  DWORD objectsBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  std::vector<HGDIOBJ> made;
  // Twenty rounds make a leak of even one object per round stand out in the process count. Each
  // round notes five handles: pen, brush, bitmap, XOR pen, and the pen after EndXorPen.
  for (int round = 0; round < 20; ++round) {
    FDrawContext c;
    c.opened = true;
    BeginDrawing(w, c);
    made.push_back(GetCurrentObject(sDrawingDC, OBJ_PEN));
    made.push_back(GetCurrentObject(sDrawingDC, OBJ_BRUSH));
    made.push_back(sPatternBitmap);
    FXorPenState x;
    BeginXorPen(x);
    made.push_back(GetCurrentObject(sDrawingDC, OBJ_PEN));
    DrawHollowRect(VShortRect{1, 1, 20, 20});
    DrawHollowEllipse(VShortRect{1, 1, 20, 20});
    // Four handles have been noted in this round by now, so the third from the end is the brush
    // that was current before the XOR pen.
    EXPECT_EQ(GetCurrentObject(sDrawingDC, OBJ_BRUSH), made[made.size() - 3])
        << "the outlines put the pattern brush back";
    EndXorPen(x);
    made.push_back(GetCurrentObject(sDrawingDC, OBJ_PEN));
    EndDrawing(c);
    EXPECT_EQ(sDrawingWindow, nullptr);
    EXPECT_EQ(sPatternBitmap, nullptr);
  }
  // GetObjectType gives 0 for a handle that no longer exists. Dividing the index by 5, the handles
  // per round, gives the round to report.
  for (size_t i = 0; i < made.size(); ++i)
    EXPECT_EQ(GetObjectType(made[i]), 0u) << "object " << i << " of round " << i / 5 << " still lives";
  EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), objectsBefore);
}

TEST(DrawingPort, EndDrawingOfANestedUserAndPrimitivesWithoutDrawingDoNothing) {
  FDrawContext nested;  // opened false: a nested user
  // The context did not open a drawing, so ending it must not close one, and here there is none to
  // close.
  EndDrawing(nested);
  DrawHollowRect(VShortRect{0, 0, 5, 5});
  DrawHollowEllipse(VShortRect{0, 0, 5, 5});
  EXPECT_FALSE(DrawingOpen());
}

TEST(DrawingPort, PatternBitmapIsEightByEightWithEveryBitSet) {
  HBITMAP b = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(138));
  ASSERT_NE(b, nullptr);
  BITMAP info{};
  GetObjectW(b, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 8);
  EXPECT_EQ(info.bmHeight, 8);
  EXPECT_EQ(info.bmBitsPixel, 1);
  // Rows of a bitmap are padded to a whole number of words, so the buffer uses bmWidthBytes and
  // not 8 / 8 = 1 byte a row.
  std::vector<uint8_t> bits(size_t(info.bmWidthBytes) * 8);
  ASSERT_EQ(GetBitmapBits(b, LONG(bits.size()), bits.data()), LONG(bits.size()));
  // Only the first byte of each row holds the eight pixels; the padding after it is not checked.
  for (int row = 0; row < 8; ++row) EXPECT_EQ(bits[size_t(row) * info.bmWidthBytes], 0xFF) << "row " << row;
  DeleteObject(b);
}

}  // namespace
