/*
 * Keeps a tiled image as one host buffer or one fill value per tile and hands out pointers to its
 * pixels. A lock is first clipped to the image; inside one tile it points into that tile's buffer,
 * otherwise the pixels are gathered into a temporary copy that the matching unlock scatters back.
 * Mapping goes through LockTile, which either allocates and fills a buffer or reports the fill
 * value by throwing XUnmapped. UnmapTile and Compact go the other way, from buffer to fill value.
 * Each successful lock needs its unlock, and an open cross-tile copy blocks further locks.
 */
#include "core/image/BufferImage.h"

#include "base/Exceptions.h"
#include "core/image/ImageAllocator.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

// The iterator gets the grid's own tile size, so a piece stays within one tile and locking it
// needs no temporary copy.
std::unique_ptr<IAreaIterator> ITiledImage::NewRectIterator(const VRect& area) const {
  return std::make_unique<ITileRectIterator>(area, fTileSize);
}

std::unique_ptr<IAreaIterator> ITiledImage::NewRegionIterator(const XRegion& region) const {
  return std::make_unique<ITileRegionIterator>(region, fTileSize);
}

namespace {

// Runs while the base class is being initialised, before the channel count sizes fFills: a
// negative count turned into size_t would ask for a huge vector. The limit of 4 also bounds the
// fixed sample arrays in LockTile and Compact.
int32_t CheckedChannels(int32_t channelCount) {
  if (channelCount < 1 || channelCount > 4) throw std::invalid_argument("channel count out of 1..4");
  return channelCount;
}

// In 64 bits: a tile of 65537 x 65537 has more pixels than 32 bits count.
uint64_t Area(const XRect& r) { return r.IsEmpty() ? 0 : uint64_t(r.Height()) * uint64_t(r.Width()); }

}  // namespace

// The members depend on their declaration order: fGrid must be built before its tile count sizes
// the two vectors. Fill values lie tile after tile, so with 3 channels those of tile 5 start at
// sample 15.
template <class Depth>
TBufferImageOf<Depth>::TBufferImageOf(int32_t channelCount, int32_t imageMode, const VRect& bounds,
                                      int32_t tileHeight, int32_t tileWidth)
    : ITiledImage(CheckedChannels(channelCount), imageMode, bounds, VPoint{tileHeight, tileWidth}),
      fGrid(bounds, TileSize()),
      fBuffers(size_t(fGrid.TileCount()), nullptr),
      fFills(size_t(fGrid.TileCount()) * size_t(channelCount), Sample(0)) {}

template <class Depth>
TBufferImageOf<Depth>::~TBufferImageOf() {
  for (TImageBufferID id : fBuffers) ImageAllocator().Free(id);
}

template <class Depth>
uint32_t TBufferImageOf<Depth>::MemorySize() const {
  const uint64_t sampleBytes = uint64_t(sizeof(Sample)) * uint64_t(channelCount);
  // Every tile counts its fill samples, mapped or not; with 3 channels of 16 bits that is 4 + 6 =
  // 10 bytes a tile. Pixels are added below for mapped tiles and an open cross-tile copy.
  uint64_t size = uint64_t(sizeof(*this)) + uint64_t(fGrid.TileCount()) * (4 + sampleBytes);
  for (int32_t i = 0; i < fGrid.TileCount(); ++i)
    if (fBuffers[size_t(i)]) {
      const VPoint corner = fGrid.TileCorner(i);
      size += Area(fGrid.TileRectAt(corner.v, corner.h)) * sampleBytes;
    }
  if (fCross) size += Area(fCross->Bounds()) * sampleBytes;
  // The answer has 32 bits; more than that is reported as the most it holds.
  return size > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(size);
}

// On a 16-bit image this locks nothing and throws nothing: the caller gets null data and an
// unclipped rect, and has to test for that.
template <class Depth>
VPixelLock& TBufferImageOf<Depth>::Lock8(VPixelLock& lock, VRect& rect, bool allocate) {
  if constexpr (Depth::k16Bit)
    lock = {nullptr, 0, 0};
  else
    lock = LockOwn(rect, allocate);
  return lock;
}

template <class Depth>
VPixelLock& TBufferImageOf<Depth>::Lock16(VPixelLock& lock, VRect& rect, bool allocate) {
  if constexpr (Depth::k16Bit)
    lock = LockOwn(rect, allocate);
  else
    lock = {nullptr, 0, 0};
  return lock;
}

// Does nothing for the other depth, as the lock of that depth took nothing. Passing it on would
// release a tile that somebody holds through Lock16.
template <class Depth>
void TBufferImageOf<Depth>::Unlock8(const VRect& rect) {
  if constexpr (!Depth::k16Bit) UnlockOwn(rect);
}

template <class Depth>
void TBufferImageOf<Depth>::Unlock16(const VRect& rect) {
  if constexpr (Depth::k16Bit) UnlockOwn(rect);
}

// Returns the tile's lock, mapping the tile first if allowed. The row step counts samples, not
// bytes: a tile 64 pixels wide with 3 channels has 192 at either depth.
template <class Depth>
VPixelLock TBufferImageOf<Depth>::LockTile(int32_t tileIndex, const XRect& tile, bool allocate) {
  const size_t index = size_t(tileIndex);
  const VPixelLock shape{nullptr, channelCount, tile.Width() * channelCount};
  if (TImageBufferID id = fBuffers[index])
    return {ImageAllocator().Lock(id), shape.columnStep, shape.rowStep};
  const Sample* fill = FillOf(int32_t(index));
  // A read-only caller learns the tile's value from the exception instead of from pixels. Channels
  // the image lacks are reported as 0.
  if (!allocate) {
    uint16_t v[kMaxChannels] = {0, 0, 0, 0};
    std::copy_n(fill, channelCount, v);
    throw XUnmapped(v[0], v[1], v[2], v[3]);
  }
  // The allocator takes a signed 32-bit size. A tile of 16384 x 16384 with 4 channels of 16 bits
  // needs 2^31 bytes, one more than fits, and is refused here before the cast could wrap.
  const uint64_t bytes = Area(tile) * uint64_t(channelCount) * sizeof(Sample);
  if (bytes > uint64_t(std::numeric_limits<int32_t>::max())) throw std::bad_alloc();
  TImageBufferID id = ImageAllocator().Allocate(int32_t(bytes));
  VPixelLock lock = shape;
  try {
    lock.data = ImageAllocator().Lock(id);
  } catch (...) {
    // A buffer that was never filled must not count as the tile's pixels.
    ImageAllocator().Free(id);
    throw;
  }
  // The new buffer takes over the fill value before the tile is marked as mapped, so mapping a
  // tile does not change what its pixels read as.
  Depth::FillPixels(lock, fill, tile.Height(), tile.Width());
  fBuffers[index] = id;
  return lock;
}

// Applies the same cross-tile refusal as LockOwn but neither clips nor looks up: index and tile
// must belong together.
template <class Depth>
VPixelLock TBufferImageOf<Depth>::LockTileAt(int32_t index, const XRect& tile, bool allocate) {
  if (fCross) throw XLock();
  return LockTile(index, tile, allocate);
}

template <class Depth>
void TBufferImageOf<Depth>::UnlockTileAt(int32_t index) noexcept {
  ImageAllocator().Unlock(fBuffers[size_t(index)]);
}

// Copies rect into buffer, holding one tile at a time. With tiles 64 wide and rect starting at
// column 60, the first piece is read at tile column 60 into buffer column 0, the second at tile
// column 0 into buffer column 4. If LockTile throws, the tiles before it are already unlocked.
template <class Depth>
void TBufferImageOf<Depth>::ReadAcrossTiles(const XRect& rect, const VPixelLock& buffer, bool allocate) {
  ITileRectIterator pieces(rect, TileSize());
  while (pieces.Next()) {
    const XRect tile = fGrid.TileRectAt(pieces.top, pieces.left);
    const VPixelLock tileLock = LockTile(tile, allocate);
    const VRasterRows inTile = RowsOf(Depth::At(tileLock, pieces.top - tile.top, pieces.left - tile.left));
    const VRasterRows inBuffer = RowsOf(Depth::At(buffer, pieces.top - rect.top, pieces.left - rect.left));
    Depth::ReadRows(inTile, pieces.Height(), pieces.Width() * channelCount, inBuffer);
    ImageAllocator().Unlock(fBuffers[size_t(fGrid.IndexAt(tile.top, tile.left))]);
  }
}

// Offsets into the copy are taken from copyBounds, not from rect, because the rectangle being
// unlocked may be smaller than the one that was locked.
template <class Depth>
void TBufferImageOf<Depth>::WriteAcrossTiles(const XRect& rect, const XRect& copyBounds, const VPixelLock& copy) {
  // Allocates nothing, so an unlock run from a destructor has no allocation to
  // lose. A tile unmapped while the lock was open keeps the value it was given
  // then: there is no storage to write into, and making some here could fail.
  ITileRectIterator pieces(rect, TileSize());
  while (pieces.Next()) {
    const size_t index = size_t(fGrid.IndexAt(pieces.top, pieces.left));
    const TImageBufferID id = fBuffers[index];
    if (!id) continue;
    const XRect tile = fGrid.TileRectAt(pieces.top, pieces.left);
    const VPixelLock tileLock{ImageAllocator().Lock(id), channelCount, tile.Width() * channelCount};
    const VRasterRows inTile = RowsOf(Depth::At(tileLock, pieces.top - tile.top, pieces.left - tile.left));
    const VRasterRows inCopy =
        RowsOf(Depth::At(copy, pieces.top - copyBounds.top, pieces.left - copyBounds.left));
    Depth::WriteRows(inTile, pieces.Height(), pieces.Width() * channelCount, inCopy);
    ImageAllocator().Unlock(id);
  }
}

template <class Depth>
VPixelLock TBufferImageOf<Depth>::LockOwn(VRect& rect, bool allocate) {
  XRect r(rect);
  r.Intersect(*this);
  // The caller's rectangle is clipped before anything can throw, so it names the pixels concerned
  // even when XLock or XUnmapped follows.
  rect = r;
  if (fCross || r.IsEmpty()) throw XLock();
  if (fGrid.InOneTile(r)) {
    const XRect tile = fGrid.TileRectAt(r.top, r.left);
    return Depth::At(LockTile(tile, allocate), r.top - tile.top, r.left - tile.left);
  }
  // Tiles allocated on the way keep their storage, filled with their old
  // value, when a later tile fails.
  auto copy = std::make_unique<typename Depth::Raster>(r, channelCount);
  ReadAcrossTiles(r, copy->Lock(), allocate);
  // Set only after every tile was read. An XUnmapped on the way therefore leaves no lock open, and
  // it carries the value of the one tile that stopped the read, not of the whole rectangle.
  fCross = std::move(copy);
  return fCross->Lock();
}

template <class Depth>
void TBufferImageOf<Depth>::UnlockOwn(const VRect& rect) {
  XRect r(rect);
  r.Intersect(*this);
  if (r.IsEmpty()) return;
  // Comes before the look at fCross, so locks inside single tiles that were opened before a
  // cross-tile lock can still be closed while it is open.
  if (fGrid.InOneTile(r)) {
    ImageAllocator().Unlock(fBuffers[size_t(fGrid.IndexAt(r.top, r.left))]);
    return;
  }
  if (!fCross) return;
  // The copy goes whatever the write-back meets, and it closes the lock also
  // when the caller names another rectangle: only the part of that one which
  // was locked is written back, as nothing outside the copy can be.
  std::unique_ptr<typename Depth::Raster> copy = std::move(fCross);
  const XRect locked = IntersectRects(r, copy->Bounds());
  if (!locked.IsEmpty()) WriteAcrossTiles(locked, copy->Bounds(), copy->Lock());
}

// A point outside the image is ignored. The value is read after the buffer has been freed, so it
// must not point into that buffer; Compact passes a local array.
template <class Depth>
void TBufferImageOf<Depth>::UnmapTile(const VPoint& point, const Sample* value) {
  if (point.v < top || point.v >= bottom || point.h < left || point.h >= right) return;
  const size_t index = size_t(fGrid.IndexAt(point.v, point.h));
  ImageAllocator().Free(fBuffers[index]);
  fBuffers[index] = nullptr;
  if (value) std::copy_n(value, channelCount, &fFills[index * size_t(channelCount)]);
}

template <class Depth>
bool TBufferImageOf<Depth>::IsUniform(const VRect& rect, Sample* value) const {
  XRect r(rect);
  r.Intersect(*this);
  // An empty overlap counts as uniform and leaves value untouched.
  if (r.IsEmpty()) return true;
  const int32_t first = fGrid.IndexAt(r.top, r.left);
  // Copied before the comparison, so value may be set although the answer is false. The loop
  // visits this first tile too, which makes a mapped one answer false.
  if (!fBuffers[size_t(first)]) std::copy_n(FillOf(first), channelCount, value);
  ITileRectIterator tiles(r, TileSize());
  while (tiles.Next()) {
    const int32_t index = fGrid.IndexAt(tiles.top, tiles.left);
    if (fBuffers[size_t(index)] || !std::equal(FillOf(index), FillOf(index) + channelCount, FillOf(first)))
      return false;
  }
  return true;
}

// Tests and releases whole tiles, even where rect covers only a corner of one. A mapped tile in
// reach makes this throw XLock while a cross-tile lock is open.
template <class Depth>
void TBufferImageOf<Depth>::Compact(const VRect& rect) {
  XRect r(rect);
  r.Intersect(*this);
  if (r.IsEmpty()) return;
  ITileRectIterator tiles(r, TileSize());
  while (tiles.Next()) {
    if (!fBuffers[size_t(fGrid.IndexAt(tiles.top, tiles.left))]) continue;
    VRect tile = fGrid.TileRectAt(tiles.top, tiles.left);
    const VPixelLock lock = LockOwn(tile, false);
    Sample value[kMaxChannels];
    const bool uniform = Depth::IsUniformArea(lock, value, XRect(tile).Height(), XRect(tile).Width());
    // The tile is unlocked before UnmapTile frees its buffer; the value it then needs has already
    // been copied out.
    UnlockOwn(tile);
    if (uniform) UnmapTile(VPoint{tile.top, tile.left}, value);
  }
}

template <class Depth>
int32_t TBufferImageOf<Depth>::MappedTiles() const {
  return int32_t(std::count_if(fBuffers.begin(), fBuffers.end(), [](TImageBufferID id) { return id != nullptr; }));
}

// The member definitions are visible only here, so another depth needs its own line here and its
// extern declaration in the header.
template class TBufferImageOf<TDepthOps8>;
template class TBufferImageOf<TDepthOps16>;
