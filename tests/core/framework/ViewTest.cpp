/*
 * Drives views through a fake window that records scrolls, bar updates, invalidations, captures
 * and beeps, and checks the geometry and the operations that result. A document point is
 * multiplied by the zoom into area coordinates, reduced to small view coordinates, and shifted by
 * the origin to reach the client area; mouse points travel the other way. Points and sizes list
 * the vertical value first, and rectangles run top, left, bottom, right. A view needs its document
 * and zoom before it scrolls, since both set the area that scrolling is clamped to. The
 * leave-tracking flag and the tools' view pointers are static, so tests that touch them must mind
 * what others left behind.
 */
#include "core/framework/MagnifiedView.h"
#include "core/framework/Tool.h"
#include "core/framework/View.h"
#include "tests/support/FakeViewWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A magnified view over a document of a given size, visible at a given area
// rectangle (set through ScrollToRect, so the origin follows).
struct TViewFixture {
  // The members are built in declaration order, so the view exists before the window receives it.
  // The zoom comes before the scroll because it sets the area size against which the rectangle is
  // clamped or centred.
  TViewFixture(VPoint docSize, double z, VRect area) : document(docSize), window(view) {
    view.SetDocument(&document);
    view.SetZoom(z, false);
    view.ScrollToRect(area, false);
  }
  // Detaches the view while both objects are alive. The members then go in reverse order, the
  // window first and the document last.
  ~TViewFixture() { view.SetDocument(nullptr); }
  TSizedDocument document;
  FMagnifiedView view;
  TFakeViewWindow window;
};

TEST(MagnifiedView, ConversionsRoundWithTheBiasAndRectanglesRoundOutward) {
  struct Case {
    const char* name;
    double zoom;
    VRect area;  // visible part, area coordinates
    // A point is rounded down and a rectangle's far edge up. At 2/3, document 1 lies at view 0.67,
    // which gives 0 for the point and 1 for the edge. Scrolled to 40000 at zoom 2, document 20010
    // lies at area 40020, and taking off 32768 leaves 7252.
    int32_t doc, docToView, docBottomToView;  // DocToViewPoint / DocToViewRect bottom
    // The way back divides by the zoom and rounds the same way: at 2/3, view 3 is document 4.5,
    // giving 4 and 5. Negative values follow suit: at zoom 4, view -2 is document -0.5, giving -1
    // for the point and 0 for the edge.
    int32_t viewPt, viewToDoc, viewBottomToDoc;  // ViewToDocPoint / ViewToDocRect bottom
  } cases[] = {
      {"1/3", 1.0 / 3, {0, 0, 50, 50}, 3, 1, 1, 1, 3, 3},
      {"1/3 inside a pixel", 1.0 / 3, {0, 0, 50, 50}, 2, 0, 1, 2, 6, 6},
      {"2/3", 2.0 / 3, {0, 0, 50, 50}, 3, 2, 2, 2, 3, 3},
      {"2/3 straddling", 2.0 / 3, {0, 0, 50, 50}, 1, 0, 1, 3, 4, 5},
      {"16", 16, {0, 0, 50, 50}, 1, 16, 16, 17, 1, 2},
      {"16 at a pixel edge", 16, {0, 0, 50, 50}, 2, 32, 32, 16, 1, 1},
      // Fitted zooms whose products land a hair beside the integer: the bias
      // keeps floor and ceil on the exact side.
      {"7/3 bias", 7.0 / 3, {0, 0, 50, 50}, 27, 63, 63, 35, 15, 15},
      {"13/3 bias", 13.0 / 3, {0, 0, 50, 50}, 27, 117, 117, 13, 3, 3},
      // Scrolled past 16384: view coordinates stay small, documents round-trip.
      {"2 scrolled to 40000", 2, {0, 40000, 50, 40050}, 20010, 7252, 7252, 7252, 20010, 20010},
      // Left of and above the picture (the margin round a centred one):
      // floor, not truncation toward 0, so a click there is off the document.
      {"1/3 left of the picture", 1.0 / 3, {0, 0, 50, 50}, -3, -1, -1, -1, -3, -3},
      {"2/3 left of the picture", 2.0 / 3, {0, 0, 50, 50}, -2, -2, -1, -1, -2, -1},
      {"1 left of the picture", 1, {0, 0, 50, 50}, -1, -1, -1, -1, -1, -1},
      {"4 left of the picture", 4, {0, 0, 50, 50}, -1, -4, -4, -2, -1, 0},
      {"16 left of the picture", 16, {0, 0, 50, 50}, -2, -32, -32, -17, -2, -1},
  };
  for (const Case& c : cases) {
    TSizedDocument d({1000, 1000});
    FMagnifiedView v;
    v.SetDocument(&d);
    // Set directly: the conversions hold at any zoom and scroll position.
    v.zoom = c.zoom;
    // Far larger than the document at these zooms, so that the scroll to 40000 is neither clamped
    // nor centred.
    v.viewSize = VPoint{100000, 100000};
    v.ScrollToRect(c.area, false);
    VPoint p{c.doc, c.doc};
    v.DocToViewPoint(p);
    EXPECT_EQ(p.h, c.docToView) << c.name;
    VRect r{0, 0, c.doc, c.doc};
    v.DocToViewRect(r);
    EXPECT_EQ(r.right, c.docBottomToView) << c.name;
    VPoint q{c.viewPt, c.viewPt};
    v.ViewToDocPoint(q);
    EXPECT_EQ(q.h, c.viewToDoc) << c.name;
    // In the scrolled case only the horizontal axis has moved, so the vertical result differs from
    // the expected one and is left out.
    if (c.area.top == c.area.left) {
      EXPECT_EQ(q.v, c.viewToDoc) << c.name;
    }
    VRect s{0, 0, c.viewPt, c.viewPt};
    v.ViewToDocRect(s);
    EXPECT_EQ(s.right, c.viewBottomToDoc) << c.name;
    v.SetDocument(nullptr);
  }
}

// Near edges round down and far edges up, so neighbouring pixels can share a view pixel, and
// converting there and back may enlarge a rectangle: document 1..2 becomes view 0..2, which is
// document 0..3.
TEST(MagnifiedView, ARectangleCoversEveryViewPixelItTouches) {
  TViewFixture f({1000, 1000}, 2.0 / 3, {0, 0, 50, 50});
  VRect r{1, 1, 2, 2};  // document pixel 1 spans view 0.67 .. 1.33
  f.view.DocToViewRect(r);
  EXPECT_EQ(r, (VRect{0, 0, 2, 2}));
  VRect back{1, 1, 2, 2};  // view pixel 1 spans document 1.5 .. 3
  f.view.ViewToDocRect(back);
  EXPECT_EQ(back, (VRect{1, 1, 3, 3}));
}

TEST(MagnifiedView, ZoomStepsAndTheirLimits) {
  // This is (2^31 - 1) / 2^52, about 4.8e-7, and so just under the 2^-21 of the next check.
  EXPECT_EQ(ZoomEpsilon, 2147483647.0 / 4503599627370496.0);
  EXPECT_LT(ZoomEpsilon, 1.0 / (1 << 21));
  EXPECT_EQ(ZoomSteps[0], 0.01);
  EXPECT_EQ(ZoomSteps[kZoomStepCount - 1], 16.0);
  for (int i = 1; i < kZoomStepCount; ++i) EXPECT_LT(ZoomSteps[i - 1], ZoomSteps[i]) << i;

  struct Case {
    const char* name;
    VPoint doc;
    // A zoom within the bias of a step counts as being on it: 1 less half the bias goes in to 2,
    // while 1 less twice the bias goes in to 1 first. At either end of the table the zoom stays
    // where it is.
    double zoom, in, out;
  } cases[] = {
      {"1", {100, 100}, 1, 2, 2.0 / 3},
      {"just below 1", {100, 100}, 0.999, 1, 2.0 / 3},
      {"1 less twice the bias", {100, 100}, 1 - 2 * ZoomEpsilon, 1, 2.0 / 3},
      {"1 less half the bias", {100, 100}, 1 - ZoomEpsilon / 2, 2, 2.0 / 3},
      {"bottom step", {1000, 1000}, 0.01, 0.015, 0.01},
      {"top step", {100, 100}, 16, 16, 12},
      {"between the top steps", {100, 100}, 15, 16, 12},
      {"capped by MaxZoom", {2000, 3000}, 5, 16380.0 / 3000, 4},
  };
  for (const Case& c : cases) {
    TSizedDocument d(c.doc);
    FMagnifiedView v;
    v.SetDocument(&d);
    // Assigned directly, so that a start such as 0.999 reaches the step search without being
    // clamped or snapped.
    v.zoom = c.zoom;
    EXPECT_EQ(v.NextZoomIn(), c.in) << c.name;
    EXPECT_EQ(v.NextZoomOut(), c.out) << c.name;
    v.SetDocument(nullptr);
  }

  struct Limits {
    VPoint doc;
    // The minimum keeps the shorter side at 2 pixels but is at least 0.01: 2 / 50 is 0.04, and 2 /
    // 2000 is raised to 0.01. The maximum keeps the longer side within 16380 pixels and is at most
    // 16: 16380 / 20000 is 0.819. A very long, thin document therefore gets a minimum above its
    // maximum.
    double minZoom, maxZoom;
  } limits[] = {{{100, 50}, 0.04, 16}, {{2000, 3000}, 0.01, 16380.0 / 3000}, {{1, 20000}, 2, 0.819}};
  for (const Limits& l : limits) {
    TSizedDocument d(l.doc);
    FMagnifiedView v;
    v.SetDocument(&d);
    EXPECT_EQ(v.MinZoom(), l.minZoom) << l.doc.v << "x" << l.doc.h;
    EXPECT_EQ(v.MaxZoom(), l.maxZoom) << l.doc.v << "x" << l.doc.h;
    v.SetDocument(nullptr);
  }
}

// The zoom asked for is limited first and then, if the view snaps, lowered to a step: 6 is cut to
// 16380 / 3000 = 5.46 and snaps to 5. Area sizes round up, so 100 pixels at 2/3 take 67.
TEST(MagnifiedView, SetZoomClampsSnapsAndResizesTheArea) {
  struct Case {
    const char* name;
    VPoint doc;
    double asked;
    bool snap;
    double zoom;
    VPoint area;
  } cases[] = {
      {"below MinZoom", {100, 50}, 0.001, false, 0.04, {4, 2}},
      {"above MaxZoom", {100, 50}, 100, false, 16, {1600, 800}},
      {"MinZoom wins over MaxZoom", {1, 20000}, 1, false, 2, {2, 40000}},
      {"snapped down", {100, 100}, 0.7, true, 2.0 / 3, {67, 67}},
      {"snapped below MaxZoom", {2000, 3000}, 6, true, 5, {10000, 15000}},
      {"unsnapped", {100, 100}, 0.7, false, 0.7, {70, 70}},
  };
  for (const Case& c : cases) {
    TSizedDocument d(c.doc);
    FMagnifiedView v;
    TFakeViewWindow w(v);
    v.SetDocument(&d);
    v.snapToSteps = c.snap;
    // Attaching the document can touch these counters as well, so the checks compare against their
    // values just before the zoom.
    int barsBefore = w.barUpdates, wholeBefore = w.wholeInvalidations;
    v.SetZoom(c.asked, true);
    EXPECT_EQ(v.zoom, c.zoom) << c.name;
    EXPECT_EQ(v.viewSize, c.area) << c.name;
    EXPECT_GT(w.barUpdates, barsBefore) << c.name;
    // One repaint of the whole window is required, whereas the bars may be updated more than once.
    EXPECT_EQ(w.wholeInvalidations, wholeBefore + 1) << c.name;
    // The same zoom again changes no size: no bars, no repaint.
    barsBefore = w.barUpdates;
    v.SetZoom(c.asked, true);
    EXPECT_EQ(w.barUpdates, barsBefore) << c.name;
    EXPECT_EQ(w.wholeInvalidations, wholeBefore + 1) << c.name;
    v.SetDocument(nullptr);
  }
}

// An area larger than the window is clamped: asking for top 500 of 100 rows with 50 shown gives
// 50. A smaller one is centred by half the spare space, rounded toward 0: a window of 211 over 200
// columns has 11 to spare and starts at -5, and one of 103 over 100 rows starts at -1.
TEST(View, ScrollToRectClampsOrCentresAndScrollsTheContents) {
  struct Case {
    const char* name;
    VRect asked;
    VRect visible;
  } cases[] = {
      {"inside", {10, 20, 60, 120}, {10, 20, 60, 120}},
      {"past the end", {500, 500, 550, 600}, {50, 100, 100, 200}},
      {"before the start", {-30, -40, 20, 60}, {0, 0, 50, 100}},
      {"10 narrower than the window", {0, 0, 50, 210}, {0, -5, 50, 205}},
      {"11 narrower than the window", {0, 0, 50, 211}, {0, -5, 50, 206}},
      {"shorter than the window", {0, 0, 103, 100}, {-1, 0, 102, 100}},
  };
  for (const Case& c : cases) {
    TSizedDocument d({100, 200});
    FView v;
    TFakeViewWindow w(v);
    v.SetDocument(&d);
    // Puts the view at the top left with a known size, so that the single scroll recorded later
    // equals the move from 0,0.
    v.ScrollToRect(VRect{0, 0, 50, 100}, false);
    w.scrolls.clear();
    v.ScrollToRect(c.asked, true);
    EXPECT_EQ(v.visible, c.visible) << c.name;
    // The contents move against the view: going to 10,20 scrolls them by -10,-20. A request that
    // is clamped back to 0,0 moves nothing and must not scroll.
    if (c.visible.top == 0 && c.visible.left == 0)
      EXPECT_TRUE(w.scrolls.empty()) << c.name;
    else
      EXPECT_EQ(w.scrolls, (std::vector<VPoint>{{-c.visible.top, -c.visible.left}})) << c.name;
    // Asking for what is shown does nothing at all.
    int bars = w.barUpdates;
    v.ScrollToRect(c.visible, true);
    EXPECT_EQ(w.barUpdates, bars) << c.name;
    v.SetDocument(nullptr);
  }
}

TEST(View, ScrollBarsHalveTheirRangeToFit16BitsAndThumbsAreDoubledBack) {
  struct Shift {
    int32_t size, shift;
  } shifts[] = {{0, 0}, {32767, 0}, {32768, 1}, {40000, 1}, {65535, 1}, {65536, 2}, {200000, 3}};
  // The shift is the smallest one that brings the size down to 32767 or less: 65535 halves to
  // 32767, but 65536 halves to 32768 and needs a second halving.
  for (const Shift& s : shifts) EXPECT_EQ(ScrollBarShift(s.size), s.shift) << s.size;

  TSizedDocument d({1000, 40000});
  FView v;
  TFakeViewWindow w(v);
  v.SetDocument(&d);
  v.ScrollToRect(VRect{0, 0, 400, 500}, false);
  // The width of 40000 is halved to a range of 20000, and the 500 visible columns to a page of
  // 250. The height of 1000 needs no shift.
  EXPECT_EQ(w.hBar, (TScrollBarState{0, 20000, 250, 0}));
  EXPECT_EQ(w.vBar, (TScrollBarState{0, 1000, 400, 0}));

  struct Step {
    const char* name;
    // The steps build on one another, each starting where the last one ended, so their order
    // matters. A line is 31 here and a page is the visible width of 500. The right end is 40000 -
    // 500.
    int32_t code, thumb, left;
  } steps[] = {
      {"thumb track", kScrollThumbTrack, 10000, 20000},
      {"thumb position", kScrollThumbPosition, 10001, 20002},
      {"line right", kScrollLineDown, 0, 20002 + 31},
      {"line left", kScrollLineUp, 0, 20002},
      {"page right", kScrollPageDown, 0, 20502},
      {"page left", kScrollPageUp, 0, 20002},
      {"right end", kScrollBottom, 0, 39500},
      {"left end", kScrollTop, 0, 0},
  };
  for (const Step& s : steps) {
    v.OnHScroll(s.code, s.thumb);
    EXPECT_EQ(v.visible.left, s.left) << s.name;
    EXPECT_EQ(v.visible.right - v.visible.left, 500) << s.name;
    // Only the bar loses the low bit: after a line right the view stands at 20033 while the bar
    // shows 10016.
    EXPECT_EQ(w.hBar.position, s.left >> 1) << s.name;
  }
  // Vertically the whole document fits in 16 bits: the thumb is taken as it is.
  v.OnVScroll(kScrollThumbTrack, 300);
  EXPECT_EQ(v.visible.top, 300);
  // An axis that the window shows whole does not scroll.
  d.Resize({300, 40000});
  v.DocumentResized();
  v.ScrollToRect(VRect{0, 0, 400, 500}, false);
  // The 300 rows sit centred in the 400 shown, starting at -50, and the page down must not disturb
  // that.
  VRect before = v.visible;
  v.OnVScroll(kScrollPageDown, 0);
  EXPECT_EQ(v.visible, before);
  v.SetDocument(nullptr);
}

// View coordinates leave out whole multiples of 16384: 40000 - 2 * 16384 is 7232. Client 20 is
// then view 7252, and document 40010 is view 7242, which lies 10 pixels into the window.
TEST(View, ScrolledTo40000TheOriginIs7232AndEverythingStaysIn16Bits) {
  TSizedDocument d({1000, 100000});
  FView v;
  TFakeViewWindow w(v);
  v.SetDocument(&d);
  v.ScrollToRect(VRect{0, 0, 300, 500}, false);
  // Moves the corner and keeps the 300 by 500 size set by the line before.
  v.ScrollToPoint(VPoint{0, 40000});
  EXPECT_EQ(v.origin, (VShortPoint{0, 7232}));
  EXPECT_EQ(v.GetVisibleRect(), (VRect{0, 7232, 300, 7732}));
  EXPECT_EQ(v.ClientToView(VShortPoint{10, 20}), (VShortPoint{10, 7252}));
  VRect r{0, 40010, 10, 40110};
  v.DocToViewRect(r);
  EXPECT_EQ(r, (VRect{0, 7242, 10, 7342}));
  w.invalidated.clear();
  v.InvalidateViewRect(r);
  ASSERT_EQ(w.invalidated.size(), 1u);
  EXPECT_EQ(w.invalidated[0], (VRect{0, 10, 10, 110}));
  // A rectangle far outside is clamped to 16 bits, not wrapped.
  v.InvalidateViewRect(VRect{-100000, 0, 100000, 50000});
  // The origin is taken off first and the result is then clamped: left 0 becomes -7232, and right
  // 50000 becomes 42768, which is cut to 32767.
  EXPECT_EQ(w.invalidated.back(), (VRect{-32768, -7232, 32767, 32767}));
  // The remainder keeps the sign of the position. Rounding down to a multiple of 16384 would give
  // 9152 instead.
  EXPECT_EQ(DrawingOriginOf(-40000), -7232);
  v.SetDocument(nullptr);
}

TEST(MagnifiedView, ZoomToRectFitsAndCentresAndOutsideTheDocumentOnlyBeeps) {
  TViewFixture f({100, 100}, 1, VRect{0, 0, 50, 50});
  // Wholly outside the 100 by 100 document, so there is nothing to zoom to, and both zoom and
  // position must survive.
  f.view.ZoomToRect(VRect{200, 200, 300, 300}, 0);
  EXPECT_EQ(f.window.beeps, 1);
  EXPECT_EQ(f.view.zoom, 1);
  EXPECT_EQ(f.view.visible, (VRect{0, 0, 50, 50}));
  f.view.ZoomToRect(VRect{-10, 100, 50, 200}, 2);  // clipped to nothing on the right
  EXPECT_EQ(f.window.beeps, 2);
  EXPECT_EQ(f.view.zoom, 1);

  int updates = f.window.updates;
  f.view.ZoomToRect(VRect{50, 50, 75, 75}, 0);  // 25 pixels fill 50: zoom 2, centred on 62
  EXPECT_EQ(f.view.zoom, 2);
  EXPECT_EQ(f.view.viewSize, (VPoint{200, 200}));
  // The middle of 50..75 is taken as 62, which is 124 at zoom 2. Half the window's 50 pixels
  // before it is 99.
  EXPECT_EQ(f.view.visible, (VRect{99, 99, 149, 149}));
  EXPECT_EQ(f.window.updates, updates + 1);
  f.view.ZoomToRect(VRect{0, 0, 100, 100}, 50);  // the zoom asked for is capped at MaxZoom
  EXPECT_EQ(f.view.zoom, 16);
}

// Logs the view operations the mouse messages turn into.
class TLoggingView : public FMagnifiedView {
 public:
  void Activate() override { log += "activate "; }
  void MouseMove(VShortPoint p, ModifierWord m) override { Add("move", p, m); }
  void MouseLeave() override { log += "leave "; }
  void MouseDown(VShortPoint p, ModifierWord m) override {
    // Logs whether the capture is already held at the moment of the call, which shows the order in
    // which the view takes it and calls this method. The window pointer may be null.
    Add(window && window->HoldsCapture() ? "down(captured)" : "down", p, m);
  }
  void MouseDrag(VShortPoint p, ModifierWord m) override { Add("drag", p, m); }
  void MouseUp(VShortPoint p, ModifierWord m, bool cancelled) override {
    // An entry without the captured mark shows that the view let go of the capture before
    // reporting the release.
    Add(std::string(cancelled ? "cancelled-up" : "up") +
            (window && window->HoldsCapture() ? "(captured)" : ""), p, m);
  }
  void AfterMouseMove(VShortPoint p, ModifierWord m) override { Add("after", p, m); }
  void Add(const std::string& what, VShortPoint p, ModifierWord m) {
    // An entry reads name@vertical,horizontal/modifiers and ends with a space, which the expected
    // strings must include.
    log += what + "@" + std::to_string(p.v) + "," + std::to_string(p.h) + "/" + std::to_string(m) + " ";
  }
  std::string log;
};

TEST(View, MouseMessagesBecomeViewOperationsAtViewPoints) {
  TSizedDocument d({1000, 100000});
  TLoggingView v;
  TFakeViewWindow w(v);
  v.SetDocument(&d);
  v.ScrollToRect(VRect{0, 40000, 300, 40500}, false);  // origin h 7232
  // The flag is static and may still be set by an earlier test, in which case the first move would
  // not ask for a leave notice.
  FView::sTrackingLeave = false;
  v.PointerMoved({1, 2}, 0);
  v.PointerMoved({1, 3}, 0);
  v.ButtonPressed({1, 3}, 1);
  v.PointerMoved({2, 4}, 5);
  v.ButtonReleased({2, 4}, 4);
  v.PointerLeft();
  // With the origin at 7232, client column 2 is logged as 7234. A move during the press becomes a
  // drag followed by an after-move, while a move without a press is logged as a move alone.
  EXPECT_EQ(v.log,
            "move@1,7234/0 move@1,7235/0 down(captured)@1,7235/1 drag@2,7236/5 after@2,7236/5 "
            "up@2,7236/4 leave ");
  // The first move asks for the notice and later ones rely on it, until the leave clears the flag.
  EXPECT_EQ(w.leaveRequests, 1);
  EXPECT_FALSE(FView::sTrackingLeave);

  // Activation: 1 activates, 0 cancels a press the view holds.
  v.log.clear();
  v.ActivationChanged(true);
  v.ActivationChanged(false);  // no press: nothing
  v.ButtonPressed({5, 5}, 1);
  // Losing activation brings no mouse position, so the cancelled release takes the cursor from the
  // window, here 7,7240 in view coordinates, with modifiers 0.
  w.cursor = VShortPoint{7, 8};
  v.ActivationChanged(false);
  EXPECT_EQ(v.log, "activate down(captured)@5,7237/1 cancelled-up@7,7240/0 ");
  EXPECT_FALSE(w.capture);
  v.SetDocument(nullptr);
}

TEST(View, ALostCaptureOrAFailedMouseMessageEndsThePressOnceAsCancelled) {
  struct Case {
    const char* name;
    bool captureTaken;  // another window (a box) took the capture first
  } cases[] = {{"capture taken by another window", true}, {"mouse message failed", false}};
  for (const Case& c : cases) {
    TSizedDocument d({100, 100});
    TLoggingView v;
    TFakeViewWindow w(v);
    v.SetDocument(&d);
    v.ButtonPressed({5, 5}, 1);
    EXPECT_TRUE(v.PressInProgress()) << c.name;
    // Clears only the fake's capture. The view still believes in its press until it is told
    // otherwise.
    if (c.captureTaken) w.capture = false;
    w.cursor = VShortPoint{7, 8};
    v.EndPressCancelled();
    v.EndPressCancelled();              // the second change of capture: nothing
    v.ButtonReleased({7, 8}, 0);        // the late release of the ended press: nothing
    // Two cancellations and a late release must leave a single cancelled-up, or a tool would
    // finish the same press twice.
    EXPECT_EQ(v.log, "down(captured)@5,5/1 cancelled-up@7,8/0 ") << c.name;
    EXPECT_FALSE(w.capture) << c.name;
    EXPECT_FALSE(v.PressInProgress()) << c.name;
    // Without a press in progress nothing ends.
    v.log.clear();
    v.EndPressCancelled();
    EXPECT_EQ(v.log, "") << c.name;
    v.SetDocument(nullptr);
  }
}

TEST(View, AViewGoneBeforeItsLeaveNoticeLetsTheNextViewAskAgain) {
  FView::ForgetLeaveTracking();
  {
    TLoggingView first;
    TFakeViewWindow w(first);
    first.PointerMoved({1, 1}, 0);
    EXPECT_TRUE(FView::sTrackingLeave);
  }  // gone with the pointer over it, as at the end of a run
  // If the flag outlived its view, the next view would take the notice as already requested and
  // would never hear of the pointer leaving.
  EXPECT_FALSE(FView::sTrackingLeave);
  TLoggingView second;
  TFakeViewWindow w(second);
  second.PointerMoved({1, 1}, 0);
  EXPECT_EQ(w.leaveRequests, 1);
  EXPECT_EQ(second.log, "move@1,1/0 ");
  second.PointerLeft();
  // A cursor request before any move (the tool's cue shows from it) asks too, once.
  second.CursorRequested();
  second.CursorRequested();
  EXPECT_EQ(w.leaveRequests, 2);
  second.PointerMoved({2, 2}, 0);
  // The move finds the request made by the cursor request still pending and adds none.
  EXPECT_EQ(w.leaveRequests, 2);
  second.PointerLeft();
}

TEST(View, ViewsLeaveTheirDocumentAndTheToolsWhenTheyGo) {
  TSizedDocument d({10, 10});
  auto* a = new FView;
  auto* b = new FView;
  a->SetDocument(&d);
  b->SetDocument(&d);
  // A new view goes to the head of the document's list, so b comes first and links to a.
  EXPECT_EQ(d.views, b);
  EXPECT_EQ(b->nextView, a);
  EXPECT_EQ(a->viewSize, (VPoint{10, 10}));
  // Both static pointers name b so that its destructor has to clear them. Left alone, they would
  // point at freed memory.
  FTool::sView = b;
  FTool::sLastView = b;
  delete b;
  EXPECT_EQ(d.views, a);
  EXPECT_EQ(FTool::sView, nullptr);
  EXPECT_EQ(FTool::sLastView, nullptr);
  delete a;
  EXPECT_EQ(d.views, nullptr);
}

}  // namespace

namespace {

TEST(View, ViewUpdaterUpdatesTheWindowWhenItsScopeEndsAlsoByAnException) {
  FView v;
  TFakeViewWindow w(v);
  { FViewUpdater update(&v); }
  EXPECT_EQ(w.updates, 1);
  try {
    FViewUpdater update(&v);
    // Unwinding destroys the updater before the handler runs, so the update has been made by the
    // time the count is checked.
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(w.updates, 2);
  FViewUpdater none(nullptr);  // a tool without a view updates nothing
}

}  // namespace
