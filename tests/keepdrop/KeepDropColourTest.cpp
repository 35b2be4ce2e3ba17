/*
 * Checks the running statistics of one colour entry as pixels are added and entries merged: count,
 * four channel sums, truncated means, half-open ranges and a list of points. Sampled builds an
 * entry, Of copies its state into a TStats, and ExpectStats compares that with hand-computed
 * values. Values up to 32768 and sums beyond 32 bits probe the arithmetic widths.
 */
#include "keepdrop/KeepDropColour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TStats {
  uint32_t count;
  std::vector<uint64_t> sums;
  std::vector<uint16_t> mean;
  std::vector<TKeepDropRange> ranges;
  std::vector<TKeepDropPoint> points;
};

TStats Of(const TKeepDropColour& c) {
  // Filled by position, as are the expected values in the tests, so the field order of TStats must
  // stay as it is.
  return {c.count, {c.sums, c.sums + 4}, {c.mean, c.mean + 4}, {c.ranges, c.ranges + 4}, c.points};
}

void ExpectStats(const TKeepDropColour& c, const TStats& want, const std::string& name) {
  TStats got = Of(c);
  EXPECT_EQ(got.count, want.count) << name;
  EXPECT_EQ(got.sums, want.sums) << name;
  EXPECT_EQ(got.mean, want.mean) << name;
  EXPECT_EQ(got.ranges, want.ranges) << name;
  EXPECT_EQ(got.points, want.points) << name;
}

TKeepDropColour Sampled(std::initializer_list<std::vector<uint16_t>> pixels,
                        std::vector<TKeepDropPoint> points = {}) {
  TKeepDropColour c;
  // Each pixel needs four values, since its bare data pointer is passed on. AddPixel leaves the
  // points alone, so they are set separately.
  for (const auto& p : pixels) c.AddPixel(p.data());
  c.points = std::move(points);
  return c;
}

TEST(KeepDropColour, AddPixelKeepsTruncatedMeansAndHalfOpenRanges) {
  TKeepDropColour c;
  EXPECT_FALSE(c.HasPixels());
  const uint16_t first[4] = {10, 20, 30, 0};
  c.AddPixel(first);
  EXPECT_TRUE(c.HasPixels());
  ExpectStats(c, {1, {10, 20, 30, 0}, {10, 20, 30, 0}, {{10, 11}, {20, 21}, {30, 31}, {0, 1}}, {}},
              "first pixel");
  const uint16_t second[4] = {11, 20, 30, 0};
  c.AddPixel(second);
  ExpectStats(c, {2, {21, 40, 60, 0}, {10, 20, 30, 0}, {{10, 12}, {20, 21}, {30, 31}, {0, 1}}, {}},
              "21 / 2 truncates to 10");
  const uint16_t lower[4] = {4, 25, 30, 0};
  c.AddPixel(lower);
  // 25 / 3 gives 8 and 65 / 3 gives 21. The first range keeps its end at 12, one past the highest
  // value 11, while its start drops to 4.
  ExpectStats(c, {3, {25, 65, 90, 0}, {8, 21, 30, 0}, {{4, 12}, {20, 26}, {30, 31}, {0, 1}}, {}},
              "a lower and a higher value widen the ranges");
}

TEST(KeepDropColour, MergeOfAndIntoAnEmptyEntryAndOfTwoSampledOnes) {
  const TKeepDropColour sampled = Sampled({{10, 20, 30, 0}, {14, 20, 30, 2}}, {{5, 6}, {7, 8}});
  const TStats sampledStats = Of(sampled);

  TKeepDropColour into = sampled;
  into.Merge(TKeepDropColour());
  ExpectStats(into, sampledStats, "merging an empty entry changes nothing");

  TKeepDropColour empty;
  empty.Merge(sampled);
  ExpectStats(empty, sampledStats, "an empty entry becomes a copy, points included");

  TKeepDropColour both = sampled;
  // Sums 24, 40, 60, 2 over two pixels become 27, 61, 100, 3 over three, so the means are 9, 20,
  // 33, 1.
  both.Merge(Sampled({{3, 21, 40, 1}}, {{1, 2}}));
  ExpectStats(both,
              {3, {27, 61, 100, 3}, {9, 20, 33, 1}, {{3, 15}, {20, 22}, {30, 41}, {0, 3}},
               {{5, 6}, {7, 8}, {1, 2}}},
              "sums add, means truncate, ranges join, points follow");

  // Source and target are the same object here, so the points must double even though the vector
  // being read is the one that grows.
  TKeepDropColour self = sampled;
  self.Merge(self);
  EXPECT_EQ(self.count, 4u);
  EXPECT_EQ(self.points, (std::vector<TKeepDropPoint>{{5, 6}, {7, 8}, {5, 6}, {7, 8}}));
}

TEST(KeepDropColour, SixteenBitValuesAt32768KeepTheirMeanWithoutOverflow) {
  TKeepDropColour c = Sampled({{32768, 0, 32768, 16384}, {32768, 0, 32768, 16385}});
  ExpectStats(c,
              {2, {65536, 0, 65536, 32769}, {32768, 0, 32768, 16384},
               {{32768, 32769}, {0, 1}, {32768, 32769}, {16384, 16386}}, {}},
              "two 16-bit pixels");
  // Counts whose sums pass 32 bits: 2^20 pixels of 32768 each side.
  TKeepDropColour big, other;
  for (TKeepDropColour* e : {&big, &other}) {
    *e = Sampled({{32768, 32768, 1, 0}});
    e->count = 1u << 20;
    // Count, sum and mean are set to agree without adding a million pixels. The cast widens before
    // the shift: 32768 shifted by 20 is 2^35.
    for (int ch = 0; ch < 4; ++ch) e->sums[ch] = uint64_t(e->mean[ch]) << 20;
  }
  big.Merge(other);
  EXPECT_EQ(big.count, 1u << 21);
  EXPECT_EQ(big.sums[0], uint64_t(32768) << 21);
  EXPECT_EQ(big.mean[0], 32768);
  EXPECT_EQ(big.mean[2], 1);
  const uint16_t more[4] = {32768, 0, 1, 0};
  big.AddPixel(more);
  EXPECT_EQ(big.mean[0], 32768);
  EXPECT_EQ(big.mean[1], 32767);  // 2^36 / (2^21 + 1) truncates just below 32768
}

}  // namespace
