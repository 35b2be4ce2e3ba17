/*
 * Walks areas and regions with the strip and tile iterators and checks the pieces they give. An
 * iterator is itself the current rectangle: Next moves it to the next piece, and Split halves the
 * current piece or answers false. Walk collects the pieces, splitting at chosen numbers. The
 * result is then compared as text through Show, where order counts, or handed to ExpectCoversOnce,
 * which looks at coverage and not at order.
 */
#include "core/image/AreaIterator.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Show(const VRect& r) {
  return "{" + std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) +
         "," + std::to_string(r.right) + "}";
}
// Joins the pieces without separators, so one string comparison checks a walk's number, order and
// edges of pieces.
std::string Show(const std::vector<XRect>& pieces) {
  std::string s;
  for (const XRect& r : pieces) s += Show(r);
  return s;
}

// Every piece, calling Split at the pieces whose number is in splitAt: once,
// or with untilRefused as often as it answers true.
std::vector<XRect> Walk(IAreaIterator& it, const std::set<int>& splitAt = {}, bool untilRefused = false) {
  std::vector<XRect> pieces;
  while (it.Next()) {
    // The number of pieces stored so far is the number of the current one. Splitting comes before
    // storing, so the list holds the halved piece. Without untilRefused the loop calls Split once,
    // whatever it answers.
    if (splitAt.count(int(pieces.size())))
      while (it.Split() && untilRefused) {
      }
    // Copies the rectangle part of the iterator, which the next step will overwrite.
    pieces.push_back(it);
    // Ends the walk of an iterator that would not stop, so the test fails instead of hanging.
    if (pieces.size() > 100000) break;
  }
  return pieces;
}

// Every pixel of the area is in exactly one piece and no piece leaves it.
void ExpectCoversOnce(const VRect& area, const std::vector<XRect>& pieces) {
  // Counts visits per pixel. A pixel that no piece touched has no entry and reads as 0 below,
  // which fails like a double visit does.
  std::map<std::pair<int, int>, int> seen;
  for (const XRect& p : pieces) {
    EXPECT_FALSE(p.IsEmpty()) << Show(p);
    EXPECT_TRUE(p.top >= area.top && p.left >= area.left && p.bottom <= area.bottom && p.right <= area.right)
        << Show(p) << " leaves " << Show(area);
    for (int v = p.top; v < p.bottom; ++v)
      for (int h = p.left; h < p.right; ++h) ++seen[{v, h}];
  }
  for (int v = area.top; v < area.bottom; ++v)
    for (int h = area.left; h < area.right; ++h)
      EXPECT_EQ((seen[{v, h}]), 1) << "pixel " << v << "," << h << " in " << Show(area);
}

TEST(StripIterators, CutTheAreaIntoStripsOfTheirHeight) {
  IStripRectIterator strips(VRect{0, 0, 10, 5}, 4);
  EXPECT_EQ(Show(Walk(strips)), "{0,0,4,5}{4,0,8,5}{8,0,10,5}");
  // Next keeps answering false once the walk has ended.
  EXPECT_FALSE(strips.Next());
  // A height of 0 means one strip for the whole area.
  IStripRectIterator whole(VRect{0, 0, 10, 5}, 0);
  EXPECT_EQ(Show(Walk(whole)), "{0,0,10,5}");
  IVerticalStripRectIterator columns(VRect{1, 0, 3, 10}, 4);
  EXPECT_EQ(Show(Walk(columns)), "{1,0,3,4}{1,4,3,8}{1,8,3,10}");
}

TEST(StripIterators, SplitHalvesTheStripForTheRestOfTheWalk) {
  IStripRectIterator strips(VRect{0, 0, 10, 5}, 4);
  // Splitting strip 0 takes the height from 4 to 2, and the strips after it keep 2, so ten rows
  // come out as five pieces.
  EXPECT_EQ(Show(Walk(strips, {0})), "{0,0,2,5}{2,0,4,5}{4,0,6,5}{6,0,8,5}{8,0,10,5}");
  IStripRectIterator thin(VRect{0, 0, 10, 5}, 1);
  ASSERT_TRUE(thin.Next());
  EXPECT_FALSE(thin.Split());
  // A refused split leaves the current piece as it was.
  EXPECT_EQ(thin, (VRect{0, 0, 1, 5}));
}

TEST(StripIterators, SplitOfTheShorterLastStripStaysInsideTheArea) {
  // Strips of 8 over 10 rows: the last one has 2 rows, and halving the strip
  // height to 4 must not stretch it to row 12.
  IStripRectIterator strips(VRect{0, 0, 10, 5}, 8);
  ASSERT_TRUE(strips.Next());
  ASSERT_TRUE(strips.Next());
  EXPECT_EQ(strips, (VRect{8, 0, 10, 5}));
  // The half is taken from the 2 rows really there, which leaves row 8 here and row 9 for the next
  // step.
  ASSERT_TRUE(strips.Split());
  EXPECT_EQ(strips, (VRect{8, 0, 9, 5}));
  EXPECT_FALSE(strips.Split());
  IVerticalStripRectIterator columns(VRect{0, 0, 2, 10}, 8);
  columns.Next();
  columns.Next();
  ASSERT_TRUE(columns.Split());
  EXPECT_EQ(columns, (VRect{0, 8, 2, 9}));
}

TEST(StripIterators, SplitsAtEveryPieceStillCoverTheAreaOnce) {
  struct Case {
    VRect area;
    int32_t size;
  } cases[] = {{{0, 0, 10, 3}, 4}, {{3, 2, 20, 5}, 8}, {{0, 0, 7, 2}, 7}, {{5, 1, 6, 4}, 3}, {{0, 0, 17, 1}, 16}};
  for (const Case& c : cases) {
    // Walk needs an object it may change, so the temporary iterator is reached through a pointer;
    // it lives until the count is taken.
    int count = int(Walk(*std::make_unique<IStripRectIterator>(c.area, c.size)).size());
    // Splitting adds pieces, so numbers past the unsplit count are tried too: 10 rows in strips of
    // 4 give 3 pieces, and at runs from 0 to 5.
    for (int at = 0; at < count + 3; ++at) {
      SCOPED_TRACE(Show(c.area) + " size " + std::to_string(c.size) + " split at " + std::to_string(at));
      IStripRectIterator strips(c.area, c.size);
      ExpectCoversOnce(c.area, Walk(strips, {at, at + 1}));
      IStripRectIterator down(c.area, c.size);
      ExpectCoversOnce(c.area, Walk(down, {at}, true));
      // Swaps rows and columns, so the column iterator meets the same lengths as the row iterator.
      VRect turned{c.area.left, c.area.top, c.area.right, c.area.bottom};
      IVerticalStripRectIterator columns(turned, c.size);
      ExpectCoversOnce(turned, Walk(columns, {at}));
    }
  }
}

TEST(TileIterators, FollowTheGridCountedFromZero) {
  ITileRectIterator tiles(VRect{10, 70, 130, 200}, VPoint{64, 64});
  // Cuts fall on multiples of 64 and not at 64 from the area's corner: starting at row 10, column
  // 70, the first piece ends at row 64, column 128.
  EXPECT_EQ(Show(Walk(tiles)),
            "{10,70,64,128}{10,128,64,192}{10,192,64,200}{64,70,128,128}{64,128,128,192}"
            "{64,192,128,200}{128,70,130,128}{128,128,130,192}{128,192,130,200}");
  ASSERT_FALSE(tiles.Split());
}

TEST(TileIterators, CoverEveryAreaOnceWithPiecesInsideOneCell) {
  struct Case {
    VRect area;
    VPoint tile;
  } cases[] = {{{0, 0, 64, 64}, {64, 64}}, {{10, 70, 130, 200}, {64, 64}}, {{5, 3, 6, 4}, {4, 4}},
               {{0, 0, 9, 9}, {1, 1}},     {{7, 7, 33, 21}, {8, 5}},       {{0, 0, 5, 7}, {0, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.area));
    ITileRectIterator tiles(c.area, c.tile);
    std::vector<XRect> pieces = Walk(tiles);
    ExpectCoversOnce(c.area, pieces);
    // The {0, -1} tile has no cells to divide by; for it only the coverage is checked.
    if (c.tile.v > 0 && c.tile.h > 0) {
      for (const XRect& p : pieces) {
        // Bottom is exclusive, so the last row is bottom - 1: rows 10 to 64 give 10 / 64 and 63 /
        // 64, both 0.
        EXPECT_EQ(p.top / c.tile.v, (p.bottom - 1) / c.tile.v) << Show(p);
        EXPECT_EQ(p.left / c.tile.h, (p.right - 1) / c.tile.h) << Show(p);
      }
    }
  }
}

TEST(TileIterators, AreasWithoutWidthOrHeightYieldNothing) {
  // Two areas are empty and two have their edges the wrong way round; neither kind may give a
  // piece.
  for (VRect area : {VRect{0, 0, 0, 10}, VRect{0, 5, 10, 5}, VRect{10, 10, 5, 20}, VRect{0, 9, 10, 3}}) {
    ITileRectIterator tiles(area, VPoint{4, 4});
    EXPECT_FALSE(tiles.Next()) << Show(area);
  }
}

// An L: the full top band and the left column below it.
XRegion LShape() {
  XRegion region(VRect{0, 0, 10, 100});
  region.Include(VRect{10, 0, 100, 10});
  return region;
}

TEST(RegionIterators, EmptyRegionsYieldNothing) {
  IStripRegionIterator strips(XRegion(), 4);
  EXPECT_FALSE(strips.Next());
  ITileRegionIterator tiles(XRegion(VRect{5, 5, 5, 9}), VPoint{4, 4});
  EXPECT_FALSE(tiles.Next());
}

TEST(RegionIterators, TileWalkSkipsCellsOffTheRegionAndBoxesCorners) {
  ITileRegionIterator tiles(LShape(), VPoint{64, 64});
  // The cell at row 64, column 64 misses both arms and is skipped. The first cell holds parts of
  // both, so its piece is the box around them, including pixels outside the L.
  EXPECT_EQ(Show(Walk(tiles)), "{0,0,64,64}{0,64,10,100}{64,0,100,10}");
}

TEST(RegionIterators, StripWalkGivesEachStripsPartAndSplits) {
  IStripRegionIterator strips(LShape(), 40);
  EXPECT_EQ(Show(Walk(strips)), "{0,0,40,100}{40,0,80,10}{80,0,100,10}");
  IStripRegionIterator split(LShape(), 40);
  // After the split, rows 0 to 20 still meet the band and are 100 wide, while rows 20 to 40 meet
  // just the column and are 10 wide.
  EXPECT_EQ(Show(Walk(split, {0})), "{0,0,20,100}{20,0,40,10}{40,0,60,10}{60,0,80,10}{80,0,100,10}");
  // A region with a hole band: the halved strip may miss it, and the walk goes on.
  XRegion gap(VRect{0, 0, 2, 4});
  gap.Include(VRect{6, 0, 8, 4});
  IStripRegionIterator gapped(gap, 8);
  ASSERT_TRUE(gapped.Next());
  // The strip's piece is the box around both bands, hole included.
  EXPECT_EQ(gapped, (VRect{0, 0, 8, 4}));
  ASSERT_TRUE(gapped.Split());
  // Halved to 4 rows, the strip meets just the first band, so the piece shrinks to rows 0 to 2.
  // The next strip, rows 4 to 8, picks up the second band.
  EXPECT_EQ(gapped, (VRect{0, 0, 2, 4}));
  ASSERT_TRUE(gapped.Next());
  EXPECT_EQ(gapped, (VRect{6, 0, 8, 4}));
  EXPECT_FALSE(gapped.Next());
}

}  // namespace
