// What the area kernels share as they walk a difference buffer cell by cell:
// the walk itself, the tear-down of a cell that an exception leaves, the
// progress over the buffer's pixels, whose cancel becomes XCancel, and the
// keep highlight's bits of one cell read in one go.
#pragma once

#include "core/framework/Progress.h"
#include "core/image/AreaIterator.h"
#include "core/image/BitBuffer.h"
#include "core/image/Geometry.h"

#include <cstdint>
#include <optional>

class TKeepDropArea;

// Tears an open cell down when an exception leaves it.
template <class Kernel>
class TCellGuard {
 public:
  TCellGuard(Kernel& kernel, const VRect& cell) : fKernel(&kernel), fCell(cell) {}
  TCellGuard(const TCellGuard&) = delete;
  TCellGuard& operator=(const TCellGuard&) = delete;
  ~TCellGuard() {
    if (!fKernel) return;
    try {
      fKernel->EndTile(fCell);
    } catch (...) {
      // The exception already on its way is the one to report.
    }
  }
  // The finished cell's tear-down, whose failure travels on.
  void Finish() {
    Kernel* kernel = fKernel;
    fKernel = nullptr;
    kernel->EndTile(fCell);
  }

 private:
  Kernel* fKernel;
  VRect fCell;
};

// The cells of the buffer's grid, each cut again on another image's grid
// when its tiles are of another size, so every lock lies in one tile of each.
template <class Buffer, class Work>
void ForEachCell(const Buffer& buffer, const VPoint& otherTile, Work work) {
  const VPoint tile = buffer.TileSize();
  ITileRectIterator cells(buffer, tile);
  while (cells.Next()) {
    const XRect cell = cells;
    if (otherTile.v == tile.v && otherTile.h == tile.h) {
      work(cell);
      continue;
    }
    ITileRectIterator parts(cell, otherTile);
    while (parts.Next()) work(XRect(parts));
  }
}

// The pixels walked so far against the area's; with a kind below 0 nothing
// is shown and nothing cancels.
class TCellProgress {
 public:
  TCellProgress(int32_t kind, const XRect& area);
  // A cancel answer throws XCancel.
  void CellDone(const XRect& cell);

 private:
  std::optional<TProgressWindowScope> fBar;
  TProgress fRecord{};
  int64_t fDone = 0;
};

// The keep bits of one cell; no keep area, or none kept in the cell, no bits.
class TCellKeep {
 public:
  TCellKeep(const TKeepDropArea* area, const XRect& cell);
  bool Any() const { return fBits.has_value(); }
  // Every pixel of the cell is kept.
  bool All() const { return fAll; }
  // The words of a row of the cell: its first pixel is the most significant
  // bit of the first byte.
  const uint32_t* Row(int32_t row) const { return fBits->Words() + intptr_t(row) * fWordsPerRow; }
  static bool Kept(const uint32_t* row, int32_t i) { return (row[i / 32] & BitMask(i % 32)) != 0; }

 private:
  std::optional<TBitBuffer> fBits;
  int32_t fWordsPerRow = 0;
  bool fAll = false;
};
