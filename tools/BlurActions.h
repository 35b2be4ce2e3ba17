// The blur tool's undoable steps: the current opacity blurred, written into
// the action's difference where it is not painted as keep. The whole-image
// form blurs every pixel with one row; a drag step blurs each pixel of the
// stroke mask's bounds with the row its coverage selects. All the work is
// in the constructors; Apply is the opacity action's.
#pragma once

#include "core/image/OfflineImage.h"
#include "tools/HostActions.h"

class FAction;

// 8-bit mask channel.
class TBlurAction final : public THostOpacityAction {
 public:
  // Over FilterRect, a new step.
  explicit TBlurAction(double radius);
  // Over the stroke mask's bounds.
  TBlurAction(IOfflineImage& strokeMask, bool newStep, double radius);
};

// 16-bit mask channel.
class TSBlurAction final : public THostSOpacityAction {
 public:
  explicit TSBlurAction(double radius);
  TSBlurAction(IOfflineImage& strokeMask, bool newStep, double radius);
};

// Null when the action itself cannot be had; XCancel (Esc) and a failed
// strip's std::bad_alloc pass through. An action that changes nothing is
// still one.
FAction* NewBlurWholeAction(bool deep, double radius);
FAction* NewBlurStrokeAction(IOfflineImage& strokeMask, bool newStep, double radius);
FAction* NewBlurStrokeSAction(IOfflineImage& strokeMask, bool newStep, double radius);
