/*
 * Finds connected patches of pixels in one sample of an image and writes differences that remove
 * them. The search scans row by row, joins runs that overlap between neighbouring rows into
 * regions of rectangles, and reports them clipped to the searched rectangle. The Keep functions
 * then thin that list by the regions' bounds. The fill and restore functions sort what is left by
 * tiles and, tile by tile, lock, write new XOR current into the record's destination and unlock.
 * Progress is polled after each strip or visited tile, and a cancel leaves as XCancel with the
 * work so far still in place.
 */
#include "tools/SpeckRemoval.h"

#include "base/Exceptions.h"
#include "core/framework/Progress.h"
#include "core/image/AreaIterator.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

// Holes: below full; islands: above 0.
template <class Depth, bool kHoles>
struct TSpeckTest {
  using Sample = typename Depth::Sample;
  static constexpr uint32_t kFull = Depth::k16Bit ? 32768 : 255;
  // A partly covered sample passes both tests: an 8-bit 128 can belong to a hole in one search and
  // to an island in another. 16-bit samples of 32768 and above are never holes.
  static bool Qualifies(Sample s) { return kHoles ? uint32_t(s) < kFull : s != 0; }
};

// Region merges go through a forwarding table: an absorbed region's index
// points at the one that took its rectangles, so the runs of the two rows
// keep their labels and are read through Find, at no cost per merge.
class TSpeckLabels {
 public:
  explicit TSpeckLabels(TSpeckRegions& regions) : fRegions(regions) {}

  // Follows the table to the region that now owns the label's rectangles; a region that was not
  // absorbed points at itself, which ends the loop.
  int32_t Find(int32_t label) {
    while (fForward[size_t(label)] != label) {
      // Halving the path keeps long chains of merges short.
      fForward[size_t(label)] = fForward[size_t(fForward[size_t(label)])];
      label = fForward[size_t(label)];
    }
    return label;
  }
  // The label is the index into both lists, so they must grow together and no region may be erased
  // while labels are in use.
  int32_t NewRegion(const VRect& run) {
    const int32_t label = int32_t(fRegions.size());
    fForward.push_back(label);
    fRegions.emplace_back(run);
    return label;
  }
  // The smaller list of rectangles moves into the larger, so a shape that
  // merges over and over (a staircase) costs no more than its runs.
  int32_t Merge(int32_t a, int32_t b) {
    if (fRegions[size_t(a)].Rects().size() < fRegions[size_t(b)].Rects().size()) std::swap(a, b);
    fRegions[size_t(a)].Append(fRegions[size_t(b)]);
    fForward[size_t(b)] = a;
    return a;
  }
  // Room for a whole row of new regions, taken before the row changes
  // anything, so a failed allocation leaves no half-made region.
  void Reserve(size_t more) {
    // Grown by doubling: a reserve of just the row's need every row would
    // move every region every row.
    auto grow = [more](auto& list) {
      // With 95 entries, a capacity of 100 and 10 more needed, this reserves 200 rather than 105.
      if (list.size() + more > list.capacity()) list.reserve(std::max(2 * list.capacity(), list.size() + more));
    };
    grow(fRegions);
    grow(fForward);
  }

 private:
  TSpeckRegions& fRegions;
  std::vector<int32_t> fForward;
};

// Splits one row into runs and gives each a region label by walking the previous row's runs
// alongside it. Both lists run left to right without overlaps, so the cursor only moves forward
// and a row costs one pass over each. The caller passes current in empty and has reserved room for
// the new regions.
template <class Depth, bool kHoles>
void ScanRow(const typename Depth::Sample* row, int32_t columnStep, int32_t v, const VRect& r,
             std::vector<TSpeckRun>& previous, std::vector<TSpeckRun>& current, TSpeckLabels& labels,
             TSpeckRegions& regions) {
  using Test = TSpeckTest<Depth, kHoles>;
  size_t cursor = 0;
  int32_t c = r.left;
  const typename Depth::Sample* p = row;
  auto at = [&](int32_t column) { return p[intptr_t(column - r.left) * columnStep]; };
  while (c < r.right) {
    if (!Test::Qualifies(at(c))) {
      while (c < r.right && !Test::Qualifies(at(c))) ++c;
      while (cursor < previous.size() && previous[cursor].rect.right <= c) ++cursor;
      continue;
    }
    const int32_t a = c;
    while (c < r.right && Test::Qualifies(at(c))) ++c;
    const int32_t e = c;
    const VRect run{v, a, v + 1, e};
    int32_t label;
    // Right edges are exclusive, so runs that touch only at a corner do not join: [3, 5) below [0,
    // 3) starts a new region.
    if (cursor == previous.size() || e <= previous[cursor].rect.left) {
      label = labels.NewRegion(run);
    } else {
      label = labels.Find(previous[cursor].region);
      regions[size_t(label)].Add(run);
      // Joins every further run above that this one reaches. With [0, 3) and [5, 8) above and [2,
      // 6) here, the label comes from the first, then 3 <= 6 moves the cursor on and 5 < 6 merges
      // the second. A run above that extends past e stays under the cursor, because the next run
      // in this row may touch it too.
      while (previous[cursor].rect.right <= e && cursor + 1 < previous.size()) {
        ++cursor;
        if (previous[cursor].rect.left < e) {
          const int32_t other = labels.Find(previous[cursor].region);
          if (other != label) label = labels.Merge(label, other);
        }
      }
    }
    // A later run in this row may still absorb this label, which is why the next row reads it
    // through Find.
    current.push_back(TSpeckRun{run, label});
  }
}

template <class Depth, bool kHoles>
void Find(TSpeckRegions& regions, IOfflineImage& image, int32_t sample, const VRect& rect) {
  using Sample = typename Depth::Sample;
  // The forwarding table starts empty, so the regions must as well, or labels would not match
  // their indexes.
  regions.clear();
  const XRect r = IntersectRects(rect, image);
  if (r.IsEmpty()) return;
  TProgressWindowScope bar;
  TProgress progress = StartProgress(kFindingSpecksProgressKind, 0, r.Height());
  int32_t stripHeight = image.TileSize().v / 2;
  if (stripHeight < 1) stripHeight = r.Height();

  TSpeckLabels labels(regions);
  std::vector<TSpeckRun> previous, current;
  // A row holds at most one run for every two columns.
  const size_t mostRuns = size_t(r.Width()) / 2 + 1;
  previous.reserve(mostRuns);
  current.reserve(mostRuns);

  IStripRectIterator strips(r, stripHeight);
  while (strips.Next()) {
    // The image may give fewer rows than asked (a host that reads in
    // smaller pieces): the rest of the strip is asked for again from there.
    for (int32_t y = strips.top; y < strips.bottom;) {
      const VRect want{y, strips.left, strips.bottom, strips.right};
      VRect got = want;
      VPixelLock lock{nullptr, 0, 0};
      try {
        if constexpr (Depth::k16Bit)
          image.Lock16(lock, got, true);
        else
          image.Lock8(lock, got, true);
      } catch (const std::bad_alloc&) {
        // Only a strip not yet begun is halved: rows already scanned stay.
        if (y != strips.top || !strips.Split()) throw;
        // The loop reads strips.bottom afresh, so the same row is asked for again with the shorter
        // strip.
        continue;
      }
      // Used only when an exception is leaving, so a failing unlock must not replace it. The
      // unlock names the rectangle asked for, not the one given.
      auto release = [&] {
        try {
          Depth::Unlock(image, want);
        } catch (...) {
        }
      };
      // Every column of the rows given, or nothing can be scanned.
      if (got.top != y || got.left != want.left || got.right != want.right || got.bottom <= y || !lock.data) {
        release();
        throw std::runtime_error("The mask's rows could not be read.");
      }
      try {
        for (int32_t v = y; v < got.bottom; ++v) {
          labels.Reserve(mostRuns);
          const VPixelLock row = Depth::At(lock, v - y, 0);
          ScanRow<Depth, kHoles>(static_cast<const Sample*>(row.data) + sample, lock.columnStep, v, r, previous,
                                 current, labels, regions);
          // The swap keeps both lists' reserved storage, and the previous row carries over between
          // pieces and strips, so regions join across those borders.
          previous.swap(current);
          current.clear();
        }
      } catch (...) {
        release();
        throw;
      }
      // Outside the try block, so a failure here goes to the caller without a second unlock.
      Depth::Unlock(image, want);
      y = got.bottom;
    }
    if (!PollProgress(progress, strips.bottom - r.top)) throw XCancel();
  }
  // Absorbed regions have handed their rectangles on and can go only now, since erasing one
  // earlier would shift the indexes the labels stand for.
  regions.erase(std::remove_if(regions.begin(), regions.end(), [](const TRectRegion& g) { return g.IsEmptied(); }),
                regions.end());
}

template <class Depth>
void FindOf(TSpeckRegions& regions, IOfflineImage& image, int32_t sample, const VRect& rect, TSpeckKind kind) {
  // Turns the kind into a template argument, so the test for each pixel carries no branch on it.
  if (kind == TSpeckKind::kHoles)
    Find<Depth, true>(regions, image, sample, rect);
  else
    Find<Depth, false>(regions, image, sample, rect);
}

// The tiles of the area that hold runs, each with its bucket, in tile order;
// progress grows by each visited tile's area.
template <class Visit>
void ForEachFilledTile(const TSpeckRegions& regions, const VRect& rect, const VPoint& tileSize, Visit visit) {
  XRect all;
  std::vector<TRectRegion> buckets;
  TRectRegion::SplitByTiles(regions, all, buckets, tileSize);
  const XRect area = IntersectRects(all, rect);
  if (area.IsEmpty()) return;
  // Multiplied in 64 bits: 50000 by 50000 is 2,500,000,000, above the 2,147,483,647 limit, so that
  // bar runs to 50000 rows.
  const int64_t total = int64_t(area.Width()) * area.Height();
  // Pixel counts past 32 bits are counted in rows of the area instead.
  const bool byRows = total > std::numeric_limits<int32_t>::max();
  TProgressWindowScope bar;
  TProgress progress =
      StartProgress(kRemovingSpecksProgressKind, 0, byRows ? area.Height() : int32_t(total));
  const int32_t tv = TileGridSize(tileSize.v), th = TileGridSize(tileSize.h);
  // Buckets are counted from the first tile of all, not of area. The right edge is exclusive,
  // hence the - 1: with th at 128, columns 100 to 256 touch 255 / 128 - 100 / 128 + 1 = 2 tiles.
  const int32_t columns = (all.right - 1) / th - all.left / th + 1;
  int64_t done = 0;
  ITileRectIterator tiles(area, tileSize);
  while (tiles.Next()) {
    const XRect tile = tiles;
    const TRectRegion& bucket =
        buckets[size_t((tile.top / tv - all.top / tv) * columns + tile.left / th - all.left / th)];
    if (bucket.Rects().empty()) continue;
    visit(tile, bucket, area);
    done += byRows ? 0 : int64_t(tile.Width()) * tile.Height();
    const int32_t value = byRows ? tile.bottom - area.top : int32_t(done);
    if (!PollProgress(progress, value)) throw XCancel();
  }
}

template <class Depth>
void Fill(TOpacityFillRecordOf<Depth>& record, const TSpeckRegions& regions, const VRect& rect,
          const VPoint& tileSize) {
  using Sample = typename Depth::Sample;
  auto& destination = *record.destination;
  auto& source = *record.source;
  const int32_t channels = destination.channelCount;
  const int32_t target = record.destinationChannel;
  const Sample fill = record.fillValue;
  ForEachFilledTile(regions, rect, tileSize, [&](const XRect& tile, const TRectRegion& bucket, const XRect& area) {
    // Taken before the try block, because nothing is held yet if it fails.
    record.destinationCursor = Depth::Lock(destination, tile, true);
    VRect sourceRect = tile;
    // Runs every step that is due and returns the first failure instead of throwing it, so the
    // error path can ignore it in favour of the exception already caught.
    auto release = [&]() {
      std::exception_ptr failure;
      auto attempt = [&](auto&& step) {
        try {
          step();
        } catch (...) {
          if (!failure) failure = std::current_exception();
        }
      };
      if (record.destinationCursor.data) {
        record.destinationCursor = VPixelLock{nullptr, 0, 0};
        // Released before the compaction, so no tile storage goes while locked.
        attempt([&] { Depth::Unlock(destination, tile); });
        attempt([&] { destination.Compact(tile); });
      }
      if (record.sourceCursor.data) {
        record.sourceCursor = VPixelLock{nullptr, 0, 0};
        attempt([&] { Depth::Unlock(source, sourceRect); });
      }
      return failure;
    };
    try {
      const VPixelLock d0 = record.destinationCursor;
      // The source may give fewer rows than asked: the rest of the tile is
      // asked for again from there.
      for (int32_t y = tile.top; y < tile.bottom;) {
        const VRect want{y, tile.left, tile.bottom, tile.right};
        VRect got = want;
        VPixelLock lock{nullptr, 0, 0};
        if constexpr (Depth::k16Bit)
          source.Lock16(lock, got, true);
        else
          source.Lock8(lock, got, true);
        // Stored before the check below, so that a piece refused there is still released.
        record.sourceCursor = lock;
        sourceRect = want;
        if (got.top != y || got.left != want.left || got.right != want.right || got.bottom <= y || !lock.data)
          throw std::runtime_error("The mask's rows could not be read.");
        for (const VRect& piece : bucket.Rects()) {
          XRect run = IntersectRects(piece, area);
          run.Intersect(got);
          for (int32_t v = run.top; v < run.bottom; ++v) {
            // The destination is locked for the whole tile but the source only from y. When a
            // second piece starts 64 rows into the tile, the tile's row 70 is row 6 of that source
            // lock.
            Sample* d = static_cast<Sample*>(Depth::At(d0, v - tile.top, run.left - tile.left).data);
            const Sample* s = static_cast<const Sample*>(Depth::At(lock, v - y, run.left - tile.left).data);
            for (int32_t h = run.left; h < run.right; ++h, d += d0.columnStep, s += lock.columnStep) {
              if (channels == 1) {
                // Fill 255 over a sample of 200 stores 55, and 200 XOR 55 gives 255 again.
                d[0] = Sample(fill ^ s[0]);
                continue;
              }
              // With several channels the destination's samples are taken as the new pixel, then
              // XORed with the source. The channels other than target must therefore hold their
              // wanted values beforehand, and the rectangles must not overlap, since a second XOR
              // would undo the first.
              d[target] = fill;
              for (int32_t c = 0; c < channels; ++c) d[c] = Sample(d[c] ^ s[c]);
            }
          }
        }
        // Cleared before the unlock, so release does not unlock this piece again if the unlock
        // throws.
        record.sourceCursor = VPixelLock{nullptr, 0, 0};
        Depth::Unlock(source, want);
        y = got.bottom;
      }
    } catch (...) {
      release();
      throw;
    }
    if (std::exception_ptr failure = release()) std::rethrow_exception(failure);
  });
}

template <class Depth>
void Restore(TRestoreFillContextOf<Depth>& record, const TSpeckRegions& regions, const VRect& rect,
             const VPoint& tileSize) {
  using Sample = typename Depth::Sample;
  const int32_t maskIndex = record.current->channelCount - 1;
  const int32_t first = record.firstColour;
  // The mask is the last sample and stays out of the colour range: with four samples in current, a
  // colourEnd of 4 is cut to 3.
  const int32_t end = std::min(record.colourEnd, maskIndex);
  const int32_t samples = record.destination->channelCount;
  const Sample full = record.fillValue;
  ForEachFilledTile(regions, rect, tileSize, [&](const XRect& tile, const TRectRegion& bucket, const XRect& area) {
    auto unlock = [&] {
      if constexpr (Depth::k16Bit)
        UnlockRestoreSTileRows(record, tile);
      else
        UnlockRestoreTileRows(record, tile);
    };
    if constexpr (Depth::k16Bit)
      LockRestoreSTileRows(record, tile);
    else
      LockRestoreTileRows(record, tile);
    try {
      // These locks cover the whole tile, so one set of offsets serves all three images and no
      // loop over pieces is needed.
      const VPixelLock o0 = record.destinationCursor, c0 = record.currentCursor, s0 = record.hostColourCursor;
      for (const VRect& piece : bucket.Rects()) {
        const XRect run = IntersectRects(piece, area);
        for (int32_t v = run.top; v < run.bottom; ++v) {
          const int32_t dv = v - tile.top, dh = run.left - tile.left;
          Sample* o = static_cast<Sample*>(Depth::At(o0, dv, dh).data);
          const Sample* c = static_cast<const Sample*>(Depth::At(c0, dv, dh).data);
          const Sample* s = static_cast<const Sample*>(Depth::At(s0, dv, dh).data);
          for (int32_t h = run.left; h < run.right;
               ++h, o += o0.columnStep, c += c0.columnStep, s += s0.columnStep) {
            // The new pixel is put together in the destination first and then turned into a
            // difference. Samples outside the colour range and the mask keep what the destination
            // held as their new value.
            for (int32_t ch = first; ch < end; ++ch) o[ch] = s[ch];
            o[maskIndex] = full;
            for (int32_t ch = 0; ch < samples; ++ch) o[ch] = Sample(o[ch] ^ c[ch]);
          }
        }
      }
    } catch (...) {
      try {
        unlock();
      } catch (...) {
      }
      throw;
    }
    // Outside the try block, so its failure reaches the caller and the locks are not released
    // twice.
    unlock();
  });
}

}  // namespace

void FindSpecks(TSpeckRegions& regions, IOfflineImage& image, int32_t sample, const VRect& rect, TSpeckKind kind) {
  FindOf<TDepthOps8>(regions, image, sample, rect, kind);
}
void FindSSpecks(TSpeckRegions& regions, IOfflineImage& image, int32_t sample, const VRect& rect, TSpeckKind kind) {
  FindOf<TDepthOps16>(regions, image, sample, rect, kind);
}

// Bounds that share an edge with rect are kept. Since the search clips to its own rectangle, a
// patch cut off there looks enclosed unless the search covered more than rect.
void KeepEnclosedSpecks(TSpeckRegions& regions, const VRect& rect) {
  regions.erase(std::remove_if(regions.begin(), regions.end(),
                               [&](const TRectRegion& g) {
                                 const XRect& b = g.Bounds();
                                 return !(b.top >= rect.top && b.left >= rect.left && b.bottom <= rect.bottom &&
                                          b.right <= rect.right);
                               }),
                regions.end());
}

// Measures the bounding box, not the pixel count: a solid s by s block stays, while a line one
// pixel wide and s + 1 long goes.
void KeepSmallSpecks(TSpeckRegions& regions, int32_t s) {
  regions.erase(std::remove_if(regions.begin(), regions.end(),
                               [&](const TRectRegion& g) { return g.Bounds().Width() > s || g.Bounds().Height() > s; }),
                regions.end());
}

void FillSpecks(TOpacityFillRecord& record, const TSpeckRegions& regions, const VRect& rect, const VPoint& tileSize) {
  Fill(record, regions, rect, tileSize);
}
void FillSpecks(TSOpacityFillRecord& record, const TSpeckRegions& regions, const VRect& rect,
                const VPoint& tileSize) {
  Fill(record, regions, rect, tileSize);
}
// The record's cursors serve as working space and are null again on return, also after a failure
// or a cancel.
void RestoreSpecks(TRestoreFillContext& record, const TSpeckRegions& regions, const VRect& rect,
                   const VPoint& tileSize) {
  Restore(record, regions, rect, tileSize);
}
void RestoreSpecks(TSRestoreFillContext& record, const TSpeckRegions& regions, const VRect& rect,
                   const VPoint& tileSize) {
  Restore(record, regions, rect, tileSize);
}
