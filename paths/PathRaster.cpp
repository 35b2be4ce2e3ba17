#include "paths/PathRaster.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

void AppendSegment(const TPath& path, size_t i, TPathPolygon& polygon) {
  const TPathAnchor& end = path.anchors[i];
  if (end.trace) {
    for (const TTracePoint& p : end.trace->points) polygon.push_back({p.fx, p.fy});
    polygon.push_back({end.x, end.y});
    return;
  }
  const TBezier b = SegmentBezier(path, i);
  if (IsStraight(b)) {
    polygon.push_back(b.p3);
    return;
  }
  ForEachHalvedPoint(b, kFlattenTolerance, [&](TDoublePoint p) { polygon.push_back(p); });
}

void Widen(TDoubleRect& bounds, TDoublePoint p) { UnionDoubleRect(bounds, TDoubleRect{p.x, p.y, p.x, p.y}); }

// Not a number goes to lo.
double Clamp(double v, double lo, double hi) { return !(v >= lo) ? lo : v > hi ? hi : v; }

// Adds the cover of one piece of a segment that lies in a single column p
// (or left of the piece, or right of it) to the cells.
inline void AddPart(double* cells, int32_t left, int32_t width, int32_t p, double xa, double xb, double dy,
                    double weight) {
  const double c = dy * weight;
  if (p < left) {
    cells[0] += c;
    return;
  }
  if (p - left >= width) return;
  const double f = (xa + xb) * 0.5 - double(p);
  const double a = f * c;
  cells[p - left] += c - a;
  cells[p - left + 1] += a;
}

// The segment from a to b (a.y <= b.y), on a line of slope dydx, into the
// cells of columns left .. left + width - 1: what lies left of them goes
// whole to cell 0, what lies right of them adds nothing, and the rest is cut
// at every column boundary it crosses.
void AccumulateSegment(double* cells, int32_t left, int32_t width, TDoublePoint a, TDoublePoint b,
                       double dydx, double weight) {
  // A coordinate that is not finite covers nothing.
  if (!(b.y > a.y) || !std::isfinite(a.x) || !std::isfinite(b.x)) return;
  const double lo = a.y, hi = b.y;
  const double l = double(left), r = double(left) + double(width);
  // Ordered by x; the y extent of a part does not depend on the direction.
  TDoublePoint s = a, e = b;
  if (s.x > e.x) std::swap(s, e);
  if (!(e.x > s.x) || std::floor(s.x) == std::floor(e.x)) {
    // Within one column (or vertical): no boundary to cut at.
    const double col = std::floor(std::min(s.x, e.x));
    const int32_t p = col < l ? left - 1 : col >= r ? left + width : int32_t(col);
    AddPart(cells, left, width, p, a.x, b.x, hi - lo, weight);
    return;
  }
  auto yAt = [&](double x) { return Clamp(a.y + (x - a.x) * dydx, lo, hi); };
  if (s.x < l) {
    if (e.x <= l) {
      cells[0] += (hi - lo) * weight;
      return;
    }
    const double y = yAt(l);
    cells[0] += std::fabs(y - s.y) * weight;
    s = {l, y};
  }
  if (s.x >= r) return;
  if (e.x > r) e = {r, yAt(r)};
  // Columns from floor(s.x) on, each part up to the next boundary.
  double x = s.x, y = s.y;
  for (int32_t p = int32_t(std::floor(x));; ++p) {
    const double boundary = double(p) + 1.0;
    if (boundary >= e.x) {
      AddPart(cells, left, width, p, x, e.x, std::fabs(e.y - y), weight);
      return;
    }
    const double yb = yAt(boundary);
    AddPart(cells, left, width, p, x, boundary, std::fabs(yb - y), weight);
    x = boundary;
    y = yb;
  }
}

// Makes the segment ending at run vertex `position` current.
void EnterSegment(TActivePathEdge& a, size_t position) {
  a.position = position;
  a.start = EdgeVertex(*a.edge, position - 1);
  a.target = EdgeVertex(*a.edge, position);
  // Vertices of a run differ strictly in y.
  a.dxdy = (a.target.x - a.start.x) / (a.target.y - a.start.y);
  a.dydx = a.dxdy != 0 ? 1.0 / a.dxdy : 0;
}

// The point of the current segment at y (start.y <= y <= target.y).
TDoublePoint PointAt(const TActivePathEdge& a, double y) {
  if (y == a.target.y) return a.target;
  return {a.start.x + (y - a.start.y) * a.dxdy, y};
}

TActivePathEdge Activate(const TPathEdge& edge, size_t position, double y) {
  TActivePathEdge a{};
  a.edge = &edge;
  a.bottom = edge.bottom;
  a.weight = edge.weight;
  a.down = edge.down;
  EnterSegment(a, position);
  a.current = position == 1 && y <= edge.top.y ? edge.top : PointAt(a, y);
  a.column = int32_t(Clamp(std::floor(a.current.x), -2147483648.0, 2147483647.0));
  return a;
}

// Moves the edge down to y, accumulating what it passes; false once its run
// is used up.
bool MoveDown(TActivePathEdge& a, double y, double* cells, int32_t left, int32_t width) {
  // Most edges of a large path lie wholly left of a piece in a row: all
  // their cover goes to the first cell.
  if (y <= a.target.y && a.current.x <= double(left) && a.target.x <= double(left)) {
    const TDoublePoint p = PointAt(a, y);
    cells[0] += (p.y - a.current.y) * a.weight;
    a.current = p;
    a.column = int32_t(Clamp(std::floor(p.x), -2147483648.0, 2147483647.0));
    return true;
  }
  for (;;) {
    if (y > a.target.y) {
      AccumulateSegment(cells, left, width, a.current, a.target, a.dydx, a.weight);
      a.current = a.target;
      if (a.position >= EdgeLastVertex(*a.edge)) return false;
      EnterSegment(a, a.position + 1);
      continue;
    }
    const TDoublePoint p = PointAt(a, y);
    AccumulateSegment(cells, left, width, a.current, p, a.dydx, a.weight);
    a.current = p;
    a.column = int32_t(Clamp(std::floor(p.x), -2147483648.0, 2147483647.0));
    return true;
  }
}

}  // namespace

void FlattenPath(const TPath& path, TPathPolygon& polygon) {
  const size_t n = path.anchors.size();
  if (n == 0) return;
  for (size_t i = 1; i < n; ++i) AppendSegment(path, i, polygon);
  AppendSegment(path, 0, polygon);
}

void BuildPathEdges(const TPathPolygon& polygon, std::vector<TPathEdge>& edges, TDoubleRect& bounds) {
  const size_t m = polygon.size();
  if (m == 0) return;
  // The walk runs backwards from p[0]: q[k] = p[(m - k) % m], k = 0 .. m.
  auto q = [&](size_t k) -> const TDoublePoint& { return polygon[(m - k % m) % m]; };
  std::vector<TPathEdge> built;
  double area = 0;
  size_t k = 0;
  while (k < m) {
    const TDoublePoint& c = q(k);
    const TDoublePoint& next = q(k + 1);
    area += next.x * c.y - c.x * next.y;
    // Equal heights make no edge, and neither does a height that is not a
    // number, which no order could sort.
    if (!(c.y < next.y) && !(c.y > next.y)) {
      ++k;
      continue;
    }
    const bool walkDown = next.y > c.y;
    std::vector<TDoublePoint> run{c, next};
    ++k;
    while (k < m) {
      const TDoublePoint& a = q(k);
      const TDoublePoint& b = q(k + 1);
      if (walkDown ? !(b.y > a.y) : !(b.y < a.y)) break;
      area += b.x * a.y - a.x * b.y;
      run.push_back(b);
      ++k;
    }
    for (const TDoublePoint& p : run) Widen(bounds, p);
    if (!walkDown) std::reverse(run.begin(), run.end());
    TPathEdge e;
    e.top = run.front();
    e.bottom = run.back();
    e.inner.assign(run.begin() + 1, run.end() - 1);
    // The walk runs against the path's own order.
    e.down = !walkDown;
    e.weight = 0;
    built.push_back(std::move(e));
  }
  const bool positive = area * 0.5 > 0;
  for (TPathEdge& e : built) e.weight = (e.down == positive) ? -kEdgeWeight : kEdgeWeight;
  auto byTop = [](const TPathEdge& a, const TPathEdge& b) { return a.top.y < b.top.y; };
  std::stable_sort(built.begin(), built.end(), byTop);
  const size_t old = edges.size();
  edges.insert(edges.end(), std::make_move_iterator(built.begin()), std::make_move_iterator(built.end()));
  std::inplace_merge(edges.begin(), edges.begin() + std::ptrdiff_t(old), edges.end(), byTop);
}

bool IsInsidePath(const TPathPolygon& polygon, TDoublePoint p) {
  if (polygon.empty()) return false;
  bool inside = false;
  TDoublePoint prev = polygon.back();
  for (const TDoublePoint& c : polygon) {
    if (prev.y <= p.y && p.y < c.y) {
      const double cross = (c.y - prev.y) * (p.x - prev.x) - (p.y - prev.y) * (c.x - prev.x);
      if (cross <= 0) inside = !inside;
    } else if (c.y <= p.y && p.y < prev.y) {
      const double cross = (c.y - prev.y) * (p.x - prev.x) - (p.y - prev.y) * (c.x - prev.x);
      if (cross >= 0) inside = !inside;
    }
    prev = c;
  }
  return inside;
}

uint8_t FoldedCoverage(double sum) {
  const double a = std::fabs(sum);
  // The usual case, a sum inside 0..255, needs no division.
  if (a <= 255) return uint8_t(a + 0.5);
  double c = std::fmod(a, 510.0);
  // Not a number (a path with a coordinate that is not) covers nothing.
  if (!(c >= 0)) return 0;
  if (c > 255) c = 510 - c;
  return uint8_t(c + 0.5);
}

void RasterisePathPiece(const std::vector<TPathEdge>& edges, const VRect& piece, const VPixelLock& lock) {
  if (IsEmptyRect(piece)) return;
  const int32_t left = piece.left, width = piece.right - piece.left;
  std::vector<double> cells(size_t(width) + 1, 0.0);
  std::vector<TActivePathEdge> active;
  const double top = double(piece.top);
  size_t next = 0;
  // Edges that began above the piece and still reach it join at its top.
  for (; next < edges.size() && edges[next].top.y < top; ++next) {
    const TPathEdge& e = edges[next];
    if (e.bottom.y < top) continue;
    size_t position = 1;
    while (EdgeVertex(e, position).y < top) ++position;
    active.push_back(Activate(e, position, top));
  }
  for (int32_t v = piece.top; v < piece.bottom; ++v) {
    const double y = double(v) + 1.0;
    for (; next < edges.size() && edges[next].top.y < y; ++next) active.push_back(Activate(edges[next], 1, edges[next].top.y));
    // Stable removal: the order of the additions into a cell stays the same
    // whatever row the piece began at.
    active.erase(std::remove_if(active.begin(), active.end(),
                                [&](TActivePathEdge& a) { return !MoveDown(a, y, cells.data(), left, width); }),
                 active.end());
    uint8_t* out = static_cast<uint8_t*>(OffsetPointer(lock.data, intptr_t(v - piece.top) * lock.rowStep));
    double sum = 0;
    for (int32_t i = 0; i < width; ++i) {
      sum += cells[size_t(i)];
      cells[size_t(i)] = 0;
      out[intptr_t(i) * lock.columnStep] = FoldedCoverage(sum);
    }
    cells[size_t(width)] = 0;
  }
}
