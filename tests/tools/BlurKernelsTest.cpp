// The blur kernels: the rows against the rule they come from, the level
// table, both blurs against a plain transcription on random images with odd
// tiles, uniform areas, a strip that fails to allocate, Esc, and row indexes
// kept inside the table for any radius.
#include "base/Exceptions.h"
#include "core/framework/Progress.h"
#include "core/host/PlugIn.h"
#include "core/image/ImageAllocator.h"
#include "tests/support/EscProgress.h"
#include "tests/tools/MagicHost.h"
#include "tools/BlurKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

using magictest::TMagicHost;

double Phi(double x) { return 0.5 * (1 + std::erf(x / std::sqrt(2.0))); }
// The share of 256 that a Gaussian of width row / 10 gives to the pixel k steps away, taken over
// that pixel's full width. Row 10, k = 1: 256 * (Phi(1.5) - Phi(0.5)) is about 61.9, and the
// listed tap is 62. Row 0 must not come here, as its width is zero.
double IdealTap(int32_t row, int32_t k) {
  const double s = row / 10.0;
  return 256 * (Phi((k + 0.5) / s) - Phi((k - 0.5) / s));
}

// The rule, by trying every allowed choice.
TBlurKernel RowByRule(int32_t row) {
  TBlurKernel best{256};
  // Rows 0 and 1 are the identity by definition; leaving here also keeps the zero width of row 0
  // out of the division.
  if (row <= 1) return best;
  // The choices for taps 1 to 11: zero where the ideal rounds to zero, otherwise its floor and
  // ceiling. In row 10, tap 2 is ideally about 15.5 and may be 15 or 16, while tap 4 is about 0.06
  // and can only be 0.
  std::vector<std::vector<int32_t>> options(11);
  for (int32_t k = 1; k <= 11; ++k) {
    const double ideal = IdealTap(row, k);
    if (std::lround(ideal) == 0)
      options[size_t(k - 1)] = {0};
    else if (std::floor(ideal) == std::ceil(ideal))
      options[size_t(k - 1)] = {int32_t(ideal)};
    else
      options[size_t(k - 1)] = {int32_t(std::floor(ideal)), int32_t(std::ceil(ideal))};
  }
  double bestError = std::numeric_limits<double>::infinity();
  // One index per tap into its choices. With at most two choices each, the search tries no more
  // than 2048 combinations.
  std::vector<size_t> pick(11, 0);
  for (;;) {
    TBlurKernel taps{};
    int32_t sides = 0;
    bool ok = true;
    for (int32_t k = 1; k <= 11; ++k) {
      taps[size_t(k)] = uint16_t(options[size_t(k - 1)][pick[size_t(k - 1)]]);
      sides += taps[size_t(k)];
      // Taps may not rise on the way outward.
      if (k > 1 && taps[size_t(k)] > taps[size_t(k - 1)]) ok = false;
    }
    // The centre takes what the sides leave of 256, so the sum is exact by construction. It stays
    // signed until it has passed the test below: sides adding up to more than 128 make it
    // negative, and the cast to uint16_t would hide that.
    const int32_t centre = 256 - 2 * sides;
    if (ok && centre >= taps[1]) {
      taps[0] = uint16_t(centre);
      double error = (centre - IdealTap(row, 0)) * (centre - IdealTap(row, 0));
      for (int32_t k = 1; k <= 11; ++k) error += (taps[size_t(k)] - IdealTap(row, k)) * (taps[size_t(k)] - IdealTap(row, k));
      // The small margin keeps the first of several equally good choices, so that rounding noise
      // in the error cannot decide between them.
      if (error < bestError - 1e-12) {
        bestError = error;
        best = taps;
      }
    }
    // Counts pick up like an odometer: an index that runs past its choices goes back to 0 and
    // carries into the next one. When the carry leaves the last tap, all combinations have been
    // tried.
    size_t i = 0;
    while (i < 11 && ++pick[i] == options[i].size()) pick[i++] = 0;
    if (i == 11) break;
  }
  return best;
}

TEST(BlurKernelRows, TheListedRowsTheRuleAndTheBounds) {
  // The centre comes first, then the taps of one side, which count twice: row 3 is 232 + 2 * 12 =
  // 256. Taps left out here are zero.
  const std::vector<std::pair<int32_t, std::vector<uint16_t>>> listed = {
      {0, {256}},
      {1, {256}},
      {2, {252, 2}},
      {3, {232, 12}},
      {4, {202, 27}},
      {5, {174, 41}},
      {10, {98, 62, 15, 2}},
      {20, {50, 45, 31, 17, 7, 2, 1}},
      {30, {34, 32, 27, 21, 14, 9, 5, 2, 1}},
      {40, {26, 25, 23, 19, 15, 12, 8, 6, 3, 2, 1, 1, 0}},
  };
  for (const auto& [row, taps] : listed) {
    TBlurKernel expected{};
    for (size_t k = 0; k < taps.size(); ++k) expected[k] = taps[k];
    EXPECT_EQ(BlurKernelRows[row], expected) << "row " << row;
    EXPECT_EQ(RowByRule(row), expected) << "the rule at row " << row;
  }
  for (int32_t row = 0; row < kBlurKernelRowCount; ++row) {
    const TBlurKernel& taps = BlurKernelRows[row];
    EXPECT_EQ(taps, RowByRule(row)) << "row " << row;
    int32_t sum = taps[0];
    for (int32_t k = 1; k < kBlurKernelTaps; ++k) {
      sum += 2 * taps[size_t(k)];
      EXPECT_LE(taps[size_t(k)], taps[size_t(k - 1)]) << "row " << row << " tap " << k;
      // Floor or ceiling alone would allow an error of almost 1; the chosen rows stay within 0.73.
      // The rows up to 1 are skipped because IdealTap cannot divide by the width of row 0.
      if (row > 1) EXPECT_LE(std::fabs(taps[size_t(k)] - IdealTap(row, k)), 0.73) << "row " << row << " tap " << k;
    }
    // The blur shifts its sum right by 8, so only a total of exactly 256 leaves a flat area at its
    // value.
    EXPECT_EQ(sum, 256) << "row " << row;
    // RowByRule fills taps 1 to 11 only, which leaves a zero at the end of each row.
    EXPECT_EQ(taps[12], 0) << "row " << row;
  }
}

// Searches from the top, so the highest of several equal rows is returned: the identity comes out
// as 1, not 0. Callers that compare rows therefore see no step between rows 0 and 1. A kernel that
// is not in the table gives -1.
int32_t RowOf(const TBlurKernel& kernel) {
  for (int32_t row = kBlurKernelRowCount - 1; row >= 0; --row)
    if (BlurKernelRows[row] == kernel) return row;
  return -1;
}

TEST(BuildBlurLevels, WhereTheRowsAdvance) {
  TBlurLevels table;
  BuildBlurLevels(table, 0.5);
  // At radius 0.5 level 255 reaches row 5, so a new row begins every 51 levels, and the level just
  // below each step still has the row before. Rows 0 and 1 hold the same taps, so the first change
  // in the kernels shows at level 102.
  const int32_t firsts[] = {51, 102, 153, 204, 255};
  for (int32_t row = 1; row <= 5; ++row) {
    EXPECT_EQ(table[size_t(firsts[row - 1])], BlurKernelRows[row]) << "level " << firsts[row - 1];
    EXPECT_EQ(table[size_t(firsts[row - 1] - 1)], BlurKernelRows[row - 1]) << "level " << firsts[row - 1] - 1;
  }
  BuildBlurLevels(table, 1.0);
  // The top level is expected one row below what BlurRowForRadius gives for the same radius: row 9
  // here, against row 10 for 1.0 in the list of the next test.
  EXPECT_EQ(RowOf(table[255]), 9);
  BuildBlurLevels(table, 2.0);
  EXPECT_EQ(RowOf(table[255]), 19);
  BuildBlurLevels(table, 0.2);
  // Rows 0 and 1 are both the identity: nothing above it anywhere.
  for (int32_t level = 0; level < 256; ++level) EXPECT_EQ(table[size_t(level)], BlurKernelRows[0]) << level;
}

TEST(BuildBlurLevels, ARadiusBeyondTheTableStopsAtRow40) {
  TBlurLevels table;
  for (double radius : {4.2, 10.0, 1e9}) {
    BuildBlurLevels(table, radius);
    EXPECT_EQ(table[255], BlurKernelRows[40]) << radius;
    // Capping the row must not upset the order: a higher level never gets a weaker row than the
    // one before it.
    for (int32_t level = 1; level < 256; ++level) EXPECT_GE(RowOf(table[size_t(level)]), RowOf(table[size_t(level - 1)])) << radius;
  }
  BuildBlurLevels(table, -3.0);
  for (int32_t level = 0; level < 256; ++level) EXPECT_EQ(table[size_t(level)], BlurKernelRows[0]);
  // The row is ten times the radius with the fraction dropped, so 0.19 gives 1, and it is held
  // between 0 and 40. Infinities go to the nearer end and NaN to 0, since the result is used
  // directly as an index into the table.
  const std::vector<std::pair<double, int32_t>> rows = {
      {-0.5, 0}, {0.0, 0}, {0.19, 1}, {1.0, 10}, {4.0, 40}, {4.1, 40}, {55.0, 40},
      {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 40},
      {-std::numeric_limits<double>::infinity(), 0}};
  for (const auto& [radius, row] : rows) EXPECT_EQ(BlurRowForRadius(radius), row) << radius;
}

// --- the images --------------------------------------------------------------

template <class Depth>
uint32_t SampleOf(IOfflineImage& image, int32_t v, int32_t h) {
  // The lock can throw XUnmapped instead of handing out memory; the value then comes from the
  // exception, so callers compare both kinds of tile in the same way.
  try {
    TScopedPixelLock<Depth> lock(image, VRect{v, h, v + 1, h + 1}, false);
    return *static_cast<const typename Depth::Sample*>(lock.Lock().data);
  } catch (const XUnmapped& unmapped) {
    return uint32_t(unmapped.Value(0));
  }
}

// A plain reference image, stored row by row and addressed in image coordinates rather than from
// zero. With bounds (3, 2, 40, 31) the width is 29, and At(4, 5) is element 1 * 29 + 3 = 32. At
// does no range check.
struct TPlane {
  XRect bounds;
  std::vector<uint32_t> v;
  uint32_t& At(int32_t row, int32_t column) {
    return v[size_t(row - bounds.top) * size_t(bounds.Width()) + size_t(column - bounds.left)];
  }
  // Repeats the edge sample for places outside the bounds, however far away they are. The bounds
  // must not be empty.
  uint32_t Clamped(int32_t row, int32_t column) {
    row = row < bounds.top ? bounds.top : row >= bounds.bottom ? bounds.bottom - 1 : row;
    column = column < bounds.left ? bounds.left : column >= bounds.right ? bounds.right - 1 : column;
    return At(row, column);
  }
};

// Copies a plane into a buffer image of the given tile size. Locking one pixel at a time keeps the
// fill independent of where the tile borders fall.
template <class Depth>
std::unique_ptr<TBufferImageOf<Depth>> ImageOf(TPlane& plane, VPoint tile) {
  auto image = std::make_unique<TBufferImageOf<Depth>>(1, 1, plane.bounds, tile.v, tile.h);
  for (int32_t v = plane.bounds.top; v < plane.bounds.bottom; ++v)
    for (int32_t h = plane.bounds.left; h < plane.bounds.right; ++h) {
      TScopedPixelLock<Depth> lock(*image, VRect{v, h, v + 1, h + 1}, true);
      *static_cast<typename Depth::Sample*>(lock.Lock().data) = typename Depth::Sample(plane.At(v, h));
    }
  return image;
}

TPlane RandomPlane(const XRect& bounds, uint32_t maximum, std::mt19937& random) {
  // The generator is passed by reference, so successive planes differ while a fixed seed still
  // repeats the whole series. About a third of the samples are set to the maximum, which brings in
  // the top of the range often.
  TPlane plane{bounds, std::vector<uint32_t>(size_t(bounds.Width()) * size_t(bounds.Height()))};
  std::uniform_int_distribution<uint32_t> any(0, maximum);
  // Patches of one value among noise, so that both flat and busy areas show.
  for (uint32_t& s : plane.v) s = random() % 3 == 0 ? maximum : any(random);
  return plane;
}

// The sums as written, with the identity kept exact at 16 bits.
uint32_t Brute(bool deep, const TBlurKernel& c, uint32_t centre, const std::vector<std::pair<uint32_t, uint32_t>>& sides) {
  // At 8 bits all products are summed before the one rounding. Row 2 with centre 100 and
  // neighbours 200 and 100 gives 252 * 100 + 2 * 300 = 25800, and (25800 + 127) >> 8 is 101. The
  // loop ends at the first zero tap.
  if (!deep) {
    uint32_t acc = c[0] * centre;
    for (size_t k = 1; k < 13 && c[k]; ++k) acc += c[k] * (sides[k - 1].first + sides[k - 1].second);
    return (acc + 127) >> 8;
  }
  // Without this exit the identity would lose the low seven bits: 100 would become 256 * 100 / 128
  // = 200, then (200 + 127) >> 8 = 1, and come out as 128.
  if (c[1] == 0) return centre;
  uint32_t acc = c[0] * centre / 128;
  // Each pair's product is cut to a multiple of 1/128 on its own, before it is added. Dividing the
  // finished sum once instead would give other results in the low bits.
  for (size_t k = 1; k < 13 && c[k]; ++k) acc += c[k] * (sides[k - 1].first + sides[k - 1].second) / 128;
  return ((acc + 127) >> 8) * 128;
}

// Both passes over `area`: rows read from the source clamped to its bounds,
// columns from the first pass clamped to the area.
template <class KernelOf>
TPlane BruteBlur(bool deep, TPlane& source, const XRect& area, KernelOf kernelOf) {
  TPlane first{area, std::vector<uint32_t>(size_t(area.Width()) * size_t(area.Height()))};
  for (int32_t v = area.top; v < area.bottom; ++v)
    for (int32_t h = area.left; h < area.right; ++h) {
      std::vector<std::pair<uint32_t, uint32_t>> sides;
      for (int32_t k = 1; k <= 12; ++k) sides.push_back({source.Clamped(v, h - k), source.Clamped(v, h + k)});
      // The centre is read unclamped, so the area has to lie inside the source's bounds.
      first.At(v, h) = Brute(deep, kernelOf(v, h), source.At(v, h), sides);
    }
  // The copy only supplies bounds and size, as each sample is overwritten below. The second pass
  // reads from the first plane throughout, so a row already filtered never feeds the next.
  TPlane second = first;
  for (int32_t v = area.top; v < area.bottom; ++v)
    for (int32_t h = area.left; h < area.right; ++h) {
      std::vector<std::pair<uint32_t, uint32_t>> sides;
      for (int32_t k = 1; k <= 12; ++k) sides.push_back({first.Clamped(v - k, h), first.Clamped(v + k, h)});
      second.At(v, h) = Brute(deep, kernelOf(v, h), first.At(v, h), sides);
    }
  return second;
}

template <class Depth>
void ExpectImage(IOfflineImage& image, TPlane& expected, const std::string& what) {
  // A mismatch ends this helper before any sample is read, since the loop below would index places
  // the image does not have. The calling test goes on.
  ASSERT_EQ(XRect(image), expected.bounds) << what;
  int32_t wrong = 0;
  for (int32_t v = expected.bounds.top; v < expected.bounds.bottom; ++v)
    for (int32_t h = expected.bounds.left; h < expected.bounds.right; ++h) {
      const uint32_t got = SampleOf<Depth>(image, v, h);
      // Counts each wrong sample but prints only the first five, so a broken kernel does not flood
      // the log.
      if (got != expected.At(v, h) && ++wrong <= 5)
        ADD_FAILURE() << what << " at " << v << "," << h << ": " << got << " for " << expected.At(v, h);
    }
  EXPECT_EQ(wrong, 0) << what;
}

template <class Depth>
std::unique_ptr<TBufferImageOf<Depth>> WholeBlur(IOfflineImage& source, const VRect& area, double radius) {
  // The two depths return different image types, so the choice has to be made at compile time.
  if constexpr (Depth::k16Bit)
    return BlurArea16(source, area, radius);
  else
    return BlurArea8(source, area, radius);
}
template <class Depth>
std::unique_ptr<TBufferImageOf<Depth>> MaskBlur(IOfflineImage& source, IOfflineImage& mask, double radius) {
  if constexpr (Depth::k16Bit)
    return BlurImageByMask16(source, mask, radius);
  else
    return BlurImageByMask8(source, mask, radius);
}

template <class Depth>
void CheckWholeAgainstBrute() {
  TMagicHost b(Depth::k16Bit ? 16 : 8);
  const uint32_t maximum = Depth::k16Bit ? 32768 : 255;
  std::mt19937 random(Depth::k16Bit ? 16 : 8);
  struct TCase {
    XRect bounds, area;
    VPoint tile;
    double radius;
  };
  // The third case has an area inside its image: rows may read source samples beyond the area,
  // columns may not. The fifth is only 6 rows high, less than the 8 pixels that row 30 reaches to
  // each side. Radii 0.1 and -2.0 end in the identity, and 99.0 stops at row 40.
  const TCase cases[] = {
      {XRect(0, 0, 29, 37), XRect(0, 0, 29, 37), {7, 5}, 1.0},
      {XRect(3, 2, 40, 31), XRect(3, 2, 40, 31), {9, 13}, 4.0},
      {XRect(0, 0, 33, 41), XRect(5, 6, 25, 30), {11, 3}, 2.35},
      {XRect(0, 0, 17, 19), XRect(0, 0, 17, 19), {1, 1}, 0.3},
      {XRect(0, 0, 6, 50), XRect(0, 0, 6, 50), {5, 7}, 3.0},
      {XRect(0, 0, 20, 20), XRect(0, 0, 20, 20), {8, 8}, 0.1},
      {XRect(0, 0, 20, 23), XRect(0, 0, 20, 23), {6, 9}, -2.0},
      {XRect(0, 0, 20, 23), XRect(0, 0, 20, 23), {6, 9}, 99.0},
  };
  for (const TCase& c : cases) {
    TPlane plane = RandomPlane(c.bounds, maximum, random);
    auto source = ImageOf<Depth>(plane, c.tile);
    // The kernel is taken from the tables under test; the row tests above check those on their
    // own, so a failure here points to the passes.
    const TBlurKernel& kernel = BlurKernelRows[BlurRowForRadius(c.radius)];
    TPlane expected = BruteBlur(Depth::k16Bit, plane, c.area, [&](int32_t, int32_t) { return kernel; });
    auto result = WholeBlur<Depth>(*source, c.area, c.radius);
    EXPECT_EQ(result->TileSize(), c.tile);
    ExpectImage<Depth>(*result, expected, "radius " + std::to_string(c.radius));
  }
}

TEST(BlurImage, BothDepthsAgainstTheSumsAsWritten) {
  CheckWholeAgainstBrute<TDepthOps8>();
  CheckWholeAgainstBrute<TDepthOps16>();
}

// Every row over tiles and areas wide enough for whole vector blocks (and a
// part block after them), in both passes.
template <class Depth>
void CheckEveryRowInBlocks() {
  TMagicHost b(Depth::k16Bit ? 16 : 8);
  const uint32_t maximum = Depth::k16Bit ? 32768 : 255;
  std::mt19937 random(41);
  const struct {
    XRect bounds, area;
    VPoint tile;
  } cases[] = {
      {XRect(0, 0, 30, 107), XRect(0, 0, 30, 107), {64, 64}},
      {XRect(0, 0, 34, 120), XRect(3, 5, 31, 110), {32, 96}},
  };
  for (int32_t row = 0; row < kBlurKernelRowCount; ++row) {
    // Even rows use the whole image, odd rows an area set inside a larger one.
    const auto& c = cases[row % 2];
    TPlane plane = RandomPlane(c.bounds, maximum, random);
    auto source = ImageOf<Depth>(plane, c.tile);
    const TBlurKernel& kernel = BlurKernelRows[row];
    TPlane expected = BruteBlur(Depth::k16Bit, plane, c.area, [&](int32_t, int32_t) { return kernel; });
    // The extra 0.01 keeps the radius clear of the row border: row 3 gets about 0.31. At the
    // border itself, a product rounded slightly low would drop to the row below.
    auto result = WholeBlur<Depth>(*source, c.area, row / 10.0 + 0.01);
    ExpectImage<Depth>(*result, expected, "row " + std::to_string(row));
  }
}

TEST(BlurImage, EveryRowInVectorBlocksAgainstTheSumsAsWritten) {
  CheckEveryRowInBlocks<TDepthOps8>();
  CheckEveryRowInBlocks<TDepthOps16>();
}

template <class Depth>
void CheckByMaskAgainstBrute() {
  TMagicHost b(Depth::k16Bit ? 16 : 8);
  const uint32_t maximum = Depth::k16Bit ? 32768 : 255;
  std::mt19937 random(Depth::k16Bit ? 61 : 81);
  struct TCase {
    XRect source, mask;
    VPoint tile, maskTile;
    double radius;
  };
  // The mask's bounds are the area that is blurred, and they lie within the source. Source and
  // mask have different tile sizes, so their tile borders do not coincide.
  const TCase cases[] = {
      {XRect(0, 0, 31, 35), XRect(0, 0, 31, 35), {7, 5}, {5, 9}, 2.0},
      {XRect(0, 0, 40, 40), XRect(9, 4, 30, 27), {13, 11}, {3, 7}, 1.0},
      {XRect(0, 0, 25, 25), XRect(0, 10, 25, 25), {4, 4}, {7, 1}, 0.5},
      // Beyond the table: the top levels stop at row 40.
      {XRect(0, 0, 30, 30), XRect(2, 2, 28, 28), {7, 9}, {5, 5}, 12.0},
  };
  for (const TCase& c : cases) {
    TPlane plane = RandomPlane(c.source, maximum, random);
    TPlane maskPlane = RandomPlane(c.mask, maximum, random);
    auto source = ImageOf<Depth>(plane, c.tile);
    auto mask = ImageOf<Depth>(maskPlane, c.maskTile);
    TBlurLevels levels;
    BuildBlurLevels(levels, c.radius);
    TPlane expected = BruteBlur(Depth::k16Bit, plane, c.mask, [&](int32_t v, int32_t h) {
      const uint32_t m = maskPlane.At(v, h);
      // A 16-bit mask runs to 32768, and 32768 >> 7 is 256, one past the last level; the cap
      // brings it back to 255.
      return levels[Depth::k16Bit ? std::min<uint32_t>(m >> 7, 255) : m];
    });
    auto result = MaskBlur<Depth>(*source, *mask, c.radius);
    // The result takes its tiles from the source, not from the mask.
    EXPECT_EQ(result->TileSize(), c.tile);
    ExpectImage<Depth>(*result, expected, "by mask, radius " + std::to_string(c.radius));
  }
}

TEST(BlurImageByMask, BothDepthsAgainstTheSumsAsWritten) {
  CheckByMaskAgainstBrute<TDepthOps8>();
  CheckByMaskAgainstBrute<TDepthOps16>();
}

TEST(BlurImage, AUniformAreaKeepsItsValueUnderEveryRow) {
  TMagicHost b(8);
  TPlane plane{XRect(0, 0, 19, 23), std::vector<uint32_t>(19 * 23, 173)};
  auto source = ImageOf<TDepthOps8>(plane, {6, 5});
  for (int32_t row = 0; row <= 40; ++row) {
    // The half keeps each radius in the middle of its row: row 7 gets 0.75. As the taps add up to
    // 256, the value returns as (256 * 173 + 127) >> 8 = 173.
    auto result = BlurArea8(*source, plane.bounds, (row + 0.5) / 10);
    ExpectImage<TDepthOps8>(*result, plane, "row " + std::to_string(row));
  }
  // Fully opaque and transparent at both depths, mask-chosen rows too.
  TPlane full{XRect(0, 0, 15, 15), std::vector<uint32_t>(225, 32768)};
  // 32768 is a multiple of 128, so no product loses anything: the sum is 65536, and (65536 + 127)
  // >> 8 = 256 times 128 is 32768 again.
  auto deep = ImageOf<TDepthOps16>(full, {4, 4});
  auto result = BlurArea16(*deep, full.bounds, 4.0);
  ExpectImage<TDepthOps16>(*result, full, "16-bit full");
  auto byMask = BlurImageByMask16(*deep, *deep, 4.0);
  ExpectImage<TDepthOps16>(*byMask, full, "16-bit full by mask");
}

TEST(BlurImage, IdentityRowsKeepA16BitSampleExactly) {
  TMagicHost b(16);
  // None of 100, 32767 and 1 is a multiple of 128, so a pass through the 16-bit sums would change
  // them all.
  TPlane plane{XRect(0, 0, 9, 9), std::vector<uint32_t>(81, 100)};
  plane.At(4, 4) = 32767;
  plane.At(0, 0) = 1;
  auto source = ImageOf<TDepthOps16>(plane, {4, 4});
  auto whole = BlurArea16(*source, plane.bounds, 0.15);
  ExpectImage<TDepthOps16>(*whole, plane, "row 1");
  TPlane zeros{plane.bounds, std::vector<uint32_t>(81, 0)};
  // A zero mask picks level 0, which is the identity even though the radius of 2.0 allows much
  // stronger rows.
  auto mask = ImageOf<TDepthOps16>(zeros, {4, 4});
  auto byMask = BlurImageByMask16(*source, *mask, 2.0);
  ExpectImage<TDepthOps16>(*byMask, plane, "mask 0");
  // Amount 4 in a stroke: no level reaches row 2.
  TPlane full{plane.bounds, std::vector<uint32_t>(81, 32768)};
  auto fullMask = ImageOf<TDepthOps16>(full, {4, 4});
  auto gentle = BlurImageByMask16(*source, *fullMask, 0.2);
  ExpectImage<TDepthOps16>(*gentle, plane, "radius 0.2");
}

// Fails one allocation, or all from some point on.
class TFailingAllocator final : public IImageAllocator {
 public:
  explicit TFailingAllocator(IImageAllocator& inner) : fInner(inner) {}
  TImageBufferID Allocate(int32_t size) override {
    ++calls;
    // Calls are numbered from 1, so a failAt of 0 never matches. A single failure lets a retry
    // through, because the retry has the next number; failFrom refuses all later calls too.
    if (calls == failAt || (failFrom > 0 && calls >= failFrom)) throw std::bad_alloc();
    return fInner.Allocate(size);
  }
  void* Lock(TImageBufferID buffer) override { return fInner.Lock(buffer); }
  void Unlock(TImageBufferID buffer) noexcept override { fInner.Unlock(buffer); }
  void Free(TImageBufferID buffer) noexcept override { fInner.Free(buffer); }
  int32_t calls = 0, failAt = 0, failFrom = 0;

 private:
  IImageAllocator& fInner;
};

template <class Depth>
void CheckAllocationFailure() {
  const std::string depth = Depth::k16Bit ? "16-bit" : "8-bit";
  TMagicHost b(Depth::k16Bit ? 16 : 8);
  std::mt19937 random(5);
  TPlane plane = RandomPlane(XRect(0, 0, 40, 44), Depth::k16Bit ? 32768 : 255, random);
  TPlane maskPlane = RandomPlane(plane.bounds, Depth::k16Bit ? 32768 : 255, random);
  auto source = ImageOf<Depth>(plane, {16, 16});
  auto mask = ImageOf<Depth>(maskPlane, {16, 16});
  // The references are made with the normal allocator, before any failure is set up.
  const auto reference = WholeBlur<Depth>(*source, plane.bounds, 2.0);
  const auto referenceByMask = MaskBlur<Depth>(*source, *mask, 2.0);
  TPlane expected = plane, expectedByMask = plane;
  for (int32_t v = 0; v < 40; ++v)
    for (int32_t h = 0; h < 44; ++h) {
      expected.At(v, h) = SampleOf<Depth>(*reference, v, h);
      expectedByMask.At(v, h) = SampleOf<Depth>(*referenceByMask, v, h);
    }
  IImageAllocator& inner = ImageAllocator();
  for (int32_t failAt = 1; failAt <= 9; failAt += 2) {
    TFailingAllocator failing(inner);
    failing.failAt = failAt;
    SetImageAllocator(&failing);
    auto result = WholeBlur<Depth>(*source, plane.bounds, 2.0);
    // Restarts the numbering, so that failAt means the same call within the second blur as within
    // the first.
    failing.calls = 0;
    auto byMask = MaskBlur<Depth>(*source, *mask, 2.0);
    // The real allocator goes back before the results are read and freed, and before the failing
    // one leaves scope, which would leave the global setting pointing at a dead object.
    SetImageAllocator(&inner);
    ExpectImage<Depth>(*result, expected, depth + " failing at " + std::to_string(failAt));
    ExpectImage<Depth>(*byMask, expectedByMask, depth + " by mask failing at " + std::to_string(failAt));
  }
  // Nothing to be had at all: the failure comes out, nothing is left behind.
  TFailingAllocator none(inner);
  none.failFrom = 1;
  SetImageAllocator(&none);
  EXPECT_THROW(WholeBlur<Depth>(*source, plane.bounds, 2.0), std::bad_alloc) << depth;
  SetImageAllocator(&inner);
}

TEST(BlurImage, AStripThatFailsToAllocateGivesTheSameBytes) {
  CheckAllocationFailure<TDepthOps8>();
  CheckAllocationFailure<TDepthOps16>();
}

TEST(BlurImage, EscStopsBetweenStrips) {
  TMagicHost b(8);
  std::mt19937 random(9);
  TPlane plane = RandomPlane(XRect(0, 0, 40, 40), 255, random);
  auto source = ImageOf<TDepthOps8>(plane, {8, 8});
  TEscPressed user;
  // The setting is global, so the previous platform is kept and put back before the local one goes
  // out of scope.
  IProgressPlatform* previous = SetProgressPlatform(&user);
  EXPECT_THROW(BlurArea8(*source, plane.bounds, 1.0), XCancel);
  EXPECT_THROW(BlurImageByMask8(*source, *source, 1.0), XCancel);
  SetProgressPlatform(previous);
  // Two blurs were cancelled, so the count has to reach at least two.
  EXPECT_GE(user.destroyed, 2);
}

TEST(BlurImage, TheWholeImageFormKeepsToFilterRect) {
  TMagicHost b(8, 30, 40);
  std::mt19937 random(3);
  TPlane plane = RandomPlane(XRect(0, 0, 30, 40), 255, random);
  auto source = ImageOf<TDepthOps8>(plane, {16, 16});
  const VRect saved = FilterRect;
  // This form takes no area argument and reads the global FilterRect instead. The test therefore
  // sets it for the one call and restores it straight after, so that later tests find it
  // unchanged.
  FilterRect = VRect{4, 6, 20, 33};
  auto result = BlurImage8(*source, 1.0);
  FilterRect = saved;
  EXPECT_EQ(XRect(*result), XRect(4, 6, 20, 33));
}

}  // namespace
