// The path that the document holds: its anchors in path order and whether it
// is closed. The path tools edit it; this holds the records, the numbering of
// anchors and segments, and the ownership of traced segments.
//
// Segment i (1 <= i < n) runs from anchor i-1 to anchor i and belongs to
// anchor i; segment 0 runs from the last anchor to the first and exists only
// while the path is closed.
#pragma once

#include "core/framework/DocumentPath.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A lattice point of the edge search (v, h, row first) with the refined
// document position (fx, fy) that drawing, hit testing and rendering use.
struct TTracePoint {
  int32_t v, h;
  double fx, fy;
};

// The pixel polyline that replaces a segment's Bezier: from the segment's
// start anchor to its end anchor.
struct TTracedSegment {
  std::vector<TTracePoint> points;
};

// An anchor owns the traced segment that ends at it. Anchors only move: a move
// hands the segment over and leaves the source without one, so insertion,
// erasure and swaps inside a path carry traces with their anchors. Copies go
// through CopyPathAnchor, which duplicates the points.
struct TPathAnchor {
  double x = 0, y = 0;
  double inDx = 0, inDy = 0;
  double outDx = 0, outDy = 0;
  std::unique_ptr<TTracedSegment> trace;
  bool linked = true;
};

struct TPath : IDocumentPath {
  std::vector<TPathAnchor> anchors;
  bool closed = false;
};

// A handle offset on its own, as the undo snapshots keep it.
struct TPathHandle {
  double dx = 0, dy = 0;
};

inline size_t AnchorCount(const TPath& path) { return path.anchors.size(); }

// The wraps do not look at the closed flag. i is below the anchor count.
inline size_t PreviousAnchorIndex(const TPath& path, size_t i) {
  return i == 0 ? path.anchors.size() - 1 : i - 1;
}
inline size_t NextAnchorIndex(const TPath& path, size_t i) {
  return i + 1 == path.anchors.size() ? 0 : i + 1;
}
inline bool IsLastAnchor(const TPath& path, size_t i) { return i + 1 == path.anchors.size(); }

// Whether segment i is drawn, hit and rendered: segment 0 only while closed.
inline bool SegmentExists(const TPath& path, size_t i) {
  return i < path.anchors.size() && (i != 0 || path.closed);
}

// An independent copy: the doubles and the link flag, the destination's old
// trace freed, and a new trace with copies of the source's points (or none).
void CopyPathAnchor(TPathAnchor& destination, const TPathAnchor& source);

// The out-handle of anchor PreviousAnchorIndex(i), and a copy of anchor i.
void SaveAnchorAndOutHandle(const TPath& path, size_t i, TPathHandle& outHandle,
                            TPathAnchor& anchor);
// As SaveAnchorAndOutHandle, and a copy of anchor NextAnchorIndex(i).
void SaveAnchorNeighbourhood(const TPath& path, size_t i, TPathHandle& outHandle,
                             TPathAnchor& anchor, TPathAnchor& next);

// Frees the traced segments of a range of anchors.
void DestroyPathAnchors(TPathAnchor* first, TPathAnchor* last);
