// Sparse one-bit images: one TBitBuffer per tile, and a tile that holds only
// 0s or only 1s keeps no buffer, only its bit. Locks never span tiles, and
// every unlock gives a tile back when it became uniform.
#pragma once

#include "core/image/BitBuffer.h"
#include "core/image/Geometry.h"
#include "core/image/TileGrid.h"

#include <cstdint>
#include <memory>
#include <vector>

// The XRect part is the bounds.
class IOfflineBitmap : public XRect {
 public:
  IOfflineBitmap(const IOfflineBitmap&) = delete;
  IOfflineBitmap& operator=(const IOfflineBitmap&) = delete;

  virtual uint32_t MemorySize() const = 0;
  // Clips rect to the bounds in place; the cursor addresses its top-left pixel.
  virtual VBitCursor LockBits(VBitCursor& cursor, VRect& rect, bool allocate) = 0;
  // Takes the rectangle as LockBits left it.
  virtual void UnlockBits(const VRect& rect) = 0;
  virtual ~IOfflineBitmap() = default;

 protected:
  explicit IOfflineBitmap(const VRect& bounds) : XRect(bounds) {}
};

class ITiledBitmap : public IOfflineBitmap {
 public:
  // std::invalid_argument for a tile size that is not positive or bounds with
  // pixels below 0.
  ITiledBitmap(const VRect& bounds, const VPoint& tileSize, bool initialBit);
  ~ITiledBitmap() override;

  // The object, 5 bytes a tile (its buffer pointer and bit) and, for each
  // tile with a buffer, the buffer record and its pixels / 8.
  uint32_t MemorySize() const override;
  // XLock for an empty rectangle or one that leaves the tile of its top-left
  // corner; XUnmapped (255 for a tile of 1s, 0 for 0s) without allocate on a
  // tile without buffer; with allocate such a tile gets a buffer of its bit.
  VBitCursor LockBits(VBitCursor& cursor, VRect& rect, bool allocate) override;
  // XLock for a rectangle that leaves one tile. A uniform buffer is freed.
  void UnlockBits(const VRect& rect) override;
  virtual VPoint TileSize() const { return fGrid.TileSize(); }

  // True when no tile has a buffer and all tile bits are equal; the first
  // tile's bit goes out.
  bool IsUniform(bool& bit) const;
  // The same over the tiles that the clipped rectangle overlaps, with the bit
  // of the tile at its top-left corner; an empty clip is uniform and leaves
  // bit alone.
  bool IsUniformRect(VRect rect, bool& bit) const;

  // For the kernels that walk the tiles themselves.
  const TTileGrid& Grid() const { return fGrid; }
  bool HasBuffer(int32_t tile) const { return fBuffers[tile] != nullptr; }
  bool TileBit(int32_t tile) const { return fBits[tile] != 0; }

 private:
  TTileGrid fGrid;
  std::vector<std::unique_ptr<TBitBuffer>> fBuffers;  // null: the tile's bit holds
  std::vector<uint8_t> fBits;
};
