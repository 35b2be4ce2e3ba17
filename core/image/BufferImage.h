// The program's own working images: sparse tiled images in host buffers.
// A tile whose pixels are all equal keeps no storage, only its fill value;
// storage comes with the first lock that allocates and goes with UnmapTile or
// Compact. TBufferImage holds 8-bit samples, TSBufferImage 16-bit (0..32768).
#pragma once

#include "core/image/ImageAllocator.h"
#include "core/image/DepthOps.h"
#include "core/image/OfflineImage.h"
#include "core/image/TileGrid.h"

#include <cstdint>
#include <memory>
#include <vector>

// An image made of tiles of one size; its iterators walk that tile grid.
class ITiledImage : public IOfflineImage {
 public:
  VPoint TileSize() const override { return fTileSize; }
  std::unique_ptr<IAreaIterator> NewRectIterator(const VRect& area) const override;
  std::unique_ptr<IAreaIterator> NewRegionIterator(const XRegion& region) const override;

 protected:
  ITiledImage(int32_t channelCount, int32_t imageMode, const VRect& bounds, const VPoint& tileSize)
      : IOfflineImage(channelCount, imageMode, bounds), fTileSize(tileSize) {}

 private:
  VPoint fTileSize;  // both positive
};

// Any number of locks that each lie inside one tile may be open at once, and
// they point straight into the tile's host buffer. A lock across tiles works
// on one temporary copy, written back at its unlock without allocating (a tile
// unmapped meanwhile keeps its fill value); while it is open every further
// lock throws XLock. Any cross-tile unlock closes it.
template <class Depth>
class TBufferImageOf : public ITiledImage {
 public:
  using Sample = typename Depth::Sample;
  static constexpr int32_t kMaxChannels = 4;

  // Every tile unmapped with fill value 0. std::invalid_argument for channels
  // outside 1..4, a tile size not positive or bounds with pixels below 0.
  TBufferImageOf(int32_t channelCount, int32_t imageMode, const VRect& bounds, int32_t tileHeight,
                 int32_t tileWidth);
  // Gives every tile's host buffer back.
  ~TBufferImageOf() override;

  uint32_t MemorySize() const override;
  VPixelLock& Lock8(VPixelLock& lock, VRect& rect, bool allocate) override;
  VPixelLock& Lock16(VPixelLock& lock, VRect& rect, bool allocate) override;
  void Unlock8(const VRect& rect) override;
  void Unlock16(const VRect& rect) override;

  // The tile holding the point gives its storage back; its pixels are then
  // all `value` (channel-count samples), or its old fill value when null.
  void UnmapTile(const VPoint& point, const Sample* value = nullptr);
  // True when every tile the rectangle overlaps is unmapped with the first
  // one's fill value, which goes to value (channel-count samples) whenever
  // that tile is unmapped. Looks at no pixel: a mapped tile is not uniform.
  bool IsUniform(const VRect& rect, Sample* value) const;
  // Every mapped tile that the rectangle overlaps and whose pixels all equal
  // its first gives its storage back.
  void Compact(const VRect& rect);

  // One whole tile straight, for work that goes over many small pieces of
  // few tiles (brush dabs): tile is the grid's rectangle of the tile
  // numbered index. It locks and unlocks as Lock8 / Lock16 and Unlock8 /
  // Unlock16 of that rectangle, without looking the tile up again.
  VPixelLock LockTileAt(int32_t index, const XRect& tile, bool allocate);
  void UnlockTileAt(int32_t index) noexcept;

  // For tests and memory reports.
  int32_t MappedTiles() const;
  const TTileGrid& Grid() const { return fGrid; }

 private:
  VPixelLock LockOwn(VRect& rect, bool allocate);
  void UnlockOwn(const VRect& rect);
  VPixelLock LockTile(const XRect& tile, bool allocate) {
    return LockTile(fGrid.IndexAt(tile.top, tile.left), tile, allocate);
  }
  VPixelLock LockTile(int32_t index, const XRect& tile, bool allocate);
  VPixelLock TileLock(int32_t index, void* data) const;
  const Sample* FillOf(int32_t index) const { return &fFills[size_t(index) * size_t(channelCount)]; }
  void ReadAcrossTiles(const XRect& rect, const VPixelLock& buffer, bool allocate);
  void WriteAcrossTiles(const XRect& rect, const XRect& copyBounds, const VPixelLock& copy);

  TTileGrid fGrid;
  std::vector<TImageBufferID> fBuffers;  // per tile; null while unmapped
  std::vector<Sample> fFills;            // channel-count samples per tile
  std::unique_ptr<typename Depth::Raster> fCross;  // the open cross-tile lock's copy
};

using TBufferImage = TBufferImageOf<TDepthOps8>;
using TSBufferImage = TBufferImageOf<TDepthOps16>;

extern template class TBufferImageOf<TDepthOps8>;
extern template class TBufferImageOf<TDepthOps16>;
