// The bucket fill's undoable actions: one click changes the mask over the
// 4-connected region around the clicked pixel. In erase mode the region of
// not fully transparent pixels becomes transparent, bounded by transparent
// ones; otherwise the region of not fully opaque pixels becomes opaque,
// bounded by opaque ones, and the restore forms also give the region the
// host document's own colour back. The constructor computes the difference
// with the tiled flood fill; Apply (the host actions') puts it into the
// document and takes it back again. Every fill is an undo step of its own.
#pragma once

#include "core/framework/Action.h"
#include "core/image/Geometry.h"
#include "tools/HostActions.h"

#include <cstdint>
#include <memory>

// The progress text while a fill runs (string 1212).
constexpr int32_t kFillingProgressKind = 2;

// The mask alone, 8-bit: 0 in erase mode, else 255.
class TFillOpacityAction final : public THostOpacityAction {
 public:
  // The buffer over FilterRect; the region grows from the seed (document
  // coordinates). A seed outside FilterRect or the images leaves the buffer
  // at no change. XCancel when Esc stops the fill.
  explicit TFillOpacityAction(const VPoint& seed);
};

// The mask alone, 16-bit: 0 in erase mode, else 32768.
class TSFillOpacityAction final : public THostSOpacityAction {
 public:
  explicit TSFillOpacityAction(const VPoint& seed);
};

// Colour and mask, 8-bit: full opacity and the host's colour. Applying it
// leaves the colour-changed flag as it is.
class TRestoreFillAction final : public THostAction {
 public:
  explicit TRestoreFillAction(const VPoint& seed);
};

// Colour and mask, 16-bit.
class TSRestoreFillAction final : public THostSAction {
 public:
  explicit TSRestoreFillAction(const VPoint& seed);
};

// The walk's bounds: FilterRect and the bounds of every image the fill
// reads or writes, so that no tile is locked outside any of them.
XRect FillWalkBounds(const VRect& buffer, const VRect& current, const VRect* hostColour = nullptr);

// The action of the depth, the mode and the colour state: the restore fill
// when restoring with colours changed, else the opacity fill. XCancel (Esc)
// and std::bad_alloc pass through; the half-built action is gone then.
std::unique_ptr<FAction> NewFillAction(const VPoint& seed);
