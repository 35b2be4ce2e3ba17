/*
 * Scrolls the view so that the point grabbed at the press follows the pointer, or passes the event
 * on to the zoom tool. SetCursor settles which of the two from the keys, and the cue, drag and
 * release read that choice. The press stores the grabbed point in scrolled coordinates, and each
 * pan step measures against it.
 */
#include "tools/PanTool.h"

#include "core/framework/ApplicationTargets.h"
#include "core/framework/Cursor.h"

TStatic<TPanTool> PanTool;
bool TPanTool::sHandMode = true;
VPoint TPanTool::sGrabPoint{0, 0};

VPoint ScrolledViewPoint(const FView& view, VShortPoint point) {
  const VPoint offset = view.ScrollOffset();
  return VPoint{point.v + offset.v, point.h + offset.h};
}

// Grabbed at h 100 with the pointer now at 130, the delta is -30; once scrolled by that, the
// pointer is at 100 again.
VPoint PanDelta(const VPoint& grab, const VPoint& pointer) {
  return VPoint{grab.v - pointer.v, grab.h - pointer.h};
}

bool HandModeFor(bool handMode, bool buttonDown, ModifierWord modifiers) {
  if (buttonDown) return handMode;
  return (modifiers & (kControlBit | kAltBit)) == 0;
}

void TPanTool::DrawCue(bool on) {
  if (!sHandMode) TZoomTool::DrawCue(on);
}

void TPanTool::MouseDown() {
  SetUsed(true);
  if (sView) sGrabPoint = ScrolledViewPoint(*sView, sAnchor);
}

void TPanTool::MouseDrag() {
  if (sView && sHandMode) {
    PanStep();
    return;
  }
  TToolboxTool::MouseDrag();
}

void TPanTool::MouseUp(bool cancelled) {
  if (sHandMode) {
    // A cancelled drag takes no last step and stays where it had scrolled.
    if (!cancelled && sView) PanStep();
    return;
  }
  TZoomTool::MouseUp(cancelled);
}

// Callers must have checked sView. The grab point stays as pressed, so a step that has caught up
// gives zero.
void TPanTool::PanStep() {
  const VPoint delta = PanDelta(sGrabPoint, ScrolledViewPoint(*sView, sPoint));
  if (delta.v == 0 && delta.h == 0) return;
  FViewUpdater update(sView);
  sView->ScrollBy(delta, true);
}

void TPanTool::SetCursor() {
  sHandMode = HandModeFor(sHandMode, sMouseDown, sModifiers);
  if (!sHandMode) {
    TZoomTool::SetCursor();
    return;
  }
  CursorId = kPanCursor;
  UpdateCursor();
}

void TPanTool::Reselect(bool again) {
  if (!sHandMode) {
    TZoomTool::Reselect(again);
    return;
  }
  SetUsed(again);
  if (!again || !sLastView) return;
  IApplicationTargets& targets = ApplicationTargets();
  if (targets.HasWorkWindow()) targets.FitWorkWindow();
}

void ConstructPanTool() {
  PanTool.Construct();
  // Module-wide values: a run must not begin in the last run's mode.
  TPanTool::sHandMode = true;
  TPanTool::sGrabPoint = VPoint{0, 0};
}
