/*
 * Turns a mouse release into one bucket fill on the view's document. MouseUp converts the release
 * point, rejects it when there is no mask or it falls outside, then builds the action and hands it
 * over.
 */
#include "tools/FillTool.h"

#include "core/framework/Cursor.h"
#include "core/framework/Document.h"
#include "core/framework/ToolboxState.h"
#include "core/framework/View.h"
#include "core/host/DocumentChannels.h"
#include "core/host/HostImages.h"
#include "tools/BrushTool.h"
#include "tools/BufferAction.h"
#include "tools/FillActions.h"

#include <memory>

TStatic<TFillTool> FillTool;

namespace {

bool Inside(const VRect& r, const VPoint& p) { return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right; }

}  // namespace

void TFillTool::MouseUp(bool cancelled) {
  FView* view = sView;
  if (cancelled || !view || !view->document) return;
  VPoint at{sPoint.v, sPoint.h};
  view->ViewToDocPoint(at);
  // Without a mask there is nothing to fill, and its read-out cannot open.
  if (!GetMaskChannel()) return;
  {
    // The block closes this read-out image before NewFillAction opens its own.
    const TReadOutOpacityHostImage current;
    if (!Inside(current, at)) return;
  }
  TWaitCursor wait;
  std::unique_ptr<FAction> action = NewFillAction(at);
  // The document gets the action only if it changes something; release() gives up ownership, so
  // the pointer must not be used afterwards.
  if (KeepIfChanged(action)) view->document->DoAction(action.release());
}

void TFillTool::SetCursor() {
  if (sModifiers & kCapsLockBit)
    CursorId = kCapsLockCursor;
  else
    CursorId = GetEraseRestoreMode() == kEraseMode ? kFillEraseCursor : kFillRestoreCursor;
  UpdateCursor();
}

void TFillTool::Reselect(bool doubleClick) { ApplyModeToWholeImage(doubleClick); }

void ConstructFillTool() { FillTool.Construct(); }
