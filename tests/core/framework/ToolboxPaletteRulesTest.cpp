/*
 * Checks the toolbox's layout and pointer rules as plain functions: which button a client point
 * hits, which icon the toggle shows, and which button lights up or is chosen as the mouse moves
 * and lets go. The tests pass literal numbers in and compare the result, so they need no window,
 * share no state and can run in any order. Where a button id is expected, 0 means no button.
 */
#include "core/framework/ToolboxPaletteRules.h"

#include "core/framework/ToolboxState.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The loop takes its points from the layout table, so it proves the edge rule but not the
// positions. The literal points after it pin the positions, and a shifted table fails there.
TEST(ToolboxPaletteRules, ButtonAtHoldsLeftAndTopEdgesButNotRightAndBottom) {
  for (const TToolboxButton& b : ToolboxButtons()) {
    const TToolboxRect& r = b.rect;
    const std::string name = "button " + std::to_string(b.id);
    EXPECT_EQ(ToolboxButtonAt(r.left, r.top), b.id) << name;
    // Right and bottom are exclusive, so the last pixel inside is one less than each.
    EXPECT_EQ(ToolboxButtonAt(r.right - 1, r.bottom - 1), b.id) << name;
    // The test is for a different id rather than for 0, because another button may start right at
    // this edge.
    EXPECT_NE(ToolboxButtonAt(r.right, r.top), b.id) << name;
    EXPECT_NE(ToolboxButtonAt(r.left, r.bottom), b.id) << name;
    EXPECT_NE(ToolboxButtonAt(r.left - 1, r.top), b.id) << name;
    EXPECT_NE(ToolboxButtonAt(r.left, r.top - 1), b.id) << name;
  }
  // The two columns touch: x 29 is the left button's last column, x 30 the right's first.
  EXPECT_EQ(ToolboxButtonAt(28, 33), 3220);
  // The hit test gives 0 here, so one empty column separates 3220, hit at x 28, from 3240, hit at
  // x 30.
  EXPECT_EQ(ToolboxButtonAt(29, 33), 0);
  EXPECT_EQ(ToolboxButtonAt(30, 33), 3240);
  EXPECT_EQ(ToolboxButtonAt(55, 54), 3240);
  EXPECT_EQ(ToolboxButtonAt(56, 54), 0);
  EXPECT_EQ(ToolboxButtonAt(3, 55), 0) << "the row between keep eyedropper and highlighter";
  EXPECT_EQ(ToolboxButtonAt(3, 56), 3340);
  EXPECT_EQ(ToolboxButtonAt(5, 235), kEraseRestoreButton);
  EXPECT_EQ(ToolboxButtonAt(52, 282), kEraseRestoreButton);
  // 52,282 hits the toggle and one step further right or down does not, which puts its exclusive
  // edges at 53 and 283.
  EXPECT_EQ(ToolboxButtonAt(53, 282), 0);
  EXPECT_EQ(ToolboxButtonAt(52, 283), 0);
  EXPECT_EQ(ToolboxButtonAt(10, 10), 0) << "the logo band holds no button";
  EXPECT_EQ(ToolboxButtonAt(-1, -1), 0);
}

TEST(ToolboxPaletteRules, TheLayoutHasSixteenToolsAndTheToggleInsideTheClientArea) {
  std::set<int32_t> ids;
  for (const TToolboxButton& b : ToolboxButtons()) {
    ids.insert(b.id);
    EXPECT_GE(b.rect.left, 0);
    EXPECT_LE(b.rect.right, kToolboxClientWidth);
    EXPECT_LE(b.rect.bottom, kToolboxClientHeight);
    // No two buttons overlap, so the id order never hides one.
    for (const TToolboxButton& o : ToolboxButtons()) {
      if (o.id == b.id) continue;
      // Half-open rectangles overlap when each starts before the other ends on both axes, so
      // buttons that merely share an edge pass.
      EXPECT_FALSE(o.rect.left < b.rect.right && b.rect.left < o.rect.right && o.rect.top < b.rect.bottom &&
                   b.rect.top < o.rect.bottom)
          << b.id << " and " << o.id;
    }
  }
  EXPECT_EQ(ids, (std::set<int32_t>{3220, 3240, 3260, 3270, 3280, 3290, 3300, 3310, 3315, 3320, 3330, 3340,
                                    3350, 3360, 3375, 3376, kEraseRestoreButton}));
}

// Tools 3260 and 3280 have their own icon for each of the three modes. The other tools listed, and
// tool 0, share 3531 for erase and 3530 for restore.
TEST(ToolboxPaletteRules, ToggleIconTable) {
  struct Case {
    uint32_t tool;
    int32_t mode;
    int32_t id;
  } cases[] = {
      {3260, kEraseMode, 147}, {3260, kRestoreMode, 144}, {3260, kDualMode, 145},
      {3280, kEraseMode, 147}, {3280, kRestoreMode, 144}, {3280, kDualMode, 145},
      {3300, kEraseMode, 3531}, {3300, kRestoreMode, 3530}, {3220, kEraseMode, 3531},
      {3340, kRestoreMode, 3530}, {3270, kEraseMode, 3531}, {0, kEraseMode, 3531},
      {0, kRestoreMode, 3530},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EraseRestoreIconId(c.tool, c.mode), c.id) << "tool " << c.tool << ", mode " << c.mode;
}

// One table for the pointer rules of the toolbox's buttons and of the icon
// buttons: where the pointer is, who holds the capture or the press, the
// left button, the current tool.
TEST(ToolboxPaletteRules, HotAndPressedTable) {
  // The columns are the button under the pointer, the one lit before, the one pressed, the current
  // tool and the one lit afterwards. While a button is pressed, no other may light: hit 3310 with
  // 3300 pressed gives 0.
  struct ToolboxCase {
    const char* name;
    int32_t hit, hot, pressed;
    uint32_t current;
    int32_t hotAfter;
  } toolbox[] = {
      {"onto a button", 3300, 0, 0, 3260, 3300},
      {"stays", 3300, 3300, 0, 3260, 3300},
      {"off every button", 0, 3300, 0, 3260, 0},
      {"to the next button", 3310, 3300, 0, 3260, 3310},
      {"the current tool lights", 3260, 0, 0, 3260, 3260},
      {"the current keep eyedropper never lights", 3220, 0, 0, 3220, 0},
      {"the current drop eyedropper never lights", 3240, 0, 0, 3240, 0},
      {"nor stays lit once current", 3240, 3240, 0, 3240, 0},
      {"an eyedropper not current lights", 3220, 0, 0, 3240, 3220},
      {"a press lights only its own button", 3310, 0, 3300, 3260, 0},
      {"and loses it off the button", 3310, 3300, 3300, 3260, 0},
      {"back over the pressed button", 3300, 0, 3300, 3260, 3300},
      {"the toggle lights", kEraseRestoreButton, 0, 0, 3260, kEraseRestoreButton},
  };
  for (const ToolboxCase& c : toolbox)
    EXPECT_EQ(ToolboxHotAfterMove(c.hit, c.hot, c.pressed, c.current), c.hotAfter) << c.name;

  EXPECT_TRUE(ToolboxReleaseChooses(3300, 3300));
  EXPECT_FALSE(ToolboxReleaseChooses(3300, 3310)) << "released over another button";
  EXPECT_FALSE(ToolboxReleaseChooses(3300, 0)) << "released off every button";
  // Press and release are equal here too, so equality alone is not enough: the pressed id must
  // also be non-zero.
  EXPECT_FALSE(ToolboxReleaseChooses(0, 0)) << "nothing pressed";

  struct IconCase {
    const char* name;
    // A held left button without the capture means the press started somewhere else, so the icon
    // stays dark even with the pointer inside.
    bool capture, inside, leftHeld, hot;
  } icon[] = {
      {"hovering", false, true, false, true},
      {"a press begun elsewhere passes over", false, true, true, false},
      {"own press inside", true, true, true, true},
      {"own press moved off", true, false, true, false},
  };
  for (const IconCase& c : icon) EXPECT_EQ(IconButtonHot(c.capture, c.inside, c.leftHeld), c.hot) << c.name;
}

}  // namespace
