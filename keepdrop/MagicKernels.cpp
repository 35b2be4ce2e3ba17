#include "keepdrop/MagicKernels.h"

#include "base/Exceptions.h"
#include "base/WorkerPool.h"
#include "core/framework/Progress.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostImages.h"
#include "core/host/PlugIn.h"
#include "core/image/AreaIterator.h"
#include "keepdrop/KeepDropArea.h"
#include "keepdrop/KeepDropOperators.h"
#include "keepdrop/LocalColour.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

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

namespace {

// What the threaded whole-image pass may add at most: the cells' copies and
// the map builds under way, whatever the tile sizes (well under 64 MB).
constexpr size_t kThreadedPassBudget = size_t(40) << 20;

std::unique_ptr<TKeepDropImp> BuildLike(EKeepDropOpKind kind, TKeepDropDepth8) { return BuildKeepDropOp(kind); }
std::unique_ptr<TSKeepDropImp> BuildLike(EKeepDropOpKind kind, TKeepDropDepth16) { return BuildSKeepDropOp(kind); }

std::unique_ptr<TRasterBuffer> BuildTileMap(const TKeepDropArea& area, const VRect& tile, int32_t channels,
                                            TLocalColourScratch& scratch, TKeepDropDepth8) {
  return MakeTileColourMap(area.Seeds(), tile, channels, scratch);
}
std::unique_ptr<TSRasterBuffer> BuildTileMap(const TKeepDropArea& area, const VRect& tile, int32_t channels,
                                             TLocalColourScratch& scratch, TKeepDropDepth16) {
  return MakeSTileColourMap(area.Seeds(), tile, channels, scratch);
}
std::deque<std::unique_ptr<TRasterBuffer>>& CacheOf(TKeepDropArea& area, TKeepDropDepth8) { return area.MapCache8(); }
std::deque<std::unique_ptr<TSRasterBuffer>>& CacheOf(TKeepDropArea& area, TKeepDropDepth16) {
  return area.MapCache16();
}

// A locked image's cell copied into a buffer of its own, pixels packed
// `samples` apart, so the lock can go before the workers read it.
template <class D>
void CopyCell(IOfflineImage& image, const XRect& cell, std::vector<typename D::Sample>& into) {
  using Sample = typename D::Sample;
  const int32_t width = cell.Width(), samples = image.channelCount;
  into.resize(size_t(width) * size_t(cell.Height()) * size_t(samples));
  // Nothing between the lock and the unlock can throw.
  const VPixelLock lock = Lock<D>(image, cell, true);
  Sample* to = into.data();
  VPixelLock row = lock;
  for (int32_t v = 0; v < cell.Height(); ++v, to += intptr_t(width) * samples) {
    const Sample* from = SampleAt<D>(row);
    if (row.columnStep == samples) {
      std::memcpy(to, from, size_t(width) * size_t(samples) * sizeof(Sample));
    } else {
      for (int32_t i = 0; i < width; ++i)
        std::copy_n(from + intptr_t(i) * row.columnStep, samples, to + intptr_t(i) * samples);
    }
    row = Moved<D>(row, row.rowStep);
  }
  Unlock<D>(image, cell);
}

// One cell in flight: its own operator (the shared one's cursors and local
// colour state cannot serve two cells at once), the copies of the read-back
// and source pixels, and the difference computed for it.
template <class D>
struct TPassSlot {
  using Sample = typename D::Sample;
  std::unique_ptr<TKeepDropImpOf<D>> op;
  XRect cell{0, 0, 0, 0};
  bool opBegun = false;
  std::vector<Sample> readBack, source, delta;
  bool uniform = false;  // every pixel of the delta alike

  void End() {
    if (!opBegun) return;
    opBegun = false;
    op->End(cell);
  }
};

// Ends the operators of the batch's cells that are still open, when an
// exception leaves the batch.
template <class D>
struct TBatchGuard {
  std::vector<TPassSlot<D>>& slots;
  ~TBatchGuard() {
    for (TPassSlot<D>& slot : slots) {
      try {
        slot.End();
      } catch (...) {
        // The exception already leaving the pass is the one to report.
      }
    }
  }
};

// The tile maps of the batch's cells built by the workers and put at the
// front of the areas' caches in turn, so that the operators' set-up on the
// calling thread finds them there instead of building them one after the
// other. The maps are the very ones the set-up would build.
template <class D>
class TMapPrebuild {
 public:
  TMapPrebuild() {
    fOn = !D::kDeep || Is16Bit();
    if (!fOn) return;
    for (bool keep : {true, false})
      if (GetArea(keep).HasSeeds()) fAreas.push_back(&GetArea(keep));
    fOn = !fAreas.empty();
    if (!fOn) return;
    fTile = TReadOutOpacityHostImage().TileSize();
    fOn = fTile.v > 0 && fTile.h > 0;
  }
  bool On() const { return fOn; }
  const VPoint& Tile() const { return fTile; }

  // The maps the cells will ask for, built on the workers; each is kept with
  // the first cell that needs it.
  void Build(const std::vector<XRect>& cells, TWorkerPool& pool) {
    fJobs.clear();
    if (!fOn) return;
    for (TKeepDropArea* area : fAreas)
      for (size_t c = 0; c < cells.size(); ++c) {
        const XRect& cell = cells[c];
        // The tile the set-up's cache lookup asks for, by the same rule.
        const int32_t top = cell.top - cell.top % fTile.v, left = cell.left - cell.left % fTile.h;
        const VRect tile{top, left, top + fTile.v, left + fTile.h};
        if (!Contains(tile, cell) || Cached(*area, tile)) continue;
        bool twice = false;
        for (const TJob& j : fJobs) twice |= j.area == area && SameRect(j.tile, tile);
        if (!twice) fJobs.push_back(TJob{area, tile, int32_t(c), nullptr});
      }
    const int32_t channels = DocumentChannelCount;
    // Each thread its own grids, kept from batch to batch.
    while (fScratch.size() < size_t(pool.Threads())) fScratch.push_back(std::make_unique<TLocalColourScratch>());
    pool.Run(int32_t(fJobs.size()), [&](int32_t i, int32_t thread) {
      TJob& job = fJobs[size_t(i)];
      job.map = BuildTileMap(*job.area, job.tile, channels, *fScratch[size_t(thread)], D());
    });
  }
  // The maps of the cells from first to last (no more than a cache holds) at
  // the front of their areas' caches.
  void Offer(int32_t first, int32_t last) {
    for (TJob& j : fJobs) {
      if (!j.map || j.cell < first || j.cell >= last) continue;
      auto& cache = CacheOf(*j.area, D());
      cache.push_front(std::move(j.map));
      if (cache.size() > kMapCacheSize) cache.pop_back();
    }
  }

 private:
  static bool Contains(const VRect& outer, const XRect& inner) {
    return outer.left <= inner.left && outer.right >= inner.right && outer.top <= inner.top &&
           outer.bottom >= inner.bottom;
  }
  static bool SameRect(const VRect& a, const VRect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
  }
  static bool Cached(TKeepDropArea& area, const VRect& tile) {
    for (const auto& map : CacheOf(area, D()))
      if (map && SameRect(map->Bounds(), tile)) return true;
    return false;
  }

  struct TJob {
    TKeepDropArea* area;
    VRect tile;
    int32_t cell;
    std::unique_ptr<typename TKeepDropMapOf<D>::type> map;
  };
  bool fOn = false;
  VPoint fTile{0, 0};
  std::vector<TKeepDropArea*> fAreas;
  std::vector<TJob> fJobs;
  std::vector<std::unique_ptr<TLocalColourScratch>> fScratch;
};

// How many cells are in flight at once: a few a thread, so that a thread the
// system holds back does not hold the batch, and no more than the budget
// allows for their copies, their operators' maps and the map builds.
constexpr int32_t kCellsPerThread = 4;

template <class D>
int32_t SlotsFor(const TBufferImageOf<typename TMagicDepth<D>::Ops>& output, const IOfflineImage& readBack,
                 const IOfflineImage& source, const VPoint& mapTile, int32_t threads) {
  const VPoint cell = output.TileSize();
  const size_t area = size_t(std::max(cell.v, 1)) * size_t(std::max(cell.h, 1));
  size_t bytes = area * sizeof(typename D::Sample) *
                 size_t(output.channelCount + readBack.channelCount + source.channelCount);
  size_t building = 0;
  if (mapTile.v > 0) {
    // A map a side in each cell's operator and one built ahead for it; a
    // grid in each build under way.
    bytes += 2 * (area + size_t(mapTile.v) * size_t(mapTile.h)) * 4 * sizeof(typename D::Sample);
    const size_t grid = size_t(mapTile.v + 2 * kLocalColourMargin) * size_t(mapTile.h + 2 * kLocalColourMargin);
    building = size_t(threads) * (grid * sizeof(TNearestSeedCell) + size_t(mapTile.v) * size_t(mapTile.h) * 8);
  }
  if (building >= kThreadedPassBudget) return 1;
  const size_t byBudget = std::max<size_t>((kThreadedPassBudget - building) / std::max<size_t>(bytes, 1), 1);
  return int32_t(std::min<size_t>(size_t(threads) * kCellsPerThread, byBudget));
}

// The whole-image pass over several threads: the calling thread sets each
// cell up (operator set-up, read-back and source read into the cell's own
// copies), the workers compute the cells' differences, and the calling
// thread writes them into the buffer, ends the cells and polls the progress,
// a batch at a time. False, having done nothing, where one thread must do it.
template <class D>
bool RunThreaded(TBufferImageOf<typename TMagicDepth<D>::Ops>& output, const TKeepDropOpHandleOf<D>& handle) {
  using Sample = typename D::Sample;
  const int32_t threads = PassWorkerCount();
  if (threads <= 1) return false;
  TMapPrebuild<D> maps;
  const int32_t slotCount =
      SlotsFor<D>(output, *handle.readBack, *handle.source, maps.On() ? maps.Tile() : VPoint{0, 0}, threads);
  if (slotCount <= 1) return false;

  // Each cell's operator is built like the shared one, from the lists, areas
  // and settings it was built from: nothing changes them while the pass holds
  // the calling thread.
  const EKeepDropOpKind kind = handle.Op().Kind();
  std::vector<TPassSlot<D>> slots(static_cast<size_t>(slotCount));
  for (TPassSlot<D>& slot : slots) slot.op = BuildLike(kind, D());
  TWorkerPool pool(std::min(threads, slotCount));
  const int32_t samples = output.channelCount;
  TCellProgress progress(output);
  ITileRectIterator cells(output, output.TileSize());
  std::vector<XRect> batch;
  bool more = true;
  while (more) {
    batch.clear();
    while (int32_t(batch.size()) < slotCount && (more = cells.Next())) batch.push_back(XRect(cells));
    if (batch.empty()) break;
    const int32_t n = int32_t(batch.size());
    TBatchGuard<D> guard{slots};
    // The batch's maps, then the cells' set-up, which copies them out of the
    // caches, as many cells at a time as a cache holds.
    maps.Build(batch, pool);
    for (int32_t first = 0; first < n; first += int32_t(kMapCacheSize)) {
      const int32_t last = std::min(n, first + int32_t(kMapCacheSize));
      maps.Offer(first, last);
      for (int32_t i = first; i < last; ++i) {
        TPassSlot<D>& slot = slots[size_t(i)];
        slot.cell = batch[size_t(i)];
        slot.op->Begin(slot.cell);
        slot.opBegun = true;
        CopyCell<D>(*handle.readBack, slot.cell, slot.readBack);
        CopyCell<D>(*handle.source, slot.cell, slot.source);
      }
    }
    pool.Run(n, [&](int32_t i, int32_t) {
      TPassSlot<D>& slot = slots[size_t(i)];
      TKeepDropImpOf<D>& op = *slot.op;
      const int32_t width = slot.cell.Width(), height = slot.cell.Height();
      const int32_t rStep = handle.readBack->channelCount, sStep = handle.source->channelCount;
      slot.delta.resize(size_t(width) * size_t(height) * size_t(samples));
      Sample* o = slot.delta.data();
      const Sample* r = slot.readBack.data();
      const Sample* s = slot.source.data();
      for (int32_t row = 0; row < height; ++row) {
        op.ApplyRow(o, samples, r, rStep, s, sStep, width);
        for (int32_t p = 0; p < width; ++p)
          for (int32_t c = 0; c < samples; ++c) o[intptr_t(p) * samples + c] ^= r[intptr_t(p) * rStep + c];
        o += intptr_t(width) * samples;
        r += intptr_t(width) * rStep;
        s += intptr_t(width) * sStep;
        op.Advance(VPoint{1, -width});
      }
      // Most cells of a pass change nothing or change every pixel alike.
      const Sample* first = slot.delta.data();
      slot.uniform = true;
      for (size_t at = size_t(samples); at < slot.delta.size() && slot.uniform; at += size_t(samples))
        slot.uniform = std::equal(first, first + samples, first + at);
    });
    for (int32_t i = 0; i < n; ++i) {
      TPassSlot<D>& slot = slots[size_t(i)];
      const XRect& cell = slot.cell;
      if (slot.uniform && !slot.delta.empty()) {
        // The cell is its tile of the buffer's grid: what writing the value
        // into every pixel and compacting would leave.
        output.UnmapTile(VPoint{cell.top, cell.left}, slot.delta.data());
      } else {
        VPixelLock start = Lock<D>(output, cell, true), cursor = start;
        VPixelLock row = start;
        const Sample* from = slot.delta.data();
        const size_t rowSamples = size_t(cell.Width()) * size_t(samples);
        for (int32_t v = 0; v < cell.Height(); ++v, from += rowSamples) {
          Sample* to = SampleAt<D>(row);
          if (row.columnStep == samples) {
            std::memcpy(to, from, rowSamples * sizeof(Sample));
          } else {
            for (int32_t p = 0; p < cell.Width(); ++p)
              std::copy_n(from + intptr_t(p) * samples, samples, to + intptr_t(p) * row.columnStep);
          }
          row = Moved<D>(row, row.rowStep);
        }
        EndOutput<D>(output, cursor, start, cell);
      }
      slot.End();
      progress.CellDone(cell);
    }
  }
  return true;
}

}  // namespace

template <class D>
void TMagicAreaKernelOf<D>::Run(Buffer& output, const TKeepDropOpHandleOf<D>& op) {
  TMagicAreaKernelOf k(op, output);
  if (RunThreaded<D>(output, k.handle)) return;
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
