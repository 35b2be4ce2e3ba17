// Owned pixel arrays: temporary buffers and the storage of cross-tile locks.
// Rows follow each other directly: column step = channel count, row step =
// width x channel count (bytes for 8 bits, samples for 16). Not initialised.
#pragma once

#include "core/image/Geometry.h"
#include "core/image/OfflineImage.h"
#include "core/image/RasterRows.h"

#include <cstdint>
#include <memory>

template <class Traits>
class TRasterBufferOf {
 public:
  using Sample = typename Traits::Sample;

  // std::bad_alloc when the array cannot be had; empty bounds give no pixels.
  TRasterBufferOf(const VRect& bounds, int32_t channelCount);
  TRasterBufferOf(const TRasterBufferOf&) = delete;
  TRasterBufferOf& operator=(const TRasterBufferOf&) = delete;
  ~TRasterBufferOf() = default;

  // The lock part of a buffer; null for no buffer.
  static const VPixelLock* PixelLock(const TRasterBufferOf* buffer) {
    return buffer ? &buffer->fLock : nullptr;
  }
  const VPixelLock& Lock() const { return fLock; }
  const XRect& Bounds() const { return fBounds; }
  Sample* Data() const { return fPixels.get(); }
  VRasterRows Rows() const { return RowsOf(fLock); }
  // Samples held: height x width x channel count.
  uint32_t SampleCount() const { return fSampleCount; }

 private:
  XRect fBounds;  // document coordinates
  VPixelLock fLock;
  std::unique_ptr<Sample[]> fPixels;
  uint32_t fSampleCount;
};

using TRasterBuffer = TRasterBufferOf<TDepth8Traits>;
using TSRasterBuffer = TRasterBufferOf<TDepth16Traits>;

extern template class TRasterBufferOf<TDepth8Traits>;
extern template class TRasterBufferOf<TDepth16Traits>;
