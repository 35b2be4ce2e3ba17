// The keep and drop highlighters driven through the tool framework's
// dispatchers over a mini host document, as a view delivers its events:
// modes and cursors, stroke steps and their undo, colour samples, the fill
// click, the double choice, the cue, and Esc.
#include "core/framework/Cursor.h"
#include "base/Exceptions.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/Progress.h"
#include "core/framework/SettingsParameters.h"
#include "core/framework/Tool.h"
#include "keepdrop/HiliterTool.h"
#include "keepdrop/KeepDropArea.h"
#include "keepdrop/KeepDropColourLists.h"
#include "tests/keepdrop/AreaHost.h"
#include "tests/keepdrop/BitGrid.h"
#include "tests/support/FakeViewWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace keepdroptest;

namespace {

class TWorkView : public FMagnifiedView {};

class TCursorWatch final : public ICursorPort {
 public:
  void ShowCursor(int32_t id) override { shown.push_back(id); }
  std::vector<int32_t> shown;
};

class TEscProgress final : public IProgressPlatform {
 public:
  uint32_t Milliseconds() override { return now += step; }
  bool EscapePending() override { return esc; }
  void UpdateBar(const TProgress&) override {}
  void DestroyBar() override {}
  uint32_t now = 0, step = 1;
  bool esc = false;
};

int gGridRefreshes = 0;

// The closed disc of radius r around (h, v), as the pen's dot covers it.
TBitGrid Disc(double h, double v, double r, int32_t height = 40, int32_t width = 70) {
  TBitGrid g(height, width);
  for (int32_t row = 0; row < height; ++row)
    for (int32_t col = 0; col < width; ++col) {
      const double dx = col + 0.5 - h, dy = row + 0.5 - v;
      g.At(row, col) = dx * dx + dy * dy <= r * r ? 1 : 0;
    }
  return g;
}

// A run over a 40 x 70 document shown whole at 100 %.
class Hiliter : public testing::Test {
 protected:
  void SetUp() override {
    SetProgressPlatform(&progress);
    TRunTime::Start();
    view.SetDocument(&doc);
    view.visible = VRect{0, 0, 40, 70};
    gGridRefreshes = 0;
    RefreshHighlightGrids = [] { ++gGridRefreshes; };
  }
  void TearDown() override {
    RefreshHighlightGrids = nullptr;
    FTool::PopToTool(nullptr);
    TRunTime::Stop();
    SetProgressPlatform(nullptr);
  }

  THiliterTool& Tool(bool keep) { return keep ? *KeepHighlighter : *DropHighlighter; }
  void Choose(bool keep) {
    FTool::PopToTool(nullptr);
    FTool::Select(&Tool(keep));
  }
  // A press as the system delivers it: the pointer arrives first.
  void Press(VShortPoint at, ModifierWord m = 0) {
    FTool::DispatchHover(&view, at, m);
    FTool::DispatchMouseDown(&view, at, m | kLeftButtonBit);
  }
  void Drag(VShortPoint at, ModifierWord m = 0) { FTool::DispatchMouseDrag(&view, at, m | kLeftButtonBit); }
  void Release(VShortPoint at, ModifierWord m = 0) { FTool::DispatchMouseUp(&view, at, m); }
  void Click(VShortPoint at, ModifierWord m = 0) {
    Press(at, m);
    Release(at, m);
  }
  TBitGrid Keep() { return ReadArea(b, GetKeepArea()); }
  TBitGrid Drop() { return ReadArea(b, GetDropArea()); }

  TEscProgress progress;
  TAreaHost b;
  TSizedDocument doc{{40, 70}};
  TWorkView view;
  TFakeViewWindow window{view};
};

}  // namespace

TEST_F(Hiliter, ToolsRegisterWithTheirIdsSizeParameterAndLists) {
  EXPECT_EQ(FindTool(3340), static_cast<FTool*>(&*KeepHighlighter));
  EXPECT_EQ(FindTool(3350), static_cast<FTool*>(&*DropHighlighter));
  EXPECT_EQ(KeepHighlighter->GetParameter(), &*HighlighterSize);
  EXPECT_EQ(DropHighlighter->GetParameter(), &*HighlighterSize);
  EXPECT_EQ(HighlighterSize->value, 50);
  EXPECT_EQ(&KeepHighlighter->GetColourList(), &*KeepHighlightColours);
  EXPECT_EQ(&DropHighlighter->GetColourList(), &*DropHighlightColours);
  EXPECT_TRUE(KeepHighlighter->IsKeep());
  EXPECT_FALSE(DropHighlighter->IsKeep());
  // Built right after the eyedroppers and the bucket fill: front insertion
  // lists the drop highlighter, the keep highlighter, the bucket fill, then
  // the drop eyedropper.
  FTool* drop = FTool::sFirst;
  while (drop && drop != static_cast<FTool*>(&*DropHighlighter)) drop = drop->next;
  ASSERT_NE(drop, nullptr);
  ASSERT_NE(FindTool(3290), nullptr);
  EXPECT_EQ(drop->next, static_cast<FTool*>(&*KeepHighlighter));
  EXPECT_EQ(drop->next->next, FindTool(3290));
  EXPECT_EQ(drop->next->next->next, FindTool(3240));
  EXPECT_EQ(kKeepHighlighterKey, 'K');
  EXPECT_EQ(kDropHighlighterKey, 'L');
}

TEST_F(Hiliter, CursorFollowsTheModifiersAndTheModeLatchesOnlyOutsideAPress) {
  TCursorWatch watch;
  TCursorPortOverride use(watch);
  const ModifierWord ctrl = kControlBit, alt = kAltBit, caps = kCapsLockBit, shift = kShiftBit;
  struct Case {
    ModifierWord modifiers;
    int32_t keepCursor, dropCursor, mode;
  } cases[] = {
      {0, 3340, 3350, kHiliterPaint},
      {shift, 3340, 3350, kHiliterPaint},
      {ctrl, 3343, 3352, kHiliterFill},
      {alt, 3342, 3351, kHiliterErase},
      {ctrl | alt, 3343, 3352, kHiliterFill},
      {caps, 3200, 3200, kHiliterPaint},
      {caps | alt, 3342, 3351, kHiliterErase},
      {caps | ctrl, 3343, 3352, kHiliterFill},
  };
  for (bool keep : {true, false}) {
    Choose(keep);
    for (const Case& c : cases) {
      SCOPED_TRACE("modifiers " + std::to_string(c.modifiers) + (keep ? " keep" : " drop"));
      FTool::DispatchHover(&view, {5, 5}, c.modifiers);
      EXPECT_EQ(watch.shown.back(), keep ? c.keepCursor : c.dropCursor);
      EXPECT_EQ(THiliterTool::sMode, c.mode);
    }
  }
  // Holding a press, Ctrl changes the cursor but not what the stroke does.
  Choose(true);
  HighlighterSize->SetValue(9);
  Press({20, 10}, alt);
  EXPECT_EQ(THiliterTool::sMode, kHiliterErase);
  FTool::DispatchHover(&view, {20, 10}, ctrl | kLeftButtonBit);
  EXPECT_EQ(watch.shown.back(), 3343);
  EXPECT_EQ(THiliterTool::sMode, kHiliterErase);
  Release({20, 10});
  FTool::DispatchHover(&view, {20, 10}, ctrl);
  EXPECT_EQ(THiliterTool::sMode, kHiliterFill);
}

TEST_F(Hiliter, PressPaintsADiscAndDragStepsFollowTheDistanceGate) {
  HighlighterSize->SetValue(13);  // r 6.5: steps from a squared distance of 25
  Choose(true);
  Press({20, 30});
  TBitGrid want = Disc(30, 20, 6.5);
  EXPECT_EQ(FirstDifference(Keep(), want), "");
  ASSERT_EQ(doc.HistoryLength(), 1u);
  EXPECT_TRUE(doc.ActionAt(0)->newStep);
  EXPECT_EQ(window.updates, 1) << "the view shows the step at once";

  Drag({24, 32});  // moved by (4, 2): 20, skipped
  EXPECT_EQ(doc.HistoryLength(), 1u);
  Drag({24, 33});  // (4, 3) from the last processed point: 25, a dot there
  ASSERT_EQ(doc.HistoryLength(), 2u);
  EXPECT_FALSE(doc.ActionAt(1)->newStep);
  const TBitGrid dot = Disc(33, 24, 6.5);
  for (size_t i = 0; i < want.bits.size(); ++i) want.bits[i] |= dot.bits[i];
  EXPECT_EQ(FirstDifference(Keep(), want), "");
  Drag({29, 36});  // (5, 3): 34, a band from (33, 24) to (36, 29)
  ASSERT_EQ(doc.HistoryLength(), 3u);
  EXPECT_EQ(Keep().At(26, 34), 1) << "between the ends";
  Release({29, 36});
  EXPECT_EQ(doc.HistoryLength(), 3u) << "the release adds no step";

  // Two samples: the press and the band reached unhighlighted pixels, the
  // dot's pixel was highlighted already.
  EXPECT_EQ(KeepHighlightColours->CountColours(), 2u);
  EXPECT_EQ(DropHighlightColours->CountColours(), 0u);

  EXPECT_FALSE(doc.modified);
  doc.UndoStroke();
  EXPECT_EQ(doc.Position(), 0u) << "one Undo Stroke takes the whole stroke back";
  EXPECT_EQ(Keep().Count(), 0);
  EXPECT_FALSE(doc.modified);
}

TEST_F(Hiliter, AltAtThePressErasesTheWholeStrokeAndPaintingClearsTheOtherArea) {
  HighlighterSize->SetValue(10);
  TBitGrid full(40, 70, 1);
  WriteArea(GetKeepArea(), full);
  WriteArea(GetDropArea(), full);
  Choose(true);
  Press({20, 10}, kAltBit);
  Drag({20, 50});  // Alt released during the drag
  Release({20, 50});
  EXPECT_EQ(Keep().At(20, 40), 0);
  EXPECT_EQ(Keep().At(20, 5), 0);
  EXPECT_EQ(Keep().At(2, 40), 1);
  EXPECT_EQ(Drop().Count(), 40 * 70) << "erasing leaves the other area alone";
  EXPECT_EQ(KeepHighlightColours->CountColours(), 0u) << "erasing samples nothing";

  // Painting keep over drop highlight clears it; the pixel under the pen
  // was not keep-highlighted after the erase, so one colour is sampled.
  Press({20, 30});
  Release({20, 30});
  EXPECT_EQ(Keep().At(20, 30), 1);
  EXPECT_EQ(Drop().At(20, 30), 0);
  EXPECT_EQ(KeepHighlightColours->CountColours(), 1u);
  doc.Undo();
  EXPECT_EQ(Drop().Count(), 40 * 70);
  EXPECT_EQ(Keep().At(20, 30), 0);
}

TEST_F(Hiliter, PaintingOverOwnHighlightSamplesNothingAndCommitsOnlyWhereTheOtherIs) {
  TBitGrid full(40, 70, 1);
  WriteArea(GetKeepArea(), full);
  Choose(true);
  Click({20, 30});
  EXPECT_EQ(doc.HistoryLength(), 0u);
  EXPECT_EQ(KeepHighlightColours->CountColours(), 0u);
  TBitGrid drop(40, 70);
  drop.SetRect({18, 28, 22, 32}, 1);
  WriteArea(GetDropArea(), drop);
  Click({20, 30});
  EXPECT_EQ(doc.HistoryLength(), 1u);
  EXPECT_EQ(Drop().Count(), 0);
  EXPECT_EQ(KeepHighlightColours->CountColours(), 0u);
}

TEST_F(Hiliter, ShiftPressContinuesFromTheLastCommittedPoint) {
  HighlighterSize->SetValue(6);
  Choose(true);
  Click({20, 10});
  Click({20, 60}, kShiftBit);  // a straight band from (10, 20)
  EXPECT_EQ(Keep().At(20, 35), 1);
  doc.UndoStroke();
  doc.UndoStroke();
  ASSERT_EQ(Keep().Count(), 0);

  // Chosen anew, Shift starts at the pointer.
  Click({20, 10});
  Choose(true);
  Click({20, 60}, kShiftBit);
  EXPECT_EQ(Keep().At(20, 35), 0);
  EXPECT_EQ(Keep().At(20, 60), 1);

  // After a press that changed nothing, too.
  Click({20, 60});
  Click({5, 30}, kShiftBit);
  EXPECT_EQ(Keep().At(12, 45), 0);
}

TEST_F(Hiliter, FillClicksFillOrRemoveTheRegionAndRemovingEmptiesTheColours) {
  TBitGrid ring(40, 70), drop(40, 70);
  ring.SetRect({5, 5, 6, 30}, 1);
  ring.SetRect({25, 5, 26, 30}, 1);
  ring.SetRect({5, 5, 26, 6}, 1);
  ring.SetRect({5, 29, 26, 30}, 1);
  drop.SetRect({10, 10, 15, 15}, 1);
  drop.SetRect({30, 40, 35, 45}, 1);
  WriteArea(GetKeepArea(), ring);
  WriteArea(GetDropArea(), drop);
  KeepHighlightColours->AppendSet();
  const uint16_t grey[4] = {9, 9, 9, 0};
  KeepHighlightColours->Selection()->AddPixel(grey);
  Choose(true);

  Click({15, 20}, kControlBit);  // inside the ring
  TBitGrid filled = ring;
  filled.SetRect({6, 6, 25, 29}, 1);
  EXPECT_EQ(FirstDifference(Keep(), filled), "");
  TBitGrid dropAfter = drop;
  dropAfter.SetRect({10, 10, 15, 15}, 0);
  EXPECT_EQ(FirstDifference(Drop(), dropAfter), "");
  EXPECT_EQ(KeepHighlightColours->SetCount(), 2u) << "filling leaves the colours alone";
  EXPECT_EQ(gGridRefreshes, 0);
  ASSERT_EQ(doc.HistoryLength(), 1u);
  EXPECT_TRUE(doc.ActionAt(0)->newStep);

  Click({5, 5}, kControlBit);  // on the highlight: all of it goes
  EXPECT_EQ(Keep().Count(), 0);
  EXPECT_EQ(KeepHighlightColours->SetCount(), 1u);
  EXPECT_EQ(KeepHighlightColours->CountColours(), 0u);
  EXPECT_EQ(gGridRefreshes, 1);
  EXPECT_EQ(doc.HistoryLength(), 2u);

  // Beyond the document: nothing, and no fill that never ends.
  view.visible = VRect{0, 0, 60, 90};
  Click({50, 80}, kControlBit);
  EXPECT_EQ(doc.HistoryLength(), 2u);
  EXPECT_FALSE(doc.modified);
  doc.Undo();
  EXPECT_EQ(FirstDifference(Keep(), filled), "");
}

TEST_F(Hiliter, DoubleChoiceWithAltResetsTheAreaElseAsksForTheColour) {
  TBitGrid keep(40, 70);
  keep.SetRect({0, 0, 10, 10}, 1);
  WriteArea(GetKeepArea(), keep);
  const uint16_t grey[4] = {9, 9, 9, 0};
  KeepHighlightColours->Selection()->AddPixel(grey);
  Choose(true);
  FTool::DispatchHover(&view, {5, 5}, 0);

  KeepHighlighter->Reselect(false);  // a single choice does nothing
  EXPECT_TRUE(b.host.pickerPrompts.empty());
  EXPECT_EQ(doc.HistoryLength(), 0u);

  KeepHighlighter->DoubleChoice(doc, kAltBit);
  EXPECT_EQ(Keep().Count(), 0);
  EXPECT_EQ(KeepHighlightColours->CountColours(), 0u);
  EXPECT_EQ(gGridRefreshes, 1);
  ASSERT_EQ(doc.HistoryLength(), 1u);
  doc.UndoStroke();
  EXPECT_EQ(FirstDifference(Keep(), keep), "") << "one undo step";

  KeepHighlighter->DoubleChoice(doc, 0);
  DropHighlighter->DoubleChoice(doc, kShiftBit);
  // The native build reads no keys: the real double choice asks too.
  KeepHighlighter->Reselect(true);
  EXPECT_EQ(b.host.pickerPrompts,
            (std::vector<std::string>{"Keep highlight color:", "Drop highlight color:", "Keep highlight color:"}));
  EXPECT_EQ(doc.HistoryLength(), 1u);
}

TEST_F(Hiliter, CueIsAPenSizedCircleAtThePointerAndFollowsTheSize) {
  Choose(true);
  EXPECT_TRUE(window.xorEllipses.empty()) << "no view yet";
  FTool::DispatchHover(&view, {20, 30}, 0);
  ASSERT_EQ(window.xorEllipses.size(), 1u);
  EXPECT_EQ(window.xorEllipses.back(), (VShortRect{-5, 5, 46, 56}));  // 'HilS' 50: radius 25

  view.zoom = 2;
  FTool::DispatchHover(&view, {21, 31}, 0);
  ASSERT_EQ(window.xorEllipses.size(), 3u);
  EXPECT_EQ(window.xorEllipses[1], window.xorEllipses[0]) << "the old circle is erased where it was";
  EXPECT_EQ(window.xorEllipses[2], (VShortRect{-29, -19, 72, 82}));

  HighlighterSize->SetValue(13);  // 6.5 x 2 = 13
  ASSERT_EQ(window.xorEllipses.size(), 5u);
  EXPECT_EQ(window.xorEllipses[4], (VShortRect{8, 18, 35, 45}));

  // Scrolled beyond 16384 area pixels the cue stays on the pointer.
  view.visible = VRect{20000, 30000, 20040, 30070};
  view.origin = VShortPoint{DrawingOriginOf(20000), DrawingOriginOf(30000)};
  const VShortPoint at{int16_t(view.origin.v + 10), int16_t(view.origin.h + 12)};
  FTool::DispatchHover(&view, at, 0);
  EXPECT_EQ(window.xorEllipses.back(),
            (VShortRect{int16_t(at.v - 13), int16_t(at.h - 13), int16_t(at.v + 14), int16_t(at.h + 14)}));

  // Fill mode draws none; after the tool leaves, size changes draw nothing.
  const size_t drawn = window.xorEllipses.size();
  FTool::DispatchHover(&view, at, kControlBit);
  EXPECT_EQ(window.xorEllipses.size(), drawn + 1) << "only the erase of the old circle";
  FTool::PopToTool(nullptr);
  HighlighterSize->SetValue(20);
  EXPECT_EQ(window.xorEllipses.size(), drawn + 1);
}

TEST_F(Hiliter, EscWhileAStepIsBuiltCommitsNothing) {
  HighlighterSize->SetValue(8);
  Choose(true);
  progress.step = 2000;
  progress.esc = true;
  // The press's dot shows no progress, its action does: XCancel.
  FTool::DispatchHover(&view, {20, 10}, 0);
  EXPECT_THROW(FTool::DispatchMouseDown(&view, {20, 10}, kLeftButtonBit), XCancel);
  EXPECT_EQ(doc.HistoryLength(), 0u);
  EXPECT_EQ(Keep().Count(), 0);
  // A band cancelled while it is made: nothing committed, the stroke goes
  // on from the new point.
  Drag({20, 40});
  EXPECT_EQ(doc.HistoryLength(), 0u);
  progress.esc = false;
  EXPECT_EQ(THiliterTool::sLastPoint, (THiliterPoint{40, 20}));
  Drag({20, 41});
  EXPECT_EQ(doc.HistoryLength(), 1u) << "nothing committed yet, so the step is not gated";
  EXPECT_EQ(Keep().At(20, 30), 0);
  EXPECT_EQ(Keep().At(20, 41), 1);
  Release({20, 41});
}
