// The reference every fill is held against: the 4-connected pixels reachable
// from the seeds through pixels that join, found by a plain breadth-first
// walk. Rows of `width` bytes, 1 inside the region.
#pragma once

#include "core/image/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

template <class Joins>
std::vector<uint8_t> FourConnectedRegion(int32_t width, int32_t height, const std::vector<VPoint>& seeds,
                                         Joins joins) {
  std::vector<uint8_t> in(size_t(width) * size_t(height), 0);
  std::deque<VPoint> queue;
  auto visit = [&](int32_t v, int32_t h) {
    if (v < 0 || v >= height || h < 0 || h >= width) return;
    const size_t i = size_t(v) * size_t(width) + size_t(h);
    if (in[i] || !joins(i)) return;
    in[i] = 1;
    queue.push_back({v, h});
  };
  for (const VPoint& s : seeds) visit(s.v, s.h);
  while (!queue.empty()) {
    const VPoint p = queue.front();
    queue.pop_front();
    visit(p.v - 1, p.h);
    visit(p.v + 1, p.h);
    visit(p.v, p.h - 1);
    visit(p.v, p.h + 1);
  }
  return in;
}
