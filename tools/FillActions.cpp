/*
 * Computes a bucket fill as an XOR difference grown from one clicked pixel, and picks the action
 * that holds it. NewFillAction chooses the class; its constructor runs the flood fill from the
 * seed into the buffer, and the document stays untouched until Apply. Both fill paths first clip
 * the walk to the images they lock and stop early when the seed lies outside it.
 */
#include "tools/FillActions.h"

#include "core/framework/HostDoc.h"
#include "core/framework/ToolboxState.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostImages.h"
#include "core/host/PlugIn.h"
#include "fill/FloodFill.h"
#include "tools/OpacityFillContext.h"
#include "tools/RestoreFloodContext.h"

namespace {

// Half-open on both axes: with left 0 and right 10, h = 9 is inside and h = 10 is not, so an empty
// rectangle holds no seed.
bool Inside(const VRect& r, const VPoint& p) {
  return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right;
}

// Full for every mode but erase.
template <class Depth>
typename Depth::Sample OpacityFillValue() {
  using Sample = typename Depth::Sample;
  return GetEraseRestoreMode() == kEraseMode ? Sample(0) : Sample(TFillContextOf<Depth>::kFull);
}

// The read-out mask: what this run has written to the mask so far.
template <class Depth>
void FillOpacity(TBufferImageOf<Depth>& buffer, const VPoint& seed) {
  TReadOutOpacityHostImage current;
  const XRect walk = FillWalkBounds(buffer, current);
  if (!Inside(walk, seed)) return;
  TFillContextOf<Depth> context(current, buffer, OpacityFillValue<Depth>(), walk, current.TileSize());
  TiledFloodFill(&seed, &seed + 1, context, kFillingProgressKind);
}

template <class Depth>
void FillRestore(TBufferImageOf<Depth>& buffer, const VPoint& seed) {
  TReadOutHostImage current;
  TInColourHostImage hostColour;
  const XRect walk = FillWalkBounds(buffer, current, &hostColour);
  if (!Inside(walk, seed)) return;
  const TRestoreFillContextOf<Depth> parameters(current, hostColour);
  const TRestoreFillContextOf<Depth> working(parameters, buffer);
  TRestoreFloodContextOf<Depth> context(working, walk, current.TileSize());
  TiledFloodFill(&seed, &seed + 1, context, kFillingProgressKind);
}

}  // namespace

XRect FillWalkBounds(const VRect& buffer, const VRect& current, const VRect* hostColour) {
  XRect walk = IntersectRects(FilterRect, buffer);
  walk.Intersect(current);
  // Null for the opacity fill, which reads no host colour.
  if (hostColour) walk.Intersect(*hostColour);
  return walk;
}

// The base constructor has already made the buffer when the body runs, so it can be dereferenced
// here; if the fill throws, the base and its buffer are destroyed with the exception.
TFillOpacityAction::TFillOpacityAction(const VPoint& seed) : THostOpacityAction(FilterRect, true) {
  FillOpacity<TDepthOps8>(*buffer, seed);
}
TSFillOpacityAction::TSFillOpacityAction(const VPoint& seed) : THostSOpacityAction(FilterRect, true) {
  FillOpacity<TDepthOps16>(*buffer, seed);
}
TRestoreFillAction::TRestoreFillAction(const VPoint& seed) : THostAction(FilterRect, kColoursLeave, true) {
  FillRestore<TDepthOps8>(*buffer, seed);
}
TSRestoreFillAction::TSRestoreFillAction(const VPoint& seed) : THostSAction(FilterRect, kColoursLeave, true) {
  FillRestore<TDepthOps16>(*buffer, seed);
}

std::unique_ptr<FAction> NewFillAction(const VPoint& seed) {
  // Colour is written only when restoring after a colour change; erasing, or restoring with
  // colours unchanged, needs the mask alone.
  const bool colour = GetEraseRestoreMode() != kEraseMode && THostDoc::Instance().colourChanged;
  if (Is16Bit()) {
    if (colour) return std::make_unique<TSRestoreFillAction>(seed);
    return std::make_unique<TSFillOpacityAction>(seed);
  }
  if (colour) return std::make_unique<TRestoreFillAction>(seed);
  return std::make_unique<TFillOpacityAction>(seed);
}
