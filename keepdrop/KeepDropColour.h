// One keep or drop colour: the statistics of the pixels sampled into it and
// the points where they were sampled. Its mean is the colour everywhere else
// in the system (operators, palettes, workspace records).
#pragma once

#include <cstdint>
#include <vector>

// Where one sample was taken: the centre of the sampled rectangle.
struct TKeepDropPoint {
  int32_t v, h;
  friend bool operator==(const TKeepDropPoint&, const TKeepDropPoint&) = default;
};

// One channel's smallest value and one more than its largest.
struct TKeepDropRange {
  int32_t min, max;
  friend bool operator==(const TKeepDropRange&, const TKeepDropRange&) = default;
};

// Values are samples of the document's depth (0..255 or 0..32768) in four
// channel slots; the slots a mode does not use hold 0. An empty entry (count
// 0) has no points, and its sums, means and ranges mean nothing until its
// first pixel sets all of them.
class TKeepDropColour {
 public:
  static constexpr int kChannels = 4;

  std::vector<TKeepDropPoint> points;
  uint32_t count = 0;
  // 64 bits: no count that fits the counter can overflow them.
  uint64_t sums[kChannels] = {};
  uint16_t mean[kChannels] = {};
  TKeepDropRange ranges[kChannels] = {};

  bool HasPixels() const { return count > 0; }
  // Adds one pixel; the points are the caller's. Sends no notification: a
  // caller that changed an entry of a list tells the list itself.
  void AddPixel(const uint16_t value[kChannels]);
  // Adds the other's pixels and points after this entry's.
  void Merge(const TKeepDropColour& other);
};
