#include "tools/BlurKernels.h"

#include "base/Exceptions.h"
#include "core/framework/Progress.h"
#include "core/host/PlugIn.h"
#include "core/image/AreaIterator.h"
#include "core/image/AreaTransfer.h"
#include "core/image/RasterBuffer.h"
#include "core/image/SimdLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <vector>

// Side tap k of row r is 0 where 256 x (Phi((k + 0.5) 10 / r) - Phi((k - 0.5)
// 10 / r)) rounds to 0, else that value's floor or ceiling; the side taps
// never increase, tap 12 is 0, and the centre is the remainder to 256, at
// least tap 1. Among those choices a row is the one with the least sum of
// squared errors over the centre and each side tap against the ideal
// values. Every side tap then lies within 0.73 of its ideal value.
const TBlurKernel BlurKernelRows[kBlurKernelRowCount] = {
    {{256, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // 0
    {{256, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // 1
    {{252, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // 2
    {{232, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // 3
    {{202, 27, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // 4
    {{174, 41, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // 5
    {{152, 50, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // 6
    {{134, 57, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // 7
    {{120, 60, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // 8
    {{108, 62, 11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // 9
    {{98, 62, 15, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // 10
    {{90, 61, 19, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // 11
    {{82, 60, 22, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // 12
    {{76, 58, 25, 6, 1, 0, 0, 0, 0, 0, 0, 0, 0}},  // 13
    {{72, 56, 27, 8, 1, 0, 0, 0, 0, 0, 0, 0, 0}},  // 14
    {{66, 54, 29, 10, 2, 0, 0, 0, 0, 0, 0, 0, 0}},  // 15
    {{62, 52, 30, 11, 3, 1, 0, 0, 0, 0, 0, 0, 0}},  // 16
    {{60, 50, 30, 13, 4, 1, 0, 0, 0, 0, 0, 0, 0}},  // 17
    {{56, 48, 31, 15, 5, 1, 0, 0, 0, 0, 0, 0, 0}},  // 18
    {{54, 46, 31, 16, 6, 2, 0, 0, 0, 0, 0, 0, 0}},  // 19
    {{50, 45, 31, 17, 7, 2, 1, 0, 0, 0, 0, 0, 0}},  // 20
    {{48, 43, 31, 18, 8, 3, 1, 0, 0, 0, 0, 0, 0}},  // 21
    {{46, 42, 31, 18, 9, 4, 1, 0, 0, 0, 0, 0, 0}},  // 22
    {{44, 40, 31, 19, 10, 4, 2, 0, 0, 0, 0, 0, 0}},  // 23
    {{42, 39, 30, 19, 11, 5, 2, 1, 0, 0, 0, 0, 0}},  // 24
    {{40, 38, 30, 20, 11, 6, 2, 1, 0, 0, 0, 0, 0}},  // 25
    {{40, 37, 29, 20, 12, 6, 3, 1, 0, 0, 0, 0, 0}},  // 26
    {{38, 35, 29, 21, 13, 7, 3, 1, 0, 0, 0, 0, 0}},  // 27
    {{36, 34, 28, 21, 13, 7, 4, 2, 1, 0, 0, 0, 0}},  // 28
    {{34, 33, 28, 21, 14, 8, 4, 2, 1, 0, 0, 0, 0}},  // 29
    {{34, 32, 27, 21, 14, 9, 5, 2, 1, 0, 0, 0, 0}},  // 30
    {{32, 31, 27, 21, 14, 9, 5, 3, 1, 1, 0, 0, 0}},  // 31
    {{32, 30, 26, 21, 15, 9, 6, 3, 1, 1, 0, 0, 0}},  // 32
    {{30, 29, 26, 21, 15, 10, 6, 3, 2, 1, 0, 0, 0}},  // 33
    {{30, 29, 25, 20, 15, 10, 7, 4, 2, 1, 0, 0, 0}},  // 34
    {{30, 28, 25, 20, 15, 11, 7, 4, 2, 1, 0, 0, 0}},  // 35
    {{28, 27, 24, 20, 15, 11, 7, 5, 3, 1, 1, 0, 0}},  // 36
    {{28, 27, 24, 20, 15, 11, 7, 5, 3, 1, 1, 0, 0}},  // 37
    {{26, 26, 23, 20, 16, 11, 8, 5, 3, 2, 1, 0, 0}},  // 38
    {{26, 25, 23, 20, 16, 12, 8, 5, 3, 2, 1, 0, 0}},  // 39
    {{26, 25, 23, 19, 15, 12, 8, 6, 3, 2, 1, 1, 0}},  // 40
};

int32_t BlurRowForRadius(double radius) {
  const double row = radius * 10;
  if (!(row > 0)) return 0;
  if (row >= 40) return 40;
  return ClampBlurRow(int64_t(row));
}

void BuildBlurLevels(TBlurLevels& table, double radius) {
  const double step = radius * 10 / 255;
  double s = 0;
  int32_t row = 0;
  for (int32_t level = 0; level < 256; ++level) {
    table[size_t(level)] = BlurKernelRows[ClampBlurRow(row)];
    s = s + step;
    if (!(s < 1)) {
      s = s - 1;
      row = ClampBlurRow(int64_t(row) + 1);
    }
  }
}

uint8_t BlurSum8(const uint8_t* p, intptr_t step, const TBlurKernel& kernel) {
  uint32_t acc = uint32_t(kernel[0]) * p[0];
  for (intptr_t k = 1; k < kBlurKernelTaps && kernel[size_t(k)] != 0; ++k)
    acc += uint32_t(kernel[size_t(k)]) * (uint32_t(p[-k * step]) + p[k * step]);
  return uint8_t((acc + 127) >> 8);
}

uint16_t BlurSum16(const uint16_t* p, intptr_t step, const TBlurKernel& kernel) {
  // Rounding to 8-bit precision would wear a deep mask down wherever a
  // stroke's box reaches, also where the brush never touched.
  if (kernel[1] == 0) return p[0];
  uint32_t acc = uint32_t(kernel[0]) * p[0] / 128;
  for (intptr_t k = 1; k < kBlurKernelTaps && kernel[size_t(k)] != 0; ++k)
    acc += uint32_t(kernel[size_t(k)]) * (uint32_t(p[-k * step]) + p[k * step]) / 128;
  return uint16_t(((acc + 127) >> 8) * 128);
}

namespace {

int32_t ClampedCount(int64_t count) {
  return count > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(count);
}

template <class Depth>
void ReadPadded(const VRect& rect, IOfflineImage& image, const VPixelLock& destination) {
  if constexpr (Depth::k16Bit)
    ReadPaddedArea16(rect, image, destination);
  else
    ReadPaddedArea8(rect, image, destination, kPadClampToEdge);
}

template <class Depth>
typename Depth::Sample* SampleAt(const VPixelLock& lock, int32_t dv, int32_t dh) {
  return static_cast<typename Depth::Sample*>(Depth::At(lock, dv, dh).data);
}

template <class Depth>
typename Depth::Sample Sum(const typename Depth::Sample* p, intptr_t step, const TBlurKernel& kernel) {
  if constexpr (Depth::k16Bit)
    return BlurSum16(p, step, kernel);
  else
    return BlurSum8(p, step, kernel);
}

#ifdef TESSARY_SIMD_LANES
// Blocks of 16 neighbouring 8-bit sums in 16-bit lanes: the taps add up to
// 256, so no partial sum passes 256 x 255 and the lanes hold it exactly.
// Each block keeps its sum in registers over every tap. Gives the samples
// done; the rest go through the scalar sums.
#define TESSARY_BLUR_BLOCKS8(L)                                                                   \
  using V = typename L::V;                                                                        \
  constexpr int32_t kBlock = L::kBytes;                                                           \
  const V zero = L::Zero(), round = L::Set16(127);                                                \
  V taps[kBlurKernelTaps];                                                                        \
  int32_t n = 1;                                                                                  \
  while (n < kBlurKernelTaps && kernel[size_t(n)] != 0) ++n;                                      \
  for (int32_t k = 0; k < n; ++k) taps[k] = L::Set16(kernel[size_t(k)]);                          \
  int32_t x = 0;                                                                                  \
  for (; x + kBlock <= count; x += kBlock) {                                                      \
    const V centre = L::Load(in + x);                                                             \
    V lo = L::MulLo16(L::Lo8(centre, zero), taps[0]), hi = L::MulLo16(L::Hi8(centre, zero), taps[0]); \
    for (int32_t k = 1; k < n; ++k) {                                                             \
      const V a = L::Load(in + x - k * step), b = L::Load(in + x + k * step);                     \
      lo = L::Add16(lo, L::MulLo16(L::Add16(L::Lo8(a, zero), L::Lo8(b, zero)), taps[k]));         \
      hi = L::Add16(hi, L::MulLo16(L::Add16(L::Hi8(a, zero), L::Hi8(b, zero)), taps[k]));         \
    }                                                                                             \
    lo = L::Shift8(L::Add16(lo, round));                                                          \
    hi = L::Shift8(L::Add16(hi, round));                                                          \
    L::Store(out + x, L::Pack16(lo, hi));                                                         \
  }                                                                                               \
  return x;

struct TBlurLanes128 : simd::TLanes128Base {
  TESSARY_LANES("sse2") V Shift8(V a) { return _mm_srli_epi16(a, 8); }
};
struct TBlurLanes256 : simd::TLanes256Base {
  TESSARY_LANES("avx2") V Shift8(V a) { return _mm256_srli_epi16(a, 8); }
};

int32_t BlurBlocksNarrow(const uint8_t* in, intptr_t step, int32_t count, const TBlurKernel& kernel, uint8_t* out) {
  TESSARY_BLUR_BLOCKS8(TBlurLanes128)
}
__attribute__((target("avx2"))) int32_t BlurBlocksWide(const uint8_t* in, intptr_t step, int32_t count,
                                                       const TBlurKernel& kernel, uint8_t* out) {
  TESSARY_BLUR_BLOCKS8(TBlurLanes256)
}

int32_t BlurBlocks(const uint8_t* in, intptr_t step, int32_t count, const TBlurKernel& kernel, uint8_t* out) {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide ? BlurBlocksWide(in, step, count, kernel, out) : BlurBlocksNarrow(in, step, count, kernel, out);
}
#else
int32_t BlurBlocks(const uint8_t*, intptr_t, int32_t, const TBlurKernel&, uint8_t*) { return 0; }
#endif

// The sums of BlurSum8 / BlurSum16 for `count` neighbouring samples under
// one kernel; `sums` holds count values. 8 bits: whole blocks in lanes where
// the output is contiguous, the rest tap by tap over the run.
void BlurRun(const uint8_t* in, intptr_t step, int32_t count, const TBlurKernel& kernel, uint32_t* sums,
             uint8_t* out, intptr_t outStep) {
  const int32_t done = outStep == 1 ? BlurBlocks(in, step, count, kernel, out) : 0;
  in += done;
  out += done * outStep;
  count -= done;
  if (count <= 0) return;
  const uint32_t c0 = kernel[0];
  for (int32_t x = 0; x < count; ++x) sums[x] = c0 * in[x];
  for (intptr_t k = 1; k < kBlurKernelTaps && kernel[size_t(k)] != 0; ++k) {
    const uint32_t c = kernel[size_t(k)];
    const uint8_t* a = in - k * step;
    const uint8_t* b = in + k * step;
    for (int32_t x = 0; x < count; ++x) sums[x] += c * (uint32_t(a[x]) + b[x]);
  }
  for (int32_t x = 0; x < count; ++x) out[x * outStep] = uint8_t((sums[x] + 127) >> 8);
}

void BlurRun(const uint16_t* in, intptr_t step, int32_t count, const TBlurKernel& kernel, uint32_t* sums,
             uint16_t* out, intptr_t outStep) {
  if (kernel[1] == 0) {
    for (int32_t x = 0; x < count; ++x) out[x * outStep] = in[x];
    return;
  }
  const uint32_t c0 = kernel[0];
  for (int32_t x = 0; x < count; ++x) sums[x] = c0 * in[x] / 128;
  for (intptr_t k = 1; k < kBlurKernelTaps && kernel[size_t(k)] != 0; ++k) {
    const uint32_t c = kernel[size_t(k)];
    const uint16_t* a = in - k * step;
    const uint16_t* b = in + k * step;
    for (int32_t x = 0; x < count; ++x) sums[x] += c * (uint32_t(a[x]) + b[x]) / 128;
  }
  for (int32_t x = 0; x < count; ++x) out[x * outStep] = uint16_t(((sums[x] + 127) >> 8) * 128);
}

// One kernel for every pixel.
class TOneKernel {
 public:
  static constexpr bool kOne = true;
  explicit TOneKernel(const TBlurKernel& kernel) : fKernel(kernel) {}
  void Begin(const XRect&) {}
  const TBlurKernel& At(int32_t, int32_t) const { return fKernel; }
  void End() {}

 private:
  const TBlurKernel& fKernel;
};

// The kernel of each pixel's mask level, the mask locked over the strip.
template <class Depth>
class TMaskKernels {
 public:
  static constexpr bool kOne = false;
  TMaskKernels(IOfflineImage& mask, const TBlurLevels& levels) : fMask(mask), fLevels(levels) {}
  void Begin(const XRect& strip) { fLock.emplace(fMask, strip, true); }
  const TBlurKernel& At(int32_t dv, int32_t dh) const {
    const uint32_t value = *SampleAt<Depth>(fLock->Lock(), dv, dh);
    if constexpr (Depth::k16Bit)
      return fLevels[value >> 7 > 255 ? 255 : value >> 7];
    else
      return fLevels[value];
  }
  void End() { fLock.reset(); }

 private:
  IOfflineImage& fMask;
  const TBlurLevels& fLevels;
  std::optional<TScopedPixelLock<Depth>> fLock;
};

struct TBlurProgress {
  TProgress record;
  int64_t done = 0;
  int32_t maximum;
  void Advance(const XRect& strip) {
    done += int64_t(strip.Width()) * strip.Height();
    if (!PollProgress(record, done > maximum ? maximum : int32_t(done))) throw XCancel();
  }
};

// One pass over the area in strips of `stripSize` rows (horizontal) or
// columns; `from` is read padded by 12 samples along the pass, clamped to
// its own bounds.
template <class Depth, class Kernels>
void BlurPass(IOfflineImage& from, IOfflineImage& result, const XRect& area, bool horizontal, int32_t stripSize,
              Kernels& kernels, TBlurProgress& progress) {
  using Sample = typename Depth::Sample;
  std::unique_ptr<IAreaIterator> strips;
  if (horizontal)
    strips = std::make_unique<IStripRectIterator>(area, stripSize);
  else
    strips = std::make_unique<IVerticalStripRectIterator>(area, stripSize);
  std::vector<uint32_t> sumStore;
  // One padded buffer for every strip: a fresh one each time cost its pages
  // again. The result is written a tile at a time, each tile locked in
  // place: a lock across tiles copies them in and out.
  std::unique_ptr<typename Depth::Raster> store;
  size_t capacity = 0;
  bool more = strips->Next();
  while (more) {
    const XRect strip = *strips;
    try {
      const XRect padded = horizontal
                               ? XRect(strip.top, strip.left - kBlurPadding, strip.bottom, strip.right + kBlurPadding)
                               : XRect(strip.top - kBlurPadding, strip.left, strip.bottom + kBlurPadding, strip.right);
      const intptr_t width = padded.Width();
      const size_t samples = size_t(width) * size_t(padded.Height());
      if (samples > capacity) {
        store.reset();
        capacity = 0;
        store = std::make_unique<typename Depth::Raster>(XRect(0, 0, padded.Height(), int32_t(width)), 1);
        capacity = samples;
      }
      Sample* const data = store->Data();
      if constexpr (Kernels::kOne) sumStore.resize(size_t(strip.Width()));
      uint32_t* sums = Kernels::kOne ? sumStore.data() : nullptr;
      ReadPadded<Depth>(padded, from, VPixelLock{data, 1, int32_t(width)});
      kernels.Begin(strip);
      const intptr_t step = horizontal ? 1 : width;
      const int32_t dv = horizontal ? 0 : kBlurPadding, dh = horizontal ? kBlurPadding : 0;
      ITileRectIterator pieces(strip, result.TileSize());
      while (pieces.Next()) {
        const XRect piece = pieces;
        const int32_t top = piece.top - strip.top, left = piece.left - strip.left;
        TScopedPixelLock<Depth> out(result, piece, true);
        const intptr_t column = out.Lock().columnStep;
        for (int32_t v = 0; v < piece.Height(); ++v) {
          const Sample* in = data + intptr_t(top + v + dv) * width + left + dh;
          Sample* to = SampleAt<Depth>(out.Lock(), v, 0);
          if constexpr (Kernels::kOne) {
            BlurRun(in, step, piece.Width(), kernels.At(top + v, left), sums, to, column);
          } else {
            for (int32_t h = 0; h < piece.Width(); ++h)
              to[h * column] = Sum<Depth>(in + h, step, kernels.At(top + v, left + h));
          }
        }
        out.Release();
      }
      kernels.End();
    } catch (const std::bad_alloc&) {
      kernels.End();
      if (!strips->Split()) throw;
      continue;
    } catch (...) {
      kernels.End();
      throw;
    }
    progress.Advance(strip);
    more = strips->Next();
  }
}

// Both passes of one kernel in bands of rows, without the first pass's
// image: each band's rows (and 12 more on either side, clamped into the
// area) are blurred along into a buffer of their own, which the pass down
// reads in place and writes into the result's tiles, each locked where it
// lies. The 24 rows that two bands share are carried over, not done again.
// The same sums as the two passes over the image one after the other.
template <class Depth>
void BlurInBands(IOfflineImage& source, IOfflineImage& result, const XRect& area, int32_t bandRows,
                 const TBlurKernel& kernel, TBlurProgress& progress) {
  using Sample = typename Depth::Sample;
  using Raster = typename Depth::Raster;
  const int32_t width = area.Width();
  const int32_t paddedWidth = width + 2 * kBlurPadding;
  IStripRectIterator bands(area, bandRows);
  std::unique_ptr<Raster> along, read;
  int32_t capacity = 0;     // rows the buffers hold
  int32_t carried = 0;      // rows of the previous band's buffer to keep (its last ones)
  int32_t carriedFrom = 0;  // the image row of the first of them
  int32_t carriedAt = 0;    // and its row in the buffer
  std::vector<uint32_t> sums(static_cast<size_t>(width));
  bool more = bands.Next();
  while (more) {
    const XRect band = bands;
    try {
      const int32_t first = band.top - kBlurPadding, rows = band.Height() + 2 * kBlurPadding;
      if (rows > capacity) {
        along.reset();
        read.reset();
        capacity = 0;
        carried = 0;
        along = std::make_unique<Raster>(XRect(0, 0, rows, width), 1);
        read = std::make_unique<Raster>(XRect(0, 0, rows, paddedWidth), 1);
        capacity = rows;
      }
      Sample* const rowsAlong = along->Data();
      auto rowAlong = [&](int32_t v) { return rowsAlong + intptr_t(v - first) * width; };
      // The shared rows move to the front; the rest are made.
      int32_t made = first;
      if (carried > 0 && carriedFrom + carried > first && carriedFrom <= first) {
        const int32_t keep = carriedFrom + carried - first;
        std::memmove(rowsAlong, rowsAlong + intptr_t(carriedAt + (first - carriedFrom)) * width,
                     size_t(keep) * size_t(width) * sizeof(Sample));
        made = first + keep;
      }
      carried = 0;
      const int32_t end = first + rows;
      const int32_t inTop = std::max(made, area.top), inBottom = std::min(end, area.bottom);
      if (inTop < inBottom) {
        const XRect padded(inTop, area.left - kBlurPadding, inBottom, area.right + kBlurPadding);
        Sample* const readRows = read->Data();
        ReadPadded<Depth>(padded, source, VPixelLock{readRows, 1, paddedWidth});
        for (int32_t v = inTop; v < inBottom; ++v)
          BlurRun(readRows + intptr_t(v - inTop) * paddedWidth + kBlurPadding, 1, width, kernel, sums.data(),
                  rowAlong(v), 1);
      }
      // Rows beyond the area repeat its first or last row, as the pass down
      // reads its first pass clamped to the area.
      for (int32_t v = made; v < end; ++v) {
        if (v >= area.top && v < area.bottom) continue;
        const int32_t from = v < area.top ? area.top : area.bottom - 1;
        std::memcpy(rowAlong(v), rowAlong(from), size_t(width) * sizeof(Sample));
      }
      ITileRectIterator pieces(band, result.TileSize());
      while (pieces.Next()) {
        const XRect piece = pieces;
        TScopedPixelLock<Depth> out(result, piece, true);
        const intptr_t column = out.Lock().columnStep;
        for (int32_t v = 0; v < piece.Height(); ++v)
          BlurRun(rowAlong(piece.top + v) + (piece.left - area.left), width, piece.Width(), kernel, sums.data(),
                  SampleAt<Depth>(out.Lock(), v, 0), column);
        out.Release();
      }
      carried = 2 * kBlurPadding;
      carriedFrom = end - carried;
      carriedAt = rows - carried;
    } catch (const std::bad_alloc&) {
      carried = 0;
      if (!bands.Split()) throw;
      continue;
    }
    progress.Advance(band);
    progress.Advance(band);
    more = bands.Next();
  }
}

template <class Depth, class Kernels>
std::unique_ptr<TBufferImageOf<Depth>> Blur(IOfflineImage& source, const XRect& area, const VPoint& strips,
                                            Kernels& kernels) {
  const VPoint tile = source.TileSize();
  auto result = std::make_unique<TBufferImageOf<Depth>>(1, 1, area, tile.v, tile.h);
  if (area.IsEmpty()) return result;
  TProgressWindowScope bar;
  const int32_t maximum = ClampedCount(2 * int64_t(area.Width()) * area.Height());
  TBlurProgress progress{StartProgress(kBlurringProgressKind, 0, maximum), 0, maximum};
  if constexpr (Kernels::kOne) {
    BlurInBands<Depth>(source, *result, area, strips.v / 2, kernels.At(0, 0), progress);
  } else {
    BlurPass<Depth>(source, *result, area, true, strips.v / 2, kernels, progress);
    BlurPass<Depth>(*result, *result, area, false, strips.h / 2, kernels, progress);
  }
  return result;
}

template <class Depth>
std::unique_ptr<TBufferImageOf<Depth>> BlurAreaOf(IOfflineImage& source, const VRect& area, double radius) {
  XRect a = IntersectRects(source, area);
  if (a.IsEmpty()) a = XRect(source.top, source.left, source.top, source.left);
  TOneKernel kernel(BlurKernelRows[BlurRowForRadius(radius)]);
  return Blur<Depth>(source, a, source.TileSize(), kernel);
}

template <class Depth>
std::unique_ptr<TBufferImageOf<Depth>> BlurByMaskOf(IOfflineImage& source, IOfflineImage& mask, double radius) {
  TBlurLevels levels;
  BuildBlurLevels(levels, radius);
  TMaskKernels<Depth> kernels(mask, levels);
  XRect a = mask;
  if (a.IsEmpty()) a = XRect(mask.top, mask.left, mask.top, mask.left);
  return Blur<Depth>(source, a, mask.TileSize(), kernels);
}

}  // namespace

std::unique_ptr<TBufferImage> BlurArea8(IOfflineImage& source, const VRect& area, double radius) {
  return BlurAreaOf<TDepthOps8>(source, area, radius);
}
std::unique_ptr<TSBufferImage> BlurArea16(IOfflineImage& source, const VRect& area, double radius) {
  return BlurAreaOf<TDepthOps16>(source, area, radius);
}
std::unique_ptr<TBufferImage> BlurImage8(IOfflineImage& source, double radius) {
  return BlurArea8(source, FilterRect, radius);
}
std::unique_ptr<TSBufferImage> BlurImage16(IOfflineImage& source, double radius) {
  return BlurArea16(source, FilterRect, radius);
}
std::unique_ptr<TBufferImage> BlurImageByMask8(IOfflineImage& source, IOfflineImage& mask, double radius) {
  return BlurByMaskOf<TDepthOps8>(source, mask, radius);
}
std::unique_ptr<TSBufferImage> BlurImageByMask16(IOfflineImage& source, IOfflineImage& mask, double radius) {
  return BlurByMaskOf<TDepthOps16>(source, mask, radius);
}
