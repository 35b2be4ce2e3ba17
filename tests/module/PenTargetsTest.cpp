// The pen's softness as the run's keys reach it: the targets answer it for
// both pens, and the size keys step it while the pen is current.
#include "base/RunTime.h"
#include "core/framework/ApplicationTargets.h"
#include "core/framework/ToolKeys.h"
#include "core/host/HostServices.h"
#include "module/PlugInEntry.h"
#include "tools/PathTool.h"
#include "tools/Toolbox.h"

#include <gtest/gtest.h>

namespace {

TEST(PenTargets, TheSoftnessIsThePensEdgeParameterAndTheKeysStepIt) {
  TRunTime::Stop();
  HostCallbacks = THostCallbacks{};
  TRunTime::Start();
  TParameter* softness = ApplicationTargets().PenEdgeSoftness();
  ASSERT_NE(softness, nullptr);
  EXPECT_EQ(softness, &PathTool->parameter);
  EXPECT_EQ(softness->key, kPenEdgeKey);
  EXPECT_EQ(softness->value, kPenEdgeDefault);
  ASSERT_NE(FindTool(kPathToolId), nullptr);
  TToolbox::SelectTool(kPathToolId);
  EXPECT_EQ(ToolParameterFor(false, 0), softness);
  AdjustToolParameter(1, 0, false);
  EXPECT_GT(softness->value, kPenEdgeDefault);
  TRunTime::Stop();
  EXPECT_EQ(PenEdgeSoftnessValue(), kPenEdgeDefault);
}

}  // namespace
