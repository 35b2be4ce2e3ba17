/*
 * Checks the keyboard and tablet side of the toolbox: which tool a key chooses, how steps and
 * modifiers change the current tool's parameters, and how pressure sets a size. The code under
 * test learns the current tool's id from an installed targets object and looks that id up among
 * the registered tools. Constructing a tool in a test is what registers it, so an id without a
 * constructed tool stands for a missing one. The fixture installs its own targets for each test
 * and puts the previous ones back afterwards.
 */
#include "core/framework/ApplicationTargets.h"
#include "core/framework/CommandRules.h"
#include "core/framework/Parameter.h"
#include "core/framework/ToolKeys.h"
#include "core/framework/ToolboxTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// A toolbox tool with the two parameters the keys step.
class TSteppedTool final : public TToolboxTool {
 public:
  TSteppedTool(int32_t id, TParameter* first, TParameter* second)
      : TToolboxTool(id), fFirst(first), fSecond(second) {}
  TParameter* GetParameter() override { return fFirst; }
  TParameter* GetSecondParameter() override { return fSecond; }

 private:
  TParameter* fFirst;
  TParameter* fSecond;
};

// Lets a test choose the current tool by id and supply or withhold the edge softness parameter. 0
// means that no toolbox tool is current.
class TToolboxTargets final : public IApplicationTargets {
 public:
  int32_t CurrentToolboxToolId() override { return current; }
  TParameter* PenEdgeSoftness() override { return penEdge; }
  int32_t current = 0;
  TParameter* penEdge = nullptr;
};

class ToolKeys : public ::testing::Test {
 protected:
  // Installing returns the targets that were in force, and these must be kept for TearDown;
  // otherwise the global would go on pointing into a destroyed fixture.
  void SetUp() override { fPrevious = InstallApplicationTargets(&targets); }
  void TearDown() override { InstallApplicationTargets(fPrevious); }
  TToolboxTargets targets;

 private:
  IApplicationTargets* fPrevious = nullptr;
};

// Letters match in lower case only, so 'M' finds nothing while 'm' does. Shift does not matter to
// 'z', but Control makes it no tool key. A result of 0 means no tool.
TEST_F(ToolKeys, KeyCharactersChooseTheirTools) {
  using namespace tool_ids;
  const struct {
    char c;
    ModifierWord m;
    int32_t id;
  } cases[] = {
      {' ', 0, kHand},          {'h', 0, kHand},           {'i', 0, kKeepEyedropper},
      {'o', 0, kDropEyedropper}, {'m', 0, kMagicBrush},    {'b', 0, kBrush},
      {'f', 0, kMagicFill},     {'g', 0, kBucketFill},     {'w', 0, kMagicWand},
      {'j', 0, kAirbrush},      {'z', 0, kZoom},           {'z', kShiftBit, kZoom},
      {'z', kControlBit, 0},    {'c', 0, kChisel},         {'k', 0, kKeepHighlighter},
      {'l', 0, kDropHighlighter}, {'r', 0, kBlur},         {'p', 0, kPen},
      {'n', 0, kMagicPen},      {'M', 0, 0},               {'a', 0, 0},
      {'1', 0, 0},              {0, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToolIdForCharacter(c.c, c.m), c.id) << "'" << c.c << "' modifiers " << c.m;
}

TEST_F(ToolKeys, ToolForKeyFindsTheRegisteredToolOfTheKey) {
  // Its constructor enters it in the tool registry, where the lookup by key then finds it.
  TSteppedTool brush(tool_ids::kBrush, nullptr, nullptr);
  EXPECT_EQ(ToolForKey('B', 0), &brush);
  // The character is taken without Shift: Shift+B is still the brush.
  EXPECT_EQ(ToolForKey('B', kShiftBit), &brush);
  EXPECT_EQ(ToolForKey('M', 0), nullptr);  // no magic brush registered
  EXPECT_EQ(ToolForKey('Q', 0), nullptr);
}

// A step is one percent of the range, cut to whole units but never less than one: two steps on
// 0..10 are 0.2 and still move by 1. Shift moves by a single unit and Control goes to the end that
// the sign of the steps points to. Results stay within the range.
TEST_F(ToolKeys, ParameterStepsByRangeAndModifiers) {
  const struct {
    const char* name;
    int32_t minimum, maximum, value;
    double steps;
    ModifierWord modifiers;
    int32_t expected;
  } cases[] = {
      {"0..100 right", 0, 100, 50, 2, 0, 52},
      {"0..100 left", 0, 100, 50, -2, 0, 48},
      {"0..100 Shift", 0, 100, 50, 2, kShiftBit, 51},
      {"0..100 Ctrl to the maximum", 0, 100, 50, 2, kControlBit, 100},
      {"0..100 Ctrl left to the minimum", 0, 100, 50, -2, kControlBit, 0},
      {"0..10 right: 0.2 truncates, one unit", 0, 10, 5, 2, 0, 6},
      {"0..10 left", 0, 10, 5, -2, 0, 4},
      {"at the minimum left stays", 0, 100, 0, -2, 0, 0},
      {"at the maximum right stays", 0, 100, 100, 2, 0, 100},
      {"1..255: 5.08 truncates to 5", 1, 255, 100, 2, 0, 105},
      {"-50..50 wheel notch of two steps each", -50, 50, 0, 4, 0, 4},
      {"whole int32 range, Ctrl", INT32_MIN, INT32_MAX, 0, 2, kControlBit, INT32_MAX},
  };
  for (const auto& c : cases) {
    TParameter p(1, c.value, c.minimum, c.maximum);
    StepParameter(p, c.steps, c.modifiers);
    EXPECT_EQ(p.value, c.expected) << c.name;
  }
}

// The sequence is cumulative, each check starting from the pair the last one left.
TEST_F(ToolKeys, APairMovesItsLowerValueOrWithAltItsUpper) {
  TDoubleParameter size('BrSi', 20, 60);
  TSteppedTool brush(tool_ids::kBrush, &size, nullptr);
  targets.current = tool_ids::kBrush;
  // 2 % of 0..255 is 5.1: 5. The upper value keeps its distance.
  AdjustToolParameter(2, 0, false);
  EXPECT_EQ(size.Low(), 25);
  EXPECT_EQ(size.High(), 65);
  AdjustToolParameter(2, kAltBit, false);
  EXPECT_EQ(size.Low(), 25);
  EXPECT_EQ(size.High(), 70);
  // Ctrl to the top: the pair keeps its distance inside the range.
  AdjustToolParameter(2, kControlBit, false);
  // The distance was 70 - 25 = 45, so with the upper value at 255 the lower one stops at 210 and
  // does not reach the top itself.
  EXPECT_EQ(size.Low(), 210);
  EXPECT_EQ(size.High(), 255);
  // Alt down past the lower value stops there.
  AdjustToolParameter(-2, kAltBit | kControlBit, false);
  EXPECT_EQ(size.Low(), 210);
  EXPECT_EQ(size.High(), 210);
}

TEST_F(ToolKeys, TheSecondParameterAndTheMagicPensEdgeSoftness) {
  TParameter first(1, 10, 0, 100), second(2, 10, 0, 100), edge('PthE', 10, 0, 100);
  TSteppedTool pen(tool_ids::kMagicPen, &first, &second);
  targets.current = tool_ids::kMagicPen;
  targets.penEdge = &edge;
  // The last argument selects the second parameter; two steps on 0..100 add 2.
  AdjustToolParameter(2, 0, true);
  EXPECT_EQ(second.value, 12);
  // Alt on the magic pen steps 'PthE' instead of either of its own.
  AdjustToolParameter(2, kAltBit, false);
  AdjustToolParameter(-2, kAltBit, true);
  // One step up and one down cancel out, so the further step up is needed to show that the edge
  // value moves at all.
  EXPECT_EQ(edge.value, 10);
  AdjustToolParameter(2, kAltBit, true);
  EXPECT_EQ(edge.value, 12);
  EXPECT_EQ(first.value, 10);
  EXPECT_EQ(second.value, 12);
  // Without its seam the magic pen with Alt steps nothing.
  targets.penEdge = nullptr;
  // The false argument would normally step the first parameter, and Alt must not fall back to it.
  AdjustToolParameter(2, kAltBit, false);
  EXPECT_EQ(first.value, 10);
}

// There are three ways to have nothing to step: no current id, a registered tool whose parameters
// are null, and an id that no registered tool has. All three have to return quietly.
TEST_F(ToolKeys, NoToolboxToolOrNoParameterStepsNothing) {
  TParameter p(1, 10, 0, 100);
  TSteppedTool withNone(tool_ids::kBlur, nullptr, nullptr);
  targets.current = 0;
  AdjustToolParameter(2, 0, false);
  targets.current = tool_ids::kBlur;
  AdjustToolParameter(2, 0, false);
  targets.current = tool_ids::kChisel;  // not registered
  AdjustToolParameter(2, 0, false);
  SetCurrentToolSize(50, 0);
  EXPECT_EQ(p.value, 10);
}

TEST_F(ToolKeys, TabletPressureSetsTheUpperSize) {
  TDoubleParameter size('BrSi', 20, 60);
  TParameter plain(1, 10, 0, 100);
  TSteppedTool brush(tool_ids::kBrush, &size, nullptr);
  TSteppedTool blur(tool_ids::kBlur, &plain, nullptr);
  targets.current = tool_ids::kBrush;
  // The fraction is cut, not rounded, and the lower size stays where it is.
  SetCurrentToolSize(57.9, 0);
  EXPECT_EQ(size.High(), 57);
  EXPECT_EQ(size.Low(), 20);
  SetCurrentToolSize(3, kControlBit);  // Ctrl: 100 for a pressure above 0
  EXPECT_EQ(size.High(), 100);
  SetCurrentToolSize(0, kControlBit);  // else -100, clamped to the lower value
  EXPECT_EQ(size.High(), 20);
  // Neither NaN nor 1e300 can be converted to an integer with a defined result, so both have to be
  // dealt with before the conversion. The value checked next is the one from 1e300, limited to the
  // maximum of 255.
  SetCurrentToolSize(std::numeric_limits<double>::quiet_NaN(), 0);
  SetCurrentToolSize(1e300, 0);
  EXPECT_EQ(size.High(), 255);
  // A single parameter is left alone.
  targets.current = tool_ids::kBlur;
  SetCurrentToolSize(57.9, 0);
  EXPECT_EQ(plain.value, 10);
}

// 101 * 9 / 10 is 90.9 and is cut to 90. Scrolling back gives -90, so the cut is toward zero and
// both directions cover the same distance.
TEST_F(ToolKeys, PagesScrollNineTenthsOfTheVisibleHeight) {
  EXPECT_EQ(PageScrollDistance(101, true), 90);
  EXPECT_EQ(PageScrollDistance(101, false), -90);
  EXPECT_EQ(PageScrollDistance(9, true), 8);
  EXPECT_EQ(PageScrollDistance(0, false), 0);
}

}  // namespace
