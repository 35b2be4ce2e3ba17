// The mini host's one rule for showing a display map: the mask blends the
// picture over a fixed checkerboard, then each overlay of the chain moves
// the colour by opacity x plane / 255^2.
#include "minihost/DisplayComposition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using minihost::ComposedColour;
using minihost::TRgb;

namespace {

// The rule in real numbers, rounded to the nearest at each step.
uint8_t Toward(double out, double over, double opacity, double plane) {
  return uint8_t(std::lround(out + (over - out) * opacity * plane / (255.0 * 255.0)));
}

TEST(DisplayComposition, MaskOverCheckerboardThenOverlaysHeadFirst) {
  // 2 x 16 RGB pixels, so both checkerboard squares of a row appear.
  const int32_t w = 16;
  std::vector<uint8_t> rgb(size_t(2 * w * 3));
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 40, rgb[i + 2] = 90;
  std::vector<uint8_t> mask(size_t(2 * w)), first(size_t(2 * w)), second(size_t(2 * w));
  for (int32_t i = 0; i < 2 * w; ++i) {
    mask[size_t(i)] = uint8_t(i * 8);
    first[size_t(i)] = uint8_t(255 - i * 7);
    second[size_t(i)] = uint8_t(i * 5);
  }
  host::PSPixelOverlay tail{nullptr, second.data(), w, 1, 0, 0, 255, 128, 0};
  host::PSPixelOverlay head{&tail, first.data(), w, 1, 10, 250, 30, 200, 0};
  host::PSPixelMask m{nullptr, mask.data(), w, 1, 0};
  host::PSPixelMap map{};
  map.version = 2;
  map.bounds = {5, 7, 7, 7 + w};
  map.imageMode = host::plugInModeRGBColor;
  map.rowBytes = w * 3;
  map.colBytes = 3;
  map.planeBytes = 1;
  map.baseAddr = rgb.data();
  map.masks = &m;
  map.maskPhaseRow = 5;
  map.maskPhaseCol = 7;
  map.pixelOverlays = &head;
  for (int32_t row = 0; row < 2; ++row)
    for (int32_t col = 0; col < w; ++col) {
      const size_t i = size_t(row * w + col);
      const double board = col < 8 ? 255 : 204;
      const double picture[3] = {200, 40, 90}, c1[3] = {10, 250, 30}, c2[3] = {0, 0, 255};
      uint8_t want[3];
      for (int c = 0; c < 3; ++c) {
        uint8_t v = Toward(board, picture[c], 255, mask[i]);
        v = Toward(v, c1[c], 200, first[i]);
        want[c] = Toward(v, c2[c], 128, second[i]);
      }
      EXPECT_EQ(ComposedColour(map, row, col), (TRgb{want[0], want[1], want[2]}))
          << row << ", " << col;
    }
  // A version-1 map carries no overlays, whatever its fields hold.
  map.version = 1;
  map.masks = nullptr;
  EXPECT_EQ(ComposedColour(map, 0, 0), (TRgb{200, 40, 90}));
}

TEST(DisplayComposition, CheckerboardSquaresAreEightPixels) {
  EXPECT_EQ(minihost::CheckerboardAt(0, 0), 255);
  EXPECT_EQ(minihost::CheckerboardAt(7, 7), 255);
  EXPECT_EQ(minihost::CheckerboardAt(0, 8), 204);
  EXPECT_EQ(minihost::CheckerboardAt(8, 0), 204);
  EXPECT_EQ(minihost::CheckerboardAt(8, 8), 255);
}

}  // namespace
