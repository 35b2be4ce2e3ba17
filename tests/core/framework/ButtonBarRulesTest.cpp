/*
 * Checks the rules behind two button bars as plain function calls: how a button is drawn for its
 * state, which ids a bar holds, and what a click does to the view mode or channel mask. Several
 * tests walk a small table and put the row's input in the failure message. In the right-bar click
 * loops the mask returned by one click is the input of the next, so the order of those steps
 * matters.
 */
#include "core/framework/ButtonBarRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each channel is added and halved on its own: 0x34 and 0x02 give 0x36, halved 0x1B. Halving the
// whole word would push the odd bit of 0x12 + 0x01 = 0x13 down into the channel below and give
// 0x9B there.
TEST(ButtonBarRules, BlendColoursHalvesEachChannelRoundingDown) {
  EXPECT_EQ(BlendColours(0x00FFFFFF, 0x00000000), 0x007F7F7Fu);
  EXPECT_EQ(BlendColours(0x00C0C0C0, 0x00FFFFFF), 0x00DFDFDFu);
  EXPECT_EQ(BlendColours(0x00123456, 0x00010203), 0x00091B2Cu);
  EXPECT_EQ(BlendColours(0xFF000001, 0xFF000000), 0u);  // the top byte is no channel
}

TEST(ButtonBarRules, PaintersStateTable) {
  const uint32_t H = kButtonHot, C = kButtonChecked, P = kButtonPressed;
  // Pressed counts only together with hot; alone it looks like the plain button. Without a frame
  // no state bit shows. The classic icon offset goes with the sunken edge, while the themed one
  // needs both hot and pressed, so a button that is merely checked has the first and not the
  // second.
  struct Case {
    bool frame;
    uint32_t state;
    EButtonEdge edge;
    EButtonFill fill;
    int32_t themed;
    bool offsetClassic, offsetThemed;
  } cases[] = {
      {false, H | C | P, EButtonEdge::kNone, EButtonFill::kFace, 1, false, false},
      {true, 0, EButtonEdge::kNone, EButtonFill::kFace, 1, false, false},
      {true, H, EButtonEdge::kRaised, EButtonFill::kFace, 2, false, false},
      {true, P, EButtonEdge::kRaised, EButtonFill::kFace, 1, false, false},  // pressed, moved off
      {true, H | P, EButtonEdge::kSunken, EButtonFill::kFace, 3, true, true},
      {true, C, EButtonEdge::kSunken, EButtonFill::kFaceAndLight, 5, true, false},
      {true, C | H, EButtonEdge::kSunken, EButtonFill::kFace, 6, true, false},
      {true, C | H | P, EButtonEdge::kSunken, EButtonFill::kFaceAndShadow, 3, true, true},
      {true, C | P, EButtonEdge::kSunken, EButtonFill::kFaceAndLight, 5, true, false},
  };
  for (const Case& c : cases) {
    const std::string name = "frame " + std::to_string(c.frame) + ", state " + std::to_string(c.state);
    const TClassicLook look = ClassicLook(c.frame, c.state);
    EXPECT_EQ(look.edge, c.edge) << name;
    EXPECT_EQ(look.fill, c.fill) << name;
    EXPECT_EQ(ThemedButtonState(c.frame, c.state), c.themed) << name;
    EXPECT_EQ(IconPressedOffset(c.frame, c.state, false), c.offsetClassic) << name;
    EXPECT_EQ(IconPressedOffset(c.frame, c.state, true), c.offsetThemed) << name;
  }
}

TEST(ButtonBarRules, BottomBarCompositionByPlugInBackgroundAndRange) {
  using V = std::vector<int32_t>;
  // The order of the ids is compared too. The first flag picks 205 or 204 for the third place, and
  // 186 is appended only when the second flag is set and the last argument is 5.
  EXPECT_EQ(BottomBarButtons(true, false, 4), (V{209, 208, 205, 206, 207}));
  EXPECT_EQ(BottomBarButtons(true, true, 5), (V{209, 208, 205, 206, 207, 186}));
  EXPECT_EQ(BottomBarButtons(false, false, 4), (V{209, 208, 204, 206, 207}));
  // A selection plug-in's range ends at cleanup: no composite button whose
  // click would give cleanup.
  EXPECT_EQ(BottomBarButtons(false, true, 4), (V{209, 208, 204, 206, 207}));
  EXPECT_EQ(BottomBarButtons(false, true, 5), (V{209, 208, 204, 206, 207, 186}));
}

TEST(ButtonBarRules, ViewModesOfButtonsBothWays) {
  // Mode 2 belongs to 205 in one bar and to 204 in the other, so the way back from mode to button
  // has to be given the bar's own list.
  const std::vector<int32_t> filter = BottomBarButtons(true, true, 5);
  const std::vector<int32_t> select = BottomBarButtons(false, false, 4);
  struct Case {
    int32_t id, mode;
  } cases[] = {{209, 0}, {208, 1}, {205, 2}, {204, 2}, {206, 3}, {207, 4}, {186, 5}, {210, 0}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(ViewModeOfButton(c.id), c.mode) << "button " << c.id;
  EXPECT_EQ(ButtonOfViewMode(2, filter), 205);
  EXPECT_EQ(ButtonOfViewMode(2, select), 204);
  EXPECT_EQ(ButtonOfViewMode(5, filter), 186);
  // A known mode whose button is absent from the bar gives 0, while the modes beyond either end, 6
  // and -1, fall back to button 209.
  EXPECT_EQ(ButtonOfViewMode(5, select), 0);
  EXPECT_EQ(ButtonOfViewMode(6, filter), 209);
  EXPECT_EQ(ButtonOfViewMode(-1, filter), 209);
}

TEST(ButtonBarRules, OnlyTheColourButtonsAnswerWhenChecked) {
  for (int32_t id : {209, 205, 206, 207, 186}) {
    EXPECT_FALSE(BottomBarCanPress(id, true)) << id;
    EXPECT_TRUE(BottomBarCanPress(id, false)) << id;
  }
  EXPECT_TRUE(BottomBarCanPress(204, true));
  EXPECT_TRUE(BottomBarCanPress(208, true));
}

TEST(ButtonBarRules, RightBarToggleSequenceOnRgb) {
  struct Step {
    int32_t key, mask;
  } steps[] = {
      {2, 4},   // from all channels: green alone
      {1, 6},   // red added
      {3, 1},   // blue too makes every channel: all channels
      {1, 2},   // red alone
      {1, 1},   // and off again: nothing left, all channels
      {3, 8},   {0, 1},  // key 0 from any mask
      {0, 1},
  };
  // Bit 0 stands for all channels and key n toggles bit n. From 1, key 2 drops bit 0 and gives 4;
  // key 1 makes 6; key 3 would make 14, every channel of three, which folds back to 1.
  int32_t mask = 1;
  for (const Step& s : steps) {
    const int32_t before = mask;
    mask = RightBarClick(mask, s.key, 3);
    EXPECT_EQ(mask, s.mask) << "key " << s.key << " from mask " << before;
  }
  EXPECT_EQ(RightBarClick(2, 1, 3), 1);
  EXPECT_EQ(RightBarClick(6, 0, 3), 1);
  EXPECT_EQ(RightBarClick(6, 4, 3), 6);  // no fourth channel button
  EXPECT_EQ(RightBarClick(6, -1, 3), 6);
}

TEST(ButtonBarRules, RightBarFourChannelsMakeAllAtThirty) {
  int32_t mask = 1;
  const int32_t expected[] = {2, 6, 14, 1};
  for (int32_t key = 1; key <= 4; ++key) {
    mask = RightBarClick(mask, key, 4);
    EXPECT_EQ(mask, expected[key - 1]) << "key " << key;
  }
  // Key 4 would add 16 to 14, and the full 30 folds to 1; key 3 takes 8 out of 14 and leaves 6.
  EXPECT_EQ(RightBarClick(14, 4, 4), 1);
  EXPECT_EQ(RightBarClick(14, 3, 4), 6);
}

TEST(ButtonBarRules, RightBarPressAndCheckRules) {
  // Key 0 refuses a press while the mask is already 1, where a click would change nothing. Checked
  // is a bit test: 6 is 2 + 4, so keys 1 and 2 are checked and key 3 is not.
  EXPECT_FALSE(RightBarCanPress(0, 1));
  EXPECT_TRUE(RightBarCanPress(0, 6));
  EXPECT_TRUE(RightBarCanPress(2, 1));
  EXPECT_TRUE(RightBarChecked(0, 1));
  EXPECT_FALSE(RightBarChecked(0, 6));
  EXPECT_TRUE(RightBarChecked(1, 6));
  EXPECT_TRUE(RightBarChecked(2, 6));
  EXPECT_FALSE(RightBarChecked(3, 6));
}

TEST(ButtonBarRules, RightBarIconsByImageMode) {
  using V = std::vector<int32_t>;
  EXPECT_EQ(RightBarIcons(3), (V{211, 212, 213, 210}));
  EXPECT_EQ(RightBarIcons(11), (V{211, 212, 213, 210}));
  EXPECT_EQ(RightBarIcons(4), (V{214, 215, 216, 217, 210}));
  EXPECT_EQ(RightBarIcons(13), (V{214, 215, 216, 217, 210}));
  EXPECT_EQ(RightBarIcons(9), (V{222, 223, 224, 210}));
  EXPECT_EQ(RightBarIcons(12), (V{222, 223, 224, 210}));
  // These modes get an empty list, not one holding just 210, the id that closes every list above.
  for (int32_t mode : {0, 1, 2, 8, 10}) EXPECT_TRUE(RightBarIcons(mode).empty()) << mode;
}

}  // namespace
