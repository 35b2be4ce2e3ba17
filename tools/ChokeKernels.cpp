#include "tools/ChokeKernels.h"

#include "base/Exceptions.h"
#include "core/framework/Progress.h"
#include "core/host/PlugIn.h"
#include "core/image/AreaIterator.h"
#include "core/image/AreaTransfer.h"
#include "core/image/DepthOps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace {

template <class Sample>
constexpr Sample kFullSample = sizeof(Sample) == 2 ? Sample(32768) : Sample(255);

// The running extreme over a ring of the window's samples: the extreme is
// kept with the steps it stays in the window, and only when it has left and
// no new one came in is the ring scanned, which finds the newest extreme
// and its remaining life.
template <class Sample, bool kMin>
void WindowFilter(Sample* dst, int32_t dstStep, int32_t n, const Sample* before, int32_t beforeStep,
                  const Sample* after, int32_t afterStep, int32_t r) {
  if (n <= 0 || r <= 0) return;
  const int32_t size = 2 * r + 1;
  std::vector<Sample> ring(size_t(size), Sample(0));
  auto better = [](Sample a, Sample b) { return kMin ? a <= b : a >= b; };
  int32_t write = 0;
  for (int32_t i = 0; i < r; ++i) ring[size_t(write++)] = before[intptr_t(i) * beforeStep];
  const Sample* readRun = dst;
  int32_t readInRun = 0;
  for (int32_t i = 0; i < r && readInRun < n; ++i) ring[size_t(write++)] = readRun[intptr_t(readInRun++) * dstStep];
  int32_t readAfter = 0;
  // A run shorter than the radius reads on into the samples after.
  while (write < 2 * r) ring[size_t(write++)] = after[intptr_t(readAfter++) * afterStep];
  Sample m = kMin ? Sample(0) : kFullSample<Sample>;
  int32_t life = 0;
  for (int32_t k = 0; k < n; ++k) {
    const Sample v = readInRun < n ? readRun[intptr_t(readInRun++) * dstStep] : after[intptr_t(readAfter++) * afterStep];
    ring[size_t(write)] = v;
    const int32_t newest = write;
    write = write + 1 == size ? 0 : write + 1;
    if (better(v, m)) {
      m = v;
      life = 2 * r;
    } else if (life > 0) {
      --life;
    } else {
      // From the newest slot back, the first of the extreme lives longest.
      int32_t slot = newest, age = 0, bestAge = 0;
      m = ring[size_t(slot)];
      for (age = 1; age < size; ++age) {
        slot = slot == 0 ? size - 1 : slot - 1;
        const Sample s = ring[size_t(slot)];
        if (kMin ? s < m : s > m) {
          m = s;
          bestAge = age;
        }
      }
      life = 2 * r - bestAge;
    }
    dst[intptr_t(k) * dstStep] = m;
  }
}

// The image passes find the same extremes by doubling: windows of 2, 4, 8
// ... samples, each from two of the one before, and the window of 2r + 1
// from two overlapping ones of the largest power of two it holds. Every
// step is one plain loop over independent samples, which the compiler
// runs in vector lanes, and its cost does not depend on the picture.
template <class Sample, bool kMin>
inline Sample Extreme(Sample a, Sample b) {
  if constexpr (kMin)
    return b < a ? b : a;
  else
    return b > a ? b : a;
}

template <class Sample, bool kMin>
void ExtremeOfPairs(Sample* __restrict out, const Sample* __restrict a, const Sample* __restrict b, int32_t n) {
  for (int32_t i = 0; i < n; ++i) out[i] = Extreme<Sample, kMin>(a[i], b[i]);
}

// The largest power of two within a window of 2r + 1 (r >= 1).
inline int32_t DoublingSpan(int32_t r) {
  int32_t span = 2;
  while (span * 2 <= 2 * r + 1) span *= 2;
  return span;
}

// Scratch of one pass, grown as needed and kept for the strips after.
template <class Sample>
struct TDoublingScratch {
  std::vector<Sample> first, second, hold;
  void Reserve(size_t n) {
    if (first.size() < n) {
      first.resize(n);
      second.resize(n);
      hold.resize(n);
    }
  }
};

// In place over the len samples of a row: sample r + i becomes the
// extreme of samples i .. i + 2r, for i < len - 2r; the r at each end stay.
template <class Sample, bool kMin>
void RowWindowByDoubling(Sample* row, int32_t len, int32_t r, TDoublingScratch<Sample>& scratch) {
  const int32_t n = len - 2 * r;
  if (r <= 0 || n <= 0) return;
  scratch.Reserve(size_t(len));
  Sample* a = scratch.first.data();
  Sample* b = scratch.second.data();
  ExtremeOfPairs<Sample, kMin>(a, row, row + 1, len - 1);
  const int32_t span = DoublingSpan(r);
  for (int32_t s = 2; s < span; s *= 2) {
    ExtremeOfPairs<Sample, kMin>(b, a, a + s, len - 2 * s + 1);
    std::swap(a, b);
  }
  ExtremeOfPairs<Sample, kMin>(row + r, a, a + (2 * r + 1 - span), n);
}

// The same down the columns of a strip, a row of `width` samples at a time:
// rows are `step` samples apart, and row r + i becomes the extreme of rows
// i .. i + 2r for i < len - 2r. Rows go in blocks; the last r rows a block
// gives are also rows the next block reads, so they wait in `hold` until it
// has read them.
template <class Sample, bool kMin>
void ColumnWindowByDoubling(Sample* top, intptr_t step, int32_t len, int32_t width, int32_t r,
                            TDoublingScratch<Sample>& scratch) {
  const int32_t n = len - 2 * r;
  if (r <= 0 || n <= 0 || width <= 0) return;
  // A block at least as tall as the radius: the rows a block writes back
  // then lie above every row the blocks after it read.
  const int32_t block = std::max<int32_t>(128, r);
  const int32_t span = DoublingSpan(r);
  const int32_t most = std::min(block, n);
  scratch.Reserve(size_t(most + 2 * r) * size_t(width));
  Sample* a0 = scratch.first.data();
  Sample* b0 = scratch.second.data();
  Sample* hold = scratch.hold.data();
  const size_t w = size_t(width);
  int32_t heldFirst = 0, heldRows = 0;  // rows of the strip waiting in hold
  auto writeHeld = [&] {
    for (int32_t i = 0; i < heldRows; ++i)
      std::copy(hold + size_t(i) * w, hold + size_t(i + 1) * w, top + intptr_t(heldFirst + i) * step);
    heldRows = 0;
  };
  for (int32_t first = 0; first < n; first += block) {
    const int32_t rows = std::min(block, n - first);
    const int32_t in = rows + 2 * r;
    Sample* a = a0;
    Sample* b = b0;
    for (int32_t i = 0; i + 1 < in; ++i)
      ExtremeOfPairs<Sample, kMin>(a + size_t(i) * w, top + intptr_t(first + i) * step,
                                   top + intptr_t(first + i + 1) * step, width);
    // This block has read its rows: what the one before held may go back.
    writeHeld();
    for (int32_t s = 2; s < span; s *= 2) {
      ExtremeOfPairs<Sample, kMin>(b, a, a + size_t(s) * w, (in - 2 * s + 1) * width);
      std::swap(a, b);
    }
    const Sample* far = a + size_t(2 * r + 1 - span) * w;
    const bool last = first + rows >= n;
    const int32_t direct = last ? rows : std::max(0, rows - r);
    for (int32_t i = 0; i < direct; ++i)
      ExtremeOfPairs<Sample, kMin>(top + intptr_t(first + r + i) * step, a + size_t(i) * w, far + size_t(i) * w,
                                   width);
    if (direct < rows) {
      ExtremeOfPairs<Sample, kMin>(hold, a + size_t(direct) * w, far + size_t(direct) * w, (rows - direct) * width);
      heldFirst = first + r + direct;
      heldRows = rows - direct;
    }
  }
  writeHeld();
}

// The fraction steps over whole rows at once: each sample against its two
// neighbours as they were, from a copy of the samples before the step.
template <class Sample, bool kErode>
inline Sample FractionOf(Sample left, Sample was, Sample right, uint32_t f) {
  if constexpr (kErode) {
    const Sample low = left < right ? left : right;
    return was > low ? Sample(was - ((uint32_t(was - low) * f) >> 8)) : was;
  } else {
    const Sample high = left > right ? left : right;
    return high > was ? Sample(was + ((uint32_t(high - was) * f) >> 8)) : was;
  }
}

template <class Sample, bool kErode>
void FractionOfRows(Sample* __restrict out, const Sample* __restrict left, const Sample* __restrict was,
                    const Sample* __restrict right, int32_t n, uint32_t f) {
  for (int32_t i = 0; i < n; ++i) out[i] = FractionOf<Sample, kErode>(left[i], was[i], right[i], f);
}

// A row's n samples from `run`, their neighbours beyond the ends being
// run[-1] and run[n], which stay.
template <class Sample, bool kErode>
void RowFraction(Sample* run, int32_t n, int32_t f, TDoublingScratch<Sample>& scratch) {
  if (n <= 0 || f <= 0) return;
  scratch.Reserve(size_t(n) + 2);
  Sample* old = scratch.first.data();
  std::copy(run - 1, run + n + 1, old);
  FractionOfRows<Sample, kErode>(run, old, old + 1, old + 2, n, uint32_t(f));
}

// Rows 0 .. n - 1 of `width` samples from `run`, rows `step` apart; the rows
// just above and below are the neighbours beyond the ends and stay.
template <class Sample, bool kErode>
void ColumnFraction(Sample* run, intptr_t step, int32_t n, int32_t width, int32_t f,
                    TDoublingScratch<Sample>& scratch) {
  if (n <= 0 || f <= 0 || width <= 0) return;
  scratch.Reserve(size_t(width));
  Sample* previous = scratch.first.data();
  Sample* current = scratch.second.data();
  std::copy(run - step, run - step + width, previous);
  for (int32_t i = 0; i < n; ++i) {
    Sample* row = run + intptr_t(i) * step;
    std::copy(row, row + width, current);
    FractionOfRows<Sample, kErode>(row, previous, current, row + step, width, uint32_t(f));
    std::swap(previous, current);
  }
}

template <class Sample, bool kErode>
void FractionStep(Sample* run, int32_t step, int32_t n, Sample before, Sample after, int32_t f) {
  if (n <= 0 || f <= 0) return;
  Sample left = before;
  for (int32_t i = 0; i < n; ++i) {
    Sample& s = run[intptr_t(i) * step];
    const Sample right = i + 1 < n ? run[intptr_t(i + 1) * step] : after;
    const Sample was = s;
    if (kErode) {
      const Sample low = std::min(left, right);
      if (was > low) s = Sample(was - ((uint32_t(was - low) * uint32_t(f)) >> 8));
    } else {
      const Sample high = std::max(left, right);
      if (high > was) s = Sample(was + ((uint32_t(high - was) * uint32_t(f)) >> 8));
    }
    left = was;
  }
}

template <class Depth>
void ReadPadded(const XRect& rect, IOfflineImage& image, const VPixelLock& lock) {
  if constexpr (Depth::k16Bit)
    ReadPaddedArea16(rect, image, lock);
  else
    ReadPaddedArea8(rect, image, lock, kPadClampToEdge);
}

template <class Depth>
void WriteClipped(const XRect& rect, IOfflineImage& image, const VPixelLock& lock) {
  if constexpr (Depth::k16Bit)
    WriteClippedArea16(rect, image, lock);
  else
    WriteClippedArea8(rect, image, lock);
}

bool Meets(const XRect& a, const XRect& b) { return !IntersectRects(a, b).IsEmpty(); }

int64_t AreaOf(const XRect& r) { return r.IsEmpty() ? 0 : int64_t(r.Width()) * r.Height(); }

int32_t Clamped(int64_t n) {
  return n > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(n);
}

class TChokeProgress {
 public:
  explicit TChokeProgress(const XRect& grown)
      : fTotal(2 * AreaOf(grown)), fRecord(StartProgress(kChokingProgressKind, 0, Clamped(fTotal))) {}
  void StripDone(const XRect& strip) {
    fDone += AreaOf(strip);
    // The maximum scaled into 32 bits the way the bar was started.
    if (!PollProgress(fRecord, Clamped(std::min(fDone, fTotal)))) throw XCancel();
  }

 private:
  TProgressWindowScope fBar;
  int64_t fTotal;
  TProgress fRecord;
  int64_t fDone = 0;
};

// Each strip of the iterator, halved and redone after std::bad_alloc.
template <class Strips, class Work>
void ForEachStrip(Strips& strips, Work work) {
  while (strips.Next()) {
    for (;;) {
      try {
        work(XRect(strips));
        break;
      } catch (const std::bad_alloc&) {
        if (!strips.Split()) throw;
      }
    }
  }
}

// One strip's samples, its storage kept from strip to strip so that the
// passes do not take fresh memory from the system for every strip.
template <class Sample>
class TStripStore {
 public:
  // std::bad_alloc when a strip of that size cannot be had.
  VPixelLock Lock(const XRect& strip) {
    const uint64_t width = uint64_t(std::max(0, strip.Width()));
    const uint64_t samples = width * uint64_t(std::max(0, strip.Height()));
    if (width > uint64_t(std::numeric_limits<int32_t>::max()) ||
        samples > std::numeric_limits<uint32_t>::max() || samples > fSamples.max_size())
      throw std::bad_alloc();
    if (fSamples.size() < samples) {
      fSamples.clear();
      fSamples.shrink_to_fit();
      fSamples.resize(size_t(samples));
    }
    return VPixelLock{fSamples.data(), 1, int32_t(width)};
  }

 private:
  std::vector<Sample> fSamples;
};

template <class Depth>
std::unique_ptr<TBufferImageOf<Depth>> Choke(const VRect& areaIn, IOfflineImage& source, double d) {
  using Sample = typename Depth::Sample;
  const TChokeDistance dist = ChokeDistanceOf(d);
  const XRect area(areaIn);
  const int32_t whole = dist.whole, fraction = dist.fraction, grow = whole + 1;
  const XRect grown(VRect{area.top - grow, area.left - grow, area.bottom + grow, area.right + grow});
  const XRect bounds = IntersectRects(grown, XRect(FilterRect));
  const VPoint tile = source.TileSize();
  auto result = std::make_unique<TBufferImageOf<Depth>>(1, 1, bounds.IsEmpty() ? VRect{0, 0, 0, 0} : VRect(bounds),
                                                       tile.v, tile.h);
  if (area.IsEmpty() || bounds.IsEmpty()) return result;
  const int32_t W = area.Width(), H = area.Height();
  TChokeProgress progress(grown);
  const XRect sourceBounds = source;
  TDoublingScratch<Sample> scratch;
  TStripStore<Sample> store;

  // Where the source covers all of the result, each column strip does both
  // passes on one read of the source: the rows in the result's bounds get
  // the row pass over the strip's columns (reading as far either side as
  // the windows reach), the rows beyond repeat the nearest of them as the
  // result's own edge would, and the strip is written once.
  if (sourceBounds.top <= bounds.top && sourceBounds.left <= bounds.left && sourceBounds.bottom >= bounds.bottom &&
      sourceBounds.right >= bounds.right) {
    IVerticalStripRectIterator strips(grown, tile.h / 2 > 0 ? tile.h / 2 : grown.Width());
    ForEachStrip(strips, [&](const XRect& strip) {
      if (!Meets(strip, bounds)) {
        progress.StripDone(strip);
        progress.StripDone(strip);
        return;
      }
      const XRect read(VRect{strip.top, std::max(grown.left, strip.left - grow), strip.bottom,
                             std::min(grown.right, strip.right + grow)});
      const VPixelLock lock = store.Lock(read);
      ReadPadded<Depth>(read, source, lock);
      const int32_t step = lock.rowStep;
      // The row windows the strip's own columns and their fraction steps use.
      const int32_t x0 = std::max(area.left - 1, strip.left - 1), x1 = std::min(area.right + 1, strip.right + 1);
      const int32_t from = std::max(area.left, strip.left), to = std::min(area.right, strip.right);
      const int32_t firstRow = std::max(bounds.top, read.top), endRow = std::min(bounds.bottom, read.bottom);
      for (int32_t v = firstRow; v < endRow; ++v) {
        Sample* row = static_cast<Sample*>(Depth::At(lock, v - read.top, 0).data);
        if (whole > 0 && x0 < x1) {
          if (dist.erode)
            RowWindowByDoubling<Sample, true>(row + (x0 - whole - read.left), x1 - x0 + 2 * whole, whole, scratch);
          else
            RowWindowByDoubling<Sample, false>(row + (x0 - whole - read.left), x1 - x0 + 2 * whole, whole, scratch);
        }
        if (fraction > 0 && from < to) {
          if (dist.erode)
            RowFraction<Sample, true>(row + (from - read.left), to - from, fraction, scratch);
          else
            RowFraction<Sample, false>(row + (from - read.left), to - from, fraction, scratch);
        }
      }
      const size_t width = size_t(read.Width());
      const Sample* topRow = static_cast<Sample*>(Depth::At(lock, firstRow - read.top, 0).data);
      const Sample* bottomRow = static_cast<Sample*>(Depth::At(lock, endRow - 1 - read.top, 0).data);
      for (int32_t v = read.top; v < firstRow; ++v)
        std::copy(topRow, topRow + width, static_cast<Sample*>(Depth::At(lock, v - read.top, 0).data));
      for (int32_t v = endRow; v < read.bottom; ++v)
        std::copy(bottomRow, bottomRow + width, static_cast<Sample*>(Depth::At(lock, v - read.top, 0).data));
      if (from < to) {
        Sample* p = static_cast<Sample*>(Depth::At(lock, area.top - read.top, from - read.left).data);
        const int32_t columns = to - from;
        if (whole > 0) {
          Sample* top = p - intptr_t(whole + 1) * step;
          if (dist.erode)
            ColumnWindowByDoubling<Sample, true>(top, step, H + 2 + 2 * whole, columns, whole, scratch);
          else
            ColumnWindowByDoubling<Sample, false>(top, step, H + 2 + 2 * whole, columns, whole, scratch);
        }
        if (fraction > 0) {
          if (dist.erode)
            ColumnFraction<Sample, true>(p, step, H, columns, fraction, scratch);
          else
            ColumnFraction<Sample, false>(p, step, H, columns, fraction, scratch);
        }
      }
      WriteClipped<Depth>(strip, *result, Depth::At(lock, strip.top - read.top, strip.left - read.left));
      progress.StripDone(strip);
      progress.StripDone(strip);
    });
    return result;
  }

  // Otherwise the rows pass over the whole area first, into the result,
  // and the columns pass reads it back.
  IStripRectIterator rows(grown, tile.v / 2 > 0 ? tile.v / 2 : grown.Height());
  ForEachStrip(rows, [&](const XRect& strip) {
    if (!Meets(strip, sourceBounds)) {
      progress.StripDone(strip);
      return;
    }
    const VPixelLock lock = store.Lock(strip);
    ReadPadded<Depth>(strip, source, lock);
    for (int32_t row = 0; row < strip.Height(); ++row) {
      Sample* p = static_cast<Sample*>(Depth::At(lock, row, area.left - strip.left).data);
      // Samples area.left - 1 .. area.right of the row, from the window
      // around each, which reaches whole samples further either way.
      if (whole > 0) {
        if (dist.erode)
          RowWindowByDoubling<Sample, true>(p - 1 - whole, W + 2 + 2 * whole, whole, scratch);
        else
          RowWindowByDoubling<Sample, false>(p - 1 - whole, W + 2 + 2 * whole, whole, scratch);
      }
      if (fraction > 0) {
        if (dist.erode)
          RowFraction<Sample, true>(p, W, fraction, scratch);
        else
          RowFraction<Sample, false>(p, W, fraction, scratch);
      }
    }
    WriteClipped<Depth>(strip, *result, lock);
    progress.StripDone(strip);
  });

  IVerticalStripRectIterator columns(grown, tile.h / 2 > 0 ? tile.h / 2 : grown.Width());
  ForEachStrip(columns, [&](const XRect& strip) {
    if (!Meets(strip, bounds)) {
      progress.StripDone(strip);
      return;
    }
    const VPixelLock lock = store.Lock(strip);
    ReadPadded<Depth>(strip, *result, lock);
    const int32_t step = lock.rowStep;
    const int32_t from = std::max(area.left, strip.left), to = std::min(area.right, strip.right);
    if (from < to) {
      // Rows area.top - 1 .. area.bottom of the columns in the area, all
      // columns of the strip at once.
      Sample* p = static_cast<Sample*>(Depth::At(lock, area.top - strip.top, from - strip.left).data);
      const int32_t width = to - from;
      if (whole > 0) {
        Sample* top = p - intptr_t(whole + 1) * step;
        if (dist.erode)
          ColumnWindowByDoubling<Sample, true>(top, step, H + 2 + 2 * whole, width, whole, scratch);
        else
          ColumnWindowByDoubling<Sample, false>(top, step, H + 2 + 2 * whole, width, whole, scratch);
      }
      if (fraction > 0) {
        if (dist.erode)
          ColumnFraction<Sample, true>(p, step, H, width, fraction, scratch);
        else
          ColumnFraction<Sample, false>(p, step, H, width, fraction, scratch);
      }
    }
    WriteClipped<Depth>(strip, *result, lock);
    progress.StripDone(strip);
  });
  return result;
}

}  // namespace

TChokeDistance ChokeDistanceOf(double d) {
  constexpr double kMost = double(int64_t(1) << 28);  // 2^20 pixels in 1/256
  double scaled = std::fabs(d) * 256.0 + 0.5;
  if (!(scaled < kMost)) scaled = kMost;  // NaN too
  const int32_t D = int32_t(scaled);
  return TChokeDistance{!(d < 0), D >> 8, D & 255};
}

void MinFilterRow(uint8_t* d, int32_t n, const uint8_t* b, const uint8_t* a, int32_t r) {
  WindowFilter<uint8_t, true>(d, 1, n, b, 1, a, 1, r);
}
void MaxFilterRow(uint8_t* d, int32_t n, const uint8_t* b, const uint8_t* a, int32_t r) {
  WindowFilter<uint8_t, false>(d, 1, n, b, 1, a, 1, r);
}
void MinFilterRow(uint16_t* d, int32_t n, const uint16_t* b, const uint16_t* a, int32_t r) {
  WindowFilter<uint16_t, true>(d, 1, n, b, 1, a, 1, r);
}
void MaxFilterRow(uint16_t* d, int32_t n, const uint16_t* b, const uint16_t* a, int32_t r) {
  WindowFilter<uint16_t, false>(d, 1, n, b, 1, a, 1, r);
}
void MinFilterColumn(uint8_t* d, int32_t ds, int32_t n, const uint8_t* b, int32_t bs, const uint8_t* a, int32_t as,
                     int32_t r) {
  WindowFilter<uint8_t, true>(d, ds, n, b, bs, a, as, r);
}
void MaxFilterColumn(uint8_t* d, int32_t ds, int32_t n, const uint8_t* b, int32_t bs, const uint8_t* a, int32_t as,
                     int32_t r) {
  WindowFilter<uint8_t, false>(d, ds, n, b, bs, a, as, r);
}
void MinFilterColumn(uint16_t* d, int32_t ds, int32_t n, const uint16_t* b, int32_t bs, const uint16_t* a,
                     int32_t as, int32_t r) {
  WindowFilter<uint16_t, true>(d, ds, n, b, bs, a, as, r);
}
void MaxFilterColumn(uint16_t* d, int32_t ds, int32_t n, const uint16_t* b, int32_t bs, const uint16_t* a,
                     int32_t as, int32_t r) {
  WindowFilter<uint16_t, false>(d, ds, n, b, bs, a, as, r);
}

void ErodeFractionRow(uint8_t* s, int32_t n, uint8_t b, uint8_t a, int32_t f) {
  FractionStep<uint8_t, true>(s, 1, n, b, a, f);
}
void DilateFractionRow(uint8_t* s, int32_t n, uint8_t b, uint8_t a, int32_t f) {
  FractionStep<uint8_t, false>(s, 1, n, b, a, f);
}
void ErodeFractionRow(uint16_t* s, int32_t n, uint16_t b, uint16_t a, int32_t f) {
  FractionStep<uint16_t, true>(s, 1, n, b, a, f);
}
void DilateFractionRow(uint16_t* s, int32_t n, uint16_t b, uint16_t a, int32_t f) {
  FractionStep<uint16_t, false>(s, 1, n, b, a, f);
}
void ErodeFractionColumn(uint8_t* s, int32_t step, int32_t n, uint8_t b, uint8_t a, int32_t f) {
  FractionStep<uint8_t, true>(s, step, n, b, a, f);
}
void DilateFractionColumn(uint8_t* s, int32_t step, int32_t n, uint8_t b, uint8_t a, int32_t f) {
  FractionStep<uint8_t, false>(s, step, n, b, a, f);
}
void ErodeFractionColumn(uint16_t* s, int32_t step, int32_t n, uint16_t b, uint16_t a, int32_t f) {
  FractionStep<uint16_t, true>(s, step, n, b, a, f);
}
void DilateFractionColumn(uint16_t* s, int32_t step, int32_t n, uint16_t b, uint16_t a, int32_t f) {
  FractionStep<uint16_t, false>(s, step, n, b, a, f);
}

std::unique_ptr<TBufferImage> ChokeImage8(const VRect& area, IOfflineImage& source, double d) {
  return Choke<TDepthOps8>(area, source, d);
}
std::unique_ptr<TSBufferImage> ChokeImage16(const VRect& area, IOfflineImage& source, double d) {
  return Choke<TDepthOps16>(area, source, d);
}
