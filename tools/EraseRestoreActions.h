// The undoable changes of the brush and the airbrush, one per drag step, and
// of their whole-image apply: erase moves the mask towards transparent,
// restore towards opaque, weighted by the stroke's coverage; once the
// document's colours have been changed, restoring brings the host's own
// colour back with the mask. The constructors compute the difference; the
// host actions' Apply does, undoes and redoes it. The airbrush never changes
// a pixel painted as keep.
#pragma once

#include "core/framework/Action.h"
#include "core/image/BufferImage.h"
#include "tools/EraseRestoreKernels.h"
#include "tools/HostActions.h"

#include <cstdint>

// Mask only, 8-bit.
class TSetOpacityAction final : public THostOpacityAction {
 public:
  // Under the stroke: the buffer over the mask's bounds.
  TSetOpacityAction(uint8_t target, TBufferImage& strokeMask, bool newStep);
  // Everywhere in FilterRect, a new step.
  explicit TSetOpacityAction(uint8_t target, int32_t progressKind = kErasingProgressKind);
};

// Mask only, 16-bit.
class TSetSOpacityAction final : public THostSOpacityAction {
 public:
  TSetSOpacityAction(uint16_t target, TSBufferImage& strokeMask, bool newStep);
  explicit TSetSOpacityAction(uint16_t target);
};

// As the stroke form of TSetOpacityAction, the kept pixels left alone.
class TSetAirbrushOpacityAction final : public THostOpacityAction {
 public:
  TSetAirbrushOpacityAction(uint8_t target, TBufferImage& strokeMask, bool newStep);
};

class TSetSAirbrushOpacityAction final : public THostSOpacityAction {
 public:
  TSetSAirbrushOpacityAction(uint16_t target, TSBufferImage& strokeMask, bool newStep);
};

// Colour and mask, 8-bit.
class TRestoreAction final : public THostAction {
 public:
  // Under the stroke; applying it marks the colours changed. With
  // keepProtected (the airbrush) kept pixels stay as they are.
  TRestoreAction(TBufferImage& strokeMask, bool newStep, bool keepProtected = false);
  // The whole image back to the host's colour and full opacity; applying it
  // marks the colours as the host's again.
  TRestoreAction();
};

// Colour and mask, 16-bit.
class TRestoreSAction final : public THostSAction {
 public:
  TRestoreSAction(TSBufferImage& strokeMask, bool newStep, bool keepProtected = false);
  TRestoreSAction();
};

// The action of the current mode and colour state: restore with colours
// changed gives the restore action, restore otherwise the opacity action
// towards full, erase (and dual) towards 0. Null when its allocation fails;
// XCancel (Esc) or std::bad_alloc from the computation pass through.
FAction* NewBrushStrokeAction(TBufferImage& strokeMask, bool newStep);
FAction* NewBrushStrokeSAction(TSBufferImage& strokeMask, bool newStep);
FAction* NewAirbrushStrokeAction(TBufferImage& strokeMask, bool newStep);
FAction* NewAirbrushStrokeSAction(TSBufferImage& strokeMask, bool newStep);
FAction* NewWholeImageAction();
FAction* NewWholeImageSAction();
