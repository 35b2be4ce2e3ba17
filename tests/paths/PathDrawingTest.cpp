/*
 * Checks path drawing by recording lines and squares on a test canvas and comparing them with
 * expected pixels. Drawing a primitive a second time cancels it, so canvas.Left() holds what has
 * not been cancelled, while canvas.drawn is the raw log in call order. DrawPath is called on a
 * bare view and must open and close it itself; tests of a single handle, mark or segment hold a
 * TPathDrawingScope for as long as they draw. The canvas also tracks opens, pen depth and misuse,
 * so the tests can tell whether the view was given back, also after an exception.
 */
#include "paths/PathDrawing.h"
#include "tests/support/RecordingPathView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using P = TRecordedPrimitive;

// Sets the position only. Handles and trace keep their defaults, so two such neighbours are joined
// by a straight segment.
TPathAnchor Anchor(double x, double y) {
  TPathAnchor a;
  a.x = x;
  a.y = y;
  return a;
}

// Turns primitives into text for failure messages; no test compares its result.
std::string List(const std::vector<P>& primitives) {
  std::string s;
  for (const P& p : primitives) s += Describe(p) + " ";
  return s;
}

// Takes a copy, so the canvas log keeps its order. Comparing two sorted lists ignores drawing
// order but still notices a primitive that occurs once too often.
std::vector<P> Sorted(std::vector<P> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Random paths of every shape: n anchors, open or closed, each segment a
// curve, a straight line or a trace (a[0]'s trace also on open paths, where
// it is no segment).
TPath RandomPath(std::mt19937& random, size_t n, bool closed, bool traces) {
  // Compilers may evaluate the two arguments of Anchor(c(random), c(random)) in either order, so
  // one seed can give x and y swapped elsewhere. Tests using this function must not rely on exact
  // coordinates.
  std::uniform_real_distribution<double> c(-40, 140), h(-30, 30);
  TPath path;
  path.closed = closed;
  for (size_t i = 0; i < n; ++i) {
    TPathAnchor a = Anchor(c(random), c(random));
    int kind = int(random() % 3);
    // Kind 0 leaves both handles retracted. A straight segment needs that at both of its ends, so
    // it turns up less often than a curve.
    if (kind != 0) {
      a.inDx = h(random);
      a.inDy = h(random);
      a.outDx = h(random);
      a.outDy = h(random);
    }
    if (traces && random() % 2) {
      a.trace = std::make_unique<TTracedSegment>();
      size_t points = random() % 6;  // an empty trace too
      for (size_t k = 0; k < points; ++k) a.trace->points.push_back(MakeTracePoint(c(random), c(random)));
    }
    // The anchor is moved, which hands its trace to the path without copying the points.
    path.anchors.push_back(std::move(a));
  }
  return path;
}

TEST(PathDrawing, DrawingAnyPathTwiceLeavesNothing) {
  // The fixed seed repeats the same run. One generator feeds all the nested loops, so an extra
  // draw or a changed loop order alters each later path.
  std::mt19937 random(42);
  struct Case {
    double zoom;
    VPoint offset;
  } views[] = {{1, {0, 0}}, {0.37, {-11, 5}}, {3.5, {200, -90}}};
  for (const Case& v : views) {
    for (size_t n : {0u, 1u, 2u, 3u, 7u}) {
      for (bool closed : {false, true}) {
        for (bool traces : {false, true}) {
          for (int round = 0; round < 4; ++round) {
            TPath path = RandomPath(random, n, closed, traces);
            TRecordingPathView view(v.zoom, v.offset);
            SCOPED_TRACE(testing::Message() << "zoom " << v.zoom << " n " << n << " closed " << closed
                                            << " traces " << traces << " round " << round);
            DrawPath(&view, path);
            // Checked on the raw log after the first pass: an empty path draws nothing even when
            // closed, and one anchor is enough to draw something. Without this, a DrawPath that
            // did nothing would pass the cancelling check below.
            EXPECT_EQ(view.canvas.drawn.empty(), n == 0);
            DrawPath(&view, path);
            // Cancelling works only if the second pass repeats the same pixels, so drawing must
            // depend on nothing but the path and the view.
            EXPECT_TRUE(view.canvas.Left().empty()) << List(view.canvas.Left());
            EXPECT_EQ(view.canvas.misuse, 0);
            EXPECT_FALSE(view.canvas.open);
            EXPECT_EQ(view.canvas.penDepth, 0);
          }
        }
      }
    }
  }
  DrawPath(nullptr, TPath{});  // no view: nothing
}

TEST(PathDrawing, AnchorMarksAreFiveByFiveSquaresAndTheFirstOfAnOpenPathIsHollow) {
  TPath path;
  // The fractions tell truncation from other roundings: 10.9 becomes 10, not 11, and -3.5 becomes
  // -3, not -4. The square runs from 2 before the pixel to 3 past it, so x 10 gives 8 to 13 and y
  // 20 gives 18 to 23. VRect lists top, left, bottom, right.
  path.anchors.push_back(Anchor(10.9, 20.2));
  path.anchors.push_back(Anchor(-3.5, 7.99));
  for (bool closed : {false, true}) {
    path.closed = closed;
    TRecordingPathView view;
    DrawPath(&view, path);
    // The retracted handles: two lines of no length and two 3 by 3 squares
    // on the same pixels, which cancel.
    std::vector<P> want{closed ? RecordedFill(VRect{18, 8, 23, 13}) : RecordedHollow(VRect{18, 8, 23, 13}),
                        RecordedFill(VRect{5, -5, 10, 0}),
                        RecordedLine(10, 20, -3, 7)};  // segment 1, truncated toward zero
    // Closing adds segment 0, which runs from the last anchor back to the first.
    if (closed) want.push_back(RecordedLine(-3, 7, 10, 20));
    EXPECT_EQ(Sorted(view.canvas.Left()), Sorted(want)) << "closed " << closed << ": "
                                                         << List(view.canvas.Left());
  }
}

TEST(PathDrawing, MarksOfPointsBeyondTheViewRangeStayInsideIt) {
  // Each coordinate saturates at the 32-bit edge; its square must not wrap.
  for (double c : {1e12, -1e12, 2147483647.5, -2147483648.0, 1e300}) {
    TPath path;
    // Using c and -c puts the two axes at opposite edges of the range in the same run.
    path.anchors.push_back(Anchor(c, -c));
    path.anchors.push_back(Anchor(0, 0));
    // The handle's end lies at 2c, so its square is pushed past the range as well as the anchor's.
    path.anchors[0].outDx = c;
    TRecordingPathView view;
    DrawPath(&view, path);
    for (const P& p : view.canvas.Left()) {
      // A line may run in any direction, so only squares must have ordered corners. Adding 3 to a
      // centre of 2147483647 would wrap to a negative edge and fail here.
      if (p.kind == P::kLine) continue;
      EXPECT_LE(p.a, p.c) << c << ": " << Describe(p);
      EXPECT_LE(p.b, p.d) << c << ": " << Describe(p);
    }
  }
}

TEST(PathDrawing, HandlesDrawTheirOuterPartFrom66PercentAndAThreeByThreeSquare) {
  // VPoint lists vertical before horizontal, while RecordedLine lists x before y. In the last row
  // the handle ends at (7, 1); times 2.5 that is (17.5, 2.5), and subtracting the offset, -7
  // across and 5 down, gives (24.5, -2.5), truncated to (24, -2).
  struct Case {
    const char* name;
    double x, y, dx, dy, zoom;
    VPoint offset;
    P line, square;
  } cases[] = {
      {"positive", 10, 10, 100, 50, 1, {0, 0}, RecordedLine(76, 43, 110, 60), RecordedFill(VRect{59, 109, 62, 112})},
      // 66 % of (-10, -7) is (-6.6, -4.62): truncated toward zero, not down.
      {"negative coordinates", 0, 0, -10, -7, 1, {0, 0}, RecordedLine(-6, -4, -10, -7),
       RecordedFill(VRect{-8, -11, -5, -8})},
      {"zoom and offset", 3, 2, 4, -1, 2.5, {5, -7}, RecordedLine(21, -1, 24, -2),
       RecordedFill(VRect{-3, 23, 0, 26})},
  };
  for (const Case& c : cases) {
    TPath path;
    path.anchors.push_back(Anchor(c.x, c.y));
    path.anchors.back().outDx = c.dx;
    path.anchors.back().outDy = c.dy;
    TRecordingPathView view(c.zoom, c.offset);
    TPathDrawingScope drawing(view);
    DrawOutHandle(view, path, 0);
    // Compared unsorted: the line must come before the square.
    EXPECT_EQ(view.canvas.drawn, (std::vector<P>{c.line, c.square})) << c.name << ": "
                                                                      << List(view.canvas.drawn);
  }
}

TEST(PathDrawing, HandlesNextToATraceAreNotDrawn) {
  TPath path;
  for (int i = 0; i < 3; ++i) {
    path.anchors.push_back(Anchor(10 * i, 0));
    path.anchors.back().inDx = 5;
    path.anchors.back().outDy = 5;
  }
  // This trace is segment 1, from anchor 0 to anchor 1. It hides the two handles that would shape
  // that segment, the out-handle of 0 and the in-handle of 1.
  path.anchors[1].trace = std::make_unique<TTracedSegment>();
  struct Case {
    size_t i;
    bool in, out;
  } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
  for (const Case& c : cases) {
    TRecordingPathView view;
    TPathDrawingScope drawing(view);
    DrawInHandle(view, path, c.i);
    EXPECT_EQ(view.canvas.drawn.size(), c.in ? 2u : 0u) << "in-handle of " << c.i;
    // Clearing lets the next count cover the out-handle alone; a visible handle is two primitives,
    // a line and a square.
    view.canvas.Clear();
    DrawOutHandle(view, path, c.i);
    EXPECT_EQ(view.canvas.drawn.size(), c.out ? 2u : 0u) << "out-handle of " << c.i;
  }
  // The wrap: the last anchor's out-handle of an open path shows while the
  // first anchor has no trace.
  TRecordingPathView view;
  TPathDrawingScope drawing(view);
  DrawOutHandle(view, path, 2);
  EXPECT_EQ(view.canvas.drawn.size(), 2u);
  // The count stays at the 2 left by the handle above, so index 3 of a three-anchor path added
  // nothing.
  DrawAnchorMarks(view, path, 3);
  EXPECT_EQ(view.canvas.drawn.size(), 2u) << "marks of an index past the end";
}

TEST(PathDrawing, SegmentsDrawAsOneLineByHalvingOrAlongTheirTrace) {
  TPath path;
  path.anchors.push_back(Anchor(0, 0));
  path.anchors.push_back(Anchor(40.7, 0));
  // Captures the path by reference, so each call draws its current state on a fresh view. The
  // scope is declared after the view and therefore ends before it.
  auto segmentLines = [&](double zoom) {
    TRecordingPathView view(zoom);
    TPathDrawingScope drawing(view);
    DrawPathSegment(view, path, 1);
    return view.canvas.drawn;
  };
  EXPECT_EQ(segmentLines(1), (std::vector<P>{RecordedLine(0, 0, 40, 0)})) << "straight: one line";

  // One handle retracted is a curve all the same: halved, ending at P3.
  path.anchors[1].inDy = 30;
  std::vector<P> curve = segmentLines(1);
  EXPECT_GT(curve.size(), 1u);
  // Each flat piece is drawn as three lines, so the count is a multiple of 3.
  EXPECT_EQ(curve.size() % 3, 0u);
  EXPECT_EQ(curve.back().c, 40);
  EXPECT_EQ(curve.back().d, 0);
  for (size_t k = 1; k < curve.size(); ++k) {
    EXPECT_EQ(curve[k].a, curve[k - 1].c) << "lines join at " << k;
    EXPECT_EQ(curve[k].b, curve[k - 1].d) << "lines join at " << k;
  }

  // Too long for nine halvings to flatten: 512 pieces of three lines, the
  // last ending exactly at P3.
  path.anchors[1].inDy = 3e6;
  // Nine halvings give 2^9 = 512 pieces. The end at x 8000000 still fits in 32 bits, so no
  // saturation disturbs the check.
  path.anchors[1].x = 8e6;
  std::vector<P> longCurve = segmentLines(1);
  EXPECT_EQ(longCurve.size(), 512u * 3);
  EXPECT_EQ(longCurve.back().c, 8000000);
  EXPECT_EQ(longCurve.back().d, 0);

  // A trace replaces the curve: its points, the anchors not added.
  path.anchors[1].trace = std::make_unique<TTracedSegment>();
  for (TDoublePoint p : {TDoublePoint{1.5, 2.5}, {5.5, -3.5}, {9, 9}})
    path.anchors[1].trace->points.push_back(MakeTracePoint(p.x, p.y));
  // Zoom 2 doubles the points: (1.5, 2.5) becomes (3, 5) and (5.5, -3.5) becomes (11, -7). Three
  // points give two lines, and the anchor at (0, 0) appears in neither.
  EXPECT_EQ(segmentLines(2), (std::vector<P>{RecordedLine(3, 5, 11, -7), RecordedLine(11, -7, 18, 18)}));
  path.anchors[1].trace->points.resize(1);
  EXPECT_TRUE(segmentLines(1).empty()) << "one trace point draws no line";
}

TEST(PathDrawing, SegmentZeroOfAnOpenPathIsNeverDrawnEvenWithATrace) {
  TPath path;
  path.anchors.push_back(Anchor(0, 0));
  path.anchors.push_back(Anchor(50, 0));
  path.anchors.push_back(Anchor(50, 50));
  path.anchors[0].trace = std::make_unique<TTracedSegment>();
  for (TDoublePoint p : {TDoublePoint{50, 50}, {20, 30}, {0, 0}})
    path.anchors[0].trace->points.push_back(MakeTracePoint(p.x, p.y));
  TRecordingPathView view;
  {
    // The braces end this drawing before the path is closed and the same view is opened again.
    TPathDrawingScope drawing(view);
    DrawPathSegment(view, path, 0);
  }
  EXPECT_TRUE(view.canvas.drawn.empty());
  path.closed = true;
  {
    TPathDrawingScope drawing(view);
    DrawPathSegment(view, path, 0);
  }
  // The same trace now counts as segment 0, and its three points give two lines.
  EXPECT_EQ(view.canvas.drawn.size(), 2u);
}

TEST(PathDrawing, DrawingOpensTheViewOnlyWhenNothingIsOpenAndGivesBackWhatItTook) {
  TPath path;
  path.anchors.push_back(Anchor(5, 5));
  TRecordingPathView view;
  DrawPath(&view, path);
  EXPECT_EQ(view.canvas.opens, 1);
  EXPECT_FALSE(view.canvas.open);

  // Inside a drawing opened by someone else (the view's painting, a tool's
  // drag): drawn there and left open.
  view.canvas.open = true;
  DrawPath(&view, path);
  // The count is still 1 from the first call, so DrawPath joined the open drawing instead of
  // starting its own.
  EXPECT_EQ(view.canvas.opens, 1);
  EXPECT_TRUE(view.canvas.open);
  EXPECT_EQ(view.canvas.penDepth, 0);
  view.canvas.open = false;

  // A pen that cannot be made closes the drawing it opened.
  view.canvas.failPen = true;
  EXPECT_THROW(DrawPath(&view, path), std::runtime_error);
  EXPECT_FALSE(view.canvas.open);
  // Reset so that the next exception can come only from the failing open.
  view.canvas.failPen = false;
  view.canvas.failBegin = true;
  EXPECT_THROW(DrawPath(&view, path), std::runtime_error);
  // When opening itself fails, no pen may be left behind. The misuse count covers all the calls
  // made on this view in the test.
  EXPECT_EQ(view.canvas.penDepth, 0);
  EXPECT_EQ(view.canvas.misuse, 0);
}

}  // namespace
