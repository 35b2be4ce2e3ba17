// What a list-based keep/drop operator compares a pixel with, for one side:
// the side's area bits under the pixel, the local colour spread from the
// area's seeds, and the colours (the local slot first when the area had a
// seed, then the means of the valid list entries, in list order).
#pragma once

#include "core/image/BitBuffer.h"
#include "core/image/Geometry.h"
#include "core/image/RasterBuffer.h"
#include "keepdrop/KeepDropArea.h"
#include "keepdrop/KeepDropOp.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

using TKeepDropColourValue = std::array<uint16_t, 4>;

template <class D>
struct TKeepDropMapOf;
template <>
struct TKeepDropMapOf<TKeepDropDepth8> {
  using type = TRasterBuffer;
};
template <>
struct TKeepDropMapOf<TKeepDropDepth16> {
  using type = TSRasterBuffer;
};

// Moves through integers: a cursor may stand outside its buffer between
// moves, and may move while it has no buffer at all.
template <class T>
inline T* StepPointer(T* p, intptr_t elements) {
  return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(p) +
                              uintptr_t(elements * intptr_t(sizeof(T))));
}

template <class D>
class TKeepDropColourSourceOf {
 public:
  using Sample = typename D::Sample;
  using Map = typename TKeepDropMapOf<D>::type;

  // The side's area and colours as they are now. Both depths hold copies of
  // the means, so a list edit while an operator lives changes nothing here.
  explicit TKeepDropColourSourceOf(bool keep);
  TKeepDropColourSourceOf(const TKeepDropColourSourceOf&) = delete;
  TKeepDropColourSourceOf& operator=(const TKeepDropColourSourceOf&) = delete;

  // The area's bits of the rectangle (bits outside the area read as clear)
  // and its local map; the cursors on the top-left pixel.
  void Begin(const VRect& rect);
  void End();

  void Next() {
    if (++fBit.bit == 32) {
      fBit.bit = 0;
      fBit.word = StepPointer(fBit.word, 1);
    }
    fLocal = StepPointer(fLocal, fColumnStep);
  }
  void Previous() {
    if (fBit.bit == 0) {
      fBit.bit = 31;
      fBit.word = StepPointer(fBit.word, -1);
    } else {
      --fBit.bit;
    }
    fLocal = StepPointer(fLocal, -intptr_t(fColumnStep));
  }
  void Advance(const VPoint& delta) { Move(delta.v, delta.h); }
  void Retreat(const VPoint& delta) { Move(-delta.v, -delta.h); }

  // The local slot takes the local colour under the cursor, when a map
  // exists. Done when the colours are read, not at each move: the drives
  // move the cursors one past a row's last pixel, where the map has none.
  void RefreshLocal() const {
    if (!fMap || !fHasLocalSlot) return;
    TKeepDropColourValue& slot = fColours[0];
    for (int32_t c = 0; c < KeepDropChannelCount; ++c) slot[size_t(c)] = fLocal[c];
  }

  // The pixel under the cursor is highlighted in this side's area.
  bool Highlighted() const { return (*fBit.word & BitMask(fBit.bit)) != 0; }
  bool HasLocalMap() const { return fMap != nullptr; }
  // The local colour `j` pixels right of the cursor; only with a map.
  const Sample* LocalColourAt(int32_t j) const { return StepPointer(fLocal, intptr_t(j) * fColumnStep); }
  bool HasLocalSlot() const { return fHasLocalSlot; }
  const std::vector<TKeepDropColourValue>& Colours() const {
    RefreshLocal();
    return fColours;
  }
  int32_t ColourCount() const { return int32_t(fColours.size()); }
  const VBitCursor& BitCursor() const { return fBit; }

 private:
  void Move(int32_t v, int32_t h) {
    const int32_t index = fBit.bit + h;
    // Floor division: a negative remainder takes 32 and one word less.
    const int32_t words = index >> 5;
    fBit.bit = index & 31;
    fBit.word = StepPointer(fBit.word, intptr_t(words) + intptr_t(v) * fBit.wordsPerRow);
    fLocal = StepPointer(fLocal, intptr_t(h) * fColumnStep + intptr_t(v) * fRowStep);
  }

  // The area's bits of the rectangle into the zeroed buffer at `first`.
  void ReadCellBits(const VRect& rect, const VBitCursor& first) const;

  TKeepDropArea* fArea;  // not owned
  std::unique_ptr<TBitBuffer> fBits;
  VBitCursor fBit{nullptr, 0, 0};
  std::unique_ptr<Map> fMap;
  const Sample* fLocal = nullptr;
  int32_t fColumnStep = 0;
  int32_t fRowStep = 0;
  bool fHasLocalSlot = false;
  mutable std::vector<TKeepDropColourValue> fColours;  // the local slot is refreshed on reading
};

using TKeepDropColourSource = TKeepDropColourSourceOf<TKeepDropDepth8>;
using TSKeepDropColourSource = TKeepDropColourSourceOf<TKeepDropDepth16>;

extern template class TKeepDropColourSourceOf<TKeepDropDepth8>;
extern template class TKeepDropColourSourceOf<TKeepDropDepth16>;
