/*
 * Checks rectangle arithmetic first, then regions of pixels, then lists of rectangles that are
 * spliced together and cut up by a grid of tiles. Rectangles are written top, left, bottom, right
 * with bottom and right exclusive, and points have the vertical part first. An intersection may
 * come out inverted and still counts as empty. Region tests look at pixels and tight bounds, while
 * the list tests look at order, at overlaps left unmerged and at what a list holds after its
 * content has moved.
 */
#include "base/Exceptions.h"
#include "base/SystemText.h"
#include "core/image/Geometry.h"
#include "core/image/RectRegion.h"
#include "core/image/Region.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Rects, IntersectionOfDisjointRectanglesStaysInvertedAndEmpty) {
  XRect r = IntersectRects(VRect{0, 0, 10, 10}, VRect{20, 20, 30, 30});
  // The larger top and left meet the smaller bottom and right, max(0, 20) = 20 and min(10, 30) =
  // 10, and the crossed edges are neither swapped nor zeroed.
  EXPECT_EQ(r, (VRect{20, 20, 10, 10}));
  EXPECT_TRUE(r.IsEmpty());
  XRect inPlace(0, 0, 10, 10);
  inPlace.Intersect(VRect{5, -5, 20, 8});
  EXPECT_EQ(inPlace, (VRect{5, 0, 10, 8}));
}

TEST(Rects, EmptyWhenRightOrBottomDoNotPassLeftOrTop) {
  struct Case {
    VRect r;
    bool empty;
  } cases[] = {{{0, 0, 1, 1}, false}, {{0, 0, 0, 1}, true}, {{0, 0, 1, 0}, true},
               {{5, 5, 4, 6}, true},  {{5, 5, 6, 4}, true}, {{-3, -3, -2, -2}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r.top << "," << c.r.left << "," << c.r.bottom << "," << c.r.right);
    EXPECT_EQ(XRect(c.r).IsEmpty(), c.empty);
    EXPECT_EQ(IsEmptyRect(c.r), c.empty);
  }
}

TEST(Rects, UnionIsPlainMinimumAndMaximumEvenWithAnEmptyRectangle) {
  VRect r{5, 5, 6, 6};
  // An empty rectangle is not skipped: its corner at 0, 0 pulls the top and left from 5 down to 0.
  UnionRect(r, VRect{0, 0, 0, 0});
  EXPECT_EQ(r, (VRect{0, 0, 6, 6}));
  EXPECT_EQ(RectRelativeTo(VRect{12, 20, 15, 30}, VPoint{10, 18}), (VRect{2, 2, 5, 12}));
}

TEST(Regions, IncludeStoresEachPixelOnceAndKeepsBounds) {
  XRegion region(VRect{0, 0, 10, 10});
  region.Include(VRect{5, 5, 15, 15});
  region.Include(VRect{2, 2, 4, 4});  // already covered
  // The two squares share a 5 by 5 corner, so 25 pixels would count twice if the areas were merely
  // added.
  EXPECT_EQ(region.PixelCount(), 100 + 100 - 25);
  EXPECT_EQ(region.Bounds(), (VRect{0, 0, 15, 15}));
  EXPECT_TRUE(region.Contains(14, 14));
  EXPECT_FALSE(region.Contains(12, 2));
  // Rows 11..15 belong to the second square alone, whose columns start at 5; clipping the outer
  // bounds would have given left 0.
  EXPECT_EQ(region.BoundsWithin(VRect{11, 0, 20, 20}), (VRect{11, 5, 15, 15}));
  EXPECT_TRUE(region.BoundsWithin(VRect{11, 0, 20, 4}).IsEmpty());
}

TEST(Regions, EmptyRegionHasEmptyBounds) {
  XRegion region(VRect{3, 3, 3, 9});
  EXPECT_TRUE(region.IsEmpty());
  EXPECT_EQ(region.Bounds(), (VRect{0, 0, 0, 0}));
  region.SetShortRect(VShortRect{1, 2, 3, 4});
  EXPECT_EQ(region.Bounds(), (VRect{1, 2, 3, 4}));
  region.Intersect(VRect{10, 10, 20, 20});
  EXPECT_TRUE(region.IsEmpty());
}

TEST(Regions, OffsetMovesACopyAndLeavesTheOriginal) {
  XRegion region = NewRegionFromRect(VRect{0, 0, 10, 10});
  XRegion moved = XRegion::Offset(region, VShortPoint{2, 3});
  EXPECT_EQ(moved.Bounds(), (VRect{2, 3, 12, 13}));
  EXPECT_EQ(moved.PixelCount(), 100);
  EXPECT_EQ(region.Bounds(), (VRect{0, 0, 10, 10}));
  XRegion copy;
  copy.Assign(XRegion::FromRect(VShortRect{0, 0, 2, 2}));
  copy.OffsetBy(VShortPoint{-1, 1});
  EXPECT_EQ(copy.Bounds(), (VRect{-1, 1, 1, 3}));
}

// The boundaries that report a failure catch std::exception and XOSError:
// a region failure must reach both with its code and the system's text.
TEST(Regions, GeometryErrorReachesTheBoundariesWithItsCodeAndTheSystemsText) {
  try {
    throw XGeometryError(8);
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), SystemErrorText(8));
  }
  try {
    throw XGeometryError(0);
  } catch (const XOSError& e) {
    EXPECT_EQ(e.Code(), 0);
  }
}

TEST(RectRegions, AppendSplicesTheOtherAndEmptiesIt) {
  TRectRegion a(VRect{0, 0, 2, 2});
  // Append empties its argument, so a self-append has to leave the region as it is, or the
  // rectangle would be lost or doubled.
  a.Append(a);
  EXPECT_EQ(a.Rects().size(), 1u);
  EXPECT_EQ(a.Bounds(), (VRect{0, 0, 2, 2}));

  TRectRegion b(VRect{10, 10, 12, 12});
  b.Add(VRect{20, 5, 21, 6});
  a.Append(b);
  EXPECT_EQ(a.Rects(), (std::vector<VRect>{{0, 0, 2, 2}, {10, 10, 12, 12}, {20, 5, 21, 6}}));
  EXPECT_EQ(a.Bounds(), (VRect{0, 0, 21, 12}));
  EXPECT_TRUE(b.Rects().empty());
  EXPECT_TRUE(b.IsEmptied());
  EXPECT_EQ(b.Bounds().right, b.Bounds().left);

  // An emptied region appended adds nothing and does not widen the bounds.
  a.Append(b);
  EXPECT_EQ(a.Bounds(), (VRect{0, 0, 21, 12}));
  TRectRegion fresh;
  // The first Add takes over the rectangle's own bounds; a plain union with zeros would have
  // started them at 0, 0.
  fresh.Add(VRect{7, 7, 8, 8});
  EXPECT_EQ(fresh.Bounds(), (VRect{7, 7, 8, 8}));
}

TEST(RectRegions, SplitByTilesClipsRegionsThatSpanCells) {
  std::vector<TRectRegion> regions{TRectRegion(VRect{60, 60, 70, 70})};
  XRect bounds;
  std::vector<TRectRegion> buckets;
  TRectRegion::SplitByTiles(regions, bounds, buckets, VPoint{64, 64});
  EXPECT_EQ(bounds, (VRect{60, 60, 70, 70}));
  ASSERT_EQ(buckets.size(), 4u);
  // Buckets run row by row, here index = row * 2 + column, so the piece below and left of the cut
  // at 64 is bucket 2.
  const VRect expected[] = {{60, 60, 64, 64}, {60, 64, 64, 70}, {64, 60, 70, 64}, {64, 64, 70, 70}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(buckets[i].Rects(), std::vector<VRect>{expected[i]});
  }
  EXPECT_EQ(regions[0].Rects().size(), 1u);
}

TEST(RectRegions, SplitByTilesKeepsARegionInsideOneCellWhole) {
  TRectRegion inside(VRect{70, 10, 80, 20});
  inside.Add(VRect{75, 5, 90, 12});   // overlapping, unmerged
  TRectRegion spanning(VRect{0, 60, 10, 70});
  std::vector<TRectRegion> regions{inside, spanning};
  XRect bounds;
  std::vector<TRectRegion> buckets;
  TRectRegion::SplitByTiles(regions, bounds, buckets, VPoint{64, 64});
  EXPECT_EQ(bounds, (VRect{0, 5, 90, 70}));
  // Cells: columns 0..1, rows 0..1 from origin (0,0).
  ASSERT_EQ(buckets.size(), 4u);
  EXPECT_EQ(buckets[0].Rects(), (std::vector<VRect>{{0, 60, 10, 64}}));
  EXPECT_EQ(buckets[1].Rects(), (std::vector<VRect>{{0, 64, 10, 70}}));
  // Both rectangles lie in row 1, column 0 (rows 64..128, columns 0..64), so they go over uncut,
  // in order and with their overlap.
  EXPECT_EQ(buckets[2].Rects(), (std::vector<VRect>{{70, 10, 80, 20}, {75, 5, 90, 12}}));
  EXPECT_TRUE(buckets[3].Rects().empty());
}

TEST(RectRegions, SplitByTilesOfNoRegionsLeavesBucketsAlone) {
  std::vector<TRectRegion> buckets(3);
  XRect bounds(1, 1, 2, 2);
  TRectRegion::SplitByTiles({}, bounds, buckets, VPoint{64, 64});
  // With nothing to split the bounds are still reset to zero, though the buckets keep their old
  // count.
  EXPECT_EQ(bounds, (VRect{0, 0, 0, 0}));
  EXPECT_EQ(buckets.size(), 3u);
}

}  // namespace
