// Seed batches of a keep/drop area: writes inside a batch leave the seeds
// alone until the batch closes, and then the seeds are exactly those a full
// scan finds, batches nested or not; a highlighter stroke's apply, which
// writes tile by tile in one batch, leaves the seeds of a full scan too.
#include "base/RunTime.h"
#include "core/framework/Progress.h"
#include "keepdrop/HiliterAction.h"
#include "keepdrop/HiliterStroke.h"
#include "keepdrop/KeepDropArea.h"
#include "tests/keepdrop/AreaHost.h"
#include "tests/support/FakeViewWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

using keepdroptest::ScanSeeds;
using keepdroptest::TAreaHost;

namespace {

// Sorts a copy, so the caller's scan keeps the order in which it is compared with SeedsByRow.
std::vector<TKeepDropSeed> ByColumn(std::vector<TKeepDropSeed> s) {
  std::sort(s.begin(), s.end(), &SeedBeforeByColumn);
  return s;
}

}  // namespace

TEST(SeedBatch, SeedsWaitForTheBatchAndThenEqualAFullScan) {
  for (int32_t depth : {8, 16}) {
    TAreaHost b(40, 70, depth);
    TKeepDropArea area({0, 0, 40, 70});
    // Fixed seeds, 11 and 19, let a failing round be repeated.
    std::mt19937 random(depth + 3);
    auto coordinate = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    for (int32_t round = 0; round < 30; ++round) {
      const std::string where = "depth " + std::to_string(depth) + ", round " + std::to_string(round);
      // A copy, because the area's own seeds change when the batch closes. The area is not cleared
      // between rounds, so from the second round on this holds what the earlier writes left.
      const TKeepDropSeeds before = area.Seeds();
      const bool nested = round % 3 == 0;
      {
        TSeedBatch batch(area);
        // Optional, so that a second batch opens inside the first in one round of three only.
        std::optional<TSeedBatch> inner;
        if (nested) inner.emplace(area);
        for (int32_t w = coordinate(1, 6); w > 0; --w) {
          // The ranges go past the 40 x 70 area on each side, so a rectangle may be clipped or
          // miss the area entirely, as with top 42 or left 72.
          const int32_t top = coordinate(-5, 42), left = coordinate(-5, 72);
          const VRect r{top, left, top + coordinate(1, 14), left + coordinate(1, 40)};
          TBitBuffer bits(r, false);
          for (int32_t v = r.top; v < r.bottom; ++v)
            for (int32_t h = r.left; h < r.right; ++h) bits.BitAddress({v, h}).Set(coordinate(0, 3) != 0);
          area.WriteBits(r, {bits.Words(), 0, WordsPerRow(XRect(r).Width())});
        }
        // Closing the inner batch must not bring the seeds up to date while the outer one is open;
        // the next check would then see them differ from the snapshot.
        if (inner) inner->Finish();
        ASSERT_EQ(area.SeedsByRow(), before.byRow) << where;
        // Closed by hand inside the block, so the seeds are due from here on and the scan below
        // can be compared with them.
        batch.Finish();
      }
      const std::vector<TKeepDropSeed> scanned = ScanSeeds(b, area);
      ASSERT_EQ(area.SeedsByRow(), scanned) << where;
      ASSERT_EQ(area.SeedsByColumn(), ByColumn(scanned)) << where;
    }
  }
}

TEST(SeedBatch, AStrokeOverManyTilesLeavesTheSeedsOfAFullScanInBothAreas) {
  TAreaHost b(40, 70);  // ports tiled 16 x 32
  TSizedDocument doc{{40, 70}};
  TRunTime::Start();
  const struct {
    THiliterPoint from, to;
    double radius;
    bool keep;
  } strokes[] = {
      {{2, 3}, {66, 35}, 6.5, true},
      {{60, 2}, {5, 38}, 4, false},
      {{30, 20}, {40, 21}, 9.5, true},
      {{0, 20}, {70, 20}, 3, false},
  };
  // The areas are not reset between strokes, so each stroke is applied over the result of the ones
  // before it, keep and drop in turn.
  for (const auto& s : strokes) {
    auto stroke = MakeHighlightStroke(s.from, s.to, s.radius, VRect{0, 0, 40, 70}, {16, 32});
    ASSERT_TRUE(stroke);
    THiliterAction action(*stroke, s.keep, true);
    action.Apply(doc);
    // Both areas are scanned after each stroke, not just the one it was made for, so a change to
    // the other area with stale seeds would show too.
    for (bool keep : {true, false}) {
      const std::vector<TKeepDropSeed> scanned = ScanSeeds(b, GetArea(keep));
      ASSERT_EQ(GetArea(keep).SeedsByRow(), scanned) << (keep ? "keep" : "drop");
      ASSERT_EQ(GetArea(keep).SeedsByColumn(), ByColumn(scanned)) << (keep ? "keep" : "drop");
    }
  }
  TRunTime::Stop();
}
