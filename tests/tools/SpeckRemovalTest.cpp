// The speck search against a plain 4-connected labelling on random masks
// whose regions cross strip boundaries, the shapes that merge and those that
// stay apart, the keep rules, the fill into a difference buffer (only tiles
// with runs), and Esc during a search.
#include "tools/SpeckRemoval.h"

#include "base/Exceptions.h"
#include "core/framework/Progress.h"
#include "tests/core/host/BoundHost.h"
#include "tests/support/EscProgress.h"
#include "tests/support/FourConnected.h"
#include "tests/support/SampleAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Built afresh for each test. The bound host comes first and, as members are destroyed in reverse,
// outlives the progress scope.
struct SpeckRemoval : testing::Test {
  TBoundHost bound;
  TQuietProgressScope quiet;
};


using TRuns = std::vector<std::tuple<int32_t, int32_t, int32_t>>;  // v, left, right
struct TFound {
  VRect bounds;
  TRuns runs;
  // Comparing runs alone is enough to order regions, because two different regions cannot share a
  // run. Equality also checks the bounds.
  bool operator<(const TFound& o) const { return runs < o.runs; }
  bool operator==(const TFound& o) const { return bounds == o.bounds && runs == o.runs; }
};

// Brings the search's result into a canonical order, runs within a region and then regions, so
// that it can be compared with Reference whatever order the search found them in.
std::vector<TFound> Describe(const TSpeckRegions& regions) {
  std::vector<TFound> all;
  for (const TRectRegion& g : regions) {
    TFound f{g.Bounds(), {}};
    for (const VRect& r : g.Rects()) {
      EXPECT_EQ(r.bottom, r.top + 1) << "a run is one row";
      f.runs.emplace_back(r.top, r.left, r.right);
    }
    std::sort(f.runs.begin(), f.runs.end());
    all.push_back(f);
  }
  std::sort(all.begin(), all.end());
  return all;
}

// The regions of the qualifying pixels of `rect` by breadth-first walks,
// each as its maximal row runs and bounds.
std::vector<TFound> Reference(const std::vector<uint8_t>& qualifies, int32_t width, int32_t height,
                              const VRect& rect) {
  std::vector<uint8_t> taken(qualifies.size(), 0);
  std::vector<TFound> all;
  // Tests the rectangle as well as the pixel, so a walk cannot leave the rectangle and join two
  // regions through pixels outside it.
  auto inside = [&](size_t i) {
    const int32_t v = int32_t(i / size_t(width)), h = int32_t(i % size_t(width));
    return v >= rect.top && v < rect.bottom && h >= rect.left && h < rect.right && qualifies[i];
  };
  for (int32_t v = rect.top; v < rect.bottom; ++v)
    for (int32_t h = rect.left; h < rect.right; ++h) {
      const size_t i = size_t(v) * size_t(width) + size_t(h);
      if (!inside(i) || taken[i]) continue;
      const std::vector<uint8_t> in = FourConnectedRegion(width, height, {{v, h}}, inside);
      // The bounds start inverted so that the first pixel sets all four sides: a pixel at row 5,
      // column 7 gives {5, 7, 6, 8}.
      TFound f{{height, width, 0, 0}, {}};
      for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
          const size_t j = size_t(y) * size_t(width) + size_t(x);
          if (!in[j]) continue;
          // Marks the whole region, so its other pixels do not start a second walk.
          taken[j] = 1;
          f.bounds = {std::min(f.bounds.top, y), std::min(f.bounds.left, x), std::max(f.bounds.bottom, y + 1),
                      std::max(f.bounds.right, x + 1)};
          // A run starts where the left neighbour is not in the region. The test for column 0
          // comes first because j - 1 would there be the last pixel of the row above.
          if (x == 0 || !in[j - 1]) {
            int32_t e = x;
            while (e < width && in[size_t(y) * size_t(width) + size_t(e)]) ++e;
            // The right end is exclusive, as in the rectangles that Describe reads.
            f.runs.emplace_back(y, x, e);
          }
        }
      std::sort(f.runs.begin(), f.runs.end());
      all.push_back(f);
    }
  std::sort(all.begin(), all.end());
  return all;
}

template <class Depth>
void CheckRandom(TSpeckKind kind, int percent, uint32_t seed) {
  constexpr int32_t kHeight = 70, kWidth = 90;
  const uint32_t full = Depth::k16Bit ? 32768 : 255;
  // The generator's sequence is fixed by the standard and used without a distribution, so a seed
  // gives the same mask on every platform.
  std::mt19937 random(seed);
  // Tiles 16 high: strips of 8 rows, so most regions cross a strip boundary.
  TBufferImageOf<Depth> mask(1, 1, VRect{0, 0, kHeight, kWidth}, 16, 16);
  std::vector<uint8_t> qualifies(size_t(kHeight) * kWidth);
  const bool holes = kind == TSpeckKind::kHoles;
  // Qualifying values sit at the edges of the rule: a hole is anything below full, even full - 1,
  // and an island anything above 0, including 40000, which is beyond the 16-bit full value of
  // 32768.
  const std::vector<uint32_t> in = holes ? std::vector<uint32_t>{0, 1, full - 1}
                                         : std::vector<uint32_t>{1, full, Depth::k16Bit ? 40000u : 254u};
  // For holes, 65535 must count as full although it exceeds 32768.
  const std::vector<uint32_t> out = holes ? std::vector<uint32_t>{full, Depth::k16Bit ? 65535u : 255u}
                                          : std::vector<uint32_t>{0};
  for (int32_t v = 0; v < kHeight; ++v)
    for (int32_t h = 0; h < kWidth; ++h) {
      const bool q = int(random() % 100) < percent;
      qualifies[size_t(v) * kWidth + size_t(h)] = q;
      const auto& pool = q ? in : out;
      Put(mask, v, h, pool[random() % pool.size()]);
    }
  // The other three sides lie inside the 70 by 90 image, so qualifying pixels beyond them must be
  // left out and regions cut off at the edge.
  const VRect rect{3, -2, 67, 83};  // clipped to the image on the left
  TSpeckRegions regions;
  if constexpr (Depth::k16Bit)
    FindSSpecks(regions, mask, 0, rect, kind);
  else
    FindSpecks(regions, mask, 0, rect, kind);
  const std::string name = std::string(Depth::k16Bit ? "16" : "8") + (holes ? " holes " : " islands ") +
                           std::to_string(percent) + "% seed " + std::to_string(seed);
  const auto found = Describe(regions);
  // Clipping gives {3, 0, 67, 83}, the area the reference labels.
  const auto expected = Reference(qualifies, kWidth, kHeight, IntersectRects(rect, VRect{0, 0, kHeight, kWidth}));
  ASSERT_EQ(found.size(), expected.size()) << name;
  EXPECT_TRUE(found == expected) << name;
  for (const TRectRegion& g : regions) EXPECT_FALSE(g.IsEmptied()) << name << ": absorbed regions are dropped";
}

TEST_F(SpeckRemoval, FindSpecksGivesTheRegionsRunsAndBoundsOfAFourConnectedLabelling) {
  // The shares go from scattered specks at 12 to large merging regions at 60, just above the
  // roughly 59 percent where four-connected clusters on a square grid begin to span it.
  for (uint32_t seed : {1u, 2u})
    for (int percent : {12, 45, 60}) {
      CheckRandom<TDepthOps8>(TSpeckKind::kHoles, percent, seed);
      CheckRandom<TDepthOps8>(TSpeckKind::kIslands, percent, seed);
      CheckRandom<TDepthOps16>(TSpeckKind::kHoles, percent, seed);
      CheckRandom<TDepthOps16>(TSpeckKind::kIslands, percent, seed);
    }
}

// Islands drawn as text: '#' above 0.
TSpeckRegions FindIslands(const std::vector<std::string>& rows, TBufferImage*& keep) {
  // The width comes from the first row, so the drawing needs at least one row and all rows must be
  // equally long.
  const int32_t height = int32_t(rows.size()), width = int32_t(rows[0].size());
  // The image is handed back through keep, and the caller has to delete it.
  keep = new TBufferImage(1, 1, VRect{0, 0, height, width}, 4, 4);
  for (int32_t v = 0; v < height; ++v)
    for (int32_t h = 0; h < width; ++h) Put(*keep, v, h, rows[size_t(v)][size_t(h)] == '#' ? 200 : 0);
  TSpeckRegions regions;
  FindSpecks(regions, *keep, 0, VRect{0, 0, height, width}, TSpeckKind::kIslands);
  return regions;
}

TEST_F(SpeckRemoval, AUJoinedAtTheBottomIsOneRegionAndDiagonalNeighboursAreTwo) {
  // In the U the arms are separate until the last row joins them. The stem in the second drawing
  // ends after two rows and touches neither arm, hence 2. Each staircase row shares a column with
  // the next, while the diagonal's pixels meet only at corners and count as 5.
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    size_t regions;
  } cases[] = {
      {"U", {"#...#", "#...#", "#...#", "#...#", "#...#", "#####"}, 1},
      {"U with a stem between the arms", {"#.#.#", "#.#.#", "#...#", "#...#", "#...#", "#####"}, 2},
      {"staircase", {"#....", "##...", ".##..", "..##.", "...##", "....#"}, 1},
      {"diagonal", {"#....", ".#...", "..#..", "...#.", "....#", "....."}, 5},
      {"two corners", {"##...", "##...", "..##.", "..##.", ".....", "....."}, 2},
  };
  for (const Case& c : cases) {
    TBufferImage* image = nullptr;
    const TSpeckRegions regions = FindIslands(c.rows, image);
    delete image;
    EXPECT_EQ(regions.size(), c.regions) << c.name;
  }
}

TEST_F(SpeckRemoval, KeepRulesLookOnlyAtTheBounds) {
  TSpeckRegions regions;
  regions.emplace_back(VRect{2, 2, 3, 5});    // 3 wide, 1 tall, inside
  regions.emplace_back(VRect{1, 2, 2, 4});    // touches the top ring row
  regions.emplace_back(VRect{2, 2, 6, 4});    // 4 tall
  // The added rectangle lies within the existing bounds, so they stay {2, 2, 6, 4}.
  regions.back().Add(VRect{5, 2, 6, 3});
  // The keep functions change the list they are given, so each works on its own copy.
  TSpeckRegions enclosed = regions;
  // Touching the limit from inside is allowed: the third region reaches both row 2 and row 6 and
  // stays, while the second starts at row 1 and goes.
  KeepEnclosedSpecks(enclosed, VRect{2, 2, 6, 6});
  ASSERT_EQ(enclosed.size(), 2u);
  // The extra parentheses keep the macro from splitting the braced rectangle at its commas.
  EXPECT_EQ(VRect(enclosed[0].Bounds()), (VRect{2, 2, 3, 5}));
  EXPECT_EQ(VRect(enclosed[1].Bounds()), (VRect{2, 2, 6, 4}));
  TSpeckRegions small = regions;
  // The limit is inclusive and applies to both sides: 3 wide by 1 tall stays, 2 wide by 4 tall
  // goes.
  KeepSmallSpecks(small, 3);
  ASSERT_EQ(small.size(), 2u);
  EXPECT_EQ(VRect(small[1].Bounds()), (VRect{1, 2, 2, 4}));
}

TEST_F(SpeckRemoval, FillWritesFillXorCurrentOverTheRunsAndLocksOnlyTilesWithRuns) {
  for (int32_t depth : {8, 16}) {
    const uint32_t full = depth == 16 ? 32768 : 255;
    // The argument is passed only for its type, which lets one lambda body serve both depths.
    auto run = [&](auto depthTag) {
      using Depth = decltype(depthTag);
      TBufferImageOf<Depth> mask(1, 1, VRect{0, 0, 40, 40}, 8, 8), difference(1, 1, VRect{0, 0, 40, 40}, 8, 8);
      for (int32_t v = 0; v < 40; ++v)
        for (int32_t h = 0; h < 40; ++h) Put(mask, v, h, full);
      // Two holes far apart: the tiles between them hold no run.
      Put(mask, 2, 2, 7);
      // Joins the pixel to its left in one region, so the three changed pixels make two regions.
      Put(mask, 2, 3, 0);
      Put(mask, 35, 36, full - 1);
      // Size before any tile is written, so the later difference counts only what the fill
      // allocated.
      const uint32_t fresh = difference.MemorySize();
      TSpeckRegions regions;
      if constexpr (Depth::k16Bit)
        FindSSpecks(regions, mask, 0, VRect{0, 0, 40, 40}, TSpeckKind::kHoles);
      else
        FindSpecks(regions, mask, 0, VRect{0, 0, 40, 40}, TSpeckKind::kHoles);
      ASSERT_EQ(regions.size(), 2u) << depth;
      TOpacityFillRecordOf<Depth> record(mask, difference, typename Depth::Sample(full));
      // The last argument matches the 8 by 8 tiles of both images.
      FillSpecks(record, regions, VRect{0, 0, 40, 40}, VPoint{8, 8});
      // The buffer holds a difference, not the result: at 8 bits 7 ^ 255 = 248, and 248 XOR the
      // current 7 gives 255.
      EXPECT_EQ(Get(difference, 2, 2), 7u ^ full) << depth;
      EXPECT_EQ(Get(difference, 2, 3), full) << depth;
      EXPECT_EQ(Get(difference, 35, 36), (full - 1) ^ full) << depth;
      // A pixel outside the runs keeps a difference of 0, which means no change.
      EXPECT_EQ(Get(difference, 2, 4), 0u) << depth;
      // Two tiles hold storage at most; the rest were never allocated.
      EXPECT_LE(difference.MemorySize() - fresh, 2u * 8 * 8 * sizeof(typename Depth::Sample) + 64) << depth;

      // Nothing qualifies: no region, nothing written.
      TBufferImageOf<Depth> clean(1, 1, VRect{0, 0, 40, 40}, 8, 8);
      for (int32_t v = 0; v < 40; ++v)
        for (int32_t h = 0; h < 40; ++h) Put(clean, v, h, full);
      if constexpr (Depth::k16Bit)
        FindSSpecks(regions, clean, 0, VRect{0, 0, 40, 40}, TSpeckKind::kHoles);
      else
        FindSpecks(regions, clean, 0, VRect{0, 0, 40, 40}, TSpeckKind::kHoles);
      // The list still held the two regions of the first search, so this also shows that a search
      // replaces the old contents.
      EXPECT_TRUE(regions.empty()) << depth;
    };
    if (depth == 8)
      run(TDepthOps8{});
    else
      run(TDepthOps16{});
  }
}

TEST_F(SpeckRemoval, RestoreGivesTheHostColourAndFullOpacityToTheRunsOnly) {
  // Current: colour and mask, as written so far; host colour: three samples.
  TBufferImage current(4, 3, VRect{0, 0, 20, 20}, 8, 8), host(3, 3, VRect{0, 0, 20, 20}, 8, 8),
      difference(4, 3, VRect{0, 0, 20, 20}, 8, 8);
  // Returns a copy of the samples, so the values outlive the lock.
  auto pixel = [](TBufferImage& image, int32_t v, int32_t h) {
    TPixelLock lock(image, VRect{v, h, v + 1, h + 1}, true);
    return std::vector<uint32_t>(lock.Lock().Bytes(), lock.Lock().Bytes() + image.channelCount);
  };
  auto set = [](TBufferImage& image, int32_t v, int32_t h, std::vector<uint32_t> samples) {
    TPixelLock lock(image, VRect{v, h, v + 1, h + 1}, true);
    for (size_t c = 0; c < samples.size(); ++c) lock.Lock().Bytes()[c] = uint8_t(samples[c]);
  };
  for (int32_t v = 0; v < 20; ++v)
    for (int32_t h = 0; h < 20; ++h) {
      set(current, v, h, {1, 2, 3, 255});
      set(host, v, h, {10, 20, 30});
    }
  set(current, 9, 12, {5, 6, 7, 100});
  TSpeckRegions regions;
  // Channel 3 is the mask; only the pixel at row 9, column 12 is below 255 there, so it forms the
  // single region.
  FindSpecks(regions, current, 3, VRect{0, 0, 20, 20}, TSpeckKind::kHoles);
  ASSERT_EQ(regions.size(), 1u);
  const TRestoreFillContext parameters(current, host);
  // The working record is made from the parameters plus the difference buffer that it will write
  // to.
  TRestoreFillContext record(parameters, difference);
  RestoreSpecks(record, regions, VRect{0, 0, 20, 20}, VPoint{8, 8});
  // Each entry is target XOR current, here 15, 18, 25 and 155: three host colours, then full
  // opacity against a mask of 100.
  EXPECT_EQ(pixel(difference, 9, 12), (std::vector<uint32_t>{10 ^ 5, 20 ^ 6, 30 ^ 7, 255 ^ 100}));
  EXPECT_EQ(pixel(difference, 9, 13), (std::vector<uint32_t>{0, 0, 0, 0}));
  EXPECT_EQ(record.destinationCursor.data, nullptr) << "unlocked";
}

TEST_F(SpeckRemoval, EscDuringASearchCancelsIt) {
  TEscPressed user;
  SetProgressPlatform(&user);
  TBufferImage mask(1, 1, VRect{0, 0, 64, 64}, 16, 16);
  TSpeckRegions regions;
  // EXPECT_THROW catches the cancel, so the lines below still run and the platform pointer is
  // cleared.
  EXPECT_THROW(FindSpecks(regions, mask, 0, VRect{0, 0, 64, 64}, TSpeckKind::kHoles), XCancel);
  EXPECT_GE(user.destroyed, 1) << "the bar is taken down";
  SetProgressPlatform(nullptr);  // not left pointing at this test's user
}

}  // namespace
