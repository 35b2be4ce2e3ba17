// The magic wand's undoable actions: a click changes the mask over the
// 4-connected region around the clicked pixel whose pixels the keep/drop
// operator would erase (erase mode) or give opacity (restore and dual), and
// each pixel of the region takes the operator's result. The constructor
// grows the whole region into the XOR buffer; Apply (the host actions')
// puts it into the document and takes it back again. Every click is an undo
// step of its own.
#pragma once

#include "core/image/Geometry.h"
#include "tools/HostActions.h"

#include <cstdint>

// Mask only, 8-bit.
class TWandAction final : public THostOpacityAction {
 public:
  // The buffer over FilterRect clipped to the document; the region grows
  // from the click (document coordinates), which must lie inside it (else
  // the buffer stays empty). XCancel when Esc stops the growing.
  explicit TWandAction(const VPoint& click);
};

// Mask only, 16-bit.
class TSWandAction final : public THostSOpacityAction {
 public:
  explicit TSWandAction(const VPoint& click);
};

// The colour channels and the mask, 8-bit: the operator cleans or restores
// colour with the mask. Applying it sets the colour-changed flag.
class TColourWandAction final : public THostAction {
 public:
  explicit TColourWandAction(const VPoint& click);
};

class TSColourWandAction final : public THostSAction {
 public:
  explicit TSColourWandAction(const VPoint& click);
};

// Whether the operator's output pixel can be written over the read-back's:
// a colour operator writes `colourSamples` colour samples and the mask, an
// opacity one the mask alone, and the XOR covers the read-back's and the
// buffer's samples; all must be one count.
bool WandSampleCountsAgree(int32_t readBackChannels, int32_t bufferChannels, int32_t colourSamples);

// The class by depth and by the magic actions' colour rule, grown from the
// click; null when its allocation fails.
FAction* NewWandAction(const VPoint& click);
