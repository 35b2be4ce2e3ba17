#include "core/image/AreaIterator.h"

#include <algorithm>

namespace {

// The grid line at or before x (x is never negative).
int32_t GridLineAtOrBefore(int32_t x, int32_t size) { return x - x % size; }

// Halves the strip until the piece [start, end) really shrinks, keeping its end
// inside the area: the last strip may be shorter than the strip size, and
// start + size / 2 can lie past the area there.
bool HalveStrip(int32_t start, int32_t& end, int32_t areaEnd, int32_t& size) {
  while (size >= 2) {
    size /= 2;
    int32_t newEnd = std::min(start + size, areaEnd);
    if (newEnd < end) {
      end = newEnd;
      return true;
    }
  }
  return false;
}

}  // namespace

IStripRectIterator::IStripRectIterator(const VRect& area, int32_t stripHeight)
    : IAreaIterator(VRect{area.top, area.left, area.top, area.right}),
      fAreaBottom(area.bottom),
      fStripHeight(stripHeight > 0 ? stripHeight : area.bottom - area.top) {}

bool IStripRectIterator::Next() {
  if (bottom >= fAreaBottom) return false;
  top = bottom;
  bottom = std::min(top + fStripHeight, fAreaBottom);
  return true;
}

bool IStripRectIterator::Split() { return HalveStrip(top, bottom, fAreaBottom, fStripHeight); }

IVerticalStripRectIterator::IVerticalStripRectIterator(const VRect& area, int32_t stripWidth)
    : IAreaIterator(VRect{area.top, area.left, area.bottom, area.left}),
      fAreaRight(area.right),
      fStripWidth(stripWidth > 0 ? stripWidth : area.right - area.left) {}

bool IVerticalStripRectIterator::Next() {
  if (right >= fAreaRight) return false;
  left = right;
  right = std::min(left + fStripWidth, fAreaRight);
  return true;
}

bool IVerticalStripRectIterator::Split() { return HalveStrip(left, right, fAreaRight, fStripWidth); }

ITileRectIterator::ITileRectIterator(const VRect& area, const VPoint& tileSize)
    : IAreaIterator(VRect{area.top, area.left, area.top, area.right}),
      fArea(area),
      fTileSize{TileGridSize(tileSize.v), TileGridSize(tileSize.h)} {
  // An area without width yields nothing: start as if its last row were done.
  if (area.right <= area.left) bottom = area.bottom;
}

bool ITileRectIterator::Next() {
  if (right < fArea.right) {
    left = right;
    right = std::min(right + fTileSize.h, fArea.right);
    return true;
  }
  if (bottom >= fArea.bottom) return false;
  top = bottom;
  bottom = top + fTileSize.v;
  // The first row ends at the first grid line below the area's top.
  if (top == fArea.top) bottom = GridLineAtOrBefore(bottom, fTileSize.v);
  bottom = std::min(bottom, fArea.bottom);
  left = fArea.left;
  right = std::min(GridLineAtOrBefore(left + fTileSize.h, fTileSize.h), fArea.right);
  return true;
}

IStripRegionIterator::IStripRegionIterator(const XRegion& region, int32_t stripHeight)
    : fRegion(region), fStrips(region.Bounds(), stripHeight) {}

bool IStripRegionIterator::TakeInnerPiece() {
  XRect box = fRegion.BoundsWithin(fStrips);
  if (box.IsEmpty()) return false;
  static_cast<XRect&>(*this) = box;
  return true;
}

bool IStripRegionIterator::Next() {
  while (fStrips.Next()) {
    if (TakeInnerPiece()) return true;
  }
  return false;
}

bool IStripRegionIterator::Split() {
  if (!fStrips.Split()) return false;
  if (TakeInnerPiece()) return true;
  return Next();
}

ITileRegionIterator::ITileRegionIterator(const XRegion& region, const VPoint& tileSize)
    : fRegion(region), fTiles(region.Bounds(), tileSize) {}

bool ITileRegionIterator::Next() {
  while (fTiles.Next()) {
    XRect box = fRegion.BoundsWithin(fTiles);
    if (!box.IsEmpty()) {
      static_cast<XRect&>(*this) = box;
      return true;
    }
  }
  return false;
}
