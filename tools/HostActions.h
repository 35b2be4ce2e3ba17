// The actions that carry every change of the mask (and, for decontamination
// and colour restoration, of the colour) into the host's channels. A derived
// constructor computes the difference into the buffer and never writes to the
// host; Apply XORs it into the channels piece by piece on the host's tile
// grid and returns the action itself, so one call does, undoes and redoes.
#pragma once

#include "core/framework/Action.h"
#include "core/image/Geometry.h"
#include "tools/BufferAction.h"

#include <cstdint>

// Colour states of the colour forms, exchanged with the document's
// colour-changed flag at every apply.
enum : uint32_t { kColoursOwn = 0, kColoursChanged = 1, kColoursLeave = 2 };

// How often Apply reads a piece again after the host cancelled the read. A
// write is never repeated from a new read: the part already written would
// take the XOR twice; the write-back itself repeats a refused plane from the
// same pixels.
constexpr int32_t kApplyReadAttempts = 16;
// The progress text while a change goes to the host (string 1224).
constexpr int32_t kApplyingProgressKind = 14;

// kColour: the document's colour channels followed by the mask channel, one
// pixel interleaved, the mask sample last; else the mask channel alone.
template <class Depth, bool kColour>
class THostActionOf : public TBufferActionOf<Depth> {
 public:
  using Buffer = typename TBufferActionOf<Depth>::Buffer;
  using Sample = typename Depth::Sample;

  // Never stops half-way for a cancel: a piece whose read or write the host
  // cancels is read or written again (a bounded number of times). When the
  // host keeps refusing, the pieces already changed are XORed back, so the
  // channels hold what they held before, and Apply throws XOSError (170,
  // busy) rather than a silent cancel.
  FAction* Apply(FDocument& document) override;

  // Colour forms only: 0, 1, or 2 to leave the flag alone.
  uint32_t colourState = kColoursLeave;

 protected:
  // The buffer: the rectangle (document coordinates) clipped to the written
  // channels' bounds, on their tile grid, every tile unmapped with 0.
  THostActionOf(const VRect& rect, uint32_t colourState, bool newStep, uint32_t modified);
};

extern template class THostActionOf<TDepthOps8, false>;
extern template class THostActionOf<TDepthOps16, false>;
extern template class THostActionOf<TDepthOps8, true>;
extern template class THostActionOf<TDepthOps16, true>;

// The mask channel, 8-bit. Every caller but the revert passes modified 1.
class THostOpacityAction : public THostActionOf<TDepthOps8, false> {
 public:
  THostOpacityAction(const VRect& rect, bool newStep, uint32_t modified = kModified)
      : THostActionOf(rect, kColoursLeave, newStep, modified) {}
};

// The mask channel, 16-bit. Every caller but the revert passes modified 1.
class THostSOpacityAction : public THostActionOf<TDepthOps16, false> {
 public:
  THostSOpacityAction(const VRect& rect, bool newStep, uint32_t modified = kModified)
      : THostActionOf(rect, kColoursLeave, newStep, modified) {}
};

// Colour and mask channels, 8-bit.
class THostAction : public THostActionOf<TDepthOps8, true> {
 public:
  THostAction(const VRect& rect, uint32_t colourState, bool newStep, uint32_t modified = kModified)
      : THostActionOf(rect, colourState, newStep, modified) {}
};

// Colour and mask channels, 16-bit.
class THostSAction : public THostActionOf<TDepthOps16, true> {
 public:
  THostSAction(const VRect& rect, uint32_t colourState, bool newStep, uint32_t modified = kModified)
      : THostActionOf(rect, colourState, newStep, modified) {}
};
