#include "tools/RenderAction.h"

#include "core/framework/HostDoc.h"
#include "core/host/DocumentChannels.h"
#include "paths/ActivePathView.h"
#include "paths/DocumentPath.h"
#include "paths/PathDrawing.h"
#include "tools/EraseRestoreActions.h"

#include <new>
#include <utility>

namespace {

void ExchangePaths(TPath& a, TPath& b) noexcept {
  std::swap(a.anchors, b.anchors);
  std::swap(a.closed, b.closed);
}

}  // namespace

// (c * 32768 + 127) / 255 widens 0..255 to 0..32768, rounding.
uint16_t WidenedCoverage(uint8_t c) { return uint16_t((uint32_t(c) * 32768u + 127u) / 255u); }

std::unique_ptr<TSBufferImage> WidenCoverage(TBufferImage& coverage) {
  const VPoint tile = coverage.TileSize();
  auto wide = std::make_unique<TSBufferImage>(1, coverage.imageMode, coverage, tile.v, tile.h);
  auto piece = coverage.NewRectIterator(coverage);
  while (piece->Next()) {
    const VRect r = *piece;
    uint8_t fill = 0;
    if (coverage.IsUniform(r, &fill)) {
      const uint16_t value = WidenedCoverage(fill);
      if (value != 0) wide->UnmapTile(VPoint{r.top, r.left}, &value);
      continue;
    }
    TPixelLock from(coverage, r, false);
    TSPixelLock to(*wide, r, true);
    for (int32_t v = 0; v < r.bottom - r.top; ++v) {
      const uint8_t* s = PixelAt8(from.Lock(), v, 0).Bytes();
      uint16_t* d = PixelAt16(to.Lock(), v, 0).Samples();
      for (int32_t h = 0; h < r.right - r.left; ++h)
        d[intptr_t(h) * to.Lock().columnStep] = WidenedCoverage(s[intptr_t(h) * from.Lock().columnStep]);
    }
    to.Release();
    from.Release();
  }
  return wide;
}

TRenderAction::TRenderAction(TBufferImage& coverage) {
  newStep = true;
  modifiedState = kModified;
  if (Is16Bit()) {
    // The 8-bit action through a 16-bit mask would round every sample it
    // touches to 8 bits, and Undo could not bring them back.
    std::unique_ptr<TSBufferImage> wide = WidenCoverage(coverage);
    fNested.reset(NewAirbrushStrokeSAction(*wide, true));
  } else {
    fNested.reset(NewAirbrushStrokeAction(coverage, true));
  }
  if (!fNested) throw std::bad_alloc();
}

TRenderAction::~TRenderAction() = default;

FAction* TRenderAction::Apply(FDocument& document) {
  TPath& path = DocumentPath(THostDoc::Instance());
  IPathView* view = ActivePathView();
  // XOR: drawing the shown path again erases it. A failure here has changed
  // nothing yet.
  DrawPath(view, path);
  ExchangePaths(fPath, path);
  DrawPathQuietly(view, path);
  try {
    FAction* kept = fNested->Apply(document);
    if (kept && kept != fNested.get()) fNested.reset(kept);
  } catch (...) {
    // The mask is as it was: the path goes back with it.
    DrawPathQuietly(view, path);
    ExchangePaths(fPath, path);
    DrawPathQuietly(view, path);
    throw;
  }
  return this;
}

uint32_t TRenderAction::MemorySize() const {
  return uint32_t(sizeof(*this) + fPath.anchors.capacity() * sizeof(TPathAnchor)) + fNested->MemorySize();
}
