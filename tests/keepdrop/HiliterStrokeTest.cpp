// The highlighter pen's footprint against a geometric reference written the
// other way round (projection onto the segment, cross product for the side),
// over fractional positions, every band direction, the exact-r boundaries
// and clipping; tiles without storage; Esc while a band is built; and the
// distance that gates drag steps.
#include "core/framework/Progress.h"
#include "keepdrop/HiliterStroke.h"
#include "tests/keepdrop/BitGrid.h"
#include "tests/support/EscProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace keepdroptest;

namespace {

// In the footprint: a closed disc for a dot; for a band the points whose
// projection onto q->p lies in [0, 1) and whose signed distance from the
// line lies in [-r, r), and the open end discs.
bool Reference(THiliterPoint q, THiliterPoint p, double r, double x, double y) {
  const double dh = p.h - q.h, dv = p.v - q.v, len2 = dh * dh + dv * dv;
  const double dq = (x - q.h) * (x - q.h) + (y - q.v) * (y - q.v);
  const double dp = (x - p.h) * (x - p.h) + (y - p.v) * (y - p.v);
  if (len2 <= 4 * r - 1) return dp <= r * r;
  if (dq < r * r || dp < r * r) return true;
  const double t = ((x - q.h) * dh + (y - q.v) * dv) / len2;
  const double side = ((y - q.v) * dh - (x - q.h) * dv) / std::sqrt(len2);
  return t >= 0 && t < 1 && side >= -r && side < r;
}

TBitGrid ReferenceGrid(THiliterPoint q, THiliterPoint p, double r, const VRect& clip, int32_t h, int32_t w) {
  TBitGrid g(h, w);
  for (int32_t row = clip.top; row < clip.bottom; ++row)
    for (int32_t col = clip.left; col < clip.right; ++col)
      g.At(row, col) = Reference(q, p, r, col + 0.5, row + 0.5) ? 1 : 0;
  return g;
}

std::string Name(THiliterPoint q, THiliterPoint p, double r) {
  return "q (" + std::to_string(q.h) + ", " + std::to_string(q.v) + ") p (" + std::to_string(p.h) + ", " +
         std::to_string(p.v) + ") r " + std::to_string(r);
}

}  // namespace

TEST(HiliterStroke, FootprintMatchesTheGeometricReference) {
  const VRect clip{0, 0, 60, 80};
  struct Case {
    THiliterPoint q, p;
    double r;
  } cases[] = {
      {{20.3, 30.7}, {20.3, 30.7}, 6.5},     // a press: a dot
      {{10.5, 10.5}, {10.5, 10.5}, 3},       // centres at exactly r stay in
      {{40.25, 20.75}, {41.5, 21}, 0.5},     // the smallest pen
      {{30, 30}, {33, 34}, 6.5},             // len^2 25 = 4r - 1: still a dot
      {{30, 30}, {33, 35}, 6.5},             // 34: a band
      {{5.25, 20.5}, {70.75, 21.25}, 4},     // near horizontal
      {{40.5, 2}, {40.5, 55}, 3.5},          // vertical, sides on pixel centres
      {{10, 20.5}, {60, 20.5}, 3},           // horizontal, b = -r on centres: in; b = r: out
      {{10.2, 10.7}, {50.9, 51.1}, 5.5},     // diagonal
      {{60.4, 5.3}, {12.1, 44.9}, 7.25},     // diagonal the other way
      {{-10, -4}, {15, 12}, 6},              // starting outside: clipped
      {{70, 50}, {95.5, 70.5}, 9},           // ending outside: clipped
      {{3.5, 55.5}, {3.5, 55.5}, 10},        // a dot cut by two edges
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.q, c.p, c.r));
    for (VPoint tile : {VPoint{16, 32}, VPoint{5, 7}, VPoint{24, 72}, VPoint{60, 80}}) {
      auto stroke = MakeHighlightStroke(c.q, c.p, c.r, clip, tile);
      ASSERT_TRUE(stroke);
      EXPECT_EQ(stroke->TileSize(), tile);
      const TBitGrid want = ReferenceGrid(c.q, c.p, c.r, clip, 60, 80);
      // Every pixel of the footprint inside the stroke's bounds, none left out.
      TBitGrid inBounds(60, 80);
      inBounds.SetRect(*stroke, 1);
      for (size_t i = 0; i < want.bits.size(); ++i)
        EXPECT_TRUE(!want.bits[i] || inBounds.bits[i]) << "pixel " << i << " outside the bounds";
      EXPECT_EQ(FirstDifference(GridOf(*stroke, 60, 80), want), "");
      EXPECT_GE(stroke->top, 0);
      EXPECT_LE(stroke->right, 80);
    }
  }
}

TEST(HiliterStroke, ExactBoundariesOfDotAndBand) {
  const VRect clip{0, 0, 40, 40};
  // Dot: pixel (13, 10) has its centre (10.5, 13.5) at exactly 3 from (10.5, 10.5).
  auto dot = MakeHighlightStroke({10.5, 10.5}, {10.5, 10.5}, 3, clip, {16, 16});
  TBitGrid g = GridOf(*dot, 40, 40);
  EXPECT_EQ(g.At(13, 10), 1);
  EXPECT_EQ(g.At(7, 10), 1);
  EXPECT_EQ(g.At(10, 13), 1);
  EXPECT_EQ(g.At(14, 10), 0);
  // Band along row centre 20.5 with r 3: rows 17 (b = -3) in, 23 (b = +3) out.
  auto band = MakeHighlightStroke({10.5, 20.5}, {30.5, 20.5}, 3, clip, {16, 16});
  g = GridOf(*band, 40, 40);
  EXPECT_EQ(g.At(17, 20), 1);
  EXPECT_EQ(g.At(22, 20), 1);
  EXPECT_EQ(g.At(23, 20), 0);
  // Along it, the half-open segment: the column at p's centre is in only
  // through p's open disc, the column past the disc's edge out.
  EXPECT_EQ(g.At(20, 32), 1);
  EXPECT_EQ(g.At(20, 33), 0);
  EXPECT_EQ(g.At(20, 8), 1);
  EXPECT_EQ(g.At(20, 7), 0);
}

TEST(HiliterStroke, UniformTilesKeepNoStorageAndEmptyClipsGiveNone) {
  // A big dot over tiles of 8: the inner tiles are all 1, the far corners all 0.
  auto dot = MakeHighlightStroke({32, 32}, {32, 32}, 30, {0, 0, 64, 64}, {8, 8});
  ASSERT_TRUE(dot);
  EXPECT_LT(BufferedTiles(*dot), dot->Grid().TileCount() / 2);
  EXPECT_FALSE(MakeHighlightStroke({-50, -50}, {-50, -50}, 6, {0, 0, 64, 64}, {8, 8}));
  EXPECT_FALSE(MakeHighlightStroke({-50, -50}, {-20, -40}, 6, {0, 0, 64, 64}, {8, 8}));
  EXPECT_FALSE(MakeHighlightStroke({10, 10}, {10, 10}, 6, {0, 0, 0, 0}, {8, 8}));
}

TEST(HiliterStroke, EscWhileBuildingABandGivesNoneAndClosesTheBar) {
  TEscPressed esc(1001);
  SetProgressPlatform(&esc);
  EXPECT_FALSE(MakeHighlightStroke({2, 2}, {60, 60}, 5, {0, 0, 64, 64}, {8, 8}));
  EXPECT_EQ(esc.destroyed, 1);
  // A dot shows no progress and is not cancelled.
  EXPECT_TRUE(MakeHighlightStroke({2, 2}, {2, 2}, 5, {0, 0, 64, 64}, {8, 8}));
  SetProgressPlatform(nullptr);
}

TEST(HiliterStroke, DistanceGateOfTheDragSteps) {
  // 'HilS' 13: a step is due from a squared distance of 2 x 13 - 1 = 25.
  struct Case {
    THiliterPoint p;
    bool first, due;
  } cases[] = {
      {{2, 4}, false, false},  // 20
      {{3, 4}, false, true},   // 25
      {{3, 5}, false, true},   // 34
      {{0, 0}, false, false},
      {{0, 0}, true, true},    // the first step of a stroke is never gated
      {{-4.5, 2.5}, false, true},
      {{-4, 2.9}, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HighlightStepDue({0, 0}, c.p, 13, c.first), c.due) << c.p.h << ", " << c.p.v << " first " << c.first;
  // The step processed at (3, 4) is a dot at the new position; at (3, 5) a band.
  auto dot = MakeHighlightStroke({10, 10}, {13, 14}, 6.5, {0, 0, 40, 40}, {16, 16});
  EXPECT_EQ(FirstDifference(GridOf(*dot, 40, 40), ReferenceGrid({13, 14}, {13, 14}, 6.5, {0, 0, 40, 40}, 40, 40)), "");
  auto band = MakeHighlightStroke({10, 10}, {13, 15}, 6.5, {0, 0, 40, 40}, {16, 16});
  EXPECT_EQ(GridOf(*band, 40, 40).At(4, 10), 1) << "the band reaches back to q's disc";
}
