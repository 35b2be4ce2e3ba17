/*
 * Checks how a colour's swatch is drawn into a small sample buffer: the ramp or mean colour
 * behind, the shrunken document picture with its frame and dots, and the Lab and 16-bit cases. The
 * drawing tests set up a host document, prepare a TKeepDropColour, draw it into a TBuffer and
 * compare samples. Their expected values lean on the ramp, frame and interior functions, which the
 * first two tests pin down with literal numbers.
 */
#include "keepdrop/ColourSwatch.h"

#include "minihost/Channel.h"
#include "tests/keepdrop/AreaHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// bytes must stay declared before buffer, which takes its data pointer while the members are
// initialised. The fill of 77 is no value the empty swatch test expects, so a pixel left undrawn
// fails there.
struct TBuffer {
  TBuffer(int32_t w, int32_t h, int32_t c) : bytes(size_t(w * h * c), 77), buffer{bytes.data(), w, h, c} {}
  std::vector<uint8_t> bytes;
  TSwatchBuffer buffer;
  const uint8_t* At(int32_t x, int32_t y) const { return buffer.At(x, y); }
};

TEST(ColourSwatch, EmptyEntryRampRunsAlongTheDiagonals) {
  const uint8_t ramp[16] = {224, 192, 160, 128, 96, 64, 32, 0, 0, 32, 64, 96, 128, 160, 192, 224};
  for (int32_t s = 0; s < 32; ++s) {
    EXPECT_EQ(EmptySwatchRamp(s, 0), ramp[s % 16]) << s;
    // Both positions have x + y = s, here with x below 0 while s is under 3; s = 20 expects entry
    // 4, which is 96.
    EXPECT_EQ(EmptySwatchRamp(s - 3, 3), ramp[s % 16]) << s;
  }
}

TEST(ColourSwatch, FrameHalvesAndInteriorBlendsHalfwayToWhite) {
  const struct {
    uint8_t b, frame, interior;
  } cases[] = {{0, 0, 128}, {64, 32, 160}, {128, 64, 192}, {200, 100, 228}, {255, 127, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(SwatchFrameSample(c.b), c.frame) << int(c.b);
    EXPECT_EQ(SwatchInteriorSample(c.b), c.interior) << int(c.b);
  }
}

// A 60 x 40 document into a 20 x 12 swatch: scale 60 / 8 = 7.5, the picture
// 8 x 6 at x 2, moved down by one to y 3 (centred in the 8 rows of room).
TEST(ColourSwatch, EmptyEntryGetsTheRampWithTheCentredPictureAndItsDots) {
  keepdroptest::TAreaHost host(40, 60);
  TKeepDropColour empty;
  empty.points = {{0, 0}, {39, 59}, {-100, -100}};
  TBuffer b(20, 12, 3);
  DrawColourSwatch(empty, b.buffer, {0, 0, 40, 60}, false);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 20; ++x) {
      const uint8_t ramp = EmptySwatchRamp(x, y);
      const bool inside = x >= 2 && x < 10 && y >= 3 && y < 9;
      const bool ring = !inside && x >= 1 && x <= 10 && y >= 2 && y <= 9;
      // Points are row first: {39, 59} over 7.5 gives row 5 and column 7, so its dot is at x 9, y
      // 8. The point at -100 must leave no dot.
      const bool dot = (x == 2 && y == 3) || (x == 9 && y == 8);
      const uint8_t want = dot ? 0 : inside ? SwatchInteriorSample(ramp) : ring ? SwatchFrameSample(ramp) : ramp;
      for (int c = 0; c < 3; ++c) ASSERT_EQ(b.At(x, y)[c], want) << x << "," << y << " channel " << c;
    }
}

TEST(ColourSwatch, LabTouchesOnlyLAndATallDocumentStaysAtTheTop) {
  keepdroptest::TAreaHost host(60, 20, 8, host::plugInModeLabColor);
  TKeepDropColour c;
  const uint16_t v[4] = {100, 30, 200, 0};
  c.AddPixel(v);
  TBuffer b(16, 14, 3);
  DrawColourSwatch(c, b.buffer, {0, 0, 60, 20}, true);
  // scale 60 / 10 = 6: the picture 4 x 10 at (2, 2).
  EXPECT_EQ(b.At(3, 5)[0], SwatchInteriorSample(100));
  EXPECT_EQ(b.At(3, 1)[0], SwatchFrameSample(100));
  // 20 / 6 rounds up to 4 columns, x 2 to 5, so the frame's right side is at x 6.
  EXPECT_EQ(b.At(6, 12)[0], SwatchFrameSample(100));
  EXPECT_EQ(b.At(7, 5)[0], 100);
  for (int32_t x : {1, 3, 7})
    for (int32_t y : {1, 5, 12}) {
      EXPECT_EQ(b.At(x, y)[1], 30);
      EXPECT_EQ(b.At(x, y)[2], 200);
    }
  TKeepDropColour empty;
  TBuffer e(4, 4, 3);
  FillColourCell(empty, e.buffer, true);
  EXPECT_EQ(e.At(1, 1)[0], EmptySwatchRamp(1, 1));
  EXPECT_EQ(e.At(1, 1)[1], 128);
  EXPECT_EQ(e.At(1, 1)[2], 128);
}

TEST(ColourSwatch, SixteenBitMeansGoThroughTheHostsConversion) {
  keepdroptest::TAreaHost host(40, 60, 16);
  TKeepDropColour c;
  const uint16_t v[4] = {32768, 16384, 1000, 0};
  c.AddPixel(v);
  uint8_t mean[4];
  host.host.conversions.clear();
  SwatchMean8(c, mean);
  EXPECT_FALSE(host.host.conversions.empty());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mean[i], minihost::Sample16To8(v[i])) << i;
}

TEST(ColourSwatch, NoPictureInASwatchFourPixelsHighOrLess) {
  keepdroptest::TAreaHost host(40, 60);
  TKeepDropColour c;
  const uint16_t v[4] = {10, 20, 30, 0};
  c.AddPixel(v);
  c.points = {{0, 0}};
  // The picture's room is the height less 4 rows, so a height of 4 leaves none.
  for (int32_t h : {1, 4}) {
    TBuffer b(30, h, 3);
    DrawColourSwatch(c, b.buffer, {0, 0, 40, 60}, false);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < 30; ++x) ASSERT_EQ(b.At(x, y)[0], 10) << h << ": " << x << "," << y;
  }
  // A narrow swatch clips the picture.
  TBuffer narrow(3, 30, 3);
  // Only the picture's first column, x 2, fits beside the frame at x 1.
  DrawColourSwatch(c, narrow.buffer, {0, 0, 40, 60}, false);
  EXPECT_EQ(narrow.At(2, 10)[0], SwatchInteriorSample(10));
  EXPECT_EQ(narrow.At(1, 10)[0], SwatchFrameSample(10));
}

}  // namespace
