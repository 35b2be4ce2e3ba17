// The magic wand driven through the tool framework's dispatchers over the
// two-colour mini host document (a red disc on blue): the reference colour
// of the press and the drags, the release that grows the region inside
// FilterRect only, the undo step, Esc, the cursors and the whole-image
// command.
#include "core/framework/Cursor.h"
#include "base/Exceptions.h"
#include "core/framework/HostDoc.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/Progress.h"
#include "core/framework/SettingsParameters.h"
#include "module/PlugInEntry.h"
#include "keepdrop/KeepDropOp.h"
#include "tests/support/EscProgress.h"
#include "tests/support/ToolClickRun.h"
#include "tests/tools/MagicHost.h"
#include "tools/WandTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using magictest::TMagicHost;

void SetWandMode(int32_t mode) {
  ToolboxState.currentTool = kWandToolId;
  ToolboxState.restore = mode != kEraseMode;
  ToolboxState.dual = true;
}

// The document shown whole at 100 %: view points are document pixels. The
// mask fully opaque, keep = the disc's colour, drop = the background's, in
// erase mode: a click on the background erases the background around it.
struct TWandRun : tooltest::TToolClickRun {
  explicit TWandRun(int32_t depth = 8, bool lists = true) : TToolClickRun(depth) {
    FTool::Select(&*WandTool);
    SetWandMode(kEraseMode);
    if (lists) {
      b.AddListColour(true, magictest::kObject);
      b.AddListColour(false, magictest::kBackground);
    }
    for (int32_t v = 0; v < b.height; ++v)
      for (int32_t h = 0; h < b.width; ++h) b.Mask().SetSample(v, h, Full());
  }
  void Click(VShortPoint press, std::vector<VShortPoint> drags = {}, ModifierWord m = 0) {
    FTool::DispatchMouseDown(&view, press, m);
    VShortPoint last = press;
    for (VShortPoint d : drags) FTool::DispatchMouseDrag(&view, last = d, m);
    FTool::DispatchMouseUp(&view, last, m);
  }
  uint16_t MaskAt(int32_t v, int32_t h) { return b.Mask().Sample(v, h); }
};

TEST(WandTool, PressAndDragsGatherTheReferenceAndTheRegionGrowsFromTheRelease) {
  TWandRun r(8, false);
  // Press on the disc, drag out to the background: both colours' pixels.
  FTool::DispatchMouseDown(&r.view, {12, 15}, 0);
  ASSERT_TRUE(ReferenceColour->HasPixels());
  const uint32_t pressed = ReferenceColour->count;
  EXPECT_EQ(ReferenceColour->mean[0], magictest::kObject[0]);
  FTool::DispatchMouseDrag(&r.view, {3, 36}, 0);
  EXPECT_EQ(ReferenceColour->count, 2 * pressed);
  for (int32_t c = 0; c < 3; ++c) {
    const int32_t lo = std::min(magictest::kObject[c], magictest::kBackground[c]);
    const int32_t hi = std::max(magictest::kObject[c], magictest::kBackground[c]);
    EXPECT_EQ(ReferenceColour->ranges[c], (TKeepDropRange{lo, hi + 1})) << c;
    EXPECT_EQ(ReferenceColour->mean[c], (lo + hi + 1) / 2) << c;
  }
  FTool::DispatchMouseUp(&r.view, {3, 36}, 0);
  FTool::DispatchMouseDown(&r.view, {2, 2}, 0);
  EXPECT_EQ(ReferenceColour->mean[2], magictest::kBackground[2]) << "the next press replaces it whole";
  EXPECT_EQ(ReferenceColour->count, pressed);
  FTool::DispatchMouseUp(&r.view, {2, 2}, 0);
}

TEST(WandTool, ReleaseOnTheBackgroundErasesItAsOneUndoStepAndOnTheDiscNothing) {
  for (int32_t depth : {8, 16}) {
    TWandRun r(depth);
    const int32_t cursor = CursorId;
    // Pressed on the disc, released on the background: the background goes.
    r.Click({12, 15}, {{8, 25}, {2, 36}});
    ASSERT_EQ(r.History(), 1u) << depth;
    EXPECT_EQ(r.MaskAt(2, 36), 0) << depth;
    EXPECT_EQ(r.MaskAt(23, 0), 0) << depth;
    EXPECT_EQ(r.MaskAt(12, 15), r.Full()) << depth;
    EXPECT_EQ(r.cursors.shown, (std::vector<int32_t>{kWaitCursor, cursor})) << depth << ": the cursor comes back";
    THostDoc::Instance().Undo();
    EXPECT_EQ(r.MaskAt(2, 36), r.Full()) << depth;

    // Released on the disc: no pixel joins, the action is dropped.
    r.Click({12, 15});
    EXPECT_EQ(r.History(), 1u) << depth << ": no new undo step";
    EXPECT_EQ(r.MaskAt(12, 15), r.Full()) << depth;
    EXPECT_EQ(KeepDropOpUseCount() + SKeepDropOpUseCount(), 0) << depth;
  }
}

TEST(WandTool, OnlyAReleaseInsideTheWorkingRectangleGrowsAndNothingBeyondIt) {
  struct Case {
    const char* where;
    VShortPoint at;
    bool grows;
  } cases[] = {
      {"bottom edge", {20, 10}, false}, {"right edge", {10, 35}, false}, {"above", {1, 10}, false},
      {"left of it", {10, 2}, false},   {"top edge", {2, 10}, true},     {"left edge", {10, 3}, true},
  };
  for (const Case& c : cases) {
    TWandRun r;
    const VRect saved = FilterRect;
    FilterRect = VRect{2, 3, 20, 35};
    r.Click(c.at);
    FilterRect = saved;
    EXPECT_EQ(r.History(), c.grows ? 1u : 0u) << c.where;
    EXPECT_EQ(r.MaskAt(19, 34), c.grows ? 0 : r.Full()) << c.where << ": the rectangle's last pixel";
    EXPECT_EQ(r.MaskAt(1, 10), r.Full()) << c.where << ": the row above it";
    EXPECT_EQ(r.MaskAt(10, 35), r.Full()) << c.where << ": the column right of it";
  }
}

TEST(WandTool, EscWhileGrowingRecordsNothingAndPutsTheCursorBack) {
  TWandRun r;
  const auto before = r.b.Snapshot();
  TEscPressed user;
  IProgressPlatform* previous = SetProgressPlatform(&user);
  CursorId = 4242;
  FTool::DispatchMouseDown(&r.view, {2, 2}, 0);
  EXPECT_THROW(FTool::DispatchMouseUp(&r.view, {2, 2}, 0), XCancel);
  SetProgressPlatform(previous);
  EXPECT_EQ(CursorId, 4242);
  EXPECT_EQ(r.History(), 0u);
  EXPECT_EQ(r.b.Snapshot(), before);
  EXPECT_GE(user.destroyed, 1) << "the bar closes";
  EXPECT_EQ(KeepDropOpUseCount(), 0);

  // A cancelled release does nothing at all.
  FTool::DispatchMouseDown(&r.view, {2, 2}, 0);
  r.cursors.shown.clear();
  WandTool->MouseUp(true);
  EXPECT_TRUE(r.cursors.shown.empty());
  EXPECT_EQ(r.History(), 0u);
}

TEST(WandTool, CursorsByModeAndCapsLockAndTheWholeImageCommandOfTheMagicBrush) {
  TWandRun r;
  struct Case {
    int32_t mode;
    ModifierWord modifiers;
    int32_t cursor;
  } cases[] = {
      {kEraseMode, 0, 3302},
      {kRestoreMode, 0, 3301},
      {kDualMode, 0, 3301},
      {kEraseMode, kCapsLockBit, 3200},
      {kRestoreMode, kCapsLockBit, 3200},
  };
  for (const Case& c : cases) {
    SetWandMode(c.mode);
    if (c.mode == kDualMode) ToolboxState.restore = true;
    FTool::DispatchHover(&r.view, {5, 5}, c.modifiers);
    EXPECT_EQ(CursorId, c.cursor) << c.mode << " " << c.modifiers;
  }
  EXPECT_EQ(FindTool(kWandToolId), &*WandTool);
  EXPECT_EQ(WandTool->GetParameter(), nullptr);
  EXPECT_EQ(WandTool->GetSecondParameter(), &*ThresholdTransition);

  SetWandMode(kEraseMode);
  WandTool->Reselect(false);
  EXPECT_EQ(r.History(), 0u);
  WandTool->Reselect(true);
  ASSERT_EQ(r.History(), 1u) << "one whole-image step";
  EXPECT_EQ(ReferenceColour->count, 15u) << "sampled at FilterRect's top-left, radius 4";
  EXPECT_EQ(r.MaskAt(12, 15), r.Full());
  EXPECT_EQ(r.MaskAt(2, 36), 0);
  EXPECT_EQ(r.MaskAt(23, 0), 0) << "also the background no click could reach";
}

}  // namespace
