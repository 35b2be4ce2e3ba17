// The magic fill driven through the tool framework's dispatchers over the
// mini host's document: the square rules of a click and a drag, the undo
// steps they make, the whole-image passes (with the host's colour once
// colours have changed), 16-bit masks kept exact, Esc, the cursors and the
// cue.
#include "base/Exceptions.h"
#include "core/framework/Cursor.h"
#include "core/framework/HostDoc.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/Progress.h"
#include "module/PlugInEntry.h"
#include "tests/support/EscProgress.h"
#include "tests/support/FakeViewWindow.h"
#include "tests/tools/MagicHost.h"
#include "tools/MagicFillActions.h"
#include "tools/MagicFillTool.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using magictest::TMagicHost;

class TWorkView : public FMagnifiedView {};

class TCursorWatch final : public ICursorPort {
 public:
  void ShowCursor(int32_t id) override { shown.push_back(id); }
  std::vector<int32_t> shown;
};

void SetFillMode(int32_t mode) {
  ToolboxState.currentTool = kMagicFillId;
  ToolboxState.restore = mode != kEraseMode;
  ToolboxState.dual = mode == kDualMode;
}

// The document shown whole at 100 %: view points are document pixels.
struct TFillRun {
  TMagicHost b;
  TWorkView view;
  TFakeViewWindow window{view};
  TQuietProgress quiet;
  TCursorWatch cursors;
  TCursorPortOverride port{cursors};

  explicit TFillRun(int32_t depth = 8, uint32_t value = 0) : b(depth) {
    SetProgressPlatform(&quiet);
    view.SetDocument(&THostDoc::Instance());
    view.visible = VRect{0, 0, int32_t(b.height), int32_t(b.width)};
    FTool::Select(&*MagicFillTool);
    Fill(VRect{0, 0, b.height, b.width}, value);
  }
  ~TFillRun() {
    FTool::PopToTool(nullptr);
    view.SetDocument(nullptr);
    SetProgressPlatform(nullptr);
  }
  uint32_t Full() const { return b.depth == 16 ? 32768 : 255; }
  void Fill(const VRect& r, uint32_t value) {
    for (int32_t v = r.top; v < r.bottom; ++v)
      for (int32_t h = r.left; h < r.right; ++h) b.Mask().SetSample(v, h, uint16_t(value));
  }
  void Click(VShortPoint press, std::vector<VShortPoint> drags = {}) {
    FTool::DispatchMouseDown(&view, press, 0);
    VShortPoint last = press;
    for (VShortPoint d : drags) FTool::DispatchMouseDrag(&view, last = d, 0);
    FTool::DispatchMouseUp(&view, last, 0);
  }
  uint32_t At(int32_t v, int32_t h) { return b.Mask().Sample(v, h); }
  THostDoc& Doc() { return THostDoc::Instance(); }
  size_t History() { return Doc().HistoryLength(); }
  void Whole() {
    FTool::sLastView = &view;
    MagicFillTool->Reselect(true);
  }
};

TEST(MagicFillTool, TheSquareFillsOnlyWhatLiesWhollyInsideIt) {
  struct Case {
    const char* name;
    int32_t size, mode;
    uint32_t ground;                          // the mask everywhere else
    std::vector<std::pair<VPoint, uint32_t>> speck;
    VShortPoint click;
    bool removed;
  } cases[] = {
      {"size 1, a one-pixel hole", 1, kRestoreMode, 255, {{{10, 10}, 100}}, {10, 10}, true},
      {"size 1, a two-pixel hole", 1, kRestoreMode, 255, {{{10, 10}, 100}, {{10, 11}, 0}}, {10, 10}, false},
      // Square {8, 8, 13, 13}: the hole reaches row 13, the ring.
      {"a hole touching the ring", 5, kRestoreMode, 255, {{{12, 12}, 9}, {{13, 12}, 9}}, {10, 10}, false},
      {"the same hole clicked inside", 5, kRestoreMode, 255, {{{12, 12}, 9}, {{13, 12}, 9}}, {11, 12}, true},
      // Square {-1, -1, 4, 4} clipped to {0, 0, 4, 4}: the edge bounds it.
      {"an island at the document's edge", 5, kEraseMode, 0, {{{0, 0}, 200}, {{0, 1}, 1}}, {1, 1}, true},
      {"an island in restore mode", 5, kRestoreMode, 0, {{{10, 10}, 200}}, {10, 10}, false},
      {"a hole in erase mode", 5, kEraseMode, 255, {{{10, 10}, 0}}, {10, 10}, false},
  };
  for (const Case& c : cases) {
    TFillRun r(8, c.ground);
    MagicFillTool->parameter.SetValue(c.size);
    SetFillMode(c.mode);
    for (const auto& [p, value] : c.speck) r.b.Mask().SetSample(p.v, p.h, uint16_t(value));
    r.Click(c.click);
    for (const auto& [p, value] : c.speck)
      EXPECT_EQ(r.At(p.v, p.h), c.removed ? c.ground : value) << c.name << " at " << p.v << "," << p.h;
    EXPECT_EQ(r.History(), c.removed ? 1u : 0u) << c.name;
  }
}

TEST(MagicFillTool, DualFillsHolesThenClearsIslandsAndThePressIsOneStroke) {
  TFillRun r(8, 0);
  MagicFillTool->parameter.SetValue(9);
  SetFillMode(kDualMode);
  r.Fill(VRect{0, 0, 24, 6}, 255);
  r.b.Mask().SetSample(5, 3, 40);   // a hole in the opaque part
  r.b.Mask().SetSample(5, 7, 90);   // an island in the clear part
  r.b.Mask().SetSample(5, 20, 90);  // an island further on
  r.b.Mask().SetSample(6, 30, 90);  // and one more
  r.Click({5, 5});
  EXPECT_EQ(r.At(5, 3), 255u);
  EXPECT_EQ(r.At(5, 7), 0u);
  ASSERT_EQ(r.History(), 2u) << "holes, then islands";
  EXPECT_TRUE(r.Doc().ActionAt(0)->newStep) << "the holes action carries the step";
  EXPECT_FALSE(r.Doc().ActionAt(1)->newStep);
  r.Doc().Undo();
  EXPECT_EQ(r.At(5, 7), 90u) << "Undo takes back one pass";
  EXPECT_EQ(r.At(5, 3), 255u);
  r.Doc().Redo();

  // No holes under this press: the islands action carries the step; the
  // drag's later steps continue it; clean squares leave nothing.
  r.Click({5, 18}, {{5, 19}, {5, 25}, {6, 29}, {6, 31}});
  ASSERT_EQ(r.History(), 4u);
  EXPECT_TRUE(r.Doc().ActionAt(2)->newStep);
  EXPECT_FALSE(r.Doc().ActionAt(3)->newStep);
  EXPECT_EQ(r.At(5, 20), 0u);
  EXPECT_EQ(r.At(6, 30), 0u);
  r.Doc().UndoStroke();
  EXPECT_EQ(r.At(5, 20), 90u) << "Undo Stroke takes back the whole drag";
  EXPECT_EQ(r.At(6, 30), 90u);
  EXPECT_EQ(r.At(5, 7), 0u) << "and nothing of the press before it";

  // Over a clean area every action is discarded.
  const size_t before = r.History();
  r.Click({20, 35}, {{21, 34}});
  EXPECT_EQ(r.History(), before);
}

TEST(MagicFillTool, WholeImageRemovesSpecksUpToTheSpeckSizeOnly) {
  for (int32_t depth : {8, 16}) {
    for (int32_t mode : {kEraseMode, kRestoreMode}) {
      const bool holes = mode == kRestoreMode;
      const std::string name = std::to_string(depth) + (holes ? " holes" : " islands");
      TFillRun r(depth, 0);
      const uint32_t full = r.Full(), ground = holes ? full : 0, speck = holes ? 3 : (depth == 16 ? 1 : 7);
      r.Fill(VRect{0, 0, 24, 40}, ground);
      MagicFillTool->parameter.SetValue(3);
      SetFillMode(mode);
      r.Fill(VRect{2, 2, 5, 5}, speck);     // 3 x 3: goes
      r.Fill(VRect{10, 2, 14, 5}, speck);   // 4 tall: stays
      r.Fill(VRect{10, 20, 13, 24}, speck); // 4 wide: stays
      const auto before = r.b.Snapshot();
      r.Whole();
      ASSERT_EQ(r.History(), 1u) << name;
      EXPECT_TRUE(r.Doc().ActionAt(0)->newStep) << name;
      EXPECT_EQ(r.At(3, 3), ground) << name;
      EXPECT_EQ(r.At(11, 3), speck) << name;
      EXPECT_EQ(r.At(11, 21), speck) << name;
      r.Doc().Undo();
      EXPECT_EQ(r.b.Snapshot(), before) << name << ": undone bit for bit";
    }
  }
}

// The host's colour itself comes back through the restore record (see the
// speck fill's tests); here the colour form is chosen and marks the colours.
TEST(MagicFillTool, WithColoursChangedHolesAreFilledByTheColourForm) {
  for (int32_t depth : {8, 16})
    for (bool whole : {false, true}) {
      const std::string name = std::to_string(depth) + (whole ? " whole" : " square");
      TFillRun r(depth, depth == 16 ? 32768 : 255);
      MagicFillTool->parameter.SetValue(5);
      SetFillMode(kRestoreMode);
      r.Doc().colourChanged = true;
      r.b.Mask().SetSample(10, 10, 30);
      if (whole)
        r.Whole();
      else
        r.Click({10, 10});
      ASSERT_EQ(r.History(), 1u) << name;
      EXPECT_EQ(r.At(10, 10), r.Full()) << name;
      FAction* action = r.Doc().ActionAt(0);
      uint32_t state = 99;
      if (auto* a = dynamic_cast<TMagicFillAction*>(action)) state = a->colourState;
      if (auto* a = dynamic_cast<TSMagicFillAction*>(action)) state = a->colourState;
      EXPECT_EQ(state, whole ? kColoursLeave : kColoursChanged) << name;
    }
}

TEST(MagicFillTool, SixteenBitMasksKeepEverySampleExactAndUndoBitForBit) {
  for (bool whole : {false, true}) {
    TFillRun r(16, 0);
    MagicFillTool->parameter.SetValue(15);
    SetFillMode(kDualMode);
    // An object of odd values at and above full with a hole, beside clear
    // ground with an island of value 1, which rounds to 0 at 8 bits.
    for (int32_t v = 0; v < 24; ++v)
      for (int32_t h = 0; h < 12; ++h) r.b.Mask().SetSample(v, h, uint16_t(32768 + (v * 37 + h * 101) % 300));
    r.b.Mask().SetSample(8, 6, 32767);
    r.b.Mask().SetSample(8, 16, 1);
    r.b.Mask().SetSample(20, 30, 32769);  // above full: an island too, but out of the square
    const auto before = r.b.Snapshot();
    if (whole)
      r.Whole();
    else
      r.Click({8, 11});
    auto after = r.b.Snapshot();
    EXPECT_EQ(r.At(8, 6), 32768u) << whole;
    EXPECT_EQ(r.At(8, 16), 0u) << whole << ": the island of value 1 goes";
    EXPECT_EQ(r.At(20, 30), whole ? 0u : 32769u) << whole;
    // Every other sample as it was.
    auto expected = before;
    const size_t mask = expected.size() - 1;
    expected[mask][8 * 40 + 6] = 32768;
    expected[mask][8 * 40 + 16] = 0;
    if (whole) expected[mask][20 * 40 + 30] = 0;
    EXPECT_EQ(after, expected) << whole;
    while (r.Doc().CanUndo()) r.Doc().Undo();
    EXPECT_EQ(r.b.Snapshot(), before) << whole << ": Undo restores the mask bit for bit";
  }
}

TEST(MagicFillTool, EscDuringAWholeImageSearchLeavesTheMaskAndTheHistory) {
  TFillRun r(8, 255);
  SetFillMode(kDualMode);
  r.b.Mask().SetSample(5, 5, 0);
  const auto before = r.b.Snapshot();
  TEscPressed user;
  SetProgressPlatform(&user);
  const int32_t cursor = CursorId;
  EXPECT_THROW(r.Whole(), XCancel);
  SetProgressPlatform(&r.quiet);
  EXPECT_EQ(r.b.Snapshot(), before);
  EXPECT_EQ(r.History(), 0u);
  EXPECT_EQ(CursorId, cursor) << "the cursor comes back";
}

TEST(MagicFillTool, CursorsFollowTheModeAndTheCueIsTheSquare) {
  TFillRun r;
  const struct {
    int32_t mode;
    ModifierWord modifiers;
    int32_t cursor;
  } cases[] = {{kDualMode, 0, 3280}, {kRestoreMode, 0, 3281}, {kEraseMode, 0, 3282}, {kEraseMode, kCapsLockBit, 3200}};
  for (const auto& c : cases) {
    SetFillMode(c.mode);
    FTool::sModifiers = c.modifiers;
    MagicFillTool->SetCursor();
    EXPECT_EQ(CursorId, c.cursor) << c.mode;
  }
  FTool::sModifiers = 0;
  EXPECT_EQ(MagicFillCueSide(64, 0.5), 32);
  EXPECT_EQ(MagicFillCueRect({100, 50}, 5), (VShortRect{98, 48, 104, 54}));
  EXPECT_EQ(MagicFillSquare({10, 10}, 4, VRect{0, 0, 24, 40}), (VRect{8, 8, 12, 12}));
  EXPECT_EQ(MagicFillSquare({0, 39}, 5, VRect{0, 0, 24, 40}), (VRect{0, 37, 3, 40}));
  // Hovering shows the square; changing the speck size redraws it.
  r.window.xorRects.clear();
  FTool::DispatchHover(&r.view, {10, 10}, 0);
  ASSERT_FALSE(r.window.xorRects.empty());
  MagicFillTool->parameter.SetValue(9);
  EXPECT_EQ(r.window.xorRects.back(), MagicFillCueRect({10, 10}, 9));
}

}  // namespace

namespace {

// A host that serves reads a few rows at a time, or less than was asked.
TEST(MagicFillTool, AHostThatReadsInPiecesGivesTheSameResultAndOneThatReadsLessAnError) {
  for (int32_t limit : {0, 3}) {
    TFillRun r(8, 255);
    r.b.host.rowsPerRead = limit;
    MagicFillTool->parameter.SetValue(3);
    SetFillMode(kRestoreMode);
    r.b.Mask().SetSample(20, 30, 0);
    r.b.Mask().SetSample(2, 2, 0);
    r.Whole();
    EXPECT_EQ(r.At(20, 30), 255u) << limit;
    EXPECT_EQ(r.At(2, 2), 255u) << limit;
  }
  TFillRun r(8, 255);
  r.b.host.readLimit = host::HVRect{0, 0, 24, 20};
  SetFillMode(kRestoreMode);
  r.b.Mask().SetSample(20, 30, 0);
  EXPECT_THROW(r.Whole(), std::runtime_error);
  EXPECT_EQ(r.History(), 0u);
  r.b.host.readLimit.reset();
}

}  // namespace
