// The shared keep/drop operator: the class its acquisition chooses, its use
// count, the combination by mode, the integer root, the colour sources'
// cursors against absolute positions, and the row drive against the
// pixel-by-pixel form.
#include "keepdrop/KeepDropColourSource.h"
#include "keepdrop/KeepDropOperators.h"
#include "keepdrop/LocalColour.h"
#include "tests/keepdrop/KeepDropOpFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace keepdroptest;

namespace {

using K = EKeepDropOpKind;

// What one side, keep or drop, holds before an acquisition. kDisabledList fills the list with
// entries that count for nothing, so an acquisition has to treat it as kNone.
enum ESide { kNone, kList, kSeeds, kDisabledList };

// Fills one side inside a TOpRun that is already alive. The values are tested one by one, so kNone
// falls through and leaves both the list and the area as the run started them.
void GiveSide(bool keep, ESide side) {
  TKeepDropList& list = GetColourList(keep);
  // The keep entry is {200, 50, 50} and the drop entry {50, 50, 50}, so the two sides differ in
  // their first channel when a row fills both.
  if (side == kList) AddColour(list, {uint16_t(keep ? 200 : 50), 50, 50});
  if (side == kDisabledList) {
    AddColour(list, {90, 90, 90});
    // Disabling works on a whole set, here the one that has just received the colour. The set
    // appended next stays enabled but has no entry, so the list holds both forms of nothing at
    // once.
    list.EnableSet(list.SelectedSet(), false);
    list.AppendSet();  // an empty entry in an enabled set counts for nothing either
  }
  // Rows 2 to 7, in columns 2 to 7 for keep and 22 to 27 for drop, so the sides never overlap.
  // Each block covers part of the 40 x 70 document, which leaves it an edge and therefore seeds;
  // an area painted whole has none.
  if (side == kSeeds) PaintRect(GetArea(keep), {2, 2 + (keep ? 0 : 20), 8, 8 + (keep ? 0 : 20)}, true);
}

// One acquisition: the state set up before it and the class expected from it. Both depths are held
// to the same expected kind.
struct TChoiceRow {
  const char* name;
  ESide keep, drop;
  // The option's value, and whether the host's composite channel keeps its write port.
  // Decontamination needs both.
  bool decontaminate, writable;
  int32_t mode;
  // One channel is a mask read back; the rows with three or four channels read back colour, which
  // moves the choice to the colour-restoring or decontaminating classes.
  int32_t readBackChannels;
  K kind;
};

TEST(KeepDropOp, AcquisitionChoosesTheClassByInformationSettingsModeAndReadBack) {
  // The decontaminating class needs everything at once: the option, a writable composite,
  // information on both sides, a colour read-back and a mode other than restore. The rows named
  // "deco" take these away one at a time, and each then falls back to the class that the same
  // information would choose with the option off.
  const TChoiceRow rows[] = {
      {"nothing, mask", kNone, kNone, false, true, kEraseMode, 1, K::kNonePresent},
      {"nothing, colour", kNone, kNone, false, true, kEraseMode, 4, K::kRestoreColourNonePresent},
      {"disabled or empty keep entries", kDisabledList, kNone, false, true, kEraseMode, 1, K::kNonePresent},
      {"keep list", kList, kNone, false, true, kEraseMode, 1, K::kKeepPresent},
      {"keep list, colour", kList, kNone, false, true, kEraseMode, 4, K::kRestoreColourKeepPresent},
      {"keep seeds, empty list", kSeeds, kNone, false, true, kEraseMode, 1, K::kKeepPresent},
      {"drop list", kNone, kList, false, true, kEraseMode, 1, K::kDropPresent},
      {"drop seeds, colour", kNone, kSeeds, false, true, kEraseMode, 3, K::kRestoreColourDropPresent},
      {"both", kList, kList, false, true, kEraseMode, 1, K::kKeepAndDropPresent},
      {"both, colour", kList, kList, false, true, kEraseMode, 4, K::kRestoreColourKeepAndDropPresent},
      {"deco, erase, colour", kList, kList, true, true, kEraseMode, 4, K::kKeepAndDropPresentDecontaminate},
      {"deco, erase, mask", kList, kList, true, true, kEraseMode, 1, K::kKeepAndDropPresent},
      {"deco, dual", kList, kList, true, true, kDualMode, 1, K::kKeepAndDropPresent},
      {"deco, dual, colour", kList, kList, true, true, kDualMode, 4, K::kKeepAndDropPresentDecontaminate},
      {"deco, seeds both", kSeeds, kSeeds, true, true, kEraseMode, 4, K::kKeepAndDropPresentDecontaminate},
      {"deco, restore, colour", kList, kList, true, true, kRestoreMode, 4, K::kRestoreColourKeepAndDropPresent},
      {"deco, restore, mask", kList, kList, true, true, kRestoreMode, 1, K::kKeepAndDropPresent},
      {"deco, not writable", kList, kList, true, false, kEraseMode, 4, K::kRestoreColourKeepAndDropPresent},
      {"deco, one side", kList, kNone, true, true, kEraseMode, 4, K::kRestoreColourKeepPresent},
  };
  for (const TChoiceRow& row : rows) {
    // A new run for each row, so that colours, painted seeds and options from the row before
    // cannot reach this choice. The constructor sets erase mode, so the row's own mode has to be
    // set after it.
    TOpRun run;
    GiveSide(true, row.keep);
    GiveSide(false, row.drop);
    Decontaminate->value = row.decontaminate ? 1 : 0;
    SetToolMode(row.mode);
    host::ReadChannelDesc* composite = HostCallbacks.documentInfo->targetCompositeChannels;
    ASSERT_TRUE(composite && composite->writePort) << row.name;
    // A missing write port is what makes the composite not writable. The port is remembered here
    // and put back at the end of the row, before the run is torn down.
    const host::PIChannelPort writePort = composite->writePort;
    if (!row.writable) composite->writePort = nullptr;
    // This answer leaves out the tool mode and the read-back: in the "deco, restore, colour" row
    // it is true although the acquisition picks a restoring class. The expression counts
    // kDisabledList as present, which does no harm because the one row using it has the option
    // off.
    EXPECT_EQ(IsDecontaminating(), row.decontaminate && row.writable && row.keep != kNone && row.drop != kNone)
        << row.name;
    TShapeImage readBack(row.readBackChannels), source(3);
    {
      // The handles live in an inner block, so both uses are given back before the shared pointers
      // are expected to be null.
      TKeepDropOpHandle handle = AcquireKeepDropOp(&readBack, &source);
      // The names are compared as strings, so a failure prints the two classes and not two
      // numbers.
      EXPECT_EQ(KeepDropOpKindName(handle.Op().Kind()), std::string(KeepDropOpKindName(row.kind))) << row.name;
      TSKeepDropOpHandle deep = AcquireSKeepDropOp(&readBack, &source);
      EXPECT_EQ(KeepDropOpKindName(deep.Op().Kind()), std::string(KeepDropOpKindName(row.kind))) << row.name;
    }
    EXPECT_EQ(SharedKeepDropOp(), nullptr) << row.name;
    EXPECT_EQ(SharedSKeepDropOp(), nullptr) << row.name;
    composite->writePort = writePort;
  }
}

// The first acquisition builds the shared operator, and later ones, like copies of a handle, add a
// use to it. The kind is therefore fixed from the first use to the last release, whatever happens
// to the lists in between.
TEST(KeepDropOp, NestedAcquisitionsShareOneOperatorUntilTheLastRelease) {
  TOpRun run;
  TShapeImage mask(1), colour(3);
  {
    TKeepDropOpHandle first = AcquireKeepDropOp(&mask, &colour);
    // The count comes from the second image, the colour source with three channels, and not from
    // the one-channel mask.
    EXPECT_EQ(KeepDropChannelCount, 3);
    TKeepDropImp* shared = SharedKeepDropOp();
    EXPECT_EQ(shared->Kind(), K::kNonePresent);
    AddColour(*KeepColours, {10, 20, 30});  // changes nothing while a use is held
    {
      TKeepDropOpHandle second = AcquireKeepDropOp(&mask, &colour);
      TKeepDropOpHandle copy = second;  // a kernel record's copy takes a use
      EXPECT_EQ(&copy.Op(), shared);
      // Three uses: first, second and the copy. Leaving the block gives two of them back, and the
      // remaining one keeps the same operator alive.
      EXPECT_EQ(KeepDropOpUseCount(), 3);
    }
    EXPECT_EQ(KeepDropOpUseCount(), 1);
    EXPECT_EQ(SharedKeepDropOp(), shared);
  }
  EXPECT_EQ(KeepDropOpUseCount(), 0);
  EXPECT_EQ(SharedKeepDropOp(), nullptr);
  // With no use left, this acquisition builds again and now sees the colour that was added while
  // the earlier operator was held, so the kind changes from kNonePresent to kKeepPresent.
  TKeepDropOpHandle fresh = AcquireKeepDropOp(&mask, &colour);
  EXPECT_EQ(fresh.Op().Kind(), K::kKeepPresent);
  EXPECT_EQ(SKeepDropOpUseCount(), 0);  // the depths count apart
}

// An acquisition that throws must leave the use count at zero and no shared pointer. A use left
// behind would make the next acquisition take over an operator that was never built.
TEST(KeepDropOp, AFailedBuildLeavesNoUseAndTheNextAcquisitionBuildsAfresh) {
  TOpRun run;
  AddColour(*KeepColours, {10, 20, 30});
  // As colour sources, zero and five channels are both refused; a colour value has room for four.
  TShapeImage mask(1), broken(0), wide(5), colour(3);
  // The second round repeats the same failures, to show that the first left nothing behind that
  // changes the outcome.
  for (int32_t attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THROW(AcquireKeepDropOp(&mask, &broken), std::logic_error);
    EXPECT_THROW(AcquireSKeepDropOp(&mask, &broken), std::logic_error);
    EXPECT_THROW(AcquireKeepDropOp(&mask, &wide), std::logic_error);
    // A build that throws (the one-list operator needs a channel count).
    KeepDropChannelCount = 0;
    // Building directly goes round the acquisition, which would have set KeepDropChannelCount, so
    // the zero set by hand reaches the builder.
    EXPECT_THROW(BuildKeepDropOp(EKeepDropOpKind::kKeepPresent), std::logic_error);
    EXPECT_EQ(KeepDropOpUseCount(), 0);
    EXPECT_EQ(SKeepDropOpUseCount(), 0);
    EXPECT_EQ(SharedKeepDropOp(), nullptr);
  }
  // A null read-back is reported as invalid_argument. That type derives from logic_error, so
  // naming it here is the stricter check.
  EXPECT_THROW(AcquireKeepDropOp(nullptr, &colour), std::invalid_argument);
  // Outside a run the areas do not exist: the acquisition throws on its way
  // to the build and leaves no use behind either.
  TRunTime::Stop();
  EXPECT_THROW(AcquireKeepDropOp(&mask, &colour), std::logic_error);
  EXPECT_EQ(KeepDropOpUseCount(), 0);
  // The restart pairs with the Stop in TOpRun's destructor. The colour is added again after it, so
  // that the acquisition below has a keep entry to choose kKeepPresent by.
  TRunTime::Start();
  AddColour(*KeepColours, {10, 20, 30});
  // Declared after the run, the handle is destroyed before it, so its use is released while the
  // run time is still up.
  TKeepDropOpHandle handle = AcquireKeepDropOp(&mask, &colour);
  ASSERT_NE(SharedKeepDropOp(), nullptr);
  EXPECT_EQ(handle.Op().Kind(), K::kKeepPresent);
  EXPECT_EQ(KeepDropOpUseCount(), 1);
}

// The first argument is the new opacity and the second the current one. Erase takes the smaller,
// restore the larger, and dual the new value as it is. The mode is read from ToolboxState at each
// call, so this test needs no run.
TEST(KeepDropOp, CombinationFollowsTheModeOfTheCurrentToolAtEachCall) {
  struct {
    int32_t mode;
    bool magic;
    uint8_t expected;
  } rows[] = {{kEraseMode, true, 100}, {kRestoreMode, true, 200}, {kDualMode, true, 200},
              {kEraseMode, false, 100}, {kRestoreMode, false, 200}, {kDualMode, false, 200}};
  for (const auto& row : rows) {
    SetToolMode(row.mode, row.magic);
    EXPECT_EQ(CombineOpacity(200, 100), row.expected) << row.mode << " " << row.magic;
    // The 16-bit scale is 128 times the 8-bit one here: 25600 is 200 * 128 and 12800 is 100 * 128,
    // so the expected results scale alike.
    EXPECT_EQ(CombineSOpacity(25600, 12800), row.expected * 128) << row.mode << " " << row.magic;
    // Dual hands over the new value even when it is the smaller one.
    EXPECT_EQ(CombineOpacity(100, 200), row.mode == kDualMode && row.magic ? 100 : row.mode == kEraseMode ? 100 : 200);
  }
  // Dual is reported only for the magic brush and the magic fill.
  ToolboxState = {kMagicFillToolId, true, true};
  EXPECT_EQ(GetEraseRestoreMode(), kDualMode);
  ToolboxState = {3240, true, true};
  EXPECT_EQ(GetEraseRestoreMode(), kRestoreMode);
  // There is no TOpRun here whose destructor would reset the tool state, so the test does it by
  // hand.
  ToolboxState = TToolboxState();
}

TEST(KeepDropOp, IntegerRootIsTheFloorAtEverySquareAndJustBelowIt) {
  // 65535 is the largest n whose square, 4294836225, fits 32 bits; 65536 squared would wrap to 0.
  for (uint32_t n = 0; n <= 65535; ++n) {
    const uint32_t square = n * n;
    ASSERT_EQ(ISqrt(square), n) << square;
    // Both roots are monotonic: right at every square and just below it,
    // they are the floor everywhere.
    ASSERT_EQ(RootFloor(square), n) << square;
    // Zero is left out because square - 1 would wrap to 0xFFFFFFFF. For n = 4 the pair of checks
    // is 16 giving 4 and 15 giving 3.
    if (n > 0) {
      ASSERT_EQ(ISqrt(square - 1), n - 1) << square - 1;
      ASSERT_EQ(RootFloor(square - 1), n - 1) << square - 1;
    }
  }
  EXPECT_EQ(ISqrt(15), 3u);
  EXPECT_EQ(ISqrt(16), 4u);
  // The largest input lies above the last square the loop reaches, so the root has to stay at
  // 65535 there.
  EXPECT_EQ(ISqrt(0xFFFFFFFFu), 65535u);
  EXPECT_EQ(RootFloor(0xFFFFFFFFu), 65535u);
}

// ---------------------------------------------------------------------------
// Colour source cursors.

template <class D>
void CheckCursorsAgainstPositions(int32_t depth) {
  // A 100 x 150 document with 64 x 128 tiles: the rectangle is one tile,
  // four words wide, reaching past the document's right and bottom edges.
  TOpRun run(depth, host::plugInModeRGBColor, 100, 150, {64, 128});
  TKeepDropArea& area = GetKeepArea();
  // Seeded with the depth, so each depth has its own sequence and a failing step comes back on the
  // next run.
  std::mt19937 random(depth);
  // Blocks of 1 to 9 pixels a side. The furthest one ends at row 98 and column 148, so these stay
  // inside the document, and the block painted after them is the one that touches its edges.
  for (int32_t i = 0; i < 12; ++i) {
    const int32_t v = int32_t(random() % 90), h = int32_t(random() % 140);
    PaintRect(area, {v, h, v + 1 + int32_t(random() % 9), h + 1 + int32_t(random() % 9)}, true);
  }
  PaintRect(area, {70, 145, 100, 150}, true);  // highlighted up to the edges
  // The document fills just the first 36 rows (64 to 99) and 22 columns (128 to 149) of this
  // rectangle, so most positions lie past an edge.
  const VRect rect{64, 128, 128, 256};
  TKeepDropColourSourceOf<D> source(true);
  ASSERT_TRUE(source.HasLocalSlot());
  source.Begin(rect);
  using Map = typename TKeepDropMapOf<D>::type;
  // A second local colour map, built apart from the source's own over the same rectangle and area.
  // It is read by absolute position, so a cursor that has drifted shows up as a different colour.
  std::unique_ptr<Map> map;
  if constexpr (D::kDeep)
    map = MakeSLocalColourMap(rect, area);
  else
    map = MakeLocalColourMap(rect, area);
  ASSERT_TRUE(map);
  const minihost::TChannel& bits = run.area.Bits(area);
  auto check = [&](int32_t v, int32_t h, int32_t step) {
    // Past the document the bit is expected to be clear, and the && keeps Sample from being called
    // there.
    const bool inside = v < 100 && h < 150;
    ASSERT_EQ(source.Highlighted(), inside && bits.Sample(v, h) != 0) << "step " << step << " at " << v << ", " << h;
    const VPixelLock& lock = map->Lock();
    // The pointer is typed by the depth's sample, so rowStep and columnStep count samples, not
    // bytes. The offset is taken from the rectangle's corner, which is where the map's data
    // starts.
    const auto* pixel = static_cast<const typename D::Sample*>(lock.data) + (v - rect.top) * lock.rowStep +
                        (h - rect.left) * lock.columnStep;
    for (int32_t c = 0; c < 3; ++c)
      ASSERT_EQ(source.Colours()[0][size_t(c)], pixel[c]) << "step " << step << " channel " << c;
  };
  // The test's own record of where the cursor should be. Begin puts the cursor on the rectangle's
  // top left pixel, and step -1 checks that before any move.
  int32_t v = rect.top, h = rect.left;
  check(v, h, -1);
  for (int32_t step = 0; step < 4000; ++step) {
    // A quarter of the draws each go to Next and Previous and half to larger jumps. Moves that
    // would leave the rectangle are not made, since the map holds no colour for a position outside
    // it.
    switch (random() % 4) {
      case 0:
        if (h + 1 < rect.right) {
          source.Next();
          ++h;
        }
        break;
      case 1:
        if (h > rect.left) {
          source.Previous();
          --h;
        }
        break;
      default: {
        // Jumps of up to 10 rows and 40 columns either way. Retreat takes its delta away, so a
        // delta of {-3, 5} moves the cursor 3 rows down and 5 columns left.
        const VPoint delta{int32_t(random() % 21) - 10, int32_t(random() % 81) - 40};
        const bool back = random() % 2;
        const int32_t nv = back ? v - delta.v : v + delta.v, nh = back ? h - delta.h : h + delta.h;
        // This break leaves the switch, not the loop: the jump is dropped and the unchanged
        // position is checked again.
        if (nv < rect.top || nv >= rect.bottom || nh < rect.left || nh >= rect.right) break;
        back ? source.Retreat(delta) : source.Advance(delta);
        v = nv;
        h = nh;
      }
    }
    check(v, h, step);
    // An ASSERT inside the lambda returns from the lambda alone, so the loop has to look for the
    // failure itself or it would report every later step too.
    if (testing::Test::HasFatalFailure()) return;
  }
  source.End();
  EXPECT_FALSE(source.HasLocalMap());
}

TEST(KeepDropColourSource, CursorsFollowRandomMovesAndReadBitsOutsideTheAreaAsClear) {
  CheckCursorsAgainstPositions<TKeepDropDepth8>(8);
  CheckCursorsAgainstPositions<TKeepDropDepth16>(16);
}

TEST(KeepDropColourSource, ColoursAreTheLocalSlotThenTheValidMeansInListOrder) {
  TOpRun run;
  // One entry of two pixels: its mean in the first channel is (10 + 12) / 2 = 11, which is what
  // the source must hand out.
  AddColour(*DropColours, {{10, 20, 30}, {12, 20, 30}});
  DropColours->AppendSet();
  AddColour(*DropColours, {99, 99, 99});
  // Each colour has its own set, so disabling the selected one takes out {99, 99, 99} alone. The
  // set appended next is enabled again and its entry counts.
  DropColours->EnableSet(DropColours->SelectedSet(), false);
  DropColours->AppendSet();
  AddColour(*DropColours, {1, 2, 3});
  {
    TKeepDropColourSource drop(false);
    EXPECT_FALSE(drop.HasLocalSlot());
    ASSERT_EQ(drop.ColourCount(), 2);
    EXPECT_EQ(drop.Colours()[0], (TKeepDropColourValue{11, 20, 30, 0}));
    // The disabled entry leaves no gap, so the third colour added stands at index 1. Channels a
    // colour does not have read as zero.
    EXPECT_EQ(drop.Colours()[1], (TKeepDropColourValue{1, 2, 3, 0}));
  }
  // Painting part of the area gives it seeds. A source made from now on puts the local colour at
  // index 0, and the two means move up to 1 and 2.
  PaintRect(GetDropArea(), {4, 4, 9, 9}, true);
  TSKeepDropColourSource drop(false);
  EXPECT_TRUE(drop.HasLocalSlot());
  EXPECT_EQ(drop.ColourCount(), 3);
  // Copies of the means: a list edit while the source lives changes nothing.
  DropColours->Clear();
  EXPECT_EQ(drop.Colours()[2], (TKeepDropColourValue{1, 2, 3, 0}));
}

TEST(KeepDropColourSource, CellsReadTheAreaBitsWhetherOrNotSeedsLieInside) {
  // 40 x 70 document in one 64 x 128 tile: a painted block, a painted corner
  // at the document's edge, and cells inside, outside, across and past them.
  TOpRun run(8, host::plugInModeRGBColor, 40, 70, {64, 128});
  TKeepDropArea& area = GetKeepArea();
  PaintRect(area, {10, 10, 30, 60}, true);
  PaintRect(area, {32, 62, 40, 70}, true);
  const minihost::TChannel& bits = run.area.Bits(area);
  // Cells of any position and size, none of them tied to a tile, each read by a source of its own.
  const struct {
    const char* what;
    VRect cell;
  } cases[] = {
      {"inside the block", {12, 12, 28, 58}},
      {"the block exactly", {10, 10, 30, 60}},
      {"outside every bit", {0, 0, 8, 8}},
      {"across the block's edge", {5, 5, 20, 20}},
      {"the corner, past the document's edges", {34, 64, 64, 96}},
      {"wholly past the document", {50, 80, 60, 90}},
      {"the whole document", {0, 0, 40, 70}},
  };
  for (const auto& c : cases) {
    TKeepDropColourSource source(true);
    source.Begin(c.cell);
    for (int32_t v = c.cell.top; v < c.cell.bottom; ++v) {
      for (int32_t h = c.cell.left; h < c.cell.right; ++h) {
        const bool inside = v >= 0 && v < 40 && h >= 0 && h < 70;
        ASSERT_EQ(source.Highlighted(), inside && bits.Sample(v, h) != 0) << c.what << " at " << v << ", " << h;
        source.Next();
      }
      // After the inner loop the cursor stands one column past the cell. For the first cell, 46
      // columns wide, {1, -46} brings it back to column 12 of the next row.
      source.Advance({1, -XRect(c.cell).Width()});
    }
    source.End();
  }
  // A whole painted area has no seeds at all, and every cell reads as painted.
  PaintRect(area, {0, 0, 40, 70}, true);
  ASSERT_FALSE(area.HasSeeds());
  TKeepDropColourSource source(true);
  // From the cell's first pixel, {15, 31} reaches its last one, row 31 and column 63. Both must
  // read as painted although there is no seed to take a local colour from.
  source.Begin({16, 32, 32, 64});
  EXPECT_TRUE(source.Highlighted());
  source.Advance({15, 31});
  EXPECT_TRUE(source.Highlighted());
  source.End();
}

// ---------------------------------------------------------------------------
// The row drive against Apply and Next, for every class and both depths.

template <class D>
void CheckRowsMatchPixels(int32_t depth, K kind, const char* name) {
  using S = typename D::Sample;
  TOpRun run(depth);
  // Every kind and depth gets its own sequence, and the same one on each run.
  std::mt19937 random(int32_t(kind) * 7 + depth);
  auto sample = [&](int32_t c) { return uint16_t(depth == 16 ? random() % 32769 : random() % 256); };
  // A side is filled just for the kinds that use it, so the state matches the kind that is built
  // below without an acquisition.
  const bool keep = kind != K::kNonePresent && kind != K::kRestoreColourNonePresent &&
                    kind != K::kDropPresent && kind != K::kRestoreColourDropPresent;
  const bool drop = kind != K::kNonePresent && kind != K::kRestoreColourNonePresent &&
                    kind != K::kKeepPresent && kind != K::kRestoreColourKeepPresent;
  for (int32_t i = 0; i < 3; ++i) {
    if (keep) AddColour(*KeepColours, {sample(0), sample(1), sample(2)});
    if (drop) AddColour(*DropColours, {sample(0), sample(1), sample(2)});
  }
  // The two blocks share rows 6 to 8 and columns 15 to 19, so the rectangle has pixels highlighted
  // on both sides, on one and on neither.
  if (keep) PaintRect(GetKeepArea(), {3, 5, 9, 20}, true);
  if (drop) PaintRect(GetDropArea(), {6, 15, 12, 28}, true);
  {
    uint16_t pixel[4] = {120, 90, 60, 0};
    if (depth == 16)
      for (uint16_t& s : pixel) s = uint16_t(s * 128);
    ReferenceColour->AddPixel(pixel);
  }
  Decontaminate->value = kind == K::kKeepAndDropPresentDecontaminate;
  // This rests on the order of the enumeration: the decontaminating kind and the colour-restoring
  // ones must come from here on. A mask kind placed among them would be driven with four channels
  // per pixel.
  const bool colour = kind >= K::kKeepAndDropPresentDecontaminate;
  TShapeImage readBack(colour ? 4 : 1), source(3);
  std::unique_ptr<TKeepDropImpOf<D>> byRow, byPixel;
  // Set before building because no acquisition does it here, and a one-list operator refuses to be
  // built with a count of zero.
  KeepDropChannelCount = 3;
  if constexpr (D::kDeep) {
    byRow = BuildSKeepDropOp(kind);
    // Two operators of the same kind, because each carries its own cursors and the two drives move
    // them differently.
    byPixel = BuildSKeepDropOp(kind);
  } else {
    byRow = BuildKeepDropOp(kind);
    byPixel = BuildKeepDropOp(kind);
  }
  ASSERT_EQ(byRow->Kind(), kind) << name;
  const VRect rect{0, 0, 16, 32};
  const int32_t width = 32, outChannels = colour ? 4 : 1;
  std::vector<S> src(size_t(width) * 3), cur(size_t(width) * size_t(outChannels));
  std::vector<S> outRow(cur.size()), outPixel(cur.size());
  byRow->Begin(rect);
  byPixel->Begin(rect);
  for (int32_t v = 0; v < 16; ++v) {
    // The mode changes from row to row between Begin and End, so an operator that remembered it
    // from Begin would fail.
    SetToolMode(int32_t(random() % 3));
    for (S& s : src) s = S(sample(0));
    for (S& s : cur) s = S(sample(0));
    byRow->ApplyRow(outRow.data(), outChannels, cur.data(), outChannels, src.data(), 3, width);
    for (int32_t h = 0; h < width; ++h) {
      byPixel->Apply(&outPixel[size_t(h * outChannels)], &cur[size_t(h * outChannels)], &src[size_t(h * 3)]);
      byPixel->Next();
    }
    ASSERT_EQ(outRow, outPixel) << name << " depth " << depth << " row " << v;
    // ApplyRow has to leave the cursors where width calls of Next leave them, one past the row.
    // Retreat({-1, width}) is the same move as Advance({1, -width}), so the two drives also check
    // these against each other.
    byRow->Advance({1, -width});
    byPixel->Retreat({-1, width});
  }
  byRow->End(rect);
  byPixel->End(rect);
}

// The row drive of both lists takes several pixels at a time, in lanes of
// both widths. Random lists of any size (some with a keep colour equal to a
// drop colour), areas (none, whole, or a block whose seeds give a local
// slot), thresholds, modes, channel counts, steps and row lengths, against
// one Apply at a time. The last trials paint single pixels: one seed gives
// one local colour throughout, so whole runs, or one side of them, repeat
// their first pixel's pairs.
TEST(KeepDropOp, BothListsRowLanesGiveTheValuesOfApplyForAnyListsAreasAndRows) {
  std::mt19937 random(15);
  for (bool wide : {false, true}) {
    // The call returns the setting it replaces, which is put back after the trials so that later
    // tests find what they would have found without this one.
    const bool before = AllowWideKeepDropLanes(wide);
    for (int32_t trial = 0; trial < 120; ++trial) {
      TOpRun run(8, host::plugInModeRGBColor, 40, 70, {64, 128});
      const bool dots = trial >= 80;
      // The single-pixel trials are held to three channels, as local colours can be used with no
      // other count.
      const int32_t channels = dots ? 3 : std::array<int32_t, 3>{1, 3, 4}[random() % 3];
      auto colour = [&] {
        std::vector<uint16_t> p(static_cast<size_t>(channels));
        for (uint16_t& s : p) s = uint16_t(random() % 256);
        return p;
      };
      std::vector<std::vector<uint16_t>> keeps, drops;
      for (int32_t i = 1 + int32_t(random() % 5); i > 0; --i) keeps.push_back(colour());
      for (int32_t i = 1 + int32_t(random() % 5); i > 0; --i) drops.push_back(colour());
      // Every fourth trial has a pair whose two colours are equal, so there is no distance between
      // them to measure a pixel against.
      if (trial % 4 == 0) drops[0] = keeps[0];
      for (const auto& k : keeps) AddColourOf(*KeepColours, k);
      for (const auto& d : drops) AddColourOf(*DropColours, d);
      const int32_t low = int32_t(random() % 256);
      // The high threshold runs from low up to 255 at most: with low 200 it is 200 to 255. Equal
      // thresholds, a hard step, can come up too.
      SetThresholds(low, low + int32_t(random() % (256 - low)));
      // Now and then a whole area painted: bits, but no seeds.
      if (trial % 10 == 3) PaintRect(GetKeepArea(), {0, 0, 40, 70}, true);
      if (trial % 10 == 7) PaintRect(GetDropArea(), {0, 0, 40, 70}, true);
      // The local colours have the document's three channels.
      auto block = [&] {
        // The rows driven are 0 to 3, while a block may start at row 4 or 5. Its seeds then lie
        // outside the rectangle and no pixel of the rectangle is highlighted by it.
        const int32_t v = int32_t(random() % 6), h = int32_t(random() % 60);
        if (dots && random() % 3 != 0) return VRect{v, h, v + 1, h + 1};
        return VRect{v, h, v + 1 + int32_t(random() % 4), h + 1 + int32_t(random() % 10)};
      };
      if (channels == 3 && (dots || trial % 3 == 1)) PaintRect(GetKeepArea(), block(), true);
      if (channels == 3 && (dots ? trial % 2 == 0 : trial % 4 == 2)) PaintRect(GetDropArea(), block(), true);
      KeepDropChannelCount = channels;
      std::unique_ptr<TKeepDropImp> byRow = BuildKeepDropOp(K::kKeepAndDropPresent);
      std::unique_ptr<TKeepDropImp> byPixel = BuildKeepDropOp(K::kKeepAndDropPresent);
      // Widths from 1 to 70 cover rows too short for one lane record as well as rows that end part
      // way through one.
      const int32_t width = 1 + int32_t(random() % 70);
      const int32_t sourceStep = channels + int32_t(random() % 2), maskStep = 1 + int32_t(random() % 2);
      std::vector<uint8_t> src(size_t(width * sourceStep)), cur(size_t(width * maskStep));
      // Both outputs start at 7. With a mask step of 2 the bytes between the mask samples are
      // compared as well, so a lane that writes into them is caught.
      std::vector<uint8_t> outRow(cur.size(), 7), outPixel(cur.size(), 7);
      const VRect rect{0, 0, 4, width};
      byRow->Begin(rect);
      byPixel->Begin(rect);
      for (int32_t v = 0; v < 4; ++v) {
        SetToolMode(int32_t(random() % 3));
        for (int32_t h = 0; h < width; ++h) {
          // Half the pixels near a list colour, where the positions are interesting.
          const auto& near = random() % 2 ? keeps[random() % keeps.size()] : drops[random() % drops.size()];
          for (int32_t c = 0; c < channels; ++c)
            src[size_t(h * sourceStep + c)] =
                random() % 2 ? uint8_t(std::clamp(int32_t(near[size_t(c)]) + int32_t(random() % 41) - 20, 0, 255))
                             : uint8_t(random() % 256);
          cur[size_t(h * maskStep)] = uint8_t(random() % 256);
        }
        byRow->ApplyRow(outRow.data(), maskStep, cur.data(), maskStep, src.data(), sourceStep, width);
        for (int32_t h = 0; h < width; ++h) {
          byPixel->Apply(&outPixel[size_t(h * maskStep)], &cur[size_t(h * maskStep)], &src[size_t(h * sourceStep)]);
          byPixel->Next();
        }
        ASSERT_EQ(outRow, outPixel) << "trial " << trial << " wide " << wide << " row " << v;
        byRow->Advance({1, -width});
        byPixel->Advance({1, -width});
      }
      byRow->End(rect);
      byPixel->End(rect);
    }
    AllowWideKeepDropLanes(before);
  }
}

// The 16-bit row drive of both lists takes several pixels at a time: random
// lists, full-scale samples (32768 among them), thresholds, modes, channel
// counts, steps, row lengths and areas (none, whole, a block or a single
// pixel whose seeds give a local slot), in lanes of both widths, against one
// Apply at a time. Each projection term is divided toward zero, so pixels
// are often a little below a colour, where the products are negative.
TEST(KeepDropOp, SixteenBitBothListsRowLanesGiveTheValuesOfApply) {
  std::mt19937 random(16);
  for (bool wide : {false, true}) {
    const bool before = AllowWideKeepDropLanes(wide);
    for (int32_t trial = 0; trial < 120; ++trial) {
      TOpRun run(16, host::plugInModeRGBColor, 40, 70, {64, 128});
      // Local colours come in the document's three channels.
      const int32_t channels = trial % 2 ? 3 : std::array<int32_t, 3>{1, 3, 4}[random() % 3];
      // One draw in eight is full scale outright, since 32768 would hardly come up among 32769
      // equally likely values.
      auto sample = [&] { return uint16_t(random() % 8 == 0 ? 32768 : random() % 32769); };
      auto colour = [&] {
        std::vector<uint16_t> p(static_cast<size_t>(channels));
        for (uint16_t& s : p) s = sample();
        return p;
      };
      std::vector<std::vector<uint16_t>> keeps, drops;
      for (int32_t i = 1 + int32_t(random() % 5); i > 0; --i) keeps.push_back(colour());
      for (int32_t i = 1 + int32_t(random() % 5); i > 0; --i) drops.push_back(colour());
      if (trial % 4 == 0) drops[0] = keeps[0];
      for (const auto& k : keeps) AddColourOf(*KeepColours, k);
      for (const auto& d : drops) AddColourOf(*DropColours, d);
      const int32_t low = int32_t(random() % 256);
      // The thresholds stay on the 0 to 255 scale at this depth too.
      SetThresholds(low, low + int32_t(random() % (256 - low)));
      if (trial % 10 == 3) PaintRect(GetKeepArea(), {0, 0, 40, 70}, true);
      if (trial % 10 == 7) PaintRect(GetDropArea(), {0, 0, 40, 70}, true);
      auto block = [&] {
        const int32_t v = int32_t(random() % 6), h = int32_t(random() % 60);
        if (random() % 2) return VRect{v, h, v + 1, h + 1};
        return VRect{v, h, v + 1 + int32_t(random() % 4), h + 1 + int32_t(random() % 10)};
      };
      if (channels == 3 && trial % 3 == 1) PaintRect(GetKeepArea(), block(), true);
      if (channels == 3 && trial % 4 == 2) PaintRect(GetDropArea(), block(), true);
      KeepDropChannelCount = channels;
      std::unique_ptr<TSKeepDropImp> byRow = BuildSKeepDropOp(K::kKeepAndDropPresent);
      std::unique_ptr<TSKeepDropImp> byPixel = BuildSKeepDropOp(K::kKeepAndDropPresent);
      const int32_t width = 1 + int32_t(random() % 70);
      const int32_t sourceStep = channels + int32_t(random() % 2), maskStep = 1 + int32_t(random() % 2);
      std::vector<uint16_t> src(size_t(width * sourceStep)), cur(size_t(width * maskStep));
      std::vector<uint16_t> outRow(cur.size(), 7), outPixel(cur.size(), 7);
      const VRect rect{0, 0, 4, width};
      byRow->Begin(rect);
      byPixel->Begin(rect);
      for (int32_t v = 0; v < 4; ++v) {
        SetToolMode(int32_t(random() % 3));
        for (int32_t h = 0; h < width; ++h) {
          const auto& near = random() % 2 ? keeps[random() % keeps.size()] : drops[random() % drops.size()];
          // The spread of 2560 either way is 20 * 128, the same nearness as the 20 levels of the
          // 8-bit test.
          for (int32_t c = 0; c < channels; ++c)
            src[size_t(h * sourceStep + c)] =
                random() % 2 ? uint16_t(std::clamp(int32_t(near[size_t(c)]) + int32_t(random() % 5121) - 2560, 0, 32768))
                             : sample();
          cur[size_t(h * maskStep)] = sample();
        }
        byRow->ApplyRow(outRow.data(), maskStep, cur.data(), maskStep, src.data(), sourceStep, width);
        for (int32_t h = 0; h < width; ++h) {
          byPixel->Apply(&outPixel[size_t(h * maskStep)], &cur[size_t(h * maskStep)], &src[size_t(h * sourceStep)]);
          byPixel->Next();
        }
        ASSERT_EQ(outRow, outPixel) << "trial " << trial << " wide " << wide << " row " << v;
        byRow->Advance({1, -width});
        byPixel->Advance({1, -width});
      }
      byRow->End(rect);
      byPixel->End(rect);
    }
    AllowWideKeepDropLanes(before);
  }
}

// The decontaminating form's 8-bit row drive takes several pixels at a time:
// random lists, thresholds, modes, channel counts, steps, row lengths and
// areas, in lanes of both widths, colour and mask against one Apply at a time.
TEST(KeepDropOp, DecontaminatingRowLanesGiveTheValuesOfApply) {
  std::mt19937 random(17);
  for (bool wide : {false, true}) {
    const bool before = AllowWideKeepDropLanes(wide);
    for (int32_t trial = 0; trial < 80; ++trial) {
      TOpRun run(8, host::plugInModeRGBColor, 40, 70, {64, 128});
      const int32_t channels = std::array<int32_t, 3>{1, 3, 4}[random() % 3];
      auto colour = [&] {
        std::vector<uint16_t> p(static_cast<size_t>(channels));
        for (uint16_t& s : p) s = uint16_t(random() % 256);
        return p;
      };
      std::vector<std::vector<uint16_t>> keeps, drops;
      for (int32_t i = 1 + int32_t(random() % 5); i > 0; --i) keeps.push_back(colour());
      for (int32_t i = 1 + int32_t(random() % 5); i > 0; --i) drops.push_back(colour());
      if (trial % 4 == 0) drops[0] = keeps[0];
      for (const auto& k : keeps) AddColourOf(*KeepColours, k);
      for (const auto& d : drops) AddColourOf(*DropColours, d);
      const int32_t low = int32_t(random() % 256);
      SetThresholds(low, low + int32_t(random() % (256 - low)));
      if (trial % 10 == 3) PaintRect(GetKeepArea(), {0, 0, 40, 70}, true);
      if (trial % 10 == 7) PaintRect(GetDropArea(), {0, 0, 40, 70}, true);
      // Rows 1 and 2 of the four are highlighted in columns 20 to 44, so highlighted and plain
      // rows, and runs within one row, meet in a single trial.
      if (channels == 3 && trial % 9 == 5) PaintRect(GetDropArea(), {1, 20, 3, 45}, true);
      KeepDropChannelCount = channels;
      std::unique_ptr<TKeepDropImp> byRow = BuildKeepDropOp(K::kKeepAndDropPresentDecontaminate);
      std::unique_ptr<TKeepDropImp> byPixel = BuildKeepDropOp(K::kKeepAndDropPresentDecontaminate);
      const int32_t width = 1 + int32_t(random() % 70);
      const int32_t sourceStep = channels + int32_t(random() % 2);
      // A pixel is its colour channels followed by the mask, so three channels need a step of at
      // least 4; a step of 5 leaves a byte that neither drive may touch.
      const int32_t outStep = channels + 1 + int32_t(random() % 2);
      std::vector<uint8_t> src(size_t(width * sourceStep)), cur(size_t(width * outStep));
      std::vector<uint8_t> outRow(cur.size(), 7), outPixel(cur.size(), 7);
      const VRect rect{0, 0, 4, width};
      byRow->Begin(rect);
      byPixel->Begin(rect);
      for (int32_t v = 0; v < 4; ++v) {
        SetToolMode(int32_t(random() % 3));
        for (int32_t h = 0; h < width; ++h) {
          const auto& near = random() % 2 ? keeps[random() % keeps.size()] : drops[random() % drops.size()];
          for (int32_t c = 0; c < channels; ++c)
            src[size_t(h * sourceStep + c)] =
                random() % 2 ? uint8_t(std::clamp(int32_t(near[size_t(c)]) + int32_t(random() % 41) - 20, 0, 255))
                             : uint8_t(random() % 256);
          // The bound is inclusive, so the mask after the last colour channel gets a random value
          // as well.
          for (int32_t c = 0; c <= channels; ++c) cur[size_t(h * outStep + c)] = uint8_t(random() % 256);
        }
        byRow->ApplyRow(outRow.data(), outStep, cur.data(), outStep, src.data(), sourceStep, width);
        for (int32_t h = 0; h < width; ++h) {
          byPixel->Apply(&outPixel[size_t(h * outStep)], &cur[size_t(h * outStep)], &src[size_t(h * sourceStep)]);
          byPixel->Next();
        }
        ASSERT_EQ(outRow, outPixel) << "trial " << trial << " wide " << wide << " row " << v;
        byRow->Advance({1, -width});
        byPixel->Advance({1, -width});
      }
      byRow->End(rect);
      byPixel->End(rect);
    }
    AllowWideKeepDropLanes(before);
  }
}

// The worked values of both lists and of decontamination, taken through the
// lanes of both widths: a row long enough for whole lanes records, each
// pixel a case, at the default thresholds, a hard step and the widest ramp.
TEST(KeepDropOp, RowLanesGiveTheWorkedValuesOfBothListsAndDecontamination) {
  struct TCase {
    uint8_t pixel[3];
    uint8_t opacity[3];    // defaults 32/224, hard step at 100, ramp 0/255
    // A pixel mixed from both colours goes back to the keep colour to within one level, while one
    // whose opacity is 0 keeps its own colour.
    uint8_t decontaminated[3];  // its colour at the defaults
  };
  // v is the place between the drop colour, 0, and the keep colour, 65536. Red and blue each span
  // 150 levels: {150, 50, 100} is 100 of them along, two thirds, so 43690; {60, 50, 190} is 10
  // along, so 4369; {125, 50, 125} is half way and lands just under, at 32767. On the widest ramp
  // these come out as v >> 8: 170, 17 and 127.
  const TCase cases[] = {
      {{200, 50, 50}, {255, 255, 255}, {200, 50, 50}},   // v 65536, the keep colour
      {{50, 50, 200}, {0, 0, 0}, {50, 50, 200}},         // v 0, the drop colour
      {{125, 50, 125}, {128, 0, 127}, {200, 50, 49}},    // v 32767, the midpoint
      {{150, 50, 100}, {185, 255, 170}, {200, 50, 49}},  // v 43690
      {{60, 50, 190}, {0, 0, 17}, {60, 50, 190}},        // v 4369
  };
  const int32_t thresholds[3][2] = {{32, 224}, {100, 100}, {0, 255}};
  // Twenty pixels hold the five cases four times over. Five is no power of two, so a case lands at
  // a different place in each lane record.
  constexpr int32_t kWidth = 20;
  for (bool wide : {false, true}) {
    const bool before = AllowWideKeepDropLanes(wide);
    for (int32_t t = 0; t < 3; ++t) {
      for (bool decontaminate : {false, true}) {
        // The expected colours are recorded for the default thresholds, so decontamination is run
        // with those alone.
        if (decontaminate && t != 0) continue;
        TOpRun run;
        AddColour(*KeepColours, {200, 50, 50});
        AddColour(*DropColours, {50, 50, 200});
        SetThresholds(thresholds[t][0], thresholds[t][1]);
        KeepDropChannelCount = 3;
        std::unique_ptr<TKeepDropImp> op =
            BuildKeepDropOp(decontaminate ? K::kKeepAndDropPresentDecontaminate : K::kKeepAndDropPresent);
        const int32_t step = decontaminate ? 4 : 1;
        // The current values are full and the run is in erase mode, where the smaller value wins,
        // so the output is the new opacity itself.
        std::vector<uint8_t> src, cur(size_t(kWidth * step), 255), out(cur.size(), 7);
        for (int32_t h = 0; h < kWidth; ++h)
          src.insert(src.end(), cases[h % 5].pixel, cases[h % 5].pixel + 3);
        const VRect rect{0, 0, 1, kWidth};
        op->Begin(rect);
        op->ApplyRow(out.data(), step, cur.data(), step, src.data(), 3, kWidth);
        op->End(rect);
        for (int32_t h = 0; h < kWidth; ++h) {
          const TCase& c = cases[h % 5];
          const uint8_t* o = &out[size_t(h * step)];
          if (decontaminate) {
            EXPECT_EQ(o[3], c.opacity[0]) << "pixel " << h << " wide " << wide;
            for (int32_t ch = 0; ch < 3; ++ch)
              EXPECT_EQ(o[ch], c.decontaminated[ch]) << "pixel " << h << " channel " << ch << " wide " << wide;
          } else {
            EXPECT_EQ(o[0], c.opacity[t]) << "pixel " << h << " thresholds " << t << " wide " << wide;
          }
        }
      }
    }
    // 16 bits: the colours reduced by >> 7, the pixel's terms divided toward zero.
    {
      // The 8-bit scene times 128: 25600 is 200 * 128. No thresholds are set, so the expected
      // values need the new run to begin at 32 and 224, whatever the loop above has set.
      TOpRun run(16);
      AddColour(*KeepColours, {25600, 6400, 6400});
      AddColour(*DropColours, {6400, 6400, 25600});
      KeepDropChannelCount = 3;
      std::unique_ptr<TSKeepDropImp> op = BuildSKeepDropOp(K::kKeepAndDropPresent);
      const uint16_t pixels[4][3] = {
          {25600, 6400, 6400}, {6400, 6400, 25600}, {16000, 6400, 16000}, {19200, 6400, 12800}};
      // 16000 is 125 * 128, the midpoint, and gives 128 * 128 = 16384; 19200 is 150 * 128 and
      // gives the same 185 as the 8-bit case, scaled up.
      const uint16_t opacity[4] = {32768, 0, 16384, 185 * 128};
      std::vector<uint16_t> src, cur(kWidth, 32768), out(kWidth, 7);
      for (int32_t h = 0; h < kWidth; ++h) src.insert(src.end(), pixels[h % 4], pixels[h % 4] + 3);
      const VRect rect{0, 0, 1, kWidth};
      op->Begin(rect);
      op->ApplyRow(out.data(), 1, cur.data(), 1, src.data(), 3, kWidth);
      op->End(rect);
      for (int32_t h = 0; h < kWidth; ++h)
        EXPECT_EQ(out[size_t(h)], opacity[h % 4]) << "16-bit pixel " << h << " wide " << wide;
    }
    AllowWideKeepDropLanes(before);
  }
}

TEST(KeepDropOp, RowDriveGivesTheSameResultsAsApplyAndNext) {
  // Every kind is built by name, including those that an acquisition would reach just under
  // particular settings.
  for (K kind : {K::kNonePresent, K::kKeepPresent, K::kDropPresent, K::kKeepAndDropPresent,
                 K::kKeepAndDropPresentDecontaminate, K::kRestoreColourNonePresent, K::kRestoreColourKeepPresent,
                 K::kRestoreColourDropPresent, K::kRestoreColourKeepAndDropPresent}) {
    CheckRowsMatchPixels<TKeepDropDepth8>(8, kind, KeepDropOpKindName(kind));
    CheckRowsMatchPixels<TKeepDropDepth16>(16, kind, KeepDropOpKindName(kind));
  }
}

}  // namespace
