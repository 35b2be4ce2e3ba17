#include "keepdrop/MagicKernels.h"

#include "base/Exceptions.h"
#include "core/framework/Progress.h"
#include "core/image/AreaIterator.h"

#include <limits>

namespace {

template <class D>
using OpsOf = typename TMagicDepth<D>::Ops;

template <class D>
VPixelLock Lock(IOfflineImage& image, const VRect& cell, bool allocate) {
  return OpsOf<D>::Lock(image, cell, allocate);
}
template <class D>
void Unlock(IOfflineImage& image, const VRect& cell) {
  OpsOf<D>::Unlock(image, cell);
}

template <class D>
typename D::Sample* SampleAt(const VPixelLock& lock) {
  return static_cast<typename D::Sample*>(lock.data);
}
template <class D>
VPixelLock Moved(const VPixelLock& lock, intptr_t samples) {
  return VPixelLock{OffsetPointer(lock.data, samples * intptr_t(sizeof(typename D::Sample))), lock.columnStep,
                    lock.rowStep};
}

int32_t ClampedArea(const XRect& r) {
  if (r.IsEmpty()) return 0;
  const int64_t area = int64_t(r.Width()) * r.Height();
  return area > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(area);
}

// The progress of the cells walked so far; the cancel answer of the poll
// becomes XCancel.
struct TCellProgress {
  explicit TCellProgress(const XRect& area) : record(StartProgress(kMagicProgressKind, 0, ClampedArea(area))) {}
  void CellDone(const XRect& cell) {
    done += int64_t(cell.Width()) * cell.Height();
    const int32_t at = done > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(done);
    if (!PollProgress(record, at)) throw XCancel();
  }
  TProgressWindowScope bar;
  TProgress record;
  int64_t done = 0;
};

}  // namespace

template <class D>
void BeginOpHandle(TKeepDropOpHandleOf<D>& handle, const VRect& cell, bool& opBegun) {
  handle.Op().Begin(cell);
  opBegun = true;
  handle.readBackCursor = Lock<D>(*handle.readBack, cell, true);
  handle.sourceCursor = Lock<D>(*handle.source, cell, true);
}

template <class D>
void EndOpHandle(TKeepDropOpHandleOf<D>& handle, const VRect& cell, bool opBegun) {
  if (opBegun) handle.Op().End(cell);
  if (handle.readBackCursor.data) {
    handle.readBackCursor = kNoCursor;
    Unlock<D>(*handle.readBack, cell);
  }
  if (handle.sourceCursor.data) {
    handle.sourceCursor = kNoCursor;
    Unlock<D>(*handle.source, cell);
  }
}

template void BeginOpHandle(TKeepDropOpHandleOf<TKeepDropDepth8>&, const VRect&, bool&);
template void BeginOpHandle(TKeepDropOpHandleOf<TKeepDropDepth16>&, const VRect&, bool&);
template void EndOpHandle(TKeepDropOpHandleOf<TKeepDropDepth8>&, const VRect&, bool);
template void EndOpHandle(TKeepDropOpHandleOf<TKeepDropDepth16>&, const VRect&, bool);

namespace {

// Compaction and unlock of a cell's output, when it is locked.
template <class D, class Buffer>
void EndOutput(Buffer& output, VPixelLock& cursor, VPixelLock& start, const VRect& cell) {
  if (!start.data) return;
  cursor = kNoCursor;
  start = kNoCursor;
  // Compacted also when the cell was left half-way: its owner discards it.
  try {
    output.Compact(cell);
  } catch (...) {
    Unlock<D>(output, cell);
    throw;
  }
  Unlock<D>(output, cell);
}

}  // namespace

template <class D>
TMagicKernelOf<D>::TMagicKernelOf(const TMagicKernelOf& p, Buffer& outputBuffer)
    : handle(p.handle),
      coverage(p.coverage),
      coverageCursor(p.coverageCursor),
      uniformCoverage(p.uniformCoverage),
      blendChannels(p.blendChannels),
      output(&outputBuffer) {
  handle.readBackCursor = kNoCursor;
  handle.sourceCursor = kNoCursor;
}

template <class D>
void TMagicKernelOf<D>::BeginTile(const VRect& cell) {
  try {
    coverageCursor = Lock<D>(*coverage, cell, false);
  } catch (const XUnmapped& uniform) {
    // Every pixel of the cell reads the one value, through steps of 0.
    uniformCoverage = D::kDeep ? Sample(uniform.Value(0)) : Sample(uniform.Value(0) & 255);
    coverageCursor = VPixelLock{&uniformCoverage, 0, 0};
  }
  BeginOpHandle(handle, cell, opBegun);
}

template <class D>
void TMagicKernelOf<D>::ApplyPixel(Sample* out) {
  const Sample* old = SampleAt<D>(handle.readBackCursor);
  handle.Op().Apply(out, old, SampleAt<D>(handle.sourceCursor));
  const uint32_t m = *SampleAt<D>(coverageCursor);
  for (int32_t c = 0; c < blendChannels; ++c) out[c] = TMagicDepth<D>::Blend(old[c], out[c], m);
}

template <class D>
void TMagicKernelOf<D>::EndTile(const VRect& cell) {
  EndOutput<D>(*output, outputCursor, tileStart, cell);
  if (coverageCursor.data) {
    const bool uniform = coverageCursor.data == &uniformCoverage;
    coverageCursor = kNoCursor;
    if (!uniform) Unlock<D>(*coverage, cell);
  }
  const bool begun = opBegun;
  opBegun = false;
  EndOpHandle(handle, cell, begun);
}

template <class D>
void TMagicKernelOf<D>::Run(Buffer& output, const TMagicKernelOf& parameters) {
  TMagicKernelOf k(parameters, output);
  TKeepDropImpOf<D>& op = k.handle.Op();
  const int32_t samples = output.channelCount;
  TCellProgress progress(output);
  ITileRectIterator cells(output, output.TileSize());
  while (cells.Next()) {
    const XRect cell = cells;
    const int32_t width = cell.Width();
    TMagicTileGuard<TMagicKernelOf> guard(cell, &k);
    k.outputCursor = k.tileStart = Lock<D>(output, cell, true);
    k.BeginTile(cell);
    VPixelLock out = k.outputCursor, old = k.handle.readBackCursor, source = k.handle.sourceCursor,
               cover = k.coverageCursor;
    for (int32_t row = 0; row < cell.Height(); ++row) {
      Sample* o = SampleAt<D>(out);
      const Sample* r = SampleAt<D>(old);
      const Sample* m = SampleAt<D>(cover);
      // The operator's Apply and Next for the row in one call, then the blend
      // and the XOR pixel by pixel.
      op.ApplyRow(o, out.columnStep, r, old.columnStep, SampleAt<D>(source), source.columnStep, width);
      for (int32_t i = 0; i < width; ++i, o += out.columnStep, r += old.columnStep, m += cover.columnStep) {
        for (int32_t c = 0; c < k.blendChannels; ++c) o[c] = TMagicDepth<D>::Blend(r[c], o[c], *m);
        for (int32_t c = 0; c < samples; ++c) o[c] ^= r[c];
      }
      out = Moved<D>(out, out.rowStep);
      old = Moved<D>(old, old.rowStep);
      source = Moved<D>(source, source.rowStep);
      cover = Moved<D>(cover, cover.rowStep);
      op.Advance(VPoint{1, -width});
    }
    progress.CellDone(cell);
    guard.Finish();
  }
}

template <class D>
typename TMagicAreaKernelOf<D>::TTileGuard& TMagicAreaKernelOf<D>::BeginTile(const VRect& cell, TTileGuard& guard) {
  guard.Arm(cell, this);
  outputCursor = tileStart = Lock<D>(*output, cell, true);
  BeginOpHandle(handle, cell, opBegun);
  return guard;
}

template <class D>
void TMagicAreaKernelOf<D>::WriteDelta(const Sample* newPixel) {
  Sample* out = SampleAt<D>(outputCursor);
  const Sample* old = SampleAt<D>(handle.readBackCursor);
  for (int32_t c = outputCursor.columnStep - 1; c >= 0; --c) out[c] = Sample(old[c] ^ newPixel[c]);
}

template <class D>
void TMagicAreaKernelOf<D>::Step(const VPoint& d) {
  auto move = [&d](VPixelLock& lock) {
    lock = Moved<D>(lock, intptr_t(d.h) * lock.columnStep + intptr_t(d.v) * lock.rowStep);
  };
  move(outputCursor);
  handle.Op().Advance(d);
  move(handle.readBackCursor);
  move(handle.sourceCursor);
}

template <class D>
void TMagicAreaKernelOf<D>::EndTile(const VRect& cell) {
  EndOutput<D>(*output, outputCursor, tileStart, cell);
  const bool begun = opBegun;
  opBegun = false;
  EndOpHandle(handle, cell, begun);
}

template <class D>
void TMagicAreaKernelOf<D>::Run(Buffer& output, const TKeepDropOpHandleOf<D>& op) {
  TMagicAreaKernelOf k(op, output);
  TKeepDropImpOf<D>& imp = k.handle.Op();
  const int32_t samples = output.channelCount;
  TCellProgress progress(output);
  ITileRectIterator cells(output, output.TileSize());
  while (cells.Next()) {
    const XRect cell = cells;
    const int32_t width = cell.Width();
    TTileGuard guard;
    k.BeginTile(cell, guard);
    VPixelLock out = k.outputCursor, old = k.handle.readBackCursor, source = k.handle.sourceCursor;
    for (int32_t row = 0; row < cell.Height(); ++row) {
      Sample* o = SampleAt<D>(out);
      const Sample* r = SampleAt<D>(old);
      imp.ApplyRow(o, out.columnStep, r, old.columnStep, SampleAt<D>(source), source.columnStep, width);
      for (int32_t i = 0; i < width; ++i, o += out.columnStep, r += old.columnStep)
        for (int32_t c = 0; c < samples; ++c) o[c] ^= r[c];
      out = Moved<D>(out, out.rowStep);
      old = Moved<D>(old, old.rowStep);
      source = Moved<D>(source, source.rowStep);
      imp.Advance(VPoint{1, -width});
    }
    progress.CellDone(cell);
    guard.Finish();
  }
}

template class TMagicKernelOf<TKeepDropDepth8>;
template class TMagicKernelOf<TKeepDropDepth16>;
template class TMagicAreaKernelOf<TKeepDropDepth8>;
template class TMagicAreaKernelOf<TKeepDropDepth16>;
