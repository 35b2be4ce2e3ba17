// The hand tool (also chosen while Space is held): a drag moves the picture
// with the pointer; while Ctrl or Alt is held it is the zoom tool. Which of
// the two it is stays fixed from the press to the release. Chosen again at
// once it fits the work window to the image.
#pragma once

#include "base/RunTime.h"
#include "core/framework/View.h"
#include "tools/ZoomTool.h"

#include <cstdint>

enum : int32_t {
  kPanToolId = 3315,
  kPanCursor = 3315,
};

// A view point with the view's scroll taken in: the point plus the scroll
// position less the drawing origin, which stays put while the view scrolls.
VPoint ScrolledViewPoint(const FView& view, VShortPoint point);
// How far to scroll so that the point grabbed at the press comes back under
// the pointer, both in scrolled view coordinates.
VPoint PanDelta(const VPoint& grab, const VPoint& pointer);
// Hand mode follows the keys only while no button is down.
bool HandModeFor(bool handMode, bool buttonDown, ModifierWord modifiers);

class TPanTool final : public TZoomTool {
 public:
  TPanTool() : TZoomTool(kPanToolId) {}

  void DrawCue(bool on) override;
  void MouseDown() override;
  void MouseDrag() override;
  void MouseUp(bool cancelled) override;
  void SetCursor() override;
  void Reselect(bool again) override;

  // Whether the tool pans (true) or zooms; the press point in scrolled view
  // coordinates. Both start afresh with each run.
  static bool sHandMode;
  static VPoint sGrabPoint;

 private:
  void PanStep();
};

extern TStatic<TPanTool> PanTool;
void ConstructPanTool();
