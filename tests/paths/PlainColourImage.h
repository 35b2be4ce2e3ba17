// A small interleaved 8-bit colour image in memory for the edge search's
// tests: pixels set one by one, locks that point straight into them.
#pragma once

#include "core/image/OfflineImage.h"

#include <cstdint>
#include <vector>

namespace edgetest {

class TPlainColourImage final : public IOfflineImage {
 public:
  TPlainColourImage(int32_t channels, int32_t height, int32_t width, uint8_t fill = 0)
      : IOfflineImage(channels, channels == 1 ? 1 : 3, VRect{0, 0, height, width}),
        pixels(size_t(height) * size_t(width) * size_t(channels), fill) {}

  uint32_t MemorySize() const override { return uint32_t(pixels.size()); }
  VPoint TileSize() const override { return {64, 64}; }
  VPixelLock& Lock16(VPixelLock& lock, VRect&, bool) override { return lock = {nullptr, 0, 0}; }
  VPixelLock& Lock8(VPixelLock& lock, VRect& rect, bool) override {
    XRect r(rect);
    r.Intersect(*this);
    rect = r;
    return lock = {&pixels[Index(r.top, r.left, 0)], channelCount, Width() * channelCount};
  }
  void Unlock8(const VRect&) override {}

  size_t Index(int32_t v, int32_t h, int32_t c) const {
    return (size_t(v) * size_t(Width()) + size_t(h)) * size_t(channelCount) + size_t(c);
  }
  void Set(int32_t v, int32_t h, uint8_t value) {
    for (int32_t c = 0; c < channelCount; ++c) pixels[Index(v, h, c)] = value;
  }
  uint8_t At(int32_t v, int32_t h, int32_t c) const { return pixels[Index(v, h, c)]; }
  // 128 outside, as the search reads it.
  int32_t Padded(int32_t v, int32_t h, int32_t c) const {
    if (v < 0 || h < 0 || v >= Height() || h >= Width()) return 128;
    return At(v, h, c);
  }

  std::vector<uint8_t> pixels;
};

}  // namespace edgetest
