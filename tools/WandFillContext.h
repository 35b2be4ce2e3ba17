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

#include <algorithm>
#include <cstdint>

// The progress text while the wand grows its region (string 1221).
constexpr int32_t kWandProgressKind = 11;
// The operator's output pixel: up to four colour samples and the mask, in
// scratch room for eight.
constexpr int32_t kWandScratchSamples = 8;
// Pixels of a run that the operator computes in one row call: the first call
// of a scan takes few, each further one twice as many, so a short run wastes
// little and a long one runs in the operator's lanes.
constexpr int32_t kWandFirstRun = 8;
constexpr int32_t kWandMostRun = 128;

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
    Sample* run;  // kWandMostRun output pixels for the scans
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
    // The scans of the engine: the same pixels tested as by Next (Previous)
    // and Test one at a time, their values from the operator's row call.
    int32_t FillRight(int32_t count);
    int32_t FillLeft(int32_t count);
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
  Sample fRun[kWandMostRun * kWandScratchSamples] = {};
};

using TWandFillContext = TWandFillContextOf<TKeepDropDepth8>;
using TSWandFillContext = TWandFillContextOf<TKeepDropDepth16>;

// The difference write of a joining pixel whose operator output is `value`;
// false, writing nothing, when the pixel does not join.
template <class D>
inline bool JoinWandPixel(typename TWandFillContextOf<D>::Cursor& c, const typename D::Sample* value) {
  if (uint32_t(value[c.maskIndex]) - c.low > c.span) return false;
  // The difference write, from the last sample to the first.
  for (int32_t i = c.samples - 1; i >= 0; --i) c.output[i] = typename D::Sample(c.readBack[i] ^ value[i]);
  return true;
}

// The pixel test at the cursors: a visited pixel does not join; otherwise it
// is marked visited, the operator computes its new value into the scratch
// pixel, and when the mask sample joins by the mode the difference is
// written. True when it joined.
template <class D>
inline bool TestWandPixel(typename TWandFillContextOf<D>::Cursor& c) {
  if (c.bits.TestAndSet()) return false;
  c.op->Apply(c.scratch, c.readBack, c.source);
  return JoinWandPixel<D>(c, c.scratch);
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

// The pixels after the cursor (dh = +1) or before it (-1) that are not
// visited yet, up to `most`.
template <class D>
inline int32_t UnvisitedWandPixels(const typename TWandFillContextOf<D>::Cursor& c, int32_t dh, int32_t most) {
  TFillBitCursor bits = c.bits;
  int32_t n = 0;
  for (; n < most; ++n) {
    if (dh > 0)
      bits.Next();
    else
      bits.Previous();
    if (bits.Get()) break;
  }
  return n;
}

// The bit, output, read-back and source cursors one column on; the operator
// stays where it is.
template <class D>
inline void MoveWandPixel(typename TWandFillContextOf<D>::Cursor& c, int32_t dh) {
  if (dh > 0)
    c.bits.Next();
  else
    c.bits.Previous();
  c.output += dh * c.outputColumn;
  c.readBack += dh * c.readBackColumn;
  c.source += dh * c.sourceColumn;
}

// A visited pixel stops a scan; so does one that does not join, which is
// marked visited. The operator computes the unvisited pixels ahead in one
// row call (left to right), and is moved back under the cursor afterwards.
template <class D>
int32_t TWandFillContextOf<D>::Cursor::FillRight(int32_t count) {
  int32_t passed = 0, chunk = kWandFirstRun;
  while (passed < count) {
    const int32_t n = UnvisitedWandPixels<D>(*this, 1, std::min(count - passed, chunk));
    if (n == 0) {
      Next();
      return passed;
    }
    op->Next();
    op->ApplyRow(run, samples, readBack + readBackColumn, int32_t(readBackColumn), source + sourceColumn,
                 int32_t(sourceColumn), n);
    // The operator now stands n + 1 columns right of the cursor.
    for (int32_t j = 0; j < n; ++j) {
      MoveWandPixel<D>(*this, 1);
      bits.TestAndSet();
      if (!JoinWandPixel<D>(*this, run + intptr_t(j) * samples)) {
        op->Advance(VPoint{0, -(n - j)});
        return passed;
      }
      ++passed;
    }
    op->Previous();
    chunk = std::min(2 * chunk, kWandMostRun);
  }
  return passed;
}

template <class D>
int32_t TWandFillContextOf<D>::Cursor::FillLeft(int32_t count) {
  int32_t passed = 0, chunk = kWandFirstRun;
  while (passed < count) {
    const int32_t n = UnvisitedWandPixels<D>(*this, -1, std::min(count - passed, chunk));
    if (n == 0) {
      Previous();
      return passed;
    }
    op->Advance(VPoint{0, -n});
    op->ApplyRow(run, samples, readBack - intptr_t(n) * readBackColumn, int32_t(readBackColumn),
                 source - intptr_t(n) * sourceColumn, int32_t(sourceColumn), n);
    // The operator is back under the cursor; pixel j to the left is entry n - 1 - j.
    for (int32_t j = 0; j < n; ++j) {
      MoveWandPixel<D>(*this, -1);
      bits.TestAndSet();
      if (!JoinWandPixel<D>(*this, run + intptr_t(n - 1 - j) * samples)) {
        op->Advance(VPoint{0, -(j + 1)});
        return passed;
      }
      ++passed;
    }
    op->Advance(VPoint{0, -n});
    chunk = std::min(2 * chunk, kWandMostRun);
  }
  return passed;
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
