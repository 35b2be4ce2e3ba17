// The highlighters' fill clicks, two contexts of the tiled flood fill. The
// remove-highlight fill grows the 4-connected region of own highlight at the
// click; the fill-with-highlighter fill grows the region of pixels without
// own highlight, stopped by the own highlight and the area's bounds (other
// highlight does not stop it). Both only record what is to change in the
// action's bit maps: the areas change later, when the action is applied.
//
// The visited bit map and the action's bit maps share the area port's tile
// grid, so one work tile of the fill is one tile of each, and a side reads
// its area a whole tile at a time into a plain word buffer.
#pragma once

#include "core/image/BitBuffer.h"
#include "core/image/Geometry.h"
#include "core/image/TiledBitmap.h"
#include "keepdrop/KeepDropArea.h"
#include "fill/FloodFill.h"

#include <cstdint>
#include <exception>
#include <memory>

// Locks a copy of the rectangle (the bitmap clips it) and moves the cursor
// from the locked part's top-left back to the requested top-left, so that a
// caller can address the bits in the coordinates it asked for. Gives the
// locked rectangle, which the matching UnlockBits must be given.
VRect LockBitsAt(ITiledBitmap& bitmap, const VRect& rect, bool allocate, VBitCursor& cursor);

// One LockBitsAt, unlocked when the scope ends, also by an exception.
class TBitsLock {
 public:
  TBitsLock(ITiledBitmap& bitmap, const VRect& rect, bool allocate)
      : fBitmap(bitmap), fLocked(LockBitsAt(bitmap, rect, allocate, cursor)) {}
  ~TBitsLock();
  TBitsLock(const TBitsLock&) = delete;
  TBitsLock& operator=(const TBitsLock&) = delete;

  VBitCursor cursor{nullptr, 0, 0};

 private:
  ITiledBitmap& fBitmap;
  VRect fLocked;
};

// One area inside a fill context: the area, the action's bit map for it, and
// while a tile is open the area's bits of that tile.
class THiliterFillSide {
 public:
  THiliterFillSide(TKeepDropArea& area, ITiledBitmap& bits) : area(&area), bits(&bits) {}
  ~THiliterFillSide() = default;
  THiliterFillSide(const THiliterFillSide&) = delete;
  THiliterFillSide& operator=(const THiliterFillSide&) = delete;

  // Reads the area's bits of the tile into a buffer of its own and locks the
  // action's bit map over the tile with allocation.
  void BeginTile(const VRect& tile);
  // Frees the buffer and unlocks the bit map; what it holds is given back
  // even when the unlock throws.
  void EndTile(const VRect& tile);

  TKeepDropArea* area;
  ITiledBitmap* bits;
  std::unique_ptr<TBitBuffer> tileBuffer;
  VBitCursor areaCursor{nullptr, 0, 0};
  VBitCursor bitsCursor{nullptr, 0, 0};

 private:
  VRect fLocked{0, 0, 0, 0};
  bool fBitsLocked = false;
};

// The cursor of both contexts: the visited bit and, per side, the area's bit
// and the action's bit of the same pixel. kSides 1: the own side only
// (remove-highlight); 2: the other side, then the own side (fill).
template <int32_t kSides>
struct THiliterFillCursor {
  TFillBitCursor visited;
  TFillBitCursor area[kSides];
  TFillBitCursor bits[kSides];

  static void Set(const TFillBitCursor& c) { *c.byte = uint8_t(*c.byte | (0x80u >> c.bit)); }

  bool Test() {
    if (visited.TestAndSet()) return false;
    if constexpr (kSides == 1) {
      // Joins where highlighted; the action clears it.
      if (!area[0].Get()) return false;
      Set(bits[0]);
    } else {
      // Own highlight stops the fill; other highlight inside it is cleared.
      if (area[1].Get()) return false;
      if (area[0].Get()) Set(bits[0]);
      Set(bits[1]);
    }
    return true;
  }
  void Next() {
    visited.Next();
    for (int32_t i = 0; i < kSides; ++i) {
      area[i].Next();
      bits[i].Next();
    }
  }
  void Previous() {
    visited.Previous();
    for (int32_t i = 0; i < kSides; ++i) {
      area[i].Previous();
      bits[i].Previous();
    }
  }
  void Step(int32_t dv, int32_t dh) {
    visited.Step(dv, dh);
    for (int32_t i = 0; i < kSides; ++i) {
      area[i].Step(dv, dh);
      bits[i].Step(dv, dh);
    }
  }
};

// Moves every cursor of a context by rows and columns; the bit index stays
// in range, carrying into the byte pointer.
template <int32_t kSides>
void MoveFillCursors(THiliterFillCursor<kSides>& cursor, int32_t dv, int32_t dh) {
  cursor.Step(dv, dh);
}

// The contexts as the flood fill drives them. The visited bit map covers the
// own area's bounds with its port's tile size, every bit clear.
template <int32_t kSides>
class THiliterFillContext {
 public:
  using Cursor = THiliterFillCursor<kSides>;

  // The other side is given only with two sides.
  THiliterFillContext(TKeepDropArea& ownArea, ITiledBitmap& ownBits, TKeepDropArea* otherArea = nullptr,
                      ITiledBitmap* otherBits = nullptr);
  ~THiliterFillContext();
  THiliterFillContext(const THiliterFillContext&) = delete;
  THiliterFillContext& operator=(const THiliterFillContext&) = delete;

  XRect GetBounds() const { return fVisited; }
  VPoint TileSize() const { return fVisited.TileSize(); }
  const ITiledBitmap& Visited() const { return fVisited; }
  bool TileOpen() const { return fTileOpen; }

  void BeginTile(const VRect& tile);
  Cursor TileCursor() const { return fCursor; }
  void EndTile(const VRect& tile);
  void AbortTile(const VRect& tile) noexcept;

 private:
  void Release(const VRect& tile, std::exception_ptr& failure);

  std::unique_ptr<THiliterFillSide> fSides[kSides];
  ITiledBitmap fVisited;
  Cursor fCursor{};
  bool fTileOpen = false;
};

class TRemoveHighlightContext : public THiliterFillContext<1> {
 public:
  // The own area and the action's bits for it.
  TRemoveHighlightContext(TKeepDropArea& area, ITiledBitmap& bits);
};

class THighlightFillContext : public THiliterFillContext<2> {
 public:
  THighlightFillContext(TKeepDropArea& otherArea, ITiledBitmap& otherBits, TKeepDropArea& ownArea,
                        ITiledBitmap& ownBits);
};

// Grow the region from every seed inside the bounds and record it in the
// context's bit maps. Seeds outside the area's bounds are left out: the
// walk would find no tile for them. XCancel when Esc is pressed; the open
// tile is closed before it leaves.
void RemoveHighlightFill(const VPoint* first, const VPoint* last, TRemoveHighlightContext& context);
void HighlightFill(const VPoint* first, const VPoint* last, THighlightFillContext& context);

// The per-tile span fills of the two contexts.
void RemoveHighlightTile(TSpanStack& stack, const VRect& tile, TPendingSpans& pending, TEdgeMask& leftOut,
                         TEdgeMask& rightOut, TRemoveHighlightContext& context);
void HighlightFillTile(TSpanStack& stack, const VRect& tile, TPendingSpans& pending, TEdgeMask& leftOut,
                       TEdgeMask& rightOut, THighlightFillContext& context);

// The progress kinds of the fills (strings 1226 and 1228).
constexpr int32_t kRemoveHighlightProgress = 16;
constexpr int32_t kHighlightFillProgress = 18;
