/*
 * Builds undoable blur steps wholly in the constructors. Each base action is set up first; the
 * current opacity is then blurred into a separate image, which is written into the action. The
 * factories choose the 8-bit or 16-bit class.
 */
#include "tools/BlurActions.h"

#include "core/host/HostImages.h"
#include "core/host/PlugIn.h"
#include "tools/BlurKernels.h"
#include "tools/ComputedImageWrite.h"

#include <new>

TBlurAction::TBlurAction(double radius) : THostOpacityAction(FilterRect, true, kModified) {
  TReadOutOpacityHostImage source;
  const auto computed = BlurImage8(source, radius);
  WriteComputedImage8(*this, source, *computed);
}

TBlurAction::TBlurAction(IOfflineImage& strokeMask, bool newStep, double radius)
    : THostOpacityAction(strokeMask, newStep, kModified) {
  TReadOutOpacityHostImage source;
  // At radius 4, mask level 128 selects kernel row 20; level 0 selects row 0, which leaves the
  // pixel unchanged.
  const auto computed = BlurImageByMask8(source, strokeMask, radius);
  WriteComputedImage8(*this, source, *computed);
}

TSBlurAction::TSBlurAction(double radius) : THostSOpacityAction(FilterRect, true, kModified) {
  TReadOutOpacityHostImage source;
  // From radius 0.2 up, the 16-bit sums come out as multiples of 128; below that, samples are
  // copied exactly.
  const auto computed = BlurImage16(source, radius);
  WriteComputedImage16(*this, source, *computed);
}

TSBlurAction::TSBlurAction(IOfflineImage& strokeMask, bool newStep, double radius)
    : THostSOpacityAction(strokeMask, newStep, kModified) {
  TReadOutOpacityHostImage source;
  const auto computed = BlurImageByMask16(source, strokeMask, radius);
  WriteComputedImage16(*this, source, *computed);
}

FAction* NewBlurWholeAction(bool deep, double radius) {
  if (deep) return new (std::nothrow) TSBlurAction(radius);
  return new (std::nothrow) TBlurAction(radius);
}
FAction* NewBlurStrokeAction(IOfflineImage& strokeMask, bool newStep, double radius) {
  return new (std::nothrow) TBlurAction(strokeMask, newStep, radius);
}
FAction* NewBlurStrokeSAction(IOfflineImage& strokeMask, bool newStep, double radius) {
  return new (std::nothrow) TSBlurAction(strokeMask, newStep, radius);
}
