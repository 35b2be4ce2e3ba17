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

  IStripRectIterator rows(grown, tile.v / 2 > 0 ? tile.v / 2 : grown.Height());
  ForEachStrip(rows, [&](const XRect& strip) {
    if (!Meets(strip, sourceBounds)) {
      progress.StripDone(strip);
      return;
    }
    typename Depth::Raster buffer(strip, 1);
    const VPixelLock& lock = buffer.Lock();
    ReadPadded<Depth>(strip, source, lock);
    for (int32_t row = 0; row < strip.Height(); ++row) {
      Sample* p = static_cast<Sample*>(Depth::At(lock, row, area.left - strip.left).data);
      if (whole > 0) {
        if (dist.erode)
          WindowFilter<Sample, true>(p - 1, 1, W + 2, p - 1 - whole, 1, p + W + 1, 1, whole);
        else
          WindowFilter<Sample, false>(p - 1, 1, W + 2, p - 1 - whole, 1, p + W + 1, 1, whole);
      }
      if (fraction > 0) {
        if (dist.erode)
          FractionStep<Sample, true>(p, 1, W, p[-1], p[W], fraction);
        else
          FractionStep<Sample, false>(p, 1, W, p[-1], p[W], fraction);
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
    typename Depth::Raster buffer(strip, 1);
    const VPixelLock& lock = buffer.Lock();
    ReadPadded<Depth>(strip, *result, lock);
    const int32_t step = lock.rowStep;
    const int32_t from = std::max(area.left, strip.left), to = std::min(area.right, strip.right);
    for (int32_t column = from; column < to; ++column) {
      Sample* p = static_cast<Sample*>(Depth::At(lock, area.top - strip.top, column - strip.left).data);
      if (whole > 0) {
        Sample* top = p - step;
        if (dist.erode)
          WindowFilter<Sample, true>(top, step, H + 2, top - intptr_t(whole) * step, step, p + intptr_t(H + 1) * step,
                                     step, whole);
        else
          WindowFilter<Sample, false>(top, step, H + 2, top - intptr_t(whole) * step, step,
                                      p + intptr_t(H + 1) * step, step, whole);
      }
      if (fraction > 0) {
        const Sample above = p[-step], below = p[intptr_t(H) * step];
        if (dist.erode)
          FractionStep<Sample, true>(p, step, H, above, below, fraction);
        else
          FractionStep<Sample, false>(p, step, H, above, below, fraction);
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
