// The kernels that drive the shared keep/drop operator over an area cell by
// cell for the magic actions (and the wand's region growing): each record
// holds one use of the operator, the images with their pixel cursors and the
// difference buffer being built. A cell is set up (locks, the operator's
// Begin), walked pixel by pixel with the operator moving in step with the
// cursors, and torn down (compaction, unlocks, End) in a fixed order; a tile
// guard tears a cell down when an exception leaves it.
#pragma once

#include "core/image/BufferImage.h"
#include "core/image/DepthOps.h"
#include "core/image/OfflineImage.h"
#include "keepdrop/KeepDropOp.h"

#include <cstdint>

// The progress text while a magic action computes (string 1217).
constexpr int32_t kMagicProgressKind = 7;

// Under a stroke of coverage m the new value moves from the read-back value
// towards the operator's by m of full:
// (old x (255 - m) + new x m + 127) x 65793 >> 24 divides by 255, rounding,
// in unsigned 32 bits (the sum passes 2^24 x 255, not 2^32).
inline uint8_t BlendByCoverage8(uint32_t old, uint32_t value, uint32_t m) {
  return uint8_t(((old * (255 - m) + value * m + 127) * 65793u) >> 24);
}
// 16 bits: (old x (32768 - m) + new x m + 16384) >> 15.
inline uint16_t BlendByCoverage16(uint32_t old, uint32_t value, uint32_t m) {
  return uint16_t((old * (32768 - m) + value * m + 16384) >> 15);
}

template <class D>
struct TMagicDepth;
template <>
struct TMagicDepth<TKeepDropDepth8> {
  using Ops = TDepthOps8;
  static uint8_t Blend(uint32_t old, uint32_t value, uint32_t m) { return BlendByCoverage8(old, value, m); }
};
template <>
struct TMagicDepth<TKeepDropDepth16> {
  using Ops = TDepthOps16;
  static uint16_t Blend(uint32_t old, uint32_t value, uint32_t m) { return BlendByCoverage16(old, value, m); }
};

constexpr VPixelLock kNoCursor{nullptr, 0, 0};

// Set-up of the operator and its images for a cell: the operator's Begin
// (opBegun set once it returned), then the read-back and the source image
// locked with allocation. The tear-downs undo it in reverse, as far as it got.
template <class D>
void BeginOpHandle(TKeepDropOpHandleOf<D>& handle, const VRect& cell, bool& opBegun);
// The operator's End and the two unlocks, each only where set up; clears the cursors.
template <class D>
void EndOpHandle(TKeepDropOpHandleOf<D>& handle, const VRect& cell, bool opBegun);

// The stroke drive's record: the operator handle, the stroke mask (coverage)
// with its cursor, the uniform coverage read when the mask's tile has no
// storage, how many samples of a pixel are blended, and the difference buffer
// with its cursor and the cell's start.
template <class D>
class TMagicKernelOf {
 public:
  using Sample = typename D::Sample;
  using Buffer = TBufferImageOf<typename TMagicDepth<D>::Ops>;

  // The parameters an action fills: one more use of the operator.
  TMagicKernelOf(const TKeepDropOpHandleOf<D>& op, IOfflineImage* coverageImage, int32_t blendChannelCount)
      : handle(op), coverage(coverageImage), blendChannels(blendChannelCount) {}
  // The drive's copy of the parameters: one more use, the image cursors
  // cleared, the output the action's buffer.
  TMagicKernelOf(const TMagicKernelOf& parameters, Buffer& outputBuffer);
  TMagicKernelOf& operator=(const TMagicKernelOf&) = delete;

  // After the drive has locked the output over the cell: the coverage locked
  // without allocation (a tile without storage is read through the uniform
  // coverage with steps 0), then the operator and its images.
  void BeginTile(const VRect& cell);
  // The operator's value into the output pixel, then the first blend-count
  // samples blended from the read-back pixel by the coverage at its cursor.
  void ApplyPixel(Sample* output);
  // Compaction and unlock of the output, unlock of the coverage, the
  // operator's End, unlock of the read-back and the source image; each step
  // only for what is set up, so a cell left half-way is closed as far as it got.
  void EndTile(const VRect& cell);

  // Walks the buffer's bounds cell by cell on its own tile grid: the operator's
  // result under the stroke, XOR the read-back, into the buffer. XCancel on Esc.
  static void Run(Buffer& output, const TMagicKernelOf& parameters);

  TKeepDropOpHandleOf<D> handle;
  IOfflineImage* coverage;
  VPixelLock coverageCursor = kNoCursor;
  Sample uniformCoverage = 0;
  int32_t blendChannels;
  Buffer* output = nullptr;
  VPixelLock outputCursor = kNoCursor;
  VPixelLock tileStart = kNoCursor;
  bool opBegun = false;
};

// The whole-image drive's record: the operator handle and the difference buffer.
template <class D>
class TMagicAreaKernelOf {
 public:
  using Sample = typename D::Sample;
  using Buffer = TBufferImageOf<typename TMagicDepth<D>::Ops>;

  // One more use of the operator.
  TMagicAreaKernelOf(const TKeepDropOpHandleOf<D>& op, Buffer& outputBuffer) : handle(op), output(&outputBuffer) {}
  TMagicAreaKernelOf(const TMagicAreaKernelOf&) = delete;
  TMagicAreaKernelOf& operator=(const TMagicAreaKernelOf&) = delete;

  struct TTileGuard;
  // The output locked with allocation (cursor and cell start), then the
  // operator and its images; the guard is filled with the cell and the record.
  TTileGuard& BeginTile(const VRect& cell, TTileGuard& guard);
  // Output = read-back XOR new, sample by sample from the last to the first
  // (as many as the output's column step): the new pixel is the operator's
  // value in a scratch pixel.
  void WriteDelta(const Sample* newPixel);
  // The output cursor, the operator, the read-back and the source cursors
  // moved by {v, h}, in that order.
  void Step(const VPoint& distance);
  void EndTile(const VRect& cell);

  // Walks the buffer's bounds cell by cell: the operator's result XOR the
  // read-back into the buffer. XCancel on Esc.
  static void Run(Buffer& output, const TKeepDropOpHandleOf<D>& op);

  TKeepDropOpHandleOf<D> handle;
  Buffer* output;
  VPixelLock outputCursor = kNoCursor;
  VPixelLock tileStart = kNoCursor;
  bool opBegun = false;
};

// While a cell is open: when an exception leaves it, the kernel's tear-down
// runs for the cell before the exception travels on.
template <class Kernel>
class TMagicTileGuard {
 public:
  TMagicTileGuard() = default;
  TMagicTileGuard(const VRect& cell, Kernel* kernel) : fCell(cell), fKernel(kernel) {}
  TMagicTileGuard(const TMagicTileGuard&) = delete;
  TMagicTileGuard& operator=(const TMagicTileGuard&) = delete;
  ~TMagicTileGuard() {
    if (!fKernel) return;
    try {
      fKernel->EndTile(fCell);
    } catch (...) {
      // The exception already leaving the cell is the one to report.
    }
  }
  void Arm(const VRect& cell, Kernel* kernel) {
    fCell = cell;
    fKernel = kernel;
  }
  // The finished cell's tear-down, inline: its failure travels on (the guard
  // stays armed for whatever the tear-down did not reach).
  void Finish() {
    fKernel->EndTile(fCell);
    fKernel = nullptr;
  }
  const VRect& Cell() const { return fCell; }
  Kernel* KernelRecord() const { return fKernel; }

 private:
  VRect fCell{0, 0, 0, 0};
  Kernel* fKernel = nullptr;
};

template <class D>
struct TMagicAreaKernelOf<D>::TTileGuard : TMagicTileGuard<TMagicAreaKernelOf<D>> {};

using TMagicKernel = TMagicKernelOf<TKeepDropDepth8>;
using TSMagicKernel = TMagicKernelOf<TKeepDropDepth16>;
using TMagicAreaKernel = TMagicAreaKernelOf<TKeepDropDepth8>;
using TSMagicAreaKernel = TMagicAreaKernelOf<TKeepDropDepth16>;

extern template class TMagicKernelOf<TKeepDropDepth8>;
extern template class TMagicKernelOf<TKeepDropDepth16>;
extern template class TMagicAreaKernelOf<TKeepDropDepth8>;
extern template class TMagicAreaKernelOf<TKeepDropDepth16>;
