/*
 * Converts between slider values and pixel columns, and fills the two ramps from such columns. The
 * span is right - 1 - left, so the maximum lands on the last pixel inside the track. Half the
 * divisor is added to round results that are not negative to the nearest, while the percentages
 * simply truncate.
 */
#include "core/framework/SliderScale.h"

#include <algorithm>

int32_t SliderPosition(int32_t v, int32_t minimum, int32_t maximum, TTrackSpan track) {
  const int64_t range = int64_t(maximum) - minimum;
  const int64_t span = int64_t(track.right) - 1 - track.left;
  if (range <= 0 || span <= 0) return track.left;
  return int32_t(track.left + ((int64_t(v) - minimum) * span + range / 2) / range);
}

std::optional<int32_t> SliderValueAt(int32_t x, int32_t minimum, int32_t maximum, TTrackSpan r) {
  const int64_t span = int64_t(r.right) - 1 - r.left;
  if (span <= 0) return std::nullopt;
  const int64_t range = int64_t(maximum) - minimum;
  // On 0..255 over a track 0..101, x = 50 gives (12750 + 50) / 100 = 128, which SliderPosition
  // puts back at 50.
  const int64_t v = minimum + (range * (int64_t(x) - r.left) + span / 2) / span;
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

std::optional<int32_t> PairValueAt(int32_t x, TTrackSpan r) {
  const int64_t span = int64_t(r.right) - 1 - r.left;
  if (span <= 0) return std::nullopt;
  const int64_t v = ((int64_t(x) - r.left) * 255 + span / 2) / span;
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

std::optional<int32_t> PercentOfRange(int32_t v, int32_t minimum, int32_t maximum) {
  const int64_t range = int64_t(maximum) - minimum;
  if (range <= 0) return std::nullopt;
  return int32_t((int64_t(v) - minimum) * 100 / range);
}

// 254 gives 99; 100 needs the full 255.
int32_t OpacityPercent(int32_t v) { return int32_t(int64_t(v) * 100 / 255); }

std::vector<uint8_t> BrushRampRow(int32_t width, int32_t low, int32_t high, int32_t minimum,
                                  int32_t maximum) {
  if (high < low || width <= 0) return {};
  std::vector<uint8_t> row(size_t(width), 0);
  // Columns relative to the track's left edge.
  const int32_t a = SliderPosition(low, minimum, maximum, {0, width});
  const int32_t b = SliderPosition(high, minimum, maximum, {0, width});
  // Equal columns never reach the middle branch, so b - a is not zero there. With a = 2 and b = 6,
  // columns 2 to 5 hold 0, 64, 128, 191.
  for (int32_t x = 0; x < width; ++x) {
    if (x < a) row[size_t(x)] = 0;
    else if (x < b) row[size_t(x)] = uint8_t(((b - a) / 2 + 255 * (x - a)) / (b - a));
    else row[size_t(x)] = 255;
  }
  return row;
}

std::vector<uint8_t> ThresholdRampRow(int32_t width, int32_t t1, int32_t t2) {
  if (width <= 0) return {};
  std::vector<uint8_t> row(size_t(width), 0);
  const int32_t a = ((width - 1) * t1 + 127) / 255;
  const int32_t b = ((width - 1) * t2 + 127) / 255;
  const int32_t d = a - b;  // negative: the mask falls from a to b
  // The middle branch needs b above a, so d is not zero there; a = 100 and b = 104 give 255, 191,
  // 128, 64. Otherwise the row steps from 255 to 0 at a.
  for (int32_t x = 0; x < width; ++x) {
    if (x < a) row[size_t(x)] = 255;
    else if (x < b) row[size_t(x)] = uint8_t(std::clamp((255 * d + d / 2 + 255 * (x - a)) / d, 0, 255));
    else row[size_t(x)] = 0;
  }
  return row;
}
