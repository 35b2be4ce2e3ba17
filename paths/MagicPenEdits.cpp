/*
 * Classifies what lies under the pointer and moves anchors of a path whose segments may be traced
 * polylines. A move sets the edge cost ceilings, opens one drawing for the whole step and
 * re-routes the traces that meet at the anchor. Curves and marks are drawn once before and once
 * after the coordinates change, so the XOR pen first erases the old picture and then shows the new
 * one. What the drawing helpers here throw is swallowed, because the path has to change whether or
 * not the screen follows.
 */
#include "paths/MagicPenEdits.h"

#include "paths/EdgeSearch.h"
#include "paths/MagicRetrace.h"
#include "paths/PathDrawing.h"
#include "paths/PathGeometry.h"

#include <optional>

namespace {

// Keeps one drawing open over a whole step, when there is a view and the
// system gives one; the retraces and marks draw into it.
class TStepDrawing {
 public:
  explicit TStepDrawing(IPathView* view) {
    if (!view) return;
    try {
      fScope.emplace(*view);
    } catch (...) {
    }
  }

 private:
  std::optional<TPathDrawingScope> fScope;
};

template <class Draw>
void DrawQuietly(IPathView* view, Draw&& draw) noexcept {
  if (!view) return;
  try {
    TPathDrawingScope drawing(*view);
    draw(*view);
  } catch (...) {
  }
}

}  // namespace

TMagicHover MagicPenHoverState(const IPathView& view, VShortPoint point, ModifierWord modifiers, const TPath& path) {
  const bool ctrl = modifiers & kControlBit;
  const size_t n = path.anchors.size();
  const TAnchorHit anchor = HitTestAnchor(view, point, path);
  if (anchor.hit) {
    TMagicHoverState s;
    // Ctrl outranks the place in the path. A sole anchor is both first and last (index 0, n 1);
    // the last-anchor test stands first and claims it.
    if (ctrl) s = kMagicOnAnchorCtrl;
    else if (path.closed) s = kMagicOnOtherAnchor;
    else if (anchor.index + 1 == n) s = kMagicOnLastAnchor;
    else if (anchor.index == 0) s = kMagicOnFirstAnchor;
    else s = kMagicOnOtherAnchor;
    return TMagicHover{s, anchor.index, 0};
  }
  const TSegmentHit segment = HitTestSegment(view, point, path);
  if (segment.hit) return TMagicHover{ctrl ? kMagicOnSegmentCtrl : kMagicOnSegment, segment.segment, segment.t};
  TMagicHoverState s;
  // Closed is tested first, so neither Ctrl nor Alt matters there. Ctrl on an open path of fewer
  // than two anchors falls through to the Alt test.
  if (path.closed) s = kMagicRender;
  else if (n >= 2 && ctrl) s = kMagicCloseCtrl;
  else if (modifiers & kAltBit) s = kMagicOnLastAnchor;
  else s = kMagicAppend;
  return TMagicHover{s, segment.segment, 0};
}

TTracePoint MouseTracePoint(const IPathView& view, VShortPoint point) {
  const TDoublePoint p = ViewToDocPoint(view, point);
  return MakeTracePoint(p.x, p.y);
}

void DragMagicAnchor(IOfflineImage& colour, IPathView* view, TPath& path, size_t i, const TTracePoint& q,
                     int32_t threshold, double w) {
  const size_t n = path.anchors.size();
  if (i >= n) return;
  SetEdgeCostCeilings(threshold, colour.channelCount);
  TStepDrawing drawing(view);
  const size_t j = NextAnchorIndex(path, i);
  // Segment i ends at this anchor and segment j starts at it, but segment 0 exists only while the
  // path is closed. On an open path of three anchors, i = 2 wraps to j = 0, so nothing starts
  // there.
  const bool endsHere = i != 0 || path.closed;
  const bool startsHere = j != 0 || path.closed;
  TPathAnchor& a = path.anchors[i];
  // A segment without a trace follows the anchor as a curve.
  const bool curveIn = endsHere && !a.trace;
  // A closed path of one anchor has j == i; drawing that one curve twice with the XOR pen would
  // cancel it.
  const bool curveOut = startsHere && !path.anchors[j].trace && !(curveIn && j == i);
  // The search runs before the anchor moves, so a failure here leaves trace and anchor agreeing.
  if (endsHere && a.trace) RetraceMagicSegment(colour, 0, *a.trace, view, q, w);
  auto marksAndCurves = [&](IPathView& v) {
    if (curveIn) DrawPathSegment(v, path, i);
    if (curveOut) DrawPathSegment(v, path, j);
    DrawAnchorMarks(v, path, i);
  };
  DrawQuietly(view, marksAndCurves);
  a.x = q.fx;
  a.y = q.fy;
  DrawQuietly(view, marksAndCurves);
  if (startsHere && path.anchors[j].trace) RetraceMagicSegmentStart(colour, *path.anchors[j].trace, 0, q, view, w);
}

void SnapLastAnchorToFirst(IOfflineImage& colour, IPathView* view, TPath& path, int32_t threshold, double w) {
  const size_t n = path.anchors.size();
  if (n < 2) return;
  const TTracePoint q = MakeTracePoint(path.anchors[0].x, path.anchors[0].y);
  SetEdgeCostCeilings(threshold, colour.channelCount);
  TStepDrawing drawing(view);
  TPathAnchor& last = path.anchors[n - 1];
  const bool curve = !last.trace;
  if (last.trace) RetraceMagicSegment(colour, 0, *last.trace, view, q, w);
  auto marks = [&](IPathView& v) {
    if (curve) DrawPathSegment(v, path, n - 1);
    DrawAnchorMarks(v, path, n - 1);
  };
  DrawQuietly(view, marks);
  // Copied straight from the first anchor, so that the two positions are exactly equal.
  last.x = path.anchors[0].x;
  last.y = path.anchors[0].y;
  DrawQuietly(view, marks);
}
