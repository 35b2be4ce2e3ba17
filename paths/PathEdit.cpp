/*
 * Edits a path's anchors, handles, traces and closed flag and keeps its XOR picture in step. The
 * edits follow one pattern: list the touched elements, draw them away, change the path, draw them
 * again. Where anchors shift, a second list holds the indices valid after the change. Within such
 * a step, memory is obtained before the first drawing, so a failed allocation leaves path and
 * picture alone. Without a view, edits that need a pointer position do nothing, while the others
 * still change the path.
 */
#include "paths/PathEdit.h"

#include "paths/PathDrawing.h"

#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace {

size_t Prev(const TPath& path, size_t i) { return PreviousAnchorIndex(path, i); }
size_t Next(const TPath& path, size_t i) { return NextAnchorIndex(path, i); }

TDoublePoint Position(const TPathAnchor& a) { return {a.x, a.y}; }
TDoublePoint OutHandle(const TPathAnchor& a) { return {a.outDx, a.outDy}; }
TDoublePoint InHandle(const TPathAnchor& a) { return {a.inDx, a.inDy}; }
void SetOutHandle(TPathAnchor& a, TDoublePoint h) {
  a.outDx = h.x;
  a.outDy = h.y;
}
void SetInHandle(TPathAnchor& a, TDoublePoint h) {
  a.inDx = h.x;
  a.inDy = h.y;
}
void SwapOutHandle(TPathAnchor& a, TPathHandle& h) {
  std::swap(a.outDx, h.dx);
  std::swap(a.outDy, h.dy);
}
void SwapInHandle(TPathAnchor& a, TPathAnchor& other) {
  std::swap(a.inDx, other.inDx);
  std::swap(a.inDy, other.inDy);
}

bool IsTraced(const TPath& path, size_t i) { return i < path.anchors.size() && path.anchors[i].trace; }

}  // namespace

void AppendAnchorAt(IPathView* view, TPath& path, VShortPoint p) {
  if (!view) return;
  const TDoublePoint at = ViewToDocPoint(*view, p);
  TPathAnchor record;
  record.x = at.x;
  record.y = at.y;
  AppendAnchor(view, path, record);
}

void AppendTracedAnchor(IPathView* view, TPath& path) {
  if (path.anchors.empty()) return;
  const TPathAnchor& last = path.anchors.back();
  TPathAnchor record;
  record.x = last.x;
  record.y = last.y;
  record.trace = std::make_unique<TTracedSegment>();
  const TTracePoint point = MakeTracePoint(last.x, last.y);
  record.trace->points = {point, point};
  AppendAnchor(view, path, record);
}

// The anchor is swapped in, so its trace is not copied and the record is left with a default
// anchor. RemoveLastAnchor swaps the other way.
void AppendAnchor(IPathView* view, TPath& path, TPathAnchor& record) {
  path.anchors.reserve(path.anchors.size() + 1);
  const size_t n = path.anchors.size();
  // A closed path's segment 0 changes its start too.
  TPathElements before, after;
  // The old last anchor's out-handle is in both lists because a different segment governs it:
  // segment 0 before, the new segment after.
  if (n > 0) before.Out(n - 1).Segment(0);
  if (n + 1 >= 2) after.Out(n - 1);
  after.Marks(n).Segment(n).Segment(0);
  DrawPathElements(view, path, before);
  path.anchors.emplace_back();
  std::swap(path.anchors.back(), record);
  DrawPathElements(view, path, after);
}

void RemoveLastAnchor(IPathView* view, TPath& path, TPathAnchor& record) {
  const size_t n = path.anchors.size();
  if (n == 0) return;
  TPathElements before, after;
  before.Segment(n - 1).Segment(0).Marks(n - 1);
  // The new last anchor's out-handle now depends on segment 0's trace instead of the removed one,
  // so its marks are redrawn.
  if (n >= 2) {
    before.Marks(n - 2);
    after.Marks(n - 2).Segment(0);
  }
  DrawPathElements(view, path, before);
  std::swap(path.anchors.back(), record);
  path.anchors.pop_back();
  DrawPathElements(view, path, after);
}

void MoveAnchor(IPathView* view, TPath& path, size_t i, VShortPoint p) {
  if (!view || i >= path.anchors.size()) return;
  const TDoublePoint at = ViewToDocPoint(*view, p);
  TPathElements e;
  if (path.anchors.size() > 1) e.Segment(Next(path, i));
  e.Segment(i).Marks(i);
  DrawPathElements(view, path, e);
  // Handles are offsets from the anchor and travel with it; the points of adjoining traces stay
  // where they are.
  path.anchors[i].x = at.x;
  path.anchors[i].y = at.y;
  DrawPathElements(view, path, e);
}

// Side 0 is the in-handle, which shapes segment i; any other value means the out-handle, which
// shapes the next segment. The link flag is left as it is.
void RetractHandle(IPathView* view, TPath& path, size_t i, int side) {
  if (i >= path.anchors.size()) return;
  TPathElements e;
  if (side == 0)
    e.Segment(i).In(i);
  else
    e.Segment(Next(path, i)).Out(i);
  DrawPathElements(view, path, e);
  if (side == 0)
    SetInHandle(path.anchors[i], {});
  else
    SetOutHandle(path.anchors[i], {});
  DrawPathElements(view, path, e);
}

// The pointer sets the out-handle, and with link the in-handle becomes its exact mirror: a
// document offset of (30, 10) gives out (30, 10) and in (-30, -10).
void DragHandlePair(IPathView* view, TPath& path, size_t i, VShortPoint p, bool link) {
  if (!view || i >= path.anchors.size()) return;
  TPathAnchor& a = path.anchors[i];
  const TDoublePoint to = ViewToDocPoint(*view, p) - Position(a);
  TPathElements e;
  e.Segment(Next(path, i)).Out(i);
  if (link) e.Segment(i).In(i);
  DrawPathElements(view, path, e);
  SetOutHandle(a, to);
  if (link) SetInHandle(a, TDoublePoint{} - to);
  a.linked = link;
  DrawPathElements(view, path, e);
}

// Unlike in DragHandlePair, a linked partner turns to the opposite direction but keeps its own
// length. Without link the partner is neither changed nor redrawn.
void DragHandle(IPathView* view, TPath& path, size_t i, VShortPoint p, int side, bool link) {
  if (!view || i >= path.anchors.size()) return;
  TPathAnchor& a = path.anchors[i];
  const TDoublePoint to = ViewToDocPoint(*view, p) - Position(a);
  TPathElements e;
  if (side == 1 || link) e.Segment(Next(path, i)).Out(i);
  if (side == 0 || link) e.Segment(i).In(i);
  DrawPathElements(view, path, e);
  const TDoublePoint away = TDoublePoint{} - to;
  if (side == 1) {
    SetOutHandle(a, to);
    if (link) SetInHandle(a, TurnHandleKeepingLength(InHandle(a), away));
  } else {
    SetInHandle(a, to);
    if (link) SetOutHandle(a, TurnHandleKeepingLength(OutHandle(a), away));
  }
  a.linked = link;
  DrawPathElements(view, path, e);
}

// The in-handle mirrors the pointer, and with link the out-handle turns toward it at its own
// length: a pointer offset of (20, 0) sets the in-handle to (-20, 0).
void DragClosingHandles(IPathView* view, TPath& path, VShortPoint p, bool link) {
  if (!view || path.anchors.empty()) return;
  TPathAnchor& a = path.anchors[0];
  const TDoublePoint toward = ViewToDocPoint(*view, p) - Position(a);
  TPathElements e;
  e.Marks(0).Segment(0);
  if (link) e.Segment(Next(path, 0));
  DrawPathElements(view, path, e);
  SetInHandle(a, TDoublePoint{} - toward);
  if (link) SetOutHandle(a, TurnHandleKeepingLength(OutHandle(a), toward));
  a.linked = link;
  DrawPathElements(view, path, e);
}

void SaveSegmentHandles(const TPath& path, size_t i, TSegmentHandleMemory& memory) {
  if (i >= path.anchors.size()) return;
  memory.out = OutHandle(path.anchors[Prev(path, i)]);
  memory.in = InHandle(path.anchors[i]);
}

// Bends the handles saved by SaveSegmentHandles, not the current ones. Save them once before the
// drag and pass the displacement from its start; repeated calls then do not add up.
void DragSegment(IPathView* view, TPath& path, size_t i, VShortPoint displacement,
                 const TSegmentHandleMemory& memory) {
  if (!view || i >= path.anchors.size()) return;
  // At a zoom of 2, a view displacement of (10, 4) becomes (5, 2) in the document.
  const double step = 1 / view->PathZoom();
  const TDoublePoint d{displacement.h * step, displacement.v * step};
  const THandlePair bent = BendSegment(memory.out, memory.in, d);
  const size_t p = Prev(path, i);
  TPathElements e;
  e.Segment(i).Out(p).In(i);
  DrawPathElements(view, path, e);
  SetOutHandle(path.anchors[p], bent.h1);
  SetInHandle(path.anchors[i], bent.h2);
  DrawPathElements(view, path, e);
}

void ConvertTraceToBezier(IPathView* view, TPath& path, size_t i) {
  if (!IsTraced(path, i)) return;
  TPathAnchor& a = path.anchors[i];
  const size_t p = Prev(path, i);
  // A trace without points has nothing to fit: the segment becomes straight.
  TDoublePoint out{}, in{};
  const std::vector<TTracePoint>& points = a.trace->points;
  if (!points.empty()) {
    const TInnerControls c = FitBezierThroughTrace(*a.trace);
    // Measured from the trace's own end points, which need not coincide with the anchors.
    out = c.p1 - TDoublePoint{points.front().fx, points.front().fy};
    in = c.p2 - TDoublePoint{points.back().fx, points.back().fy};
  }
  TPathElements e;
  // Both handles are hidden while the segment is traced, so the first drawing removes just the
  // polyline and the second adds curve and handles.
  e.Segment(i).Out(p).In(i);
  DrawPathElements(view, path, e);
  TPathAnchor& start = path.anchors[p];
  SetOutHandle(start, out);
  SetInHandle(a, in);
  start.linked = false;
  a.linked = false;
  // points refers into this trace and must not be used from here on.
  a.trace.reset();
  DrawPathElements(view, path, e);
}

void ConvertAdjacentTraces(IPathView* view, TPath& path, size_t i) {
  if (i >= path.anchors.size()) return;
  ConvertTraceToBezier(view, path, i);
  ConvertTraceToBezier(view, path, Next(path, i));
}

void ConvertNextTrace(IPathView* view, TPath& path, size_t i) {
  if (i >= path.anchors.size()) return;
  ConvertTraceToBezier(view, path, Next(path, i));
}

// On entry t is a Bezier parameter; on return it is the position on the new trace nearest the same
// curve point, or unchanged without a hit. The handles stay stored, hidden by the trace.
void ConvertBezierToTrace(IPathView* view, TPath& path, size_t i, double& t) {
  if (i >= path.anchors.size() || path.anchors[i].trace || (i == 0 && !path.closed)) return;
  const size_t p = Prev(path, i);
  const TBezier b = SegmentBezier(path, i);
  const TDoublePoint m = BezierPointAt(b, t);
  auto trace = std::make_unique<TTracedSegment>();
  trace->points.push_back(MakeTracePoint(path.anchors[p].x, path.anchors[p].y));
  FlattenBezierToTrace(b, *trace);
  const TCurveHit nearest = NearestTracePoint(*trace, m, DBL_MAX);
  TPathElements e;
  e.Segment(i).Out(p).In(i);
  DrawPathElements(view, path, e);
  path.anchors[i].trace = std::move(trace);
  if (nearest.hit) t = nearest.t;
  DrawPathElements(view, path, e);
}

void ConvertMagicNeighbours(IPathView* view, TPath& path, size_t i) {
  if (i >= path.anchors.size()) return;
  double unused = 0.5;
  ConvertBezierToTrace(view, path, i, unused);
  // The first conversion may have overwritten it with a trace position.
  unused = 0.5;
  ConvertBezierToTrace(view, path, Next(path, i), unused);
}

// Turns t from a trace position back into a Bezier parameter near the same point, as
// InsertAnchorAtParameter expects.
void PrepareInsertOnTrace(IPathView* view, TPath& path, size_t i, double& t) {
  if (!IsTraced(path, i)) return;
  const std::vector<TTracePoint>& points = path.anchors[i].trace->points;
  if (points.empty()) {
    ConvertTraceToBezier(view, path, i);
    t = 0.5;
    return;
  }
  double k = std::trunc(t);
  // The negated test also catches a NaN and selects point 0. With five points, t = 2.9 picks point
  // 2 and t = 7.3 is held at 4.
  if (!(k >= 0)) k = 0;
  if (k > double(points.size() - 1)) k = double(points.size() - 1);
  // A copy, because the conversion destroys the trace.
  const TTracePoint q = points[size_t(k)];
  ConvertTraceToBezier(view, path, i);
  const TCurveHit hit = NearestBezierParameter({q.fx, q.fy}, SegmentBezier(path, i), DBL_MAX, 0.01);
  t = hit.hit ? hit.t : 0.5;
}

// Cuts the curve at t and turns the controls of both halves into handles relative to their
// anchors. A traced segment is refused, so it has to be converted first.
void InsertAnchorAtParameter(IPathView* view, TPath& path, size_t i, double t) {
  if (i >= path.anchors.size() || path.anchors[i].trace) return;
  const TBezier b = SegmentBezier(path, i);
  const TBezierSplit s = SplitBezier(b, t);
  TPathExchange record;
  // For controls at 0, 40, 80 and 120 on a line and t = 0.5, the new anchor lies at 60 and the
  // four handles are 20, -20, 20 and -20.
  const TDoublePoint out = s.m01 - b.p0;
  record.outHandle = {out.x, out.y};
  record.anchor.x = s.s.x;
  record.anchor.y = s.s.y;
  SetInHandle(record.anchor, s.m012 - s.s);
  SetOutHandle(record.anchor, s.m123 - s.s);
  SetInHandle(record.next, s.m23 - b.p3);
  InsertAnchorSwap(view, path, i, record);
}

// Joins the neighbours with one curve, bent by the gap between its midpoint and the deleted
// anchor: a midpoint at (50, 0) and an anchor at (50, 20) give a displacement of (0, 20).
void DeleteAnchorSmoothly(IPathView* view, TPath& path, size_t i) {
  const size_t n = path.anchors.size();
  if (i >= n) return;
  const size_t p = Prev(path, i), q = Next(path, i);
  const TPathAnchor& b = path.anchors[q];
  const TDoublePoint p0 = Position(path.anchors[p]), p3 = Position(b);
  const TBezier remaining{p0, p0 + OutHandle(path.anchors[p]), p3 + InHandle(b), p3};
  const TDoublePoint m = BezierPointAt(remaining, 0.5);
  const THandlePair bent =
      BendSegment(OutHandle(path.anchors[p]), InHandle(b), Position(path.anchors[i]) - m);
  TPathExchange record;
  record.outHandle = {bent.h1.x, bent.h1.y};
  CopyPathAnchor(record.anchor, path.anchors[i]);
  SetInHandle(record.next, bent.h2);
  // The exchange puts the record's trace into the next anchor: a copy of its
  // own, so the two never share one and the old goes with the record.
  if (b.trace) record.next.trace = std::make_unique<TTracedSegment>(*b.trace);
  DeleteAnchorSwap(view, path, i, record);
}

// The record brings the neighbours' new handles and the next anchor's trace. It leaves with the
// removed anchor and the old values, which InsertAnchorSwap can put back.
void DeleteAnchorSwap(IPathView* view, TPath& path, size_t i, TPathExchange& record) {
  const size_t n = path.anchors.size();
  if (i >= n) return;
  if (n == 1) {
    DrawPathQuietly(view, path);
    std::swap(path.anchors[0], record.anchor);
    path.anchors.pop_back();
    path.closed = false;
    return;
  }
  const size_t p = Prev(path, i), q = Next(path, i);
  TPathElements before, after;
  before.Segment(i).Segment(q).Out(p).Marks(i).In(q);
  // The first anchor of an open path shows hollow: its successor takes over.
  const bool newFirst = !path.closed && i == 0;
  if (newFirst) before.Square(q);
  DrawPathElements(view, path, before);
  SwapOutHandle(path.anchors[p], record.outHandle);
  std::swap(path.anchors[i], record.anchor);
  std::swap(path.anchors[q].trace, record.next.trace);
  SwapInHandle(path.anchors[q], record.next);
  path.anchors.erase(path.anchors.begin() + ptrdiff_t(i));
  // The merged segment's index after the shift: of four anchors, deleting 1 gives 1, while
  // deleting 3 leaves three and wraps to 0.
  const size_t gap = i < path.anchors.size() ? i : 0;
  after.Out(Prev(path, gap)).In(gap).Segment(gap);
  if (newFirst) after.Square(0);
  DrawPathElements(view, path, after);
}

// Counterpart of DeleteAnchorSwap: the same exchanges around a new anchor. An i equal to the count
// puts it at the end; a larger one is ignored.
void InsertAnchorSwap(IPathView* view, TPath& path, size_t i, TPathExchange& record) {
  const size_t n = path.anchors.size();
  if (i > n) return;
  path.anchors.reserve(n + 1);
  if (n == 0) {
    path.anchors.emplace_back();
    std::swap(path.anchors[0], record.anchor);
    path.closed = true;
    DrawPathQuietly(view, path);
    return;
  }
  // At the end (the undo of deleting the last anchor) the place is the one
  // before anchor 0: segment 0 and anchor 0's in-handle.
  const size_t j = i % n;
  const bool newFirst = !path.closed && i == 0;
  TPathElements before, after;
  before.Segment(j).Out(Prev(path, j)).In(j);
  if (newFirst) before.Square(0);
  DrawPathElements(view, path, before);
  path.anchors.emplace(path.anchors.begin() + ptrdiff_t(i));
  std::swap(path.anchors[i], record.anchor);
  // Looked up after the insertion, when indices have shifted: inserting at 1 into three anchors
  // gives p = 0 and q = 2, inserting at 3 gives p = 2 and q = 0.
  const size_t p = Prev(path, i), q = Next(path, i);
  SwapOutHandle(path.anchors[p], record.outHandle);
  std::swap(path.anchors[q].trace, record.next.trace);
  SwapInHandle(path.anchors[q], record.next);
  after.Out(p).Marks(i).In(q).Segment(i).Segment(q);
  if (newFirst) after.Square(1);
  DrawPathElements(view, path, after);
}

// The flag decides whether segment 0 is drawn and whether anchor 0 is hollow, so one list drawn
// under both values changes the picture.
void SetPathClosed(IPathView* view, TPath& path, bool flag) {
  if (path.closed == flag) return;
  const size_t n = path.anchors.size();
  TPathElements e;
  if (n > 0) e.Segment(0).Out(n - 1).Marks(0);
  DrawPathElements(view, path, e);
  path.closed = flag;
  DrawPathElements(view, path, e);
}

// Folds the last anchor into anchor 0, which takes over its trace as segment 0. The trace is not
// listed for drawing because its points, and so its pixels, stay the same. An open path of at
// least two anchors with a traced last segment is required.
void MagicClosePath(IPathView* view, TPath& path) {
  const size_t n = path.anchors.size();
  if (path.closed || n < 2 || !path.anchors[n - 1].trace) return;
  TPathElements before, after;
  before.Marks(0).Marks(n - 1);
  after.Marks(0);
  DrawPathElements(view, path, before);
  path.anchors[0].trace = std::move(path.anchors[n - 1].trace);
  path.anchors.pop_back();
  path.closed = true;
  DrawPathElements(view, path, after);
}

// Moves segment 0's trace to a new last anchor at anchor 0's position: three anchors become four,
// and the traced segment's index goes from 0 to 3.
void MagicOpenPath(IPathView* view, TPath& path) {
  if (!path.closed || path.anchors.empty()) return;
  path.anchors.reserve(path.anchors.size() + 1);
  TPathElements before, after;
  // Segment 0 becomes the last segment: the same trace, drawn away and back.
  before.Marks(0).Segment(0);
  DrawPathElements(view, path, before);
  path.closed = false;
  path.anchors.emplace_back();
  TPathAnchor& first = path.anchors[0];
  TPathAnchor& last = path.anchors.back();
  last.x = first.x;
  last.y = first.y;
  last.trace = std::move(first.trace);
  after.Marks(0).Marks(path.anchors.size() - 1).Segment(path.anchors.size() - 1);
  DrawPathElements(view, path, after);
}

// The point at the cut goes into both parts: of five points with t = 2.7, the new anchor gets
// points 0 to 2 and the old one keeps 2 to 4.
void SplitTracedSegment(IPathView* view, TPath& path, size_t i, double t) {
  if (!IsTraced(path, i) || path.anchors[i].trace->points.empty()) return;
  std::vector<TTracePoint>& points = path.anchors[i].trace->points;
  double k = std::trunc(t);
  if (!(k >= 0)) k = 0;
  if (k > double(points.size() - 1)) k = double(points.size() - 1);
  const size_t at = size_t(k);
  // Everything that can fail comes first.
  TPathAnchor anchor;
  anchor.trace = std::make_unique<TTracedSegment>();
  anchor.trace->points.assign(points.begin(), points.begin() + ptrdiff_t(at) + 1);
  anchor.x = points[at].fx;
  anchor.y = points[at].fy;
  path.anchors.reserve(path.anchors.size() + 1);
  TPathElements before, after;
  before.Segment(i);
  const bool newFirst = !path.closed && i == 0;
  if (newFirst) before.Square(0);
  DrawPathElements(view, path, before);
  // The reference outlives the reserve above because it leads into the trace on the heap, not into
  // the anchor array.
  points.erase(points.begin(), points.begin() + ptrdiff_t(at));
  path.anchors.emplace(path.anchors.begin() + ptrdiff_t(i), std::move(anchor));
  after.Marks(i).Segment(i).Segment(Next(path, i));
  if (newFirst) after.Square(1);
  DrawPathElements(view, path, after);
}

// Returns where the removed anchor's point lies in the joined trace: two parts of three points
// make five, and the result is 2. A refused join returns 0 as well, so 0 does not tell the cases
// apart.
double JoinTracedSegments(IPathView* view, TPath& path, size_t i) {
  const size_t n = path.anchors.size();
  if (i >= n) return 0;
  const size_t q = Next(path, i);
  if (!path.anchors[i].trace || !path.anchors[q].trace) return 0;
  if (n == 1) {
    TPathElements e;
    e.Segment(0).Marks(0);
    DrawPathElements(view, path, e);
    path.anchors.pop_back();
    path.closed = false;
    return 0;
  }
  std::vector<TTracePoint>& first = path.anchors[i].trace->points;
  std::vector<TTracePoint>& second = path.anchors[q].trace->points;
  // The removed anchor's point is the first point of the second part.
  const size_t r = first.empty() ? 0 : first.size() - 1;
  std::vector<TTracePoint> joined;
  joined.reserve(r + second.size());
  joined.insert(joined.end(), first.begin(), first.begin() + ptrdiff_t(r));
  joined.insert(joined.end(), second.begin(), second.end());
  TPathElements before, after;
  before.Segment(i).Segment(q).Marks(i);
  // The first anchor of an open path shows hollow: its successor takes over.
  const bool newFirst = !path.closed && i == 0;
  if (newFirst) before.Square(q);
  DrawPathElements(view, path, before);
  // The swap cannot fail, and the joined points end up with the anchor that stays when i is
  // erased.
  second.swap(joined);
  path.anchors.erase(path.anchors.begin() + ptrdiff_t(i));
  const size_t gap = i < path.anchors.size() ? i : 0;
  after.Segment(gap);
  if (newFirst) after.Square(0);
  DrawPathElements(view, path, after);
  return double(r);
}
