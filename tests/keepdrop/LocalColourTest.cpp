// The local colour spread: exact nearest seeds on the grid's border lines,
// the two raster sweeps inside, the box averages' radius schedule and
// rounding, and the per-area map caches.
#include "base/RunTime.h"
#include "keepdrop/LocalColour.h"
#include "tests/keepdrop/AreaHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using keepdroptest::DocumentColour;
using keepdroptest::PaintRect;
using keepdroptest::TAreaHost;

namespace {

// Seeds carry their number in the first colour slot, so a cell names its seed.
std::vector<TKeepDropSeed> RandomSeeds(std::mt19937& random, int32_t count, const VRect& range) {
  std::vector<TKeepDropSeed> seeds;
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi - 1)(random); };
  for (int32_t i = 0; i < count; ++i) {
    TKeepDropSeed s{{0, 0, 0, 0}, pick(range.top, range.bottom), pick(range.left, range.right)};
    bool taken = false;
    for (const TKeepDropSeed& o : seeds) taken = taken || (o.v == s.v && o.h == s.h);
    if (taken) continue;
    s.colour[0] = uint16_t(seeds.size() + 1);
    s.colour[1] = uint16_t(3 * seeds.size());
    seeds.push_back(s);
  }
  return seeds;
}

int64_t Distance2(const TKeepDropSeed& s, int32_t v, int32_t h) {
  return int64_t(s.v - v) * (s.v - v) + int64_t(s.h - h) * (s.h - h);
}

// The nearest seed by brute force over seeds in a line's order; among equals
// the later one, as the envelope's ceiling start gives it.
const TKeepDropSeed* BruteNearest(const std::vector<TKeepDropSeed>& ordered, int32_t v, int32_t h) {
  const TKeepDropSeed* best = nullptr;
  int64_t bestD = 0;
  for (const TKeepDropSeed& s : ordered)
    if (!best || Distance2(s, v, h) <= bestD) {
      best = &s;
      bestD = Distance2(s, v, h);
    }
  return best;
}

// A slow transcription of the grid's steps over a grid of rows, for
// comparison with the fast form.
struct TRefCell {
  int64_t dv = 0, dh = 0, d2 = kNoSeed;
  uint16_t id = 0;
};
std::vector<std::vector<TRefCell>> ReferenceGrid(const TKeepDropSeeds& seeds, const XRect& g) {
  std::vector<std::vector<TRefCell>> cell(size_t(g.Height()), std::vector<TRefCell>(size_t(g.Width())));
  auto at = [&](int32_t v, int32_t h) -> TRefCell& { return cell[size_t(v - g.top)][size_t(h - g.left)]; };
  auto take = [&](TRefCell& c, const TKeepDropSeed* s, int32_t v, int32_t h) {
    if (!s) return;
    c = {s->v - v, s->h - h, Distance2(*s, v, h), s->colour[0]};
  };
  for (int32_t x : {g.left, g.right - 1})
    for (int32_t v = g.top; v < g.bottom; ++v) take(at(v, x), BruteNearest(seeds.byRow, v, x), v, x);
  for (int32_t y : {g.top, g.bottom - 1})
    for (int32_t h = g.left; h < g.right; ++h) take(at(y, h), BruteNearest(seeds.byColumn, y, h), y, h);
  for (const TKeepDropSeed& s : seeds.byColumn)
    if (SeedInside(s, g)) take(at(s.v, s.h), &s, s.v, s.h);
  auto consider = [](TRefCell& p, const TRefCell& n, int64_t ddv, int64_t ddh) {
    if (n.d2 == kNoSeed) return;
    const int64_t dv = n.dv + ddv, dh = n.dh + ddh;
    if (dv * dv + dh * dh < p.d2) p = {dv, dh, dv * dv + dh * dh, n.id};
  };
  for (int32_t v = g.top + 1; v <= g.bottom - 2; ++v) {
    for (int32_t h = g.left + 1; h <= g.right - 2; ++h) {
      consider(at(v, h), at(v, h - 1), 0, -1);
      consider(at(v, h), at(v - 1, h), -1, 0);
    }
    for (int32_t h = g.right - 2; h >= g.left + 1; --h) consider(at(v, h), at(v, h + 1), 0, 1);
  }
  for (int32_t v = g.bottom - 2; v >= g.top + 1; --v) {
    for (int32_t h = g.left + 1; h <= g.right - 2; ++h) {
      consider(at(v, h), at(v, h - 1), 0, -1);
      consider(at(v, h), at(v + 1, h), 1, 0);
    }
    for (int32_t h = g.right - 2; h >= g.left + 1; --h) consider(at(v, h), at(v, h + 1), 0, 1);
  }
  return cell;
}

std::string Where(int32_t trial, int32_t v, int32_t h) {
  return "trial " + std::to_string(trial) + " at (" + std::to_string(v) + ", " + std::to_string(h) + ")";
}

}  // namespace

// Seeds above, left of and around the grid, on shared rows and columns and
// crowded into few positions so that equal distances are common.
TEST(LocalColour, BorderLinesTakeTheExactNearestSeedWithTiesToTheLaterInTheLinesOrder) {
  std::mt19937 random(7);
  for (int32_t trial = 0; trial < 300; ++trial) {
    const XRect g{10, 20, 10 + 3 + trial % 17, 20 + 3 + trial % 23};
    const int32_t spread = trial % 3 == 0 ? 6 : 40;
    const VRect range{g.top - spread, g.left - spread, g.bottom + (trial % 2 ? spread : -5),
                      g.right + (trial % 5 ? spread : -8)};
    const TKeepDropSeeds seeds = SortedSeeds(RandomSeeds(random, 1 + trial % 25, range));
    const std::unique_ptr<TNearestSeedGrid> grid = ComputeNearestSeeds(seeds, g);
    auto check = [&](int32_t v, int32_t h, const std::vector<TKeepDropSeed>& order) {
      const TKeepDropSeed* s = BruteNearest(order, v, h);
      const TNearestSeedCell& c = grid->At(v, h);
      ASSERT_EQ(c.colour[0], s->colour[0]) << Where(trial, v, h);
      ASSERT_EQ(c.dv, s->v - v) << Where(trial, v, h);
      ASSERT_EQ(c.dh, s->h - h) << Where(trial, v, h);
      ASSERT_EQ(c.d2, Distance2(*s, v, h)) << Where(trial, v, h);
    };
    for (int32_t v = g.top + 1; v < g.bottom - 1; ++v)
      for (int32_t x : {g.left, g.right - 1}) check(v, x, seeds.byRow);
    for (int32_t h = g.left; h < g.right; ++h)
      for (int32_t y : {g.top, g.bottom - 1}) check(y, h, seeds.byColumn);
  }
}

TEST(LocalColour, EnvelopeLooksUpTheNearestSeedForEveryPositionOfALine) {
  // Two seeds on one row either side of the column at equal distance: the
  // later one (by column) wins; a seed straight on the line wins its row.
  const TKeepDropSeeds seeds = SortedSeeds({{{1}, 5, 7}, {{2}, 5, 13}, {{3}, 20, 10}});
  std::vector<TEnvelopeEntry> envelope;
  std::vector<const TKeepDropSeed*> nearest;
  BuildEnvelope(seeds.byRow, true, 10, envelope);
  LookUpEnvelope(envelope, -3, 30, nearest);
  for (int32_t v = -3; v < 30; ++v) {
    // Rows up to 12 are nearer row 5 (distance² (v-5)² + 9) than row 20.
    const uint16_t expected = (v - 5) * (v - 5) + 9 < (v - 20) * (v - 20) ? 2 : 3;
    EXPECT_EQ(nearest[size_t(v + 3)]->colour[0], expected) << "row " << v;
  }
  BuildEnvelope({}, true, 10, envelope);
  LookUpEnvelope(envelope, 0, 4, nearest);
  EXPECT_EQ(nearest, (std::vector<const TKeepDropSeed*>(4, nullptr)));
}

// The sweeps are no exact distance transform: a few cells keep a seed
// farther than the nearest, and the opacities depend on exactly those
// values, so they must equal the transcription of the steps, not the truth.
TEST(LocalColour, InteriorFollowsTheTwoSweepsAndNotAnExactTransform) {
  std::mt19937 random(11);
  int32_t fartherThanNearest = 0;
  for (int32_t trial = 0; trial < 60; ++trial) {
    const XRect g{-4, 3, -4 + 5 + trial % 41, 3 + 5 + trial % 37};
    const VRect range{g.top - 10, g.left - 10, g.bottom + 10, g.right + 10};
    const TKeepDropSeeds seeds = SortedSeeds(RandomSeeds(random, 2 + trial % 40, range));
    const std::unique_ptr<TNearestSeedGrid> grid = ComputeNearestSeeds(seeds, g);
    const auto reference = ReferenceGrid(seeds, g);
    for (int32_t v = g.top; v < g.bottom; ++v)
      for (int32_t h = g.left; h < g.right; ++h) {
        const TNearestSeedCell& c = grid->At(v, h);
        const TRefCell& r = reference[size_t(v - g.top)][size_t(h - g.left)];
        ASSERT_EQ(c.d2, r.d2) << Where(trial, v, h);
        ASSERT_EQ(c.dv, r.dv) << Where(trial, v, h);
        ASSERT_EQ(c.dh, r.dh) << Where(trial, v, h);
        ASSERT_EQ(c.colour[0], r.id) << Where(trial, v, h);
        const int64_t truth = Distance2(*BruteNearest(seeds.byRow, v, h), v, h);
        ASSERT_GE(c.d2, truth) << Where(trial, v, h);
        if (c.d2 > truth) ++fartherThanNearest;
      }
  }
  EXPECT_GT(fartherThanNearest, 0);
}

TEST(LocalColour, SquaredDistancesAndEnvelopesHoldBeyondThirtyTwoBits) {
  // From the grid, seed 1 lies about 70,711 pixels away and seed 2 one pixel
  // nearer on each axis: their squared distances (about 5e9) and the
  // envelope's terms overflow 32 bits.
  const TKeepDropSeeds seeds = SortedSeeds({{{1}, 0, 0}, {{2}, 1, 99999}});
  const XRect g{50000, 50000, 50004, 50005};
  const std::unique_ptr<TNearestSeedGrid> grid = ComputeNearestSeeds(seeds, g);
  for (int32_t v = g.top; v < g.bottom; ++v)
    for (int32_t h = g.left; h < g.right; ++h) {
      const TKeepDropSeed& expected = *BruteNearest(seeds.byRow, v, h);
      EXPECT_EQ(grid->At(v, h).colour[0], expected.colour[0]) << v << ", " << h;
      EXPECT_EQ(grid->At(v, h).d2, Distance2(expected, v, h)) << v << ", " << h;
    }
  EXPECT_GT(grid->At(g.top, g.left).d2, int64_t(INT32_MAX));
}

// Each case gives the d2 of the positions and the radius the schedule must
// reach at each: the first position takes its target radius (largest r <= 64
// with 4r² <= d2), later ones move one step a cell toward theirs. Outputs are
// (window sum + r) / (2r + 1), checked for both depths and both directions.
TEST(LocalColour, BoxAveragesFollowTheRadiusScheduleAndRoundTheWindowMean) {
  struct Case {
    const char* what;
    std::vector<int64_t> d2;
    std::vector<int32_t> radius;
  };
  std::vector<Case> cases = {
      {"two pixels from the seed: a 3-cell window", {4, 4, 4}, {1, 1, 1}},
      {"just short of two pixels", {3, 15, 16}, {0, 1, 2}},
      {"at 16384 the cap", {16384}, {64}},
      {"just below 16384", {16383}, {63}},
      {"no seed found counts as far", {kNoSeed}, {64}},
  };
  Case falling{"d2 falls from 400 to 0: one step a cell", {400}, {10}};
  for (int32_t r = 9; r >= 0; --r) {
    falling.d2.push_back(0);
    falling.radius.push_back(r);
  }
  falling.d2.push_back(0);
  falling.radius.push_back(0);
  cases.push_back(falling);
  Case rising{"rising to the cap and staying there", {0}, {0}};
  for (int32_t i = 1; i < 70; ++i) {
    rising.d2.push_back(int64_t(1) << 40);
    rising.radius.push_back(i < 64 ? i : 64);
  }
  cases.push_back(rising);

  for (bool deep : {false, true})
    for (bool columns : {false, true})
      for (const Case& c : cases) {
        const int32_t n = int32_t(c.d2.size()), margin = 66;
        const intptr_t step = columns ? 5 : 1;  // cells of one grid column lie a row apart
        std::vector<TNearestSeedCell> cells(size_t((n + 2 * margin) * step),
                                            TNearestSeedCell{0, 0, 0, {0, 0, 0, 0}});
        auto value = [&](int32_t k, int32_t ch) {
          const int32_t x = (k + margin) * 37 + ch * 101;
          return deep ? uint16_t(32768 - (x * 977) % 20000) : uint16_t(x % 256);
        };
        for (int32_t k = -margin; k < n + margin; ++k)
          for (int32_t ch = 0; ch < 4; ++ch) cells[size_t((k + margin) * step)].colour[ch] = value(k, ch);
        for (int32_t i = 0; i < n; ++i) cells[size_t((i + margin) * step)].d2 = c.d2[size_t(i)];
        TNearestSeedCell* first = &cells[size_t(margin * step)];

        std::vector<uint16_t> got(size_t(n) * 3);
        if (columns) {
          std::vector<uint8_t> out8(size_t(n) * 7);
          std::vector<uint16_t> out16(size_t(n) * 7);
          // Three channels of a map whose rows are 7 samples apart.
          if (deep) BoxAverageColumns<uint16_t>(first, n, step, out16.data(), 7, 3);
          else BoxAverageColumns<uint8_t>(first, n, step, out8.data(), 7, 3);
          for (int32_t i = 0; i < n; ++i)
            for (int32_t ch = 0; ch < 3; ++ch)
              got[size_t(i * 3 + ch)] = deep ? out16[size_t(i * 7 + ch)] : out8[size_t(i * 7 + ch)];
        } else {
          if (deep) BoxAverageRows<uint16_t>(first, n, 3);
          else BoxAverageRows<uint8_t>(first, n, 3);
          for (int32_t i = 0; i < n; ++i)
            for (int32_t ch = 0; ch < 3; ++ch) got[size_t(i * 3 + ch)] = first[i].colour[ch];
          EXPECT_EQ(first[0].colour[3], value(0, 3)) << c.what << ": a fourth channel stays";
        }
        for (int32_t i = 0; i < n; ++i) {
          const int32_t r = c.radius[size_t(i)];
          for (int32_t ch = 0; ch < 3; ++ch) {
            int64_t sum = 0;
            for (int32_t k = i - r; k <= i + r; ++k) sum += value(k, ch);
            EXPECT_EQ(got[size_t(i * 3 + ch)], (sum + r) / (2 * r + 1))
                << c.what << (deep ? ", 16-bit" : ", 8-bit") << (columns ? ", columns" : ", rows")
                << ", position " << i << ", channel " << ch;
          }
        }
      }
}

// The means at every radius, for one to four channels, over random samples
// and over windows of the largest and next-largest sample (the greatest sums
// a window can hold), against the plain rounded division.
TEST(LocalColour, BoxAverageMeansEqualTheRoundedDivisionAtEveryRadiusAndChannelCount) {
  std::mt19937 random(29);
  for (bool deep : {false, true})
    for (int32_t channels : {1, 2, 3, 4})
      for (int32_t fill : {0, 1, 2}) {
        const int32_t full = deep ? 32768 : 255;
        const int32_t n = 400, margin = 66;
        std::vector<TNearestSeedCell> cells(size_t(n + 2 * margin), TNearestSeedCell{0, 0, 0, {0, 0, 0, 0}});
        for (TNearestSeedCell& c : cells)
          for (uint16_t& s : c.colour)
            s = uint16_t(fill == 0 ? random() % uint32_t(full + 1) : fill == 1 ? full : full - int32_t(random() % 2));
        // The radius climbs to the cap and falls back to 0 twice, through every radius.
        std::vector<int32_t> radius(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
          const int32_t phase = i % 200;
          radius[size_t(i)] = phase <= 64 ? phase : phase <= 130 ? std::max(0, 129 - phase) : 0;
        }
        TNearestSeedCell* first = &cells[size_t(margin)];
        for (int32_t i = 0; i < n; ++i) first[i].d2 = 4 * int64_t(radius[size_t(i)]) * radius[size_t(i)];
        std::vector<TNearestSeedCell> original = cells;
        std::vector<uint16_t> columns(size_t(n) * 4);
        if (deep) BoxAverageColumns<uint16_t>(first, n, 1, columns.data(), 4, channels);
        else {
          std::vector<uint8_t> narrow(columns.size());
          BoxAverageColumns<uint8_t>(first, n, 1, narrow.data(), 4, channels);
          std::copy(narrow.begin(), narrow.end(), columns.begin());
        }
        if (deep) BoxAverageRows<uint16_t>(first, n, channels);
        else BoxAverageRows<uint8_t>(first, n, channels);
        for (int32_t i = 0; i < n; ++i) {
          const int32_t r = radius[size_t(i)];
          for (int32_t ch = 0; ch < channels; ++ch) {
            int64_t sum = 0;
            for (int32_t k = i - r; k <= i + r; ++k) sum += original[size_t(margin + k)].colour[ch];
            const int64_t mean = (sum + r) / (2 * r + 1);
            ASSERT_EQ(first[i].colour[ch], mean) << "rows, deep " << deep << ", channels " << channels
                                                 << ", fill " << fill << ", position " << i;
            ASSERT_EQ(columns[size_t(i * 4 + ch)], mean) << "columns, deep " << deep << ", channels "
                                                         << channels << ", fill " << fill << ", position " << i;
          }
          for (int32_t ch = channels; ch < 4; ++ch)
            ASSERT_EQ(first[i].colour[ch], original[size_t(margin + i)].colour[ch]) << "an unused channel stays";
        }
      }
}

TEST(LocalColour, OneSeedColoursTheWholeMapInBothDepths) {
  for (int32_t depth : {8, 16}) {
    TAreaHost b(40, 70, depth);
    TKeepDropArea area(FilterRect);
    PaintRect(area, {20, 30, 21, 31}, true);
    ASSERT_EQ(area.SeedsByRow().size(), 1u);
    const VRect request{16, 32, 32, 64};  // one whole 16 x 32 tile
    auto check = [&](const auto& map) {
      ASSERT_TRUE(map);
      EXPECT_EQ(map->Bounds(), request);
      bool uniform = true;
      for (int32_t i = 0; i < 16 * 32; ++i)
        for (int32_t c = 0; c < 3; ++c)
          uniform = uniform && map->Data()[i * 3 + c] == DocumentColour(c, 20, 30, depth);
      EXPECT_TRUE(uniform) << depth;
    };
    if (depth == 8) {
      check(MakeLocalColourMap(request, area));
      EXPECT_FALSE(MakeSLocalColourMap(request, area));
    } else {
      check(MakeSLocalColourMap(request, area));
    }
  }
}

TEST(LocalColour, MapsComeFromTheirTilesMapAndNeedSeedsAndARectangle) {
  TAreaHost b;
  TKeepDropArea area(FilterRect);
  EXPECT_FALSE(MakeLocalColourMap({0, 0, 4, 4}, area));  // no seeds
  PaintRect(area, {5, 5, 30, 12}, true);
  PaintRect(area, {10, 40, 14, 60}, true);
  EXPECT_FALSE(MakeLocalColourMap({3, 3, 3, 9}, area));  // empty
  EXPECT_TRUE(area.MapCache8().empty());

  const VRect tile{16, 32, 32, 64};
  const std::unique_ptr<TRasterBuffer> whole = MakeTileColourMap(area.Seeds(), tile, 3);
  const VRect part{20, 40, 27, 51};
  const std::unique_ptr<TRasterBuffer> map = MakeLocalColourMap(part, area);
  ASSERT_TRUE(map);
  for (int32_t v = part.top; v < part.bottom; ++v)
    for (int32_t h = part.left; h < part.right; ++h)
      for (int32_t c = 0; c < 3; ++c)
        ASSERT_EQ(map->Data()[((v - 20) * 11 + (h - 40)) * 3 + c],
                  whole->Data()[((v - 16) * 32 + (h - 32)) * 3 + c])
            << v << ", " << h;
  // A request across tiles cannot be served from one tile's map.
  EXPECT_THROW(MakeLocalColourMap({14, 30, 18, 34}, area), std::invalid_argument);
}

TEST(LocalColour, CachesComputeATileOnceKeepEightAndEmptyOnEveryWrite) {
  TAreaHost b(40, 70, 16);  // 3 x 3 tiles of 16 x 32
  TKeepDropArea area(FilterRect);
  PaintRect(area, {18, 33, 20, 40}, true);
  auto& cache = area.MapCache8();

  ASSERT_TRUE(MakeLocalColourMap({0, 0, 4, 4}, area));
  ASSERT_EQ(cache.size(), 1u);
  const TRasterBuffer* first = cache.front().get();
  ASSERT_TRUE(MakeLocalColourMap({9, 20, 16, 32}, area));  // the same tile
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.front().get(), first);

  std::vector<VRect> tiles;
  for (int32_t v = 0; v < 48; v += 16)
    for (int32_t h = 0; h < 96; h += 32) tiles.push_back({v, h, v + 16, h + 32});
  for (size_t i = 1; i < tiles.size(); ++i) ASSERT_TRUE(MakeLocalColourMap(tiles[i], area));
  ASSERT_EQ(cache.size(), kMapCacheSize);  // the ninth tile dropped the first
  for (const auto& m : cache) EXPECT_NE(m->Bounds(), tiles[0]);
  EXPECT_EQ(cache.front()->Bounds(), tiles.back());
  EXPECT_EQ(cache.back()->Bounds(), tiles[1]);
  // A hit leaves the order as it was.
  const TRasterBuffer* newest = cache.front().get();
  ASSERT_TRUE(MakeLocalColourMap(tiles[2], area));
  EXPECT_EQ(cache.front().get(), newest);

  ASSERT_TRUE(MakeSLocalColourMap(tiles[4], area));
  EXPECT_EQ(area.MapCache16().size(), 1u);
  // A write far from every seed and every cached tile still empties both.
  PaintRect(area, {39, 69, 40, 70}, false);
  EXPECT_TRUE(cache.empty());
  EXPECT_TRUE(area.MapCache16().empty());
}

namespace {

// The tile map as the grid of cells gives it: every row of the grown grid
// averaged over the tile's columns, then every tile column into the map.
template <class Buffer>
std::unique_ptr<Buffer> CellGridMap(const TKeepDropSeeds& seeds, const XRect& t, int32_t channels) {
  using Sample = typename Buffer::Sample;
  const int32_t m = kLocalColourMargin;
  const XRect g{t.top - m, t.left - m, t.bottom + m, t.right + m};
  std::unique_ptr<TNearestSeedGrid> grid = ComputeNearestSeeds(seeds, g);
  for (int32_t v = g.top; v < g.bottom; ++v) BoxAverageRows<Sample>(&grid->At(v, t.left), t.Width(), channels);
  auto map = std::make_unique<Buffer>(t, channels);
  const VPixelLock& lock = map->Lock();
  for (int32_t h = t.left; h < t.right; ++h)
    BoxAverageColumns<Sample>(&grid->At(t.top, h), t.Height(), g.Width(),
                              map->Data() + intptr_t(h - t.left) * lock.columnStep, lock.rowStep, channels);
  return map;
}

template <class Buffer>
void ExpectSameMap(const Buffer& fast, const Buffer& cells, int32_t channels, const std::string& what) {
  ASSERT_EQ(fast.Bounds(), cells.Bounds()) << what;
  const XRect b = fast.Bounds();
  const VPixelLock& f = fast.Lock();
  const VPixelLock& c = cells.Lock();
  for (int32_t v = 0; v < b.Height(); ++v)
    for (int32_t h = 0; h < b.Width(); ++h)
      for (int32_t k = 0; k < channels; ++k)
        ASSERT_EQ(fast.Data()[v * f.rowStep + h * f.columnStep + k], cells.Data()[v * c.rowStep + h * c.columnStep + k])
            << what << " at (" << v << ", " << h << ") channel " << k;
}

}  // namespace

// The planar grids, reused from tile to tile and size to size, give every
// map exactly as the grid of cells does: seeds inside, around and far from
// the tile, crowded so that equal distances are common, none at all, every
// channel count and both depths, colours of any size. Far seeds take the
// distances past 32 bits.
TEST(LocalColour, TileMapsFromReusedPlanarGridsEqualTheCellGridForm) {
  struct Spread {
    int32_t reach;  // seeds within this of the tile
    int32_t most;   // at most this many seeds
  };
  const Spread spreads[] = {{90, 160}, {400, 160}, {8, 400}, {30000, 40}, {60000, 12}};
  // Colours of 8-bit documents, of 16-bit ones, and of either below 256.
  const uint32_t colourRanges[] = {256, 32769, 40};
  std::mt19937 random(23);
  TLocalColourScratch scratch;
  for (int32_t trial = 0; trial < 150; ++trial) {
    const Spread& spread = spreads[size_t(trial) % std::size(spreads)];
    const int32_t height = 1 + int32_t(random() % 70), width = 1 + int32_t(random() % 90);
    const XRect t{int32_t(random() % 300) - 100, int32_t(random() % 300) - 100, 0, 0};
    const XRect tile{t.top, t.left, t.top + height, t.left + width};
    const int32_t r = spread.reach;
    const VRect range{tile.top - r, tile.left - r, tile.bottom + r, tile.right + r};
    const int32_t count = trial % 11 == 0 ? 0 : 1 + int32_t(random() % uint32_t(spread.most));
    std::vector<TKeepDropSeed> raw = RandomSeeds(random, count, range);
    for (TKeepDropSeed& s : raw)
      for (uint16_t& c : s.colour) c = uint16_t(random() % colourRanges[size_t(trial / 2) % 3]);
    const TKeepDropSeeds seeds = SortedSeeds(raw);
    const int32_t channels = 1 + trial % 4;
    const std::string what = "trial " + std::to_string(trial);
    if (trial % 2) {
      ExpectSameMap(*MakeTileColourMap(seeds, tile, channels, scratch),
                    *CellGridMap<TRasterBuffer>(seeds, tile, channels), channels, what);
    } else {
      ExpectSameMap(*MakeSTileColourMap(seeds, tile, channels, scratch),
                    *CellGridMap<TSRasterBuffer>(seeds, tile, channels), channels, what);
    }
  }
}
