/*
 * Adds up finished pixels across cells for a progress bar that can cancel the walk, and loads one
 * cell's keep bits, holding none where nothing is kept.
 */
#include "tools/CellWalk.h"

#include "base/Exceptions.h"
#include "keepdrop/KeepDropArea.h"

#include <limits>

namespace {

// A 50000 x 50000 area has 2500000000 pixels and is held at 2147483647.
int32_t ClampedCount(int64_t n) {
  return n > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(n);
}

int64_t AreaOf(const XRect& r) { return r.IsEmpty() ? 0 : int64_t(r.Width()) * r.Height(); }

}  // namespace

TCellProgress::TCellProgress(int32_t kind, const XRect& area) {
  if (kind < 0) return;
  fBar.emplace();
  fRecord = StartProgress(kind, 0, ClampedCount(AreaOf(area)));
}

void TCellProgress::CellDone(const XRect& cell) {
  if (!fBar) return;
  fDone += AreaOf(cell);
  if (!PollProgress(fRecord, ClampedCount(fDone))) throw XCancel();
}

TCellKeep::TCellKeep(const TKeepDropArea* area, const XRect& cell) {
  if (!area) return;
  // Without a seed inside, the cell holds one value wherever the area
  // covers it, and one bit tells which.
  const XRect bounds(area->Bounds());
  const bool inside = cell.top >= bounds.top && cell.left >= bounds.left && cell.bottom <= bounds.bottom &&
                      cell.right <= bounds.right;
  if (inside && !area->HasSeedsInside(cell)) {
    uint32_t word = 0;
    area->ReadBits(VRect{cell.top, cell.left, cell.top + 1, cell.left + 1}, VBitCursor{&word, 0, 1});
    // The top-left pixel speaks for the whole cell; when it is clear, fBits stays empty and Any()
    // is false.
    if (!(word & BitMask(0))) return;
  }
  fBits.emplace(cell, false);
  area->ReadIntoBuffer(*fBits);
  bool bit = false;
  const bool uniform = fBits->IsUniform(bit);
  fAll = uniform && bit;
  // A cell kept throughout holds on to its bits, so Row() works there too.
  if (uniform && !bit)
    fBits.reset();
  else
    fWordsPerRow = int32_t(fBits->WordCount() / uint32_t(cell.Height()));
}
