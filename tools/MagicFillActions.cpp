/*
 * Fills holes or clears islands by searching first and writing second. Each pass gathers regions
 * from the mask, drops those that do not qualify, and only then writes the change into the
 * action's buffer. A negative speck size selects the search in the square, where enclosed regions
 * are kept; zero or more selects FilterRect, where regions are kept by size. The constructors pass
 * -1 for a square and clamp the caller's size for the whole image.
 */
#include "tools/MagicFillActions.h"

#include "core/host/HostImages.h"
#include "core/host/PlugIn.h"
#include "tools/OpacityFillRecord.h"
#include "tools/RestoreFillContext.h"
#include "tools/SpeckRemoval.h"

bool MagicFillStep = true;

namespace {

template <class Depth>
void FindIn(TSpeckRegions& regions, IOfflineImage& mask, const VRect& area, TSpeckKind kind) {
  if constexpr (Depth::k16Bit)
    FindSSpecks(regions, mask, 0, area, kind);
  else
    FindSpecks(regions, mask, 0, area, kind);
}

// The search runs over the square and its one-pixel ring (the document's
// edge may take the ring's place), and only what stays clear of the ring counts.
VRect Ringed(const VRect& r) { return VRect{r.top - 1, r.left - 1, r.bottom + 1, r.right + 1}; }

// A square pass (speckSize < 0) or a whole-image one over the mask alone.
template <class Depth, class Buffer>
void OpacityPass(Buffer& buffer, const VRect& square, int32_t speckSize, bool fill) {
  constexpr uint32_t kFull = Depth::k16Bit ? 32768 : 255;
  const TSpeckKind kind = fill ? TSpeckKind::kHoles : TSpeckKind::kIslands;
  TSpeckRegions regions;
  {
    // The search image has its own block, so it is gone before the images for the fill are opened.
    TReadOutOpacityHostImage mask;
    if (speckSize < 0) {
      // A square {10, 10, 20, 20} is searched as {9, 9, 21, 21}. A region that enters the ring
      // goes on outside the square, so it is not enclosed and is dropped.
      FindIn<Depth>(regions, mask, Ringed(square), kind);
      KeepEnclosedSpecks(regions, square);
    } else {
      FindIn<Depth>(regions, mask, FilterRect, kind);
      KeepSmallSpecks(regions, speckSize);
    }
  }
  if (regions.empty()) return;
  TReadOutOpacityHostImage source;
  TOpacityFillRecordOf<Depth> record(source, buffer, typename Depth::Sample(fill ? kFull : 0));
  // The fill gets the square without its ring: the ring is searched but not filled.
  FillSpecks(record, regions, speckSize < 0 ? square : FilterRect, buffer.TileSize());
}

// Holes only, since islands are cleared in the mask and need no colour back.
template <class Depth, class Buffer>
void ColourPass(Buffer& buffer, const VRect& square, int32_t speckSize) {
  TSpeckRegions regions;
  {
    TReadOutOpacityHostImage mask;
    if (speckSize < 0) {
      FindIn<Depth>(regions, mask, Ringed(square), TSpeckKind::kHoles);
      KeepEnclosedSpecks(regions, square);
    } else {
      FindIn<Depth>(regions, mask, FilterRect, TSpeckKind::kHoles);
      KeepSmallSpecks(regions, speckSize);
    }
  }
  if (regions.empty()) return;
  TReadOutHostImage current;
  TInColourHostImage hostColour;
  const TRestoreFillContextOf<Depth> parameters(current, hostColour);
  TRestoreFillContextOf<Depth> record(parameters, buffer);
  RestoreSpecks(record, regions, speckSize < 0 ? square : FilterRect, buffer.TileSize());
}

}  // namespace

VRect MagicFillSquare(const VPoint& p, int32_t s, const VRect& bounds) {
  const int32_t half = s / 2;
  // The far edges add s itself, not half twice, so odd sides keep their length: s = 5 at {10, 10}
  // gives {8, 8, 13, 13}.
  const VRect square{p.v - half, p.h - half, p.v - half + s, p.h - half + s};
  return IntersectRects(square, bounds);
}

// The step flag is read at construction; the tool clears it only after the action has gone to the
// document.
TMagicFillOpacityAction::TMagicFillOpacityAction(const VRect& rect, bool fill)
    : THostOpacityAction(rect, MagicFillStep) {
  OpacityPass<TDepthOps8>(*buffer, rect, -1, fill);
}
TMagicFillOpacityAction::TMagicFillOpacityAction(int32_t speckSize, bool fill) : THostOpacityAction(FilterRect, true) {
  // A negative size would select the square search in OpacityPass, so it becomes 0.
  OpacityPass<TDepthOps8>(*buffer, FilterRect, speckSize < 0 ? 0 : speckSize, fill);
}

TSMagicFillOpacityAction::TSMagicFillOpacityAction(const VRect& rect, bool fill)
    : THostSOpacityAction(rect, MagicFillStep) {
  OpacityPass<TDepthOps16>(*buffer, rect, -1, fill);
}
TSMagicFillOpacityAction::TSMagicFillOpacityAction(int32_t speckSize, bool fill)
    : THostSOpacityAction(FilterRect, true) {
  OpacityPass<TDepthOps16>(*buffer, FilterRect, speckSize < 0 ? 0 : speckSize, fill);
}

TMagicFillAction::TMagicFillAction(const VRect& rect) : THostAction(rect, kColoursChanged, MagicFillStep) {
  ColourPass<TDepthOps8>(*buffer, rect, -1);
}
// The tool uses this form when the colours are already marked changed, so there is no flag to set.
TMagicFillAction::TMagicFillAction(int32_t speckSize) : THostAction(FilterRect, kColoursLeave, true) {
  ColourPass<TDepthOps8>(*buffer, FilterRect, speckSize < 0 ? 0 : speckSize);
}

TSMagicFillAction::TSMagicFillAction(const VRect& rect) : THostSAction(rect, kColoursChanged, MagicFillStep) {
  ColourPass<TDepthOps16>(*buffer, rect, -1);
}
TSMagicFillAction::TSMagicFillAction(int32_t speckSize) : THostSAction(FilterRect, kColoursLeave, true) {
  ColourPass<TDepthOps16>(*buffer, FilterRect, speckSize < 0 ? 0 : speckSize);
}
