#include "paths/MagicRetrace.h"

#include "core/host/HostImages.h"
#include "paths/EdgeSearch.h"
#include "paths/PathDrawing.h"
#include "paths/PathGeometry.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

// The band test for a point in document coordinates; a point too far from
// the box to be expressed relative to it lies outside.
bool InBand(const TEdgeSearch& s, const TTracePoint& p) {
  const int64_t v = int64_t(p.v) - s.box.top, h = int64_t(p.h) - s.box.left;
  if (v < INT32_MIN || v > INT32_MAX || h < INT32_MIN || h > INT32_MAX) return false;
  return IsInSearchBand(VPoint{int32_t(v), int32_t(h)}, s);
}

void DrawPointsQuietly(IPathView* view, const TTracedSegment& trace, size_t first, size_t last) noexcept {
  if (!view) return;
  try {
    TPathDrawingScope drawing(*view);
    DrawTracePoints(*view, trace, first, last);
  } catch (...) {
  }
}

}  // namespace

void DrawTracePoints(IPathView& view, const TTracedSegment& trace, size_t first, size_t last) {
  if (first >= trace.points.size()) return;
  last = std::min(last, trace.points.size() - 1);
  IPathCanvas& canvas = view.PathCanvas();
  auto at = [&](size_t k) { return DocToViewPoint(view, TDoublePoint{trace.points[k].fx, trace.points[k].fy}); };
  TDoublePoint p = at(first);
  canvas.MoveTo(TruncateViewCoordinate(p.x), TruncateViewCoordinate(p.y));
  for (size_t k = first + 1; k <= last; ++k) {
    p = at(k);
    canvas.LineTo(TruncateViewCoordinate(p.x), TruncateViewCoordinate(p.y));
  }
}

// The route is found before the segment is touched and room for it made,
// so a failure leaves the segment and the picture as they were.
void RetraceMagicSegment(IOfflineImage& colour, size_t keep, TTracedSegment& segment, IPathView* view,
                         const TTracePoint& q, double w) {
  std::vector<TTracePoint>& p = segment.points;
  if (p.empty()) {
    p.push_back(q);
    return;
  }
  const size_t n = p.size();
  keep = std::min(keep, n - 1);
  const size_t end = n - 1 - keep;
  std::vector<TTracePoint> route;
  size_t j = end;
  {
    TEdgeSearch search;
    SetUpEdgeSearch(q, search, colour, p[end], w);
    while (j > 0 && InBand(search, p[j - 1])) --j;
    FindEdgePath(search, route, p[j]);
  }
  route.push_back(q);
  p.reserve(n - (end - j) + route.size());

  DrawPointsQuietly(view, segment, j, end);
  p.erase(p.begin() + ptrdiff_t(j) + 1, p.begin() + ptrdiff_t(end) + 1);
  p.insert(p.begin() + ptrdiff_t(j) + 1, route.begin(), route.end());
  DrawPointsQuietly(view, segment, j, j + route.size());
}

void RetraceMagicSegmentStart(IOfflineImage& colour, TTracedSegment& segment, size_t first, const TTracePoint& q,
                              IPathView* view, double w) {
  std::vector<TTracePoint>& p = segment.points;
  if (p.empty()) {
    p.push_back(q);
    return;
  }
  const size_t n = p.size();
  const size_t i = std::min(first, n - 1);
  std::vector<TTracePoint> route;
  size_t k = i;
  {
    TEdgeSearch search;
    SetUpEdgeSearch(q, search, colour, p[i], w);
    while (k < n - 1 && InBand(search, p[k + 1])) ++k;
    FindEdgePath(search, route, p[k]);
  }
  route.push_back(q);
  std::reverse(route.begin(), route.end());
  p.reserve(n - (k - i) + route.size());

  DrawPointsQuietly(view, segment, i, k);
  p.erase(p.begin() + ptrdiff_t(i), p.begin() + ptrdiff_t(k));
  p.insert(p.begin() + ptrdiff_t(i), route.begin(), route.end());
  DrawPointsQuietly(view, segment, i, i + route.size());
}

double BendTracedSegment(IOfflineImage& colour, TTracedSegment& segment, double position, const TTracePoint& q,
                         IPathView* view, double w) {
  std::vector<TTracePoint>& p = segment.points;
  if (p.empty()) {
    p.push_back(q);
    return 0;
  }
  const size_t n = p.size();
  const size_t k = position > 0 ? std::min(size_t(position), n - 1) : 0;
  const size_t keep = n - 1 - k;
  const TTracePoint bent = p[k];
  RetraceMagicSegment(colour, keep, segment, view, q, w);
  // The end retrace leaves q on screen as the route's end but the line from
  // the old bent point to the points kept; standing the old point in for q
  // lets the start retrace erase exactly that and draw from q on.
  const size_t at = p.size() - keep - 1;
  p[at] = bent;
  RetraceMagicSegmentStart(colour, segment, at, q, view, w);
  return double(at);
}

void RetraceMagicSegment(size_t keep, TTracedSegment& segment, IPathView* view, const TTracePoint& q, double w) {
  TInColourHostImage colour;
  RetraceMagicSegment(colour, keep, segment, view, q, w);
}

void RetraceMagicSegmentStart(TTracedSegment& segment, size_t first, const TTracePoint& q, IPathView* view,
                              double w) {
  TInColourHostImage colour;
  RetraceMagicSegmentStart(colour, segment, first, q, view, w);
}
