// The undoable actions of the magic brush and the whole-image command: the
// shared keep/drop operator run over an area into an XOR difference. Under a
// stroke the operator's result is blended with the current mask by the
// stroke's coverage; over the whole image it is taken as it is. The
// constructors compute the whole difference; Apply (the host actions') puts
// it into the document and takes it back again.
#pragma once

#include "core/framework/Action.h"
#include "core/image/BufferImage.h"
#include "tools/HostActions.h"

// Mask only, 8-bit.
class TMagicToolAction final : public THostOpacityAction {
 public:
  // The buffer over the mask's bounds clipped to the document.
  TMagicToolAction(TBufferImage& strokeMask, bool newStep);
  // Over FilterRect, always a new step.
  TMagicToolAction();
};

// Mask only, 16-bit.
class TSMagicToolAction final : public THostSOpacityAction {
 public:
  TSMagicToolAction(TSBufferImage& strokeMask, bool newStep);
  TSMagicToolAction();
};

// The colour channels and the mask, 8-bit: the operator cleans or restores
// colour together with the mask. Applying it sets the colour-changed flag.
class TColourMagicToolAction final : public THostAction {
 public:
  TColourMagicToolAction(TBufferImage& strokeMask, bool newStep);
  TColourMagicToolAction();
};

class TSColourMagicToolAction final : public THostSAction {
 public:
  TSColourMagicToolAction(TSBufferImage& strokeMask, bool newStep);
  TSColourMagicToolAction();
};

// The colour classes while decontaminating, or while the document's colours
// have been changed and the mode is not erase; the opacity classes otherwise.
bool MagicActionCarriesColour();

// The stroke form of the chosen class, or null when its allocation fails.
// XCancel when Esc stops the computation; nothing is made then.
FAction* NewMagicStrokeAction(TBufferImage& strokeMask, bool newStep);
FAction* NewMagicStrokeSAction(TSBufferImage& strokeMask, bool newStep);
// The whole-image form of the chosen class, or null.
FAction* NewMagicWholeAction();
FAction* NewMagicWholeSAction();
