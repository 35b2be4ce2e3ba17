// The area kernels of the erase and restore actions. Each walks the
// difference buffer's bounds cell by cell on the buffer's tile grid (and the
// coverage's, where that differs), computes every pixel's new samples from
// the samples this run has written so far, and leaves new XOR current in the
// buffer; a finished cell is compacted at once. A coverage tile without
// storage is read as its one value. Progress shows erasing or restoring, Esc
// throws XCancel, and every lock of a cell is released on every way out.
// The airbrush forms leave the pixels painted as keep as they are.
#pragma once

#include "core/image/BufferImage.h"
#include "core/image/DepthOps.h"
#include "core/image/OfflineImage.h"
#include "tools/RestoreFillContext.h"

#include <cstdint>

class TKeepDropArea;

// The progress texts: erasing (string 1215) and restoring (string 1216).
constexpr int32_t kErasingProgressKind = 5;
constexpr int32_t kRestoringProgressKind = 6;

constexpr VPixelLock kNoKernelCursor{nullptr, 0, 0};

// Moves a sample blended from the current value c towards the target t by
// the coverage d: 8-bit ((c (255 - d) + t d + 127) x 65793) >> 24,
// 16-bit (c (32768 - d) + t d + 16384) >> 15.
template <class Depth>
inline typename Depth::Sample BlendTowards(uint32_t c, uint32_t t, uint32_t d) {
  if constexpr (Depth::k16Bit)
    return typename Depth::Sample((c * (32768 - d) + t * d + 16384) >> 15);
  else
    return typename Depth::Sample(((c * (255 - d) + t * d + 127) * 65793u) >> 24);
}

// What every kernel holds over a cell: the current image and the buffer,
// each with its cursor, and the buffer's lock start.
template <class Depth>
struct TKernelCellOf {
  IOfflineImage* current = nullptr;
  VPixelLock currentCursor = kNoKernelCursor;
  TBufferImageOf<Depth>* buffer = nullptr;
  VPixelLock bufferCursor = kNoKernelCursor;
  VPixelLock tileStart = kNoKernelCursor;
};

// A stroke kernel's cell adds the coverage (its one value when the tile has
// no storage) and the keep area of the airbrush forms.
template <class Depth>
struct TStrokeKernelCellOf : TKernelCellOf<Depth> {
  IOfflineImage* coverage = nullptr;
  VPixelLock coverageCursor = kNoKernelCursor;
  typename Depth::Sample uniformCoverage = 0;
  const TKeepDropArea* keep = nullptr;
};

// Erase or restore of the mask under a stroke: mask = blend(current,
// target, coverage). With a keep area (the airbrush) kept pixels stay.
// First input: the current opacity; second: the coverage.
template <class Depth>
struct TOpacityStrokeKernelOf : TStrokeKernelCellOf<Depth> {
  using Sample = typename Depth::Sample;
  using Buffer = TBufferImageOf<Depth>;

  Sample target = 0;

  // Compacts and unlocks the buffer, then unlocks the coverage and the
  // current opacity, each only when locked; cursors cleared.
  void EndTile(const VRect& cell);

  static void Run(Buffer& buffer, IOfflineImage& current, IOfflineImage& coverage, Sample target,
                  const TKeepDropArea* keep);
};

// One opacity everywhere: mask = target.
template <class Depth>
struct TOpacityFillKernelOf : TKernelCellOf<Depth> {
  using Sample = typename Depth::Sample;
  using Buffer = TBufferImageOf<Depth>;

  Sample target = 0;

  void EndTile(const VRect& cell);

  static void Run(Buffer& buffer, IOfflineImage& current, Sample target, int32_t progressKind);
};

// Colour and mask restored under a stroke: every colour channel =
// blend(current, host colour, coverage), the mask = blend(current, full,
// coverage). The current image holds the colour channels and the mask, the
// mask last; the source the host's colour channels.
template <class Depth>
struct TRestoreStrokeKernelOf : TStrokeKernelCellOf<Depth> {
  using Sample = typename Depth::Sample;
  using Buffer = TBufferImageOf<Depth>;

  IOfflineImage* source = nullptr;
  VPixelLock sourceCursor = kNoKernelCursor;
  int32_t maskIndex = 0;  // the last sample of a current pixel
  int32_t colourEnd = 0;  // colour channels copied: [0, colourEnd)

  // Compacts and unlocks the buffer, then UnlockKernelImages.
  void EndTile(const VRect& cell);

  static void Run(Buffer& buffer, IOfflineImage& current, IOfflineImage& source, IOfflineImage& coverage,
                  const TKeepDropArea* keep);
};

using TOpacityStrokeKernel = TOpacityStrokeKernelOf<TDepthOps8>;
using TSOpacityStrokeKernel = TOpacityStrokeKernelOf<TDepthOps16>;
using TOpacityFillKernel = TOpacityFillKernelOf<TDepthOps8>;
using TSOpacityFillKernel = TOpacityFillKernelOf<TDepthOps16>;
using TRestoreStrokeKernel = TRestoreStrokeKernelOf<TDepthOps8>;
using TSRestoreStrokeKernel = TRestoreStrokeKernelOf<TDepthOps16>;

// Unlocks the current, source and coverage images of a restore-under-stroke
// record over the cell, each only when locked, and clears their cursors;
// failures of the unlocks are not reported.
void UnlockKernelImages8(TRestoreStrokeKernel& record, const VRect& cell) noexcept;
void UnlockKernelImages16(TSRestoreStrokeKernel& record, const VRect& cell) noexcept;

// Colour and mask restored over the buffer's whole bounds through the
// restore record: every colour channel = host colour, the mask = full.
template <class Depth>
void RunRestoreArea(TBufferImageOf<Depth>& buffer, const TRestoreFillContextOf<Depth>& parameters);

extern template struct TOpacityStrokeKernelOf<TDepthOps8>;
extern template struct TOpacityStrokeKernelOf<TDepthOps16>;
extern template struct TOpacityFillKernelOf<TDepthOps8>;
extern template struct TOpacityFillKernelOf<TDepthOps16>;
extern template struct TRestoreStrokeKernelOf<TDepthOps8>;
extern template struct TRestoreStrokeKernelOf<TDepthOps16>;
