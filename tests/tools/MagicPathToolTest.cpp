// The magic pen driven through the tool framework's dispatchers over a mini
// host document of a soft-edged disc, shown whole at 100 %: view points are
// document pixels. After every event the path's drawing on the recording
// view equals the path drawn once on an empty screen; each edit is undone
// and redone to the exact path.
#include "core/framework/ApplicationTargets.h"
#include "core/framework/HostDoc.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/Tool.h"
#include "core/framework/ToolKeys.h"
#include "paths/ActivePathView.h"
#include "paths/DocumentPath.h"
#include "paths/PathDrawing.h"
#include "tests/support/FakeViewWindow.h"
#include "tests/support/RecordingPathView.h"
#include "tests/support/ToolView.h"
#include "tests/tools/MagicHost.h"
#include "tools/MagicPathTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <string>
#include <vector>

namespace {

// The squared distance is compared with 196, which is 14 squared, and strictly: pixel (24, 43)
// gives 169 and is inside, (24, 44) gives 196 and is outside. The arguments are pixel indices,
// vertical first, so the disc's centre in document coordinates is half a pixel further on, at x
// 30.5, y 24.5.
bool InDisc(int32_t v, int32_t h) { return (v - 24) * (v - 24) + (h - 30) * (h - 30) < 196; }

// One object is both the view the dispatchers send events to and the path view the tool draws on.
// Zoom and scroll come from the same fields for both roles, so pointer positions and drawing
// cannot use different mappings.
class TPenView final : public FMagnifiedView, public IPathView {
 public:
  double PathZoom() const override { return zoom; }
  VPoint PathScrollOffset() const override { return ScrollOffset(); }
  IPathCanvas& PathCanvas() override { return canvas; }
  TRecordingPathCanvas canvas;
};

// Member order matters: the window refers to the view and the cursor port to the cursor watch, so
// each is declared after what it refers to. The host document comes first and is therefore
// destroyed last, after everything that uses it.
struct TPenRun {
  magictest::TMagicHost b{8, 48, 64, host::HVPoint{16, 16}, InDisc};
  TPenView view;
  TFakeViewWindow window{view};
  tooltest::TCursorWatch cursors;
  TCursorPortOverride port{cursors};
  TMagicPathTool* tool = nullptr;

  // The tool is selected last, once the view has its document and is the active path view, so that
  // whatever selecting does finds both in place.
  TPenRun() {
    view.SetDocument(&THostDoc::Instance());
    view.visible = VRect{0, 0, 48, 64};
    SetActivePathView(&view);
    tool = static_cast<TMagicPathTool*>(FindTool(kMagicPathToolId));
    FTool::Select(tool);
  }
  // Teardown runs in the reverse order: the tool is left while the view and document are still
  // connected, since leaving it may still have to finish a drag or take its cue off the screen.
  ~TPenRun() {
    FTool::PopToTool(nullptr);
    SetActivePathView(nullptr);
    view.SetDocument(nullptr);
  }
  TPath& Path() { return DocumentPath(THostDoc::Instance()); }

  // The helpers take x before y while VShortPoint holds the vertical coordinate first, hence the
  // swap here and below.
  void Hover(int32_t x, int32_t y, ModifierWord m = 0) {
    FTool::DispatchHover(&view, VShortPoint{int16_t(y), int16_t(x)}, m);
  }
  void Click(int32_t x, int32_t y, ModifierWord m = 0) {
    Hover(x, y, m);
    const VShortPoint p{int16_t(y), int16_t(x)};
    FTool::DispatchMouseDown(&view, p, m | kLeftButtonBit);
    FTool::DispatchMouseUp(&view, p, m);
  }
  // Positions are interpolated in integers and the last step lands exactly on the end point: x
  // from 10 to 50 in 6 steps gives 16, 23, 30, 36, 43, 50. With `release` false the button stays
  // down, and the caller must end the drag itself.
  void Drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int steps, ModifierWord m = 0, bool release = true) {
    Hover(x0, y0, m);
    FTool::DispatchMouseDown(&view, VShortPoint{int16_t(y0), int16_t(x0)}, m | kLeftButtonBit);
    for (int k = 1; k <= steps; ++k) {
      const int32_t x = x0 + (x1 - x0) * k / steps, y = y0 + (y1 - y0) * k / steps;
      FTool::DispatchMouseDrag(&view, VShortPoint{int16_t(y), int16_t(x)}, m | kLeftButtonBit);
      // Checked at every step, because in XOR drawing a wrong stroke left by one step can be
      // cancelled by a later one and would not show at the end.
      ExpectScreen("drag step");
    }
    if (release) FTool::DispatchMouseUp(&view, VShortPoint{int16_t(y1), int16_t(x1)}, m);
  }
  // The fresh view has the same zoom and scroll, so what is left on both canvases must agree; a
  // stale piece of an older path or a segment drawn twice shows up as a difference.
  void ExpectScreen(const std::string& what) {
    TRecordingPathView fresh(view.zoom, view.ScrollOffset());
    DrawPath(&fresh, Path());
    EXPECT_EQ(view.canvas.Left(), fresh.canvas.Left()) << what;
  }
};

// Text makes two paths comparable and a failure readable. Floating-point values are printed by
// to_string with six decimals, so smaller differences pass. A trace is written only where an
// anchor owns one, so losing it changes the text.
std::string Dump(const TPath& p) {
  std::string s = p.closed ? "closed" : "open";
  for (const TPathAnchor& a : p.anchors) {
    s += " [" + std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.inDx) + "," +
         std::to_string(a.inDy) + " " + std::to_string(a.outDx) + "," + std::to_string(a.outDy) +
         (a.linked ? " L" : "");
    if (a.trace)
      for (const TTracePoint& t : a.trace->points)
        s += " " + std::to_string(t.v) + ":" + std::to_string(t.h) + ":" + std::to_string(t.fx) + ":" +
             std::to_string(t.fy);
    s += "]";
  }
  return s;
}

// Undoes the last action and redoes it: the path before it and after it.
void ExpectUndoRedo(TPenRun& run, const std::string& before, const std::string& what) {
  // Taken before the undo, as the reference for the redo. The helper ends with the edit redone, so
  // the calling test carries on from the edited path.
  const std::string after = Dump(run.Path());
  THostDoc::Instance().Undo();
  EXPECT_EQ(Dump(run.Path()), before) << what << ": undo";
  run.ExpectScreen(what + ": undo");
  THostDoc::Instance().Redo();
  EXPECT_EQ(Dump(run.Path()), after) << what << ": redo";
  run.ExpectScreen(what + ": redo");
}

TEST(MagicPathTool, BandHalfWidthAndCursors) {
  EXPECT_DOUBLE_EQ(MagicBandHalfWidth(0), 0.5);
  EXPECT_NEAR(MagicBandHalfWidth(128), 35.0787, 5e-5);
  EXPECT_DOUBLE_EQ(MagicBandHalfWidth(255), 128.5);
  // The mode matters to the render rows, where erasing has its own cursor and restore and dual
  // share one. Caps Lock is tried on the append state, where it replaces 3376 by 3200.
  struct {
    TMagicHoverState state;
    ModifierWord modifiers;
    int32_t mode, cursor;
  } cases[] = {{kMagicOnAnchorCtrl, 0, 0, 3507}, {kMagicOnLastAnchor, 0, 0, 3508}, {kMagicOnFirstAnchor, 0, 0, 3504},
               {kMagicOnOtherAnchor, 0, 0, 3502}, {kMagicOnSegmentCtrl, 0, 0, 3507}, {kMagicOnSegment, 0, 0, 3501},
               {kMagicRender, 0, kEraseMode, 3514}, {kMagicRender, 0, kRestoreMode, 3513}, {kMagicRender, 0, kDualMode, 3513},
               {kMagicAppend, 0, 0, 3376}, {kMagicAppend, kCapsLockBit, 0, 3200}, {kMagicCloseCtrl, 0, 0, 3504}};
  for (const auto& c : cases) EXPECT_EQ(MagicPenCursor(c.state, c.modifiers, c.mode), c.cursor) << int(c.state);
}

TEST(MagicPathTool, TracesAroundTheDiscClosesAndRenders) {
  TPenRun run;
  ASSERT_TRUE(run.tool);
  const size_t history0 = THostDoc::Instance().HistoryLength();
  struct {
    int32_t x, y;
    size_t anchors;
    bool closed;
  } clicks[] = {{30, 10, 1, false}, {44, 24, 2, false}, {30, 38, 3, false}, {16, 24, 4, false}, {30, 10, 4, true}};
  // The four different points each lie exactly 14 pixels from pixel (24, 30), on the disc's edge.
  // The fifth click repeats the first point, so it must close the path and leave the count at 4.
  for (const auto& c : clicks) {
    const std::string before = Dump(run.Path());
    run.Click(c.x, c.y);
    EXPECT_EQ(run.Path().anchors.size(), c.anchors) << c.x << "," << c.y;
    EXPECT_EQ(run.Path().closed, c.closed);
    run.ExpectScreen("click");
    ExpectUndoRedo(run, before, "click " + std::to_string(c.x) + "," + std::to_string(c.y));
  }
  // Every trace point lies near the disc's edge: radius 14 about the centre
  // of pixel (24, 30).
  double worst = 0;
  for (const TPathAnchor& a : run.Path().anchors) {
    // In the closed path the first anchor needs a trace too: a trace belongs to the anchor its
    // segment ends at, and the closing segment ends at the first.
    ASSERT_TRUE(a.trace);
    for (const TTracePoint& p : a.trace->points)
      worst = std::max(worst, std::abs(std::hypot(p.fx - 30.5, p.fy - 24.5) - 14));
  }
  // Five clicks make five actions; the undo and redo after each click leave the history's length
  // alone.
  EXPECT_LT(worst, 1.5);
  // One Undo Stroke takes back every edit since the tool was chosen.
  EXPECT_EQ(THostDoc::Instance().HistoryLength(), history0 + 5);
  THostDoc::Instance().UndoStroke();
  EXPECT_TRUE(run.Path().anchors.empty());
  THostDoc::Instance().RedoStroke();
  EXPECT_TRUE(run.Path().closed);
  // A click away from the closed path renders it: the path is gone.
  run.Click(60, 45);
  EXPECT_TRUE(run.Path().anchors.empty());
  run.ExpectScreen("render");
}

TEST(MagicPathTool, DragsInsertRemoveAndBend) {
  TPenRun run;
  run.Click(10, 10);
  // Dragging from the only anchor makes the second, following the pointer.
  run.Drag(10, 10, 50, 12, 6);
  ASSERT_EQ(run.Path().anchors.size(), 2u);
  EXPECT_EQ(run.Path().anchors[1].x, 50);
  run.ExpectScreen("drag out");
  run.Click(50, 40);
  ASSERT_EQ(run.Path().anchors.size(), 3u);
  // A click on the segment inserts an anchor on the trace.
  std::string before = Dump(run.Path());
  // Copied, not referenced, because the click below changes the anchors and their traces. The
  // trace of anchor 2 is the segment from anchor 1, so the new anchor takes index 2.
  const TTracePoint mid = run.Path().anchors[2].trace->points[run.Path().anchors[2].trace->points.size() / 2];
  run.Click(int32_t(mid.fx), int32_t(mid.fy));
  EXPECT_EQ(run.Path().anchors.size(), 4u);
  run.ExpectScreen("insert");
  ExpectUndoRedo(run, before, "insert");
  // A click on that middle anchor removes it again, joining the traces;
  // dragging then bends the joined trace.
  before = Dump(run.Path());
  // This reference is good only until the drag: its coordinates are turned into integers for the
  // call, and the press then removes the anchor from the vector.
  const TPathAnchor& inserted = run.Path().anchors[2];
  run.Drag(int32_t(inserted.x), int32_t(inserted.y), 40, 30, 5);
  EXPECT_EQ(run.Path().anchors.size(), 3u);
  run.ExpectScreen("join and bend");
  ExpectUndoRedo(run, before, "join and bend");
  // Ctrl on a segment bends it without an anchor.
  before = Dump(run.Path());
  const TTracePoint p = run.Path().anchors[1].trace->points[run.Path().anchors[1].trace->points.size() / 2];
  run.Drag(int32_t(p.fx), int32_t(p.fy), int32_t(p.fx), int32_t(p.fy) + 8, 4, kControlBit);
  EXPECT_EQ(run.Path().anchors.size(), 3u);
  ExpectUndoRedo(run, before, "ctrl bend");
  // Ctrl in empty space closes the path on its first anchor.
  before = Dump(run.Path());
  // The point (5, 45) only triggers the closing; it must not become an anchor, so the count stays
  // 3.
  run.Click(5, 45, kControlBit);
  EXPECT_TRUE(run.Path().closed);
  EXPECT_EQ(run.Path().anchors.size(), 3u);
  run.ExpectScreen("ctrl close");
  ExpectUndoRedo(run, before, "ctrl close");
}

TEST(MagicPathTool, DraggingOntoTheFirstAnchorClosesAndOffItAgainLeavesItOpen) {
  TPenRun run;
  run.Click(10, 10);
  run.Click(50, 10);
  run.Click(50, 40);
  const std::string open3 = Dump(run.Path());
  // The press in empty space appends a fourth anchor, which the drag carries onto the first.
  // Closing merges the two, so 3 anchors remain, and a single undo must lead back to the open
  // path.
  run.Drag(20, 40, 10, 10, 8);
  EXPECT_TRUE(run.Path().closed);
  EXPECT_EQ(run.Path().anchors.size(), 3u);
  run.ExpectScreen("snapped and closed");
  ExpectUndoRedo(run, open3, "drag onto the first anchor");
  // The check above left the closing redone, so it is undone once more to start the second drag
  // from the open path.
  THostDoc::Instance().Undo();
  ASSERT_EQ(Dump(run.Path()), open3);
  run.ExpectScreen("undone");
  // Onto the first anchor and off again: the release leaves the path open.
  run.Drag(20, 40, 10, 10, 8, 0, false);
  // The button is still held from the drag above. These steps go through 15, 20, 25 and 30 on both
  // axes, and the release comes at the last of them.
  for (int k = 1; k <= 4; ++k) {
    FTool::DispatchMouseDrag(&run.view, VShortPoint{int16_t(10 + 5 * k), int16_t(10 + 5 * k)}, kLeftButtonBit);
    run.ExpectScreen("off again");
  }
  FTool::DispatchMouseUp(&run.view, VShortPoint{30, 30}, 0);
  EXPECT_FALSE(run.Path().closed);
  // The anchor merged while the path was snapped shut has to come back as a fourth one, at the
  // release point.
  EXPECT_EQ(run.Path().anchors.size(), 4u);
  EXPECT_EQ(run.Path().anchors.back().x, 30);
  run.ExpectScreen("left open");
}

TEST(MagicPathTool, ADragEndedByAToolSwitchRecordsOnce) {
  TPenRun run;
  run.Click(10, 10);
  const size_t history = THostDoc::Instance().HistoryLength();
  run.Drag(10, 10, 40, 20, 4, 0, false);
  // No mouse-up was sent, so leaving the tool is what must finish the drag and record it, as one
  // action and with nothing left pending.
  FTool::PopToTool(nullptr);
  EXPECT_EQ(THostDoc::Instance().HistoryLength(), history + 1);
  EXPECT_FALSE(run.tool->pending);
  FTool::Select(run.tool);
}

TEST(MagicPathTool, CueStaysPairedAcrossTheRenderStateAndAZoomChange) {
  TPenRun run;
  run.Hover(20, 20);
  EXPECT_EQ(run.window.xorEllipses.size(), 1u);
  // At 35.08 pixels at 100 %.
  EXPECT_EQ(run.window.xorEllipses[0].bottom - run.window.xorEllipses[0].top, 2 * 35);
  run.Click(10, 10);
  run.Click(40, 10);
  run.Click(25, 35);
  run.Click(10, 10);
  ASSERT_TRUE(run.Path().closed);
  // The zoom is set directly, with no event to the tool, so the next hover must deal with a cue
  // that may have been drawn at the old size.
  run.view.zoom = 2;
  run.Hover(60, 60);
  run.Hover(61, 60);
  run.view.zoom = 1;
  run.Hover(20, 5);
  // Leaving the tool must take the last cue off, so the circles are counted only after this.
  FTool::PopToTool(nullptr);
  // Every circle drawn was drawn twice.
  std::map<std::tuple<int, int, int, int>, int> parity;
  // The whole rectangle is the key, so a circle erased at another place or size gives two odd
  // counts instead of one even one.
  for (const VShortRect& r : run.window.xorEllipses) ++parity[{r.top, r.left, r.bottom, r.right}];
  for (const auto& [r, n] : parity) EXPECT_EQ(n % 2, 0);
  FTool::Select(run.tool);
}

TEST(MagicPathTool, ParameterKeysStepTheBandTheThresholdAndWithAltThePensSoftness) {
  TPenRun run;
  EXPECT_EQ(ToolParameterFor(false, 0), &run.tool->bandWidth);
  EXPECT_EQ(ToolParameterFor(true, 0), &run.tool->threshold);
  TParameter* softness = ToolParameterFor(false, kAltBit);
  ASSERT_NE(softness, nullptr);
  EXPECT_EQ(softness->key, uint32_t('PthE'));
  const int32_t before = softness->value;
  AdjustToolParameter(1, kShiftBit | kAltBit, false);
  EXPECT_EQ(softness->value, before + 1);
  // The Alt step must reach the softness alone; the band width, which the same key steps without
  // Alt, keeps its default.
  EXPECT_EQ(run.tool->bandWidth.value, kMagicBandDefault);
}

}  // namespace
