// The mini host's colour model behind its colour services.
#include "minihost/ColourModel.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int16_t kRGB = 0, kHSB = 1, kCMYK = 2, kLab = 3, kGrey = 4, kHSL = 5;

TEST(MiniHostColourModel, KnownColoursConvertFromRgb) {
  // Unused components come back as 0. Lab's a and b are stored around 128, and the two hues use
  // different scales: cyan is 180 degrees in HSB, but 180 / 360 * 255 = 127.5, rounded to 128, in
  // HSL.
  struct Case {
    const char* what;
    int16_t rgb[3];
    int16_t space;
    int16_t expected[4];
  } cases[] = {
      {"white grey", {255, 255, 255}, kGrey, {255, 0, 0, 0}},
      {"white CMYK", {255, 255, 255}, kCMYK, {0, 0, 0, 0}},
      {"black CMYK", {0, 0, 0}, kCMYK, {0, 0, 0, 255}},
      {"white Lab", {255, 255, 255}, kLab, {255, 128, 128, 0}},
      {"red HSB in degrees", {255, 0, 0}, kHSB, {0, 255, 255, 0}},
      {"cyan HSB in degrees", {0, 255, 255}, kHSB, {180, 255, 255, 0}},
      {"cyan HSL hue in 0..255", {0, 255, 255}, kHSL, {128, 255, 128, 0}},
  };
  for (const Case& c : cases) {
    int16_t colour[4] = {c.rgb[0], c.rgb[1], c.rgb[2], 0};
    ASSERT_EQ(minihost::ConvertColourComponents(kRGB, c.space, colour), 0) << c.what;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(colour[i], c.expected[i]) << c.what << " component " << i;
  }
}

TEST(MiniHostColourModel, EverySpaceRoundTripsThroughRgb) {
  const int16_t colours[][3] = {{0, 0, 0}, {255, 255, 255}, {200, 30, 90}, {60, 200, 120},
                                {128, 128, 128}, {255, 0, 4}};
  // Grey is left out, since one component cannot bring three back.
  for (int16_t space : {kHSB, kCMYK, kLab, kHSL}) {
    for (const auto& rgb : colours) {
      int16_t c[4] = {rgb[0], rgb[1], rgb[2], 0};
      ASSERT_EQ(minihost::ConvertColourComponents(kRGB, space, c), 0);
      ASSERT_EQ(minihost::ConvertColourComponents(space, kRGB, c), 0);
      // Rounding to whole components loses a little, and more where a space is coarser: HSL packs
      // 360 degrees into 255 steps. (255, 0, 4) has a hue of 359.06 degrees, which rounds to step
      // 254, or 358.59 degrees, and that means a blue of 6.
      for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::abs(c[i] - rgb[i]), space == kLab || space == kHSL ? 3 : 1)
            << "space " << space << " colour " << rgb[0] << "," << rgb[1] << "," << rgb[2];
    }
  }
  int16_t c[4] = {1, 2, 3, 4};
  EXPECT_EQ(minihost::ConvertColourComponents(kRGB, 6, c), -50);  // XYZ is not offered
}

}  // namespace
