/*
 * Builds one choke action per brush step from two images that last as long as the stroke: the mask
 * before the stroke changed it, and the union of the step masks so far. MouseDown makes the pair
 * for the document's depth. Each step saves the cells it may touch, merges its mask into the
 * coverage, and then computes the action from both, in that order. MouseUp drops the pair. The
 * images are shared by the whole file, so one stroke runs at a time.
 */
#include "tools/ChokeTool.h"

#include "core/framework/Cursor.h"
#include "core/framework/Document.h"
#include "core/framework/ToolboxState.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostImages.h"
#include "core/host/PlugIn.h"
#include "core/image/AreaIterator.h"
#include "core/image/AreaTransfer.h"
#include "tools/ChokeActions.h"

#include <new>

TStatic<TChokeTool> ChokeTool;

namespace {

// A stroke fills the pair of its own depth and leaves the other empty; a step asked for at the
// other depth gets null.
TChokeStrokeImages<TBufferImage> gImages8;
TChokeStrokeImages<TSBufferImage> gImages16;

template <class Image>
void NewImages(TChokeStrokeImages<Image>& images) {
  images.Reset();
  const VPoint tile = TReadOutOpacityHostImage().TileSize();
  images.start = std::make_unique<Image>(1, 1, FilterRect, tile.v, tile.h);
  images.coverage = std::make_unique<Image>(1, 1, FilterRect, tile.v, tile.h);
}

// The cells near the mask that the stroke has not reached yet take the
// mask as it stands, before this step changes any of it.
template <class Depth>
void CopyStrokeStart(TBufferImageOf<Depth>& start, const XRect& near) {
  const XRect reach = IntersectRects(near, start);
  if (reach.IsEmpty()) return;
  TReadOutOpacityHostImage current;
  const XRect currentBounds = current;
  ITileRectIterator pieces(reach, start.TileSize());
  while (pieces.Next()) {
    const XRect cell = IntersectRects(start.Grid().TileRectAt(pieces.top, pieces.left), currentBounds);
    typename Depth::Sample fill = 0;
    // A uniform cell counts as not saved yet. A cell with stored pixels is skipped, or a later
    // step would overwrite the stroke's start with the stroke's own result.
    if (cell.IsEmpty() || !start.IsUniform(cell, &fill)) continue;
    typename Depth::Raster raster(cell, 1);
    if constexpr (Depth::k16Bit) {
      ReadImageArea16(current, cell, raster.Lock());
      WriteImageArea16(start, cell, raster.Lock());
    } else {
      ReadImageArea8(current, cell, raster.Lock());
      WriteImageArea8(start, cell, raster.Lock());
    }
  }
}

// The union is m + c - m * c / full, rounded, so it never drops below either input. In 8 bits 128
// with 128 gives 192, the multiplier and shift standing in for a division by 255; the largest
// product still fits 32 bits. In 16 bits full is 32768, and 16384 with 16384 gives 24576.
template <class Depth>
typename Depth::Sample Union(uint32_t m, uint32_t c) {
  if constexpr (Depth::k16Bit)
    return typename Depth::Sample(((32768u - m) * c + m * 32768u + 16384u) >> 15);
  else
    return typename Depth::Sample(((m * 255u + (255u - m) * c + 127u) * 65793u) >> 24);
}

// The mask and the coverage both become their union over the mask.
template <class Depth>
void AccumulateCoverage(TBufferImageOf<Depth>& coverage, TBufferImageOf<Depth>& mask) {
  using Sample = typename Depth::Sample;
  const XRect area = IntersectRects(mask, coverage);
  if (area.IsEmpty()) return;
  ITileRectIterator pieces(area, mask.TileSize());
  while (pieces.Next()) {
    const XRect piece = pieces;
    // Both images get storage because both are written: the coverage for the next step, the mask
    // because the action's constructor reads it as the area to choke.
    TScopedPixelLock<Depth> m(mask, piece, true);
    TScopedPixelLock<Depth> c(coverage, piece, true);
    const VPixelLock ml = m.Lock(), cl = c.Lock();
    for (int32_t row = 0; row < piece.Height(); ++row) {
      Sample* mp = static_cast<Sample*>(Depth::At(ml, row, 0).data);
      Sample* cp = static_cast<Sample*>(Depth::At(cl, row, 0).data);
      for (int32_t i = 0; i < piece.Width(); ++i, mp += ml.columnStep, cp += cl.columnStep) {
        const Sample u = Union<Depth>(*mp, *cp);
        *mp = u;
        *cp = u;
      }
    }
  }
}

template <class Action, class Image>
FAction* ChiselStep(TChokeStrokeImages<Image>& images, Image& mask, bool newStep, double amount) {
  using Depth = std::conditional_t<std::is_same_v<Image, TSBufferImage>, TDepthOps16, TDepthOps8>;
  if (!images.start || !images.coverage) return nullptr;
  // Cells around the step are saved too, as far out as ChokeCopyMargin says, not just those under
  // the mask.
  const int32_t margin = ChokeCopyMargin(amount);
  const XRect bounds = mask;
  CopyStrokeStart<Depth>(*images.start, XRect(VRect{bounds.top - margin, bounds.left - margin,
                                                    bounds.bottom + margin, bounds.right + margin}));
  AccumulateCoverage<Depth>(*images.coverage, mask);
  // A failed allocation gives null, but an exception from the constructor itself still reaches the
  // caller.
  return new (std::nothrow) Action(*images.start, mask, newStep, amount);
}

}  // namespace

TChokeTool::TChokeTool()
    : TBrushTool(kChokeToolId, kChokeSizeKey),
      amount(kChokeAmountKey, kChokeAmountDefault, kChokeAmountMin, kChokeAmountMax) {}

double TChokeTool::GetAmount() const {
  // The default 50 gives 400 / 254, about 1.57 pixels; the maximum 255 gives about 8.03.
  const double d = double(amount.value) * 8.0 / double(amount.maximum - amount.minimum);
  return GetEraseRestoreMode() == kRestoreMode ? -d : d;
}

void TChokeTool::MouseDown() {
  TBrushTool::MouseDown();
  BeginStroke(Is16Bit());
}

void TChokeTool::MouseUp(bool cancelled) {
  try {
    // The images have to outlive this call, since the brush may still ask for a last step in it.
    TBrushTool::MouseUp(cancelled);
  } catch (...) {
    EndStroke();
    throw;
  }
  EndStroke();
}

void TChokeTool::Reselect(bool doubleClick) {
  FView* view = sLastView;
  if (!doubleClick || !view || !view->document) return;
  TWaitCursor wait;
  const double d = GetAmount();
  // Plain new throws when memory runs out, so DoAction is not handed a null action here.
  if (Is16Bit())
    view->document->DoAction(new TSChokeAction(d));
  else
    view->document->DoAction(new TChokeAction(d));
}

FAction* TChokeTool::NewStrokeAction(TBufferImage& mask, bool newStep) {
  return ChiselStep<TChokeAction>(gImages8, mask, newStep, GetAmount());
}

FAction* TChokeTool::NewStrokeSAction(TSBufferImage& mask, bool newStep) {
  return ChiselStep<TSChokeAction>(gImages16, mask, newStep, GetAmount());
}

void TChokeTool::BeginStroke(bool deep) {
  // Clears both depths; NewImages alone would leave a pair of the other depth behind.
  EndStroke();
  if (deep)
    NewImages(gImages16);
  else
    NewImages(gImages8);
}

void TChokeTool::EndStroke() {
  gImages8.Reset();
  gImages16.Reset();
}

bool TChokeTool::StrokeImagesExist() {
  return gImages8.start || gImages8.coverage || gImages16.start || gImages16.coverage;
}

void InitChokeTool() { ChokeTool.Construct(); }

void ConstructChokeWorkImages() {
  TChokeTool::EndStroke();
  // The images are static, so without this they would stay until the program's own static
  // destruction, after the run time has stopped.
  TRunTime::AtStop([] { TChokeTool::EndStroke(); });
}
