/*
 * Sends keys and wheel steps to TheApplication and checks what they change in the toolbox and the
 * tool parameters, and what ApplicationTargets answers meanwhile. All of this is global state tied
 * to TRunTime, so the tests run between a start and a stop made by their fixture.
 */
#include "core/framework/Application.h"
#include "core/framework/ApplicationTargets.h"
#include "core/framework/CommandRules.h"
#include "base/RunTime.h"
#include "core/framework/ToolboxState.h"
#include "module/PlugInEntry.h"
#include "core/framework/SettingsParameters.h"
#include "tools/MagicBrushTool.h"
#include "tools/Toolbox.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh run. The stop comes first in case a run is still active, and the
// callbacks are reset before the new start so that it sees the empty ones.
class ModuleTargets : public testing::Test {
 protected:
  void SetUp() override {
    TRunTime::Stop();
    HostCallbacks = THostCallbacks{};
    TRunTime::Start();
  }
  void TearDown() override { TRunTime::Stop(); }
};

TEST_F(ModuleTargets, TheRunsKeysReachTheToolboxAndTheColourLists) {
  IApplicationTargets& targets = ApplicationTargets();
  TToolbox::SelectTool(3270);
  TToolbox::SetMode(kEraseMode);
  EXPECT_EQ(targets.CurrentToolboxToolId(), 3270);
  // x toggles erase and restore through the application.
  TheApplication->KeyDown('X', 0, false);
  EXPECT_EQ(GetEraseRestoreMode(), kRestoreMode);
  TheApplication->KeyDown('X', 0, true);  // held: no second toggle
  EXPECT_EQ(GetEraseRestoreMode(), kRestoreMode);
  // Empty lists and no document: nothing sampled, no colours to apply to all.
  std::array<std::vector<bool>, 4> sets{{{true}, {true}, {true}, {true}}};
  // The sets go in holding true, so a false afterwards must have been written by this call.
  targets.DetailListSets(sets);
  for (const auto& s : sets)
    for (bool sampled : s) EXPECT_FALSE(sampled);
  EXPECT_FALSE(DetailPageOf(sets).has_value());
  EXPECT_FALSE(targets.HasKeepOrDropColours());
  EXPECT_FALSE(targets.CanDecontaminate());
}

// After a stop ApplicationTargets still answers, but with another object that reports tool 0. The
// old pointer is only compared, never followed.
TEST_F(ModuleTargets, LeaveWithTheRunTime) {
  IApplicationTargets* during = &ApplicationTargets();
  TRunTime::Stop();
  EXPECT_NE(&ApplicationTargets(), during);
  EXPECT_EQ(ApplicationTargets().CurrentToolboxToolId(), 0);
  TRunTime::Start();
  TToolbox::SelectTool(3300);
  EXPECT_EQ(ApplicationTargets().CurrentToolboxToolId(), 3300);
}

}  // namespace

namespace {

TEST_F(ModuleTargets, KeysAndTheWheelStepTheMagicBrushsPairs) {
  TToolbox::SelectTool(3260);
  TDoubleParameter& size = MagicBrushTool->SizePair();
  // Read before the first key, so the checks measure the steps and not the default values.
  const int32_t low = size.Low(), high = size.High();
  TheApplication->KeyDown(0xDD, 0, false);  // ']': 2 % of 0..255 is 5
  EXPECT_EQ(size.Low(), low + 5);
  EXPECT_EQ(size.High(), high + 5);
  TheApplication->KeyDown(0xDB, kAltBit, false);  // Alt+'[': the upper value back
  EXPECT_EQ(size.High(), high);
  // Ctrl with the wheel: the second parameter, the operator's threshold pair.
  const int32_t threshold = ThresholdTransition->Low();
  TheApplication->MouseWheel(-1, kControlBit);
  EXPECT_EQ(ThresholdTransition->Low(), threshold - 5);
}

}  // namespace
