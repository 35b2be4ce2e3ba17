// A lock's cursor read as samples of one depth, and moved by a count of
// samples (a row step, say), for the tools' cell kernels.
#pragma once

#include "core/image/OfflineImage.h"

#include <cstdint>

template <class Depth>
typename Depth::Sample* SampleAt(const VPixelLock& lock) {
  return static_cast<typename Depth::Sample*>(lock.data);
}

template <class Depth>
VPixelLock Moved(const VPixelLock& lock, intptr_t samples) {
  return VPixelLock{OffsetPointer(lock.data, samples * intptr_t(sizeof(typename Depth::Sample))), lock.columnStep,
                    lock.rowStep};
}
