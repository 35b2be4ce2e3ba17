/*
 * Checks the arithmetic that turns parameter values into slider columns and back, the percentages
 * shown as labels, and the rows of grey levels drawn as ramps. A track is given by its left and
 * right edge, and a track of width w has w - 1 steps between its first and last column. Most
 * checks are tables worked out by hand; the others cover empty ranges, tracks too narrow to divide
 * by, and pairs in the wrong order. The functions under test take plain numbers, so no window or
 * run time is needed.
 */
#include "core/framework/SliderScale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Name(const char* what, int32_t a, int32_t b, int32_t c, int32_t d) {
  return std::string(what) + "(" + std::to_string(a) + ", " + std::to_string(b) + ".." +
         std::to_string(c) + ", width " + std::to_string(d) + ")";
}

// The position is (v - minimum) * (width - 1) / (maximum - minimum), rounded to nearest. 128 in
// 0..255 on 10 columns gives 128 * 9 / 255 = 4.52, so 5; 50 in 1..100 gives 49 * 9 / 99 = 4.45, so
// 4; and 300 on 101 columns gives 117.6, so 118.
TEST(SliderScale, ValuePositionTableOverRangesAndTrackWidths) {
  struct Case {
    int32_t v, minimum, maximum, width, position;
  } cases[] = {
      // 0..255 on 10, 101 and 200 columns: both ends and the middle.
      {0, 0, 255, 10, 0},    {255, 0, 255, 10, 9},    {128, 0, 255, 10, 5},
      {0, 0, 255, 101, 0},   {255, 0, 255, 101, 100}, {128, 0, 255, 101, 50},
      {1, 0, 255, 200, 1},   {255, 0, 255, 200, 199}, {128, 0, 255, 200, 100},
      // 1..100: the minimum sits at the left edge.
      {1, 1, 100, 10, 0},    {100, 1, 100, 10, 9},    {50, 1, 100, 10, 4},
      {1, 1, 100, 101, 0},   {100, 1, 100, 101, 100}, {50, 1, 100, 101, 49},
      {100, 1, 100, 200, 199},
      // A value beyond the range is placed beyond the track, not clamped.
      {300, 0, 255, 101, 118},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SliderPosition(c.v, c.minimum, c.maximum, {0, c.width}), c.position)
        << Name("SliderPosition", c.v, c.minimum, c.maximum, c.width);
    // Moving the whole track by 7 must move the result by exactly 7, so the rounding may not
    // depend on the left edge.
    EXPECT_EQ(SliderPosition(c.v, c.minimum, c.maximum, {7, 7 + c.width}), 7 + c.position)
        << Name("SliderPosition at left 7", c.v, c.minimum, c.maximum, c.width);
  }
}

TEST(SliderScale, PointerPositionTableIncludingOutsideTheTrack) {
  struct Case {
    int32_t x, minimum, maximum, width, value;
  } cases[] = {
      {0, 0, 255, 101, 0},     {100, 0, 255, 101, 255}, {50, 0, 255, 101, 128},
      {-10, 0, 255, 101, -25}, {150, 0, 255, 101, 383},  // outside: the parameter clamps
      {0, 0, 255, 10, 0},      {9, 0, 255, 10, 255},    {4, 0, 255, 10, 113},
      {0, 0, 255, 200, 0},     {199, 0, 255, 200, 255}, {100, 0, 255, 200, 128},
      {0, 1, 100, 10, 1},      {9, 1, 100, 10, 100},    {4, 1, 100, 10, 45},
      {-3, 1, 100, 10, -31},   {0, 1, 100, 101, 1},     {100, 1, 100, 101, 100},
      {199, 1, 100, 200, 100},
  };
  for (const Case& c : cases) {
    auto v = SliderValueAt(c.x, c.minimum, c.maximum, {0, c.width});
    // The result is optional, so it has to be tested before it is dereferenced below.
    ASSERT_TRUE(v) << Name("SliderValueAt", c.x, c.minimum, c.maximum, c.width);
    EXPECT_EQ(*v, c.value) << Name("SliderValueAt", c.x, c.minimum, c.maximum, c.width);
    auto shifted = SliderValueAt(c.x + 3, c.minimum, c.maximum, {3, 3 + c.width});
    EXPECT_EQ(shifted, v) << Name("SliderValueAt at left 3", c.x, c.minimum, c.maximum, c.width);
  }
  // A pair has no range argument and is measured over 0..255, so column 50 of 101 gives 128 as in
  // the table above.
  EXPECT_EQ(PairValueAt(50, {0, 101}), 128);
  EXPECT_EQ(PairValueAt(100, {0, 101}), 255);
  EXPECT_EQ(PairValueAt(0, {0, 101}), 0);
}

TEST(SliderScale, EmptyRangeAndTrackNarrowerThanTheThumbDivideByNothing) {
  // A slider without a parameter: range 0..0.
  EXPECT_EQ(SliderPosition(0, 0, 0, {4, 104}), 4);
  // With minimum equal to maximum the thumb sits at the left edge, even for a value outside the
  // range.
  EXPECT_EQ(SliderPosition(9, 5, 5, {4, 104}), 4);
  // The reverse direction still has an answer here, the single value of the range, while a
  // percentage of an empty range has none.
  EXPECT_EQ(SliderValueAt(60, 5, 5, {4, 104}), 5);
  EXPECT_FALSE(PercentOfRange(5, 5, 5));
  // Tracks of one, no or negative width (a narrow track under large fonts).
  for (int32_t width : {1, 0, -4}) {
    // The divisor width - 1 is 0 for one column and negative below that. A position falls back to
    // the left edge, but a pointer column yields no value, so a click on such a track cannot
    // change the parameter.
    const std::string name = "width " + std::to_string(width);
    EXPECT_EQ(SliderPosition(200, 0, 255, {10, 10 + width}), 10) << name;
    EXPECT_FALSE(SliderValueAt(12, 0, 255, {10, 10 + width})) << name;
    EXPECT_FALSE(PairValueAt(12, {10, 10 + width})) << name;
  }
  EXPECT_TRUE(BrushRampRow(0, 10, 20, 0, 255).empty());
  EXPECT_TRUE(ThresholdRampRow(-3, 32, 224).empty());
  // The brush ramp over an empty range: every column white, none divided.
  EXPECT_EQ(BrushRampRow(4, 3, 3, 3, 3), std::vector<uint8_t>(4, 255));
}

// OpacityPercent(2) is the case that tells truncation from rounding: 2 * 100 / 255 = 0.78 must
// give 0, not 1. The other fractions here, such as 50.2 and 49.49, would come out the same either
// way.
TEST(SliderScale, LabelPercentagesTruncate) {
  EXPECT_EQ(PercentOfRange(128, 0, 255), 50);
  EXPECT_EQ(PercentOfRange(255, 0, 255), 100);
  EXPECT_EQ(PercentOfRange(50, 1, 100), 49);
  EXPECT_EQ(PercentOfRange(1, 1, 100), 0);
  EXPECT_EQ(OpacityPercent(128), 50);
  EXPECT_EQ(OpacityPercent(255), 100);
  EXPECT_EQ(OpacityPercent(2), 0);
}

// The two values are first placed as slider positions: 32 at 12.5, rounded to 13, and 224 at 87.8,
// rounded to 88. Between them the row falls from 255 to 0 in 75 steps, so column 14 is 74 * 255 /
// 75 = 251.6, or 252, and column 50 is 38 * 255 / 75 = 129.2, or 129.
TEST(SliderScale, ThresholdRampFor32And224On101Columns) {
  const std::vector<uint8_t> row = ThresholdRampRow(101, 32, 224);
  ASSERT_EQ(row.size(), 101u);
  for (int x = 0; x <= 13; ++x) EXPECT_EQ(row[x], 255) << "column " << x;
  EXPECT_EQ(row[14], 252);
  EXPECT_EQ(row[50], 129);
  EXPECT_EQ(row[87], 3);
  for (int x = 88; x < 101; ++x) EXPECT_EQ(row[x], 0) << "column " << x;
  // A strict fall over the whole transition rules out plateaus and jumps back that the three
  // sampled columns could miss.
  for (int x = 14; x <= 87; ++x) EXPECT_LT(row[x], row[x - 1]) << "column " << x;
}

TEST(SliderScale, ThresholdRampWithoutTransitionIsAStep) {
  const std::vector<uint8_t> row = ThresholdRampRow(101, 128, 128);
  // 128 lies at column 50, where both ends of the transition meet. That column is already black,
  // and there is no span to divide by.
  for (int x = 0; x < 101; ++x) EXPECT_EQ(row[x], x < 50 ? 255 : 0) << "column " << x;
  const std::vector<uint8_t> full = ThresholdRampRow(101, 0, 255);
  EXPECT_EQ(full[0], 255);
  EXPECT_EQ(full[99], 3);
  EXPECT_EQ(full[100], 0);
}

// The brush ramp rises where the threshold ramp falls. For 50..75 in 1..100 on 10 columns the ends
// lie at 4.45 and 6.73, so at columns 4 and 7, and the two columns between them get 85 and 170, a
// third and two thirds of 255.
TEST(SliderScale, BrushRampsBlackRampWhite) {
  struct Case {
    int32_t width, low, high, minimum, maximum;
    std::vector<uint8_t> row;
  } cases[] = {
      // The whole range: a ramp over every column but the last.
      {11, 0, 255, 0, 255, {0, 26, 51, 77, 102, 128, 153, 179, 204, 230, 255}},
      // low = high: black up to the position, white from it.
      {11, 128, 128, 0, 255, {0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255}},
      {10, 1, 100, 1, 100, {0, 28, 57, 85, 113, 142, 170, 198, 227, 255}},
      {10, 50, 75, 1, 100, {0, 0, 0, 0, 0, 85, 170, 255, 255, 255}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BrushRampRow(c.width, c.low, c.high, c.minimum, c.maximum), c.row)
        << "BrushRampRow(" << c.width << ", " << c.low << ", " << c.high << ")";
  // A low value above the high one gives no row at all, not a reversed ramp.
  EXPECT_TRUE(BrushRampRow(11, 200, 100, 0, 255).empty());
}

}  // namespace
