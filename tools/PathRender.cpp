#include "tools/PathRender.h"

#include "core/framework/Cursor.h"
#include "base/Exceptions.h"
#include "core/framework/HostDoc.h"
#include "core/host/HostImages.h"
#include "core/image/BufferImage.h"
#include "core/image/GaussianBlur.h"
#include "core/image/RasterRows.h"
#include "paths/ActivePathView.h"
#include "paths/DocumentPath.h"
#include "paths/PathRaster.h"
#include "tools/BrushEngine.h"
#include "tools/RenderAction.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Not a number goes to lo; the result is then safe to convert.
double Clamp(double v, double lo, double hi) { return !(v >= lo) ? lo : v > hi ? hi : v; }

// Every byte 255 - v; a tile without storage keeps none and takes the
// inverse of its fill value, so the far uniform parts of a click outside
// cost no memory.
void InvertCoverage(TBufferImage& coverage) {
  auto piece = coverage.NewRectIterator(coverage);
  while (piece->Next()) {
    const VRect r = *piece;
    try {
      TPixelLock lock(coverage, r, false);
      InvertRows8(RowsOf(lock.Lock()), r.bottom - r.top, r.right - r.left);
      lock.Release();
    } catch (const XUnmapped& unmapped) {
      const uint8_t value = uint8_t(255 - unmapped.Value(0));
      coverage.UnmapTile(VPoint{r.top, r.left}, &value);
    }
  }
}

}  // namespace

// ((s + 10)^2 - 100) * 64 / 70125: the brush's spread term without its 0.4.
double PathRenderSigma(int32_t s) { return double((s + 10) * (s + 10) - 100) * 64.0 / 70125.0; }

int32_t PathRenderMargin(int32_t s) {
  return int32_t(2.5 * (PathRenderSigma(s) + 0.4) - BrushReach(s, 0));
}

TPathRenderRects PathRenderRects(const TDoubleRect& bounds, bool hasEdges, const VRect& mask, int32_t s) {
  TPathRenderRects out{};
  XRect& r = out.path;
  if (!hasEdges) {
    // The bounds are still +-1e30: no pixel belongs to the path.
    r = XRect{VRect{mask.top, mask.left, mask.top, mask.left}};
  } else {
    // Clamped as doubles before the conversion; the sides that end up
    // crossed (a path beside the document) close up to an empty rectangle.
    r.top = int32_t(Clamp(std::floor(bounds.minY), mask.top, mask.bottom));
    r.left = int32_t(Clamp(std::floor(bounds.minX), mask.left, mask.right));
    r.bottom = int32_t(Clamp(std::ceil(bounds.maxY), mask.top, mask.bottom));
    r.right = int32_t(Clamp(std::ceil(bounds.maxX), mask.left, mask.right));
    if (r.bottom < r.top) r.bottom = r.top;
    if (r.right < r.left) r.right = r.left;
  }
  const int32_t d = PathRenderMargin(s);
  XRect& w = out.widened;
  w.top = std::max(r.top + d, mask.top);
  w.left = std::max(r.left + d, mask.left);
  w.bottom = std::min(r.bottom - d, mask.bottom);
  w.right = std::min(r.right - d, mask.right);
  return out;
}

std::unique_ptr<TBufferImage> RenderPathCoverage(const std::vector<TPathEdge>& edges, const TPathRenderRects& rects,
                                                 bool inside, const VRect& maskBounds, VPoint tile, int32_t s) {
  auto coverage = std::make_unique<TBufferImage>(1, 1, inside ? rects.widened : maskBounds, tile.v, tile.h);
  // A band of the path's rectangle a tile row high at a time: the edges
  // step down each row once for the whole width instead of once for every
  // tile beside the path; the band's lock copies the row of tiles through.
  const XRect& r = rects.path;
  for (int32_t top = r.top; !r.IsEmpty() && top < r.bottom;) {
    const int32_t bottom = std::min(r.bottom, (top / tile.v + 1) * tile.v);
    const VRect band{top, r.left, bottom, r.right};
    TPixelLock lock(*coverage, band, true);
    RasterisePathPiece(edges, band, lock.Lock());
    lock.Release();
    top = bottom;
  }
  // Outside the widened rectangle the coverage is 0 and stays 0 under the
  // blur (its radius never exceeds the margin), so the blur need not go
  // further, and the far tiles of a click outside stay without storage.
  const double sigma = PathRenderSigma(s);
  if (sigma > 0 && !rects.path.IsEmpty()) GaussianBlur8(*coverage, rects.widened, sigma);
  if (!inside) InvertCoverage(*coverage);
  return coverage;
}

void RenderPathToMask(VShortPoint point, int32_t s) {
  IPathView* view = ActivePathView();
  if (!view) return;
  THostDoc& document = THostDoc::Instance();

  TPathPolygon polygon;
  FlattenPath(DocumentPath(document), polygon);
  std::vector<TPathEdge> edges;
  TDoubleRect bounds{1e30, 1e30, -1e30, -1e30};
  BuildPathEdges(polygon, edges, bounds);

  XRect maskBounds;
  VPoint tile;
  {
    const TReadOutOpacityHostImage mask;
    maskBounds = mask;
    tile = mask.TileSize();
  }
  // A grid the host did not give still needs a size.
  if (tile.v <= 0 || tile.h <= 0) tile = VPoint{64, 64};

  const TPathRenderRects rects = PathRenderRects(bounds, !edges.empty(), maskBounds, s);
  const bool inside = IsInsidePath(polygon, ViewToDocPoint(*view, point));

  TWaitCursor wait;
  std::unique_ptr<TBufferImage> coverage = RenderPathCoverage(edges, rects, inside, maskBounds, tile, s);
  document.DoAction(new TRenderAction(*coverage));
}
