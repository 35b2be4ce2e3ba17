#include "core/framework/KeepDropPaletteRules.h"

#include <gtest/gtest.h>

namespace {

TEST(KeepDropPaletteRules, ButtonsSitUnderTheListWithTheGripInTheCorner) {
  // Scroll bars 17 wide and 17 high: buttons 25 x 17.
  EXPECT_EQ(KeepDropButtonSize(17, 17).width, 25);
  const TKeepDropPaletteLayout l = LayoutKeepDropPalette(200, 150, 17, 17);
  EXPECT_EQ(l.sizeGrip, (TPaletteRect{183, 133, 200, 150}));
  EXPECT_EQ(l.list, (TPaletteRect{0, 0, 200, 132}));
  EXPECT_EQ(l.newSet, (TPaletteRect{0, 133, 25, 150}));
  EXPECT_EQ(l.newColour, (TPaletteRect{26, 133, 51, 150}));
  EXPECT_EQ(l.trash, (TPaletteRect{52, 133, 77, 150}));
}

TEST(KeepDropPaletteRules, DefaultsStackTheTwoPalettesUnderTheOptions) {
  const TPaletteRect fit{0, 10, 1000, 710};
  // Height 700 less 300 less 8, halved: 196.
  EXPECT_EQ(KeepDropPaletteDefault(true, fit, 180, 300, 150), (TPaletteRect{663, 314, 843, 510}));
  EXPECT_EQ(KeepDropPaletteDefault(false, fit, 180, 300, 150), (TPaletteRect{663, 512, 843, 708}));
  // A fit area lower than the options palette: the halving rounds towards zero.
  const TPaletteRect low{0, 0, 500, 300};
  EXPECT_EQ(KeepDropPaletteDefault(true, low, 100, 305, 0).bottom - KeepDropPaletteDefault(true, low, 100, 305, 0).top,
            -6);
}

}  // namespace
