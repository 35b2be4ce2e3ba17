// The tile grid of the tiled images and bitmaps: lines at the multiples of the
// tile size counted from 0, cells clipped to the bounds, numbered row by row
// from the bounds' top-left cell. Coordinates are never negative, so plain
// integer division and remainder do.
#pragma once

#include "core/image/Geometry.h"

#include <cstdint>
#include <stdexcept>

class TTileGrid {
 public:
  // std::invalid_argument for a tile size that is not positive, and for
  // bounds with pixels below 0, where truncating division would find the tile
  // after the one meant.
  TTileGrid(const VRect& bounds, const VPoint& tileSize)
      : fBounds(Checked(bounds)),
        fTileSize(Checked(tileSize)),
        fAcross(fBounds.IsEmpty() ? 0 : (bounds.right - 1) / tileSize.h - bounds.left / tileSize.h + 1),
        fDown(fBounds.IsEmpty() ? 0 : (bounds.bottom - 1) / tileSize.v - bounds.top / tileSize.v + 1),
        fOrigin((bounds.top / tileSize.v) * fAcross + bounds.left / tileSize.h) {}

  int32_t TileCount() const { return fAcross * fDown; }
  int32_t Across() const { return fAcross; }
  int32_t OriginIndex() const { return fOrigin; }
  const VPoint& TileSize() const { return fTileSize; }

  // The tile holding point (v, h), which must lie inside the bounds.
  int32_t IndexAt(int32_t v, int32_t h) const {
    return (v / fTileSize.v) * fAcross + h / fTileSize.h - fOrigin;
  }
  XRect TileRectAt(int32_t v, int32_t h) const {
    const int32_t top = v - v % fTileSize.v, left = h - h % fTileSize.h;
    return IntersectRects(VRect{top, left, top + fTileSize.v, left + fTileSize.h}, fBounds);
  }
  // True when the rectangle lies inside the tile of its top-left corner.
  bool InOneTile(const VRect& r) const {
    const XRect tile = TileRectAt(r.top, r.left);
    return r.bottom <= tile.bottom && r.right <= tile.right;
  }
  // The top-left corner of the tile numbered `index`.
  VPoint TileCorner(int32_t index) const {
    const int32_t v = (fBounds.top / fTileSize.v + index / fAcross) * fTileSize.v;
    const int32_t h = (fBounds.left / fTileSize.h + index % fAcross) * fTileSize.h;
    return {v > fBounds.top ? v : fBounds.top, h > fBounds.left ? h : fBounds.left};
  }

 private:
  static VPoint Checked(const VPoint& size) {
    if (size.v <= 0 || size.h <= 0) throw std::invalid_argument("tile size not positive");
    return size;
  }
  static VRect Checked(const VRect& bounds) {
    if (!IsEmptyRect(bounds) && (bounds.top < 0 || bounds.left < 0))
      throw std::invalid_argument("tiled bounds below 0");
    return bounds;
  }

  XRect fBounds;
  VPoint fTileSize;
  int32_t fAcross;
  int32_t fDown;
  int32_t fOrigin;
};
