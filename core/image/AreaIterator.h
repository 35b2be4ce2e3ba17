// Area iterators: they cut a rectangle or a region into pieces that each lie
// in one strip or one tile. The caller locks, works and unlocks one piece at a
// time; when a lock or the work throws std::bad_alloc it calls Split and, when
// that gives true, retries the smaller piece, else rethrows.
#pragma once

#include "core/image/Geometry.h"
#include "core/image/Region.h"

#include <cstdint>

// A tile size of 0 or less would divide by zero; such a grid has one cell
// along that axis, as far as any coordinate of ours reaches.
constexpr int32_t TileGridSize(int32_t size) { return size > 0 ? size : int32_t(1) << 30; }

// The XRect part is the current piece, valid after Next or Split returned true.
class IAreaIterator : public XRect {
 public:
  virtual bool Next() = 0;
  // Makes the current piece smaller after a failure; false when it cannot.
  virtual bool Split() { return false; }
  virtual ~IAreaIterator() = default;

 protected:
  IAreaIterator() = default;
  explicit IAreaIterator(const VRect& piece) : XRect(piece) {}
};

// Full-width horizontal strips, top to bottom. A strip height of 0 or less
// means the area's full height.
class IStripRectIterator : public IAreaIterator {
 public:
  IStripRectIterator(const VRect& area, int32_t stripHeight);
  bool Next() override;
  bool Split() override;
  int32_t StripHeight() const { return fStripHeight; }

 private:
  int32_t fAreaBottom;
  int32_t fStripHeight;
};

// Full-height vertical strips, left to right.
class IVerticalStripRectIterator : public IAreaIterator {
 public:
  IVerticalStripRectIterator(const VRect& area, int32_t stripWidth);
  bool Next() override;
  bool Split() override;
  int32_t StripWidth() const { return fStripWidth; }

 private:
  int32_t fAreaRight;
  int32_t fStripWidth;
};

// The cells of the tile grid (lines at multiples of the tile size counted
// from 0) clipped to the area, row by row. Tiles do not split.
class ITileRectIterator : public IAreaIterator {
 public:
  ITileRectIterator(const VRect& area, const VPoint& tileSize);
  bool Next() override;

 private:
  XRect fArea;
  VPoint fTileSize;
};

// The bounding box of each strip's part of a region; strips that miss the
// region are skipped. Pieces may hold pixels outside the region.
class IStripRegionIterator : public IAreaIterator {
 public:
  IStripRegionIterator(const XRegion& region, int32_t stripHeight);
  bool Next() override;
  bool Split() override;

 private:
  bool TakeInnerPiece();

  XRegion fRegion;
  IStripRectIterator fStrips;
};

// The bounding box of each tile cell's part of a region; cells that miss the
// region are skipped.
class ITileRegionIterator : public IAreaIterator {
 public:
  ITileRegionIterator(const XRegion& region, const VPoint& tileSize);
  bool Next() override;

 private:
  XRegion fRegion;
  ITileRectIterator fTiles;
};
