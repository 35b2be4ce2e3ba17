#include "core/image/RectRegion.h"

#include "core/image/AreaIterator.h"

#include <cstddef>

void TRectRegion::Add(const VRect& r) {
  // The list grows first, so a failed allocation leaves the region as it was.
  bool wasEmpty = fRects.empty();
  fRects.push_back(r);
  if (wasEmpty)
    fBounds = r;
  else
    UnionRect(fBounds, r);
}

void TRectRegion::Append(TRectRegion& other) {
  if (&other == this) return;
  // Empty lists carry no area: growing by their bounds would only widen ours.
  if (!other.fRects.empty()) {
    bool wasEmpty = fRects.empty();
    fRects.insert(fRects.end(), other.fRects.begin(), other.fRects.end());
    if (wasEmpty)
      fBounds = other.fBounds;
    else
      UnionRect(fBounds, other.fBounds);
    other.fRects.clear();
  }
  other.fBounds.right = other.fBounds.left;
}

void TRectRegion::SplitByTiles(const std::vector<TRectRegion>& regions, XRect& bounds,
                               std::vector<TRectRegion>& buckets, const VPoint& tileSize) {
  if (regions.empty()) {
    bounds = XRect();
    return;
  }
  XRect all = regions.front().fBounds;
  for (const TRectRegion& region : regions) UnionRect(all, region.fBounds);

  const int32_t tv = TileGridSize(tileSize.v), th = TileGridSize(tileSize.h);
  std::vector<TRectRegion> cells;
  if (!all.IsEmpty()) {
    const int32_t columns = (all.right - 1) / th - all.left / th + 1;
    const int32_t rows = (all.bottom - 1) / tv - all.top / tv + 1;
    const int32_t origin = (all.top / tv) * columns + all.left / th;
    auto bucket = [&](const VRect& cell) -> TRectRegion& {
      return cells[size_t((cell.top / tv) * columns + cell.left / th - origin)];
    };
    cells.resize(size_t(rows) * size_t(columns));

    for (const TRectRegion& region : regions) {
      ITileRectIterator walk(region.fBounds, tileSize);
      if (!walk.Next()) continue;
      XRect first = walk;
      if (!walk.Next()) {
        // One cell holds the whole region: its rectangles go in unclipped.
        for (const VRect& r : region.fRects) bucket(first).Add(r);
        continue;
      }
      for (const VRect& r : region.fRects) {
        ITileRectIterator cellsOfRect(r, tileSize);
        while (cellsOfRect.Next()) bucket(cellsOfRect).Add(IntersectRects(r, cellsOfRect));
      }
    }
  }
  // Built aside, so a failed allocation leaves the caller's buckets as they were.
  bounds = all;
  buckets.swap(cells);
}
