#include "keepdrop/HiliterAction.h"

#include "core/framework/Document.h"
#include "base/Exceptions.h"
#include "core/framework/Progress.h"
#include "core/host/HostSuites.h"
#include "core/image/AreaIterator.h"
#include "core/image/BitBuffer.h"
#include "keepdrop/HiliterFill.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Progress counts pixels in 64 bits and shows them held to 32.
int32_t ProgressValue(int64_t pixels) {
  return int32_t(std::min<int64_t>(pixels, std::numeric_limits<int32_t>::max()));
}
int64_t PixelCount(const XRect& r) { return r.IsEmpty() ? 0 : int64_t(r.Width()) * r.Height(); }

VBitCursor StartOf(const TBitBuffer& buffer) {
  return {buffer.Words(), 0, WordsPerRow(buffer.Bounds().Width())};
}

bool IsUniformZero(const ITiledBitmap& bitmap, const VRect& rect) {
  bool bit = false;
  return bitmap.IsUniformRect(rect, bit) && !bit;
}

// bits = area AND stroke, or with `invert` NOT area AND stroke, tile by
// tile. Tiles where the stroke is all 0 are not visited; a stroke tile of
// all 1 holds no storage and leaves the AND out.
void MarkUnderStroke(ITiledBitmap& stroke, const TKeepDropArea& area, ITiledBitmap& bits, bool invert,
                     int32_t kind) {
  TProgressWindowScope closeBar;
  const XRect bounds = stroke;
  TProgress progress = StartProgress(kind, 0, ProgressValue(PixelCount(bounds)), true);
  int64_t done = 0;
  ITileRectIterator tiles(bounds, stroke.TileSize());
  while (tiles.Next()) {
    const XRect tile = tiles;
    // Pixels outside the area have nothing to flip.
    const XRect inside = IntersectRects(tile, area.Bounds());
    if (!inside.IsEmpty() && !IsUniformZero(stroke, inside)) {
      TBitsLock out(bits, inside, true);
      area.ReadBits(inside, out.cursor);
      if (invert) InvertBitRows(out.cursor, inside.Height(), inside.Width());
      try {
        TBitsLock in(stroke, inside, false);
        AndBitRows(out.cursor, in.cursor, inside.Height(), inside.Width());
      } catch (const XUnmapped&) {
        // A stroke tile of all 1: the AND would change nothing.
      }
    }
    done += PixelCount(tile);
    if (!PollProgress(progress, ProgressValue(done))) throw XCancel();
  }
}

// buffer ^= bits over the tile; a bits tile of all 1 has no storage and
// inverts the buffer.
void FlipTile(ITiledBitmap& bits, const XRect& tile, TBitBuffer& buffer) {
  try {
    TBitsLock lock(bits, tile, false);
    XorBitRows(StartOf(buffer), lock.cursor, tile.Height(), tile.Width());
  } catch (const XUnmapped&) {
    buffer.Invert();
  }
}

void RewriteTile(TKeepDropArea& area, ITiledBitmap& bits, const XRect& tile) {
  TBitBuffer buffer(tile, false);
  area.ReadBits(tile, StartOf(buffer));
  FlipTile(bits, tile, buffer);
  area.WriteBits(tile, StartOf(buffer));
}

// Flips the bits in the area. A failure in the middle puts back what was
// already flipped (as far as the host lets it) before it goes on: the
// history keeps the action as not applied, and an area left half flipped
// would be flipped the wrong way by the next undo or redo.
void FlipArea(FDocument& document, TKeepDropArea& area, ITiledBitmap& bits) {
  TProgressWindowScope closeBar;
  const XRect bounds = bits;
  TProgress progress = StartProgress(kApplyHighlightProgress, 0, ProgressValue(PixelCount(bounds)), false);
  int64_t done = 0;
  std::vector<XRect> flipped;
  XRect current;
  std::unique_ptr<TBitBuffer> original;  // of the tile in hand, once read
  // The seeds are found once over the flipped tiles, not once a tile.
  TSeedBatch batch(area);
  try {
    ITileRectIterator tiles(bounds, bits.TileSize());
    while (tiles.Next()) {
      current = tiles;
      if (IsUniformZero(bits, current)) continue;
      TBitBuffer buffer(current, false);
      area.ReadBits(current, StartOf(buffer));
      original = std::make_unique<TBitBuffer>(current);
      std::memcpy(original->Words(), buffer.Words(), size_t(buffer.WordCount()) * sizeof(uint32_t));
      FlipTile(bits, current, buffer);
      area.WriteBits(current, StartOf(buffer));
      flipped.push_back(current);
      original.reset();
      document.InvalidateRect(current);
      done += PixelCount(current);
      PollProgress(progress, ProgressValue(done));  // Apply goes on whatever the user presses
    }
    batch.Finish();
  } catch (...) {
    try {
      if (original) area.WriteBits(current, StartOf(*original));
    } catch (...) {
    }
    for (auto t = flipped.rbegin(); t != flipped.rend(); ++t) {
      try {
        RewriteTile(area, bits, *t);
        document.InvalidateRect(*t);
      } catch (...) {
      }
    }
    throw;
  }
}

VPoint PortTiles(const TKeepDropArea& area) { return GetPortTileSize(area.Port(), 0); }

}  // namespace

THiliterEraseAction::THiliterEraseAction(ITiledBitmap& stroke, bool keep, bool newStep)
    : area(&GetArea(keep)), bits(stroke, stroke.TileSize(), false) {
  this->newStep = newStep;
  modifiedState = kLeaveModified;
  MarkUnderStroke(stroke, *area, bits, false, kRemoveHighlightStrokeProgress);
}

THiliterEraseAction::THiliterEraseAction(bool keep)
    : area(&GetArea(keep)), bits(area->Bounds(), PortTiles(*area), false) {
  newStep = true;
  modifiedState = kLeaveModified;
}

THiliterEraseAction::THiliterEraseAction(const VPoint& pixel, bool keep) : THiliterEraseAction(keep) {
  TRemoveHighlightContext context(*area, bits);
  RemoveHighlightFill(&pixel, &pixel + 1, context);
}

FAction* THiliterEraseAction::Apply(FDocument& document) {
  FlipArea(document, *area, bits);
  return this;
}

uint32_t THiliterEraseAction::MemorySize() const { return bits.MemorySize() + 16; }

bool THiliterEraseAction::IsEmpty() const { return IsUniformZero(bits, bits); }

THiliterAction::THiliterAction(ITiledBitmap& stroke, bool keep, bool newStep)
    : THiliterEraseAction(stroke, !keep, newStep),
      ownArea(&GetArea(keep)),
      ownBits(stroke, stroke.TileSize(), false) {
  MarkUnderStroke(stroke, *ownArea, ownBits, true, kHighlightStrokeProgress);
}

THiliterAction::THiliterAction(const VPoint& pixel, bool keep)
    : THiliterEraseAction(!keep), ownArea(&GetArea(keep)), ownBits(ownArea->Bounds(), PortTiles(*ownArea), false) {
  THighlightFillContext context(*area, bits, *ownArea, ownBits);
  HighlightFill(&pixel, &pixel + 1, context);
}

FAction* THiliterAction::Apply(FDocument& document) {
  THiliterEraseAction::Apply(document);
  try {
    FlipArea(document, *ownArea, ownBits);
  } catch (...) {
    try {
      THiliterEraseAction::Apply(document);
    } catch (...) {
    }
    throw;
  }
  return this;
}

uint32_t THiliterAction::MemorySize() const { return bits.MemorySize() + ownBits.MemorySize() + 20; }

bool THiliterAction::IsEmpty() const { return THiliterEraseAction::IsEmpty() && IsUniformZero(ownBits, ownBits); }
