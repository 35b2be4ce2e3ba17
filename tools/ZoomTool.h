// The zoom tool: a click zooms one step in at the clicked spot, a dragged
// rectangle is zoomed to fill the view, Alt zooms one step out about the
// centre of what is shown; chosen again at once it shows 100 %.
#pragma once

#include "base/RunTime.h"
#include "core/framework/ModifierKeys.h"
#include "core/framework/ToolboxTool.h"
#include "core/image/Geometry.h"

#include <cstdint>

class FMagnifiedView;

enum : int32_t {
  kZoomToolId = 3320,
  kZoomInCursor = 3320,
  kZoomOutCursor = 3321,
  kZoomLimitCursor = 3515,
};

// Left and right swapped when left > right, then top and bottom likewise.
void NormalizeRect(VRect& rect);

// What a release of the zoom tool asks of the view: ZoomToRect with this
// document rectangle and zoom (0 fits the rectangle).
struct TZoomRequest {
  VRect documentRect;
  double zoom;
  friend bool operator==(const TZoomRequest&, const TZoomRequest&) = default;
};
// With Alt: the visible part at the next step out. Otherwise the rectangle
// from the anchor to the point with both corner pixels inside; under 7 view
// pixels each way (measured before the conversion, so the rule does not
// change with the zoom) it is a click, one step in centred on it, else the
// rectangle fills the view.
TZoomRequest ZoomToolRequest(const FMagnifiedView& view, VShortPoint anchor, VShortPoint point,
                             ModifierWord modifiers);
// 3320 zoom in, 3321 with Alt zoom out, 3515 when the zoom cannot go further
// that way.
int32_t ZoomCursorFor(const FMagnifiedView& view, ModifierWord modifiers);

class TZoomTool : public TToolboxTool {
 public:
  TZoomTool() : TToolboxTool(kZoomToolId) {}

  // Not cancelled and with a view: the request above.
  void MouseUp(bool cancelled) override;
  void SetCursor() override;
  // Chosen by a key and not used, it stays over the tool below.
  bool IsSticky() override { return false; }
  // Again at once: 100 % about the centre of the last view's visible part.
  void Reselect(bool again) override;

 protected:
  explicit TZoomTool(int32_t toolId) : TToolboxTool(toolId) {}
};

extern TStatic<TZoomTool> ZoomTool;
void ConstructZoomTool();
