// The undoable choke (positive amount) or spread (negative) of the mask:
// the whole image at once, or one drag step of the chisel, which chokes the
// mask as it stood when the stroke began and blends that into the stroke's
// coverage. Pixels painted as keep never change.
#pragma once

#include "core/image/BufferImage.h"
#include "tools/HostActions.h"

// 8-bit masks.
class TChokeAction final : public THostOpacityAction {
 public:
  // Every pixel of FilterRect, a new step.
  explicit TChokeAction(double amount);
  // Over the stroke mask's bounds: the stroke-start image choked, blended
  // from that image by the mask (the stroke's coverage so far). The start
  // image must hold the mask as the stroke found it over the mask's bounds
  // grown by ChokeCopyMargin(amount).
  TChokeAction(TBufferImage& strokeStart, TBufferImage& strokeMask, bool newStep, double amount);
};

// 16-bit masks.
class TSChokeAction final : public THostSOpacityAction {
 public:
  explicit TSChokeAction(double amount);
  TSChokeAction(TSBufferImage& strokeStart, TSBufferImage& strokeMask, bool newStep, double amount);
};

// How far beyond a stroke mask the choke reads: whole pixels + 1, and never
// less than the 8 pixels the stroke copies anyway.
int32_t ChokeCopyMargin(double amount);
