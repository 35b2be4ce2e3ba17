/*
 * Drives a real view window with injected input and sent messages and checks what reaches the view
 * behind it. A recording view logs its calls with point, modifiers and capture state, so a test
 * can compare the order and content of what arrived. The fixture parks the pointer outside,
 * creates the window in a parent, scrolls until the drawing origin is not zero, and clears the
 * log. Injected input needs pumping until the awaited event shows up, while sent messages have
 * taken effect when the call returns.
 */
#include "base/Exceptions.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/Tool.h"
#include "core/framework/win/ViewWindow.h"
#include "tests/support/Boxes.h"
#include "tests/support/FakeViewWindow.h"

#include <gtest/gtest.h>

#include "minihost/win/LoopDriver.h"
#include "tests/support/win/TestWindows.h"

#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Screen position and size of the parent. Tests add offsets to kLeft and kTop to aim the pointer,
// and the view's client area is expected to measure the full 300 x 200.
constexpr int kLeft = 100, kTop = 100, kWidth = 300, kHeight = 200;

// Pumps until the condition holds or a second has passed.
bool PumpUntil(const std::function<bool()>& done) {
  // Injected input reaches the queue some time after it is sent, hence the short turns. Each turn
  // pumps before it asks, so even a condition that is true from the start gets one full pump;
  // SetUp uses this to flush the queue.
  for (int i = 0; i < 100; ++i) {
    PumpMessages();
    if (done()) return true;
    Sleep(10);
  }
  return done();
}

// One mouse event as real input, through the loop driver's absolute moves.
void SendMouse(DWORD flags, int x = 0, int y = 0) {
  // A move is handled alone: button flags in the same call would be dropped, so callers send the
  // move and the press separately. Without a move the button acts where the pointer stands, and x
  // and y are not used.
  if (flags & MOUSEEVENTF_MOVE) {
    minihost::MovePointer(x, y);
    return;
  }
  // PressButton takes which button, then whether it goes down: LEFTUP gives (false, false),
  // RIGHTDOWN gives (true, true).
  const bool right = (flags & (MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_RIGHTUP)) != 0;
  minihost::PressButton(right, (flags & (MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_RIGHTDOWN)) != 0);
}

// Injects one key transition. A key sent down stays down for the whole system until its release is
// sent, so each press needs a matching call with up set.
void SendKey(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &in, sizeof in);
}

// A plain top-level window of our layer that holds the view.
struct TParent : TTestParent {
  TParent() : TTestParent(L"TessaryViewTestParent", kLeft, kTop, kWidth, kHeight) {
    // Injected keys go to the window in the foreground, so the parent asks for it before a test
    // sends Shift.
    SetForegroundWindow(Handle());
  }
};

// One call on the view. Points are in view coordinates with the vertical part first; activate and
// leave have no point and record {0, 0}.
struct TEvent {
  std::string what;
  VShortPoint point;
  ModifierWord modifiers;
  bool captured;
};

// Records what the messages turned into, with whether the view held the
// capture at that moment; can be told to throw from Activate.
class TRecordingView : public FMagnifiedView {
 public:
  void Activate() override {
    Add("activate", {0, 0}, 0);
    // The hook is called, not thrown, so one member can raise a class object or a plain int. The
    // event is logged first and stays in the log after the throw.
    if (throwOnActivate) throwOnActivate();
  }
  void MouseMove(VShortPoint p, ModifierWord m) override { Add("move", p, m); }
  void MouseLeave() override { Add("leave", {0, 0}, 0); }
  void MouseDown(VShortPoint p, ModifierWord m) override { Add("down", p, m); }
  void MouseDrag(VShortPoint p, ModifierWord m) override {
    Add("drag", p, m);
    afterDrag = true;
    if (throwOnDrag) throw std::runtime_error("the drag failed");
  }
  void MouseUp(VShortPoint p, ModifierWord m, bool cancelled) override {
    Add(cancelled ? "cancelled-up" : "up", p, m);
  }
  // After a drag, or for a cursor request over the client area.
  void AfterMouseMove(VShortPoint p, ModifierWord m) override {
    // One method is reached from two places. MouseDrag sets the flag and the next call here uses
    // it up, so a drag step reads "drag after" and a later cursor request reads "cursor".
    Add(afterDrag ? "after" : "cursor", p, m);
    afterDrag = false;
  }
  void Draw(const XRegion& region) override {
    // The drawing state is copied here because it holds only during the paint; by the time a test
    // can look, the drawing is closed again.
    drawnBounds = region.Bounds();
    drawingOpenInDraw = DrawingOpen();
    drawingWindowInDraw = sDrawingWindow;
    ++draws;
  }

  void Add(const char* what, VShortPoint p, ModifierWord m) {
    // The capture is asked for at the moment of the call, since it may have changed before the
    // test reads the log. A view without a window counts as not holding it.
    events.push_back({what, p, m, window && window->HoldsCapture()});
  }
  bool Has(const char* what) const {
    for (const TEvent& e : events)
      if (e.what == what) return true;
    return false;
  }
  // Each name is followed by a space, the last one too, so expected strings end in a space, as in
  // "down cancelled-up ".
  std::string Whats() const {
    std::string out;
    for (const TEvent& e : events) out += e.what + " ";
    return out;
  }

  std::vector<TEvent> events;
  std::function<void()> throwOnActivate;
  bool throwOnDrag = false;
  bool afterDrag = false;
  XRect drawnBounds;
  bool drawingOpenInDraw = false;
  HWND drawingWindowInDraw = nullptr;
  int draws = 0;
};

// A parent window, a view over a 1000 x 100000 document scrolled to an area
// offset of 40000 (drawing origin 7232), and the pointer parked outside.
class ViewWindow : public testing::Test {
 protected:
  void SetUp() override {
    // Point (10, 10) is outside the parent at (100, 100), so the view window created below gets no
    // hover messages from the start.
    SendMouse(MOUSEEVENTF_MOVE, 10, 10);
    PumpUntil([] { return true; });
    // The flag is static and would carry over from an earlier test; the press test relies on the
    // first move turning it on.
    FView::sTrackingLeave = false;
    ASSERT_NE(parent.Handle(), nullptr);
    view.SetDocument(&document);
    ASSERT_TRUE(window.Create(parent.Handle()));
    // VRect is top, left, bottom, right. The origin wraps at 16384: 40000 - 2 * 16384 = 7232, so
    // client x 0 is view h 7232 and view points still fit in 16 bits.
    view.ScrollToRect(VRect{0, 40000, kHeight, 40000 + kWidth}, false);
    ASSERT_EQ(view.origin, (VShortPoint{0, 7232}));
    // Pending paints and messages are worked off before the log is cleared, so that it holds only
    // what the test itself causes.
    UpdateWindow(window.Handle());
    PumpMessages();
    view.events.clear();
  }
  void TearDown() override {
    SendMouse(MOUSEEVENTF_MOVE, 10, 10);
    PumpMessages();
    view.SetDocument(nullptr);
  }
  // The view point under the real pointer.
  VShortPoint PointerViewPoint() const {
    // The position is read back from the system, so comparisons hold even if a move lands a pixel
    // beside the requested place. x and y change places because VShortPoint has the vertical part
    // first.
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(window.Handle(), &p);
    return view.ClientToView(VShortPoint{int16_t(p.y), int16_t(p.x)});
  }
  // Gives the first event of that name, or null. The result points into view.events, so it must
  // not be used after the log is cleared or has grown.
  const TEvent* Find(const char* what) const {
    for (const TEvent& e : view.events)
      if (e.what == what) return &e;
    return nullptr;
  }

  // Members go in reverse order: the window before the view it was built on, then the parent, and
  // the document last.
  TSizedDocument document{VPoint{1000, 100000}};
  TParent parent;
  TRecordingView view;
  TViewWindow window{view};
};

TEST_F(ViewWindow, CoversItsParentAsAVisibleChildWithTheViewId) {
  RECT r;
  GetClientRect(window.Handle(), &r);
  EXPECT_EQ(r.right, kWidth);
  EXPECT_EQ(r.bottom, kHeight);
  EXPECT_EQ(GetDlgCtrlID(window.Handle()), kViewChildId);
  EXPECT_TRUE(IsWindowVisible(window.Handle()));
  EXPECT_EQ(TWindowObject::FromHandle(window.Handle()), &window);
  EXPECT_EQ(view.viewSize, (VPoint{1000, 100000})) << "Create attached the document again";
  // A second pair is used so that the failing Create does not disturb the fixture's window. A
  // missing parent is reported by the result, not by an exception.
  TRecordingView orphan;
  TViewWindow orphanWindow(orphan);
  EXPECT_FALSE(orphanWindow.Create(nullptr));
}

TEST_F(ViewWindow, RealPressDragAndReleaseCaptureAndCarryTheModifiers) {
  SendMouse(MOUSEEVENTF_MOVE, kLeft + 30, kTop + 20);
  ASSERT_TRUE(PumpUntil([&] { return view.Has("move"); })) << view.Whats();
  EXPECT_TRUE(FView::sTrackingLeave);
  VShortPoint start = PointerViewPoint();
  EXPECT_EQ(Find("move")->point, start) << "the enter reaches MouseMove";
  ASSERT_TRUE(PumpUntil([&] { return view.Has("cursor"); })) << "cursor requests: " << view.Whats();
  EXPECT_EQ(Find("cursor")->point, start);

  SendMouse(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(PumpUntil([&] { return view.Has("down"); })) << view.Whats();
  // Shift goes down after the button, so the "down" event carries the button bit alone (1) and the
  // drag carries 1 + 4 = 5.
  SendKey(VK_SHIFT, false);
  SendMouse(MOUSEEVENTF_MOVE, kLeft + 60, kTop + 50);
  ASSERT_TRUE(PumpUntil([&] { return view.Has("after"); })) << view.Whats();
  // The pointer rests from here on, so the last drag and the release must both report this point.
  VShortPoint end = PointerViewPoint();
  SendMouse(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return view.Has("up"); })) << view.Whats();
  SendKey(VK_SHIFT, true);
  PumpMessages();

  // Only the events of the press: enter and hover moves came before it.
  std::vector<TEvent> press;
  for (const TEvent& e : view.events)
    if (e.what != "move" && e.what != "cursor") press.push_back(e);
  // At least down, one drag, its "after" and up. The move may arrive as several messages, so the
  // exact number is not fixed.
  ASSERT_GE(press.size(), 4u) << view.Whats();
  EXPECT_EQ(press[0].what, "down");
  EXPECT_EQ(press[0].point, start);
  EXPECT_EQ(press[0].modifiers, 1u);
  EXPECT_TRUE(press[0].captured) << "the capture is taken before MouseDown";
  const TEvent& up = press.back();
  EXPECT_EQ(up.what, "up");
  EXPECT_EQ(up.point, end);
  // Shift is released only after the "up" event was seen, so its bit may still be set and is
  // masked out; nothing else may remain.
  EXPECT_EQ(up.modifiers & ~ModifierWord(kShiftBit), 0u) << "the button gone";
  EXPECT_FALSE(up.captured) << "the capture is released before MouseUp";
  // Each captured move is a drag followed by AfterMouseMove at the same point.
  const TEvent* lastDrag = nullptr;
  // The loop starts after the down and stops before the up, so press[i + 1] exists for each drag
  // it looks at.
  for (size_t i = 1; i + 1 < press.size(); ++i) {
    if (press[i].what != "drag") continue;
    ASSERT_EQ(press[i + 1].what, "after") << view.Whats();
    EXPECT_EQ(press[i + 1].point, press[i].point);
    EXPECT_TRUE(press[i].captured);
    lastDrag = &press[i];
  }
  ASSERT_NE(lastDrag, nullptr) << view.Whats();
  EXPECT_EQ(lastDrag->point, end);
  EXPECT_EQ(lastDrag->modifiers, 5u) << "left button and Shift";
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_GE(end.h, 7232) << "view points carry the drawing origin";

  // The right button: its messages carry bit 2 also on release.
  view.events.clear();
  SendMouse(MOUSEEVENTF_RIGHTDOWN);
  SendMouse(MOUSEEVENTF_RIGHTUP);
  ASSERT_TRUE(PumpUntil([&] { return view.Has("up"); })) << view.Whats();
  EXPECT_EQ(Find("down")->modifiers, 2u);
  EXPECT_EQ(Find("up")->modifiers, 2u);

  // Leaving the window gives MouseLeave and ends the tracking.
  SendMouse(MOUSEEVENTF_MOVE, 10, 10);
  ASSERT_TRUE(PumpUntil([&] { return view.Has("leave"); })) << view.Whats();
  EXPECT_FALSE(FView::sTrackingLeave);
}

TEST_F(ViewWindow, ActivationMessageActivatesOrCancelsTheHeldPress) {
  // SendMessageW to a window of the same thread calls its procedure directly, so the log is
  // complete on return without pumping.
  EXPECT_EQ(SendMessageW(window.Handle(), kActivationMessage, 1, 0), 0);
  EXPECT_EQ(view.Whats(), "activate ");
  // Without a press the zero form does nothing.
  view.events.clear();
  SendMessageW(window.Handle(), kActivationMessage, 0, 0);
  EXPECT_EQ(view.Whats(), "");

  SendMouse(MOUSEEVENTF_MOVE, kLeft + 40, kTop + 40);
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(PumpUntil([&] { return view.Has("down"); })) << view.Whats();
  ASSERT_EQ(GetCapture(), window.Handle());
  VShortPoint at = PointerViewPoint();
  SendMessageW(window.Handle(), kActivationMessage, 0, 0);
  const TEvent* cancelled = Find("cancelled-up");
  ASSERT_NE(cancelled, nullptr) << view.Whats();
  EXPECT_FALSE(cancelled->captured);
  EXPECT_EQ(cancelled->point, at) << "the pointer in view coordinates";
  EXPECT_EQ(GetCapture(), nullptr);
  // The cancel ended the press for the view, but the injected button is still down; it is released
  // here so that later tests start with it up.
  SendMouse(MOUSEEVENTF_LEFTUP);
  PumpMessages();
}

TEST_F(ViewWindow, ThumbTrackingOnA40000PixelDocumentDoublesTheThumbBack) {
  HWND bar = CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, kHeight - 16,
                             kWidth, 16, parent.Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(bar, nullptr);
  document.Resize(VPoint{1000, 40000});
  // SetUp left the view at 40000, which is now the document's full width, so after the resize it
  // is scrolled back to the left edge.
  view.DocumentResized();
  view.ScrollToRect(VRect{0, 0, kHeight, kWidth}, false);
  // The bar arrives with the first horizontal scroll message it sends.
  SendMessageW(window.Handle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 10000), LPARAM(bar));
  EXPECT_EQ(window.hScrollBar, bar);
  // A scroll message has 16 bits for the thumb position, so for this width the bar counts in steps
  // of two pixels: position 10000 stands for 20000, the range is 40000 / 2 = 20000 and the page
  // 300 / 2 = 150.
  EXPECT_EQ(view.visible.left, 20000);
  EXPECT_EQ(view.origin.h, 20000 % 16384);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &info));
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 20000);
  EXPECT_EQ(info.nPage, UINT(kWidth / 2));
  EXPECT_EQ(info.nPos, 10000);
  SendMessageW(window.Handle(), WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), LPARAM(bar));
  // A line step is in document pixels and is not doubled: 300 / 16 = 18, so the left edge moves
  // from 20000 to 20018.
  EXPECT_EQ(view.visible.left, 20000 + kWidth / 16);
  DestroyWindow(bar);
  // The window keeps the handle it learned from the message; it is cleared so that TearDown does
  // not work with a destroyed bar.
  window.hScrollBar = nullptr;
}

TEST_F(ViewWindow, PaintHandsTheUpdateRegionToDrawInViewCoordinates) {
  // Empties the update region, so that the paint below covers just the rectangle invalidated by
  // the test.
  ValidateRect(window.Handle(), nullptr);
  view.draws = 0;
  VRect r{10, 7242, 30, 7272};  // client {10, 10, 30, 40}
  view.InvalidateViewRect(r);
  // UpdateWindow sends the paint message straight to the procedure, and only if the update region
  // is not empty, so a count of 1 also shows that the invalidation reached the window.
  UpdateWindow(window.Handle());
  EXPECT_EQ(view.draws, 1);
  EXPECT_EQ(view.drawnBounds, XRect(r));
  EXPECT_TRUE(view.drawingOpenInDraw);
  EXPECT_FALSE(DrawingOpen());
  EXPECT_FALSE(GetUpdateRect(window.Handle(), nullptr, FALSE));
}

// The parent as a drawing target, for a drawing open on another window.
struct TParentDrawing final : IDrawingView {
  explicit TParentDrawing(HWND w) : window(w) {}
  HWND DrawingWindow() const override { return window; }
  VShortPoint DrawingOrigin() const override { return VShortPoint{0, 0}; }
  HWND window;
};

TEST_F(ViewWindow, APaintWhileAnotherWindowsDrawingIsOpenPaintsItsOwnWindow) {
  TParentDrawing other(parent.Handle());
  // The scope lasts to the end of the test, so the paint arrives while the parent is the drawing
  // window. The view's own drawing has to take its place and then give it back.
  TDrawingScope open(other);
  InvalidateRect(window.Handle(), nullptr, FALSE);
  view.draws = 0;
  UpdateWindow(window.Handle());
  EXPECT_EQ(view.draws, 1);
  EXPECT_EQ(view.drawingWindowInDraw, window.Handle());
  EXPECT_FALSE(GetUpdateRect(window.Handle(), nullptr, FALSE)) << "the paint did not validate its window";
  EXPECT_EQ(sDrawingWindow, parent.Handle()) << "the other drawing is current again";
}

TEST_F(ViewWindow, AZoomToARectangleOutsideTheDocumentChangesNothing) {
  document.Resize(VPoint{1000, 2000});
  view.DocumentResized();
  view.SetZoom(1, false);
  view.ScrollToRect(VRect{100, 200, 100 + kHeight, 200 + kWidth}, false);
  UpdateWindow(window.Handle());
  int draws = view.draws;
  VRect visible = view.visible;
  // Both rectangles miss the 1000 x 2000 document: the first starts beyond its bottom and right
  // edges, the second ends at v 0 and so only touches the top edge.
  view.ZoomToRect(VRect{5000, 5000, 6000, 6000}, 0);
  view.ZoomToRect(VRect{-50, 100, 0, 300}, 2);
  EXPECT_EQ(view.zoom, 1);
  EXPECT_EQ(view.visible, visible);
  EXPECT_FALSE(GetUpdateRect(window.Handle(), nullptr, FALSE));
  EXPECT_EQ(view.draws, draws);
  // Inside the document it zooms, centres and repaints at once.
  view.ZoomToRect(VRect{500, 1000, 550, 1075}, 0);
  // The rectangle is 50 high and 75 wide; 200 / 50 = 4 and 300 / 75 = 4, so it fills the view
  // exactly at zoom 4.
  EXPECT_EQ(view.zoom, 4);
  EXPECT_EQ(view.draws, draws + 1);
}

TEST_F(ViewWindow, GuardedProcedureReportsWhatAHandlerThrowsAndGoesOn) {
  TBoxWatch boxes;
  // What each kind of throw must show: XCancel ends the handler quietly, a standard exception
  // shows its own message with kind 1, and a type that is neither shows a fixed text with kind 2.
  struct Case {
    const char* name;
    std::function<void()> thrower;
    std::vector<TShownBox> shown;
  } cases[] = {
      {"cancel", [] { throw XCancel(); }, {}},
      {"standard", [] { throw std::runtime_error("the handler failed"); }, {{"the handler failed", 1}}},
      {"unknown", [] { throw 42; }, {{"An unknown exception was caught.", 2}}},
  };
  for (const Case& c : cases) {
    view.throwOnActivate = c.thrower;
    // The exception has to stop inside the window procedure, as it must not travel through the
    // system's message dispatch. The sender sees the ordinary result 0.
    EXPECT_EQ(SendMessageW(window.Handle(), kActivationMessage, 1, 0), 0) << c.name;
    std::vector<TShownBox> shown = boxes.Take();
    ASSERT_EQ(shown.size(), c.shown.size()) << c.name;
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].text, c.shown[i].text) << c.name;
      EXPECT_EQ(shown[i].kind, c.shown[i].kind) << c.name;
    }
  }
  view.throwOnActivate = nullptr;
  EXPECT_TRUE(IsWindow(window.Handle())) << "the window lives on";
}

TEST_F(ViewWindow, ThePressEndsOnceAsCancelledWhenTheCaptureGoesOrADragStepFails) {
  struct Case {
    const char* name;
    bool failingDrag;  // else another window takes the capture
    std::vector<TShownBox> shown;
  } cases[] = {
      {"capture taken by another window", false, {}},
      {"drag step failed and is reported", true, {{"the drag failed", 1}}},
  };
  for (const Case& c : cases) {
    TBoxWatch boxes;
    view.events.clear();
    // Sent, not injected: the button state comes from the message, so the real button stays up and
    // needs no release. MAKELPARAM(20, 10) is x 20, y 10.
    SendMessageW(window.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
    ASSERT_EQ(GetCapture(), window.Handle()) << c.name;
    if (c.failingDrag) {
      view.throwOnDrag = true;
      SendMessageW(window.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 12));
      view.throwOnDrag = false;
    } else {
      // The system tells the window that loses the capture with WM_CAPTURECHANGED, and that
      // message has to end the press.
      SetCapture(parent.Handle());
    }
    EXPECT_NE(GetCapture(), window.Handle()) << c.name;
    // In the first case the parent still holds the capture and must let it go before the next one;
    // in the second nothing is held and the call has no effect.
    ReleaseCapture();
    // The release of the ended press, and a later capture change: nothing more.
    SendMessageW(window.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(30, 12));
    SendMessageW(window.Handle(), WM_CAPTURECHANGED, 0, 0);
    // A failed drag step skips AfterMouseMove, so no "after" stands between the drag and the
    // cancelled release.
    EXPECT_EQ(view.Whats(), c.failingDrag ? "down drag cancelled-up " : "down cancelled-up ") << c.name;
    const TEvent* up = Find("cancelled-up");
    ASSERT_NE(up, nullptr) << c.name;
    EXPECT_FALSE(up->captured) << c.name;
    EXPECT_FALSE(view.PressInProgress()) << c.name;
    std::vector<TShownBox> shown = boxes.Take();
    ASSERT_EQ(shown.size(), c.shown.size()) << c.name;
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].text, c.shown[i].text) << c.name;
  }
}

TEST_F(ViewWindow, AWindowObjectGoneBeforeItsWindowLeavesNothingBound) {
  HWND h;
  {
    // Locals go in reverse order, so the window object is destroyed while its view still lives,
    // and it has to take the system window with it.
    TRecordingView other;
    TViewWindow otherWindow(other);
    ASSERT_TRUE(otherWindow.Create(parent.Handle()));
    h = otherWindow.Handle();
    EXPECT_EQ(other.window, &otherWindow);
  }
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(TWindowObject::FromHandle(h), nullptr);
  // A window destroyed under its object unbinds it.
  TRecordingView third;
  TViewWindow thirdWindow(third);
  ASSERT_TRUE(thirdWindow.Create(parent.Handle()));
  // The handle is copied because Handle() gives null once the window is destroyed, and the lookup
  // below needs the old value.
  h = thirdWindow.Handle();
  DestroyWindow(h);
  EXPECT_EQ(thirdWindow.Handle(), nullptr);
  EXPECT_EQ(TWindowObject::FromHandle(h), nullptr);
  EXPECT_FALSE(thirdWindow.WindowExists());
}

TEST_F(ViewWindow, TheDefaultCueIsDrawnInXorOnTheViewAndErasedByDrawingItAgain) {
  // A plain background to read the XOR against.
  HDC dc = GetDC(window.Handle());
  RECT all{0, 0, kWidth, kHeight};
  // Each colour byte changes clearly under the XOR, for example 0x20 ^ 0x80 = 0xA0, and a second
  // XOR gives 0x20 again.
  HBRUSH brush = CreateSolidBrush(RGB(0x20, 0x40, 0x60));
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  GdiFlush();
  auto pixel = [&](int x, int y) {
    // GDI may hold drawing calls in a batch, so they are flushed before the pixel is read.
    GdiFlush();
    return GetPixel(dc, x, y) & 0xFFFFFF;
  };
  COLORREF before = pixel(10, 20);
  FTool plain(9);
  FTool::Select(&plain);
  // View points carry the drawing origin: client (20, 10) is view (20, 7242).
  FTool::DispatchMouseDown(&view, VShortPoint{20, 7242}, 1);
  FTool::DispatchMouseDrag(&view, VShortPoint{40, 7272}, 1);
  // pixel takes client x, then y, while view points are v, then h: {20, 7242} is pixel (10, 20)
  // and {40, 7272} is pixel (40, 40).
  EXPECT_EQ(pixel(10, 20), before ^ 0x808080) << "a corner of the rubber band";
  EXPECT_EQ(pixel(40, 40), before ^ 0x808080) << "the opposite corner";
  EXPECT_EQ(pixel(25, 30), before) << "inside the band";
  FTool::DispatchMouseUp(&view, VShortPoint{40, 7272}, 0);
  EXPECT_EQ(pixel(10, 20), before);
  EXPECT_EQ(pixel(40, 40), before);
  EXPECT_FALSE(DrawingOpen());
  // The tool is a local and the view belongs to this fixture, so the static tool state has to
  // forget both before they are destroyed.
  FTool::PopToTool(nullptr);
  FTool::sView = FTool::sLastView = nullptr;
  ReleaseDC(window.Handle(), dc);
}

TEST_F(ViewWindow, XorEllipseIsDrawnInViewCoordinatesAndErasedByDrawingItAgain) {
  HDC dc = GetDC(window.Handle());
  RECT all{0, 0, kWidth, kHeight};
  HBRUSH brush = CreateSolidBrush(RGB(0x20, 0x40, 0x60));
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  auto pixel = [&](int x, int y) {
    GdiFlush();
    return GetPixel(dc, x, y) & 0xFFFFFF;
  };
  const COLORREF before = pixel(60, 50);
  // View rectangles carry the drawing origin (h 7232). Client (50, 60) is
  // view (50, 7292); the circle of radius 20 around it passes through its
  // top, left, bottom and right points.
  const VShortRect r{30, 7272, 71, 7313};
  // The right and bottom edges are exclusive: the box is 71 - 30 = 41 pixels high, rows 30 to 70,
  // which puts the centre on row 50 with 20 on each side.
  window.XorHollowEllipse(r);
  EXPECT_EQ(pixel(60, 30), before ^ 0x808080) << "top";
  EXPECT_EQ(pixel(40, 50), before ^ 0x808080) << "left";
  EXPECT_EQ(pixel(60, 50), before) << "centre";
  EXPECT_FALSE(DrawingOpen()) << "the drawing it opened is closed";
  window.XorHollowEllipse(r);
  EXPECT_EQ(pixel(60, 30), before);
  EXPECT_EQ(pixel(40, 50), before);
  // A circle at the client's top-left corner: client {10, 10, 51, 51}.
  const VShortRect box{10, int16_t(10 + 7232), 51, int16_t(51 + 7232)};
  window.XorHollowEllipse(box);
  // This box covers columns and rows 10 to 50, so its centre is (30, 30) and its topmost point
  // (30, 10).
  EXPECT_EQ(pixel(30, 10), before ^ 0x808080) << "the top of the circle";
  EXPECT_EQ(pixel(30, 30), before) << "its inside";
  window.XorHollowEllipse(box);
  EXPECT_EQ(pixel(30, 10), before) << "drawn twice, erased";
  EXPECT_FALSE(DrawingOpen());
  ReleaseDC(window.Handle(), dc);
}

TEST_F(ViewWindow, TheClientOriginIsWhereTheScreenPutsIt) {
  // The system's own conversion of client (0, 0) is the reference, so the test does not depend on
  // the size of the parent's frame or caption.
  POINT p{0, 0};
  ClientToScreen(window.Handle(), &p);
  const VShortPoint origin = window.ClientOriginOnScreen();
  EXPECT_EQ(origin.h, p.x);
  EXPECT_EQ(origin.v, p.y);
}

}  // namespace
