// The path that the document holds: its anchors in path order and whether it
// is closed. The path tools edit it; this holds only the records and their
// ownership of traced segments.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct TTracePoint {
  int32_t v, h;
  double fx, fy;
};

struct TTracedSegment {
  std::vector<TTracePoint> points;
};

// An anchor owns the traced segment that ends at it; moving an anchor hands
// the segment over and leaves the source without one.
struct TPathAnchor {
  double x = 0, y = 0;
  double inDx = 0, inDy = 0;
  double outDx = 0, outDy = 0;
  std::unique_ptr<TTracedSegment> trace;
  bool linked = true;
};

struct TPath {
  std::vector<TPathAnchor> anchors;
  bool closed = false;
};

// Frees the traced segments of a range of anchors.
void DestroyPathAnchors(TPathAnchor* first, TPathAnchor* last);
