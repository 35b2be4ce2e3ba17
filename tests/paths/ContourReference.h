// A marching-squares tracer over the whole mask at once, written from the
// cell's point of view: every crossing of every cell edge, linked cell by cell
// with the inside on the left, saddles joined top with left and bottom with
// right. The band tracer at tolerance 0 must give the same outlines.
#pragma once

#include "paths/ContourTracer.h"
#include "tests/paths/TraceShapes.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

using TLoop = std::vector<TContourPoint>;

inline int32_t ReferenceCrossing(int32_t at, int32_t a, int32_t b, int32_t level) {
  return at - ((b - level) * 256 + (b - a) / 2) / (b - a);
}

// Every loop with all its crossings.
inline std::vector<TLoop> ReferenceLoops(const TTraceMask& m, int32_t level) {
  auto inside = [&](int32_t r, int32_t c) { return m.At(r, c) > level; };
  auto pos = [](int32_t i) { return i * 256 + 128; };
  using TEdge = std::tuple<int32_t, int32_t, int32_t>;  // 0 horizontal / 1 vertical, r, c
  auto point = [&](const TEdge& e) -> TContourPoint {
    auto [kind, r, c] = e;
    if (kind == 0) return {pos(r), ReferenceCrossing(pos(c + 1), m.At(r, c), m.At(r, c + 1), level)};
    return {ReferenceCrossing(pos(r + 1), m.At(r, c), m.At(r + 1, c), level), pos(c)};
  };
  std::map<TEdge, TEdge> next;
  for (int32_t r = -1; r < m.height; ++r)
    for (int32_t c = -1; c < m.width; ++c) {
      // Clockwise on the screen: top, right, bottom, left.
      const bool corner[4] = {inside(r, c), inside(r, c + 1), inside(r + 1, c + 1), inside(r + 1, c)};
      const TEdge edge[4] = {{0, r, c}, {1, r, c + 1}, {0, r + 1, c}, {1, r, c}};
      std::vector<int> entering, leaving;
      for (int i = 0; i < 4; ++i) {
        const bool from = corner[i], to = corner[(i + 1) % 4];
        if (!from && to) entering.push_back(i);
        if (from && !to) leaving.push_back(i);
      }
      if (entering.size() == 1) {
        next[edge[entering[0]]] = edge[leaving[0]];
      } else if (entering.size() == 2) {
        // Saddle: top pairs with left, bottom with right.
        auto partner = [](int i) { return i == 0 ? 3 : i == 3 ? 0 : i == 1 ? 2 : 1; };
        for (int e : entering) next[edge[e]] = edge[partner(e)];
      }
    }
  std::vector<TLoop> loops;
  std::map<TEdge, bool> seen;
  for (const auto& [start, unused] : next) {
    if (seen[start]) continue;
    TLoop loop;
    TEdge e = start;
    do {
      seen[e] = true;
      loop.push_back(point(e));
      e = next.at(e);
    } while (!(e == start));
    loops.push_back(loop);
  }
  return loops;
}

inline bool Collinear(const TContourPoint& a, const TContourPoint& b, const TContourPoint& c) {
  return int64_t(b.h - a.h) * (c.v - b.v) - int64_t(b.v - a.v) * (c.h - b.h) == 0;
}

// Without repeated and collinear points, starting at its smallest point.
inline TLoop CanonicalLoop(TLoop loop) {
  bool changed = true;
  while (changed && loop.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < loop.size() && loop.size() >= 3; ++i) {
      const size_t n = loop.size();
      const TContourPoint& a = loop[(i + n - 1) % n];
      const TContourPoint& c = loop[(i + 1) % n];
      if (loop[i] == a || Collinear(a, loop[i], c)) {
        loop.erase(loop.begin() + ptrdiff_t(i));
        changed = true;
        --i;
      }
    }
  }
  auto key = [](const TContourPoint& p) { return std::make_pair(p.v, p.h); };
  auto least = std::min_element(loop.begin(), loop.end(),
                                [&](const TContourPoint& a, const TContourPoint& b) { return key(a) < key(b); });
  std::rotate(loop.begin(), least, loop.end());
  return loop;
}

inline std::vector<TLoop> Contours(const TContourSet& set) {
  std::vector<TLoop> out;
  for (const TContourRange& r : set.ranges)
    out.emplace_back(set.points.begin() + r.first, set.points.begin() + r.end);
  return out;
}

inline std::vector<std::vector<std::pair<int32_t, int32_t>>> Canonical(const std::vector<TLoop>& loops) {
  std::vector<std::vector<std::pair<int32_t, int32_t>>> out;
  for (const TLoop& l : loops) {
    std::vector<std::pair<int32_t, int32_t>> pts;
    for (const TContourPoint& p : CanonicalLoop(l)) pts.emplace_back(p.v, p.h);
    // A loop around a sample that rounds onto itself has no area: no outline.
    if (pts.size() > 2) out.push_back(pts);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The contour's points follow one reference loop in its own order.
inline bool FollowsALoop(const TLoop& contour, const std::vector<TLoop>& loops) {
  if (contour.empty()) return false;
  for (const TLoop& loop : loops)
    for (size_t start = 0; start < loop.size(); ++start) {
      if (!(loop[start] == contour[0])) continue;
      size_t matched = 1;
      for (size_t k = 1; k < loop.size() && matched < contour.size(); ++k)
        if (loop[(start + k) % loop.size()] == contour[matched]) ++matched;
      if (matched == contour.size()) return true;
    }
  return false;
}

// Twice the shoelace area with h across and v down: below 0 for outer
// outlines, whose inside lies on the left.
inline int64_t TwiceArea(const TLoop& loop) {
  int64_t sum = 0;
  for (size_t i = 0; i < loop.size(); ++i) {
    const TContourPoint& a = loop[i];
    const TContourPoint& b = loop[(i + 1) % loop.size()];
    sum += int64_t(a.h) * b.v - int64_t(b.h) * a.v;
  }
  return sum;
}
