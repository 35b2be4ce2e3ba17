// The path edit operations on a recording view: every operation on every
// shape of path at the first, a middle and the last index leaves the screen
// showing exactly the changed path; then the exact geometry of inserting,
// deleting, bending and dragging, the exchange pair, the traces' ownership
// and the operations without a view.
#include "paths/PathEdit.h"
#include "tests/paths/PathShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using pathtest::Anchor;
using pathtest::CopyOf;
using pathtest::Differences;
using pathtest::ScreenShows;
using pathtest::ShapedPath;

// One row of the table below: the name goes into failure messages, and run gets the view, the path
// and an index that some operations ignore.
struct TOperation {
  const char* name;
  std::function<void(IPathView*, TPath&, size_t)> run;
};

// A view point near the anchor, so drags stay small.
VShortPoint Near(const IPathView& view, const TPath& path, size_t i, int16_t dv, int16_t dh) {
  // An index past the end, as with an empty path, gives a fixed point, so the drag operations can
  // still be called and must cope with that index themselves.
  if (i >= path.anchors.size()) return VShortPoint{int16_t(40 + dv), int16_t(60 + dh)};
  const TDoublePoint v = DocToViewPoint(view, {path.anchors[i].x, path.anchors[i].y});
  // VShortPoint lists vertical before horizontal, hence y first and dv before dh. Each coordinate
  // is truncated to int, shifted and then narrowed to 16 bits.
  return VShortPoint{int16_t(int(v.y) + dv), int16_t(int(v.x) + dh)};
}

// The operations are run with index 0 on an empty path too, so each must accept an index that
// names no anchor, or guard against it in its lambda. Those that call Near dereference the view
// and cannot be run without one.
std::vector<TOperation> Operations() {
  return {
      {"AppendAnchorAt", [](IPathView* v, TPath& p, size_t i) { AppendAnchorAt(v, p, VShortPoint{70, 90}); }},
      {"AppendTracedAnchor", [](IPathView* v, TPath& p, size_t) { AppendTracedAnchor(v, p); }},
      {"AppendAnchor with a trace",
       [](IPathView* v, TPath& p, size_t) {
         TPathAnchor record = Anchor(50, 60);
         record.trace = std::make_unique<TTracedSegment>();
         // The trace ends at (50, 60), the position of the anchor that owns it, since a trace
         // belongs to the segment arriving at its anchor.
         record.trace->points = {MakeTracePoint(1, 2), MakeTracePoint(30, 40), MakeTracePoint(50, 60)};
         AppendAnchor(v, p, record);
       }},
      {"RemoveLastAnchor",
       [](IPathView* v, TPath& p, size_t) {
         TPathAnchor record;
         RemoveLastAnchor(v, p, record);
       }},
      {"MoveAnchor", [](IPathView* v, TPath& p, size_t i) { MoveAnchor(v, p, i, Near(*v, p, i, 9, -7)); }},
      {"RetractHandle in", [](IPathView* v, TPath& p, size_t i) { RetractHandle(v, p, i, 0); }},
      {"RetractHandle out", [](IPathView* v, TPath& p, size_t i) { RetractHandle(v, p, i, 1); }},
      {"DragHandlePair linked", [](IPathView* v, TPath& p, size_t i) { DragHandlePair(v, p, i, Near(*v, p, i, 12, 20), true); }},
      {"DragHandlePair alone", [](IPathView* v, TPath& p, size_t i) { DragHandlePair(v, p, i, Near(*v, p, i, -12, 20), false); }},
      {"DragHandle out linked", [](IPathView* v, TPath& p, size_t i) { DragHandle(v, p, i, Near(*v, p, i, 5, 25), 1, true); }},
      {"DragHandle in linked", [](IPathView* v, TPath& p, size_t i) { DragHandle(v, p, i, Near(*v, p, i, -15, 5), 0, true); }},
      {"DragHandle in alone", [](IPathView* v, TPath& p, size_t i) { DragHandle(v, p, i, Near(*v, p, i, -15, 5), 0, false); }},
      {"DragHandle on the anchor", [](IPathView* v, TPath& p, size_t i) { DragHandle(v, p, i, Near(*v, p, i, 0, 0), 1, true); }},
      {"DragClosingHandles linked", [](IPathView* v, TPath& p, size_t) { DragClosingHandles(v, p, Near(*v, p, 0, 14, -9), true); }},
      {"DragClosingHandles alone", [](IPathView* v, TPath& p, size_t) { DragClosingHandles(v, p, Near(*v, p, 0, 14, -9), false); }},
      {"DragSegment",
       [](IPathView* v, TPath& p, size_t i) {
         // The handles are saved once, before the first drag, and both drags start from that
         // memory. The second replaces the first instead of adding to it, and has to erase what
         // the first one drew.
         TSegmentHandleMemory memory;
         SaveSegmentHandles(p, i, memory);
         DragSegment(v, p, i, VShortPoint{7, -11}, memory);
         DragSegment(v, p, i, VShortPoint{-13, 4}, memory);
       }},
      {"ConvertTraceToBezier", [](IPathView* v, TPath& p, size_t i) { ConvertTraceToBezier(v, p, i); }},
      {"ConvertAdjacentTraces", [](IPathView* v, TPath& p, size_t i) { ConvertAdjacentTraces(v, p, i); }},
      {"ConvertNextTrace", [](IPathView* v, TPath& p, size_t i) { ConvertNextTrace(v, p, i); }},
      {"ConvertBezierToTrace",
       [](IPathView* v, TPath& p, size_t i) {
         // A parameter on the curve, from 0 to 1, not an index into trace points.
         double t = 0.4;
         ConvertBezierToTrace(v, p, i, t);
       }},
      {"ConvertMagicNeighbours", [](IPathView* v, TPath& p, size_t i) { ConvertMagicNeighbours(v, p, i); }},
      {"insert on a segment",
       [](IPathView* v, TPath& p, size_t i) {
         // On a trace t counts points, so 3 means the point at index 3; on a curve it is a
         // parameter from 0 to 1. PrepareInsertOnTrace can rewrite t, so it must run first and the
         // insertion must use the same variable.
         double t = p.anchors.size() > i && p.anchors[i].trace ? 3 : 0.3;
         PrepareInsertOnTrace(v, p, i, t);
         InsertAnchorAtParameter(v, p, i, t);
       }},
      {"DeleteAnchorSmoothly", [](IPathView* v, TPath& p, size_t i) { DeleteAnchorSmoothly(v, p, i); }},
      {"SetPathClosed toggled", [](IPathView* v, TPath& p, size_t) { SetPathClosed(v, p, !p.closed); }},
      {"MagicClosePath after a snapped append",
       [](IPathView* v, TPath& p, size_t) {
         // An empty or closed path is left as drawn, so the screen check still holds for it.
         if (p.anchors.empty() || p.closed) return;
         // The appended anchor is the one that closing merges into the first, so the number of
         // anchors ends where it began.
         AppendTracedAnchor(v, p);
         MagicClosePath(v, p);
       }},
      {"MagicOpenPath", [](IPathView* v, TPath& p, size_t) { MagicOpenPath(v, p); }},
      {"SplitTracedSegment",
       [](IPathView* v, TPath& p, size_t i) {
         // Splitting needs a trace, so other segments are skipped. The fraction is dropped: 2.7
         // splits at point 2.
         if (i < p.anchors.size() && p.anchors[i].trace) SplitTracedSegment(v, p, i, 2.7);
       }},
      {"JoinTracedSegments",
       [](IPathView* v, TPath& p, size_t i) {
         // Two operations in a row: joining must erase exactly what the conversion left on the
         // screen, not what was there at the start.
         ConvertMagicNeighbours(v, p, i);
         JoinTracedSegments(v, p, i);
       }},
  };
}

// Operations redraw by cancelling the old parts and drawing the new ones, so a part missed, or
// drawn once too often, stays visible as a difference. The loops combine each operation with
// empty, short and longer paths, open and closed, with and without traces.
TEST(PathEdit, EveryOperationLeavesTheScreenShowingThePath) {
  for (const TOperation& op : Operations())
    for (size_t n : {0, 1, 2, 4})
      for (bool closed : {false, true})
        for (bool traces : {false, true})
          for (size_t which = 0; which < 3; ++which) {
            // Gives the first, middle and last index: 0, 2, 3 for four anchors and 0, 1, 1 for
            // two. For an empty path all three are 0, which avoids computing n - 1 on an unsigned
            // zero.
            const size_t i = which == 0 ? 0 : which == 1 ? n / 2 : (n ? n - 1 : 0);
            TPath path = ShapedPath(n, closed, traces);
            // A zoom other than 1 and an offset other than 0 expose an operation that mixes up
            // document and view coordinates.
            TRecordingPathView view(1.5, VPoint{-3, 4});
            // The path must be on the screen first; otherwise an operation's erasing would itself
            // leave marks.
            DrawPath(&view, path);
            op.run(&view, path, i);
            EXPECT_TRUE(ScreenShows(view, path)) << op.name << " n " << n << (closed ? " closed" : " open")
                                                 << (traces ? " traced" : "") << " i " << i;
          }
}

TEST(PathEdit, WithoutAViewTheExchangesAndConversionsStillChangeThePath) {
  TPath path = ShapedPath(4, true, true);
  // A deep copy is needed because each anchor owns its trace.
  const TPath before = CopyOf(path);
  ConvertAdjacentTraces(nullptr, path, 2);
  EXPECT_FALSE(path.anchors[2].trace);
  SetPathClosed(nullptr, path, false);
  EXPECT_FALSE(path.closed);
  TPathExchange record;
  // Here the caller fills in the anchor before the swap; the deletion and the insertion then share
  // the one record.
  CopyPathAnchor(record.anchor, path.anchors[1]);
  DeleteAnchorSwap(nullptr, path, 1, record);
  EXPECT_EQ(path.anchors.size(), 3u);
  InsertAnchorSwap(nullptr, path, 1, record);
  EXPECT_EQ(path.anchors.size(), 4u);
  // Placing a view point needs the view: nothing happens.
  AppendAnchorAt(nullptr, path, VShortPoint{1, 1});
  EXPECT_EQ(path.anchors.size(), 4u);
  // The converted trace and the opened path are not undone, so a difference from the start must
  // remain.
  EXPECT_NE(Differences(path, before), "");
}

TEST(PathEdit, InsertingKeepsTheCurveAndAStraightSegmentGetsQuarterHandles) {
  TPath path = ShapedPath(3, false, false);
  // Taken by value before the insertion, which changes the handles this curve is built from.
  const TBezier old = SegmentBezier(path, 2);
  InsertAnchorAtParameter(nullptr, path, 2, 0.35);
  ASSERT_EQ(path.anchors.size(), 4u);
  const TBezier first = SegmentBezier(path, 2), second = SegmentBezier(path, 3);
  for (double u = 0; u <= 1; u += 0.125) {
    // The split at 0.35 maps each half onto its own stretch of the old curve: u on the first half
    // is 0.35u, u on the second is 0.35 + 0.65u. For u = 0.5 these are 0.175 and 0.675. The step
    // 0.125 is exact in binary, so u reaches 1 and the ends are compared too.
    const TDoublePoint a = BezierPointAt(old, 0.35 * u), b = BezierPointAt(first, u);
    const TDoublePoint c = BezierPointAt(old, 0.35 + 0.65 * u), d = BezierPointAt(second, u);
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(c.x, d.x, 1e-9);
    EXPECT_NEAR(c.y, d.y, 1e-9);
  }
  EXPECT_TRUE(path.anchors[2].linked);

  TPath line;
  line.anchors.push_back(Anchor(10, 20));
  line.anchors.push_back(Anchor(50, 4));
  InsertAnchorAtParameter(nullptr, line, 1, 0.5);
  ASSERT_EQ(line.anchors.size(), 3u);
  // From (10, 20) to (50, 4) the span is (40, -16), so a quarter is (10, -4). Halving gives the
  // same: with both handles retracted, the control point before the middle is (3 P0 + P3) / 4 =
  // (20, 16), which is (-10, 4) from (30, 12).
  const TPathAnchor& m = line.anchors[1];
  EXPECT_EQ(m.x, 30);
  EXPECT_EQ(m.y, 12);
  EXPECT_DOUBLE_EQ(m.inDx, -10);
  EXPECT_DOUBLE_EQ(m.inDy, 4);
  EXPECT_DOUBLE_EQ(m.outDx, 10);
  EXPECT_DOUBLE_EQ(m.outDy, -4);
  // The outer anchors must keep retracted handles, since the outer control points of both halves
  // stay on the ends.
  for (size_t k : {0u, 2u}) {
    const TPathAnchor& a = line.anchors[k];
    EXPECT_EQ(a.inDx, 0);
    EXPECT_EQ(a.inDy, 0);
    EXPECT_EQ(a.outDx, 0);
    EXPECT_EQ(a.outDy, 0);
  }
}

TEST(PathEdit, DeletingSmoothlyPassesThroughTheOldAnchor) {
  TPath path = ShapedPath(4, false, false);
  // Saved as plain numbers, because the anchor is gone after the deletion.
  const TDoublePoint gone{path.anchors[2].x, path.anchors[2].y};
  DeleteAnchorSmoothly(nullptr, path, 2);
  ASSERT_EQ(path.anchors.size(), 3u);
  // Index 2 now names the anchor that followed the deleted one, and its segment replaces the two
  // old ones. The new curve meets the old position at its parameter 0.5.
  const TDoublePoint m = BezierPointAt(SegmentBezier(path, 2), 0.5);
  EXPECT_NEAR(m.x, gone.x, 1e-9);
  EXPECT_NEAR(m.y, gone.y, 1e-9);

  // A closed two-anchor path keeps one anchor whose one segment runs from it
  // to itself through the deleted anchor.
  TPath two = ShapedPath(2, true, false);
  // On a loop that starts and ends at A, the middle is A + 3/8 (out + in). With the handles at
  // right angles, scaling them can bring that middle to any point; parallel handles would confine
  // it to one line.
  two.anchors[1].outDx = 10;
  two.anchors[1].outDy = 0;
  two.anchors[1].inDx = 0;
  two.anchors[1].inDy = 10;
  const TDoublePoint other{two.anchors[0].x, two.anchors[0].y};
  TRecordingPathView view;
  DrawPath(&view, two);
  DeleteAnchorSmoothly(&view, two, 0);
  ASSERT_EQ(two.anchors.size(), 1u);
  EXPECT_TRUE(two.closed);
  // The surviving anchor, formerly index 1, is now index 0, and the closed path's segment 0 both
  // starts and ends there.
  const TBezier loop = SegmentBezier(two, 0);
  EXPECT_EQ(loop.p0, loop.p3);
  const TDoublePoint mid = BezierPointAt(loop, 0.5);
  EXPECT_NEAR(mid.x, other.x, 1e-9);
  EXPECT_NEAR(mid.y, other.y, 1e-9);
  EXPECT_TRUE(ScreenShows(view, two));
}

TEST(PathEdit, DeletingBesideATraceLeavesTheTraceOwnedOnce) {
  TPath path = ShapedPath(4, true, true);
  ASSERT_TRUE(path.anchors[2].trace);
  // Copied, so the count can be compared after the trace has changed its index.
  const std::vector<TTracePoint> points = path.anchors[2].trace->points;
  DeleteAnchorSmoothly(nullptr, path, 1);
  ASSERT_EQ(path.anchors.size(), 3u);
  // Deleting anchor 1 moves anchor 2 down to index 1, and its trace must come along with its
  // points.
  ASSERT_TRUE(path.anchors[1].trace);
  EXPECT_EQ(path.anchors[1].trace->points.size(), points.size());
  // Each trace belongs to one anchor: no two hold the same object.
  for (size_t a = 0; a < path.anchors.size(); ++a)
    for (size_t b = a + 1; b < path.anchors.size(); ++b)
      if (path.anchors[a].trace) EXPECT_NE(path.anchors[a].trace.get(), path.anchors[b].trace.get());
}

TEST(PathEdit, TheSwapPairEmptiesAndRestoresAClosedOneAnchorPath) {
  TPath path = ShapedPath(1, true, true);
  const TPath before = CopyOf(path);
  TRecordingPathView view;
  DrawPath(&view, path);
  // The record starts out empty, unlike in the other swap tests, so the deletion alone must store
  // what the insertion needs, including that the path was closed.
  TPathExchange record;
  DeleteAnchorSwap(&view, path, 0, record);
  EXPECT_TRUE(path.anchors.empty());
  // An empty path is never left closed; the insertion has to set the flag again from the record.
  EXPECT_FALSE(path.closed);
  EXPECT_TRUE(ScreenShows(view, path));
  InsertAnchorSwap(&view, path, 0, record);
  // Differences gives an empty string when the two paths agree.
  EXPECT_EQ(Differences(path, before), "");
  EXPECT_TRUE(ScreenShows(view, path));
}

TEST(PathEdit, TheSwapPairUndoesADeletionOfTheLastAnchorOfAClosedPath) {
  for (bool traces : {false, true}) {
    TPath path = ShapedPath(4, true, traces);
    const TPath before = CopyOf(path);
    TRecordingPathView view;
    DrawPath(&view, path);
    TPathExchange record;
    // Must come before the deletion, which reshapes the neighbours' handles to fit the gap. For
    // index 3 of a closed four-anchor path the next anchor is index 0, so the saving has to wrap
    // around.
    SaveAnchorNeighbourhood(path, 3, record.outHandle, record.anchor, record.next);
    DeleteAnchorSmoothly(&view, path, 3);
    ASSERT_EQ(path.anchors.size(), 3u);
    EXPECT_TRUE(ScreenShows(view, path));
    // Index 3 now equals the number of anchors, so this inserts at the end while still restoring
    // the handles of anchor 0 across the wrap.
    InsertAnchorSwap(&view, path, 3, record);
    EXPECT_EQ(Differences(path, before), "") << traces;
    EXPECT_TRUE(ScreenShows(view, path)) << traces;
  }
}

TEST(PathEdit, HandleDragsMirrorKeepLengthsAndNeverTurnToNothing) {
  // At zoom 2 without offset the anchor (10, 10) lies at view point (20, 20), which is where the
  // drags onto the anchor itself point.
  TRecordingPathView view(2, VPoint{0, 0});
  TPath path;
  path.anchors.push_back(Anchor(10, 10));
  path.anchors[0].inDx = 3;
  path.anchors[0].inDy = 4;
  // The pointer 6 right, 8 down of the anchor: the in-handle, of length 5,
  // turns to point the other way.
  DragHandle(&view, path, 0, VShortPoint{36, 32}, 1, true);
  // A reference, so it shows the result of each later drag. It stays valid because no call in this
  // test adds or removes an anchor.
  const TPathAnchor& a = path.anchors[0];
  // The point {36, 32} is 16 down and 12 right in the view, halved to (6, 8) in the document. That
  // has length 10, so the opposite handle of length 5 becomes -(6, 8) * 5 / 10 = (-3, -4).
  EXPECT_DOUBLE_EQ(a.outDx, 6);
  EXPECT_DOUBLE_EQ(a.outDy, 8);
  EXPECT_DOUBLE_EQ(a.inDx, -3);
  EXPECT_DOUBLE_EQ(a.inDy, -4);
  // On the anchor itself the other handle has no way to turn: it stays.
  DragHandle(&view, path, 0, VShortPoint{20, 20}, 1, true);
  EXPECT_EQ(a.outDx, 0);
  EXPECT_EQ(a.outDy, 0);
  EXPECT_DOUBLE_EQ(a.inDx, -3);
  EXPECT_DOUBLE_EQ(a.inDy, -4);
  DragClosingHandles(&view, path, VShortPoint{20, 20}, true);
  // A drag of length 0 has no direction; dividing by that length would give NaN.
  EXPECT_FALSE(std::isnan(a.outDx) || std::isnan(a.outDy));
  // A handle of length 0 stays so under a linked drag.
  RetractHandle(&view, path, 0, 0);
  DragHandle(&view, path, 0, VShortPoint{30, 44}, 1, true);
  // The pointer gives the out-handle (12, 5), of length 13, but the mirrored handle keeps its own
  // length, here 0.
  EXPECT_EQ(a.inDx, 0);
  EXPECT_EQ(a.inDy, 0);
  // The pair at the anchor gives both handles 0.
  DragHandlePair(&view, path, 0, VShortPoint{20, 20}, true);
  EXPECT_EQ(a.outDx, 0);
  EXPECT_EQ(a.inDx, 0);
  EXPECT_TRUE(a.linked);
  DragHandlePair(&view, path, 0, VShortPoint{26, 24}, false);
  // The point {26, 24} is 6 down and 4 right, halved to (2, 3). The unlinked drag must also clear
  // the link that the previous one set.
  EXPECT_DOUBLE_EQ(a.outDx, 2);
  EXPECT_DOUBLE_EQ(a.outDy, 3);
  EXPECT_FALSE(a.linked);
}

TEST(PathEdit, BendingMovesTheMiddleByTheDisplacementOverTheZoom) {
  TRecordingPathView view(2.5, VPoint{10, -20});
  TPath path;
  path.anchors.push_back(Anchor(10, 10));
  path.anchors.push_back(Anchor(60, 30));
  path.anchors[0].outDx = 10;
  path.anchors[0].outDy = -12;
  path.anchors[1].inDx = -5;
  path.anchors[1].inDy = -14;
  const TDoublePoint before = BezierPointAt(SegmentBezier(path, 1), 0.5);
  TSegmentHandleMemory memory;
  // Saved before any drag, so each displacement counts from the original curve.
  SaveSegmentHandles(path, 1, memory);
  DragSegment(&view, path, 1, VShortPoint{40, -3}, memory);
  DragSegment(&view, path, 1, VShortPoint{-15, 25}, memory);
  const TDoublePoint after = BezierPointAt(SegmentBezier(path, 1), 0.5);
  // Only the last displacement counts: 25 across and -15 down, over 2.5, move the middle by (10,
  // -6). Adding up both drags would give (8.8, 10) instead. The view's offset plays no part in a
  // displacement.
  EXPECT_NEAR(after.x - before.x, 25 / 2.5, 1e-9);
  EXPECT_NEAR(after.y - before.y, -15 / 2.5, 1e-9);
}

TEST(PathEdit, TracesSplitJoinAndConvert) {
  TPath path = ShapedPath(3, true, true);
  ASSERT_TRUE(path.anchors[2].trace);
  const std::vector<TTracePoint> points = path.anchors[2].trace->points;
  // The split at 3.9 and the read of points[3] below need enough points, so a shorter trace stops
  // the test here.
  ASSERT_GE(points.size(), 5u);
  SplitTracedSegment(nullptr, path, 2, 3.9);
  ASSERT_EQ(path.anchors.size(), 4u);
  // 3.9 is cut to 3, not rounded to 4. Point 3 becomes the new anchor and belongs to both pieces:
  // with 5 points the pieces hold 4 and 2.
  EXPECT_EQ(path.anchors[2].x, points[3].fx);
  EXPECT_EQ(path.anchors[2].trace->points.size(), 4u);
  EXPECT_EQ(path.anchors[3].trace->points.size(), points.size() - 3);
  // Joining again gives the old trace back, and the index of the point
  // where the anchor stood.
  EXPECT_EQ(JoinTracedSegments(nullptr, path, 2), 3);
  ASSERT_EQ(path.anchors.size(), 3u);
  // The shared point is kept once on joining: 4 + 2 - 1 = 5 points for a trace of 5.
  EXPECT_EQ(path.anchors[2].trace->points.size(), points.size());

  // At index 0 the new anchor's trace is the start point alone.
  SplitTracedSegment(nullptr, path, 2, 0);
  EXPECT_EQ(path.anchors[2].trace->points.size(), 1u);
  EXPECT_EQ(path.anchors[3].trace->points.size(), points.size());

  // The one anchor of a path joined with itself: the path is empty.
  TPath one = ShapedPath(1, true, true);
  // Index 0 comes back even though no anchor is left, and as with the swap pair the emptied path
  // is no longer closed.
  EXPECT_EQ(JoinTracedSegments(nullptr, one, 0), 0);
  EXPECT_TRUE(one.anchors.empty());
  EXPECT_FALSE(one.closed);

  // A trace without points becomes a straight segment.
  TPath bare = ShapedPath(2, false, false);
  bare.anchors[1].trace = std::make_unique<TTracedSegment>();
  ConvertTraceToBezier(nullptr, bare, 1);
  EXPECT_FALSE(bare.anchors[1].trace);
  // Whatever handles the shape had on this segment must be retracted, since an empty trace gives
  // no direction for them.
  EXPECT_TRUE(IsStraight(SegmentBezier(bare, 1)));
  EXPECT_FALSE(bare.anchors[0].linked);
  bare.anchors[1].trace = std::make_unique<TTracedSegment>();
  double t = 4;
  PrepareInsertOnTrace(nullptr, bare, 1, t);
  // Index 4 means nothing on an empty trace. The insertion point falls back to 0.5, the middle of
  // the straight segment that replaces it.
  EXPECT_EQ(t, 0.5);
}

TEST(PathEdit, MagicCloseAndOpenAreInverses) {
  TPath path = ShapedPath(3, false, true);
  AppendTracedAnchor(nullptr, path);
  // The appended anchor is put exactly on the first one, as if snapped there, before the path is
  // closed.
  path.anchors[3].x = path.anchors[0].x;
  path.anchors[3].y = path.anchors[0].y;
  // Kept only to compare identity; the path still owns the object.
  const TTracedSegment* last = path.anchors[3].trace.get();
  MagicClosePath(nullptr, path);
  ASSERT_EQ(path.anchors.size(), 3u);
  EXPECT_TRUE(path.closed);
  // The last anchor's trace becomes that of anchor 0, whose segment in a closed path runs from the
  // last anchor to the first. The same object is handed over, not copied.
  EXPECT_EQ(path.anchors[0].trace.get(), last);
  MagicOpenPath(nullptr, path);
  ASSERT_EQ(path.anchors.size(), 4u);
  EXPECT_FALSE(path.closed);
  EXPECT_EQ(path.anchors[3].trace.get(), last);
  // An open path has no segment 0, so opening must return the trace to the restored last anchor
  // and leave none on the first.
  EXPECT_FALSE(path.anchors[0].trace);
}

}  // namespace
