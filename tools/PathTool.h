// The pen: draws and edits the document's path on the active work view. A
// click appends an anchor and a drag pulls out its handles; clicks on
// anchors, handles and segments, with Ctrl or Alt, move, reshape, insert,
// delete and close; with the path closed, a click on neither an anchor nor a
// segment renders the path into the mask with the edge softness 'PthE'.
// What a press does is the state under the pointer (ClassifyHover); the
// action is recorded at the press, the drag applies the edit, the release
// does nothing.
#pragma once

#include "base/RunTime.h"
#include "core/framework/ModifierKeys.h"
#include "core/framework/Parameter.h"
#include "core/framework/ToolboxTool.h"
#include "core/image/Geometry.h"
#include "paths/Path.h"
#include "paths/PathEdit.h"
#include "paths/PathView.h"

#include <cstddef>
#include <cstdint>

enum : int32_t {
  kPathToolId = 3375,  // also the append cursor
  kPenInsertCursor = 3401,
  kPenDeleteCursor = 3402,
  kPenPressedCursor = 3403,
  kPenCloseCursor = 3404,
  kPenHollowArrowCursor = 3405,
  kPenRenderCursor = 3406,  // never shown: the mode's roller stands for it
  kPenArrowCursor = 3407,
  kPenContinueCursor = 3408,
  kPenRetractCursor = 3409,
  kPenRenderRestoreCursor = 3513,
  kPenRenderEraseCursor = 3514,
};
constexpr char kPathToolKey = 'P';
constexpr uint32_t kPenEdgeKey = 'PthE';
constexpr int32_t kPenEdgeDefault = 16;
constexpr int32_t kPenEdgeMin = 0;
constexpr int32_t kPenEdgeMax = 128;

// The states under the pointer.
enum EPenState : int32_t {
  kPenMoveAnchor = 0,       // anchor, Ctrl
  kPenRetractLast = 1,      // last anchor of an open path, Alt
  kPenCloseAtFirst = 2,     // first anchor of an open path
  kPenHandlePair = 3,       // anchor, Alt (closed path or middle anchor)
  kPenContinueLast = 4,     // last anchor of an open path
  kPenCloseRetracted = 5,   // first anchor of an open path, Alt
  kPenDeleteAnchor = 6,     // anchor (closed path or middle anchor)
  kPenMoveHandle = 7,       // handle, Ctrl
  kPenUnlinkHandle = 8,     // handle, Alt
  kPenBendSegment = 9,      // segment, Ctrl
  kPenInsertAnchor = 10,    // segment
  kPenRender = 11,          // nothing hit, closed path
  kPenAppend = 12,          // nothing hit, open path
  kPenCloseFromAnywhere = 13,  // nothing hit, open path of two anchors or more, Ctrl
};

struct TPenHover {
  EPenState state = kPenAppend;
  size_t index = 0;  // the anchor or segment hit; the anchor count after a segment miss
  int side = 0;      // the handle hit: 0 in, 1 out
  double t = 0;      // the parameter on the segment hit
};

// The state under view point p. Without a view nothing can be hit.
TPenHover ClassifyHover(const IPathView* view, VShortPoint p, const TPath& path, ModifierWord modifiers);
// The state's cursor as shown: the roller by the erase/restore mode, the
// append cursor's cross under Caps Lock.
int32_t PenHoverCursor(EPenState state, ModifierWord modifiers, int32_t eraseRestoreMode);

// With Shift: p moved onto the horizontal, vertical or one of the diagonals
// through anchor k's view position, whichever is nearest (single-precision
// distances, ties to the first of that order). Without Shift, with p level
// with the anchor, or without anchor k: p.
VShortPoint ConstrainToAngle(const IPathView& view, VShortPoint p, const TPath& path, size_t k,
                             ModifierWord modifiers);

// A press must move this far (squared view pixels) before the drag edits.
constexpr int32_t kPenDragThreshold = 20;

class TPathTool final : public TPreferenceParameterTool<TPreferenceParameter> {
 public:
  TPathTool();

  // The path itself is the feedback: no cue.
  void DrawCue(bool on) override {}
  // On the active work view: used, and the press's edit by the state under
  // the pointer (recorded first, then made).
  void MouseDown() override;
  // The view scrolls when the pointer has left it; once the pointer has
  // moved past the threshold every step continues the edit.
  void MouseDrag() override;
  // 3403 while the button is down, else the state's cursor.
  void SetCursor() override;
  // The toolbox selects the pen; the next path action starts a new step.
  void Activate() override;
  TParameter* GetParameter() override { return &parameter; }

  const TPenHover& Hover() const { return fHover; }

 private:
  void BeginEdit(IPathView& view);
  void ContinueEdit(IPathView& view);

  TPenHover fHover;
  bool fLink = false;
  bool fDragStarted = false;
  bool fEditing = false;
  TSegmentHandleMemory fSegmentHandles;
};

extern TStatic<TPathTool> PathTool;
void ConstructPathTool();

// The softness both pens render with: the pen's 'PthE', its default while
// the pen is not built.
int32_t PenEdgeSoftnessValue();
