// The opacity fill record: what writes a fill into an action's difference
// buffer, the mask as written so far (the source), the fill value, the
// destination sample and the buffer, each image with its cursor while a cell
// is locked. The flood fill's opacity contexts carry it at their front; the
// speck fill uses it alone, without a visited bitmap.
// TOpacityFillRecord holds 8-bit samples, TSOpacityFillRecord 16-bit ones.
#pragma once

#include "core/image/BufferImage.h"
#include "core/image/DepthOps.h"
#include "core/image/OfflineImage.h"

#include <cstdint>

template <class Depth>
struct TOpacityFillRecordOf {
  using Sample = typename Depth::Sample;
  using Buffer = TBufferImageOf<Depth>;

  TOpacityFillRecordOf(IOfflineImage& sourceImage, Buffer& destinationBuffer, Sample value,
                       int32_t destinationSample = 0)
      : source(&sourceImage), fillValue(value), destinationChannel(destinationSample),
        destination(&destinationBuffer) {}
  TOpacityFillRecordOf(const TOpacityFillRecordOf&) = delete;
  TOpacityFillRecordOf& operator=(const TOpacityFillRecordOf&) = delete;

  IOfflineImage* source;
  VPixelLock sourceCursor{nullptr, 0, 0};
  Sample fillValue;
  int32_t destinationChannel;
  Buffer* destination;
  VPixelLock destinationCursor{nullptr, 0, 0};
};

using TOpacityFillRecord = TOpacityFillRecordOf<TDepthOps8>;
using TSOpacityFillRecord = TOpacityFillRecordOf<TDepthOps16>;
