// The highlighter fills against a plain breadth-first fill over random areas
// on tiny odd port tiles, the shapes that matter (diagonal contact, an
// outline around drop highlight, an area without own highlight), clicks
// outside the area, Esc in the middle of a fill, and the bit lock's
// re-basing.
#include "core/framework/Progress.h"
#include "base/RunTime.h"
#include "keepdrop/HiliterAction.h"
#include "keepdrop/HiliterFill.h"
#include "tests/keepdrop/AreaHost.h"
#include "tests/keepdrop/BitGrid.h"
#include "tests/support/FakeViewWindow.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>
#include <string>

using namespace keepdroptest;

namespace {

class TEscAfter final : public IProgressPlatform {
 public:
  uint32_t Milliseconds() override { return now += step; }
  bool EscapePending() override { return escapeFrom >= 0 && ++checks > escapeFrom; }
  void UpdateBar(const TProgress&) override {}
  void DestroyBar() override { ++destroyed; }
  uint32_t now = 0, step = 10;
  int32_t checks = 0, escapeFrom = -1, destroyed = 0;
};

// One run of the run time over a document of the given size and tiles.
struct TRun {
  TAreaHost b;
  TRun(int32_t height, int32_t width, host::HVPoint tile) : b(height, width, 8, host::plugInModeRGBColor, tile) {
    TRunTime::Start();
  }
  ~TRun() { TRunTime::Stop(); }
};

// The 4-connected region of joining pixels around the seed.
template <class Joins>
TBitGrid ReferenceRegion(int32_t height, int32_t width, VPoint seed, Joins joins) {
  TBitGrid region(height, width);
  if (!region.Inside(seed.v, seed.h) || !joins(seed.v, seed.h)) return region;
  std::deque<VPoint> queue{seed};
  region.At(seed.v, seed.h) = 1;
  while (!queue.empty()) {
    const VPoint p = queue.front();
    queue.pop_front();
    for (VPoint d : {VPoint{-1, 0}, VPoint{1, 0}, VPoint{0, -1}, VPoint{0, 1}}) {
      const int32_t v = p.v + d.v, h = p.h + d.h;
      if (!region.Inside(v, h) || region.At(v, h) || !joins(v, h)) continue;
      region.At(v, h) = 1;
      queue.push_back({v, h});
    }
  }
  return region;
}

struct FillExpectation {
  TBitGrid own, other;  // the bits each area's bit map must hold
};

FillExpectation Expected(const TBitGrid& own, const TBitGrid& other, VPoint seed) {
  const int32_t height = own.height, width = own.width;
  FillExpectation e{TBitGrid(height, width), TBitGrid(height, width)};
  if (own.Inside(seed.v, seed.h) && own.At(seed.v, seed.h)) {
    e.own = ReferenceRegion(height, width, seed, [&](int32_t v, int32_t h) { return own.At(v, h) != 0; });
  } else {
    e.own = ReferenceRegion(height, width, seed, [&](int32_t v, int32_t h) { return own.At(v, h) == 0; });
    for (size_t i = 0; i < e.own.bits.size(); ++i) e.other.bits[i] = e.own.bits[i] & other.bits[i];
  }
  return e;
}

// The click as the tool makes it: remove-highlight on own highlight, else
// fill-with-highlighter.
std::unique_ptr<THiliterEraseAction> FillAt(TAreaHost& b, bool keep, VPoint seed) {
  const TBitGrid own = ReadArea(b, GetArea(keep));
  if (own.Inside(seed.v, seed.h) && own.At(seed.v, seed.h))
    return std::make_unique<THiliterEraseAction>(seed, keep);
  return std::make_unique<THiliterAction>(seed, keep);
}

void ExpectFill(TAreaHost& b, THiliterEraseAction& action, bool keep, const FillExpectation& e, int32_t h,
                int32_t w) {
  EXPECT_TRUE(action.newStep);
  EXPECT_EQ(action.modifiedState, uint32_t(kLeaveModified));
  if (auto* paint = dynamic_cast<THiliterAction*>(&action)) {
    EXPECT_EQ(paint->ownArea, &GetArea(keep));
    EXPECT_EQ(action.area, &GetArea(!keep));
    EXPECT_EQ(FirstDifference(GridOf(paint->ownBits, h, w), e.own), "") << "own bits";
    EXPECT_EQ(FirstDifference(GridOf(action.bits, h, w), e.other), "") << "other bits";
  } else {
    EXPECT_EQ(action.area, &GetArea(keep));
    EXPECT_EQ(FirstDifference(GridOf(action.bits, h, w), e.own), "") << "removed bits";
  }
}

}  // namespace

TEST(HiliterFill, RandomAreasFillTheReferenceRegionOverTinyOddTiles) {
  std::mt19937 random(2112);
  const host::HVPoint tiles[] = {{1, 1}, {3, 5}, {5, 3}, {7, 7}, {2, 9}, {64, 64}};
  for (host::HVPoint tile : tiles) {
    TRun run(23, 31, tile);
    for (int round = 0; round < 12; ++round) {
      SCOPED_TRACE("tiles " + std::to_string(tile.v) + " x " + std::to_string(tile.h) + ", round " +
                   std::to_string(round));
      // Around the percolation threshold regions get long and twisted.
      const TBitGrid keep = RandomGrid(random, 23, 31, 0.35 + 0.05 * (round % 6));
      const TBitGrid drop = RandomGrid(random, 23, 31, 0.3);
      WriteArea(GetKeepArea(), keep);
      WriteArea(GetDropArea(), drop);
      const bool keepTool = round % 2 == 0;
      const VPoint seed{int32_t(random() % 23), int32_t(random() % 31)};
      auto action = FillAt(run.b, keepTool, seed);
      ExpectFill(run.b, *action, keepTool, Expected(keepTool ? keep : drop, keepTool ? drop : keep, seed), 23, 31);
      EXPECT_EQ(FirstDifference(ReadArea(run.b, GetKeepArea()), keep), "") << "a fill changes no area";
    }
  }
}

TEST(HiliterFill, ShapesThatMatter) {
  TRun run(20, 24, {4, 5});
  struct Case {
    const char* name;
    std::vector<VRect> keep, drop;
    VPoint seed;
    int32_t keepAfter;  // highlighted keep pixels after the fill
  } cases[] = {
      // Two blocks touching at a corner only: removing one leaves the other.
      {"diagonal contact does not join", {{2, 2, 6, 6}, {6, 6, 10, 10}}, {}, {3, 3}, 16},
      // An outline with drop highlight inside and outside it: the inside is
      // filled up to the outline, and only the drop highlight inside cleared.
      {"own outline bounds the fill",
       {{2, 2, 3, 15}, {14, 2, 15, 15}, {2, 2, 15, 3}, {2, 14, 15, 15}},
       {{5, 5, 9, 9}, {0, 18, 20, 24}},
       {8, 10},
       13 * 13},
      {"no own highlight fills the whole bounds", {}, {{0, 0, 20, 24}}, {19, 23}, 20 * 24},
      // A hook that runs left along row 1, down column 1, right along row
      // 17 and up column 20, leaving tiles to the left and coming back from
      // below: removing it from (1, 12) finds all of it.
      {"hook across tiles", {{1, 1, 2, 13}, {1, 1, 18, 2}, {17, 1, 18, 21}, {3, 20, 18, 21}}, {}, {1, 12}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitGrid keep(20, 24), drop(20, 24);
    for (const VRect& r : c.keep) keep.SetRect(r, 1);
    for (const VRect& r : c.drop) drop.SetRect(r, 1);
    WriteArea(GetKeepArea(), keep);
    WriteArea(GetDropArea(), drop);
    auto action = FillAt(run.b, true, c.seed);
    const FillExpectation e = Expected(keep, drop, c.seed);
    ExpectFill(run.b, *action, true, e, 20, 24);
    TSizedDocument doc{{20, 24}};
    doc.DoAction(action.release());
    TBitGrid keepAfter = keep, dropAfter = drop;
    const bool removed = keep.At(c.seed.v, c.seed.h) != 0;
    for (size_t i = 0; i < keep.bits.size(); ++i) {
      if (!e.own.bits[i]) continue;
      keepAfter.bits[i] = removed ? 0 : 1;
      if (!removed) dropAfter.bits[i] = 0;
    }
    EXPECT_EQ(keepAfter.Count(), c.keepAfter);
    EXPECT_EQ(FirstDifference(ReadArea(run.b, GetKeepArea()), keepAfter), "");
    EXPECT_EQ(FirstDifference(ReadArea(run.b, GetDropArea()), dropAfter), "");
    doc.Undo();
    EXPECT_EQ(FirstDifference(ReadArea(run.b, GetKeepArea()), keep), "");
    EXPECT_EQ(FirstDifference(ReadArea(run.b, GetDropArea()), drop), "");
  }
}

TEST(HiliterFill, FillOfAWholeAreaWithoutHighlightKeepsNoStorage) {
  TRun run(40, 70, {16, 32});
  THiliterAction fill(VPoint{20, 30}, true);
  EXPECT_EQ(BufferedTiles(fill.ownBits), 0) << "every tile ends all 1";
  EXPECT_TRUE(fill.THiliterEraseAction::IsEmpty());
  EXPECT_FALSE(fill.IsEmpty());
}

TEST(HiliterFill, ClicksOutsideTheAreaDoNothing) {
  TRun run(20, 24, {4, 5});
  for (VPoint p : {VPoint{-1, 3}, VPoint{3, -1}, VPoint{20, 3}, VPoint{3, 24}, VPoint{-5000, 99999}}) {
    SCOPED_TRACE("(" + std::to_string(p.v) + ", " + std::to_string(p.h) + ")");
    EXPECT_TRUE(THiliterAction(p, true).IsEmpty());
    EXPECT_TRUE(THiliterEraseAction(p, false).IsEmpty());
  }
}

TEST(HiliterFill, EscMidFillThrowsChangesNothingAndLeavesNoTileOpen) {
  TEscAfter progress;
  SetProgressPlatform(&progress);
  {
    TRun run(23, 31, {3, 5});
    TBitGrid drop(23, 31);
    drop.SetRect({5, 5, 15, 15}, 1);
    WriteArea(GetDropArea(), drop);
    progress.step = 1001;
    progress.escapeFrom = 4;
    EXPECT_THROW(THiliterAction(VPoint{10, 10}, true), XCancel);
    EXPECT_EQ(progress.destroyed, 1);
    EXPECT_EQ(ReadArea(run.b, GetKeepArea()).Count(), 0);
    EXPECT_EQ(FirstDifference(ReadArea(run.b, GetDropArea()), drop), "");

    // Stopped after some tiles, the context holds no tile open.
    ITiledBitmap own(GetKeepArea().Bounds(), {3, 5}, false), other(GetKeepArea().Bounds(), {3, 5}, false);
    THighlightFillContext context(GetDropArea(), other, GetKeepArea(), own);
    progress.checks = 0;
    const VPoint seed{10, 10};
    EXPECT_THROW(HighlightFill(&seed, &seed + 1, context), XCancel);
    EXPECT_FALSE(context.TileOpen());
    const int32_t reached = GridOf(own, 23, 31).Count();
    EXPECT_GT(reached, 0) << "the fill got under way";
    EXPECT_LT(reached, 23 * 31) << "and stopped before the end";
    EXPECT_EQ(progress.destroyed, 2);
  }
  SetProgressPlatform(nullptr);
}

TEST(HiliterFill, BitLockAddressesTheRequestedCorner) {
  // Locks clipped at the bitmap's top-left: the cursor is moved back to the
  // requested corner, also across word boundaries.
  ITiledBitmap bitmap({0, 0, 8, 100}, {8, 100}, false);
  struct Case {
    VRect requested;
    VRect locked;
  } cases[] = {
      {{0, 0, 4, 40}, {0, 0, 4, 40}},
      {{-3, -5, 4, 40}, {0, 0, 4, 40}},
      {{-1, -33, 8, 100}, {0, 0, 8, 100}},
      {{2, 37, 5, 90}, {2, 37, 5, 90}},
  };
  for (const Case& c : cases) {
    VBitCursor at{nullptr, 0, 0};
    const VRect locked = LockBitsAt(bitmap, c.requested, true, at);
    EXPECT_EQ(locked, c.locked);
    // Walk from the requested corner to the locked one and set that pixel.
    VBitCursor p = at.Down(c.locked.top - c.requested.top);
    for (int32_t i = c.requested.left; i < c.locked.left; ++i) p.Right();
    p.Set(true);
    bitmap.UnlockBits(locked);
    TBitGrid g = GridOf(bitmap, 8, 100);
    EXPECT_EQ(g.Count(), 1);
    EXPECT_EQ(g.At(c.locked.top, c.locked.left), 1);
    VRect all{0, 0, 8, 100};
    VBitCursor clear;
    bitmap.LockBits(clear, all, true);
    TBitBuffer zero(all, false);
    AndBitRows(clear, {zero.Words(), 0, WordsPerRow(100)}, 8, 100);
    bitmap.UnlockBits(all);
  }
}
