// Path edits that fail part-way, through both pens driven by the tool
// framework over a mini host document at 100 %: a host that refuses the
// colour reads of the magic pen's press, and a record refused because the
// press or the release arrives while an undo step is being applied. Each
// leaves the path, its drawing, the step flag and the history (redo
// actions too) as they were, with no action left behind, and the drag
// after a failed press changes nothing.
#include "core/framework/HostDoc.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/Tool.h"
#include "paths/ActivePathView.h"
#include "paths/DocumentPath.h"
#include "paths/PathActions.h"
#include "paths/PathDrawing.h"
#include "tests/paths/PathShapes.h"
#include "tests/support/FakeViewWindow.h"
#include "tests/support/RecordingPathView.h"
#include "tests/support/ToolView.h"
#include "tests/tools/MagicHost.h"
#include "tools/MagicPathTool.h"
#include "tools/PathTool.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using pathtest::CanvasShows;
using pathtest::CopyOf;
using pathtest::Differences;

bool InDisc(int32_t v, int32_t h) { return (v - 24) * (v - 24) + (h - 30) * (h - 30) < 196; }

VShortPoint At(double x, double y) { return VShortPoint{int16_t(y), int16_t(x)}; }

class TPenView final : public FMagnifiedView, public IPathView {
 public:
  double PathZoom() const override { return zoom; }
  VPoint PathScrollOffset() const override { return ScrollOffset(); }
  IPathCanvas& PathCanvas() override { return canvas; }
  TRecordingPathCanvas canvas;
};

// Runs a step of the test inside the undo history's Apply, where recording
// is refused.
class TDuringApply final : public FAction {
 public:
  explicit TDuringApply(std::function<void()> run) : fRun(std::move(run)) { modifiedState = kLeaveModified; }
  FAction* Apply(FDocument&) override {
    fRun();
    return this;
  }
  uint32_t MemorySize() const override { return 0; }

 private:
  std::function<void()> fRun;
};

struct TRun {
  magictest::TMagicHost b{8, 48, 64, host::HVPoint{16, 16}, InDisc};
  TPenView view;
  TFakeViewWindow window{view};
  tooltest::TCursorWatch cursors;
  TCursorPortOverride port{cursors};

  explicit TRun(int32_t tool) {
    view.SetDocument(&THostDoc::Instance());
    view.visible = VRect{0, 0, 48, 64};
    SetActivePathView(&view);
    FTool::Select(FindTool(tool));
  }
  ~TRun() {
    FTool::PopToTool(nullptr);
    SetActivePathView(nullptr);
    view.SetDocument(nullptr);
  }
  THostDoc& Doc() { return THostDoc::Instance(); }
  TPath& Path() { return DocumentPath(Doc()); }
  void Show(TPath shape) {
    Path() = std::move(shape);
    view.canvas.Clear();
    DrawPath(&view, Path());
  }
  void Press(VShortPoint p, ModifierWord m) {
    FTool::DispatchHover(&view, p, m);
    FTool::DispatchMouseDown(&view, p, m | kLeftButtonBit);
  }
  void DragAndRelease(VShortPoint from, VShortPoint to, ModifierWord m) {
    for (int k = 1; k <= 4; ++k)
      FTool::DispatchMouseDrag(&view, At(from.h + (to.h - from.h) * k / 4, from.v + (to.v - from.v) * k / 4),
                               m | kLeftButtonBit);
    FTool::DispatchMouseUp(&view, to, m);
  }
  void Click(VShortPoint p, ModifierWord m = 0) {
    Press(p, m);
    FTool::DispatchMouseUp(&view, p, m);
  }
  ::testing::AssertionResult Shows() { return CanvasShows(view.canvas, 1, VPoint{0, 0}, Path()); }
};

// Everything a failed edit must leave alone.
struct TState {
  TPath path;
  size_t history, position;
  bool stepFlag;
};
TState Now(TRun& run) {
  return TState{CopyOf(run.Path()), run.Doc().HistoryLength(), run.Doc().Position(), PathStepFlag()};
}
void ExpectUnchanged(TRun& run, const TState& before, const std::string& what) {
  EXPECT_EQ(Differences(run.Path(), before.path), "") << what;
  EXPECT_EQ(run.Doc().HistoryLength(), before.history) << what;
  EXPECT_EQ(run.Doc().Position(), before.position) << what;
  EXPECT_EQ(PathStepFlag(), before.stepFlag) << what;
  EXPECT_TRUE(run.Shows()) << what;
}

// Three traced anchors around the disc, the last click undone so that the
// history has a redo action to keep.
void TraceWithRedo(TRun& run) {
  run.Click(At(30, 10));
  run.Click(At(44, 24));
  run.Click(At(30, 38));
  run.Click(At(16, 24));
  run.Doc().Undo();
  SetPathStepFlag();
}

TEST(PathEditFailure, AMagicPenPressWhoseColourReadsFailLeavesEverythingAsItWas) {
  struct {
    const char* name;
    VShortPoint at;
    ModifierWord modifiers;
  } cases[] = {
      {"append in empty space", At(20, 42), 0},
      {"Alt moves the last anchor", At(20, 42), kAltBit},
      {"click on the first anchor closes", At(30, 10), 0},
      {"Ctrl in empty space closes", At(5, 45), kControlBit},
  };
  for (const auto& c : cases) {
    TRun run(kMagicPathToolId);
    TraceWithRedo(run);
    const TState before = Now(run);
    run.b.host.FailCalls(minihost::ECallback::kPortRead, host::memFullErr, 1000000);
    EXPECT_ANY_THROW(run.Press(c.at, c.modifiers)) << c.name;
    ExpectUnchanged(run, before, std::string(c.name) + ": press");
    // The drag and the release after it change and record nothing, reads
    // served or not.
    run.b.host.FailCalls(minihost::ECallback::kPortRead, 0, 0);
    run.DragAndRelease(c.at, At(c.at.h + 9, c.at.v - 6), c.modifiers);
    ExpectUnchanged(run, before, std::string(c.name) + ": drag and release");
    // Served, the same press makes its edit as one action.
    run.Click(c.at, c.modifiers);
    EXPECT_EQ(run.Doc().HistoryLength(), before.position + 1) << c.name;
    EXPECT_NE(Differences(run.Path(), before.path), "") << c.name;
    EXPECT_TRUE(run.Shows()) << c.name;
  }
}

TEST(PathEditFailure, AMagicPenReleaseWhoseRecordIsRefusedTakesTheEditBack) {
  auto fixed = [](VShortPoint p) { return [p](const TPath&) { return p; }; };
  struct {
    const char* name;
    std::function<VShortPoint(const TPath&)> where;
  } cases[] = {
      {"append", fixed(At(20, 42))},
      {"close on the first anchor", fixed(At(30, 10))},
      {"remove a middle anchor", fixed(At(44, 24))},
      {"insert on a segment",
       [](const TPath& p) {
         const auto& points = p.anchors[2].trace->points;
         return At(points[points.size() / 2].fx, points[points.size() / 2].fy);
       }},
  };
  for (const auto& c : cases) {
    TRun run(kMagicPathToolId);
    TraceWithRedo(run);
    const VShortPoint at = c.where(run.Path());
    const TState before = Now(run);
    run.Press(at, 0);
    ASSERT_NE(Differences(run.Path(), before.path), "") << c.name << ": the press made its change";
    run.Doc().RecordAction(new TDuringApply([&] { FTool::DispatchMouseUp(&run.view, at, 0); }));
    const TState recorded = Now(run);
    EXPECT_THROW(run.Doc().Undo(), std::logic_error) << c.name;
    // Only the helper action is new; the path is as before the press.
    EXPECT_EQ(Differences(run.Path(), before.path), "") << c.name;
    EXPECT_EQ(run.Doc().HistoryLength(), recorded.history) << c.name;
    EXPECT_EQ(run.Doc().Position(), recorded.position) << c.name;
    EXPECT_TRUE(run.Shows()) << c.name;
    EXPECT_FALSE(MagicPathTool->pending) << c.name;
  }
}

TEST(PathEditFailure, APenPressWhoseRecordIsRefusedLeavesEverythingAsItWas) {
  // Anchors at (20.25, 18.5), (51.75, 35.5), (83.25, 18.5), anchors 0 and 2
  // owning traces: the presses convert them on their way.
  const TPath shape = pathtest::ShapedPath(3, false, true);
  const auto& trace = shape.anchors[2].trace->points;
  const VShortPoint onTrace = At(trace[trace.size() / 2].fx, trace[trace.size() / 2].fy);
  struct {
    const char* name;
    VShortPoint at;
    ModifierWord modifiers;
  } cases[] = {
      {"Ctrl moves an anchor", At(52, 35), kControlBit},
      {"Alt pulls a pair", At(52, 35), kAltBit},
      {"delete a middle anchor", At(52, 35), 0},
      {"insert on a trace", onTrace, 0},
      {"Ctrl bends a trace", onTrace, kControlBit},
      {"close at the first anchor", At(20, 18), 0},
      {"continue at the last anchor", At(83, 18), 0},
      {"append", At(40, 44), 0},
  };
  for (const auto& c : cases) {
    TRun run(kPathToolId);
    run.Show(pathtest::ShapedPath(3, false, true));
    SetPathStepFlag();
    // The press comes in while that action is being undone.
    run.Doc().RecordAction(new TDuringApply([&] { run.Press(c.at, c.modifiers); }));
    const TState before = Now(run);
    EXPECT_THROW(run.Doc().Undo(), std::logic_error) << c.name;
    ExpectUnchanged(run, before, c.name);
    run.DragAndRelease(c.at, At(c.at.h + 7, c.at.v + 5), c.modifiers);
    ExpectUnchanged(run, before, std::string(c.name) + ": drag");
  }
}

}  // namespace
