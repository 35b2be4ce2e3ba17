#include "core/framework/ToolboxTool.h"

#include "core/framework/View.h"

TToolboxSelectHook ToolboxSelectTool = nullptr;

int32_t PointerOvershoot(int32_t point, int32_t first, int32_t end) {
  if (point < first) return point - first;
  // end is exclusive: a point on it lies one beyond the last visible pixel.
  if (point >= end) return point - (end - 1);
  return 0;
}

void TToolboxTool::MouseDrag() {
  if (!sView) return;
  // View coordinates and the visible rectangle share their offset, so the
  // overshoot is the same as in area coordinates.
  const VRect visible = sView->GetVisibleRect();
  const VPoint by{PointerOvershoot(sPoint.v, visible.top, visible.bottom),
                  PointerOvershoot(sPoint.h, visible.left, visible.right)};
  if (by.v != 0 || by.h != 0) sView->ScrollBy(by, true);
}

void TToolboxTool::Activate() {
  if (ToolboxSelectTool) ToolboxSelectTool(GetId());
}
