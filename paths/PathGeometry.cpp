#include "paths/PathGeometry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

void UnionDoubleRect(TDoubleRect& rect, const TDoubleRect& other) {
  rect.minX = std::min(rect.minX, other.minX);
  rect.minY = std::min(rect.minY, other.minY);
  rect.maxX = std::max(rect.maxX, other.maxX);
  rect.maxY = std::max(rect.maxY, other.maxY);
}

TBezier SegmentBezier(const TPath& path, size_t i) {
  const TPathAnchor& a = path.anchors[PreviousAnchorIndex(path, i)];
  const TPathAnchor& b = path.anchors[i];
  return TBezier{{a.x, a.y}, {a.x + a.outDx, a.y + a.outDy}, {b.x + b.inDx, b.y + b.inDy}, {b.x, b.y}};
}

TDoublePoint ViewToDocPoint(const IPathView& view, VShortPoint p) {
  double zoom = view.PathZoom();
  VPoint offset = view.PathScrollOffset();
  return {(double(p.h) + offset.h) / zoom, (double(p.v) + offset.v) / zoom};
}

TDoublePoint DocToViewPoint(const IPathView& view, TDoublePoint p) {
  double zoom = view.PathZoom();
  VPoint offset = view.PathScrollOffset();
  return {p.x * zoom - offset.h, p.y * zoom - offset.v};
}

int32_t TruncateViewCoordinate(double c) {
  // A far-away point must not make the conversion undefined; such coordinates
  // lie outside every window anyway.
  if (!(c > -2147483648.0)) return c < 0 ? INT32_MIN : 0;
  if (!(c < 2147483648.0)) return INT32_MAX;
  return int32_t(c);
}

namespace {

double HitTolerance(const IPathView& view) {
  double zoom = view.PathZoom();
  return kHitRadiusSquared / (zoom * zoom);
}

double SquaredDistance(double x, double y, TDoublePoint p) {
  double dx = x - p.x, dy = y - p.y;
  return dx * dx + dy * dy;
}

bool IsFinite(TDoublePoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool IsFinite(const TBezier& b) {
  return IsFinite(b.p0) && IsFinite(b.p1) && IsFinite(b.p2) && IsFinite(b.p3);
}

int32_t SaturatingFloor(double c) {
  double f = std::floor(c);
  if (!(f > -2147483648.0)) return f < 0 ? INT32_MIN : 0;
  if (!(f < 2147483648.0)) return INT32_MAX;
  return int32_t(f);
}

}  // namespace

TAnchorHit HitTestAnchor(const IPathView& view, VShortPoint p, const TPath& path) {
  TDoublePoint d = ViewToDocPoint(view, p);
  double best = HitTolerance(view);
  size_t n = path.anchors.size(), index = n;
  for (size_t i = 0; i < n; ++i) {
    const TPathAnchor& a = path.anchors[i];
    double d2 = SquaredDistance(a.x, a.y, d);
    if (d2 < best) {
      best = d2;
      index = i;
    }
  }
  return {index < n, index};
}

THandleHit HitTestHandle(const IPathView& view, VShortPoint p, const TPath& path) {
  TDoublePoint d = ViewToDocPoint(view, p);
  double best = HitTolerance(view);
  THandleHit hit{false, 0, 0};
  size_t n = path.anchors.size();
  for (size_t i = 0; i < n; ++i) {
    const TPathAnchor& a = path.anchors[i];
    if (!a.trace) {
      double d2 = SquaredDistance(a.x + a.inDx, a.y + a.inDy, d);
      if (d2 < best) {
        best = d2;
        hit = {true, i, 0};
      }
    }
    if (!path.anchors[NextAnchorIndex(path, i)].trace) {
      double d2 = SquaredDistance(a.x + a.outDx, a.y + a.outDy, d);
      if (d2 < best) {
        best = d2;
        hit = {true, i, 1};
      }
    }
  }
  return hit;
}

TSegmentHit HitTestSegment(const IPathView& view, VShortPoint p, const TPath& path) {
  TDoublePoint d = ViewToDocPoint(view, p);
  double tolerance = HitTolerance(view);
  double sizeLimit = 1 / view.PathZoom();
  size_t n = path.anchors.size();
  size_t i = path.closed ? 0 : 1;
  for (; i < n; ++i) {
    const TPathAnchor& a = path.anchors[i];
    TCurveHit hit = a.trace ? NearestTracePoint(*a.trace, d, tolerance)
                            : NearestBezierParameter(d, SegmentBezier(path, i), tolerance, sizeLimit);
    if (hit.hit) return {true, i, hit.t};
  }
  return {false, i, 0};
}

TCurveHit NearestTracePoint(const TTracedSegment& trace, TDoublePoint p, double tolerance) {
  double best = tolerance;
  size_t index = 0;
  bool found = false;
  const TTracePoint* points = trace.points.data();
  for (size_t k = 0, n = trace.points.size(); k < n; ++k) {
    double dx = points[k].fx - p.x, dy = points[k].fy - p.y;
    double d2 = dx * dx + dy * dy;
    if (d2 < best) {
      best = d2;
      index = k;
      found = true;
    }
  }
  return {found, found ? double(index) : 0.0};
}

TBezierSplit SplitBezier(const TBezier& b, double t) {
  TDoublePoint m01 = b.p0 + (b.p1 - b.p0) * t;
  TDoublePoint m12 = b.p1 + (b.p2 - b.p1) * t;
  TDoublePoint m23 = b.p2 + (b.p3 - b.p2) * t;
  TDoublePoint m012 = m01 + (m12 - m01) * t;
  TDoublePoint m123 = m12 + (m23 - m12) * t;
  TDoublePoint s = m012 + (m123 - m012) * t;
  return {m01, m012, s, m123, m23};
}

TDoublePoint BezierPointAt(const TBezier& b, double t) { return SplitBezier(b, t).s; }

namespace {

// One piece of the nearest-point search: a parameter range and its control
// points, linked in search order. The pieces live in one pool per search.
struct TBezierPiece {
  double t0, t1;
  TBezier b;
  int32_t next;
};

struct TPieceBox {
  double minX, minY, maxX, maxY;
};

TPieceBox BoxOf(const TBezier& b) {
  return {std::min({b.p0.x, b.p1.x, b.p2.x, b.p3.x}), std::min({b.p0.y, b.p1.y, b.p2.y, b.p3.y}),
          std::max({b.p0.x, b.p1.x, b.p2.x, b.p3.x}), std::max({b.p0.y, b.p1.y, b.p2.y, b.p3.y})};
}

double NearSquared(const TPieceBox& box, TDoublePoint p) {
  double dx = p.x < box.minX ? box.minX - p.x : p.x > box.maxX ? p.x - box.maxX : 0;
  double dy = p.y < box.minY ? box.minY - p.y : p.y > box.maxY ? p.y - box.maxY : 0;
  return dx * dx + dy * dy;
}

double FarSquared(const TPieceBox& box, TDoublePoint p) {
  double x0 = box.minX - p.x, x1 = box.maxX - p.x, y0 = box.minY - p.y, y1 = box.maxY - p.y;
  return std::max(x0 * x0, x1 * x1) + std::max(y0 * y0, y1 * y1);
}

class TPiecePool {
 public:
  explicit TPiecePool(const TBezier& b) { fPieces.push_back({0, 1, b, -1}); }
  TBezierPiece& operator[](int32_t i) { return fPieces[size_t(i)]; }

  // Splits piece i at the middle of its range: i keeps the half nearer its
  // start, the other half follows it in the list. Gives the new piece.
  int32_t Halve(int32_t i) {
    int32_t fresh = Take();
    TBezierPiece& piece = fPieces[size_t(i)];
    TBezierPiece& other = fPieces[size_t(fresh)];
    double mid = (piece.t0 + piece.t1) / 2;
    TBezierSplit s = SplitBezier(piece.b, 0.5);
    other = {mid, piece.t1, {s.s, s.m123, s.m23, piece.b.p3}, piece.next};
    piece.t1 = mid;
    piece.b = {piece.b.p0, s.m01, s.m012, s.s};
    piece.next = fresh;
    return fresh;
  }

  void Free(int32_t i) {
    fPieces[size_t(i)].next = fFree;
    fFree = i;
  }

 private:
  int32_t Take() {
    if (fFree >= 0) {
      int32_t i = fFree;
      fFree = fPieces[size_t(i)].next;
      return i;
    }
    fPieces.push_back({});
    return int32_t(fPieces.size() - 1);
  }

  std::vector<TBezierPiece> fPieces;
  int32_t fFree = -1;
};

// A piece whose range can no longer be halved counts as small whatever its
// box: with coordinates far beyond the document the box may never shrink
// below the size limit.
bool IsSmall(const TBezierPiece& piece, const TPieceBox& box, double sizeLimit) {
  if (box.maxX - box.minX < sizeLimit && box.maxY - box.minY < sizeLimit) return true;
  double mid = (piece.t0 + piece.t1) / 2;
  return mid == piece.t0 || mid == piece.t1;
}

}  // namespace

TCurveHit NearestBezierParameter(TDoublePoint p, const TBezier& b, double tolerance,
                                 double sizeLimit) {
  // A handle that is not a number would make every box fail every comparison
  // and the halving would never end.
  if (!IsFinite(b) || !IsFinite(p)) return {false, 0};
  // The usual miss of a hover: the whole curve's box is too far. Decided
  // before the search allocates anything.
  TPieceBox whole = BoxOf(b);
  bool inside = whole.minX <= p.x && p.x < whole.maxX && whole.minY <= p.y && p.y < whole.maxY;
  if (!inside && NearSquared(whole, p) >= tolerance) return {false, 0};

  TPiecePool pool(b);
  int32_t head = 0;
  double limit = tolerance, best = tolerance, t = 0;
  bool found = false;
  while (head >= 0) {
    int32_t previous = -1, current = head;
    while (current >= 0) {
      TBezierPiece& piece = pool[current];
      TPieceBox box = BoxOf(piece.b);
      // Halving control points near the end of the double range can
      // overflow into inf and NaN; such a piece could never be decided and
      // its halves would double every pass.
      const bool finite = std::isfinite(box.minX) && std::isfinite(box.minY) &&
                          std::isfinite(box.maxX) && std::isfinite(box.maxY);
      if (!finite) {
        int32_t next = piece.next;
        if (previous < 0)
          head = next;
        else
          pool[previous].next = next;
        pool.Free(current);
        current = next;
        continue;
      }
      bool small = IsSmall(piece, box, sizeLimit);
      if (box.minX <= p.x && p.x < box.maxX && box.minY <= p.y && p.y < box.maxY) {
        if (small) return {true, (piece.t0 + piece.t1) / 2};
        pool.Halve(current);
        continue;  // the same piece again, now its first half
      }
      double near = NearSquared(box, p);
      bool drop = near >= limit;
      if (!drop) {
        double far = FarSquared(box, p);
        if (far < limit) limit = far;
        if (small) {
          double c = (near + far) / 2;
          if (c < best) {
            best = c;
            t = (piece.t0 + piece.t1) / 2;
            found = true;
          }
          drop = true;
        }
      }
      if (drop) {
        int32_t next = piece.next;
        if (previous < 0)
          head = next;
        else
          pool[previous].next = next;
        pool.Free(current);
        current = next;
        continue;
      }
      // Both halves wait for the next pass.
      int32_t second = pool.Halve(current);
      previous = second;
      current = pool[second].next;
    }
  }
  return {found, found ? t : 0.0};
}

bool HalveAndTestFlat(TDoublePoint* piece, double tolerance) {
  // End first: piece[0] = B3, piece[1] = B2, piece[2] = B1, piece[3] = B0.
  TBezier b{piece[3], piece[2], piece[1], piece[0]};
  TBezierSplit s = SplitBezier(b, 0.5);
  piece[1] = s.m23;
  piece[2] = s.m123;
  piece[3] = s.s;
  piece[4] = s.m012;
  piece[5] = s.m01;
  piece[6] = b.p0;
  return SquaredLength(b.p1 - s.m012) <= tolerance && SquaredLength(b.p2 - s.m123) <= tolerance;
}

void FlattenBezierToTrace(const TBezier& b, TTracedSegment& trace) {
  if (!IsFinite(b)) {
    trace.points.push_back(MakeTracePoint(b.p3.x, b.p3.y));
    return;
  }
  // The halving stack of the drawing, growing as needed: piece k at 3k, with
  // its depth beside it.
  std::vector<TDoublePoint> stack{b.p3, b.p2, b.p1, b.p0};
  std::vector<int> depth{0};
  size_t k = 0;
  for (;;) {
    const TDoublePoint* q = stack.data() + 3 * k;
    double minX = std::trunc(q[0].x), maxX = minX, minY = std::trunc(q[0].y), maxY = minY;
    for (int j = 1; j < 4; ++j) {
      double x = std::trunc(q[j].x), y = std::trunc(q[j].y);
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
    bool small = maxX - minX <= 1 && maxY - minY <= 1;
    // The depth cap is a safety net only: curves within the 32-bit range are
    // down to single pixels long before it.
    if (small || depth[k] >= kMaxFlattenDepth) {
      if (trace.points.size() >= kMaxTracePoints)
        throw std::length_error("the curve is too long to trace into pixels");
      trace.points.push_back(MakeTracePoint(q[0].x, q[0].y));
      if (k == 0) return;
      --k;
      continue;
    }
    if (stack.size() < 3 * k + 7) stack.resize(3 * k + 7);
    if (depth.size() < k + 2) depth.resize(k + 2);
    HalveAndTestFlat(stack.data() + 3 * k, 0);
    depth[k + 1] = ++depth[k];
    ++k;
  }
}

TInnerControls FitBezierThroughTrace(const TTracedSegment& trace) {
  if (trace.points.empty()) throw std::invalid_argument("a traced segment without points");
  size_t n = trace.points.size() - 1;
  size_t a = size_t(std::floor((double(n) + 0.5) / 3));
  size_t b = size_t(std::floor(2 * (double(n) + 0.5) / 3));
  auto q = [&](size_t k) { return TDoublePoint{trace.points[k].fx, trace.points[k].fy}; };
  TDoublePoint q0 = q(0), qa = q(a), qb = q(b), qn = q(n);
  TDoublePoint u = 27 * qa - 8 * q0 - qn;
  TDoublePoint v = 27 * qb - q0 - 8 * qn;
  TDoublePoint p1 = 12 * u - 6 * v, p2 = 12 * v - 6 * u;
  return {{p1.x / 108, p1.y / 108}, {p2.x / 108, p2.y / 108}};
}

namespace {
TDoublePoint Unit(TDoublePoint h) {
  const double length = std::hypot(h.x, h.y);
  return {h.x / length, h.y / length};
}
double Cross(TDoublePoint a, TDoublePoint b) { return a.x * b.y - a.y * b.x; }
bool IsFiniteResult(const THandlePair& r) { return IsFinite(r.h1) && IsFinite(r.h2); }
}  // namespace

THandlePair BendSegment(TDoublePoint h1, TDoublePoint h2, TDoublePoint d) {
  // Lengths by hypot and directions as unit vectors: the squares of handles
  // as short as 1e-170 or as long as 1e160 leave the double range.
  const bool zero1 = h1.x == 0 && h1.y == 0, zero2 = h2.x == 0 && h2.y == 0;
  // The point at t = 1/2 moves by 3/8 of a change of h1 + h2.
  constexpr double kGain = 8.0 / 3.0;
  if (!zero1 && !zero2) {
    const TDoublePoint u1 = Unit(h1), u2 = Unit(h2);
    const double cosine = Dot(u1, u2);
    if (cosine * cosine <= 0.88) {
      TDoublePoint s = h1 + h2 + kGain * d;
      // alpha = (s x h2) / (h1 x h2), beta = (h1 x s) / (h1 x h2), each with
      // the other handle's length taken out of both sides.
      const double alpha = Cross(s, u2) / Cross(h1, u2);
      const double beta = Cross(u1, s) / Cross(u1, h2);
      const THandlePair r{alpha * h1, beta * h2};
      if (IsFiniteResult(r)) return r;
      return {h1, h2};
    }
  }
  auto alone = [&](TDoublePoint h) {
    if (h.x == 0 && h.y == 0) return h;
    TDoublePoint moved = h + d;
    double sign = Dot(Unit(h), moved) >= 0 ? 1.0 : -1.0;
    return h * (sign * (std::hypot(moved.x, moved.y) / std::hypot(h.x, h.y)));
  };
  const THandlePair r{alone(h1), alone(h2)};
  // A bend beyond the double range leaves the handles as they were.
  return IsFiniteResult(r) ? r : THandlePair{h1, h2};
}

TDoublePoint TurnHandleKeepingLength(TDoublePoint other, TDoublePoint direction) {
  double along = std::sqrt(SquaredLength(direction));
  if (!(along > 0) || !std::isfinite(along)) return other;
  return direction * (std::sqrt(SquaredLength(other)) / along);
}

TTracePoint MakeTracePoint(double fx, double fy) {
  return {SaturatingFloor(fy + 0.5), SaturatingFloor(fx + 0.5), fx, fy};
}
