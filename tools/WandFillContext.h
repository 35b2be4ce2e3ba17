// The magic wand's region growing: the tiled flood fill with a context whose
// pixel test runs the shared keep/drop operator. A pixel joins when the
// operator's new mask value (already combined with the current opacity by
// the mode) is below full in erase mode, above 0 in restore and dual mode; a
// joined pixel's difference cell becomes read-back XOR the operator's whole
// output pixel (the mask alone, or the colour channels and the mask). The
// operator moves with the pixel cursors, so its value always speaks of the
// pixel under them. The test reads only the read-back and the source, never
// the buffer it writes, so the region does not depend on the walk's order.
// TWandFillContext holds 8-bit samples, TSWandFillContext 16-bit ones.
#pragma once

#include "core/image/Geometry.h"
#include "core/image/TiledBitmap.h"
#include "keepdrop/KeepDropOp.h"
#include "keepdrop/MagicKernels.h"
#include "fill/FloodFill.h"

#include <cstdint>

// The progress text while the wand grows its region (string 1221).
constexpr int32_t kWandProgressKind = 11;
// The operator's output pixel: up to four colour samples and the mask, in
// scratch room for eight.
constexpr int32_t kWandScratchSamples = 8;

template <class D>
class TWandFillContextOf {
 public:
  using Sample = typename D::Sample;
  using Kernel = TMagicAreaKernelOf<D>;
  using Buffer = typename Kernel::Buffer;

  // One more use of the operator (the kernel's). The visited bitmap covers
  // `bounds` with `tileSize`, all clear; the images and the buffer must
  // cover the bounds. `maskIndex` is the mask sample's place in an output
  // pixel. std::invalid_argument when the buffer's pixel is not the
  // read-back's, or when the mask index lies outside it.
  TWandFillContextOf(const TKeepDropOpHandleOf<D>& op, Buffer& output, const VRect& bounds,
                     const VPoint& tileSize, int32_t maskIndex, bool erase);
  TWandFillContextOf(const TWandFillContextOf&) = delete;
  TWandFillContextOf& operator=(const TWandFillContextOf&) = delete;

  XRect GetBounds() const { return fVisited; }
  VPoint TileSize() const { return fVisited.TileSize(); }
  const ITiledBitmap& Visited() const { return fVisited; }
  bool Erase() const { return fErase; }

  // The visited bits, then the buffer, the operator's Begin and the
  // read-back and source images (the magic kernel's set-up), each on the tile
  // with allocation; a failed step gives back what was set up and throws.
  void BeginTile(const VRect& tile);
  // The visited bits, then the kernel's tear-down: compaction and unlock of
  // the buffer, the operator's End, the image unlocks. Every step runs; the
  // first failure goes on afterwards.
  void EndTile(const VRect& tile);
  // The same when an exception leaves the tile; swallows what it meets.
  void AbortTile(const VRect& tile) noexcept;

  // The cursors of one locked tile, moved together: the visited bit, the
  // buffer, read-back and source pixels, and the operator.
  struct Cursor {
    TFillBitCursor bits;
    Sample* output;
    const Sample* readBack;
    const Sample* source;
    intptr_t outputColumn, outputRow, readBackColumn, readBackRow, sourceColumn, sourceRow;
    TKeepDropImpOf<D>* op;
    Sample* scratch;
    int32_t maskIndex, samples;
    uint32_t low, span;  // joins when mask - low <= span, unsigned

    bool Test();
    void Next() {
      bits.Next();
      output += outputColumn;
      readBack += readBackColumn;
      source += sourceColumn;
      op->Next();
    }
    void Previous() {
      bits.Previous();
      output -= outputColumn;
      readBack -= readBackColumn;
      source -= sourceColumn;
      op->Previous();
    }
    void Step(int32_t dv, int32_t dh);
  };
  Cursor TileCursor();

 private:
  Kernel fKernel;
  ITiledBitmap fVisited;
  TFillBitCursor fBits;
  int32_t fMaskIndex;
  bool fErase;
  bool fBitsLocked = false;
  uint32_t fLow, fSpan;
  Sample fScratch[kWandScratchSamples] = {};
};

using TWandFillContext = TWandFillContextOf<TKeepDropDepth8>;
using TSWandFillContext = TWandFillContextOf<TKeepDropDepth16>;

// The pixel test at the cursors: a visited pixel does not join; otherwise it
// is marked visited, the operator computes its new value into the scratch
// pixel, and when the mask sample joins by the mode the difference is
// written. True when it joined.
template <class D>
inline bool TestWandPixel(typename TWandFillContextOf<D>::Cursor& c) {
  if (c.bits.TestAndSet()) return false;
  c.op->Apply(c.scratch, c.readBack, c.source);
  if (uint32_t(c.scratch[c.maskIndex]) - c.low > c.span) return false;
  // The difference write, from the last sample to the first.
  for (int32_t i = c.samples - 1; i >= 0; --i) c.output[i] = typename D::Sample(c.readBack[i] ^ c.scratch[i]);
  return true;
}

template <class D>
bool TWandFillContextOf<D>::Cursor::Test() {
  return TestWandPixel<D>(*this);
}

// Moves the visited cursor, the pixel cursors and the operator by {dv, dh}.
template <class D>
inline void StepWandCursors(typename TWandFillContextOf<D>::Cursor& c, int32_t dv, int32_t dh) {
  c.bits.Step(dv, dh);
  c.output += intptr_t(dh) * c.outputColumn + intptr_t(dv) * c.outputRow;
  c.op->Advance(VPoint{dv, dh});
  c.readBack += intptr_t(dv) * c.readBackRow + intptr_t(dh) * c.readBackColumn;
  c.source += intptr_t(dv) * c.sourceRow + intptr_t(dh) * c.sourceColumn;
}

template <class D>
void TWandFillContextOf<D>::Cursor::Step(int32_t dv, int32_t dh) {
  StepWandCursors<D>(*this, dv, dh);
}

// One tile of the growing: the engine's per-tile scan over the wand's test.
template <class D>
void FillWandTile(TWandFillContextOf<D>& context, TSpanStack& stack, const VRect& tile, TPendingSpans& pending,
                  TEdgeMask& leftOut, TEdgeMask& rightOut) {
  FillTileSpans(context, stack, tile, pending, leftOut, rightOut);
}

// Grows the region from the seeds (inside the context's bounds) tile by tile,
// by the context's depth and mode. XCancel when Esc is found between tiles,
// std::bad_alloc when memory runs out: the tile in hand is closed first, and
// what was written stays in the buffer for its owner to throw away.
void GrowWandRegion(const VPoint* first, const VPoint* last, TWandFillContext& context);
void GrowWandRegion(const VPoint* first, const VPoint* last, TSWandFillContext& context);

extern template class TWandFillContextOf<TKeepDropDepth8>;
extern template class TWandFillContextOf<TKeepDropDepth16>;
