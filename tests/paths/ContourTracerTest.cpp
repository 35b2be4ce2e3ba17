/*
 * Checks the contour tracer on small masks with known outlines, then on generated shapes against
 * the marching-squares reference. Masks go through Trace, and Contours splits the resulting point
 * list into loops. At tolerance 0 the outlines must equal the reference once both are in canonical
 * form; at larger tolerances the kept points must still follow a reference loop in order.
 * Coordinates are in 1/256 pixel, with v before h.
 */
#include "paths/ContourTracer.h"
#include "tests/paths/ContourReference.h"
#include "tests/paths/TraceShapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pixels are listed row by row and their count is not checked here, so a literal must hold
// height times width values.
TTraceMask Mask(int32_t height, int32_t width, std::vector<uint8_t> pixels) {
  return {"mask", height, width, std::move(pixels)};
}

TContourSet Trace(const TTraceMask& m, int32_t level, double tolerance, int32_t top = 0,
                  int32_t left = 0) {
  return TracePlainRows(m.pixels.data(), m.width, top, left, m.height, m.width, level, tolerance);
}

TEST(ContourTracer, SinglePixelGivesFourPointsRightUpLeftDown) {
  const TTraceMask m = Mask(3, 3, {0, 0, 0, 0, 255, 0, 0, 0, 0});
  const TContourSet set = Trace(m, 127, 0.3);
  ASSERT_EQ(set.ranges.size(), 1u);
  EXPECT_EQ(set.ranges[0], (TContourRange{0, 4}));
  // Pixel 1 has its centre at 1 * 256 + 128. The level 127 lies just under the middle of 0..255,
  // so each crossing falls 129 units out instead of 128: (128 * 256 + 127) / 255 = 129.
  const int32_t c = 384;  // the pixel's centre
  EXPECT_EQ(set.points, (std::vector<TContourPoint>{
                            {c, c + 129}, {c - 129, c}, {c, c - 129}, {c + 129, c}}));
  // Placed elsewhere in the document, the same outline moves along.
  const TContourSet moved = Trace(m, 127, 0.3, 10, -4);
  ASSERT_EQ(moved.points.size(), 4u);
  EXPECT_EQ(moved.points[0], (TContourPoint{c + 10 * 256, c + 129 - 4 * 256}));
}

TEST(ContourTracer, FullImageRunsJustOutsideItsEdgeAndEmptyImageGivesNothing) {
  const int32_t h = 4, w = 5;
  const TContourSet full = Trace(Mask(h, w, std::vector<uint8_t>(h * w, 255)), 127, 0);
  ASSERT_EQ(full.ranges.size(), 1u);
  const TLoop loop = Contours(full)[0];
  // Each side keeps only the two ends of its straight run, which makes 4 * 2 points.
  EXPECT_EQ(loop.size(), 8u);  // the corners are cut
  // The first row's centre is at 128 and the crossing lies 129 before it, hence -1; the far sides
  // mirror this at size * 256 + 1.
  for (const TContourPoint& p : loop)
    EXPECT_TRUE(p.v == -1 || p.v == h * 256 + 1 || p.h == -1 || p.h == w * 256 + 1)
        << p.v << " " << p.h;
  EXPECT_LT(TwiceArea(loop), 0);

  // A sample is inside only when it is above the level, so 127 at level 127 gives nothing, and
  // neither does 255 at level 255 below.
  for (uint8_t value : {0, 50, 127})
    EXPECT_TRUE(Trace(Mask(h, w, std::vector<uint8_t>(h * w, value)), 127, 0).ranges.empty()) << int(value);
  EXPECT_TRUE(Trace(Mask(h, w, std::vector<uint8_t>(h * w, 255)), 255, 0).ranges.empty());
}

TEST(ContourTracer, HoleRunsTheOtherWay) {
  std::vector<uint8_t> p(25, 255);
  // Index 12 is row 2, column 2, the middle of the 5 by 5 mask.
  p[12] = 0;
  const TContourSet set = Trace(Mask(5, 5, p), 127, 0);
  ASSERT_EQ(set.ranges.size(), 2u);
  const std::vector<TLoop> loops = Contours(set);
  int outer = 0, holes = 0;
  // The sign of the area tells the two apart: the inside stays on the left, so an outer outline is
  // negative and a hole is not.
  for (const TLoop& l : loops) (TwiceArea(l) < 0 ? outer : holes)++;
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(holes, 1);
}

// Both masks have a saddle in the middle cell, where the top crossing joins the left one and the
// bottom joins the right. That cuts off the upper left and lower right corners: two separate
// pixels when those are inside, one connected shape when they are outside.
TEST(ContourTracer, DiagonalNeighboursGiveTwoOrOneContours) {
  struct Case {
    const char* name;
    std::vector<uint8_t> pixels;
    size_t contours;
  } cases[] = {
      {"upper left and lower right", {255, 0, 0, 255}, 2},
      {"upper right and lower left", {0, 255, 255, 0}, 1},
  };
  for (const Case& c : cases) {
    const TTraceMask m = Mask(2, 2, c.pixels);
    const TContourSet set = Trace(m, 127, 0);
    EXPECT_EQ(set.ranges.size(), c.contours) << c.name;
    EXPECT_EQ(Canonical(Contours(set)), Canonical(ReferenceLoops(m, 127))) << c.name;
  }
}

TEST(ContourTracer, ToleranceZeroDropsOnlyCollinearPoints) {
  // A bar, an L and a soft disc: straight runs lose their inner points, and
  // every turn stays.
  std::vector<TTraceMask> masks;
  masks.push_back(Mask(3, 7, {0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0}));
  masks.push_back(Mask(4, 4, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0}));
  masks.push_back(MakeTraceMask("blobs", 7, 20, 24));
  for (const TTraceMask& m : masks) {
    const TContourSet set = Trace(m, 127, 0);
    const std::vector<TLoop> loops = Contours(set);
    for (const TLoop& l : loops)
      for (size_t i = 0; i < l.size(); ++i)
        EXPECT_FALSE(Collinear(l[(i + l.size() - 1) % l.size()], l[i], l[(i + 1) % l.size()]))
            << m.name << " point " << i;
    EXPECT_EQ(Canonical(loops), Canonical(ReferenceLoops(m, 127))) << m.name;
  }
}

TEST(ContourTracer, LargerToleranceKeepsFewerPointsAndDropsTinyContours) {
  const TTraceMask disc = MakeTraceMask("blobs", 3, 40, 40);
  // The largest value lets the first tolerance pass; after that each count is held against the one
  // before.
  size_t last = SIZE_MAX;
  for (double tolerance : {0.0, 0.25, 1.0, 2.0}) {
    const TContourSet set = Trace(disc, 127, tolerance);
    EXPECT_LE(set.points.size(), last) << tolerance;
    last = set.points.size();
    for (const TLoop& l : Contours(set)) {
      EXPECT_GT(l.size(), 2u);
      EXPECT_TRUE(FollowsALoop(l, ReferenceLoops(disc, 127))) << tolerance;
    }
  }
  // A single pixel at a wide tolerance keeps 2 points or fewer: no contour.
  EXPECT_TRUE(Trace(Mask(1, 1, {255}), 127, 20.0).ranges.empty());
}

TEST(ContourTracer, RandomShapesMatchTheMarchingSquaresReference) {
  const char* kinds[] = {"blobs", "combs", "spirals", "noise"};
  const int32_t levels[] = {2, 127, 200, 252};
  for (const char* kind : kinds)
    for (uint32_t seed = 1; seed <= 30; ++seed) {
      // Heights run from 9 to 31 and widths from 5 to 33. Seed 5, for example, gives 9 + 35 % 23 =
      // 21 by 5 + 55 % 29 = 31, at level 127.
      const TTraceMask m = MakeTraceMask(kind, seed, 9 + int32_t(seed * 7 % 23), 5 + int32_t(seed * 11 % 29));
      const int32_t level = levels[seed % 4];
      const std::vector<TLoop> reference = ReferenceLoops(m, level);
      const TContourSet exact = Trace(m, level, 0);
      ASSERT_EQ(Canonical(Contours(exact)), Canonical(reference)) << m.name << " level " << level;
      const TContourSet thinned = Trace(m, level, 0.6);
      for (const TLoop& l : Contours(thinned)) {
        EXPECT_GT(l.size(), 2u) << m.name;
        ASSERT_TRUE(FollowsALoop(l, reference)) << m.name << " level " << level;
      }
      // Ranges tile the points in order.
      int32_t next = 0;
      // Each range must start where the previous one ended, and the last must end at the point
      // count, so no point is left out or shared.
      for (const TContourRange& r : thinned.ranges) {
        EXPECT_EQ(r.first, next);
        next = r.end;
      }
      EXPECT_EQ(size_t(next), thinned.points.size());
    }
}

// The threshold is (tolerance * 1024 / 3) squared. 1024 / 3 is 4/3 of the 256 units in a pixel, so
// tolerance 3 gives 1024 squared and 0.3 gives 102.4 squared.
TEST(ContourTracer, ThresholdIsFourThirdsOfAPixelSquared) {
  EXPECT_DOUBLE_EQ(TraceThreshold(0), 0);
  EXPECT_DOUBLE_EQ(TraceThreshold(3.0), 1024.0 * 1024.0);
  EXPECT_NEAR(TraceThreshold(0.3), (0.3 * 1024 / 3) * (0.3 * 1024 / 3), 1e-9);
}

}  // namespace
