// The boundary seeds of a keep or drop area: highlighted pixels with a
// non-highlighted 4-neighbour, each with the document colour under it. The
// set is held twice, sorted by column and by row, so that the local colour
// spread builds the nearest-seed envelope of a grid row or column in one pass.
#pragma once

#include "core/image/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Colour values: 0..255 widened for 8-bit documents, 0..32768 for 16-bit
// ones; slots beyond the document's channel count hold 0.
struct TKeepDropSeed {
  uint16_t colour[4];
  int32_t v;  // row
  int32_t h;  // column
  friend bool operator==(const TKeepDropSeed&, const TKeepDropSeed&) = default;
};

// Total orders: by column (h, then v) and by row (v, then h). Seeds with the
// same key in one order differ in the other, so a sorted array has a single
// order whatever the order of the writes that made it; the local colour (and
// the opacity built on it) cannot depend on write history.
constexpr bool SeedBeforeByColumn(const TKeepDropSeed& a, const TKeepDropSeed& b) {
  return a.h != b.h ? a.h < b.h : a.v < b.v;
}
constexpr bool SeedBeforeByRow(const TKeepDropSeed& a, const TKeepDropSeed& b) {
  return a.v != b.v ? a.v < b.v : a.h < b.h;
}

constexpr bool SeedInside(const TKeepDropSeed& s, const VRect& r) {
  return r.left <= s.h && s.h < r.right && r.top <= s.v && s.v < r.bottom;
}

struct TKeepDropSeeds {
  std::vector<TKeepDropSeed> byColumn;
  std::vector<TKeepDropSeed> byRow;

  bool Empty() const { return byColumn.empty(); }
  size_t Size() const { return byColumn.size(); }
};

// The seeds with every seed inside `changed` replaced by `fresh` (the seeds
// found there, any order). The kept seeds stay in their sorted order and are
// merged with the sorted fresh ones, so the cost is linear in the kept seeds
// and only the fresh ones are sorted. Builds the result aside: a failed
// allocation leaves `seeds` as it was.
void ReplaceSeedsInside(TKeepDropSeeds& seeds, const VRect& changed,
                        std::vector<TKeepDropSeed> fresh);

// Both orders of a set given in any order (a full sort).
TKeepDropSeeds SortedSeeds(std::vector<TKeepDropSeed> seeds);
