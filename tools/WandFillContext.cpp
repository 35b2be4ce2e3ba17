/*
 * Prepares the wand's flood fill and opens and closes its tiles. The constructor turns the mode
 * into one unsigned range test; for a tile, BeginTile locks the visited bits and then the kernel's
 * images, TileCursor gathers their pointers and steps, and EndTile or AbortTile releases them. A
 * cursor is therefore of use only while its tile is open.
 */
#include "tools/WandFillContext.h"

#include <exception>
#include <stdexcept>

template <class D>
TWandFillContextOf<D>::TWandFillContextOf(const TKeepDropOpHandleOf<D>& op, Buffer& output, const VRect& bounds,
                                          const VPoint& tileSize, int32_t maskIndex, bool erase)
    : fKernel(op, output), fVisited(bounds, tileSize, false), fMaskIndex(maskIndex), fErase(erase) {
  // The difference write covers the buffer's pixel with the read-back's
  // samples and the operator's output: all three must be one pixel.
  if (output.channelCount != op.readBack->channelCount || output.channelCount > kWandScratchSamples)
    throw std::invalid_argument("wand buffer and read-back image of different pixels");
  if (maskIndex < 0 || maskIndex >= output.channelCount) throw std::invalid_argument("wand mask sample");
  // Erase joins below full, restore above 0: one unsigned compare each.
  constexpr uint32_t kFull = uint32_t(D::kFull);
  // In 8 bits erase gives low 0 and span 254, so 254 joins and 255 does not. Restore gives low 1
  // and span 254: 0 - 1 wraps to a huge value and fails, while 1 to 255 give 0 to 254 and join.
  fLow = erase ? 0u : 1u;
  fSpan = erase ? kFull - 1 : uint32_t(Sample(~Sample(0))) - 1;
}

template <class D>
void TWandFillContextOf<D>::BeginTile(const VRect& tile) {
  VRect bitsRect = tile;
  VBitCursor bits;
  fVisited.LockBits(bits, bitsRect, true);
  fBitsLocked = true;
  try {
    // Armed by the set-up: a step that throws leaves through the kernel's
    // tear-down of what it had set up.
    typename Kernel::TTileGuard guard;
    fKernel.BeginTile(tile, guard);
    guard.Arm(tile, nullptr);
  } catch (...) {
    // Only the bits are left to release: the guard was destroyed on leaving the try block. The
    // flag goes first, so a later EndTile cannot unlock them twice.
    fBitsLocked = false;
    fVisited.UnlockBits(tile);
    throw;
  }
  fBits = TFillBitCursor::At(bits);
}

template <class D>
void TWandFillContextOf<D>::EndTile(const VRect& tile) {
  std::exception_ptr failure;
  fBits.Clear();
  if (fBitsLocked) {
    fBitsLocked = false;
    try {
      fVisited.UnlockBits(tile);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // Runs even when the bits failed to unlock, and that earlier failure stays the one reported.
  try {
    fKernel.EndTile(tile);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
}

template <class D>
void TWandFillContextOf<D>::AbortTile(const VRect& tile) noexcept {
  try {
    EndTile(tile);
  } catch (...) {
    // The exception already leaving the tile is the one to report.
  }
}

template <class D>
typename TWandFillContextOf<D>::Cursor TWandFillContextOf<D>::TileCursor() {
  const VPixelLock& out = fKernel.outputCursor;
  const VPixelLock& old = fKernel.handle.readBackCursor;
  const VPixelLock& src = fKernel.handle.sourceCursor;
  // The operator, scratch pixel and run are shared by pointer, so two cursors moved independently
  // would disturb each other.
  return Cursor{fBits,
                static_cast<Sample*>(out.data),
                static_cast<const Sample*>(old.data),
                static_cast<const Sample*>(src.data),
                out.columnStep,
                out.rowStep,
                old.columnStep,
                old.rowStep,
                src.columnStep,
                src.rowStep,
                &fKernel.handle.Op(),
                fScratch,
                fRun,
                fMaskIndex,
                fKernel.output->channelCount,
                fLow,
                fSpan};
}

template class TWandFillContextOf<TKeepDropDepth8>;
template class TWandFillContextOf<TKeepDropDepth16>;

void GrowWandRegion(const VPoint* first, const VPoint* last, TWandFillContext& context) {
  TiledFloodFill(first, last, context, kWandProgressKind);
}
void GrowWandRegion(const VPoint* first, const VPoint* last, TSWandFillContext& context) {
  TiledFloodFill(first, last, context, kWandProgressKind);
}
