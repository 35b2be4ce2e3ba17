// The pen driven through the tool framework's dispatchers over a mini host
// document shown whole at 100 % (view points are document pixels), on a view
// that records its XOR drawing: the hover states and cursors, the angle
// constraint, the edits of the state table with their drags, Undo Stroke,
// the render into the mask, and random presses and drags undone and redone
// whole.
#include "core/framework/Cursor.h"
#include "core/framework/HostDoc.h"
#include "core/framework/ToolboxState.h"
#include "paths/ActivePathView.h"
#include "paths/DocumentPath.h"
#include "paths/PathActions.h"
#include "tests/paths/PathShapes.h"
#include "tests/support/FakeViewWindow.h"
#include "tests/support/ToolView.h"
#include "tests/tools/MagicHost.h"
#include "tools/PathTool.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using pathtest::Anchor;
using pathtest::CanvasShows;
using pathtest::CopyOf;
using pathtest::Differences;

// Short names for the modifier bits, combined with | in the tables and runs below; 0 stands for no
// key held.
constexpr ModifierWord kShift = kShiftBit, kCtrl = kControlBit, kAlt = kAltBit, kCaps = kCapsLockBit;

// Takes the horizontal coordinate first, while VShortPoint stores the vertical one first: At(40,
// 16) is x 40, y 16. Both are cut to 16 bits, so callers must pass values that fit.
VShortPoint At(int h, int v) { return VShortPoint{int16_t(v), int16_t(h)}; }

// The hover table's paths: a0 (10, 30), a1 (40, 30) with its out-handle
// ending at (40, 16), a2 (40, 60); segment 1 straight along y = 30.
TPath HoverPath(size_t n, bool closed) {
  // Takes the first n of the three anchors, so n may be 0 to 3; with 0 the path is empty, whatever
  // closed says.
  TPath path;
  path.closed = closed;
  const TPathAnchor anchors[] = {Anchor(10, 30), Anchor(40, 30), Anchor(40, 60)};
  for (size_t i = 0; i < n; ++i) {
    TPathAnchor a;
    // The table is const and cannot be moved from, so each anchor is copied into a local, which is
    // then moved into the path.
    CopyPathAnchor(a, anchors[i]);
    path.anchors.push_back(std::move(a));
  }
  // Handles are stored as offsets from their anchor: 30 - 14 = 16 is where the handle ends. The
  // guard is needed because anchor 1 does not exist in the shorter paths.
  if (n >= 2) path.anchors[1].outDy = -14;
  return path;
}

TEST(PenHover, StatesAndCursors) {
  // The segment point lies one pixel below the line y = 30, so hitting it takes some tolerance.
  // The empty point is 60 pixels to the right of the nearest anchor.
  const VShortPoint a0 = At(10, 30), a1 = At(40, 30), a2 = At(40, 60), handle = At(40, 16), segment = At(25, 31),
                    empty = At(100, 5);
  // The point, the path and the modifiers decide the state; the mode enters only when the state is
  // turned into a cursor. Rows that differ in one field show what that field changes: a closed
  // path with nothing under the pointer stays kPenRender, but its cursor is 3513 for restore and
  // dual and 3514 for erase.
  struct {
    const char* name;
    size_t n;
    bool closed;
    VShortPoint p;
    ModifierWord m;
    int32_t mode;
    EPenState state;
    int32_t cursor;
  } cases[] = {
      {"middle anchor", 3, false, a1, 0, kRestoreMode, kPenDeleteAnchor, 3402},
      {"middle anchor, Ctrl", 3, false, a1, kCtrl, kRestoreMode, kPenMoveAnchor, 3407},
      {"middle anchor, Ctrl and Alt", 3, false, a1, kCtrl | kAlt, kRestoreMode, kPenMoveAnchor, 3407},
      {"middle anchor, Alt", 3, false, a1, kAlt, kRestoreMode, kPenHandlePair, 3405},
      {"last anchor", 3, false, a2, 0, kRestoreMode, kPenContinueLast, 3408},
      {"last anchor, Alt", 3, false, a2, kAlt, kRestoreMode, kPenRetractLast, 3409},
      {"first anchor", 3, false, a0, 0, kRestoreMode, kPenCloseAtFirst, 3404},
      {"first anchor, Alt", 3, false, a0, kAlt, kRestoreMode, kPenCloseRetracted, 3404},
      {"first anchor, Caps Lock", 3, false, a0, kCaps, kRestoreMode, kPenCloseAtFirst, 3404},
      {"handle, Ctrl", 3, false, handle, kCtrl, kRestoreMode, kPenMoveHandle, 3407},
      {"handle, Alt", 3, false, handle, kAlt, kRestoreMode, kPenUnlinkHandle, 3405},
      {"handle alone is no hit", 3, false, handle, 0, kRestoreMode, kPenAppend, 3375},
      {"segment", 3, false, segment, 0, kRestoreMode, kPenInsertAnchor, 3401},
      {"segment, Ctrl", 3, false, segment, kCtrl, kRestoreMode, kPenBendSegment, 3407},
      {"segment, Shift", 3, false, segment, kShift, kRestoreMode, kPenInsertAnchor, 3401},
      {"nothing", 3, false, empty, 0, kRestoreMode, kPenAppend, 3375},
      {"nothing, Caps Lock", 3, false, empty, kCaps, kEraseMode, kPenAppend, 3200},
      {"nothing, Ctrl", 3, false, empty, kCtrl, kRestoreMode, kPenCloseFromAnywhere, 3404},
      {"closed, first anchor", 3, true, a0, 0, kRestoreMode, kPenDeleteAnchor, 3402},
      {"closed, last anchor", 3, true, a2, 0, kRestoreMode, kPenDeleteAnchor, 3402},
      {"closed, last anchor, Alt", 3, true, a2, kAlt, kRestoreMode, kPenHandlePair, 3405},
      {"closed, nothing, restore", 3, true, empty, 0, kRestoreMode, kPenRender, 3513},
      {"closed, nothing, dual", 3, true, empty, 0, kDualMode, kPenRender, 3513},
      {"closed, nothing, erase", 3, true, empty, 0, kEraseMode, kPenRender, 3514},
      {"closed, nothing, erase, Caps Lock", 3, true, empty, kCaps, kEraseMode, kPenRender, 3514},
      {"one anchor", 1, false, a0, 0, kRestoreMode, kPenContinueLast, 3408},
      {"one anchor, Alt", 1, false, a0, kAlt, kRestoreMode, kPenRetractLast, 3409},
      {"one anchor, nothing, Ctrl", 1, false, empty, kCtrl, kRestoreMode, kPenAppend, 3375},
      {"empty", 0, false, empty, kCtrl | kAlt, kRestoreMode, kPenAppend, 3375},
  };
  TRecordingPathView view;
  for (const auto& c : cases) {
    const TPath path = HoverPath(c.n, c.closed);
    const TPenHover hover = ClassifyHover(&view, c.p, path, c.m);
    EXPECT_EQ(hover.state, c.state) << c.name;
    EXPECT_EQ(PenHoverCursor(hover.state, c.m, c.mode), c.cursor) << c.name;
    // In these two states no existing anchor or segment is meant, and the index is the anchor
    // count, one past the last anchor: 3 for the open path of three, 0 for the empty one.
    if (c.state == kPenAppend || c.state == kPenRender) {
      EXPECT_EQ(hover.index, c.n) << c.name;
    }
  }
  // Without a view nothing is under the pointer.
  EXPECT_EQ(ClassifyHover(nullptr, a1, HoverPath(3, false), 0).state, kPenAppend);
  // Segment i ends at anchor i, so the one from a0 to a1 has index 1. It runs from x = 10 to x =
  // 40 without handles, which puts x = 25 at its middle, t = 0.5; the margin leaves room for an
  // approximate nearest point.
  const TPenHover onSegment = ClassifyHover(&view, segment, HoverPath(3, false), 0);
  EXPECT_EQ(onSegment.index, 1u);
  EXPECT_NEAR(onSegment.t, 0.5, 0.05);
}

TEST(PenHover, ConstrainToAngle) {
  TRecordingPathView view;
  TPath path;
  path.anchors.push_back(Anchor(20.7, 20.2));  // truncated to (20, 20) in the view
  // Each wanted point keeps at least one coordinate of the pointer and takes the other from a line
  // through (20, 20). At (30, 31) the diagonal could give (30, 30) or (31, 31), both one pixel
  // away, and the one keeping h wins. At (30, 25) the level point (30, 20) and the diagonal point
  // (30, 30) are both 5 away, and the level one wins.
  struct {
    const char* name;
    VShortPoint p;
    ModifierWord m;
    VShortPoint want;
  } cases[] = {
      {"no Shift", At(40, 23), 0, At(40, 23)},
      {"level", At(55, 20), kShift, At(55, 20)},
      {"plumb", At(20, 3), kShift, At(20, 3)},
      {"horizontal", At(40, 23), kShift, At(40, 20)},
      {"vertical", At(22, 40), kShift, At(20, 40)},
      {"diagonal, tie to the first", At(30, 31), kShift, At(30, 30)},
      {"other diagonal, tie to the first", At(31, 10), kShift, At(31, 9)},
      {"horizontal ties with the diagonal", At(30, 25), kShift, At(30, 20)},
  };
  for (const auto& c : cases) {
    const VShortPoint got = ConstrainToAngle(view, c.p, path, 0, c.m);
    EXPECT_EQ(got.v, c.want.v) << c.name;
    EXPECT_EQ(got.h, c.want.h) << c.name;
  }
  // An empty path has no anchor 0 to measure from, so the point must come back unchanged even with
  // Shift held.
  TPath empty;
  const VShortPoint got = ConstrainToAngle(view, At(30, 31), empty, 0, kShift);
  EXPECT_EQ(got.v, 31);
  EXPECT_EQ(got.h, 30);
}

// One object plays both parts: the view that the dispatchers send events to, and the path view
// that the pen draws on. Zoom and scroll come from the work view, so the two sides cannot
// disagree, and the drawing goes to the recording canvas that Shows() reads.
struct TPenView final : tooltest::TWorkView, IPathView {
  double PathZoom() const override { return zoom; }
  VPoint PathScrollOffset() const override { return ScrollOffset(); }
  IPathCanvas& PathCanvas() override { return canvas; }
  TRecordingPathCanvas canvas;
};

// The order of the members matters: window refers to view and port to cursors, so each is declared
// after the object it uses and is destroyed before it.
struct TPenRun {
  magictest::TMagicHost b{8, 64, 96};
  TPenView view;
  TFakeViewWindow window{view};
  tooltest::TCursorWatch cursors;
  TCursorPortOverride port{cursors};

  // The view gets its document and visible part and becomes the active path view before the pen is
  // selected, so the tool starts with everything in place. The visible area is 64 rows by 96
  // columns, the size given to the host. With restore off, a render erases.
  TPenRun() {
    view.SetDocument(&THostDoc::Instance());
    view.visible = VRect{0, 0, 64, 96};
    SetActivePathView(&view);
    ToolboxState.currentTool = kPathToolId;
    ToolboxState.restore = false;
    FTool::Select(&*PathTool);
  }
  // The tool is popped first, while the view is still active and has its document. The active view
  // pointer must then be cleared, since it would outlive the view it points to and reach into the
  // next test.
  ~TPenRun() {
    FTool::PopToTool(nullptr);
    SetActivePathView(nullptr);
    view.SetDocument(nullptr);
  }
  THostDoc& Doc() { return THostDoc::Instance(); }
  // Gives a reference to the document's own path, so a caller that keeps it sees later edits and
  // undos; CopyOf is needed to hold on to a state.
  TPath& Path() { return DocumentPath(Doc()); }
  void Hover(VShortPoint p, ModifierWord m = 0) { FTool::DispatchHover(&view, p, m); }
  // Sends hover, press and release at one point with no drag in between, so no handle is pulled
  // out.
  void Click(VShortPoint p, ModifierWord m = 0) {
    Hover(p, m);
    FTool::DispatchMouseDown(&view, p, m);
    FTool::DispatchMouseUp(&view, p, m);
  }
  void Drag(VShortPoint from, VShortPoint to, ModifierWord m = 0, int steps = 4) {
    Hover(from, m);
    FTool::DispatchMouseDown(&view, from, m);
    for (int s = 1; s <= steps; ++s) {
      // Multiplying before dividing makes the last step land exactly on the target, where the
      // release follows. From 20 to 32 in 4 steps the positions are 23, 26, 29 and 32.
      const VShortPoint p{int16_t(from.v + (to.v - from.v) * s / steps), int16_t(from.h + (to.h - from.h) * s / steps)};
      FTool::DispatchMouseDrag(&view, p, m);
    }
    FTool::DispatchMouseUp(&view, to, m);
  }
  ::testing::AssertionResult Shows() { return CanvasShows(view.canvas, 1, VPoint{0, 0}, Path()); }
  // Returns 0 as long as no cursor has been shown.
  int32_t LastCursor() const { return cursors.shown.empty() ? 0 : cursors.shown.back(); }
};

TEST(PenTool, ClicksAppendAndTheFirstAnchorCloses) {
  TPenRun run;
  run.Click(At(10, 10));
  run.Click(At(50, 12));
  run.Click(At(50, 50));
  ASSERT_EQ(run.Path().anchors.size(), 3u);
  EXPECT_EQ(run.Path().anchors[0].x, 10);
  EXPECT_EQ(run.Path().anchors[1].y, 12);
  for (const TPathAnchor& a : run.Path().anchors) EXPECT_TRUE(a.inDx == 0 && a.outDx == 0 && a.outDy == 0);
  EXPECT_TRUE(run.Shows());
  // The path is still open here, so the first anchor offers to close it; the click that follows
  // must set closed without adding a fourth anchor.
  run.Hover(At(10, 10));
  EXPECT_EQ(run.LastCursor(), 3404);
  run.Click(At(10, 10));
  EXPECT_TRUE(run.Path().closed);
  EXPECT_EQ(run.Path().anchors.size(), 3u);
  EXPECT_TRUE(run.Shows());
  // The press shows the pressed arrow.
  FTool::DispatchMouseDown(&run.view, At(30, 10), 0);
  // The cursor is asked for while the button is down, which is why press and release are sent one
  // by one here and not through Click. The point is one pixel off the first segment, whose line
  // passes y = 11 at x = 30.
  FTool::sCurrent->SetCursor();
  EXPECT_EQ(run.LastCursor(), 3403);
  FTool::DispatchMouseUp(&run.view, At(30, 10), 0);
}

TEST(PenTool, DragsPullHandlesOutMirroredOrAlone) {
  TPenRun run;
  // The only anchor: its out-handle follows, its in-handle of length 0 stays.
  run.Click(At(20, 20));
  run.Drag(At(20, 20), At(32, 28));
  // The reference is read only before the next gesture. Appending an anchor may reallocate the
  // vector and leave it dangling, so each part below takes a new one.
  const TPathAnchor& only = run.Path().anchors[0];
  EXPECT_EQ(only.outDx, 12);
  EXPECT_EQ(only.outDy, 8);
  EXPECT_EQ(only.inDx, 0);
  EXPECT_EQ(only.inDy, 0);
  // A drag from empty space: the new anchor's handles mirror each other.
  run.Drag(At(60, 20), At(70, 35));
  const TPathAnchor& second = run.Path().anchors[1];
  EXPECT_EQ(second.outDx, 10);
  EXPECT_EQ(second.outDy, 15);
  EXPECT_EQ(second.inDx, -10);
  EXPECT_EQ(second.inDy, -15);
  // With Alt held only the out-handle moves.
  run.Drag(At(60, 50), At(50, 55), kAlt);
  const TPathAnchor& third = run.Path().anchors[2];
  EXPECT_EQ(third.outDx, -10);
  EXPECT_EQ(third.inDx, 0);
  // Below the threshold nothing is pulled.
  run.Drag(At(80, 50), At(83, 53));
  // The pointer moves only 3 pixels each way, so the press still appends an anchor, but both parts
  // of its out-handle stay 0.
  const TPathAnchor& fourth = run.Path().anchors[3];
  EXPECT_EQ(fourth.outDx, 0);
  EXPECT_EQ(fourth.outDy, 0);
  EXPECT_TRUE(run.Shows());
}

TEST(PenTool, ShiftKeepsTheNewAnchorLevelOrDiagonal) {
  TPenRun run;
  run.Click(At(20, 20));
  // The constraint is measured from the anchor before: 30 across and 3 down from (20, 20) is
  // nearest to level, so y returns to 20. The next click is 10 across and 11 down from (50, 20)
  // and becomes the diagonal point (60, 30).
  run.Click(At(50, 23), kShift);
  EXPECT_EQ(run.Path().anchors[1].y, 20);
  EXPECT_EQ(run.Path().anchors[1].x, 50);
  run.Click(At(60, 31), kShift);
  EXPECT_EQ(run.Path().anchors[2].x, 60);
  EXPECT_EQ(run.Path().anchors[2].y, 30);
  run.Click(At(75, 30), kShift);
  EXPECT_EQ(run.Path().anchors[3].y, 30);
}

TEST(PenTool, ClicksOnAnchorsSegmentsAndNothingWithCtrl) {
  TPenRun run;
  run.Click(At(10, 10));
  run.Click(At(50, 10));
  run.Click(At(50, 50));
  // On a segment: insert; on the new anchor (a middle one): delete.
  run.Click(At(30, 10));
  ASSERT_EQ(run.Path().anchors.size(), 4u);
  // The position along the segment comes from a search for the nearest point, so x may be off by
  // up to a pixel; y is exact because the segment is level.
  EXPECT_NEAR(run.Path().anchors[1].x, 30, 1);
  EXPECT_EQ(run.Path().anchors[1].y, 10);
  run.Click(At(30, 10));
  ASSERT_EQ(run.Path().anchors.size(), 3u);
  // First and last anchors are not deleted.
  run.Click(At(50, 50));
  // A plain click on the last anchor leaves the count alone, and Alt on the first closes the path.
  // The count and the closed flag are checked after both.
  run.Click(At(10, 10), kAlt);
  EXPECT_EQ(run.Path().anchors.size(), 3u);
  EXPECT_TRUE(run.Path().closed);
  EXPECT_TRUE(run.Shows());
  // One Undo takes back the closing alone, which leaves the open path that the Ctrl click below
  // needs.
  run.Doc().Undo();
  EXPECT_FALSE(run.Path().closed);
  // Ctrl on nothing closes a path of two anchors or more.
  run.Click(At(90, 60), kCtrl);
  EXPECT_TRUE(run.Path().closed);
  EXPECT_EQ(run.Path().anchors.size(), 3u);
  EXPECT_TRUE(run.Shows());
}

TEST(PenTool, CtrlOnNothingWithOneAnchorAppends) {
  TPenRun one;
  one.Click(At(10, 10));
  // A single anchor has nothing to close to, so Ctrl on empty space falls back to appending,
  // unlike with the three anchors in the test above.
  one.Click(At(40, 40), kCtrl);
  EXPECT_EQ(one.Path().anchors.size(), 2u);
  EXPECT_FALSE(one.Path().closed);
}

TEST(PenTool, CtrlDragOnASegmentMovesItsMiddleByThePointersMovement) {
  TPenRun run;
  // The path is built directly, not by clicks, so the bend is the one edit made with the pen here.
  // The reference stays in use across the drag and the Undo and shows the document's path after
  // each.
  TPath& path = run.Path();
  path.anchors.push_back(Anchor(10, 40));
  path.anchors.push_back(Anchor(70, 40));
  path.anchors[0].outDx = 15;
  path.anchors[0].outDy = -20;
  path.anchors[1].inDx = -10;
  path.anchors[1].inDy = -25;
  // Anchors pushed in directly are not drawn by the tool. Without this call the canvas would lack
  // the path from the start and Shows() could not match.
  DrawPath(&run.view, path);
  // The control points are (10, 40), (25, 20), (60, 15) and (70, 40). The middle is x = (10 + 3*25
  // + 3*60 + 70) / 8 = 41.875 and y = (40 + 3*20 + 3*15 + 40) / 8 = 23.125, so the press below is
  // at (41, 23).
  const TDoublePoint before = BezierPointAt(SegmentBezier(path, 1), 0.5);
  const TDoublePoint h1{15, -20}, h2{-10, -25};
  const VShortPoint on = At(int(before.x), int(before.y));
  run.Hover(on, kCtrl);
  // Makes sure the press will be taken as a bend; otherwise a missed segment would show up only as
  // wrong numbers further down.
  ASSERT_EQ(PathTool->Hover().state, kPenBendSegment);
  run.Drag(on, VShortPoint{int16_t(on.v + 9), int16_t(on.h - 14)}, kCtrl);
  const TDoublePoint after = BezierPointAt(SegmentBezier(path, 1), 0.5);
  // The middle moves by the pointer's movement, not to the pointer's position, so the fraction
  // lost by pressing at whole pixels does not enter and the margin can be tiny.
  EXPECT_NEAR(after.x - before.x, -14, 1e-9);
  EXPECT_NEAR(after.y - before.y, 9, 1e-9);
  // The handles stayed on their lines.
  const TDoublePoint n1{path.anchors[0].outDx, path.anchors[0].outDy}, n2{path.anchors[1].inDx, path.anchors[1].inDy};
  // The cross product of the old and new handle is 0 when both lie on one line through the anchor;
  // their lengths may differ.
  EXPECT_NEAR(n1.x * h1.y - n1.y * h1.x, 0, 1e-9);
  EXPECT_NEAR(n2.x * h2.y - n2.y * h2.x, 0, 1e-9);
  EXPECT_TRUE(run.Shows());
  run.Doc().Undo();
  EXPECT_EQ(path.anchors[0].outDx, 15);
  EXPECT_EQ(path.anchors[1].inDy, -25);
  EXPECT_TRUE(run.Shows());
}

TEST(PenTool, UndoStrokeTakesBackTheEditsSinceThePenWasChosen) {
  TPenRun run;
  run.Click(At(10, 10));
  run.Click(At(40, 10));
  const TPath chosen = CopyOf(run.Path());
  // Nothing has been undone at this point, so the history length is also the current position, and
  // the value serves for both checks below.
  const size_t before = run.Doc().HistoryLength();
  FTool::PopToTool(nullptr);
  // Leaving the pen and choosing it again sets the point that Undo Stroke returns to; the two
  // clicks before it must survive.
  FTool::Select(&*PathTool);
  run.Click(At(40, 40));
  run.Drag(At(40, 10), At(45, 20), kCtrl);
  run.Click(At(25, 10));
  // Three gestures make three steps, a whole drag counting as one; UndoStroke then takes back all
  // three in a single call.
  EXPECT_EQ(run.Doc().HistoryLength(), before + 3);
  run.Doc().UndoStroke();
  EXPECT_EQ(run.Doc().Position(), before);
  EXPECT_EQ(Differences(run.Path(), chosen), "");
  EXPECT_TRUE(run.Shows());
}

TEST(PenTool, AClickAwayFromAClosedPathRendersItAndUndoBringsItBack) {
  TPenRun run;
  run.Click(At(20, 20));
  run.Click(At(70, 20));
  run.Click(At(70, 50));
  run.Click(At(20, 50));
  run.Click(At(20, 20));
  ASSERT_TRUE(run.Path().closed);
  // Mask and path are both saved before the render, because it changes the one and empties the
  // other.
  const std::vector<uint16_t> mask = run.b.Samples(run.b.Mask());
  const TPath closed = CopyOf(run.Path());
  run.Hover(At(45, 35));
  EXPECT_EQ(run.LastCursor(), kPenRenderEraseCursor);
  run.Click(At(45, 35));
  EXPECT_TRUE(run.Path().anchors.empty());
  EXPECT_TRUE(run.Shows());
  const std::vector<uint16_t> rendered = run.b.Samples(run.b.Mask());
  // Samples are in rows of 96, so row 35, column 45 is the middle of the rectangle from (20, 20)
  // to (70, 50), well away from its soft edge.
  EXPECT_EQ(rendered[size_t(35) * 96 + 45], 0);  // erased inside
  EXPECT_EQ(rendered[size_t(5) * 96 + 5], mask[size_t(5) * 96 + 5]);  // kept far outside
  // A single Undo must bring back both the mask and the path, so the render has to record them as
  // one step.
  run.Doc().Undo();
  EXPECT_EQ(Differences(run.Path(), closed), "");
  EXPECT_EQ(run.b.Samples(run.b.Mask()), mask);
  EXPECT_TRUE(run.Shows());
}

TEST(PenTool, RandomPressesAndDragsUndoAndRedoWhole) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    TPenRun run;
    std::mt19937 random(seed);
    // Some runs start from a path with traces.
    if (seed % 2 == 0) {
      // Set directly in the document and then drawn by hand, so this path is no step in the
      // history and undoing everything stops at it.
      run.Path() = pathtest::ShapedPath(3, false, true);
      DrawPath(&run.view, run.Path());
    }
    const TPath initial = CopyOf(run.Path());
    // Three of the eight entries are 0, so plain presses come up more often than those with any
    // one combination of keys.
    const ModifierWord choices[] = {0, 0, 0, kCtrl, kAlt, kShift, kCtrl | kAlt, kAlt | kShift};
    for (int step = 0; step < 60; ++step) {
      // Near an anchor or a handle more often than not, so every state comes up.
      VShortPoint from = At(int(random() % 96), int(random() % 64));
      const TPath& path = run.Path();
      // Two times in three, once the path has anchors, the press is aimed at an anchor or the end
      // of one of its handles, with x moved by -1, 0 or 1.
      if (!path.anchors.empty() && random() % 3) {
        const TPathAnchor& a = path.anchors[random() % path.anchors.size()];
        const int pick = int(random() % 3);
        const double x = a.x + (pick == 1 ? a.outDx : pick == 2 ? a.inDx : 0);
        const double y = a.y + (pick == 1 ? a.outDy : pick == 2 ? a.inDy : 0);
        // Handles can end far away; beyond this range the random point is kept, so At never gets a
        // value that 16 bits cannot hold.
        if (x > -1000 && x < 1000 && y > -1000 && y < 1000) from = At(int(x) + int(random() % 3) - 1, int(y));
      }
      const ModifierWord m = choices[random() % 8];
      // Renders are few: each is a whole-mask step.
      if (run.Path().closed && ClassifyHover(&run.view, from, run.Path(), m).state == kPenRender && random() % 4)
        continue;
      if (random() % 2)
        run.Click(from, m);
      else
        run.Drag(from, At(from.h + int(random() % 31) - 15, from.v + int(random() % 31) - 15), m, 3);
      // Checked after each gesture, and the assertion ends the test at once, so the message names
      // the first step where canvas and path part.
      ASSERT_TRUE(run.Shows()) << "seed " << seed << " step " << step;
    }
    const TPath final = CopyOf(run.Path());
    // True for the odd seeds, which start from an empty path. For the even ones, started from the
    // shaped path, the comparison after undoing everything is told to leave this out.
    const bool links = seed % 2 != 0;
    while (run.Doc().CanUndo()) run.Doc().Undo();
    EXPECT_EQ(Differences(run.Path(), initial, links), "") << "seed " << seed;
    EXPECT_TRUE(run.Shows()) << "seed " << seed;
    while (run.Doc().CanRedo()) run.Doc().Redo();
    EXPECT_EQ(Differences(run.Path(), final), "") << "seed " << seed;
    EXPECT_TRUE(run.Shows()) << "seed " << seed;
  }
}

TEST(PenTool, TheSoftnessParameterAndItsDefault) {
  // Read before SetValue below changes it, so this is the default.
  EXPECT_EQ(PenEdgeSoftnessValue(), kPenEdgeDefault);
  TPenRun run;
  EXPECT_EQ(PathTool->GetParameter(), &PathTool->parameter);
  EXPECT_EQ(PathTool->parameter.key, kPenEdgeKey);
  // The value is set through the tool's own parameter object and read back through
  // PenEdgeSoftnessValue, so the two must share one value; asking for 200 gives kPenEdgeMax.
  PathTool->parameter.SetValue(200);
  EXPECT_EQ(PenEdgeSoftnessValue(), kPenEdgeMax);
}

}  // namespace
