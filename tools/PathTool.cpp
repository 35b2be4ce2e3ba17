/*
 * Turns presses and drags on the active work view into edits of the document's path. ClassifyHover
 * names what lies under the pointer; BeginEdit makes the edit for that state at the press and
 * records its action, and ContinueEdit reshapes the result while the drag lasts. fHover, fLink and
 * the saved segment handles carry the choice from press to drag, so they must be set before
 * fEditing lets a drag step through. On a closed path a press on nothing renders instead and
 * starts no edit.
 */
#include "tools/PathTool.h"

#include "core/framework/Cursor.h"
#include "core/framework/HostDoc.h"
#include "core/framework/ToolboxState.h"
#include "core/framework/View.h"
#include "paths/ActivePathView.h"
#include "paths/DocumentPath.h"
#include "paths/PathActions.h"
#include "paths/PathEditRollback.h"
#include "paths/PathGeometry.h"
#include "tools/PathRender.h"

#include <algorithm>
#include <cmath>
#include <memory>

TStatic<TPathTool> PathTool;

// Tests anchors first, then handles, then segments, so an anchor wins over a handle lying on it.
// Handles take part only with Ctrl or Alt; a plain click on one goes on to the segment test. With
// both keys down Ctrl wins, being asked first.
TPenHover ClassifyHover(const IPathView* view, VShortPoint p, const TPath& path, ModifierWord modifiers) {
  const bool ctrl = modifiers & kControlBit, alt = modifiers & kAltBit;
  const size_t n = path.anchors.size();
  TPenHover hover;
  hover.index = n;
  if (view) {
    const TAnchorHit anchor = HitTestAnchor(*view, p, path);
    if (anchor.hit) {
      const size_t i = hover.index = anchor.index;
      // A one-anchor open path's anchor is first and last: last wins.
      if (ctrl)
        hover.state = kPenMoveAnchor;
      else if (alt)
        hover.state = path.closed ? kPenHandlePair
                      : IsLastAnchor(path, i) ? kPenRetractLast
                      : i == 0               ? kPenCloseRetracted
                                             : kPenHandlePair;
      else
        hover.state = path.closed ? kPenDeleteAnchor
                      : IsLastAnchor(path, i) ? kPenContinueLast
                      : i == 0               ? kPenCloseAtFirst
                                             : kPenDeleteAnchor;
      return hover;
    }
    if (ctrl || alt) {
      const THandleHit handle = HitTestHandle(*view, p, path);
      if (handle.hit) {
        hover.index = handle.index;
        hover.side = handle.side;
        hover.state = ctrl ? kPenMoveHandle : kPenUnlinkHandle;
        return hover;
      }
    }
    const TSegmentHit segment = HitTestSegment(*view, p, path);
    if (segment.hit) {
      hover.index = segment.segment;
      hover.t = segment.t;
      hover.state = ctrl ? kPenBendSegment : kPenInsertAnchor;
      return hover;
    }
  }
  hover.index = n;
  hover.state = path.closed ? kPenRender : (n > 1 && ctrl) ? kPenCloseFromAnywhere : kPenAppend;
  return hover;
}

int32_t PenHoverCursor(EPenState state, ModifierWord modifiers, int32_t eraseRestoreMode) {
  static const int32_t kCursors[] = {
      kPenArrowCursor,   kPenRetractCursor,     kPenCloseCursor, kPenHollowArrowCursor, kPenContinueCursor,
      kPenCloseCursor,   kPenDeleteCursor,      kPenArrowCursor, kPenHollowArrowCursor, kPenArrowCursor,
      kPenInsertCursor,  kPenRenderCursor,      kPathToolId,     kPenCloseCursor,
  };
  // The table runs in the order of EPenState, so a new state needs its entry at the same place and
  // a wider clamp.
  int32_t cursor = kCursors[std::clamp<int32_t>(state, 0, 13)];
  if (cursor == kPenRenderCursor)
    cursor = eraseRestoreMode == kEraseMode ? kPenRenderEraseCursor : kPenRenderRestoreCursor;
  if (cursor == kPathToolId && (modifiers & kCapsLockBit)) cursor = kCapsLockCursor;
  return cursor;
}

namespace {

// A diagonal candidate can leave the 16-bit range, and a plain cast would wrap it to the far side.
int16_t Clamp16(int32_t c) { return int16_t(std::clamp<int32_t>(c, INT16_MIN, INT16_MAX)); }

}  // namespace

// The horizontal and vertical offer one candidate each, the diagonals two, one in p's column and
// one in its row. With the anchor at v 100, h 100 and p at v 110, h 140, the distances are 10, 40,
// 30, 30, 50 and 50: the horizontal wins and p becomes v 100, h 140.
VShortPoint ConstrainToAngle(const IPathView& view, VShortPoint p, const TPath& path, size_t k,
                             ModifierWord modifiers) {
  if (!(modifiers & kShiftBit) || k >= path.anchors.size()) return p;
  const TDoublePoint at = DocToViewPoint(view, {path.anchors[k].x, path.anchors[k].y});
  const int32_t rh = TruncateViewCoordinate(at.x), rv = TruncateViewCoordinate(at.y);
  const int32_t ph = p.h, pv = p.v;
  if (rh == ph || rv == pv) return p;
  struct {
    int32_t v, h;
  } const candidates[] = {
      {rv, ph},
      {pv, rh},
      {rv + (ph - rh), ph},
      {pv, rh + (pv - rv)},
      {rv - (ph - rh), ph},
      {pv, rh - (pv - rv)},
  };
  size_t best = 0;
  float bestDistance = 0;
  for (size_t c = 0; c < 6; ++c) {
    const float dv = float(candidates[c].v - pv), dh = float(candidates[c].h - ph);
    const float d = std::sqrt(dv * dv + dh * dh);
    if (c == 0 || d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return VShortPoint{Clamp16(candidates[best].v), Clamp16(candidates[best].h)};
}

TPathTool::TPathTool()
    : TPreferenceParameterTool<TPreferenceParameter>(kPathToolId, kPenEdgeKey, kPenEdgeDefault, kPenEdgeMin,
                                                     kPenEdgeMax) {}

namespace {

// The view of the event when it is the active work view.
IPathView* EventPathView() {
  IPathView* active = ActivePathView();
  if (!active || !FTool::sView) return nullptr;
  // The event may come from another view than the active one; its point would then be in the wrong
  // coordinates, so it gets no view.
  return dynamic_cast<IPathView*>(FTool::sView) == active ? active : nullptr;
}

VShortPoint Difference(VShortPoint a, VShortPoint b) {
  return VShortPoint{int16_t(a.v - b.v), int16_t(a.h - b.h)};
}

}  // namespace

void TPathTool::MouseDown() {
  // Cleared before the view check, or a press outside the work view would leave the last edit open
  // to the coming drag.
  fEditing = false;
  IPathView* view = EventPathView();
  if (!view) return;
  SetUsed(true);
  fDragStarted = false;
  BeginEdit(*view);
}

void TPathTool::BeginEdit(IPathView& view) {
  THostDoc& document = THostDoc::Instance();
  TPath& path = DocumentPath(document);
  // Decided from the press point: the same state as the last hover there,
  // and never an index the path no longer has.
  fHover = ClassifyHover(&view, sPoint, path, sModifiers);
  fLink = false;
  // A reference: the cases below change the index in fHover itself, and the drag goes on from
  // there.
  size_t& i = fHover.index;
  const size_t n = path.anchors.size();

  if (fHover.state == kPenRender) {
    // fEditing is still false here, so a drag after rendering edits nothing.
    RenderPathToMask(sPoint, parameter.value);
    return;
  }

  // The action is built from the path before the edit and recorded once
  // the edit is made; an edit that fails part-way puts the path back and
  // leaves the history (its redo actions too) as it was.
  TPathEditRollback rollback(path);
  std::unique_ptr<FAction> action;
  auto build = [&](FAction* a) { action.reset(a); };
  try {
    switch (fHover.state) {
      case kPenMoveAnchor:
        build(new TEditAction(i));
        ConvertAdjacentTraces(&view, path, i);
        break;
      case kPenRetractLast:
        build(new TEditAction(i));
        RetractHandle(&view, path, i, 1);
        break;
      case kPenCloseAtFirst:
      case kPenCloseFromAnywhere:
        i = 0;
        build(new TCloseAction());
        ConvertTraceToBezier(&view, path, 0);
        SetPathClosed(&view, path, true);
        fLink = !path.anchors[0].linked;
        break;
      case kPenHandlePair:
        build(new TEditAction(i));
        ConvertAdjacentTraces(&view, path, i);
        RetractHandle(&view, path, i, 1);
        RetractHandle(&view, path, i, 0);
        // Alt made this press, so the handles stay linked while it is held and come apart when it
        // is let go.
        fLink = true;
        break;
      case kPenContinueLast:
        build(new TEditAction(i));
        fLink = !path.anchors[i].linked;
        break;
      case kPenCloseRetracted:
        i = 0;
        build(new TCloseAction());
        ConvertTraceToBezier(&view, path, 0);
        SetPathClosed(&view, path, true);
        RetractHandle(&view, path, 0, 0);
        break;
      case kPenDeleteAnchor:
        // Built while i still names the anchor to delete; afterwards i stands for the segment that
        // a drag reshapes.
        build(new TInsertDeleteAction(i, false));
        ConvertAdjacentTraces(&view, path, i);
        DeleteAnchorSmoothly(&view, path, i);
        // Deleting index 3 of 4 leaves 3 anchors and i = 3, past the end, so the drag takes
        // segment 0 instead.
        if (i == path.anchors.size()) i = 0;
        if (!path.anchors.empty()) SaveSegmentHandles(path, i, fSegmentHandles);
        break;
      case kPenMoveHandle:
      case kPenUnlinkHandle:
        build(new TEditAction(i));
        // The out handle shapes the segment after the anchor, the in handle the one before, so
        // just that side is converted.
        if (fHover.side == 1)
          ConvertNextTrace(&view, path, i);
        else
          ConvertTraceToBezier(&view, path, i);
        if (fHover.state == kPenMoveHandle)
          fLink = !path.anchors[i].linked;
        else
          path.anchors[i].linked = false;
        break;
      case kPenBendSegment:
        build(new TDragCurveAction(i));
        ConvertTraceToBezier(&view, path, i);
        // Saved after the conversion, so that the drag starts from the handles of the converted
        // segment.
        SaveSegmentHandles(path, i, fSegmentHandles);
        break;
      case kPenInsertAnchor:
        build(new TInsertDeleteAction(i, true));
        PrepareInsertOnTrace(&view, path, i, fHover.t);
        InsertAnchorAtParameter(&view, path, i, fHover.t);
        break;
      case kPenAppend: {
        // With no anchor yet, n - 1 would wrap around, and there is nothing to line up with.
        const VShortPoint at = n ? ConstrainToAngle(view, sPoint, path, n - 1, sModifiers) : sPoint;
        build(new TAppendAction());
        AppendAnchorAt(&view, path, at);
        i = path.anchors.size() - 1;
        break;
      }
      case kPenRender:
        break;
    }
    // Inside the try, so that a failure to record takes the edit back as well.
    document.RecordAction(action.release());
  } catch (...) {
    rollback.Restore(&view, path);
    throw;
  }
  // Reached only once the edit is made and recorded; after a failure the drag finds nothing to
  // continue.
  fEditing = true;
}

void TPathTool::MouseDrag() {
  TToolboxTool::MouseDrag();
  if (!fEditing) return;
  IPathView* view = ActivePathView();
  if (!view) return;
  if (!fDragStarted) {
    const VShortPoint d = Difference(sPoint, sAnchor);
    // A move of 4 and 1 gives 17 and is ignored; 4 and 2 gives 20 and starts the drag. From then
    // on the test is skipped, so moving back towards the press still edits.
    if (int32_t(d.v) * d.v + int32_t(d.h) * d.h < kPenDragThreshold) return;
    fDragStarted = true;
  }
  ContinueEdit(*view);
}

// The index dates from the press, so it is checked against the present anchor count before it is
// used.
void TPathTool::ContinueEdit(IPathView& view) {
  TPath& path = DocumentPath(THostDoc::Instance());
  const size_t n = path.anchors.size(), i = fHover.index;
  // Alt reverses the link the press found. A linked anchor sets fLink false: without Alt the two
  // are equal and the handles stay linked, with Alt they part. An unlinked anchor sets it true,
  // and Alt links.
  const bool link = bool(sModifiers & kAltBit) == fLink;
  const VShortPoint p = sPoint;
  auto constrained = [&](size_t k) { return ConstrainToAngle(view, p, path, k, sModifiers); };
  if (n == 0) return;
  switch (fHover.state) {
    case kPenMoveAnchor:
      // Shift lines the anchor up with the one before it, not with its own old place.
      if (i < n) MoveAnchor(&view, path, i, constrained(PreviousAnchorIndex(path, i)));
      break;
    case kPenRetractLast:
    case kPenContinueLast:
      if (i < n) DragHandle(&view, path, i, constrained(i), 1, link);
      break;
    case kPenCloseAtFirst:
    case kPenCloseRetracted:
      // The pointer goes in unconstrained, so Shift has no effect on closing handles.
      DragClosingHandles(&view, path, p, link);
      break;
    case kPenHandlePair:
      if (i < n) DragHandlePair(&view, path, i, constrained(i), link);
      break;
    case kPenDeleteAnchor:
      // The distance is taken from the press, not from the last step, which is why the handles
      // saved at the press are needed.
      if (i < n) DragSegment(&view, path, i, Difference(p, sAnchor), fSegmentHandles);
      break;
    case kPenMoveHandle:
    case kPenUnlinkHandle:
      if (i < n) DragHandle(&view, path, i, constrained(i), fHover.side, link);
      break;
    case kPenBendSegment:
      if (i < n) DragSegment(&view, path, i, Difference(constrained(i), sAnchor), fSegmentHandles);
      break;
    case kPenInsertAnchor:
      if (i < n) DragHandlePair(&view, path, i, p, link);
      break;
    case kPenAppend:
      DragHandlePair(&view, path, n - 1, constrained(n - 1), link);
      break;
    case kPenRender:
    // Closing from anywhere is complete at the press; a drag adds nothing to it.
    case kPenCloseFromAnywhere:
      break;
  }
}

void TPathTool::SetCursor() {
  // Nothing is classified anew while the button is down, because the drag still needs the fHover
  // that BeginEdit left.
  if (sMouseDown) {
    CursorId = kPenPressedCursor;
  } else {
    IPathView* view = EventPathView();
    // With neither a document nor a view, fHover keeps its last value and the cursor follows from
    // that.
    const TPath* path = THostDoc::Exists() || view ? &DocumentPath(THostDoc::Instance()) : nullptr;
    if (path) fHover = ClassifyHover(view, sPoint, *path, sModifiers);
    CursorId = PenHoverCursor(fHover.state, sModifiers, GetEraseRestoreMode());
  }
  UpdateCursor();
}

void TPathTool::Activate() {
  TToolboxTool::Activate();
  SetPathStepFlag();
}

void ConstructPathTool() { PathTool.Construct(); }

int32_t PenEdgeSoftnessValue() { return PathTool.Live() ? PathTool->parameter.value : kPenEdgeDefault; }
