/*
 * Computes the magic tool's change into an action's buffer, for both depths, with or without
 * colour. The factories at the end ask MagicActionCarriesColour which class to make. The base
 * constructor sizes the buffer first; then the constructor's body opens the host images, acquires
 * the keep/drop operator on them and runs a kernel over the buffer. Stroke forms also hand the
 * kernel the stroke mask, whole forms cover FilterRect.
 */
#include "tools/MagicActions.h"

#include "core/framework/HostDoc.h"
#include "core/framework/ToolboxState.h"
#include "core/host/HostImages.h"
#include "core/host/PlugIn.h"
#include "keepdrop/KeepDropOp.h"
#include "keepdrop/MagicKernels.h"

#include <new>

namespace {

// Picks the acquire function that belongs to a depth, so the fill templates below are written once
// for both.
template <class D>
struct TAcquire;
template <>
struct TAcquire<TKeepDropDepth8> {
  static TKeepDropOpHandle Op(IOfflineImage* readBack, IOfflineImage* source) {
    return AcquireKeepDropOp(readBack, source);
  }
};
template <>
struct TAcquire<TKeepDropDepth16> {
  static TSKeepDropOpHandle Op(IOfflineImage* readBack, IOfflineImage* source) {
    return AcquireSKeepDropOp(readBack, source);
  }
};

// The read-back image shows the document as the plug-in has written it so
// far: the mask alone, or the colour channels and the mask.
template <bool kColour>
struct TReadBackOf {
  using Type = TReadOutOpacityHostImage;
};
template <>
struct TReadBackOf<true> {
  using Type = TReadOutHostImage;
};

// Fills the action's buffer under the stroke. The operator's use lasts as
// long as the drive; the images go when this returns.
template <class D, bool kColour, class Buffer>
void FillUnderStroke(Buffer& buffer, IOfflineImage& strokeMask) {
  // The images are declared before the operator handle, which is made from their addresses: locals
  // are destroyed in reverse order, so the handle goes first, while both images still exist.
  typename TReadBackOf<kColour>::Type readBack;
  TInColourHostImage source;
  const TKeepDropOpHandleOf<D> op = TAcquire<D>::Op(&readBack, &source);
  const TMagicKernelOf<D> parameters(op, &strokeMask, kColour ? readBack.channelCount : 1);
  TMagicKernelOf<D>::Run(buffer, parameters);
}

template <class D, bool kColour, class Buffer>
void FillWhole(Buffer& buffer) {
  // The same images and the same order of declaration as under a stroke, but the kernel gets the
  // operator alone, with no coverage to blend by.
  typename TReadBackOf<kColour>::Type readBack;
  TInColourHostImage source;
  const TKeepDropOpHandleOf<D> op = TAcquire<D>::Op(&readBack, &source);
  TMagicAreaKernelOf<D>::Run(buffer, op);
}

template <class Action, class Plain, class Mask>
FAction* NewStroke(Mask& mask, bool newStep) {
  // The choice is made at each call, so a new mode counts from the next action on. nothrow turns
  // only a failed allocation of the object into null; an exception from the constructor still
  // reaches the caller.
  if (MagicActionCarriesColour()) return new (std::nothrow) Action(mask, newStep);
  return new (std::nothrow) Plain(mask, newStep);
}
template <class Action, class Plain>
FAction* NewWhole() {
  if (MagicActionCarriesColour()) return new (std::nothrow) Action();
  return new (std::nothrow) Plain();
}

}  // namespace

bool MagicActionCarriesColour() {
  if (IsDecontaminating()) return true;
  // Both conditions are needed here: changed colours in erase mode still give the mask-only class.
  return THostDoc::Instance().colourChanged && GetEraseRestoreMode() != kEraseMode;
}

// The stroke mask serves twice: as the rectangle that sizes the buffer, and as the coverage in the
// fill.
TMagicToolAction::TMagicToolAction(TBufferImage& mask, bool newStep) : THostOpacityAction(mask, newStep) {
  FillUnderStroke<TKeepDropDepth8, false>(*buffer, mask);
}
TMagicToolAction::TMagicToolAction() : THostOpacityAction(FilterRect, true) {
  FillWhole<TKeepDropDepth8, false>(*buffer);
}

TSMagicToolAction::TSMagicToolAction(TSBufferImage& mask, bool newStep) : THostSOpacityAction(mask, newStep) {
  FillUnderStroke<TKeepDropDepth16, false>(*buffer, mask);
}
TSMagicToolAction::TSMagicToolAction() : THostSOpacityAction(FilterRect, true) {
  FillWhole<TKeepDropDepth16, false>(*buffer);
}

TColourMagicToolAction::TColourMagicToolAction(TBufferImage& mask, bool newStep)
    : THostAction(mask, kColoursChanged, newStep) {
  FillUnderStroke<TKeepDropDepth8, true>(*buffer, mask);
}
TColourMagicToolAction::TColourMagicToolAction() : THostAction(FilterRect, kColoursChanged, true) {
  FillWhole<TKeepDropDepth8, true>(*buffer);
}

TSColourMagicToolAction::TSColourMagicToolAction(TSBufferImage& mask, bool newStep)
    : THostSAction(mask, kColoursChanged, newStep) {
  FillUnderStroke<TKeepDropDepth16, true>(*buffer, mask);
}
TSColourMagicToolAction::TSColourMagicToolAction() : THostSAction(FilterRect, kColoursChanged, true) {
  FillWhole<TKeepDropDepth16, true>(*buffer);
}

FAction* NewMagicStrokeAction(TBufferImage& mask, bool newStep) {
  return NewStroke<TColourMagicToolAction, TMagicToolAction>(mask, newStep);
}
FAction* NewMagicStrokeSAction(TSBufferImage& mask, bool newStep) {
  return NewStroke<TSColourMagicToolAction, TSMagicToolAction>(mask, newStep);
}
FAction* NewMagicWholeAction() { return NewWhole<TColourMagicToolAction, TMagicToolAction>(); }
FAction* NewMagicWholeSAction() { return NewWhole<TSColourMagicToolAction, TSMagicToolAction>(); }
