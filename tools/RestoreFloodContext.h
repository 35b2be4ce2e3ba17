// The colour-restore fill context of the tiled flood fill: the restore record
// at its front, then a visited bitmap and the mask's index in a pixel of the
// current image. A pixel joins while its current mask sample is below full
// (16-bit samples of 32768 and above count as full); a joined pixel's
// difference gives it the host document's own colour and full opacity, the
// whole pixel rewritten as new XOR current. Only the difference buffer is
// written, so the filled set does not depend on the order of the walk.
// TRestoreFloodContext holds 8-bit samples, TSRestoreFloodContext 16-bit ones.
#pragma once

#include "core/image/BufferImage.h"
#include "core/image/DepthOps.h"
#include "core/image/OfflineImage.h"
#include "core/image/TiledBitmap.h"
#include "fill/FloodFill.h"
#include "tools/RestoreFillContext.h"

#include <cstdint>
#include <exception>
#include <stdexcept>

template <class Depth>
class TRestoreFloodContextOf {
 public:
  using Sample = typename Depth::Sample;
  using Record = TRestoreFillContextOf<Depth>;
  static constexpr uint32_t kFull = Record::kFull;

  // Copies the working record (its destination set) to the front; the
  // visited bitmap covers `bounds` with `tileSize`, all 0, and every image
  // must cover the bounds. std::invalid_argument when the pixels do not
  // agree: the destination's samples must be the current image's, the
  // colour range must lie before the mask and inside the host colour's.
  TRestoreFloodContextOf(const Record& working, const VRect& bounds, const VPoint& tileSize)
      : record(working, *Checked(working)),
        visited(bounds, tileSize, false),
        maskIndex(working.current->channelCount - 1) {}
  TRestoreFloodContextOf(const TRestoreFloodContextOf&) = delete;
  TRestoreFloodContextOf& operator=(const TRestoreFloodContextOf&) = delete;

  XRect GetBounds() const { return visited; }
  VPoint TileSize() const { return visited.TileSize(); }

  // The visited bits first, then the record's destination, current and host
  // colour; whatever was locked is given back when a later lock fails.
  void BeginTile(const VRect& tile) {
    VRect bitsRect = tile;
    VBitCursor cursor;
    visited.LockBits(cursor, bitsRect, true);
    try {
      if constexpr (Depth::k16Bit)
        LockRestoreSTileRows(record, tile);
      else
        LockRestoreTileRows(record, tile);
    } catch (...) {
      visited.UnlockBits(tile);
      throw;
    }
    bits = TFillBitCursor::At(cursor);
  }
  void EndTile(const VRect& tile) {
    std::exception_ptr failure;
    Release(tile, failure);
    if (failure) std::rethrow_exception(failure);
  }
  void AbortTile(const VRect& tile) noexcept {
    try {
      std::exception_ptr ignored;
      Release(tile, ignored);
    } catch (...) {
    }
  }

  struct Cursor {
    TFillBitCursor bits;
    const Sample* current;
    const Sample* colour;
    Sample* destination;
    intptr_t currentColumn, currentRow, colourColumn, colourRow, destinationColumn, destinationRow;
    int32_t first, end, mask;
    Sample fill;

    bool Test() {
      if (bits.TestAndSet()) return false;
      if (uint32_t(current[mask]) >= kFull) return false;
      // New XOR current over the whole pixel: host colour in the range,
      // full at the mask, any other sample as it is (a difference of 0).
      for (int32_t c = 0; c < first; ++c) destination[c] = 0;
      for (int32_t c = first; c < end; ++c) destination[c] = Sample(colour[c] ^ current[c]);
      for (int32_t c = end; c < mask; ++c) destination[c] = 0;
      destination[mask] = Sample(fill ^ current[mask]);
      return true;
    }
    void Next() {
      bits.Next();
      current += currentColumn;
      colour += colourColumn;
      destination += destinationColumn;
    }
    void Previous() {
      bits.Previous();
      current -= currentColumn;
      colour -= colourColumn;
      destination -= destinationColumn;
    }
    void Step(int32_t dv, int32_t dh) {
      bits.Step(dv, dh);
      current += intptr_t(dv) * currentRow + intptr_t(dh) * currentColumn;
      colour += intptr_t(dv) * colourRow + intptr_t(dh) * colourColumn;
      destination += intptr_t(dv) * destinationRow + intptr_t(dh) * destinationColumn;
    }
  };
  Cursor TileCursor() const {
    return {bits,
            static_cast<const Sample*>(record.currentCursor.data),
            static_cast<const Sample*>(record.hostColourCursor.data),
            static_cast<Sample*>(record.destinationCursor.data),
            record.currentCursor.columnStep,
            record.currentCursor.rowStep,
            record.hostColourCursor.columnStep,
            record.hostColourCursor.rowStep,
            record.destinationCursor.columnStep,
            record.destinationCursor.rowStep,
            record.firstColour,
            record.colourEnd,
            maskIndex,
            record.fillValue};
  }

  Record record;
  ITiledBitmap visited;
  TFillBitCursor bits;
  int32_t maskIndex;

 private:
  static typename Record::Buffer* Checked(const Record& r) {
    if (!r.destination || !r.current || !r.hostColour) throw std::invalid_argument("restore fill images");
    const int32_t samples = r.current->channelCount;
    if (samples < 1 || r.destination->channelCount != samples || r.firstColour < 0 ||
        r.firstColour > r.colourEnd || r.colourEnd > samples - 1 || r.colourEnd > r.hostColour->channelCount)
      throw std::invalid_argument("restore fill channels");
    return r.destination;
  }

  // Every unlock runs; the first failure is kept for the caller.
  void Release(const VRect& tile, std::exception_ptr& failure) {
    try {
      visited.UnlockBits(tile);
    } catch (...) {
      failure = std::current_exception();
    }
    bits.Clear();
    try {
      if constexpr (Depth::k16Bit)
        UnlockRestoreSTileRows(record, tile);
      else
        UnlockRestoreTileRows(record, tile);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
};

using TRestoreFloodContext = TRestoreFloodContextOf<TDepthOps8>;
using TSRestoreFloodContext = TRestoreFloodContextOf<TDepthOps16>;
