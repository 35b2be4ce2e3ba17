/*
 * Collects a reference colour during a press and drag, then acts on it at the release. The press
 * replaces ReferenceColour with a sampled disc, each drag step merges a further disc into it, and
 * the release builds one wand action at the released pixel for the view's document. The cursor
 * follows the modifiers and the erase or restore mode, and a reselect is passed on to the magic
 * brush.
 */
#include "tools/WandTool.h"

#include "core/framework/Cursor.h"
#include "core/framework/Document.h"
#include "core/framework/SettingsParameters.h"
#include "core/framework/ToolboxState.h"
#include "core/framework/View.h"
#include "core/host/PlugIn.h"
#include "keepdrop/KeepDropColourLists.h"
#include "keepdrop/SampleDisc.h"
#include "tools/BufferAction.h"
#include "tools/MagicBrushTool.h"
#include "tools/WandActions.h"

#include <memory>

TStatic<TWandTool> WandTool;

namespace {

// Half-open: top and left belong to the rectangle, bottom and right do not. With left 0 and right
// 10, h 9 is inside and h 10 is outside.
bool InsideFilterRect(const VPoint& p) {
  return p.v >= FilterRect.top && p.v < FilterRect.bottom && p.h >= FilterRect.left && p.h < FilterRect.right;
}

}  // namespace

void TWandTool::MouseDown() {
  SetUsed(true);
  TKeepDropColour sample;
  SampleUnderPointer(sample, kWandSampleRadius);
  // A disc that missed the document would leave a reference whose mean and
  // ranges mean nothing.
  if (sample.HasPixels()) *ReferenceColour = sample;
}

void TWandTool::MouseDrag() {
  TToolboxTool::MouseDrag();
  TKeepDropColour sample;
  SampleUnderPointer(sample, kWandSampleRadius);
  if (sample.HasPixels()) ReferenceColour->Merge(sample);
}

void TWandTool::MouseUp(bool cancelled) {
  FView* view = sView;
  if (!view || cancelled) return;
  TWaitCursor wait;
  VPoint at{sPoint.v, sPoint.h};
  view->ViewToDocPoint(at);
  if (!InsideFilterRect(at) || !view->document) return;
  std::unique_ptr<FAction> action(NewWandAction(at));
  // release() hands the action over to DoAction; without it the unique_ptr would delete it as
  // well. When nothing changed, the unique_ptr disposes of whatever it still holds.
  if (KeepIfChanged(action)) view->document->DoAction(action.release());
}

void TWandTool::SetCursor() {
  if (sModifiers & kCapsLockBit)
    CursorId = kCapsLockCursor;
  else
    CursorId = GetEraseRestoreMode() == kEraseMode ? kWandEraseCursor : kWandRestoreCursor;
  UpdateCursor();
}

void TWandTool::Reselect(bool doubleClick) {
  if (MagicBrushTool.Live()) MagicBrushTool->Reselect(doubleClick);
}

TParameter* TWandTool::GetSecondParameter() { return &*ThresholdTransition; }

void ConstructWandTool() { WandTool.Construct(); }
