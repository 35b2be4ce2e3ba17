#include "core/image/RasterBuffer.h"

#include <cstddef>
#include <limits>
#include <new>

template <class Traits>
TRasterBufferOf<Traits>::TRasterBufferOf(const VRect& bounds, int32_t channelCount)
    : fBounds(bounds), fLock{nullptr, channelCount, 0}, fSampleCount(0) {
  int64_t height = fBounds.Height() > 0 ? fBounds.Height() : 0;
  int64_t width = fBounds.Width() > 0 ? fBounds.Width() : 0;
  int64_t channels = channelCount > 0 ? channelCount : 0;
  int64_t rowStep = width * channels;
  // Checked in 64 bits: a 32-bit size_t would wrap for a huge rectangle and
  // hand back a buffer smaller than its steps claim.
  uint64_t samples = uint64_t(height) * uint64_t(rowStep);
  if (rowStep > std::numeric_limits<int32_t>::max() ||
      samples > std::numeric_limits<uint32_t>::max() ||
      samples > std::numeric_limits<size_t>::max() / sizeof(Sample))
    throw std::bad_alloc();
  fPixels.reset(new Sample[size_t(samples)]);
  fSampleCount = uint32_t(samples);
  fLock.data = fPixels.get();
  fLock.rowStep = int32_t(rowStep);
}

template class TRasterBufferOf<TDepth8Traits>;
template class TRasterBufferOf<TDepth16Traits>;
