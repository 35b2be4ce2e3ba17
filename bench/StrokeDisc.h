// The stroke mask of the brush benchmarks: a disc of radius 178 (about
// 100,000 pixels) of full coverage with a soft rim, as the brush engine
// would leave it.
#pragma once

#include "core/image/BufferImage.h"
#include "core/image/OfflineImage.h"

#include <cmath>
#include <cstdint>
#include <memory>

inline std::unique_ptr<TBufferImage> StrokeDisc(int32_t cv, int32_t ch) {
  constexpr int32_t r = 178, rim = 6;
  auto mask = std::make_unique<TBufferImage>(1, 1, VRect{cv - r - rim, ch - r - rim, cv + r + rim, ch + r + rim},
                                              128, 128);
  for (int32_t v = -r - rim; v < r + rim; ++v) {
    TPixelLock lock(*mask, VRect{cv + v, ch - r - rim, cv + v + 1, ch + r + rim}, true);
    uint8_t* row = lock.Lock().Bytes();
    for (int32_t h = -r - rim; h < r + rim; ++h) {
      const double d = std::sqrt(double(v) * v + double(h) * h);
      row[h + r + rim] = d <= r ? 255 : d >= r + rim ? 0 : uint8_t(255 * (r + rim - d) / rim);
    }
  }
  return mask;
}
