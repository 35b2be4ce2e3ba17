/*
 * Prepares areas and result maps for a tiled flood fill and starts it from the seeds that lie in
 * bounds. For each tile a context locks the visited map, copies the area's bits into a buffer and
 * locks the result map, then offers cursors to all of them. Each tile begun must be closed by
 * EndTile or AbortTile before its cursors go stale. The areas are only read here; what the fill
 * finds goes into the bits maps.
 */
#include "keepdrop/HiliterFill.h"

#include "core/host/HostSuites.h"
#include "core/image/OfflineImage.h"

#include <vector>

namespace {

// Plain division rounds towards zero and would give 0 for -1. This rounds down: -1 and -32 give
// -1, and -33 gives -2, so the bit left over after taking off whole words is always 0 to 31.
int32_t FloorDiv32(int32_t a) { return a >= 0 ? a / 32 : -((31 - a) / 32); }

}  // namespace

// LockBits may change the rectangle it is given, so the cursor is moved from the locked corner to
// the corner of rect. Callers must unlock with the returned rectangle, not with the one they asked
// for.
VRect LockBitsAt(ITiledBitmap& bitmap, const VRect& rect, bool allocate, VBitCursor& cursor) {
  VRect locked = rect;
  VBitCursor at{nullptr, 0, 0};
  bitmap.LockBits(at, locked, allocate);
  // With at.bit 0 and a locked left of 64, a rect starting at 100 gives bit 36, which is word 1,
  // bit 4; one starting at 60 gives -4, which is word -1, bit 28.
  const int32_t bit = at.bit + (rect.left - locked.left);
  const int32_t words = FloorDiv32(bit);
  const intptr_t offset = intptr_t(words) + intptr_t(rect.top - locked.top) * at.wordsPerRow;
  // Through integers: the moved cursor may lie before the locked part, and
  // only the locked part is ever touched through it.
  cursor = {static_cast<uint32_t*>(OffsetPointer(at.word, offset * intptr_t(sizeof(uint32_t)))),
            bit - 32 * words, at.wordsPerRow};
  return locked;
}

TBitsLock::~TBitsLock() {
  try {
    fBitmap.UnlockBits(fLocked);
  } catch (...) {
    // The rectangle is the one the lock gave; an unlock of it cannot fail.
  }
}

// ---------------------------------------------------------------------------

void THiliterFillSide::BeginTile(const VRect& tile) {
  const XRect t(tile);
  // Cleared first: pixels the port does not cover read as unhighlighted.
  tileBuffer = std::make_unique<TBitBuffer>(tile, false);
  areaCursor = {tileBuffer->Words(), 0, WordsPerRow(t.Width())};
  try {
    area->ReadBits(tile, areaCursor);
    fLocked = LockBitsAt(*bits, tile, true, bitsCursor);
    // Set only once the lock has succeeded, so EndTile does not unlock what was not locked. The
    // lock is the last step that can fail, so the handler has only the buffer to drop.
    fBitsLocked = true;
  } catch (...) {
    tileBuffer.reset();
    areaCursor = bitsCursor = VBitCursor{nullptr, 0, 0};
    throw;
  }
}

void THiliterFillSide::EndTile(const VRect&) {
  tileBuffer.reset();
  areaCursor = bitsCursor = VBitCursor{nullptr, 0, 0};
  if (fBitsLocked) {
    // Cleared before the unlock, so that a second EndTile does not unlock again if this one
    // throws.
    fBitsLocked = false;
    bits->UnlockBits(fLocked);
  }
}

// ---------------------------------------------------------------------------

template <int32_t kSides>
THiliterFillContext<kSides>::THiliterFillContext(TKeepDropArea& ownArea, ITiledBitmap& ownBits,
                                                 TKeepDropArea* otherArea, ITiledBitmap* otherBits)
    : fVisited(ownArea.Bounds(), GetPortTileSize(ownArea.Port(), 0), false) {
  // The own side takes the last slot: index 0 when it is alone, index 1 when the other area sits
  // at 0.
  fSides[kSides - 1] = std::make_unique<THiliterFillSide>(ownArea, ownBits);
  if constexpr (kSides == 2) fSides[0] = std::make_unique<THiliterFillSide>(*otherArea, *otherBits);
}

template <int32_t kSides>
THiliterFillContext<kSides>::~THiliterFillContext() = default;

template <int32_t kSides>
void THiliterFillContext<kSides>::BeginTile(const VRect& tile) {
  VRect bitsRect = tile;
  VBitCursor visited{nullptr, 0, 0};
  fVisited.LockBits(visited, bitsRect, true);
  // Counts the sides that began completely. A side that throws has already cleaned up after
  // itself, so the handler ends just those before it and then gives back the visited map.
  int32_t begun = 0;
  try {
    for (; begun < kSides; ++begun) fSides[begun]->BeginTile(tile);
  } catch (...) {
    for (int32_t i = 0; i < begun; ++i) {
      try {
        fSides[i]->EndTile(tile);
      } catch (...) {
      }
    }
    try {
      fVisited.UnlockBits(bitsRect);
    } catch (...) {
    }
    throw;
  }
  // Taken over only after every side has begun, so a failed start publishes no cursor into storage
  // that was released.
  fCursor.visited = TFillBitCursor::At(visited);
  for (int32_t i = 0; i < kSides; ++i) {
    fCursor.area[i] = TFillBitCursor::At(fSides[i]->areaCursor);
    fCursor.bits[i] = TFillBitCursor::At(fSides[i]->bitsCursor);
  }
  fTileOpen = true;
}

template <int32_t kSides>
void THiliterFillContext<kSides>::Release(const VRect& tile, std::exception_ptr& failure) {
  // Runs each step even when an earlier one failed, so one bad unlock does not leave the rest
  // locked. The first failure is kept: EndTile rethrows it, while AbortTile drops it.
  auto attempt = [&](auto&& step) {
    try {
      step();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };
  attempt([&] { fVisited.UnlockBits(tile); });
  for (int32_t i = 0; i < kSides; ++i) attempt([&] { fSides[i]->EndTile(tile); });
  fCursor = Cursor{};
  fTileOpen = false;
}

template <int32_t kSides>
void THiliterFillContext<kSides>::EndTile(const VRect& tile) {
  std::exception_ptr failure;
  Release(tile, failure);
  if (failure) std::rethrow_exception(failure);
}

template <int32_t kSides>
void THiliterFillContext<kSides>::AbortTile(const VRect& tile) noexcept {
  try {
    std::exception_ptr ignored;
    Release(tile, ignored);
  } catch (...) {
  }
}

// The member templates are defined in this source file, so both sizes are instantiated here for
// other sources to link against.
template class THiliterFillContext<1>;
template class THiliterFillContext<2>;

TRemoveHighlightContext::TRemoveHighlightContext(TKeepDropArea& area, ITiledBitmap& bits)
    : THiliterFillContext<1>(area, bits) {}

// The other area comes first in this constructor but second in the base, where the own area also
// sizes the visited map.
THighlightFillContext::THighlightFillContext(TKeepDropArea& otherArea, ITiledBitmap& otherBits,
                                             TKeepDropArea& ownArea, ITiledBitmap& ownBits)
    : THiliterFillContext<2>(ownArea, ownBits, &otherArea, &otherBits) {}

// ---------------------------------------------------------------------------

namespace {

template <class Context>
void GrowFromSeeds(const VPoint* first, const VPoint* last, Context& context, int32_t kind) {
  // Right and bottom are exclusive: with bounds from 0 to 100, a seed at h = 100 is dropped. When
  // no seed is left, the fill gets an empty range.
  const XRect bounds = context.GetBounds();
  std::vector<VPoint> seeds;
  for (const VPoint* s = first; s != last; ++s)
    if (s->v >= bounds.top && s->v < bounds.bottom && s->h >= bounds.left && s->h < bounds.right)
      seeds.push_back(*s);
  TiledFloodFill(seeds.data(), seeds.data() + seeds.size(), context, kind);
}

}  // namespace

void RemoveHighlightFill(const VPoint* first, const VPoint* last, TRemoveHighlightContext& context) {
  GrowFromSeeds(first, last, context, kRemoveHighlightProgress);
}

void HighlightFill(const VPoint* first, const VPoint* last, THighlightFillContext& context) {
  GrowFromSeeds(first, last, context, kHighlightFillProgress);
}

void RemoveHighlightTile(TSpanStack& stack, const VRect& tile, TPendingSpans& pending, TEdgeMask& leftOut,
                         TEdgeMask& rightOut, TRemoveHighlightContext& context) {
  FillTileSpans(context, stack, tile, pending, leftOut, rightOut);
}

void HighlightFillTile(TSpanStack& stack, const VRect& tile, TPendingSpans& pending, TEdgeMask& leftOut,
                       TEdgeMask& rightOut, THighlightFillContext& context) {
  FillTileSpans(context, stack, tile, pending, leftOut, rightOut);
}
