/*
 * Sets the tool, view and cursor state shared across the framework to fixed values, once directly
 * and once more through a handler registered for the run time's stop.
 */
#include "core/framework/InteractionState.h"

#include "core/framework/Cursor.h"
#include "base/RunTime.h"
#include "core/framework/Tool.h"
#include "core/framework/ToolKeys.h"
#include "core/framework/View.h"

void ResetInteractionState() {
  FTool::sView = nullptr;
  FTool::sLastView = nullptr;
  FTool::sPoint = VShortPoint{0, 0};
  FTool::sModifiers = 0;
  FTool::sAnchor = VShortPoint{0, 0};
  FTool::sMouseDown = false;
  FTool::sCueShown = false;
  FTool::sLastSelectTick = 0;
  FView::ForgetLeaveTracking();
  CursorId = kArrowCursor;
  HandChosenBySpace = false;
}

void StartInteractionState() {
  ResetInteractionState();
  TRunTime::AtStop(&ResetInteractionState);
}
