/*
 * Moves each tile between two states: a bit buffer, or one bit for the whole tile. LockBits with
 * allocate creates the buffer filled with that bit, and UnlockBits drops it once its pixels are
 * equal again. While a buffer exists the tile's entry in fBits is out of date, so the uniformity
 * tests look at fBuffers first. A cursor points into the buffer and is valid only until an unlock
 * frees it.
 */
#include "core/image/TiledBitmap.h"

#include "base/Exceptions.h"
#include "core/image/AreaIterator.h"

namespace {

bool Inside(const VRect& r, const VRect& bounds) {
  return r.top >= bounds.top && r.left >= bounds.left && r.bottom <= bounds.bottom &&
         r.right <= bounds.right;
}

}  // namespace

ITiledBitmap::ITiledBitmap(const VRect& bounds, const VPoint& tileSize, bool initialBit)
    : IOfflineBitmap(bounds),
      fGrid(bounds, tileSize),
      fBuffers(size_t(fGrid.TileCount())),
      fBits(size_t(fGrid.TileCount()), initialBit ? 1 : 0) {}

ITiledBitmap::~ITiledBitmap() = default;

uint32_t ITiledBitmap::MemorySize() const {
  uint32_t size = uint32_t(sizeof(*this)) + 5 * uint32_t(fGrid.TileCount());
  for (const auto& buffer : fBuffers)
    if (buffer) {
      const XRect& b = buffer->Bounds();
      size += uint32_t(sizeof(TBitBuffer)) + uint32_t(b.Width()) * uint32_t(b.Height()) / 8;
    }
  return size;
}

VBitCursor ITiledBitmap::LockBits(VBitCursor& cursor, VRect& rect, bool allocate) {
  XRect r(rect);
  r.Intersect(*this);
  // Written back before the checks, so the caller sees the clipped rectangle even when XLock
  // follows.
  rect = r;
  if (r.IsEmpty() || !fGrid.InOneTile(r)) throw XLock();
  const int32_t tile = fGrid.IndexAt(r.top, r.left);
  if (!fBuffers[tile]) {
    const bool bit = fBits[tile] != 0;
    if (!allocate) {
      const uint16_t v = bit ? 255 : 0;
      throw XUnmapped(v, v, v, v);
    }
    // The buffer spans the whole clipped tile, so later locks elsewhere in the tile share it.
    fBuffers[tile] = std::make_unique<TBitBuffer>(fGrid.TileRectAt(r.top, r.left), bit);
  }
  cursor = fBuffers[tile]->BitAddress(VPoint{r.top, r.left});
  return cursor;
}

void ITiledBitmap::UnlockBits(const VRect& rect) {
  XRect r(rect);
  // Nothing is clipped here: a rectangle reaching past the bounds throws.
  if (r.IsEmpty() || !Inside(r, *this) || !fGrid.InOneTile(r)) throw XLock();
  const int32_t tile = fGrid.IndexAt(r.top, r.left);
  bool bit = false;
  if (fBuffers[tile] && fBuffers[tile]->IsUniform(bit)) {
    fBuffers[tile].reset();
    fBits[tile] = bit ? 1 : 0;
  }
}

bool ITiledBitmap::IsUniform(bool& bit) const {
  if (fBits.empty()) return true;
  bit = fBits[0] != 0;
  for (size_t i = 0; i < fBits.size(); ++i)
    if (fBuffers[i] || fBits[i] != fBits[0]) return false;
  return true;
}

// Judges whole tiles: one overlapped tile with a buffer gives false, even if the pixels inside
// rect are equal. The bit is written before the walk, so it is meaningful only when the result is
// true.
bool ITiledBitmap::IsUniformRect(VRect rect, bool& bit) const {
  XRect r(rect);
  r.Intersect(*this);
  if (r.IsEmpty()) return true;
  const int32_t first = fGrid.IndexAt(r.top, r.left);
  bit = fBits[first] != 0;
  ITileRectIterator tiles(r, fGrid.TileSize());
  while (tiles.Next()) {
    const int32_t tile = fGrid.IndexAt(tiles.top, tiles.left);
    if (fBuffers[tile] || fBits[tile] != fBits[first]) return false;
  }
  return true;
}
