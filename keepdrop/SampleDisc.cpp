#include "keepdrop/SampleDisc.h"

#include "core/framework/MagnifiedView.h"
#include "core/framework/Tool.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostImages.h"
#include "core/host/PlugIn.h"
#include "core/image/OfflineImage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A rectangle side as an int32, clamped: a pointer far off a tiny zoom must
// not overflow the conversion.
int32_t Side(double x) {
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  return int32_t(x < lo ? lo : x > hi ? hi : x);
}

// The disc's pixels into an empty colour. The sums, ranges and count are
// gathered first and the means taken once: adding pixel by pixel divides
// for every channel of every pixel, and a pen's disc holds millions of them
// at a small zoom. The result is the same as adding each pixel in turn.
constexpr int32_t kDiscBandRows = 32;

// N channels of `count` pixels `step` samples apart into the sums and ranges.
template <int N, class Sample>
void AddRun(const Sample* pixel, intptr_t step, int64_t count, uint64_t* sums, int32_t* low, int32_t* high) {
  uint32_t rowSums[N] = {};
  int32_t lo[N], hi[N];
  for (int c = 0; c < N; ++c) lo[c] = low[c], hi[c] = high[c];
  for (int64_t x = 0; x < count; ++x, pixel += step)
    for (int c = 0; c < N; ++c) {
      const int32_t value = pixel[c];
      rowSums[c] += uint32_t(value);
      lo[c] = value < lo[c] ? value : lo[c];
      hi[c] = value > hi[c] ? value : hi[c];
    }
  for (int c = 0; c < N; ++c) sums[c] += rowSums[c], low[c] = lo[c], high[c] = hi[c];
}

template <class Sample, class Depth>
void AddDiscPixels(TKeepDropColour& result, IOfflineImage& image, const XRect& rect, int32_t v,
                   int32_t h, int64_t limit) {
  constexpr int kChannels = TKeepDropColour::kChannels;
  const int32_t channels = DocumentChannelCount < kChannels ? DocumentChannelCount : kChannels;
  uint32_t count = 0;
  uint64_t sums[kChannels] = {};
  int32_t low[kChannels], high[kChannels];
  for (int c = 0; c < kChannels; ++c) low[c] = 65536, high[c] = 0;
  // In bands of rows: each band's pixels are still in the cache when they
  // are added, where one lock of a large disc would go through memory twice.
  for (int32_t top = rect.top; top < rect.bottom; top += kDiscBandRows) {
    const XRect band(top, rect.left, std::min(rect.bottom, top + kDiscBandRows), rect.right);
    TScopedPixelLock<Depth> lock(image, band, false);
    const VPixelLock& at = lock.Lock();
    if (!at.data) return;
    const Sample* origin = static_cast<const Sample*>(at.data);
    for (int32_t y = band.top; y < band.bottom; ++y) {
      const int64_t dv = int64_t(v) - y;
      const Sample* row = origin + intptr_t(y - band.top) * at.rowStep;
      // The row's pixels in the disc: |dh| <= reach, the largest with
      // dh^2 < limit - dv^2, found from the square root and put right exactly.
      const int64_t room = limit - dv * dv;
      if (room <= 0) continue;
      int64_t reach = int64_t(std::sqrt(double(room - 1)));
      while ((reach + 1) * (reach + 1) < room) ++reach;
      while (reach > 0 && reach * reach >= room) --reach;
      const int64_t first = std::max<int64_t>(int64_t(h) - reach, rect.left);
      const int64_t last = std::min<int64_t>(int64_t(h) + reach + 1, rect.right);
      if (first >= last) continue;
      count += uint32_t(last - first);
      const Sample* pixel = row + intptr_t(first - rect.left) * at.columnStep;
      if (channels == 3)
        AddRun<3>(pixel, at.columnStep, last - first, sums, low, high);
      else
        for (int32_t c = 0; c < channels; ++c) AddRun<1>(pixel + c, at.columnStep, last - first, sums + c, low + c, high + c);
    }
    lock.Release();
  }
  if (count == 0) return;
  result.count = count;
  for (int c = 0; c < kChannels; ++c) {
    // Slots the mode does not use took 0 from every pixel.
    const bool used = c < channels;
    result.sums[c] = sums[c];
    result.mean[c] = uint16_t(sums[c] / count);
    result.ranges[c] = used ? TKeepDropRange{low[c], high[c] + 1} : TKeepDropRange{0, 1};
  }
}

}  // namespace

void SampleDisc(TKeepDropColour& result, int32_t v, int32_t h, double radius) {
  result = TKeepDropColour();
  TInColourHostImage image;
  const XRect rect = IntersectRects(VRect{Side(std::floor(v - radius)), Side(std::floor(h - radius)),
                                          Side(std::ceil(v + radius)), Side(std::ceil(h + radius))},
                                    image);
  if (rect.IsEmpty()) return;
  const int64_t limit = int64_t(std::ceil(radius * radius));
  if (Is16Bit())
    AddDiscPixels<uint16_t, TPixelDepth16>(result, image, rect, v, h, limit);
  else
    AddDiscPixels<uint8_t, TPixelDepth8>(result, image, rect, v, h, limit);
  // Division truncates toward zero, as the stored points always have.
  result.points.push_back(
      TKeepDropPoint{int32_t((int64_t(rect.top) + rect.bottom) / 2),
                     int32_t((int64_t(rect.left) + rect.right) / 2)});
}

void SampleUnderPointer(TKeepDropColour& result, double radius) {
  FView* view = FTool::sView;
  if (!view) {
    result = TKeepDropColour();
    return;
  }
  VPoint at{FTool::sPoint.v, FTool::sPoint.h};
  view->ViewToDocPoint(at);
  const FMagnifiedView* magnified = dynamic_cast<const FMagnifiedView*>(view);
  const double zoom = magnified && magnified->zoom > 0 ? magnified->zoom : 1.0;
  SampleDisc(result, at.v, at.h, radius / zoom);
}
