#include "keepdrop/SampleDisc.h"

#include "core/framework/MagnifiedView.h"
#include "core/framework/Tool.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostImages.h"
#include "core/host/PlugIn.h"
#include "core/image/OfflineImage.h"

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

template <class Sample, class Depth>
void AddDiscPixels(TKeepDropColour& result, IOfflineImage& image, const XRect& rect, int32_t v,
                   int32_t h, int64_t limit) {
  const int32_t channels = DocumentChannelCount < TKeepDropColour::kChannels
                               ? DocumentChannelCount
                               : TKeepDropColour::kChannels;
  TScopedPixelLock<Depth> lock(image, rect, false);
  const VPixelLock& at = lock.Lock();
  if (!at.data) return;
  const Sample* origin = static_cast<const Sample*>(at.data);
  for (int32_t y = rect.top; y < rect.bottom; ++y) {
    const int64_t dv = int64_t(v) - y;
    for (int32_t x = rect.left; x < rect.right; ++x) {
      const int64_t dh = int64_t(h) - x;
      if (dv * dv + dh * dh >= limit) continue;
      const Sample* pixel = origin + intptr_t(y - rect.top) * at.rowStep +
                            intptr_t(x - rect.left) * at.columnStep;
      uint16_t value[TKeepDropColour::kChannels] = {};
      for (int32_t c = 0; c < channels; ++c) value[c] = pixel[c];
      result.AddPixel(value);
    }
  }
  lock.Release();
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
