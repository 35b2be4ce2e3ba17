// The highlighter actions over the mini host's one-bit ports: what a stroke
// action flips in both areas, apply twice as the identity, the undo history
// and the modified flag, empty actions, strokes over whole tiles without
// storage, Esc while an action is built, and a host failure in the middle
// of an apply.
#include "core/framework/Document.h"
#include "core/framework/Progress.h"
#include "base/RunTime.h"
#include "keepdrop/HiliterAction.h"
#include "keepdrop/KeepDropArea.h"
#include "tests/keepdrop/AreaHost.h"
#include "tests/keepdrop/BitGrid.h"
#include "tests/support/FakeViewWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

using namespace keepdroptest;
using minihost::ECallback;

namespace {

// A clock that runs `step` ms a read (a step past a second makes every poll
// look for Esc); Esc is found from the given key check on.
class TScriptedProgress final : public IProgressPlatform {
 public:
  // Time moves only when it is read, so a test decides by step alone how often a poll finds a
  // second gone by.
  uint32_t Milliseconds() override { return now += step; }
  // With escapeFrom below 0 Esc is never found and checks does not count. Otherwise that many
  // checks pass first: 0 finds Esc at the first check, 3 at the fourth.
  bool EscapePending() override { return escapeFrom >= 0 && ++checks > escapeFrom; }
  void UpdateBar(const TProgress& r) override { kinds.push_back(r.kind); }
  void DestroyBar() override { ++destroyed; }
  uint32_t now = 0, step = 10;
  int32_t checks = 0, escapeFrom = -1, destroyed = 0;
  std::vector<int32_t> kinds;
};

class HiliterAction : public testing::Test {
 protected:
  // The platform is in place before the run time starts and is taken away after it stops. Clearing
  // it matters because progress belongs to the fixture and is destroyed with it.
  void SetUp() override {
    SetProgressPlatform(&progress);
    TRunTime::Start();
  }
  void TearDown() override {
    TRunTime::Stop();
    SetProgressPlatform(nullptr);
  }
  TKeepDropArea& Keep() { return GetKeepArea(); }
  TKeepDropArea& Drop() { return GetDropArea(); }

  TScriptedProgress progress;
  TAreaHost b;  // 40 x 70, ports tiled 16 x 32
  TSizedDocument doc{{40, 70}};
};

struct TStrokeCase {
  const char* name;
  bool keep, erase;
};
const TStrokeCase kStrokeCases[] = {
    {"keep highlighter painting", true, false},
    {"drop highlighter painting", false, false},
    {"keep highlighter erasing", true, true},
    {"drop highlighter erasing", false, true},
};

// Either kind is returned as THiliterEraseAction, from which THiliterAction derives, so the tests
// can treat painting and erasing alike.
std::unique_ptr<THiliterEraseAction> MakeAction(ITiledBitmap& stroke, bool keep, bool erase, bool newStep) {
  if (erase) return std::make_unique<THiliterEraseAction>(stroke, keep, newStep);
  return std::make_unique<THiliterAction>(stroke, keep, newStep);
}

}  // namespace

TEST_F(HiliterAction, StrokeFlipsTheRightBitsAndApplyingTwiceRestoresBothAreas) {
  std::mt19937 random(28);
  for (int round = 0; round < 6; ++round)
    for (const TStrokeCase& c : kStrokeCases) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      const TBitGrid keep0 = RandomGrid(random, 40, 70, 0.4), drop0 = RandomGrid(random, 40, 70, 0.3);
      WriteArea(Keep(), keep0);
      WriteArea(Drop(), drop0);
      // A stroke with tiles of every kind: random, all 1 and all 0, also
      // reaching past the area's right and bottom edges.
      TBitGrid s = RandomGrid(random, 50, 90, 0.5);
      s.SetRect({16, 32, 32, 64}, 1);
      s.SetRect({0, 64, 16, 90}, 0);
      // The top and left edges move with the round and lie off the 16 x 32 tile grid, so the
      // stroke also begins inside tiles.
      const VRect bounds{round % 3, 5 + round, 48, 90};
      auto stroke = BitmapOf(s, bounds, {16, 32});
      // The bits that count are those within both the stroke's bounds and the 40 x 70 area;
      // whatever s holds outside them must have no effect.
      TBitGrid inStroke(40, 70);
      for (int32_t v = bounds.top; v < 40; ++v)
        for (int32_t h = bounds.left; h < 70; ++h) inStroke.At(v, h) = s.At(v, h);

      // Even rounds start a new step on an unmodified document, odd rounds the opposite on a
      // modified one, so the flag is seen to survive from both values.
      const bool first = round % 2 == 0;
      auto action = MakeAction(*stroke, c.keep, c.erase, first);
      EXPECT_EQ(action->newStep, first);
      EXPECT_EQ(action->modifiedState, uint32_t(kLeaveModified));
      // The model of a stroke: painting sets its own area's bits and clears the other area's,
      // while erasing clears its own and leaves the other alone. Both start as copies, since the
      // untouched grids are needed again for the undo.
      TBitGrid own = c.keep ? keep0 : drop0, other = c.keep ? drop0 : keep0;
      for (size_t i = 0; i < own.bits.size(); ++i) {
        if (!inStroke.bits[i]) continue;
        if (c.erase) {
          own.bits[i] = 0;
        } else {
          own.bits[i] = 1;
          other.bits[i] = 0;
        }
      }
      doc.modified = round % 2 == 1;
      const bool modified = doc.modified;
      // The document takes over the action, so action is null from here on.
      doc.DoAction(action.release());
      TKeepDropArea& ownArea = c.keep ? Keep() : Drop();
      TKeepDropArea& otherArea = c.keep ? Drop() : Keep();
      EXPECT_EQ(FirstDifference(ReadArea(b, ownArea), own), "");
      EXPECT_EQ(FirstDifference(ReadArea(b, otherArea), other), "");
      // The seeds follow every write.
      EXPECT_EQ(ownArea.SeedsByRow(), ScanSeeds(b, ownArea));
      EXPECT_EQ(otherArea.SeedsByRow(), ScanSeeds(b, otherArea));
      EXPECT_EQ(doc.modified, modified);
      doc.Undo();
      EXPECT_EQ(FirstDifference(ReadArea(b, Keep()), keep0), "");
      EXPECT_EQ(FirstDifference(ReadArea(b, Drop()), drop0), "");
      EXPECT_EQ(Keep().SeedsByRow(), ScanSeeds(b, Keep()));
      EXPECT_EQ(doc.modified, modified);
      doc.Redo();
      EXPECT_EQ(FirstDifference(ReadArea(b, ownArea), own), "");
      EXPECT_EQ(doc.modified, modified);
    }
}

TEST_F(HiliterAction, PaintingKeepOverDropClearsItAndOneUndoRestoresBoth) {
  TBitGrid drop(40, 70);
  drop.SetRect({10, 10, 30, 60}, 1);
  WriteArea(Drop(), drop);
  TBitGrid s(40, 70);
  s.SetRect({0, 20, 40, 40}, 1);
  auto stroke = BitmapOf(s, {0, 0, 40, 70}, {16, 32});
  doc.DoAction(new THiliterAction(*stroke, true, true));
  TBitGrid keep(40, 70);
  keep.SetRect({0, 20, 40, 40}, 1);
  // The stroke crosses the drop block in rows 10 to 30 and columns 20 to 40, and just that part is
  // lost.
  drop.SetRect({10, 20, 30, 40}, 0);
  EXPECT_EQ(FirstDifference(ReadArea(b, Keep()), keep), "");
  EXPECT_EQ(FirstDifference(ReadArea(b, Drop()), drop), "");
  // Both areas changed in one history step, which is why a single undo brings both back and leaves
  // nothing more to undo.
  EXPECT_EQ(doc.HistoryLength(), 1u);
  doc.Undo();
  drop.SetRect({10, 10, 30, 60}, 1);
  EXPECT_EQ(ReadArea(b, Keep()).Count(), 0);
  EXPECT_EQ(FirstDifference(ReadArea(b, Drop()), drop), "");
  EXPECT_FALSE(doc.CanUndo());
}

// Painting is empty when the stroke lies wholly in its own area and touches nothing of the other;
// one drop bit under a keep stroke is enough to make it count. Erasing is empty when the stroke
// meets no bit of its own area, however full the other is.
TEST_F(HiliterAction, ActionsThatWouldChangeNothingAreEmpty) {
  struct Case {
    const char* name;
    VRect keep, drop, stroke;
    bool keepTool, erase, empty;
  } cases[] = {
      {"keep over keep only", {0, 0, 40, 70}, {0, 0, 0, 0}, {5, 5, 20, 40}, true, false, true},
      {"keep over keep and drop", {0, 0, 40, 70}, {5, 5, 10, 10}, {5, 5, 20, 40}, true, false, false},
      {"keep over nothing", {0, 0, 0, 0}, {0, 0, 0, 0}, {5, 5, 6, 6}, true, false, false},
      {"erasing nothing", {0, 0, 0, 0}, {0, 0, 40, 70}, {0, 0, 40, 70}, true, true, true},
      {"erasing drop", {0, 0, 0, 0}, {30, 60, 31, 61}, {0, 0, 40, 70}, false, true, false},
      {"drop over drop only", {0, 0, 0, 0}, {0, 0, 40, 70}, {0, 0, 40, 70}, false, false, true},
      {"a stroke of nothing", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitGrid keep(40, 70), drop(40, 70), s(40, 70);
    keep.SetRect(c.keep, 1);
    drop.SetRect(c.drop, 1);
    s.SetRect(c.stroke, 1);
    WriteArea(Keep(), keep);
    WriteArea(Drop(), drop);
    auto stroke = BitmapOf(s, {0, 0, 40, 70}, {16, 32});
    auto action = MakeAction(*stroke, c.keepTool, c.erase, true);
    EXPECT_EQ(action->IsEmpty(), c.empty);
    EXPECT_EQ(FirstDifference(ReadArea(b, Keep()), keep), "") << "building changes nothing";
    EXPECT_EQ(FirstDifference(ReadArea(b, Drop()), drop), "");
  }
}

TEST_F(HiliterAction, StrokeOverWholeTilesHoldsNoStorageAndFlipsThoseTiles) {
  // Tile (1, 1) of the ports, 16 x 32 at (16, 32): the stroke holds it as
  // an unallocated tile of 1s.
  TBitGrid s(40, 70);
  // The rectangle is exactly one tile, so each tile of the stroke is all 1 or all 0 and none needs
  // a buffer. The assertion after it makes sure of this, as the later counts rest on it.
  s.SetRect({16, 32, 32, 64}, 1);
  auto stroke = BitmapOf(s, {0, 0, 40, 70}, {16, 32});
  ASSERT_EQ(BufferedTiles(*stroke), 0);

  THiliterAction paint(*stroke, true, true);
  EXPECT_EQ(BufferedTiles(paint.ownBits), 0) << "all 1 under the stroke, none elsewhere";
  EXPECT_EQ(BufferedTiles(paint.bits), 0);
  EXPECT_EQ(paint.MemorySize(), paint.bits.MemorySize() + paint.ownBits.MemorySize() + 20);
  paint.Apply(doc);
  EXPECT_EQ(FirstDifference(ReadArea(b, Keep()), s), "");

  // Built after paint has been applied, because an action works out what to flip from the area as
  // it stands; against the empty area from before there would be nothing to erase. It has one
  // bitmap to add up where painting has two.
  THiliterEraseAction erase(*stroke, true, true);
  EXPECT_EQ(BufferedTiles(erase.bits), 0);
  EXPECT_EQ(erase.MemorySize(), erase.bits.MemorySize() + 16);
  erase.Apply(doc);
  EXPECT_EQ(ReadArea(b, Keep()).Count(), 0);
}

TEST_F(HiliterAction, EscWhileBuildingThrowsAndChangesNothing) {
  TBitGrid keep(40, 70), s(40, 70, 1);
  keep.SetRect({0, 0, 20, 35}, 1);
  WriteArea(Keep(), keep);
  auto stroke = BitmapOf(s, {0, 0, 40, 70}, {16, 32});
  for (bool erase : {false, true})
    for (int32_t polls : {0, 3}) {
      SCOPED_TRACE(std::string(erase ? "erase" : "paint") + " after " + std::to_string(polls) + " key checks");
      progress.step = 1001;
      // The counter starts again for each case, so polls is measured from the start of this
      // action's building.
      progress.checks = 0;
      progress.escapeFrom = polls;
      // Taken before the build so that the closing of the bar can be seen even though the
      // constructor leaves by an exception.
      const int32_t destroyed = progress.destroyed;
      EXPECT_THROW(MakeAction(*stroke, true, erase, true), XCancel);
      EXPECT_GT(progress.destroyed, destroyed) << "the bar is closed";
      EXPECT_EQ(FirstDifference(ReadArea(b, Keep()), keep), "");
      EXPECT_EQ(ReadArea(b, Drop()).Count(), 0);
    }
  // Apply is not cancellable.
  progress.checks = 0;
  // Esc is off while the action is built and pending from the first check while it is applied. If
  // Apply heeded it, fewer than all 40 x 70 bits would be set.
  progress.escapeFrom = -1;
  auto action = MakeAction(*stroke, true, false, true);
  progress.escapeFrom = 0;
  action->Apply(doc);
  EXPECT_EQ(ReadArea(b, Keep()).Count(), 40 * 70);
}

TEST_F(HiliterAction, HostFailureInTheMiddleOfApplyPutsBackWhatWasFlipped) {
  // The stroke covers the whole document, so both areas have tiles to flip: 4 + 8 = 12 writes in a
  // full apply.
  TBitGrid keep(40, 70), drop(40, 70), s(40, 70, 1);
  keep.SetRect({0, 0, 20, 35}, 1);
  drop.SetRect({20, 35, 40, 70}, 1);
  WriteArea(Keep(), keep);
  WriteArea(Drop(), drop);
  auto stroke = BitmapOf(s, {0, 0, 40, 70}, {16, 32});
  // The drop part flips its 4 tiles under drop highlight first, then the
  // keep part the 8 tiles not wholly keep-highlighted.
  for (int32_t skip : {0, 2, 4, 11}) {
    SCOPED_TRACE("writes before the failure: " + std::to_string(skip));
    auto action = std::make_unique<THiliterAction>(*stroke, true, true);
    b.host.FailCalls(ECallback::kPortWrite, -1, 1, skip);
    EXPECT_ANY_THROW(doc.DoAction(action.release()));
    EXPECT_EQ(FirstDifference(ReadArea(b, Keep()), keep), "");
    EXPECT_EQ(FirstDifference(ReadArea(b, Drop()), drop), "");
    EXPECT_EQ(Keep().SeedsByRow(), ScanSeeds(b, Keep()));
    // A failed action does not enter the history, so each pass starts from the same areas and an
    // empty history.
    EXPECT_EQ(doc.HistoryLength(), 0u);
  }
}
