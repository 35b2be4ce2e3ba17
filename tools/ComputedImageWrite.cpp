/*
 * Fills an action's buffer with the XOR of a computed image and the current one, cell by cell. A
 * fully kept cell is skipped; any other has its three images locked through one cursor record, its
 * rows written, and its locks released by a guard. The record is reused from cell to cell, so a
 * padded cell's substitute for the computed image must be taken out again before the next one.
 */
#include "tools/ComputedImageWrite.h"

#include "core/image/AreaTransfer.h"
#include "core/image/RasterBuffer.h"
#include "keepdrop/KeepDropArea.h"
#include "tools/CellWalk.h"
#include "tools/DepthCursor.h"
#include "tools/TileCursors.h"

#include <algorithm>
#include <memory>

namespace {

template <class Depth>
struct TCursorCell {
  TTileCursors3Of<Depth>& record;
  IOfflineImage* computed;
  void EndTile(const VRect& cell) {
    UnlockTileRows3(record, cell);
    // A padded cell sets this pointer to null; without putting it back, the following cells would
    // have no computed image to lock.
    record.computed.image = computed;
  }
};

// The computed pixels of a cell that the computed image covers only in part:
// 0 where it has no data.
template <class Depth>
std::unique_ptr<typename Depth::Raster> PaddedCell(IOfflineImage& computed, const XRect& cell) {
  auto raster = std::make_unique<typename Depth::Raster>(cell, computed.channelCount);
  const VPixelLock& lock = raster->Lock();
  const typename Depth::Sample zero[4] = {};
  // The zeros go in first because the read below fills just the part that the computed image
  // covers.
  Depth::FillPixels(lock, zero, cell.Height(), cell.Width());
  const XRect inside = IntersectRects(cell, computed);
  if (!inside.IsEmpty()) {
    // The raster begins at the cell's corner, so the overlap is read in at its offset: a cell from
    // row 64 and an image from row 70 leave six rows of zeros on top.
    const VPixelLock at = Depth::At(lock, inside.top - cell.top, inside.left - cell.left);
    if constexpr (Depth::k16Bit)
      ReadImageArea16(computed, inside, at);
    else
      ReadImageArea8(computed, inside, at);
  }
  return raster;
}

bool Covers(const XRect& outer, const XRect& inner) {
  return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
         inner.right <= outer.right;
}

}  // namespace

template <class Depth>
void WriteThroughTileCursors(TBufferImageOf<Depth>& out, IOfflineImage& current, IOfflineImage& computed,
                             const TKeepDropArea* keep, int32_t progressKind) {
  using Sample = typename Depth::Sample;
  TTileCursors3Of<Depth> r;
  r.current.image = &current;
  r.computed.image = &computed;
  r.firstChannel = 0;
  r.endChannel = std::min(current.channelCount, computed.channelCount);
  r.buffer.image = &out;
  TCursorCell<Depth> tearDown{r, &computed};
  const int32_t samples = out.channelCount;
  // The buffer's own sample count limits the copy as well, so no write goes past the end of a
  // pixel.
  const int32_t first = r.firstChannel, end = std::min(r.endChannel, samples);
  TCellProgress progress(progressKind, out);
  ForEachCell(out, computed.TileSize(), [&](const XRect& cell) {
    const TCellKeep kept(keep, cell);
    if (kept.All()) {  // the difference stays the unmapped 0
      progress.CellDone(cell);
      return;
    }
    // Declared before the guard and so destroyed after it: the raster is still there when the
    // cell's cursors are torn down.
    std::unique_ptr<typename Depth::Raster> padded;
    if (!Covers(computed, cell)) {
      padded = PaddedCell<Depth>(computed, cell);
      // A null image beside a ready lock lets the padded pixels go through the same row loops as a
      // locked image.
      r.computed.image = nullptr;
      r.computed.lock = padded->Lock();
    }
    // The guard stands before the locking, so a failure halfway through it still releases what was
    // locked.
    TCellGuard<TCursorCell<Depth>> guard(tearDown, cell);
    LockTileRows3(r, cell);
    VPixelLock o = r.buffer.lock, c = r.current.lock, s = r.computed.lock;
    const int32_t width = cell.Width();
    // With one sample per pixel and steps of 1 in all three images, a row without kept pixels is
    // one plain XOR loop.
    const bool packed = samples == 1 && first == 0 && end == 1 && o.columnStep == 1 && c.columnStep == 1 &&
                        s.columnStep == 1;
    for (int32_t row = 0; row < cell.Height(); ++row) {
      Sample* op = SampleAt<Depth>(o);
      const Sample* cp = SampleAt<Depth>(c);
      const Sample* sp = SampleAt<Depth>(s);
      // The cursors move on before the row is worked, because the packed branch leaves by
      // continue; op, cp and sp already point at this row.
      o = Moved<Depth>(o, o.rowStep);
      c = Moved<Depth>(c, c.rowStep);
      s = Moved<Depth>(s, s.rowStep);
      const uint32_t* keepRow = kept.Any() ? kept.Row(row) : nullptr;
      if (packed && !keepRow) {
        for (int32_t i = 0; i < width; ++i) op[i] = Sample(sp[i] ^ cp[i]);
        continue;
      }
      for (int32_t i = 0; i < width; ++i, op += o.columnStep, cp += c.columnStep, sp += s.columnStep) {
        if (keepRow && TCellKeep::Kept(keepRow, i)) continue;
        for (int32_t ch = first; ch < end; ++ch) op[ch] = sp[ch];
        // Computed 200 over current 50 is stored as 250, and 250 XOR 50 gives 200 again.
        for (int32_t ch = 0; ch < samples; ++ch) op[ch] = Sample(op[ch] ^ cp[ch]);
      }
    }
    progress.CellDone(cell);
    guard.Finish();
  });
}

void WriteComputedImage8(THostOpacityAction& action, IOfflineImage& current, IOfflineImage& computed) {
  WriteThroughTileCursors<TDepthOps8>(*action.buffer, current, computed, &GetKeepArea(),
                                      kUndoInformationProgressKind);
}

void WriteComputedImage16(THostSOpacityAction& action, IOfflineImage& current, IOfflineImage& computed) {
  WriteThroughTileCursors<TDepthOps16>(*action.buffer, current, computed, &GetKeepArea(),
                                       kUndoInformationProgressKind);
}

// The template's body is visible in this file alone and the header declares both forms extern, so
// another depth would need its own line here.
template void WriteThroughTileCursors<TDepthOps8>(TBufferImage&, IOfflineImage&, IOfflineImage&,
                                                  const TKeepDropArea*, int32_t);
template void WriteThroughTileCursors<TDepthOps16>(TSBufferImage&, IOfflineImage&, IOfflineImage&,
                                                   const TKeepDropArea*, int32_t);
