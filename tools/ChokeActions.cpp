/*
 * Each action chokes into a separate buffer first and writes the current image afterwards, so a
 * cancel during the choke leaves before that write begins.
 */
#include "tools/ChokeActions.h"

#include "core/host/HostImages.h"
#include "core/host/PlugIn.h"
#include "tools/ChokeKernels.h"
#include "tools/ComputedImageWrite.h"
#include "tools/MaskedImageWrite.h"

#include <algorithm>

TChokeAction::TChokeAction(double amount) : THostOpacityAction(FilterRect, true) {
  TReadOutOpacityHostImage current;
  const auto computed = ChokeImage8(*buffer, current, amount);
  WriteComputedImage8(*this, current, *computed);
}

TChokeAction::TChokeAction(TBufferImage& start, TBufferImage& mask, bool newStep, double amount)
    : THostOpacityAction(mask, newStep) {
  // Choking the stroke's start keeps steps from compounding: two at 3 pixels over one spot still
  // choke by 3.
  const auto computed = ChokeImage8(*buffer, start, amount);
  TReadOutOpacityHostImage current;
  WriteMaskedImage8(*this, current, *computed, mask, start);
}

TSChokeAction::TSChokeAction(double amount) : THostSOpacityAction(FilterRect, true) {
  TReadOutOpacityHostImage current;
  const auto computed = ChokeImage16(*buffer, current, amount);
  WriteComputedImage16(*this, current, *computed);
}

TSChokeAction::TSChokeAction(TSBufferImage& start, TSBufferImage& mask, bool newStep, double amount)
    : THostSOpacityAction(mask, newStep) {
  const auto computed = ChokeImage16(*buffer, start, amount);
  TReadOutOpacityHostImage current;
  WriteMaskedImage16(*this, current, *computed, mask, start);
}

// The sign plays no part: 12.5 and -12.5 both have 12 whole pixels and give 13, while 3 gives 4,
// raised to 8.
int32_t ChokeCopyMargin(double amount) { return std::max(8, ChokeDistanceOf(amount).whole + 1); }
