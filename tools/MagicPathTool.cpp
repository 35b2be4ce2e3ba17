/*
 * Turns mouse events into edits of the document's path whose segments follow edges. The hover
 * state found while the button is up chooses the branch for the press, the drag steps and the
 * release alike. A press that changes the path normally leaves its undo action in pending and a
 * snapshot in rollback. Drag steps go on changing the same anchor or trace, and the release hands
 * the action to the document. A throw on the way restores the snapshot instead, so the path and
 * the recorded steps stay in agreement.
 */
#include "tools/MagicPathTool.h"

#include "core/framework/ApplicationTargets.h"
#include "core/framework/Cursor.h"
#include "core/framework/HostDoc.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/ToolboxState.h"
#include "core/framework/View.h"
#include "core/host/HostImages.h"
#include "paths/ActivePathView.h"
#include "paths/DocumentPath.h"
#include "paths/EdgeSearch.h"
#include "paths/MagicRetrace.h"
#include "paths/PathActions.h"
#include "paths/PathDrawing.h"
#include "paths/PathEdit.h"
#include "paths/PathGeometry.h"
#include "tools/BrushEngine.h"
#include "tools/BrushTool.h"
#include "tools/PathRender.h"

#include <cmath>

TStatic<TMagicPathTool> MagicPathTool;

namespace {

constexpr int32_t kPenSoftnessDefault = 16;

// The event's view is the active work view, the one the path is shown on.
bool OnActiveWorkView() {
  // Both sides are compared as IPathView pointers, since sView has another static type. A true
  // result also proves sView non-null, which DrawCue relies on.
  IPathView* active = ActivePathView();
  return active && FTool::sView && dynamic_cast<IPathView*>(FTool::sView) == active;
}

double ActiveZoom() {
  const FMagnifiedView* view = dynamic_cast<const FMagnifiedView*>(FTool::sView);
  return view && view->zoom > 0 ? view->zoom : 1.0;
}

TPath& Path() { return DocumentPath(THostDoc::Instance()); }

int32_t PenSoftness() {
  TParameter* softness = ApplicationTargets().PenEdgeSoftness();
  return softness ? softness->value : kPenSoftnessDefault;
}

}  // namespace

double MagicBandHalfWidth(int32_t r) { return BrushRadius(r) + 0.5; }

int32_t MagicPenCursor(TMagicHoverState state, ModifierWord modifiers, int32_t mode) {
  switch (state) {
    case kMagicOnAnchorCtrl:
    case kMagicOnSegmentCtrl:
      return 3507;
    case kMagicOnLastAnchor:
      return 3508;
    case kMagicOnFirstAnchor:
    case kMagicCloseCtrl:
      return 3504;
    case kMagicOnOtherAnchor:
      return 3502;
    case kMagicOnSegment:
      return 3501;
    case kMagicRender:
      return mode == kEraseMode ? 3514 : 3513;
    // Caps Lock changes only this plain pen; the cursors of the other states ignore it.
    case kMagicAppend:
    default:
      return (modifiers & kCapsLockBit) ? int32_t(kCapsLockCursor) : int32_t(kMagicPathToolId);
  }
}

TMagicPathTool::TMagicPathTool()
    : TToolboxTool(kMagicPathToolId),
      threshold(kMagicThresholdKey, kMagicThresholdDefault, 0, kMagicThresholdMax),
      bandWidth(kMagicBandKey, kMagicBandDefault, 0, kMagicBandMax) {
  TBrushCue* cue = TBrushCue::Instance();
  // The cue is shared, so it is created here only when none exists yet.
  if (!cue) cue = TBrushCue::Create();
  bandWidth.AddObserver(cue);
}

TMagicPathTool::~TMagicPathTool() {
  threshold.Unlink();
  bandWidth.Unlink();
}

// A toggle that ignores its argument: fCueDrawn alone tells whether a circle is on screen. Erasing
// in XOR needs exactly the rectangle that was drawn, so that one is kept rather than worked out
// again from a pointer or radius that may have moved.
void TMagicPathTool::DrawCue(bool) {
  FView* view = sView;
  if (fCueDrawn) {
    if (view && view->window) view->window->XorHollowEllipse(*fCueDrawn);
    fCueDrawn.reset();
    return;
  }
  if (!OnActiveWorkView() || hoverState == kMagicRender || !view->window) return;
  const int32_t r = cueRadius;
  // VShortRect holds 16-bit sides, so they are clamped rather than wrapped: a pointer at 32700
  // with radius 129 gives 32767, not a negative side.
  auto side = [](int32_t x) { return int16_t(x < -32768 ? -32768 : x > 32767 ? 32767 : x); };
  const VShortRect box{side(sPoint.v - r), side(sPoint.h - r), side(sPoint.v + r), side(sPoint.h + r)};
  view->window->XorHollowEllipse(box);
  fCueDrawn = box;
}

void TMagicPathTool::ShowCue() {
  if (!OnActiveWorkView()) return;
  // The radius in view pixels, rounded to nearest: band width 255 at zoom 2 gives floor(128.5 * 2
  // + 0.5) = 257.
  cueRadius = int32_t(std::floor(MagicBandHalfWidth(bandWidth.value) * ActiveZoom() + 0.5));
  if (!sCueShown) {
    DrawCue(true);
    sCueShown = true;
  }
}

void TMagicPathTool::MouseDown() {
  // Stays false until the press has returned, so a press that throws leaves the drag steps
  // switched off.
  editing = false;
  if (!OnActiveWorkView()) return;
  SetUsed(true);
  dragStarted = false;
  MagicPenPress();
  editing = true;
}

void TMagicPathTool::TakeBackEdit() {
  pending.reset();
  if (rollback) rollback->Restore(ActivePathView(), Path());
  rollback.reset();
}

void TMagicPathTool::MouseDrag() {
  TToolboxTool::MouseDrag();
  if (!editing || !OnActiveWorkView()) return;
  if (!dragStarted) {
    const int32_t dv = int16_t(sPoint.v - sAnchor.v), dh = int16_t(sPoint.h - sAnchor.h);
    // Squared distance from the press point: a move of (4, 1) gives 17 and is still a click, (4,
    // 2) gives 20 and starts the drag. Once started, coming back near the press point does not
    // stop it.
    if (dv * dv + dh * dh < 20) return;
    dragStarted = true;
  }
  MagicPenDragStep();
}

void TMagicPathTool::MouseUp(bool) {
  editing = false;
  // Nothing is pending after a render, or after a first anchor, which the press records itself.
  if (!pending) {
    rollback.reset();
    return;
  }
  try {
    if (hoverState == kMagicOnFirstAnchor || hoverState == kMagicCloseCtrl) {
      // The close action takes over the pending edit before the path is closed, so both are
      // recorded as one step.
      auto close = std::make_unique<TMagicCloseAction>(std::move(pending));
      MagicClosePath(ActivePathView(), Path());
      pending = std::move(close);
    }
    THostDoc::Instance().RecordAction(pending.release());
  } catch (...) {
    TakeBackEdit();
    throw;
  }
  // Dropped only after the record has succeeded, because the catch above still needs the snapshot.
  rollback.reset();
}

void TMagicPathTool::SetCursor() {
  // The state is frozen while the button is down: the drag steps and the release must carry on the
  // branch the press took.
  if (!sMouseDown) MagicPenHoverState();
  CursorId = MagicPenCursor(hoverState, sModifiers, GetEraseRestoreMode());
  UpdateCursor();
}

void TMagicPathTool::Activate() {
  TToolboxTool::Activate();
  SetPathStepFlag();
}

void TMagicPathTool::MagicPenHoverState() {
  IPathView* view = ActivePathView();
  if (!view) return;
  // The leading :: reaches the free function, which this method's own name hides.
  const TMagicHover h = ::MagicPenHoverState(*view, sPoint, sModifiers, Path());
  hoverState = h.state;
  currentIndex = h.index;
  position = h.position;
}

void TMagicPathTool::MagicPenPress() {
  IPathView* view = ActivePathView();
  if (!view) return;
  TPath& path = Path();
  const size_t n = path.anchors.size();
  const int32_t t = threshold.value;
  const double w = MagicBandHalfWidth(bandWidth.value);
  TMagicHoverState state = hoverState;
  // A lone anchor has no segment before it to re-route, so the press appends. Only the local copy
  // changes; the drag step handles kMagicOnLastAnchor and kMagicAppend in the same branch.
  if (state == kMagicOnLastAnchor && n <= 1) state = kMagicAppend;
  if (state == kMagicRender) {
    RenderPathToMask(sPoint, PenSoftness());
    return;
  }
  // A pending action left by a release that never came is recorded as it
  // stands before this edit starts.
  if (pending) THostDoc::Instance().RecordAction(pending.release());
  rollback.reset();
  rollback.emplace(path);
  try {
    PressEdit(*view, path, state, n, t, w);
  } catch (...) {
    TakeBackEdit();
    throw;
  }
  // Success without a pending action means the first anchor was already recorded; a drag that
  // follows takes its own snapshot.
  if (!pending) rollback.reset();
}

// Each branch builds its action before touching the path, and sets currentIndex or position where
// the drag steps need other values than the hover test gave.
void TMagicPathTool::PressEdit(IPathView& pathView, TPath& path, TMagicHoverState state, size_t n, int32_t t,
                               double w) {
  IPathView* view = &pathView;
  switch (state) {
    case kMagicOnAnchorCtrl:
      pending = std::make_unique<TEditAction>(currentIndex);
      ConvertMagicNeighbours(view, path, currentIndex);
      return;
    case kMagicOnLastAnchor: {
      currentIndex = n - 1;
      pending = std::make_unique<TEditAction>(n - 1);
      ConvertBezierToTrace(view, path, n - 1, position);
      TInColourHostImage colour;
      DragMagicAnchor(colour, view, path, currentIndex, MouseTracePoint(*view, sPoint), t, w);
      return;
    }
    case kMagicOnOtherAnchor:
      pending = std::make_unique<TInsertDeleteAction>(currentIndex, false);
      ConvertMagicNeighbours(view, path, currentIndex);
      position = JoinTracedSegments(view, path, currentIndex);
      // The index may now lie just past the end: with 3 anchors left, 3 becomes 0, so the drag
      // step bends the trace held by anchor 0.
      if (currentIndex == path.anchors.size()) currentIndex = 0;
      return;
    case kMagicOnSegmentCtrl:
      pending = std::make_unique<TEditAction>(currentIndex);
      ConvertBezierToTrace(view, path, currentIndex, position);
      return;
    case kMagicOnSegment:
      pending = std::make_unique<TInsertDeleteAction>(currentIndex, true);
      ConvertBezierToTrace(view, path, currentIndex, position);
      SplitTracedSegment(view, path, currentIndex, position);
      return;
    default:
      break;
  }
  // Appending: a click in empty space, or on the first anchor, or with Ctrl.
  if (n == 0) {
    auto append = std::make_unique<TAppendAction>();
    AppendAnchorAt(view, path, sPoint);
    // Recorded at once, since a first anchor has no trace to re-route. With pending left empty, a
    // drag that follows appends the second anchor as an action of its own.
    THostDoc::Instance().RecordAction(append.release());
    currentIndex = 1;
    return;
  }
  currentIndex = n;
  pending = std::make_unique<TAppendAction>();
  AppendTracedAnchor(view, path);
  TInColourHostImage colour;
  // Here the new anchor is placed on the first one; the release then closes the path, as it tests
  // the same two states.
  if (state == kMagicOnFirstAnchor || state == kMagicCloseCtrl)
    SnapLastAnchorToFirst(colour, view, path, t, w);
  else
    DragMagicAnchor(colour, view, path, currentIndex, MouseTracePoint(*view, sPoint), t, w);
}

void TMagicPathTool::MagicPenDragStep() {
  IPathView* view = ActivePathView();
  if (!view) return;
  TPath& path = Path();
  const int32_t t = threshold.value;
  const double w = MagicBandHalfWidth(bandWidth.value);
  const TTracePoint q = MouseTracePoint(*view, sPoint);
  switch (hoverState) {
    case kMagicOnAnchorCtrl:
    case kMagicOnSegment: {
      TInColourHostImage colour;
      DragMagicAnchor(colour, view, path, currentIndex, q, t, w);
      return;
    }
    case kMagicOnLastAnchor:
    case kMagicOnFirstAnchor:
    case kMagicAppend: {
      if (path.anchors.empty()) return;
      // Reached when the press set the path's first anchor: the drag now appends another, with a
      // fresh snapshot that already contains the first.
      if (!pending) {
        rollback.emplace(path);
        try {
          pending = std::make_unique<TAppendAction>();
          AppendTracedAnchor(view, path);
        } catch (...) {
          TakeBackEdit();
          // Stops the later drag steps from trying the append again; the release then finds
          // nothing to record.
          editing = false;
          throw;
        }
        currentIndex = path.anchors.size() - 1;
      }
      TInColourHostImage colour;
      const TAnchorHit hit = HitTestAnchor(*view, sPoint, path);
      // Tested at each step, so moving onto the first anchor snaps to it and moving off releases
      // it. The hover state written here decides at the release whether the path closes.
      if (hit.hit && hit.index == 0) {
        hoverState = kMagicOnFirstAnchor;
        SnapLastAnchorToFirst(colour, view, path, t, w);
      } else {
        hoverState = kMagicAppend;
        DragMagicAnchor(colour, view, path, currentIndex, q, t, w);
      }
      return;
    }
    case kMagicOnOtherAnchor:
    case kMagicOnSegmentCtrl: {
      if (path.anchors.empty() || currentIndex >= path.anchors.size()) return;
      TTracedSegment* trace = path.anchors[currentIndex].trace.get();
      if (!trace) return;
      TInColourHostImage colour;
      // The cost ceilings depend on the image's channel count, so they are set once the colour
      // image is known and before the trace is bent.
      SetEdgeCostCeilings(t, colour.channelCount);
      // The returned position is the grip for the next step, so the bend continues from where this
      // one left it.
      position = BendTracedSegment(colour, *trace, position, q, view, w);
      return;
    }
    // kMagicCloseCtrl also ends here: its anchor stays where the press snapped it, wherever the
    // pointer goes.
    default:
      return;
  }
}

void ConstructMagicPathTool() { MagicPathTool.Construct(); }
