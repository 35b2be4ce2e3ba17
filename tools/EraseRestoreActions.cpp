/*
 * Picks and builds the undoable change for a brush step, an airbrush step or a whole-image apply.
 * The New functions choose the class from the mode and from whether the colours have changed. Each
 * constructor lets its base set up the buffer first, over the stroke's mask or FilterRect, and
 * then calls a helper here that opens the host's images and runs the kernel filling that buffer.
 * The host images are open just for that one run.
 */
#include "tools/EraseRestoreActions.h"

#include "core/framework/HostDoc.h"
#include "core/framework/ToolboxState.h"
#include "core/host/HostImages.h"
#include "core/host/PlugIn.h"
#include "keepdrop/KeepDropArea.h"
#include "tools/EraseRestoreKernels.h"

#include <new>

namespace {

constexpr uint8_t kFull8 = 255;
// Full opacity in 16 bits is 32768, not 65535.
constexpr uint16_t kFull16 = 32768;

// The opacity kernels read the mask as this run has written it so far.
template <class Depth, class Buffer>
void OpacityStroke(Buffer& buffer, IOfflineImage& mask, typename Depth::Sample target, bool keepProtected) {
  TReadOutOpacityHostImage current;
  // A null area tells the kernel that no pixel is kept, so the highlight is not looked at.
  TOpacityStrokeKernelOf<Depth>::Run(buffer, current, mask, target, keepProtected ? &GetKeepArea() : nullptr);
}

// The fill takes no keep area, so a whole-image erase or restore changes pixels painted as keep as
// well.
template <class Depth, class Buffer>
void OpacityFill(Buffer& buffer, typename Depth::Sample target, int32_t kind) {
  TReadOutOpacityHostImage current;
  TOpacityFillKernelOf<Depth>::Run(buffer, current, target, kind);
}

template <class Depth, class Buffer>
void RestoreStroke(Buffer& buffer, IOfflineImage& mask, bool keepProtected) {
  TReadOutHostImage current;
  // The current image has the colours together with the mask, while this one supplies the host's
  // colour that the stroke blends towards.
  TInColourHostImage source;
  TRestoreStrokeKernelOf<Depth>::Run(buffer, current, source, mask, keepProtected ? &GetKeepArea() : nullptr);
}

template <class Depth, class Buffer>
void RestoreArea(Buffer& buffer) {
  TReadOutHostImage current;
  TInColourHostImage source;
  // Built from both images and declared after them, so they outlive it and the run.
  const TRestoreFillContextOf<Depth> parameters(current, source);
  RunRestoreArea<Depth>(buffer, parameters);
}

// Any mode other than kRestoreMode counts as erasing in the functions below.
bool Restoring() { return GetEraseRestoreMode() == kRestoreMode; }
// While the colours are unchanged, only the mask needs restoring, and the mask-only actions are
// enough.
bool RestoringColour() { return Restoring() && THostDoc::Instance().colourChanged; }

}  // namespace

TSetOpacityAction::TSetOpacityAction(uint8_t target, TBufferImage& mask, bool newStep)
    : THostOpacityAction(mask, newStep) {
  // The base is complete by now, so the buffer exists over the mask's bounds. False means that the
  // brush, unlike the airbrush, also changes kept pixels.
  OpacityStroke<TDepthOps8>(*buffer, mask, target, false);
}
TSetOpacityAction::TSetOpacityAction(uint8_t target, int32_t progressKind)
    : THostOpacityAction(FilterRect, true) {
  OpacityFill<TDepthOps8>(*buffer, target, progressKind);
}

TSetSOpacityAction::TSetSOpacityAction(uint16_t target, TSBufferImage& mask, bool newStep)
    : THostSOpacityAction(mask, newStep) {
  OpacityStroke<TDepthOps16>(*buffer, mask, target, false);
}
TSetSOpacityAction::TSetSOpacityAction(uint16_t target) : THostSOpacityAction(FilterRect, true) {
  // The progress shows the erasing kind even when the target is full opacity.
  OpacityFill<TDepthOps16>(*buffer, target, kErasingProgressKind);
}

TSetAirbrushOpacityAction::TSetAirbrushOpacityAction(uint8_t target, TBufferImage& mask, bool newStep)
    : THostOpacityAction(mask, newStep) {
  OpacityStroke<TDepthOps8>(*buffer, mask, target, true);
}

TSetSAirbrushOpacityAction::TSetSAirbrushOpacityAction(uint16_t target, TSBufferImage& mask, bool newStep)
    : THostSOpacityAction(mask, newStep) {
  OpacityStroke<TDepthOps16>(*buffer, mask, target, true);
}

TRestoreAction::TRestoreAction(TBufferImage& mask, bool newStep, bool keepProtected)
    : THostAction(mask, kColoursChanged, newStep) {
  RestoreStroke<TDepthOps8>(*buffer, mask, keepProtected);
}
// kColoursOwn fits this form alone: it replaces the colour in all of FilterRect, where a stroke
// brings back just a part and so uses kColoursChanged.
TRestoreAction::TRestoreAction() : THostAction(FilterRect, kColoursOwn, true) { RestoreArea<TDepthOps8>(*buffer); }

TRestoreSAction::TRestoreSAction(TSBufferImage& mask, bool newStep, bool keepProtected)
    : THostSAction(mask, kColoursChanged, newStep) {
  RestoreStroke<TDepthOps16>(*buffer, mask, keepProtected);
}
TRestoreSAction::TRestoreSAction() : THostSAction(FilterRect, kColoursOwn, true) {
  RestoreArea<TDepthOps16>(*buffer);
}

FAction* NewBrushStrokeAction(TBufferImage& mask, bool newStep) {
  // The colour case is tested first, since the opacity action below would bring back the mask and
  // leave the changed colours in place.
  if (RestoringColour()) return new (std::nothrow) TRestoreAction(mask, newStep);
  // The target is 255 when restoring and 0 when erasing; how far a pixel moves towards it depends
  // on the mask.
  return new (std::nothrow) TSetOpacityAction(Restoring() ? kFull8 : 0, mask, newStep);
}
FAction* NewBrushStrokeSAction(TSBufferImage& mask, bool newStep) {
  if (RestoringColour()) return new (std::nothrow) TRestoreSAction(mask, newStep);
  return new (std::nothrow) TSetSOpacityAction(Restoring() ? kFull16 : 0, mask, newStep);
}
// The colour restore of the airbrush keeps the keep highlight too.
FAction* NewAirbrushStrokeAction(TBufferImage& mask, bool newStep) {
  if (RestoringColour()) return new (std::nothrow) TRestoreAction(mask, newStep, true);
  // Protection needs no argument here because the airbrush class always asks for it.
  return new (std::nothrow) TSetAirbrushOpacityAction(Restoring() ? kFull8 : 0, mask, newStep);
}
FAction* NewAirbrushStrokeSAction(TSBufferImage& mask, bool newStep) {
  if (RestoringColour()) return new (std::nothrow) TRestoreSAction(mask, newStep, true);
  // The same choice in 16 bits, with 32768 in place of 255 as the restoring target.
  return new (std::nothrow) TSetSAirbrushOpacityAction(Restoring() ? kFull16 : 0, mask, newStep);
}
FAction* NewWholeImageAction() {
  // No mask is passed, which selects the constructor over FilterRect; it always starts a new undo
  // step.
  if (RestoringColour()) return new (std::nothrow) TRestoreAction();
  return new (std::nothrow) TSetOpacityAction(Restoring() ? kFull8 : 0);
}
FAction* NewWholeImageSAction() {
  if (RestoringColour()) return new (std::nothrow) TRestoreSAction();
  return new (std::nothrow) TSetSOpacityAction(Restoring() ? kFull16 : 0);
}
