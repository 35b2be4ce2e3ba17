/*
 * Checks the path encoder against bytes laid out by hand, then reads the same bytes back through
 * the mini host's decoder, so both sides must agree on the format. A contour set first goes
 * through PathResourceSize, which refuses contours that are too long and sizes the buffer;
 * WritePathResource then fills it through a bare pointer, so the size has to come first. Damaged
 * copies of the encoded square must be refused with an error text. The last tests pin how the
 * dialog's numbers become a trace level, a tolerance, a preview picture and a clamped edit value.
 */
#include "minihost/PathResource.h"
#include "paths/CreatePathDialog.h"
#include "paths/PathResource.h"
#include "paths/PathSettings.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// The square of rows 20..39 and columns 50..89 as the tracer gives it at
// level 127: just outside the pixels, corners cut, counterclockwise from the
// right end of its top row.
const std::vector<TContourPoint> kSquare = {
    {5248, 23041}, {5119, 22912}, {5119, 12928}, {5248, 12799},
    {10112, 12799}, {10241, 12928}, {10241, 22912}, {10112, 23041}};

// A range runs from its first point to one past its last, so {0, 8} takes in all eight corners.
TContourSet OneSquare() {
  TContourSet set;
  set.points = kSquare;
  set.ranges.push_back({0, 8});
  return set;
}

std::vector<uint8_t> Encode(const TContourSet& set, int32_t height, int32_t width) {
  std::vector<uint8_t> bytes(PathResourceSize(set));
  WritePathResource(set, height, width, bytes.data());
  return bytes;
}

// The high byte goes first, whatever the machine's own order: 0x00347AE1 becomes 00 34 7A E1.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

TEST(PathResource, PositionsAreFractionsOfTheDocumentInEightPointTwentyFour) {
  // Positions are in 256ths of a pixel, so -1 in 100 pixels is -2^24 / 25600 = -655.36. It is cut
  // to -655, which is 0xFFFFFD71.
  EXPECT_EQ(uint32_t(PathFixed(-1, 100)), 0xFFFFFD71u);
  EXPECT_EQ(uint32_t(PathFixed(49, 49)), 0x0000FFFFu);  // the quotient rounds first
  EXPECT_EQ(PathFixed(0, 7), 0);
  EXPECT_EQ(PathFixed(256 * 100, 100), 1 << 24);
}

// Each pair holds the vertical position first, as a fraction of the height, then the horizontal
// one of the width. The first corner's 5248 / 25600 * 2^24 = 3439329.28 is cut to 0x00347AE1.
TEST(PathResource, OneSquareOnAHundredByTwoHundredDocument) {
  // Golden bytes: the fill rule record, the length record, then eight knots
  // whose three points are all the knot.
  const uint32_t fixed[8][2] = {
      {0x00347AE1, 0x0073347A}, {0x003330A3, 0x00728F5C}, {0x003330A3, 0x0040A3D7},
      {0x00347AE1, 0x003FFEB8}, {0x00651EB8, 0x003FFEB8}, {0x006668F5, 0x0040A3D7},
      {0x006668F5, 0x00728F5C}, {0x00651EB8, 0x0073347A}};
  std::vector<uint8_t> golden = {0, 6};
  golden.resize(26, 0);
  // The length record has selector 0 and then the number of knots, both in two bytes; zeros fill
  // it up to 26.
  golden.insert(golden.end(), {0, 0, 0, 8});
  golden.resize(52, 0);
  for (const auto& knot : fixed) {
    golden.insert(golden.end(), {0, 2});
    for (int k = 0; k < 3; ++k) {
      Put32(golden, knot[0]);
      Put32(golden, knot[1]);
    }
  }
  const std::vector<uint8_t> bytes = Encode(OneSquare(), 100, 200);
  ASSERT_EQ(bytes.size(), 26u * 10);
  EXPECT_EQ(bytes, golden);

  // The host reads it back as one closed subpath of the same knots.
  minihost::TDecodedPath path;
  std::string error;
  ASSERT_TRUE(minihost::DecodePathResource(bytes, path, error)) << error;
  EXPECT_TRUE(path.hasFillRule);
  ASSERT_EQ(path.subpaths.size(), 1u);
  EXPECT_TRUE(path.subpaths[0].closed);
  ASSERT_EQ(path.subpaths[0].knots.size(), 8u);
  EXPECT_EQ(uint32_t(path.subpaths[0].knots[3].h), 0x003FFEB8u);
  EXPECT_FALSE(path.subpaths[0].knots[3].linked);
}

TEST(PathResource, EmptySetIsTheFillRuleAloneAndOverlongContoursAreRefused) {
  const std::vector<uint8_t> empty = Encode(TContourSet{}, 10, 10);
  std::vector<uint8_t> expected(26, 0);
  expected[1] = 6;
  EXPECT_EQ(empty, expected);

  TContourSet set;
  // One point more than a two-byte count can hold, so that the range's end alone decides between
  // the longest contour allowed and the refused one.
  set.points.resize(65536, TContourPoint{1, 1});
  set.ranges.push_back({0, 65535});
  EXPECT_EQ(PathResourceSize(set), 26u * (1 + 65536));
  set.ranges[0].end = 65536;  // the count would wrap to 0
  EXPECT_THROW(PathResourceSize(set), std::runtime_error);
}

TEST(PathResource, DecoderRefusesBytesThatAreNoPath) {
  std::vector<uint8_t> square = Encode(OneSquare(), 100, 200);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"cut short", std::vector<uint8_t>(square.begin(), square.end() - 1)},
      {"a knot missing", std::vector<uint8_t>(square.begin(), square.end() - 26)},
      {"a knot without its length record",
       [&] {
         // Takes the fill rule record, bytes 0..25, and the first knot, bytes 52..77, leaving out
         // the length record between them.
         std::vector<uint8_t> b(square.begin(), square.begin() + 26);
         b.insert(b.end(), square.begin() + 52, square.begin() + 78);
         return b;
       }()},
      {"unknown selector", [&] { auto b = square; b[53] = 9; return b; }()},
  };
  for (const Case& c : cases) {
    minihost::TDecodedPath path;
    std::string error;
    EXPECT_FALSE(minihost::DecodePathResource(c.bytes, path, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(PathSettings, LevelFollowsTheChoke) {
  // The table fits 2 + 2.5 * choke with halves rounded up: choke 1 gives 4.5 and so 5, choke 99
  // gives 249.5 and so 250.
  const int32_t table[][2] = {{0, 2}, {1, 5}, {50, 127}, {99, 250}, {100, 252}};
  for (const auto& row : table) EXPECT_EQ(PathTraceLevel(row[0]), row[1]) << row[0];
  EXPECT_DOUBLE_EQ(PathTolerancePixels(30), 0.3);
}

TEST(PathSettings, PreviewIsTheNearestPictureWithTiesToTheLowEnd) {
  // The id is 4000 + 10 * row + column, with a row for each 25 of choke and a column for each 25
  // of tolerance. Choke 62 is nearer to 50 than to 75, so row 2; tolerance 13 is nearer to 25, so
  // column 1: 4021.
  struct Case {
    int32_t choke, tolerance, id;
  } cases[] = {
      {0, 0, 4000},     {100, 200, 4048}, {62, 13, 4021}, {12, 0, 4000},  {13, 0, 4010},
      {50, 30, 4021},   {37, 12, 4010},   {38, 13, 4021}, {88, 187, 4047}, {100, 188, 4048},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PreviewBitmapId(c.choke, c.tolerance), c.id) << c.choke << " " << c.tolerance;
}

TEST(PathSettings, EditTextIsClampedToTheSliderRange) {
  // Text without leading digits counts as 0 and not as clamped. A number too long for 32 bits
  // still ends at the upper limit.
  struct Case {
    const char* text;
    int32_t value;
    bool clamped;
  } cases[] = {
      {"250", 200, true}, {"0", 0, false}, {"200", 200, false}, {"", 0, false},
      {"abc", 0, false},  {"12x", 12, false}, {"-5", 0, true}, {"99999999999", 200, true},
  };
  for (const Case& c : cases) {
    const TEditValue v = ParseEditValue(c.text, 0, 200);
    EXPECT_EQ(v.value, c.value) << c.text;
    EXPECT_EQ(v.clamped, c.clamped) << c.text;
  }
}

}  // namespace
