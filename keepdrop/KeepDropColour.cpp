/*
 * Keeps an entry's pixel statistics as exact sums and a count, and derives the mean from them
 * again after each addition, so truncation does not build up: 10, 11 and 12 give 33 / 3 = 11,
 * where going on from the truncated mean of the first two would give 10.
 */
#include "keepdrop/KeepDropColour.h"

#include <algorithm>

namespace {
// The mean is the sum divided by the count, truncated.
uint16_t MeanOf(uint64_t sum, uint32_t count) { return uint16_t(sum / count); }
}  // namespace

void TKeepDropColour::AddPixel(const uint16_t value[kChannels]) {
  if (count == 0) {
    count = 1;
    for (int c = 0; c < kChannels; ++c) {
      sums[c] = value[c];
      mean[c] = value[c];
      // The range is half-open: a first value of 200 gives {200, 201}.
      ranges[c] = {value[c], value[c] + 1};
    }
    return;
  }
  ++count;
  for (int c = 0; c < kChannels; ++c) {
    sums[c] += value[c];
    mean[c] = MeanOf(sums[c], count);
    if (value[c] < ranges[c].min)
      ranges[c].min = value[c];
    else if (value[c] >= ranges[c].max)
      ranges[c].max = value[c] + 1;
  }
}

void TKeepDropColour::Merge(const TKeepDropColour& other) {
  if (other.count == 0) return;
  if (count == 0) {
    *this = other;
    return;
  }
  // A merge with itself must not insert a vector's own range into it.
  const std::vector<TKeepDropPoint> added = &other == this ? points : std::vector<TKeepDropPoint>();
  const std::vector<TKeepDropPoint>& from = &other == this ? added : other.points;
  points.insert(points.end(), from.begin(), from.end());
  count += other.count;
  for (int c = 0; c < kChannels; ++c) {
    // In a merge with itself count and sums both double, so the mean stays as it was.
    sums[c] += other.sums[c];
    mean[c] = MeanOf(sums[c], count);
    ranges[c].min = std::min(ranges[c].min, other.ranges[c].min);
    ranges[c].max = std::max(ranges[c].max, other.ranges[c].max);
  }
}
