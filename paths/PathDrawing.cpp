/*
 * Puts a path on the view's canvas as XOR lines and squares. DrawPath and DrawPathElements open a
 * TPathDrawingScope and call the functions for single segments, squares and handles, which map
 * document points to the view and truncate them there. Those functions share the canvas and its
 * pen position, so a move has to come before the lines that continue from it. An edit erases an
 * element by drawing it again, which works only while the path and the view still give the pixels
 * of the last drawing.
 */
#include "paths/PathDrawing.h"

#include <algorithm>
#include <cstdint>

TPathDrawingScope::TPathDrawingScope(IPathView& view) : fCanvas(view.PathCanvas()) {
  if (!fCanvas.DrawingOpen()) {
    fCanvas.BeginDrawing();
    fOpened = true;
  }
  // No destructor runs when the constructor throws, so a drawing opened above has to be ended
  // here.
  try {
    fCanvas.BeginXorPen();
  } catch (...) {
    if (fOpened) fCanvas.EndDrawing();
    throw;
  }
}

TPathDrawingScope::~TPathDrawingScope() {
  // Given back in reverse order; a drawing that was open on entry stays open for whoever opened
  // it.
  fCanvas.EndXorPen();
  if (fOpened) fCanvas.EndDrawing();
}

namespace {

TDoublePoint ViewPosition(const IPathView& view, double x, double y) {
  return DocToViewPoint(view, TDoublePoint{x, y});
}

void MoveTo(IPathCanvas& canvas, TDoublePoint p) {
  canvas.MoveTo(TruncateViewCoordinate(p.x), TruncateViewCoordinate(p.y));
}

void LineTo(IPathCanvas& canvas, TDoublePoint p) {
  canvas.LineTo(TruncateViewCoordinate(p.x), TruncateViewCoordinate(p.y));
}

// A square of 2 * half + 1 pixels centred on the truncated point.
// A point saturated at the 32-bit edge keeps its square inside the range.
VRect SquareAround(TDoublePoint p, int32_t half) {
  // Widened to 64 bits so that the sums below cannot overflow before they are clamped.
  const int64_t h = TruncateViewCoordinate(p.x), v = TruncateViewCoordinate(p.y);
  auto clamp = [](int64_t c) {
    return int32_t(std::clamp<int64_t>(c, INT32_MIN, INT32_MAX));
  };
  return VRect{clamp(v - half), clamp(h - half), clamp(v + half + 1), clamp(h + half + 1)};
}

// The outer part of a handle, from 66 % of its length, and its end square.
void DrawHandle(IPathView& view, const TPathAnchor& a, double dx, double dy) {
  IPathCanvas& canvas = view.PathCanvas();
  TDoublePoint anchor = ViewPosition(view, a.x, a.y);
  TDoublePoint end = ViewPosition(view, a.x + dx, a.y + dy);
  // With the anchor at 100 and the end at 200 in view coordinates, the line runs from 166 to 200.
  // A zero handle is not skipped: its square falls on the anchor's.
  MoveTo(canvas, anchor + kHandleLineStart * (end - anchor));
  LineTo(canvas, end);
  canvas.FillRect(SquareAround(end, 1));
}

}  // namespace

void DrawPath(IPathView* view, const TPath& path) {
  if (!view) return;
  TPathDrawingScope drawing(*view);
  for (size_t i = 0, n = path.anchors.size(); i < n; ++i) {
    DrawPathSegment(*view, path, i);
    DrawAnchorMarks(*view, path, i);
  }
}

void DrawPathQuietly(IPathView* view, const TPath& path) noexcept {
  try {
    DrawPath(view, path);
  } catch (...) {
  }
}

void DrawPathSegment(IPathView& view, const TPath& path, size_t i) {
  if (!SegmentExists(path, i)) return;
  const TPathAnchor& a = path.anchors[i];
  if (a.trace) {
    DrawTracePolyline(view, *a.trace);
    return;
  }
  TBezier b = SegmentBezier(path, i);
  // The control points are mapped before the curve is halved, so the flatness limit applies to
  // view pixels.
  TBezier v{DocToViewPoint(view, b.p0), DocToViewPoint(view, b.p1), DocToViewPoint(view, b.p2),
            DocToViewPoint(view, b.p3)};
  MoveTo(view.PathCanvas(), v.p0);
  DrawBezierSegment(view, v);
}

void DrawAnchorMarks(IPathView& view, const TPath& path, size_t i) {
  if (i >= path.anchors.size()) return;
  DrawAnchorSquare(view, path, i);
  DrawOutHandle(view, path, i);
  DrawInHandle(view, path, i);
}

void DrawAnchorSquare(IPathView& view, const TPath& path, size_t i) {
  if (i >= path.anchors.size()) return;
  const TPathAnchor& a = path.anchors[i];
  IPathCanvas& canvas = view.PathCanvas();
  VRect square = SquareAround(ViewPosition(view, a.x, a.y), 2);
  if (i == 0 && !path.closed)
    canvas.HollowRect(square);
  else
    canvas.FillRect(square);
}

void DrawOutHandle(IPathView& view, const TPath& path, size_t i) {
  // The out-handle shapes the following segment, so that segment's trace decides. For the last
  // anchor this is segment 0, even while the path is open.
  if (i >= path.anchors.size() || path.anchors[NextAnchorIndex(path, i)].trace) return;
  const TPathAnchor& a = path.anchors[i];
  DrawHandle(view, a, a.outDx, a.outDy);
}

void DrawInHandle(IPathView& view, const TPath& path, size_t i) {
  if (i >= path.anchors.size() || path.anchors[i].trace) return;
  const TPathAnchor& a = path.anchors[i];
  DrawHandle(view, a, a.inDx, a.inDy);
}

void DrawTracePolyline(IPathView& view, const TTracedSegment& trace) {
  // front() needs a point. A trace of one point moves the pen and draws no line.
  if (trace.points.empty()) return;
  IPathCanvas& canvas = view.PathCanvas();
  const TTracePoint& first = trace.points.front();
  MoveTo(canvas, ViewPosition(view, first.fx, first.fy));
  for (size_t k = 1, n = trace.points.size(); k < n; ++k)
    LineTo(canvas, ViewPosition(view, trace.points[k].fx, trace.points[k].fy));
}

void DrawBezierSegment(IPathView& view, const TBezier& viewBezier) {
  IPathCanvas& canvas = view.PathCanvas();
  if (IsStraight(viewBezier)) {
    LineTo(canvas, viewBezier.p3);
    return;
  }
  ForEachHalvedPoint(viewBezier, kDrawFlatness, [&](TDoublePoint p) { LineTo(canvas, p); });
}

TPathElements& TPathElements::Add(EKind kind, size_t i) {
  for (size_t k = 0; k < fCount; ++k)
    if (fItems[k].kind == kind && fItems[k].index == i) return *this;
  // An element beyond the sixteenth is dropped silently; the edits in PathEdit.cpp list at most
  // eight.
  if (fCount < kCapacity) fItems[fCount++] = TItem{kind, i};
  return *this;
}

void TPathElements::Draw(IPathView& view, const TPath& path) const {
  for (size_t k = 0; k < fCount; ++k) {
    // The index is looked up in the path as it is now, so one list can serve before and after an
    // edit.
    const size_t i = fItems[k].index;
    switch (fItems[k].kind) {
      case kSegment:
        DrawPathSegment(view, path, i);
        break;
      case kSquare:
        DrawAnchorSquare(view, path, i);
        break;
      case kOutHandle:
        DrawOutHandle(view, path, i);
        break;
      case kInHandle:
        DrawInHandle(view, path, i);
        break;
    }
  }
}

void DrawPathElements(IPathView* view, const TPath& path, const TPathElements& elements) noexcept {
  if (!view) return;
  try {
    TPathDrawingScope drawing(*view);
    elements.Draw(*view, path);
  } catch (...) {
  }
}
