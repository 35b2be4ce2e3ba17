/*
 * Computes the XOR differences for erasing and restoring, one cell at a time. Each Run fills a
 * record with its images, walks the buffer's cells, locks them into the record's cursors and works
 * the rows through local copies of those cursors. A guard then has EndTile release the cell, also
 * after an exception. In the stroke and fill kernels a null cursor means that there is nothing to
 * release, which is how a cell locked only in part is cleaned up. Strokes weight each pixel by the
 * coverage; the whole-image forms set it outright.
 */
#include "tools/EraseRestoreKernels.h"

#include "base/Exceptions.h"
#include "core/framework/Progress.h"
#include "core/image/AreaIterator.h"
#include "tools/CellWalk.h"
#include "tools/DepthCursor.h"
#include "tools/FirstFailure.h"
#include "keepdrop/KeepDropArea.h"

#include <exception>

namespace {

// The coverage over a cell without allocating: a tile without storage is
// read as its one value through steps of 0.
template <class Depth>
VPixelLock LockCoverage(IOfflineImage& coverage, const VRect& cell, typename Depth::Sample& uniform) {
  try {
    // False asks for no storage to be made, so a tile that has none throws XUnmapped, and the
    // catch below takes its value from the exception.
    return Depth::Lock(coverage, cell, false);
  } catch (const XUnmapped& unmapped) {
    uniform = typename Depth::Sample(Depth::k16Bit ? unmapped.Value(0) : unmapped.Value(0) & 255);
    // The cursor points into the caller's record, so that record must stay where it is until
    // UnlockCoverage has run.
    return VPixelLock{&uniform, 0, 0};
  }
}

template <class Depth>
void UnlockCoverage(IOfflineImage& coverage, VPixelLock& cursor, const typename Depth::Sample& uniform,
                    const VRect& cell) {
  if (!cursor.data) return;
  // The address tells the two cases apart: a cursor at the uniform value was never locked and must
  // not be unlocked. This is noted before the cursor is cleared, which would lose it.
  const bool stored = cursor.data != &uniform;
  cursor = kNoKernelCursor;
  if (stored) Depth::Unlock(coverage, cell);
}

template <class Depth>
void UnlockIf(IOfflineImage* image, VPixelLock& cursor, const VRect& cell) {
  if (!cursor.data) return;
  // Cleared before the unlock, so that a second pass over the record cannot unlock the cell twice
  // if the unlock throws.
  cursor = kNoKernelCursor;
  Depth::Unlock(*image, cell);
}

// Unlock first, so no storage goes while locked, then the compaction: a
// tile that came out uniform gives its memory back. Both run.
template <class Depth>
void EndBuffer(TBufferImageOf<Depth>& buffer, VPixelLock& cursor, VPixelLock& start, const VRect& cell) {
  // A null start means that the buffer was not locked for this cell, as when the coverage is 0
  // throughout; there is then nothing to compact either.
  if (!start.data) return;
  cursor = kNoKernelCursor;
  start = kNoKernelCursor;
  // The unlock's exception waits until the compaction is done. Should Compact throw too, its
  // exception is the one that leaves.
  std::exception_ptr failure;
  try {
    Depth::Unlock(buffer, cell);
  } catch (...) {
    failure = std::current_exception();
  }
  buffer.Compact(cell);
  if (failure) std::rethrow_exception(failure);
}

// A cell of uniform coverage 0 changes nothing: its difference stays the
// unmapped 0 and nothing else need be read.
template <class Sample>
bool NothingCovered(const VPixelLock& cursor, const Sample& uniform) {
  // The address is tested first because the record is reused: for a stored tile, uniform can still
  // hold the 0 of an earlier cell. A stored tile of zeros does not pass and is worked in full.
  return cursor.data == &uniform && uniform == 0;
}

// Locks a stroke kernel's cell: the coverage first, then, unless it covers
// nothing, the buffer and the current image. False: nothing to change.
template <class Depth, class Kernel>
bool LockStrokeCell(Kernel& k, TBufferImageOf<Depth>& out, IOfflineImage& currentImage,
                    IOfflineImage& coverageImage, const VRect& cell) {
  k.coverageCursor = LockCoverage<Depth>(coverageImage, cell, k.uniformCoverage);
  if (NothingCovered(k.coverageCursor, k.uniformCoverage)) return false;
  // The buffer gets its storage only here, after the coverage has shown that something may change.
  // Both cursors start at the cell's corner.
  k.bufferCursor = k.tileStart = Depth::Lock(out, cell, true);
  // If this lock throws, the coverage and buffer cursors are already set, and EndTile releases
  // those two.
  k.currentCursor = Depth::Lock(currentImage, cell, true);
  return true;
}

}  // namespace

template <class Depth>
void TOpacityStrokeKernelOf<Depth>::EndTile(const VRect& cell) {
  // Each release is a step of its own, so a failure with the buffer does not leave the coverage or
  // the current image locked.
  RunAllKeepingFirstFailure([&] { EndBuffer(*this->buffer, this->bufferCursor, this->tileStart, cell); },
                            [&] {
                              UnlockCoverage<Depth>(*this->coverage, this->coverageCursor, this->uniformCoverage,
                                                    cell);
                            },
                            [&] { UnlockIf<Depth>(this->current, this->currentCursor, cell); });
}

template <class Depth>
void TOpacityStrokeKernelOf<Depth>::Run(Buffer& out, IOfflineImage& currentImage, IOfflineImage& coverageImage,
                                         Sample targetValue, const TKeepDropArea* keepArea) {
  TOpacityStrokeKernelOf k;
  k.current = &currentImage;
  k.coverage = &coverageImage;
  k.buffer = &out;
  k.target = targetValue;
  k.keep = keepArea;
  TCellProgress progress(kErasingProgressKind, out);
  // Cutting the cells on the coverage's tile size as well keeps a cell within one coverage tile,
  // so that it is either stored or a single value throughout.
  ForEachCell(out, coverageImage.TileSize(), [&](const XRect& cell) {
    TCellGuard<TOpacityStrokeKernelOf> guard(k, cell);
    if (!LockStrokeCell<Depth>(k, out, currentImage, coverageImage, cell)) {
      // A skipped cell counts as progress too, or the bar would fall short of its end.
      progress.CellDone(cell);
      guard.Finish();
      return;
    }
    const TCellKeep kept(k.keep, cell);
    // These copies move row by row while the record's cursors stay at the cell's start for the
    // release.
    VPixelLock o = k.bufferCursor, c = k.currentCursor, m = k.coverageCursor;
    const uint32_t t = k.target;
    for (int32_t row = 0; row < cell.Height(); ++row) {
      Sample* op = SampleAt<Depth>(o);
      const Sample* cp = SampleAt<Depth>(c);
      const Sample* mp = SampleAt<Depth>(m);
      const uint32_t* keepRow = kept.Any() ? kept.Row(row) : nullptr;
      for (int32_t i = 0; i < cell.Width(); ++i, op += o.columnStep, cp += c.columnStep, mp += m.columnStep) {
        // A kept pixel is passed over, so its difference stays 0 and applying the action leaves it
        // as it was.
        if (keepRow && TCellKeep::Kept(keepRow, i)) continue;
        // A blend result of 100 over a current 200 is stored as 172. XOR with 200 gives 100, and
        // XOR with 100 gives 200 again, so one buffer serves both undo and redo.
        op[0] = Sample(BlendTowards<Depth>(cp[0], t, *mp) ^ cp[0]);
      }
      o = Moved<Depth>(o, o.rowStep);
      c = Moved<Depth>(c, c.rowStep);
      m = Moved<Depth>(m, m.rowStep);
    }
    progress.CellDone(cell);
    guard.Finish();
  });
}

template <class Depth>
void TOpacityFillKernelOf<Depth>::EndTile(const VRect& cell) {
  // This kernel reads no coverage, so there are just two things to release.
  RunAllKeepingFirstFailure([&] { EndBuffer(*this->buffer, this->bufferCursor, this->tileStart, cell); },
                            [&] { UnlockIf<Depth>(this->current, this->currentCursor, cell); });
}

template <class Depth>
void TOpacityFillKernelOf<Depth>::Run(Buffer& out, IOfflineImage& currentImage, Sample targetValue,
                                       int32_t progressKind) {
  TOpacityFillKernelOf k;
  k.current = &currentImage;
  k.buffer = &out;
  k.target = targetValue;
  TCellProgress progress(progressKind, out);
  // With no coverage to line up with, the buffer's own tile size cuts the cells.
  ForEachCell(out, out.TileSize(), [&](const XRect& cell) {
    TCellGuard<TOpacityFillKernelOf> guard(k, cell);
    k.bufferCursor = k.tileStart = Depth::Lock(out, cell, true);
    k.currentCursor = Depth::Lock(currentImage, cell, true);
    VPixelLock o = k.bufferCursor, c = k.currentCursor;
    const Sample t = k.target;
    const int32_t width = cell.Width();
    for (int32_t row = 0; row < cell.Height(); ++row) {
      Sample* op = SampleAt<Depth>(o);
      const Sample* cp = SampleAt<Depth>(c);
      // The difference needs no blend: towards 255 a current 200 gives 55, and towards 0 it gives
      // 200 itself. Steps of 1 get a loop without index products; other layouts take the second
      // one.
      if (o.columnStep == 1 && c.columnStep == 1)
        for (int32_t i = 0; i < width; ++i) op[i] = Sample(t ^ cp[i]);
      else
        for (int32_t i = 0; i < width; ++i) op[i * o.columnStep] = Sample(t ^ cp[i * c.columnStep]);
      o = Moved<Depth>(o, o.rowStep);
      c = Moved<Depth>(c, c.rowStep);
    }
    // Progress may throw when the user cancels; the guard is still open at this point and releases
    // the cell.
    progress.CellDone(cell);
    guard.Finish();
  });
}

template <class Depth>
void TRestoreStrokeKernelOf<Depth>::EndTile(const VRect& cell) {
  // The buffer goes first and may report a failure; the three images after it are released by a
  // function that cannot throw.
  RunAllKeepingFirstFailure([&] { EndBuffer(*this->buffer, this->bufferCursor, this->tileStart, cell); },
                            [&] {
                              if constexpr (Depth::k16Bit)
                                UnlockKernelImages16(*this, cell);
                              else
                                UnlockKernelImages8(*this, cell);
                            });
}

namespace {

template <class Depth>
void UnlockKernelImages(TRestoreStrokeKernelOf<Depth>& r, const VRect& cell) noexcept {
  // The callers are noexcept, so an exception leaving here would end the program. Each unlock has
  // its own try, and one that fails does not keep the others from running.
  auto quietly = [&](auto&& step) {
    try {
      step();
    } catch (...) {
    }
  };
  quietly([&] { UnlockIf<Depth>(r.current, r.currentCursor, cell); });
  quietly([&] { UnlockIf<Depth>(r.source, r.sourceCursor, cell); });
  quietly([&] { UnlockCoverage<Depth>(*r.coverage, r.coverageCursor, r.uniformCoverage, cell); });
}

}  // namespace

void UnlockKernelImages8(TRestoreStrokeKernel& record, const VRect& cell) noexcept {
  UnlockKernelImages(record, cell);
}
void UnlockKernelImages16(TSRestoreStrokeKernel& record, const VRect& cell) noexcept {
  UnlockKernelImages(record, cell);
}

template <class Depth>
void TRestoreStrokeKernelOf<Depth>::Run(Buffer& out, IOfflineImage& currentImage, IOfflineImage& sourceImage,
                                         IOfflineImage& coverageImage, const TKeepDropArea* keepArea) {
  TRestoreStrokeKernelOf k;
  k.current = &currentImage;
  k.source = &sourceImage;
  k.coverage = &coverageImage;
  k.buffer = &out;
  // The mask is the last channel of the current image, behind the colours.
  k.maskIndex = currentImage.channelCount - 1;
  // The colours stop at the host's channel count or at the mask, whichever comes first, so a blend
  // never writes a colour over the mask. A current image of 4 channels and a host colour of 3 give
  // maskIndex 3 and colourEnd 3.
  k.colourEnd = sourceImage.channelCount < k.maskIndex ? sourceImage.channelCount : k.maskIndex;
  k.keep = keepArea;
  constexpr uint32_t kFull = Depth::k16Bit ? 32768 : 255;
  const int32_t samples = out.channelCount;
  TCellProgress progress(kRestoringProgressKind, out);
  ForEachCell(out, coverageImage.TileSize(), [&](const XRect& cell) {
    TCellGuard<TRestoreStrokeKernelOf> guard(k, cell);
    if (!LockStrokeCell<Depth>(k, out, currentImage, coverageImage, cell)) {
      progress.CellDone(cell);
      guard.Finish();
      return;
    }
    const TCellKeep kept(k.keep, cell);
    // The host's colour is locked last, and only for cells with coverage; an uncovered cell has
    // already returned.
    k.sourceCursor = Depth::Lock(sourceImage, cell, true);
    VPixelLock o = k.bufferCursor, c = k.currentCursor, s = k.sourceCursor, m = k.coverageCursor;
    for (int32_t row = 0; row < cell.Height(); ++row) {
      Sample* op = SampleAt<Depth>(o);
      const Sample* cp = SampleAt<Depth>(c);
      const Sample* sp = SampleAt<Depth>(s);
      const Sample* mp = SampleAt<Depth>(m);
      const uint32_t* keepRow = kept.Any() ? kept.Row(row) : nullptr;
      for (int32_t i = 0; i < cell.Width();
           ++i, op += o.columnStep, cp += c.columnStep, sp += s.columnStep, mp += m.columnStep) {
        if (keepRow && TCellKeep::Kept(keepRow, i)) continue;
        const uint32_t d = *mp;
        // One coverage value weights the colours and the mask alike, so they move towards the
        // host's colour and full opacity together.
        for (int32_t ch = 0; ch < k.colourEnd; ++ch) op[ch] = BlendTowards<Depth>(cp[ch], sp[ch], d);
        op[k.maskIndex] = BlendTowards<Depth>(cp[k.maskIndex], kFull, d);
        // The new values stand in the buffer until this loop turns the whole pixel into a
        // difference.
        for (int32_t ch = 0; ch < samples; ++ch) op[ch] = Sample(op[ch] ^ cp[ch]);
      }
      o = Moved<Depth>(o, o.rowStep);
      c = Moved<Depth>(c, c.rowStep);
      s = Moved<Depth>(s, s.rowStep);
      m = Moved<Depth>(m, m.rowStep);
    }
    progress.CellDone(cell);
    guard.Finish();
  });
}

namespace {

// One row of the whole-image restore over packed pixels of kColours colour
// samples (the host colour) and kColours + 1 samples (current, buffer).
template <int32_t kColours, class Sample>
void RestoreRow(Sample* o, const Sample* c, const Sample* s, int32_t width, Sample full) {
  // The host's colour has no mask sample, so its pointer moves one sample less per pixel than the
  // other two.
  for (int32_t i = 0; i < width; ++i, o += kColours + 1, c += kColours + 1, s += kColours) {
    for (int32_t ch = 0; ch < kColours; ++ch) o[ch] = Sample(s[ch] ^ c[ch]);
    // The mask is set to full without a blend: in 8 bits a current 128 gives the difference 127.
    o[kColours] = Sample(full ^ c[kColours]);
  }
}

// Gives the guard the EndTile it calls, since the context is released by free functions, one for
// each depth.
template <class Depth>
struct TRestoreAreaCell {
  TRestoreFillContextOf<Depth>& record;
  void EndTile(const VRect& cell) {
    if constexpr (Depth::k16Bit)
      UnlockRestoreSTileRows(record, cell);
    else
      UnlockRestoreTileRows(record, cell);
  }
};

}  // namespace

template <class Depth>
void RunRestoreArea(TBufferImageOf<Depth>& out, const TRestoreFillContextOf<Depth>& parameters) {
  using Sample = typename Depth::Sample;
  // The caller's parameters are const; this copy is bound to the buffer and takes the cursors of
  // each cell.
  TRestoreFillContextOf<Depth> r(parameters, out);
  // Holds a reference to r, so it has to be declared after it.
  TRestoreAreaCell<Depth> tearDown{r};
  const int32_t maskIndex = r.current->channelCount - 1;
  const int32_t first = r.firstColour;
  // The same limit as in the stroke kernel: the colours end before the mask even if the host has
  // more channels.
  const int32_t end = r.colourEnd < maskIndex ? r.colourEnd : maskIndex;
  const int32_t samples = out.channelCount;
  const Sample full = r.fillValue;
  TCellProgress progress(kRestoringProgressKind, out);
  ForEachCell(out, out.TileSize(), [&](const XRect& cell) {
    TCellGuard<TRestoreAreaCell<Depth>> guard(tearDown, cell);
    if constexpr (Depth::k16Bit)
      LockRestoreSTileRows(r, cell);
    else
      LockRestoreTileRows(r, cell);
    VPixelLock o = r.destinationCursor, c = r.currentCursor, s = r.hostColourCursor;
    // Packed pixels of the usual channel counts take a row routine of their own.
    const bool packed = first == 0 && end == maskIndex && samples == maskIndex + 1 && o.columnStep == samples &&
                        c.columnStep == samples && s.columnStep == end;
    for (int32_t row = 0; row < cell.Height(); ++row) {
      Sample* op = SampleAt<Depth>(o);
      const Sample* cp = SampleAt<Depth>(c);
      const Sample* sp = SampleAt<Depth>(s);
      // Moved ahead of the work because the packed branches below leave by continue.
      o = Moved<Depth>(o, o.rowStep);
      c = Moved<Depth>(c, c.rowStep);
      s = Moved<Depth>(s, s.rowStep);
      // Packed means that the colours fill every sample before the mask, so 3 colours go with
      // pixels of 4 samples and a host step of 3, as RestoreRow assumes.
      if (packed && end == 3) {
        RestoreRow<3>(op, cp, sp, cell.Width(), full);
        continue;
      }
      if (packed && end == 4) {
        RestoreRow<4>(op, cp, sp, cell.Width(), full);
        continue;
      }
      if (packed && end == 1) {
        RestoreRow<1>(op, cp, sp, cell.Width(), full);
        continue;
      }
      // Other channel counts and steps come here, one pixel at a time by each image's own column
      // step.
      for (int32_t i = 0; i < cell.Width(); ++i, op += o.columnStep, cp += c.columnStep, sp += s.columnStep) {
        for (int32_t ch = first; ch < end; ++ch) op[ch] = sp[ch];
        // The target pixel is put together in the buffer first, host colours and full mask, and
        // the next loop makes it a difference.
        op[maskIndex] = full;
        for (int32_t ch = 0; ch < samples; ++ch) op[ch] = Sample(op[ch] ^ cp[ch]);
      }
    }
    progress.CellDone(cell);
    guard.Finish();
  });
}

// The kernels' bodies are in this file, so both depths are instantiated here for the code that
// calls them from elsewhere.
template struct TOpacityStrokeKernelOf<TDepthOps8>;
template struct TOpacityStrokeKernelOf<TDepthOps16>;
template struct TOpacityFillKernelOf<TDepthOps8>;
template struct TOpacityFillKernelOf<TDepthOps16>;
template struct TRestoreStrokeKernelOf<TDepthOps8>;
template struct TRestoreStrokeKernelOf<TDepthOps16>;
template void RunRestoreArea(TBufferImage&, const TRestoreFillContext&);
template void RunRestoreArea(TSBufferImage&, const TSRestoreFillContext&);
