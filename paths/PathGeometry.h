// The pure geometry of the path: hit tests of anchors, handles and segments,
// the nearest point of a Bezier or a trace, splitting and halving Beziers,
// converting between Beziers and pixel polylines, and bending a segment.
// Positions are doubles in document pixels and are never rounded.
#pragma once

#include "core/image/Geometry.h"
#include "paths/Path.h"
#include "paths/PathView.h"

#include <cstddef>
#include <cstdint>

struct TDoublePoint {
  double x = 0, y = 0;
  friend bool operator==(const TDoublePoint&, const TDoublePoint&) = default;
};

inline TDoublePoint operator+(TDoublePoint a, TDoublePoint b) { return {a.x + b.x, a.y + b.y}; }
inline TDoublePoint operator-(TDoublePoint a, TDoublePoint b) { return {a.x - b.x, a.y - b.y}; }
inline TDoublePoint operator*(TDoublePoint a, double s) { return {a.x * s, a.y * s}; }
inline TDoublePoint operator*(double s, TDoublePoint a) { return {a.x * s, a.y * s}; }
inline double Dot(TDoublePoint a, TDoublePoint b) { return a.x * b.x + a.y * b.y; }
inline double SquaredLength(TDoublePoint a) { return a.x * a.x + a.y * a.y; }

// {minimum x, minimum y, maximum x, maximum y}.
struct TDoubleRect {
  double minX, minY, maxX, maxY;
  friend bool operator==(const TDoubleRect&, const TDoubleRect&) = default;
};

// Grows rect to include other: each minimum the smaller, each maximum the larger.
void UnionDoubleRect(TDoubleRect& rect, const TDoubleRect& other);

// The four control points of a cubic.
struct TBezier {
  TDoublePoint p0, p1, p2, p3;
};

// Segment i's control points: the previous anchor, its out-handle end, this
// anchor's in-handle end, this anchor.
TBezier SegmentBezier(const TPath& path, size_t i);
// Both handles (0, 0), compared exactly.
inline bool IsStraight(const TBezier& b) { return b.p1 == b.p0 && b.p2 == b.p3; }

// View conversions without rounding.
TDoublePoint ViewToDocPoint(const IPathView& view, VShortPoint p);
TDoublePoint DocToViewPoint(const IPathView& view, TDoublePoint p);
// Truncation toward zero of a view coordinate, kept inside the 32-bit range
// (a coordinate that is not a number gives 0).
int32_t TruncateViewCoordinate(double c);

// A squared view distance below this hits.
constexpr double kHitRadiusSquared = 20;

struct TAnchorHit {
  bool hit;
  size_t index;  // the anchor count on a miss
};
struct THandleHit {
  bool hit;
  size_t index;
  int side;  // 0 the in-handle, 1 the out-handle
};
struct TSegmentHit {
  bool hit;
  size_t segment;
  double t;  // the Bezier parameter, or the trace point's index
};
struct TCurveHit {
  bool hit;
  double t;
};

// Nearest anchor within the radius; equal distances keep the lower index.
TAnchorHit HitTestAnchor(const IPathView& view, VShortPoint p, const TPath& path);
// Nearest handle end within the radius, of every anchor whatever the closed
// flag says: the in-handle while its segment is a Bezier, the out-handle while
// the next anchor's segment is. Ties keep the earlier candidate (in before
// out, lower anchor first).
THandleHit HitTestHandle(const IPathView& view, VShortPoint p, const TPath& path);
// The first segment in the order 0 (closed paths only), 1, .., n-1 that
// passes within the radius, even when a later one passes nearer.
TSegmentHit HitTestSegment(const IPathView& view, VShortPoint p, const TPath& path);

// Branch and bound over halved pieces of the curve: the parameter of a point
// of the curve whose squared distance to p is below tolerance, pieces smaller
// than sizeLimit in both directions counting as points. A curve with a
// control point that is not finite is never hit.
TCurveHit NearestBezierParameter(TDoublePoint p, const TBezier& b, double tolerance,
                                 double sizeLimit);
// The index of the nearest trace point with a squared distance below tolerance.
TCurveHit NearestTracePoint(const TTracedSegment& trace, TDoublePoint p, double tolerance);

// De Casteljau at t: the first half is (p0, m01, m012, s), the second
// (s, m123, m23, p3).
struct TBezierSplit {
  TDoublePoint m01, m012, s, m123, m23;
};
TBezierSplit SplitBezier(const TBezier& b, double t);
TDoublePoint BezierPointAt(const TBezier& b, double t);

// The halving stack: one piece is four points stored end first, its last
// control point at the lowest position. Halving writes the three points above
// them, leaving the half nearer the start on top (at piece + 3) and the other
// half in place.
// Halves the piece at `piece` in place and says whether it was flat: both
// inner control points within sqrt(tolerance) of the halving's m012 and m123.
bool HalveAndTestFlat(TDoublePoint* piece, double tolerance);

// Nine halvings below the whole curve at most: a piece reached at that depth
// is emitted as if flat, so a curve gives at most 512 pieces of 3 points, and
// the stack holds at most 34 points.
constexpr int kMaxHalvingDepth = 9;
constexpr int kHalvingStackPoints = 3 * kMaxHalvingDepth + 7;

// Walks the halving rule over a curve, pieces nearest its start first, and
// hands each emitted point (m012, m123, the piece's end) to emit. The last
// point is b.p3 exactly.
template <class Emit>
void ForEachHalvedPoint(const TBezier& b, double tolerance, Emit&& emit) {
  TDoublePoint stack[kHalvingStackPoints];
  // Piece k lies at stack + 3k. A piece's second half stays where the piece
  // was, so the depth is kept per piece: the position alone would let the
  // halves at the bottom go on halving.
  int depth[kMaxHalvingDepth + 2];
  stack[0] = b.p3;
  stack[1] = b.p2;
  stack[2] = b.p1;
  stack[3] = b.p0;
  depth[0] = 0;
  int k = 0;
  for (;;) {
    TDoublePoint* piece = stack + 3 * k;
    int d = depth[k];
    bool flat = HalveAndTestFlat(piece, tolerance);
    depth[k] = d + 1;
    if (!flat && d < kMaxHalvingDepth) {
      depth[++k] = d + 1;
      continue;
    }
    emit(piece[4]);
    emit(piece[2]);
    emit(piece[0]);
    if (k == 0) return;
    --k;
  }
}

// Appends the pixel polyline of a curve, without its start point (the caller
// appends that first): pieces whose control points, truncated, fit a box of
// 1 by 1 append their end point. A curve with a control point that is not
// finite appends its end point alone, and halving stops at kMaxFlattenDepth.
// A curve that would give more than kMaxTracePoints points in all throws
// std::length_error (a line of billions of pixels would take all memory).
void FlattenBezierToTrace(const TBezier& b, TTracedSegment& trace);
constexpr int kMaxFlattenDepth = 32;
constexpr size_t kMaxTracePoints = size_t(1) << 20;

// The inner control points of the cubic through the trace's first point at
// t = 0, the points at a third and two thirds of its length, and its last
// point at t = 1. Throws std::invalid_argument for a trace without points.
struct TInnerControls {
  TDoublePoint p1, p2;
};
TInnerControls FitBezierThroughTrace(const TTracedSegment& trace);

// New handles for a segment whose point at t = 1/2 moves by d: h1 is the
// start handle (the previous anchor's out-handle), h2 the end handle (this
// anchor's in-handle). A bend whose result would leave the double range
// keeps the handles as they are.
struct THandlePair {
  TDoublePoint h1, h2;
};
THandlePair BendSegment(TDoublePoint h1, TDoublePoint h2, TDoublePoint d);

// The linked handle of a drag: `other` keeps its length and turns along
// `direction`. A direction of length 0 (the pointer on the anchor itself)
// has no way to point, so `other` stays as it is instead of becoming 0/0.
TDoublePoint TurnHandleKeepingLength(TDoublePoint other, TDoublePoint direction);

// v = floor(fy + 0.5), h = floor(fx + 0.5), kept inside the 32-bit range.
TTracePoint MakeTracePoint(double fx, double fy);
