// The magic pen's own decisions and moves: the hover state table, the mouse
// trace point, an anchor dragged with both of its traces re-routed, and the
// snap onto the first anchor, with the screen checked against the whole
// path drawn once after every move.
#include "paths/EdgeSearch.h"
#include "paths/MagicPenEdits.h"
#include "paths/PathDrawing.h"
#include "tests/paths/PlainColourImage.h"
#include "tests/support/RecordingPathView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>

namespace {

using edgetest::TPlainColourImage;

// x is horizontal and y vertical, so fx takes h and fy takes v; the arguments come in the opposite
// order, v first.
TTracePoint At(int32_t v, int32_t h) { return TTracePoint{v, h, double(h), double(v)}; }

// A straight 8-connected trace from a to b.
std::unique_ptr<TTracedSegment> Trace(TDoublePoint a, TDoublePoint b) {
  auto t = std::make_unique<TTracedSegment>();
  TTracePoint p = MakeTracePoint(a.x, a.y);
  const TTracePoint e = MakeTracePoint(b.x, b.y);
  t->points.push_back(p);
  while (p.v != e.v || p.h != e.h) {
    // Each comparison pair yields -1, 0 or 1, so the walk goes diagonally until one coordinate
    // matches and then straight. Equal ends skip the loop and leave a single point.
    p = At(p.v + (e.v > p.v) - (e.v < p.v), p.h + (e.h > p.h) - (e.h < p.h));
    t->points.push_back(p);
  }
  // The walk ends on a rounded lattice point; putting e back restores the anchor's exact fraction,
  // which the drag test compares for equality.
  t->points.back() = e;
  return t;
}

// Anchors at the points, every segment traced straight; closed adds segment 0.
TPath TracedPath(std::initializer_list<TDoublePoint> points, bool closed) {
  TPath path;
  for (TDoublePoint p : points) {
    TPathAnchor a;
    a.x = p.x;
    a.y = p.y;
    path.anchors.push_back(std::move(a));
  }
  const size_t n = path.anchors.size();
  // A trace belongs to the anchor at its end: anchor i holds the segment from i - 1 to i. Anchor 0
  // holds the closing segment and has no trace while the path is open.
  for (size_t i = 1; i < n; ++i)
    path.anchors[i].trace = Trace({path.anchors[i - 1].x, path.anchors[i - 1].y}, {path.anchors[i].x, path.anchors[i].y});
  if (closed && n > 0)
    path.anchors[0].trace = Trace({path.anchors[n - 1].x, path.anchors[n - 1].y}, {path.anchors[0].x, path.anchors[0].y});
  path.closed = closed;
  return path;
}

// Draws the path once on a fresh view with the same zoom and offset. The result is what the screen
// must hold after any series of partial updates.
std::vector<TRecordedPrimitive> Drawn(const TPath& path, const TRecordingPathView& like) {
  TRecordingPathView view(like.zoom, like.offset);
  DrawPath(&view, path);
  return view.canvas.Left();
}

// The short point takes the vertical coordinate first, and the cast drops any fraction.
VShortPoint ViewAt(const IPathView& view, double x, double y) {
  const TDoublePoint p = DocToViewPoint(view, {x, y});
  return VShortPoint{int16_t(p.y), int16_t(p.x)};
}

// A segment is reported by the index of its ending anchor, so the closing segment is 0. Over
// nothing the index is the anchor count, 3 here, except that the empty path reports 1. Alt over
// nothing acts as if on the last anchor while the path is open, unless Ctrl is down as well.
TEST(MagicPenHover, StatesByWhatIsUnderThePointer) {
  const TPath open = TracedPath({{10, 10}, {30, 10}, {30, 30}}, false);
  const TPath closed = TracedPath({{10, 10}, {30, 10}, {30, 30}}, true);
  const TPath one = TracedPath({{10, 10}}, false);
  const TPath empty;
  TRecordingPathView view;
  struct {
    const char* name;
    const TPath& path;
    double x, y;
    ModifierWord modifiers;
    TMagicHoverState state;
    size_t index;
  } cases[] = {
      {"middle anchor, Ctrl", open, 30, 10, kControlBit, kMagicOnAnchorCtrl, 1},
      {"last anchor", open, 30, 30, 0, kMagicOnLastAnchor, 2},
      {"last anchor, Alt", open, 30, 30, kAltBit, kMagicOnLastAnchor, 2},
      {"first anchor", open, 10, 10, 0, kMagicOnFirstAnchor, 0},
      {"middle anchor", open, 30, 10, 0, kMagicOnOtherAnchor, 1},
      {"closed path's last anchor", closed, 30, 30, 0, kMagicOnOtherAnchor, 2},
      {"closed path's first anchor", closed, 10, 10, 0, kMagicOnOtherAnchor, 0},
      {"only anchor", one, 10, 10, 0, kMagicOnLastAnchor, 0},
      {"segment, Ctrl", open, 20, 10, kControlBit, kMagicOnSegmentCtrl, 1},
      {"segment", open, 30, 20, 0, kMagicOnSegment, 2},
      {"closing segment", closed, 20, 20, 0, kMagicOnSegment, 0},
      {"nothing, open", open, 60, 60, 0, kMagicAppend, 3},
      {"nothing, Ctrl", open, 60, 60, kControlBit, kMagicCloseCtrl, 3},
      {"nothing, Ctrl and Alt", open, 60, 60, kControlBit | kAltBit, kMagicCloseCtrl, 3},
      {"nothing, Alt", open, 60, 60, kAltBit, kMagicOnLastAnchor, 3},
      {"nothing, closed", closed, 60, 60, kControlBit, kMagicRender, 3},
      {"nothing, one anchor, Ctrl", one, 60, 60, kControlBit, kMagicAppend, 1},
      {"empty path, Alt", empty, 60, 60, kAltBit, kMagicOnLastAnchor, 1},
      {"empty path", empty, 60, 60, kCapsLockBit, kMagicAppend, 1},
  };
  for (const auto& c : cases) {
    const TMagicHover h = MagicPenHoverState(view, ViewAt(view, c.x, c.y), c.modifiers, c.path);
    EXPECT_EQ(h.state, c.state) << c.name;
    EXPECT_EQ(h.index, c.index) << c.name;
  }
  // On a traced segment the position is the nearest trace point's index.
  const TMagicHover h = MagicPenHoverState(view, ViewAt(view, 24, 10), 0, open);
  EXPECT_EQ(h.position, 14.0);
}

TEST(MagicPenHover, MouseTracePointKeepsTheExactPosition) {
  TRecordingPathView view(4.0, VPoint{10, 6});
  // The view point is given as (v, h) and the offset is added before dividing by the zoom: x = (9
  // + 6) / 4 = 3.75 and y = (31 + 10) / 4 = 10.25. The lattice point is the rounded 4 and 10.
  const TTracePoint p = MouseTracePoint(view, VShortPoint{31, 9});
  EXPECT_EQ(p.fx, 15.0 / 4);
  EXPECT_EQ(p.fy, 41.0 / 4);
  EXPECT_EQ(p.h, 4);
  EXPECT_EQ(p.v, 10);
}

TEST(MagicPenEdits, DraggedAnchorsAndTheSnapKeepTheScreen) {
  std::mt19937 random(3376);
  auto uniform = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  TPlainColourImage image(3, 48, 48, 0);
  for (int32_t v = 0; v < 48; ++v)
    for (int32_t h = 0; h < 48; ++h)
      image.Set(v, h, uint8_t(((v - 24) * (v - 24) + (h - 22) * (h - 22) < 150 ? 200 : 40) + uniform(0, 20)));
  for (bool closed : {false, true})
    for (int round = 0; round < 6; ++round) {
      TPath path = TracedPath({{8, 8}, {40, 9.5}, {38.25, 40}, {7, 36}}, closed);
      // One Bezier segment among the traces.
      if (round % 2) path.anchors[2].trace.reset();
      TRecordingPathView view(1.5, VPoint{-4, 2});
      // The whole path goes on the screen first, because the drags that follow update this picture
      // instead of drawing it anew.
      DrawPath(&view, path);
      for (int step = 0; step < 10; ++step) {
        const size_t i = size_t(uniform(0, 3));
        const TTracePoint q = MakeTracePoint(uniform(0, 470) / 10.0, uniform(0, 470) / 10.0);
        DragMagicAnchor(image, &view, path, i, q, 100, 6.5);
        ASSERT_EQ(path.anchors[i].x, q.fx);
        for (size_t k = 0; k < path.anchors.size(); ++k) {
          const TTracedSegment* t = path.anchors[k].trace.get();
          if (!t || (k == 0 && !closed)) continue;
          // For anchor 0 of the closed path the previous anchor is the last one, so the closing
          // trace is checked too.
          const TPathAnchor& start = path.anchors[PreviousAnchorIndex(path, k)];
          EXPECT_EQ(t->points.back().fx, path.anchors[k].x) << k;
          EXPECT_EQ(t->points.front().fx, start.x) << k;
        }
        // Leftover pieces of an old trace, or gaps where a new one was not drawn, show up as a
        // difference from the path drawn once.
        EXPECT_EQ(view.canvas.Left(), Drawn(path, view)) << "drag " << step << " of anchor " << i;
      }
      if (!closed) {
        SnapLastAnchorToFirst(image, &view, path, 100, 6.5);
        EXPECT_EQ(path.anchors.back().x, path.anchors[0].x);
        EXPECT_EQ(path.anchors.back().y, path.anchors[0].y);
        EXPECT_EQ(view.canvas.Left(), Drawn(path, view)) << "snap";
      }
      EXPECT_EQ(view.canvas.misuse, 0);
    }
}

TEST(MagicPenEdits, AZeroBandStaysNextToTheStraightLine) {
  SetEdgeCostCeilings(144, 3);
  TPlainColourImage image(3, 40, 40, 0);
  for (int32_t v = 0; v < 40; ++v)
    for (int32_t h = 0; h < 40; ++h) image.Set(v, h, uint8_t((v * 31 + h * 17) % 256));
  TPath path = TracedPath({{5, 5}, {5, 5}}, false);
  // The null view runs the edit without a screen. The anchor goes from (5, 5) to x = 33, y = 20,
  // and the width 0.5 leaves the search hardly any room beside the line.
  DragMagicAnchor(image, nullptr, path, 1, At(20, 33), 144, 0.5);
  // Every point lies within a pixel of the line from (5, 5) to (33, 20).
  for (const TTracePoint& p : path.anchors[1].trace->points) {
    // The cross product with the line's direction (28, 15), divided by its length of about 31.8,
    // is the distance from the line. One step straight down from the start gives 28 / 31.8 = 0.88.
    const double d = std::abs(15.0 * (p.h - 5) - 28.0 * (p.v - 5)) / std::sqrt(15.0 * 15 + 28 * 28);
    EXPECT_LT(d, 1.0) << p.v << "," << p.h;
  }
}

}  // namespace
