// The highlighters' undoable changes of the keep and drop areas. Each action
// works out, when it is built, exactly the bits it flips and keeps them as a
// sparse one-bit map; Apply XORs them into the area, so applying it again
// restores the area. THiliterEraseAction clears highlight in one area;
// THiliterAction sets highlight in its own area and clears the other area's
// in the same pixels, so no pixel is keep and drop at once. Highlighting is
// no change to the mask: the document's modified flag is left alone.
#pragma once

#include "core/framework/Action.h"
#include "core/image/Geometry.h"
#include "core/image/TiledBitmap.h"
#include "keepdrop/KeepDropArea.h"

#include <cstdint>

// The progress kinds (strings 1224, 1226 and 1227).
constexpr int32_t kApplyHighlightProgress = 14;
constexpr int32_t kRemoveHighlightStrokeProgress = 16;
constexpr int32_t kHighlightStrokeProgress = 17;

class THiliterEraseAction : public FAction {
 public:
  // bits = area AND stroke, over the stroke's bounds and tiles. The stroke
  // is only read. XCancel on Esc.
  THiliterEraseAction(ITiledBitmap& stroke, bool keep, bool newStep);
  // The 4-connected highlighted region of the area at the pixel; a new
  // step. Nothing for a pixel outside the area. XCancel on Esc.
  THiliterEraseAction(const VPoint& pixel, bool keep);
  ~THiliterEraseAction() override = default;

  // XORs the bits into the area tile by tile. Not cancellable. When a host
  // transfer fails, the tiles already flipped are flipped back before the
  // failure goes on, so the area is as the history believes it.
  FAction* Apply(FDocument& document) override;
  uint32_t MemorySize() const override;
  // Applying would change nothing.
  virtual bool IsEmpty() const;

  TKeepDropArea* area;  // not owned
  ITiledBitmap bits;

 protected:
  // The base part of the fill form of THiliterAction: nothing computed yet.
  explicit THiliterEraseAction(bool keep);
};

class THiliterAction : public THiliterEraseAction {
 public:
  // ownBits = stroke AND NOT ownArea; the base part clears the other area's
  // highlight under the stroke first. XCancel on Esc.
  THiliterAction(ITiledBitmap& stroke, bool keep, bool newStep);
  // The region without own highlight at the pixel, bounded by own highlight
  // and the area's bounds, with the other highlight in it cleared; a new step.
  THiliterAction(const VPoint& pixel, bool keep);
  ~THiliterAction() override = default;

  // The other area first, then the own one; a failure of the second puts
  // the first back.
  FAction* Apply(FDocument& document) override;
  uint32_t MemorySize() const override;
  bool IsEmpty() const override;

  TKeepDropArea* ownArea;  // not owned
  ITiledBitmap ownBits;
};
