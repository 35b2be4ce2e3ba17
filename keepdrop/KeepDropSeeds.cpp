/*
 * Keeps one seed set in two arrays that must hold the same seeds: a full sort builds both, while a
 * local change filters each array and merges in the fresh seeds, sorted anew for that array's
 * order.
 */
#include "keepdrop/KeepDropSeeds.h"

#include <algorithm>
#include <utility>

namespace {

// The sorted `kept` without the seeds inside `changed`, merged with the
// sorted `fresh`.
template <class Before>
std::vector<TKeepDropSeed> MergeOutside(const std::vector<TKeepDropSeed>& kept, const VRect& changed,
                                        const std::vector<TKeepDropSeed>& fresh, Before before) {
  std::vector<TKeepDropSeed> out;
  out.reserve(kept.size() + fresh.size());
  auto f = fresh.begin();
  // By column, with kept h 2, 5, 9 on one row, changed columns 4 to 6 and fresh 4, 6: 2 goes in, 5
  // is dropped, then 4 and 6 go in ahead of 9.
  for (const TKeepDropSeed& s : kept) {
    if (SeedInside(s, changed)) continue;
    while (f != fresh.end() && before(*f, s)) out.push_back(*f++);
    out.push_back(s);
  }
  out.insert(out.end(), f, fresh.end());
  return out;
}

}  // namespace

void ReplaceSeedsInside(TKeepDropSeeds& seeds, const VRect& changed,
                        std::vector<TKeepDropSeed> fresh) {
  std::sort(fresh.begin(), fresh.end(), &SeedBeforeByColumn);
  std::vector<TKeepDropSeed> byColumn = MergeOutside(seeds.byColumn, changed, fresh, &SeedBeforeByColumn);
  std::sort(fresh.begin(), fresh.end(), &SeedBeforeByRow);
  std::vector<TKeepDropSeed> byRow = MergeOutside(seeds.byRow, changed, fresh, &SeedBeforeByRow);
  // Swapping vectors allocates nothing, so once both merges exist the two orders change together.
  seeds.byColumn.swap(byColumn);
  seeds.byRow.swap(byRow);
}

TKeepDropSeeds SortedSeeds(std::vector<TKeepDropSeed> seeds) {
  TKeepDropSeeds s;
  std::sort(seeds.begin(), seeds.end(), &SeedBeforeByRow);
  // A copy, as the array is sorted again below.
  s.byRow = seeds;
  std::sort(seeds.begin(), seeds.end(), &SeedBeforeByColumn);
  s.byColumn = std::move(seeds);
  return s;
}
