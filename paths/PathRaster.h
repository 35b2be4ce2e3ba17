// The path as an area: its flattened outline, the outline's monotone edges
// and an exact-area rasteriser that writes, piece by piece, how much of each
// pixel lies inside (0 none, 255 whole). Portable: it sees only a pixel lock.
#pragma once

#include "core/image/Geometry.h"
#include "core/image/OfflineImage.h"
#include "paths/Path.h"
#include "paths/PathGeometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Closed implicitly: the last point joins the first.
using TPathPolygon = std::vector<TDoublePoint>;

// Squared distance a halved piece may lie off its chord and still count flat.
constexpr double kFlattenTolerance = 0.04;
// What one edge adds to the pixels it has on its inner side.
constexpr double kEdgeWeight = 255;

// A maximal run of polygon vertices whose y strictly increases or strictly
// decreases, stored top end first.
struct TPathEdge {
  TDoublePoint top;
  std::vector<TDoublePoint> inner;  // top to bottom
  TDoublePoint bottom;
  double weight;  // +255 or -255
  bool down;      // the run, in the path's own order, goes toward larger y
};

// Vertex k of an edge's run: 0 the top, 1 .. inner.size() the inner ones,
// inner.size() + 1 the bottom.
inline const TDoublePoint& EdgeVertex(const TPathEdge& e, size_t k) {
  return k == 0 ? e.top : k <= e.inner.size() ? e.inner[k - 1] : e.bottom;
}
inline size_t EdgeLastVertex(const TPathEdge& e) { return e.inner.size() + 1; }

// One edge while it crosses the rows being rasterised.
struct TActivePathEdge {
  const TPathEdge* edge;
  TDoublePoint current;
  size_t position;  // the target's index in the run
  TDoublePoint bottom;
  double weight;
  bool down;
  int32_t column;  // floor of the current x
  // The current segment runs from start to target. Points on it are taken
  // from its start, never from the last point reached, so that a piece
  // starting at any row finds the very same points as one passing through.
  TDoublePoint start;
  TDoublePoint target;
  double dxdy;
  double dydx;
};

// Appends the closed outline: for each segment 1 .. n-1 and then the closing
// segment 0 (whatever the closed flag says) its trace points and its end
// anchor, or its Bezier by the halving rule; a segment with both handles
// retracted adds only its end point. Nothing for a path without anchors.
void FlattenPath(const TPath& path, TPathPolygon& polygon);

// Builds the edges of the polygon, sorted by the y of their top (stable),
// merges them into edges and widens bounds by every vertex an edge covers.
// The weights make the polygon's inside add +255 whichever way it runs.
void BuildPathEdges(const TPathPolygon& polygon, std::vector<TPathEdge>& edges, TDoubleRect& bounds);

// By the even-odd rule. On an axis-aligned rectangle's left or bottom side a
// point counts as outside, on its right or top side as inside.
bool IsInsidePath(const TPathPolygon& polygon, TDoublePoint point);

// The byte of an accumulated coverage sum, folded by the even-odd rule so
// that loops wound either way and areas covered twice read as the rule says:
// c = |sum| modulo 510, 510 - c above 255, then rounded half up.
uint8_t FoldedCoverage(double sum);

// Writes the coverage bytes of piece through lock (an 8-bit lock whose data
// addresses the piece's top-left pixel).
void RasterisePathPiece(const std::vector<TPathEdge>& edges, const VRect& piece, const VPixelLock& lock);
