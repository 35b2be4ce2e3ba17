// Reading and writing one sample of a one-channel buffer image in tests.
#pragma once

#include "core/image/BufferImage.h"
#include "core/image/OfflineImage.h"

#include <cstdint>

template <class Depth>
void Put(TBufferImageOf<Depth>& image, int32_t v, int32_t h, uint32_t value) {
  TScopedPixelLock<Depth> lock(image, VRect{v, h, v + 1, h + 1}, true);
  *static_cast<typename Depth::Sample*>(lock.Lock().data) = typename Depth::Sample(value);
}
template <class Depth>
uint32_t Get(TBufferImageOf<Depth>& image, int32_t v, int32_t h) {
  TScopedPixelLock<Depth> lock(image, VRect{v, h, v + 1, h + 1}, true);
  return *static_cast<typename Depth::Sample*>(lock.Lock().data);
}
