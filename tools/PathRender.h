// Rendering the closed path into the mask: a click inside changes the inside,
// a click outside everything outside, by the airbrush's mask action of the
// current mode over a soft-edged coverage of the path. One undoable step,
// which also takes the path away (TRenderAction).
#pragma once

#include "core/image/Geometry.h"
#include "core/image/BufferImage.h"
#include "paths/PathGeometry.h"
#include "paths/PathRaster.h"

#include <cstdint>
#include <memory>
#include <vector>

// The blur's sigma for the edge softness s (0..128):
// ((s + 10)^2 - 100) * 64 / 70125, 0 for s = 0.
double PathRenderSigma(int32_t s);
// How far the coverage reaches past the path's rectangle, as a negative
// margin: 2.5 (sigma + 0.4) less the brush reach of edge s, truncated.
int32_t PathRenderMargin(int32_t s);

struct TPathRenderRects {
  XRect path;     // the path's pixels, clipped to the mask; empty without edges
  XRect widened;  // the path's rectangle with the margin, clipped; empty with it
};
// From the edges' bounds (hasEdges false: none were built, the bounds are
// still the unwidened start values) and the mask's bounds.
TPathRenderRects PathRenderRects(const TDoubleRect& bounds, bool hasEdges, const VRect& mask, int32_t s);

// The coverage of one render: over the widened rectangle for a click inside,
// else over the whole mask and inverted; blurred by the softness's sigma.
// Only the path's rectangle is rasterised; tiles left uniform keep no storage.
std::unique_ptr<TBufferImage> RenderPathCoverage(const std::vector<TPathEdge>& edges, const TPathRenderRects& rects,
                                                 bool inside, const VRect& maskBounds, VPoint tile, int32_t s);

// The click at point, in view coordinates of the active work view, with the
// softness s. Failures are exceptions; before the commit nothing has changed.
// Without an active work view there is no click to place, and nothing is done.
void RenderPathToMask(VShortPoint point, int32_t s);
