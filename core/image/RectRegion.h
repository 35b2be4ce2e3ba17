// A region kept as a plain list of rectangles (unmerged, unsorted, possibly
// overlapping) with their bounds: adding is constant time, merging is a
// splice, and SplitByTiles hands each tile cell the parts that fall into it,
// so a fill tool locks each tile once.
#pragma once

#include "core/image/Geometry.h"

#include <cstdint>
#include <vector>

class TRectRegion {
 public:
  TRectRegion() = default;  // no rectangles, bounds {0,0,0,0}: emptied
  explicit TRectRegion(const VRect& r) : fRects{r}, fBounds(r) {}

  // The first rectangle of a region sets its bounds; later ones grow them.
  void Add(const VRect& r);
  // Moves other's rectangles to the end of this list and empties other's
  // bounds (right = left). Appending a region to itself changes nothing.
  void Append(TRectRegion& other);

  const std::vector<VRect>& Rects() const { return fRects; }
  const XRect& Bounds() const { return fBounds; }
  bool IsEmptied() const { return fBounds.IsEmpty(); }

  // bounds := union of the regions' bounds ({0,0,0,0} for no regions, and the
  // buckets are then left alone); buckets := one region per tile cell over
  // those bounds, row by row, each holding the parts of the regions in that
  // cell in region order. The regions are not changed.
  static void SplitByTiles(const std::vector<TRectRegion>& regions, XRect& bounds,
                           std::vector<TRectRegion>& buckets, const VPoint& tileSize);

 private:
  std::vector<VRect> fRects;
  XRect fBounds;
};
