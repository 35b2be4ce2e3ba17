// The live-wire search: the ceilings, the measures and their suppression, the
// band, the queue, paths known by hand, the sub-pixel walk back on soft
// edges, the straight run when the queue runs dry, and a plain Dijkstra over
// a binary heap (the same costs, its own measures and band) on random
// images, which must find the very same path.
#include "paths/EdgeSearch.h"
#include "tests/paths/PlainColourImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <queue>
#include <random>
#include <tuple>
#include <vector>

namespace {

using edgetest::TPlainColourImage;

// Keeps the integer points and drops fx and fy, so a path can be compared with a list written by
// hand. The order stays that of FindEdgePath: from the end point's side back toward the start.
std::vector<VPoint> Lattice(const std::vector<TTracePoint>& list) {
  std::vector<VPoint> out;
  for (const TTracePoint& p : list) out.push_back(VPoint{p.v, p.h});
  return out;
}

std::string Describe(const std::vector<VPoint>& points) {
  std::string s;
  for (const VPoint& p : points) s += "(" + std::to_string(p.v) + "," + std::to_string(p.h) + ")";
  return s;
}

TEST(EdgeSearchCeilings, FollowTheThresholdAndTheChannelCount) {
  struct {
    int32_t t, n, straight, diagonal;
  } cases[] = {{0, 3, 13, 18}, {0, 1, 13, 18}, {100, 3, 4626, 6542}, {144, 4, 26463, 37424}, {144, 1, 6625, 9369}};
  for (const auto& c : cases) {
    // EdgeCostCeilingsFor returns the pair without storing it; SetEdgeCostCeilings stores it and
    // EdgeCostCeilings reads it back. The stored pair outlives this test, so a test whose path
    // depends on costs must set its own pair first.
    EXPECT_EQ(EdgeCostCeilingsFor(c.t, c.n), (TEdgeCostCeilings{c.straight, c.diagonal})) << c.t << " " << c.n;
    SetEdgeCostCeilings(c.t, c.n);
    EXPECT_EQ(EdgeCostCeilings(), (TEdgeCostCeilings{c.straight, c.diagonal}));
  }
  // Out of range is taken at the nearer end rather than overflowing.
  EXPECT_EQ(EdgeCostCeilingsFor(-5, 0), EdgeCostCeilingsFor(0, 1));
  // The threshold is held to 0..255 and the channel count to 1..4, so 100000 counts as 255 and 99
  // as 4.
  EXPECT_EQ(EdgeCostCeilingsFor(100000, 99), EdgeCostCeilingsFor(255, 4));
}

// The codes follow 251 + 3 * dv + dh, with v growing downward: (1, -1) gives 251 + 3 - 1 = 253. A
// step and its reverse share a class, as 247 and 255 are both falling.
TEST(EdgeSearchCodes, StepsClassesAndRoundTrip) {
  struct {
    uint8_t code;
    VPoint step;
    TEdgeStepClass kind;
  } cases[] = {{247, {-1, -1}, TEdgeStepClass::kFalling},  {248, {-1, 0}, TEdgeStepClass::kVertical},
               {249, {-1, 1}, TEdgeStepClass::kRising},    {250, {0, -1}, TEdgeStepClass::kHorizontal},
               {251, {0, 0}, TEdgeStepClass::kNone},       {252, {0, 1}, TEdgeStepClass::kHorizontal},
               {253, {1, -1}, TEdgeStepClass::kRising},    {254, {1, 0}, TEdgeStepClass::kVertical},
               {255, {1, 1}, TEdgeStepClass::kFalling}};
  for (const auto& c : cases) {
    EXPECT_EQ(EdgeDirectionStep(c.code), c.step) << int(c.code);
    EXPECT_EQ(EdgeDirectionCode(c.step.v, c.step.h), c.code);
    EXPECT_EQ(EdgeStepClass(c.code), c.kind) << int(c.code);
  }
}

// A search over a 2 x 2 block whose corner point is (1, 1) of the image.
struct TBlock {
  // The four values fill the pixels around lattice point (1, 1): a upper left, b upper right, c
  // lower left, e lower right. Points lie on pixel corners, so the point (v, h) has pixel (v, h)
  // at its lower right.
  TPlainColourImage image{3, 6, 6, 0};
  TEdgeSearch search;
  TBlock(uint8_t a, uint8_t b, uint8_t c, uint8_t e) {
    image.Set(0, 0, a);
    image.Set(0, 1, b);
    image.Set(1, 0, c);
    image.Set(1, 1, e);
    SetUpEdgeSearch(VPoint{1, 1}, search, image, VPoint{1, 1}, 0.5);
  }
  // The measures take positions relative to the search's box, so image coordinates have box.top
  // and box.left subtracted first.
  int32_t E1() const { return EdgeMeasure1(search, 1 - search.box.top, 1 - search.box.left); }
  int32_t E2() const { return EdgeMeasure2(search, 1 - search.box.top, 1 - search.box.left); }
};

// The signs follow from (e - a)(b - c) for the first measure and (c - b)^2 - (e - a)^2 for the
// second. The vertical block gives 100 * 100 and 100^2 - 100^2 = 0; the down-left block gives 0
// and 0 - 100^2.
TEST(EdgeSearchMeasures, SignsOnTwoByTwoBlocks) {
  struct {
    const char* name;
    uint8_t a, b, c, e;
    int sign1, sign2;
  } cases[] = {
      {"vertical edge", 0, 100, 0, 100, 1, 0},
      {"horizontal edge", 0, 0, 100, 100, -1, 0},
      {"edge running down-right", 50, 100, 0, 50, 0, 1},
      {"edge running down-left", 100, 50, 50, 0, 0, -1},
      {"flat", 70, 70, 70, 70, 0, 0},
  };
  auto sign = [](int32_t x) { return (x > 0) - (x < 0); };
  for (const auto& c : cases) {
    TBlock block(c.a, c.b, c.c, c.e);
    EXPECT_EQ(sign(block.E1()), c.sign1) << c.name;
    EXPECT_EQ(sign(block.E2()), c.sign2) << c.name;
  }
  // Summed over the three channels.
  EXPECT_EQ(TBlock(0, 100, 0, 100).E1(), 3 * 100 * 100);
  EXPECT_EQ(TBlock(50, 100, 0, 50).E2(), 3 * 100 * 100);
}

TEST(EdgeSearchMeasures, OutsideTheDocumentReadsFlat) {
  TPlainColourImage image(3, 8, 8, 0);
  for (int32_t v = 0; v < 8; ++v)
    for (int32_t h = 0; h < 8; ++h) image.Set(v, h, uint8_t((v * 37 + h * 91) % 256));
  TEdgeSearch s;
  // Both ends lie far above and to the left of the image. Outside pixels read as one constant
  // value, so the differences in both measures cancel to zero.
  SetUpEdgeSearch(VPoint{-20, -20}, s, image, VPoint{-18, -15}, 2);
  for (int32_t v = 0; v <= s.box.Height(); ++v)
    for (int32_t h = 0; h <= s.box.Width(); ++h) {
      EXPECT_EQ(EdgeMeasure1(s, v, h), 0);
      EXPECT_EQ(EdgeMeasure2(s, v, h), 0);
    }
}

// Ties must be broken the same way everywhere, or a two-pixel ramp would yield two parallel ridges
// or none. The rule is "not less than the left neighbour, greater than the right", and likewise
// for above and below.
TEST(EdgeSearchMeasures, SuppressionKeepsTheRightOrLowerOfTwoEqualPeaks) {
  // Columns 0, 100, 200 across the edge give two equal vertical measures at
  // columns 10 and 11; rows give two equal horizontal ones at rows 10 and 11.
  TPlainColourImage columns(1, 20, 20, 0), rows(1, 20, 20, 0);
  for (int32_t v = 0; v < 20; ++v)
    for (int32_t h = 0; h < 20; ++h) {
      // The point at column 10 lies between pixels 9 and 10, the point at column 11 between pixels
      // 10 and 11. Both see a rise of 100 in one channel, hence 100 * 100 = 10000 twice.
      columns.Set(v, h, h < 10 ? 0 : h == 10 ? 100 : 200);
      rows.Set(v, h, v < 10 ? 0 : v == 10 ? 100 : 200);
    }
  TEdgeSearch sc, sr;
  SetUpEdgeSearch(VPoint{5, 5}, sc, columns, VPoint{15, 15}, 3);
  SetUpEdgeSearch(VPoint{5, 5}, sr, rows, VPoint{15, 15}, 3);
  auto rel = [](const TEdgeSearch& s, int32_t v, int32_t h) { return VPoint{v - s.box.top, h - s.box.left}; };
  struct {
    const char* name;
    const TEdgeSearch& s;
    int32_t v, h, measure, strength;
  } cases[] = {
      {"left of two equal", sc, 8, 10, 10000, 0},
      {"right of two equal", sc, 8, 11, 10000, 10000},
      {"above two equal (negative)", sr, 10, 8, -10000, 0},
      {"below two equal (negative)", sr, 11, 8, -10000, -10000},
      {"flat beside", sc, 8, 13, 0, 0},
  };
  for (const auto& c : cases) {
    const VPoint p = rel(c.s, c.v, c.h);
    EXPECT_EQ(EdgeMeasure1(c.s, p.v, p.h), c.measure) << c.name;
    EXPECT_EQ(StraightStrength(c.s, p.v, p.h), c.strength) << c.name;
  }
}

TEST(EdgeSearchMeasures, DiagonalStrengthShiftsArithmetically) {
  EXPECT_EQ(ScaleDiagonalStrength(10000), 7070);
  // The scale is 181 / 256, close to 1 / sqrt(2): -10000 * 181 / 256 = -7070.3, which floors to
  // -7071. The two signs therefore differ by one in size, and the reference search has to floor as
  // well.
  EXPECT_EQ(ScaleDiagonalStrength(-10000), -7071);  // floor, not toward zero
  EXPECT_EQ(ScaleDiagonalStrength(-1), -1);
  EXPECT_EQ(ScaleDiagonalStrength(0), 0);
}

// The cost is the ceiling less the weaker strength of the two ends, kept between a base (12
// straight, 17 diagonal) and the ceiling. Horizontal and rising steps negate the strength first,
// because their edges have negative measures: -3000 and -2000 give 4626 - 2000 = 2626.
TEST(EdgeSearchCosts, StepCostRules) {
  const TEdgeCostCeilings c{4626, 6542};
  struct {
    const char* name;
    TEdgeStepClass kind;
    int32_t sp, dp, sq, dq, cost;
  } cases[] = {
      {"vertical along a vertical edge", TEdgeStepClass::kVertical, 3000, 0, 4000, 0, 4626 - 3000},
      {"vertical on a strong edge stops at the base", TEdgeStepClass::kVertical, 90000, 0, 80000, 0, 12},
      {"vertical with one end off the edge", TEdgeStepClass::kVertical, 3000, 0, 0, 0, 4626},
      {"vertical across a horizontal edge", TEdgeStepClass::kVertical, -3000, 0, -3000, 0, 4626},
      {"horizontal along a horizontal edge", TEdgeStepClass::kHorizontal, -3000, 0, -2000, 0, 4626 - 2000},
      {"horizontal across a vertical edge", TEdgeStepClass::kHorizontal, 3000, 0, 3000, 0, 4626},
      {"falling along a falling edge", TEdgeStepClass::kFalling, 0, 5000, 0, 6000, 6542 - 5000},
      {"falling on a strong edge", TEdgeStepClass::kFalling, 0, 9000, 0, 9000, 17},
      {"rising along a rising edge", TEdgeStepClass::kRising, 0, -5000, 0, -1000, 6542 - 1000},
      {"rising across a falling edge", TEdgeStepClass::kRising, 0, 5000, 0, 5000, 6542},
  };
  for (const auto& k : cases) EXPECT_EQ(EdgeStepCost(k.kind, c, k.sp, k.dp, k.sq, k.dq), k.cost) << k.name;
}

// The band is a disk around each end joined to a slab between them, tested in integers with strict
// comparisons. For the diagonal line |d| w is about 98.99, rounded up to 99; the point (13, 7) has
// a cross product of 20 * 13 - 20 * 7 = 120 and falls outside.
TEST(EdgeSearchBand, DisksSlabAndDegenerateLine) {
  TPlainColourImage image(1, 40, 40, 0);
  struct {
    const char* name;
    VPoint a, b;
    VPoint p;  // relative to a
    bool inside;
  } cases[] = {
      // w = 3.5: ceil(w^2) = 13, ceil(|d| w) = 70 for |d| = 20.
      {"start disk behind the start", {10, 10}, {10, 30}, {0, -3}, true},
      {"start disk's edge (13 is not below 13)", {10, 10}, {10, 30}, {2, -3}, false},
      {"start disk inside", {10, 10}, {10, 30}, {2, -2}, true},
      {"slab inside its edge", {10, 10}, {10, 30}, {3, 10}, true},
      {"slab's edge (80 is not below 70)", {10, 10}, {10, 30}, {4, 10}, false},
      {"slab far side", {10, 10}, {10, 30}, {-3, 19}, true},
      {"end point: its disk, not the slab", {10, 10}, {10, 30}, {0, 20}, true},
      {"beyond the end, in its disk", {10, 10}, {10, 30}, {0, 23}, true},
      {"beyond the end, outside its disk", {10, 10}, {10, 30}, {2, 23}, false},
      {"negative dot fails the slab", {10, 10}, {10, 30}, {1, -4}, false},
      {"|d| = 0: the disk alone", {10, 10}, {10, 10}, {3, 1}, true},
      {"|d| = 0: outside the disk", {10, 10}, {10, 10}, {3, 2}, false},
      {"diagonal line, on it", {5, 5}, {25, 25}, {10, 10}, true},
      {"diagonal line, across it", {5, 5}, {25, 25}, {13, 7}, false},
  };
  for (const auto& c : cases) {
    TEdgeSearch s;
    SetUpEdgeSearch(c.a, s, image, c.b, 3.5);
    // The table gives points relative to a, while IsInSearchBand wants them relative to the box;
    // adding a and subtracting the box corner converts between them.
    const VPoint p{c.a.v + c.p.v - s.box.top, c.a.h + c.p.h - s.box.left};
    EXPECT_EQ(IsInSearchBand(p, s), c.inside) << c.name;
  }
}

TEST(EdgeSearchBand, EveryBandPointIsSearchable) {
  TPlainColourImage image(1, 10, 10, 0);
  // Fractional widths exercise the rounding of the margin, and some ends lie outside the image.
  // The loops below also probe five points past the box on every side, where a band test that
  // accepts too much would show up.
  for (double w : {0.5, 1.0, 1.5, 2.7, 6.0, 35.0787})
    for (VPoint b : {VPoint{0, 0}, VPoint{0, 9}, VPoint{7, 3}, VPoint{-4, 12}, VPoint{30, 1}}) {
      TEdgeSearch s;
      SetUpEdgeSearch(VPoint{2, 2}, s, image, b, w);
      for (int32_t v = -5; v < s.box.Height() + 5; ++v)
        for (int32_t h = -5; h < s.box.Width() + 5; ++h)
          if (IsInSearchBand(VPoint{v, h}, s)) {
            ASSERT_TRUE(s.Searchable(VPoint{v, h})) << w << " " << v << "," << h;
          }
    }
}

TEST(EdgeSearchQueue, EqualCostsPopNewestFirstAndTheHorizonWraps) {
  TPlainColourImage image(1, 30, 30, 0);
  TEdgeSearch s;
  SetUpEdgeSearch(VPoint{5, 5}, s, image, VPoint{20, 20}, 2);
  // SetUpEdgeSearch has already queued the start, so the first pop returns it and the second finds
  // the queue empty. The nodes inserted below then have the queue to themselves.
  EXPECT_EQ(PopEdgeNode(s)->code, kEdgeStartCode);
  EXPECT_EQ(PopEdgeNode(s), nullptr);
  auto node = [&](int32_t h, uint32_t cost) {
    // Nodes come from the search itself, and the test frees none of them.
    TLiveWireNode* n = s.NewNode();
    *n = TLiveWireNode{5, h, cost, 0, 0, 248, nullptr};
    InsertEdgeNode(s, n);
    return n;
  };
  // 300 and 54 share bucket 54; 540 lies in bucket 48, which a scan from
  // the current bucket reaches only after wrapping.
  node(6, 300);
  // Three nodes cost 300, at h = 6, 7 and 8 in order of insertion. Equal costs come out in
  // reverse, 8 then 7 then 6, and this tie rule decides which of several equally cheap paths is
  // found.
  TLiveWireNode* older = node(7, 300);
  TLiveWireNode* newer = node(8, 300);
  (void)older;
  node(9, 54);
  node(10, 540);
  // While a point is queued its state is its bucket, the cost modulo 246: 300 - 246 = 54. Buckets
  // therefore stay below 246 and cannot be mistaken for the direction codes 247 to 255.
  EXPECT_EQ(s.State(VPoint{5, 8}), 54);
  std::vector<std::pair<int32_t, uint32_t>> popped;
  while (TLiveWireNode* n = PopEdgeNode(s)) popped.push_back({n->h, n->cost});
  const std::vector<std::pair<int32_t, uint32_t>> expected = {{9, 54}, {8, 300}, {7, 300}, {6, 300}, {10, 540}};
  EXPECT_EQ(popped, expected);
  // Popping replaces the bucket with the node's direction code, which marks the point as settled.
  EXPECT_EQ(s.State(VPoint{5, 8}), newer->code);
}

// With no edge each straight step costs the ceiling 4626 and each diagonal one 6542, so the seven
// horizontal steps are the one cheapest path. The list leaves out both ends and begins beside the
// end point, at h = 6.
TEST(EdgeSearchPath, StraightAcrossAFlatImage) {
  SetEdgeCostCeilings(100, 3);
  TPlainColourImage image(3, 20, 20, 90);
  TEdgeSearch s;
  SetUpEdgeSearch(VPoint{5, 12}, s, image, VPoint{5, 5}, 3);
  std::vector<TTracePoint> list;
  FindEdgePath(s, list, VPoint{5, 5});
  std::vector<VPoint> expected;
  for (int32_t h = 6; h <= 11; ++h) expected.push_back({5, h});
  EXPECT_EQ(Lattice(list), expected) << Describe(Lattice(list));
  for (const TTracePoint& p : list) {
    // Flat surroundings give no peak to refine, so the exact position stays on the lattice point.
    EXPECT_EQ(p.fx, double(p.h));
    EXPECT_EQ(p.fy, double(p.v));
  }
}

TEST(EdgeSearchPath, ShortestEightConnectedAtThresholdZero) {
  // At threshold 0 the ceilings are 13 and 18, just one above the bases 12 and 17, so step count
  // and shape decide the cost. One diagonal at 18 beats the two straight steps at 26 that it
  // replaces.
  SetEdgeCostCeilings(0, 3);
  TPlainColourImage image(3, 30, 30, 40);
  for (VPoint b : {VPoint{9, 14}, VPoint{20, 2}, VPoint{1, 25}, VPoint{12, 12}}) {
    TEdgeSearch s;
    const VPoint a{5, 5};
    SetUpEdgeSearch(a, s, image, b, 3);
    std::vector<TTracePoint> list;
    FindEdgePath(s, list, b);
    // The fewest 8-connected steps equal the larger coordinate difference. For (9, 14) that is
    // max(4, 9) = 9 steps, with 8 points between the ends; the + 1 accounts for the step onto the
    // end itself.
    const int32_t steps = std::max(std::abs(b.v - a.v), std::abs(b.h - a.h));
    EXPECT_EQ(int32_t(list.size()) + 1, steps) << Describe(Lattice(list));
  }
}

// On column 10 the measure is 3 * 180^2 = 97200, far over the ceiling, so a vertical step there
// costs the base 12. Off the edge a diagonal costs 6542, while a horizontal step plus one along
// the edge costs 4626 + 12 = 4638. The path therefore crosses straight to column 10, follows it,
// and leaves straight.
TEST(EdgeSearchPath, FollowsAVerticalEdgeKnownByHand) {
  SetEdgeCostCeilings(100, 3);
  TPlainColourImage image(3, 20, 20, 0);
  for (int32_t v = 0; v < 20; ++v)
    for (int32_t h = 0; h < 20; ++h) image.Set(v, h, h < 10 ? 40 : 220);
  TEdgeSearch s;
  SetUpEdgeSearch(VPoint{3, 6}, s, image, VPoint{16, 13}, 6);
  std::vector<TTracePoint> list;
  FindEdgePath(s, list, VPoint{16, 13});
  std::vector<VPoint> expected = {{16, 12}, {16, 11}};
  for (int32_t v = 16; v >= 3; --v) expected.push_back({v, 10});
  for (int32_t h = 9; h >= 7; --h) expected.push_back({3, h});
  EXPECT_EQ(Lattice(list), expected) << Describe(Lattice(list));
  // The step is sharp, so the measures at columns 9 and 11 are both zero and the peak stays at
  // column 10 exactly.
  for (const TTracePoint& p : list) EXPECT_EQ(p.fx, double(p.h)) << p.v << "," << p.h;
}

TEST(EdgeSearchPath, EndAtTheStartAppendsNothing) {
  TPlainColourImage image(3, 10, 10, 0);
  TEdgeSearch s;
  SetUpEdgeSearch(VPoint{4, 4}, s, image, VPoint{4, 4}, 0.5);
  std::vector<TTracePoint> list;
  FindEdgePath(s, list, VPoint{4, 4});
  EXPECT_TRUE(list.empty());
}

// With width 0.5 the band is row 5 alone: each disk holds just its centre, and one row away the
// cross product 4 is not below ceil(4 * 0.5) = 2. The end (4, 9) can then never be queued.
TEST(EdgeSearchPath, AnEndTheQueueNeverReachesGivesTheStraightRun) {
  SetEdgeCostCeilings(100, 3);
  TPlainColourImage image(3, 30, 30, 0);
  for (int32_t v = 0; v < 30; ++v)
    for (int32_t h = 0; h < 30; ++h) image.Set(v, h, uint8_t((v * 53 + h * 29) % 256));
  const std::vector<VPoint> expected = {{5, 8}, {5, 7}, {5, 6}};
  // Outside the band but inside the box: the queue runs dry first. Far
  // outside the box: nothing can reach it.
  for (VPoint e : {VPoint{4, 9}}) {
    TEdgeSearch s;
    SetUpEdgeSearch(VPoint{5, 5}, s, image, VPoint{5, 9}, 0.5);
    // These two checks pin the setting: the end is inside the box yet outside the band. Without
    // them a change to the box margin could leave this case testing something else.
    ASSERT_TRUE(s.Searchable(VPoint{e.v - s.box.top, e.h - s.box.left}));
    ASSERT_FALSE(IsInSearchBand(VPoint{e.v - s.box.top, e.h - s.box.left}, s));
    std::vector<TTracePoint> list;
    // The fallback steps from the end toward the start, diagonally while both coordinates differ:
    // (4, 9) to (5, 8), then along row 5 to (5, 6).
    FindEdgePath(s, list, e);
    EXPECT_EQ(Lattice(list), expected) << Describe(Lattice(list));
    // An empty queue afterwards shows that the straight run came from exhaustion and not from an
    // early exit.
    EXPECT_EQ(PopEdgeNode(s), nullptr);
  }
  TEdgeSearch s;
  SetUpEdgeSearch(VPoint{5, 5}, s, image, VPoint{5, 9}, 0.5);
  std::vector<TTracePoint> list;
  FindEdgePath(s, list, VPoint{5, 900});
  // From h = 900 to h = 5 is 895 steps, which leaves 894 points between the ends. The run is built
  // without looking up the distant end in the box.
  EXPECT_EQ(list.size(), 894u);
  EXPECT_EQ(Lattice(list).back(), (VPoint{5, 6}));
}

// The values fit (b - c) / (2 (a - min(b, c))), positive toward b: for 10, 9, 0 that is 9 / 20 =
// 0.45. A parabola through the three values would give a different table, for instance 1/6 instead
// of 0.25 in the second row.
TEST(EdgeSearchOffsets, PeakOffsetTable) {
  struct {
    double a, b, c, expected;
  } cases[] = {
      {10, 0, 0, 0},       // symmetric
      {10, 5, 0, 0.25},    // toward the larger neighbour b
      {10, 0, 5, -0.25},   // toward c
      {10, 0, 10, -0.5},   // c equal: half a pixel toward it
      {10, 9, 0, 0.45},
      {10, 7.5, 7.5, 0},   // equal sides
  };
  for (const auto& c : cases) EXPECT_NEAR(EdgePeakOffset(c.a, c.b, c.c), c.expected, 1e-12) << c.a << c.b << c.c;
}

TEST(EdgeSearchOffsets, EqualityWithEitherNeighbour) {
  // f(v, h) = g(h - v): 0 below the diagonal, 100 on it and the next, 200
  // beyond; the falling measure at a point on the diagonal equals that two
  // steps up-right (its g) and exceeds that two steps down-left (its f).
  TPlainColourImage image(1, 20, 20, 0);
  for (int32_t v = 0; v < 20; ++v)
    for (int32_t h = 0; h < 20; ++h) {
      const int32_t k = h - v;
      // At point (9, 9) the lower left pixel is 0 and the other three are 100, so the second
      // measure is 100^2 - 0 = 10000. At (8, 10) the lower left is 100 and the others 200, again
      // 10000; at (10, 8) all four are 0.
      image.Set(v, h, k <= -1 ? 0 : k <= 1 ? 100 : 200);
    }
  TEdgeSearch s;
  SetUpEdgeSearch(VPoint{4, 4}, s, image, VPoint{14, 14}, 3);
  const VPoint p{9 - s.box.top, 9 - s.box.left};
  ASSERT_EQ(EdgeMeasure2(s, p.v, p.h), EdgeMeasure2(s, p.v - 1, p.h + 1));
  ASSERT_GT(EdgeMeasure2(s, p.v, p.h), EdgeMeasure2(s, p.v + 1, p.h - 1));
  // Code 255 is a falling step both into and out of the point, so the offset runs across that
  // direction, up and to the right.
  TEdgeOffset o = EdgeSubPixelOffset(s, p, 255, 255);
  EXPECT_EQ(o.ov, -0.5);
  // The horizontal half stops just short of 0.5. Under floor(x + 0.5) both h + 0.49999 and v - 0.5
  // still round back to the lattice point they came from.
  EXPECT_EQ(o.oh, 0.49999);
  // One step down-left the same measure is the f of the point above: no
  // offset from that class.
  const VPoint below{p.v - 1, p.h + 1};
  o = EdgeSubPixelOffset(s, below, 255, 255);
  EXPECT_EQ(o.ov, 0);
  EXPECT_EQ(o.oh, 0);

  // A vertical measure equal to its left neighbour g still gets an offset:
  // columns 0, 100, 200 peak twice, and the right one sits half a pixel left.
  TPlainColourImage columns(1, 20, 20, 0);
  for (int32_t v = 0; v < 20; ++v)
    for (int32_t h = 0; h < 20; ++h) columns.Set(v, h, h < 10 ? 0 : h == 10 ? 100 : 200);
  TEdgeSearch sc;
  SetUpEdgeSearch(VPoint{4, 4}, sc, columns, VPoint{14, 14}, 3);
  o = EdgeSubPixelOffset(sc, VPoint{8 - sc.box.top, 11 - sc.box.left}, 248, 248);
  EXPECT_EQ(o.oh, -0.5);
  EXPECT_EQ(o.ov, 0);
  // At column 10 the right neighbour is the equal one, so this point is not the peak that
  // suppression keeps, and it gets no offset.
  o = EdgeSubPixelOffset(sc, VPoint{8 - sc.box.top, 10 - sc.box.left}, 248, 248);
  EXPECT_EQ(o.oh, 0);
  // The outgoing class replaces the incoming one only where it applies with
  // a greater measure: a horizontal step in, a vertical step out.
  o = EdgeSubPixelOffset(sc, VPoint{8 - sc.box.top, 11 - sc.box.left}, 250, 248);
  EXPECT_EQ(o.oh, -0.5);
}

// A noisy soft step edge at a known position, vertical or horizontal.
TEST(EdgeSearchOffsets, TraceLiesOnASoftEdgeWithinAQuarterPixel) {
  SetEdgeCostCeilings(100, 3);
  // The seed is fixed, but the generator runs on from case to case, so adding or reordering cases
  // changes the noise in all later images.
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, 4);
  for (bool vertical : {true, false})
    for (double edge : {20.25, 20.5, 20.7, 21.0, 20.9}) {
      TPlainColourImage image(3, 42, 42, 0);
      for (int32_t v = 0; v < 42; ++v)
        for (int32_t h = 0; h < 42; ++h) {
          const double x = vertical ? h : v;
          // Pixel x spans x to x + 1, and the cover is the part of it past the edge. For an edge
          // at 20.25, pixel 19 has 0, pixel 20 has 0.75 (value 162.5 before noise) and pixel 21
          // has 1.
          const double cover = std::clamp(x + 1 - edge, 0.0, 1.0);
          const double value = 50 + 150 * cover + noise(random);
          image.Set(v, h, uint8_t(std::clamp(value, 0.0, 255.0)));
        }
      const int32_t across = int32_t(std::floor(edge + 0.5));
      // The ends lie two points to one side of the edge and one to the other, so the trace has to
      // find the edge by itself instead of being started on it.
      const VPoint a = vertical ? VPoint{2, across + 2} : VPoint{across - 2, 2};
      const VPoint b = vertical ? VPoint{39, across - 1} : VPoint{across + 1, 39};
      TEdgeSearch s;
      SetUpEdgeSearch(a, s, image, b, 8);
      std::vector<TTracePoint> list;
      FindEdgePath(s, list, b);
      double sum = 0;
      int32_t count = 0;
      for (const TTracePoint& p : list) {
        const int32_t along = vertical ? p.v : p.h;
        // Near its ends the trace is still on its way to the edge, so just 8 to 33 along the edge
        // are counted. The count check below keeps the average from resting on a few points.
        if (along < 8 || along > 33) continue;
        sum += std::abs((vertical ? p.fx : p.fy) - edge);
        ++count;
      }
      ASSERT_GT(count, 20) << Describe(Lattice(list));
      EXPECT_LT(sum / count, 0.25) << (vertical ? "vertical " : "horizontal ") << edge;
    }
}

// Slanted noisy edges, shallow to steep and falling or rising, with the
// trace's ends on the edge inside the picture: every refined point lies
// within a pixel of the true edge line, and on average within 0.3 pixels.
// Where an edge leaves the picture there is none to follow; these stay
// inside.
TEST(EdgeSearchOffsets, TraceFollowsSlantedNoisyEdgesWithinAPixel) {
  SetEdgeCostCeilings(100, 3);
  std::mt19937 random(11);
  std::normal_distribution<double> noise(0, 8);
  const int32_t size = 64;
  for (double slope : {0.2, 0.6, 1.0, 1.7, 2.3, -0.45, -1.3, -2.3}) {
    TPlainColourImage image(3, size, size, 0);
    // The edge: x = 32.3 + slope (y - 32), coverage by 4 x 4 subsamples.
    auto edgeX = [&](double y) { return 32.3 + slope * (y - 32); };
    for (int32_t v = 0; v < size; ++v)
      for (int32_t h = 0; h < size; ++h) {
        double cover = 0;
        // Each of the 16 sample points past the edge adds 1/16, which gives slanted edges soft
        // pixels in place of staircase steps.
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            cover += h + (sx + 0.5) / 4 > edgeX(v + (sy + 0.5) / 4) ? 1.0 / 16 : 0;
        for (int32_t c = 0; c < 3; ++c)
          image.pixels[image.Index(v, h, c)] = uint8_t(std::clamp(60 + 120 * cover + noise(random) + c * 10, 0.0, 255.0));
      }
    // Shortens steep slopes so that x stays inside the picture as well. Slope 2.3 gives int(11.3)
    // = 11 rows each way, or about 25.3 columns either side of 32.3; slope 0.2 keeps the full 26
    // rows.
    const int32_t span = std::min(26, int32_t(26 / std::abs(slope)));
    const VPoint a{32 - span, int32_t(std::lround(edgeX(32 - span)))};
    const VPoint b{32 + span, int32_t(std::lround(edgeX(32 + span)))};
    TEdgeSearch s;
    SetUpEdgeSearch(a, s, image, b, 35.08);
    std::vector<TTracePoint> list;
    FindEdgePath(s, list, b);
    const double norm = std::sqrt(1 + slope * slope);
    double sum = 0, largest = 0;
    int32_t count = 0;
    for (const TTracePoint& p : list) {
      if (p.v < a.v + 4 || p.v > b.v - 4) continue;
      // The horizontal distance to the line, divided by sqrt(1 + slope^2), is the perpendicular
      // distance. Without the division shallow and slanted edges would be judged by different
      // standards.
      const double d = std::abs(p.fx - edgeX(p.fy)) / norm;
      sum += d;
      largest = std::max(largest, d);
      ++count;
    }
    ASSERT_GT(count, 8) << slope;
    EXPECT_LT(largest, 1.0) << "slope " << slope << ": " << Describe(Lattice(list));
    EXPECT_LT(sum / count, 0.3) << "slope " << slope;
  }
}

// A plain Dijkstra: measures, band and costs of its own from the pixels
// (128 outside), a binary heap ordered by cost and then newest first, the
// same order of relaxing neighbours.
class TReferenceSearch {
 public:
  TReferenceSearch(const TPlainColourImage& image, VPoint a, VPoint b, double w, TEdgeCostCeilings c)
      : fImage(image), fA(a), fB(b), fCeil(c) {
    // The limits are rounded up to whole numbers once, so the band test needs no floating point.
    // These roundings must match the search's own, or points on the band's border would differ and
    // the paths with them.
    fW2 = int64_t(std::ceil(w * w));
    fD = VPoint{a.v - b.v, a.h - b.h};
    fD2 = int64_t(fD.v) * fD.v + int64_t(fD.h) * fD.h;
    fDW = int64_t(std::ceil(std::sqrt(double(fD2)) * w));
    // The margin exceeds the band's reach, which lets Run index its points without clipping. Run
    // still checks Inside and reports a failure should a band point fall out.
    const int32_t k = int32_t(std::ceil(w + 1)) + 2;
    fTop = std::min(a.v, b.v) - k;
    fLeft = std::min(a.h, b.h) - k;
    fHeight = std::max(a.v, b.v) + k - fTop;
    fWidth = std::max(a.h, b.h) + k - fLeft;
    fPoints.assign(size_t(fHeight) * size_t(fWidth), TPoint{});
  }

  // Positive for a vertical edge, negative for a horizontal one. The products are taken per
  // channel and then added, so channels whose edges run different ways can cancel.
  int64_t E1(int32_t v, int32_t h) const {
    int64_t sum = 0;
    for (int32_t c = 0; c < fImage.channelCount; ++c) {
      const int64_t a = fImage.Padded(v - 1, h - 1, c), b = fImage.Padded(v - 1, h, c),
                    cc = fImage.Padded(v, h - 1, c), e = fImage.Padded(v, h, c);
      sum += (e - a) * (b - cc);
    }
    return sum;
  }
  int64_t E2(int32_t v, int32_t h) const {
    int64_t sum = 0;
    for (int32_t c = 0; c < fImage.channelCount; ++c) {
      const int64_t a = fImage.Padded(v - 1, h - 1, c), b = fImage.Padded(v - 1, h, c),
                    cc = fImage.Padded(v, h - 1, c), e = fImage.Padded(v, h, c);
      sum += (cc - b) * (cc - b) - (e - a) * (e - a);
    }
    return sum;
  }
  // The sign picks the neighbours: left and right for a vertical edge, above and below for a
  // horizontal one. One comparison allows equality and the other does not, so of two equal peaks
  // just the right or lower one survives.
  int64_t S(int32_t v, int32_t h) const {
    const int64_t e = E1(v, h);
    if (e >= 0) return E1(v, h - 1) <= e && E1(v, h + 1) < e ? e : 0;
    return E1(v - 1, h) >= e && E1(v + 1, h) > e ? e : 0;
  }
  // The same suppression across the diagonals. A falling edge is compared with its upper right and
  // lower left neighbours and keeps the lower left of two equal peaks; a rising edge keeps the
  // lower right.
  int64_t D(int32_t v, int32_t h) const {
    const int64_t e = E2(v, h);
    int64_t d0 = 0;
    if (e >= 0 ? E2(v - 1, h + 1) <= e && E2(v + 1, h - 1) < e : E2(v - 1, h - 1) >= e && E2(v + 1, h + 1) > e)
      d0 = e;
    // The floor matters for negative values: truncation would turn -7070.3 into -7070 and shift
    // rising costs by one.
    return int64_t(std::floor(double(d0) * 181 / 256));
  }
  bool InBand(int32_t v, int32_t h) const {
    const int64_t pv = v - fA.v, ph = h - fA.h, qv = v - fB.v, qh = h - fB.h;
    if (pv * pv + ph * ph < fW2 || qv * qv + qh * qh < fW2) return true;
    // fD points from the end to the start, hence the minus sign: dot grows from 0 at the start to
    // fD2 at the end. The end itself fails dot < fD2 and is covered by its disk; with equal ends
    // the slab is empty.
    const int64_t dot = -(fD.v * pv + fD.h * ph);
    const int64_t cross = fD.v * ph - fD.h * pv;
    return dot >= 0 && dot < fD2 && std::llabs(cross) < fDW;
  }
  int64_t StepCost(int32_t pv, int32_t ph, int32_t qv, int32_t qh) const {
    const int32_t dv = qv - pv, dh = qh - ph;
    int64_t ceiling, base, strength;
    if (dh == 0) {
      ceiling = fCeil.straight, base = 12, strength = std::min(S(pv, ph), S(qv, qh));
    } else if (dv == 0) {
      ceiling = fCeil.straight, base = 12, strength = std::min(-S(pv, ph), -S(qv, qh));
    } else if (dv == dh) {
      ceiling = fCeil.diagonal, base = 17, strength = std::min(D(pv, ph), D(qv, qh));
    } else {
      ceiling = fCeil.diagonal, base = 17, strength = std::min(-D(pv, ph), -D(qv, qh));
    }
    // A strength of the wrong sign would lift the cost over the ceiling, so the outer min caps it:
    // 4626 + 3000 comes back to 4626. The inner max keeps strong edges from making a step free or
    // negative.
    return std::min(ceiling, std::max(base, ceiling - strength));
  }

  // The path strictly between e and the start, from e's side, and its cost;
  // false when e is not reached.
  bool Run(VPoint e, std::vector<VPoint>& path, int64_t& cost) {
    using TEntry = std::tuple<int64_t, int64_t, int32_t, int32_t>;  // cost, -sequence, v, h
    // std::greater puts the smallest entry on top. The sequence is stored negated, so among equal
    // costs the newest wins: with sequences 7 and 8, -8 sorts before -7.
    std::priority_queue<TEntry, std::vector<TEntry>, std::greater<TEntry>> heap;
    int64_t sequence = 0;
    At(fA.v, fA.h) = TPoint{1, 0, sequence, {0, 0}};
    heap.push({0, -sequence, fA.v, fA.h});
    // Neighbour offsets in the search's relax order.
    const VPoint order[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    while (!heap.empty()) {
      auto [c, negSeq, v, h] = heap.top();
      heap.pop();
      TPoint& p = At(v, h);
      // A point whose cost drops is pushed again while its old entry stays in the heap. The stale
      // entry no longer matches the point's sequence and is dropped here.
      if (p.state != 1 || p.sequence != -negSeq) continue;
      p.state = 2;
      // The state is set to settled before this exit, because the reached test after the loop
      // looks for state 2.
      if (v == e.v && h == e.h) break;
      for (const VPoint& o : order) {
        const int32_t qv = v + o.v, qh = h + o.h;
        if (!InBand(qv, qh)) continue;
        if (!Inside(qv, qh)) {
          ADD_FAILURE() << "band point outside the reference's box";
          continue;
        }
        TPoint& q = At(qv, qh);
        if (q.state == 2) continue;
        const int64_t nc = c + StepCost(v, h, qv, qh);
        // An equal cost does not replace the earlier one, so the first predecessor found is kept
        // and the point does not become newer in the queue.
        if (q.state == 1 && nc >= q.cost) continue;
        q = TPoint{1, nc, ++sequence, {v, h}};
        heap.push({nc, -sequence, qv, qh});
      }
    }
    if (!Inside(e.v, e.h) || At(e.v, e.h).state != 2) return false;
    cost = At(e.v, e.h).cost;
    path.clear();
    // The start's predecessor is just the placeholder {0, 0}, so following it would walk away from
    // the path. An end on the start returns an empty path at cost 0.
    if (e == fA) return true;
    for (VPoint p = At(e.v, e.h).predecessor; !(p == fA); p = At(p.v, p.h).predecessor) path.push_back(p);
    return true;
  }

 private:
  struct TPoint {
    int32_t state = 0;  // 0 unreached, 1 queued, 2 settled
    int64_t cost = 0;
    int64_t sequence = 0;
    VPoint predecessor{0, 0};
  };
  bool Inside(int32_t v, int32_t h) const {
    return v >= fTop && h >= fLeft && v < fTop + fHeight && h < fLeft + fWidth;
  }
  TPoint& At(int32_t v, int32_t h) { return fPoints[size_t(v - fTop) * size_t(fWidth) + size_t(h - fLeft)]; }

  // Held by reference: the image must outlive the reference search.
  const TPlainColourImage& fImage;
  VPoint fA, fB, fD;
  TEdgeCostCeilings fCeil;
  int64_t fW2, fD2, fDW;
  int32_t fTop, fLeft, fHeight, fWidth;
  std::vector<TPoint> fPoints;
};

TEST(EdgeSearchReference, SamePathAndCostAsAPlainDijkstraOnRandomImages) {
  // The seed fixes the generator's output, but the standard leaves the distributions' algorithm
  // open, so another standard library may draw other images from it.
  std::mt19937 random(20261219);
  auto uniform = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  const int32_t thresholds[] = {0, 30, 100, 144};
  const int32_t channelCounts[] = {1, 3, 4};
  const double widths[] = {0.5, 1.5, 3.2, 6.0};
  int32_t nonTrivial = 0;
  for (int round = 0; round < 300; ++round) {
    const int32_t n = channelCounts[uniform(0, 2)];
    TPlainColourImage image(n, 24, 28, 0);
    // Blobs of colour with noise, or plain noise, or smooth ramps.
    const int kind = uniform(0, 2);
    const int32_t cv = uniform(0, 23), ch = uniform(0, 27), r2 = uniform(9, 100);
    for (int32_t v = 0; v < 24; ++v)
      for (int32_t h = 0; h < 28; ++h)
        for (int32_t c = 0; c < n; ++c) {
          int32_t value;
          if (kind == 0) {
            value = ((v - cv) * (v - cv) + (h - ch) * (h - ch) < r2 ? 200 : 60) + uniform(-25, 25);
          } else if (kind == 1) {
            value = uniform(0, 255);
          } else {
            // The ramp wraps at 256: channel 0 would reach 23 * 9 + 27 * 5 = 342, so it also
            // contains sharp jumps, at places that differ between channels.
            value = (v * 9 + h * 5 + c * 40) % 256;
          }
          image.pixels[image.Index(v, h, c)] = uint8_t(std::clamp(value, 0, 255));
        }
    const int32_t t = thresholds[uniform(0, 3)];
    const double w = widths[uniform(0, 3)];
    SetEdgeCostCeilings(t, n);
    // The ends may lie a few points outside the picture, which exercises the padded pixels in both
    // searches.
    const VPoint a{uniform(-3, 26), uniform(-3, 30)};
    const VPoint b{uniform(-3, 26), uniform(-3, 30)};
    TEdgeSearch s;
    SetUpEdgeSearch(a, s, image, b, w);
    // The end, or now and then another band point.
    VPoint e = b;
    // In about a quarter of the rounds the path is asked for at some other point of the same band.
    // In a narrow band 50 tries may all miss, and then b stays the end.
    if (uniform(0, 3) == 0) {
      for (int tries = 0; tries < 50; ++tries) {
        const VPoint c{uniform(s.box.top, s.box.bottom - 1), uniform(s.box.left, s.box.right - 1)};
        if (IsInSearchBand(VPoint{c.v - s.box.top, c.h - s.box.left}, s)) {
          e = c;
          break;
        }
      }
    }
    std::vector<TTracePoint> list;
    FindEdgePath(s, list, e);
    // Takes the stored ceilings back, so both searches work from the same pair set above for t and
    // n.
    TReferenceSearch reference(image, a, b, w, EdgeCostCeilings());
    std::vector<VPoint> expected;
    int64_t expectedCost = 0;
    ASSERT_TRUE(reference.Run(e, expected, expectedCost)) << round;
    const std::vector<VPoint> got = Lattice(list);
    ASSERT_EQ(got, expected) << "round " << round << " t " << t << " w " << w << "\n got " << Describe(got)
                             << "\n want " << Describe(expected);
    // Its cost, step by step from the end to the start.
    std::vector<VPoint> whole{e};
    whole.insert(whole.end(), got.begin(), got.end());
    // When the end is the start, adding a again would create a step of no length, which StepCost
    // would charge as a vertical one.
    if (!(e == a)) whole.push_back(a);
    int64_t cost = 0;
    for (size_t k = 0; k + 1 < whole.size(); ++k) {
      ASSERT_LE(std::max(std::abs(whole[k].v - whole[k + 1].v), std::abs(whole[k].h - whole[k + 1].h)), 1);
      // Recomputes the cost from the returned points, which checks the search's path against the
      // reference's total independently of the stored predecessors.
      cost += reference.StepCost(whole[k + 1].v, whole[k + 1].h, whole[k].v, whole[k].h);
    }
    EXPECT_EQ(cost, expectedCost) << round;
    if (got.size() > 3) ++nonTrivial;
  }
  // Guards the test itself: more than half of the 300 rounds must give paths longer than three
  // points, or the random cases would prove little.
  EXPECT_GT(nonTrivial, 150);
}

TEST(EdgeSearchSetUp, AnImpossibleBoxIsAnAllocationFailure) {
  TPlainColourImage image(3, 10, 10, 0);
  TEdgeSearch s;
  // An end this close to INT32_MAX leaves no room for the band's margin in int32_t, so the box
  // must be rejected before its size wraps around.
  EXPECT_THROW(SetUpEdgeSearch(VPoint{0, 0}, s, image, VPoint{INT32_MAX - 1, INT32_MAX - 1}, 2), std::bad_alloc);
  // Here the ends are close and the width alone is at fault: a band reaching 1e9 to each side
  // needs a box of about 2e9 by 2e9 points.
  EXPECT_THROW(SetUpEdgeSearch(VPoint{0, 0}, s, image, VPoint{1, 1}, 1e9), std::bad_alloc);
}

}  // namespace
