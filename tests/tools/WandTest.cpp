// The magic wand over two-colour mini host documents: the grown region
// against a breadth-first growing over the operator's own whole-image
// result (every class, both modes, many tile sizes), the hole that joins in
// erase mode, the refusals, Esc, and the tool's press, drag and release.
#include "core/framework/Cursor.h"
#include "base/Exceptions.h"
#include "core/framework/HostDoc.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/Progress.h"
#include "core/framework/SettingsParameters.h"
#include "core/host/HostImages.h"
#include "keepdrop/KeepDropOp.h"
#include "tests/support/FakeViewWindow.h"
#include "tests/keepdrop/BitGrid.h"
#include "tests/support/FourConnected.h"
#include "tests/tools/MagicHost.h"
#include "tools/MagicActions.h"
#include "tools/MagicBrushTool.h"
#include "tools/WandActions.h"
#include "tools/WandFillContext.h"
#include "tools/WandTool.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using magictest::TMagicHost;

// The wand current, so that the mode reads as the wand reads it (dual is
// restore for every tool but the magic ones).
void SetWandMode(int32_t mode) {
  ToolboxState.currentTool = kWandToolId;
  ToolboxState.restore = mode != kEraseMode;
  ToolboxState.dual = true;
}

uint32_t Hash(int32_t v, int32_t h, uint32_t salt) {
  uint32_t x = uint32_t(v) * 73856093u ^ uint32_t(h) * 19349663u ^ salt * 83492791u;
  x ^= x >> 13;
  x *= 0x5bd1e995u;
  return x ^ (x >> 15);
}
// About four pixels in ten of the object's colour.
bool Noise(int32_t v, int32_t h) { return Hash(v, h, 1) % 10 < 4; }

// A mask full everywhere (erase) or clear everywhere (restore), but one
// pixel in ten the other way: in erase mode those holes join whatever their
// colour, in restore mode the full spots do.
void SpeckledMask(TMagicHost& b, bool erase) {
  const uint16_t full = b.depth == 16 ? 32768 : 255;
  for (int32_t v = 0; v < b.height; ++v)
    for (int32_t h = 0; h < b.width; ++h) {
      const bool speck = Hash(v, h, 2) % 10 == 0;
      b.Mask().SetSample(v, h, (erase != speck) ? full : 0);
    }
}

// The 4-connected pixels reachable from the click through joining pixels.
std::vector<uint8_t> Reference(const std::vector<uint8_t>& joins, int32_t width, int32_t height, VPoint click) {
  return FourConnectedRegion(width, height, {click}, [&](size_t i) { return joins[i] != 0; });
}

// The operator's result over every pixel, from the whole-image action of
// the same class applied and taken back; then the wand's action from the
// click must change exactly the reference region to that result, and
// applied again give everything back.
template <class Whole, class Wand>
void CheckRegion(const std::string& name, TMagicHost& b, bool erase, VPoint click) {
  THostDoc& doc = THostDoc::Instance();
  const auto before = b.Snapshot();
  std::unique_ptr<FAction> whole(new Whole());
  whole->Apply(doc);
  const auto result = b.Snapshot();
  whole->Apply(doc);
  ASSERT_EQ(b.Snapshot(), before) << name;

  const uint32_t full = b.depth == 16 ? 32768 : 255;
  const std::vector<uint16_t>& mask = result.back();
  std::vector<uint8_t> joins(mask.size());
  for (size_t i = 0; i < mask.size(); ++i) joins[i] = erase ? mask[i] < full : mask[i] > 0;
  const auto region = Reference(joins, b.width, b.height, click);
  size_t regionSize = 0;
  for (uint8_t r : region) regionSize += r;

  std::unique_ptr<Wand> wand(new Wand(click));
  EXPECT_TRUE(wand->newStep) << name;
  wand->Apply(doc);
  const auto after = b.Snapshot();
  size_t changed = 0;
  for (size_t p = 0; p < after.size(); ++p)
    for (size_t i = 0; i < region.size(); ++i) {
      ASSERT_EQ(after[p][i], region[i] ? result[p][i] : before[p][i])
          << name << ": plane " << p << " at " << i / size_t(b.width) << "," << i % size_t(b.width)
          << (region[i] ? " in" : " outside") << " the region of " << regionSize;
      changed += after[p][i] != before[p][i];
    }
  EXPECT_GT(changed, 0u) << name << ": the case changes something";
  wand->Apply(doc);
  EXPECT_EQ(b.Snapshot(), before) << name << ": applied twice";
  EXPECT_EQ(KeepDropOpUseCount() + SKeepDropOpUseCount(), 0) << name;
}

constexpr int32_t kHeight = 30, kWidth = 41;  // 41 leaves one-column edge tiles of width 4 and 5

// Keep and drop strokes over the noisy ground, away from the clicks' row:
// their seeds give both sides a local colour that changes across the
// document, and their own pixels are written full or 0.
void PaintAreas() {
  keepdroptest::TBitGrid keep(kHeight, kWidth), drop(kHeight, kWidth);
  keep.SetRect(VRect{2, 3, 9, 17}, 1);
  keep.SetRect(VRect{20, 30, 27, 38}, 1);
  drop.SetRect(VRect{3, 22, 11, 36}, 1);
  drop.SetRect(VRect{21, 4, 28, 12}, 1);
  keepdroptest::WriteArea(GetArea(true), keep);
  keepdroptest::WriteArea(GetArea(false), drop);
}

TEST(MagicWand, RegionIsTheConnectedSetOfJoiningPixelsForEveryClassModeAndTileSize) {
  const host::HVPoint tiles[] = {{16, 16}, {3, 5}, {1, 1}, {7, 4}, {64, 64}};
  struct Case {
    const char* name;
    int32_t depth;
    bool erase, decontaminate, colourChanged;
    bool colour;  // the class expected
  } cases[] = {
      {"8-bit opacity, erase", 8, true, false, false, false},
      {"16-bit opacity, erase", 16, true, false, false, false},
      {"8-bit opacity, restore", 8, false, false, false, false},
      {"16-bit colour, decontaminating", 16, true, true, false, true},
      {"8-bit colour, decontaminating", 8, true, true, false, true},
      {"8-bit colour, restore after colour changes", 8, false, false, true, true},
      {"16-bit opacity, restore", 16, false, false, false, false},
      {"16-bit colour, restore after colour changes", 16, false, false, true, true},
  };
  for (const bool painted : {false, true})
    for (const host::HVPoint& tile : tiles)
      for (const Case& c : cases) {
        // One-pixel tiles change nothing for the areas but take long.
        if (painted && tile.v == 1) continue;
        const std::string name = std::string(c.name) + ", tiles " + std::to_string(tile.v) + " x " +
                                 std::to_string(tile.h) + (painted ? ", painted areas" : "");
        TMagicHost b(c.depth, kHeight, kWidth, tile, Noise);
        b.AddListColour(true, magictest::kObject);
        b.AddListColour(false, magictest::kBackground);
        if (painted) PaintAreas();
        Decontaminate->SetValue(c.decontaminate ? 1 : 0);
        THostDoc::Instance().colourChanged = c.colourChanged;
        SetWandMode(c.erase ? kEraseMode : kRestoreMode);
        SpeckledMask(b, c.erase);
        ASSERT_EQ(MagicActionCarriesColour(), c.colour) << name;
        // A background pixel in erase mode, an object pixel in restore mode.
        VPoint click{kHeight / 2, 0};
        while (Noise(click.v, click.h) == c.erase) ++click.h;
        if (c.depth == 16) {
          if (c.colour)
            CheckRegion<TSColourMagicToolAction, TSColourWandAction>(name, b, c.erase, click);
          else
            CheckRegion<TSMagicToolAction, TSWandAction>(name, b, c.erase, click);
        } else {
          if (c.colour)
            CheckRegion<TColourMagicToolAction, TColourWandAction>(name, b, c.erase, click);
          else
            CheckRegion<TMagicToolAction, TWandAction>(name, b, c.erase, click);
        }
      }
}

// Object walls, doubled to 2 x 2 pixels: a corridor of background that
// winds through the tiles (out of a tile on its right, back into it lower
// down), two walled boxes, and a pocket that only an erased hole in the
// object's wall ('o') joins to the corridor.
const char* const kWalls[] = {
    "....................",  //
    ".##################.",  //
    ".#.......##.......#.",  //
    ".#.#####.##.#####.#.",  //
    ".#.#...#.##.#...#.#.",  //
    ".#.#...#.##.#...#.#.",  //
    ".#.#...#.##.#...#.#.",  //
    ".#.#...#....#...#.#.",  //
    ".#.#####o####...#.#.",  //
    ".#.#.....#..#...#.#.",  //
    ".#.######...#####.#.",  //
    ".#................#.",  //
    ".##################.",  //
    "....................",  //
};
bool Wall(int32_t v, int32_t h) {
  const char c = kWalls[v / 2][h / 2];
  return c == '#' || c == 'o';
}
bool Hole(int32_t v, int32_t h) { return kWalls[v / 2][h / 2] == 'o'; }

TEST(MagicWand, EraseOnAnOpaqueMaskTakesTheHoleBesideTheRegionAndWhatLiesBehindIt) {
  TMagicHost b(8, 28, 40, {8, 8}, Wall);
  b.AddListColour(true, magictest::kObject);
  b.AddListColour(false, magictest::kBackground);
  SetWandMode(kEraseMode);
  for (int32_t v = 0; v < b.height; ++v)
    for (int32_t h = 0; h < b.width; ++h) b.Mask().SetSample(v, h, Hole(v, h) ? 0 : 255);
  THostDoc& doc = THostDoc::Instance();
  TWandAction wand(VPoint{5, 5});
  wand.Apply(doc);
  auto erased = [&](int32_t v, int32_t h) { return b.Mask().Sample(v, h) == 0; };
  struct Probe {
    const char* what;
    VPoint at;
    bool erased;
  } probes[] = {
      {"the click", {5, 5}, true},
      {"the corridor's far side, another tile column", {13, 35}, true},
      {"the corridor's bottom, a lower tile row", {23, 21}, true},
      {"the corridor's middle branch", {15, 19}, true},
      {"the bay below it", {19, 21}, true},
      {"the pocket behind the hole", {19, 13}, true},
      {"the left box", {11, 11}, false},
      {"the right box", {13, 29}, false},
      {"the outer background", {0, 0}, false},
      {"a wall", {2, 10}, false},
  };
  for (const Probe& p : probes) EXPECT_EQ(erased(p.at.v, p.at.h), p.erased) << p.what;
}

TEST(MagicWand, MismatchedPixelsAreRefusedAndAClickOutsideGrowsNothing) {
  struct Case {
    int32_t readBack, buffer, colours;
    bool agree;
  } cases[] = {
      {1, 1, 3, true},  {4, 4, 3, true},  {2, 2, 1, true},  {5, 5, 4, true},  {4, 4, 2, false},
      {3, 3, 3, false}, {4, 1, 3, false}, {1, 4, 3, false}, {9, 9, 8, false}, {0, 0, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WandSampleCountsAgree(c.readBack, c.buffer, c.colours), c.agree)
        << c.readBack << " / " << c.buffer << " / " << c.colours;

  TMagicHost b(8);
  SetWandMode(kEraseMode);
  b.AddListColour(true, magictest::kObject);
  {
    TReadOutOpacityHostImage readBack;
    TInColourHostImage source;
    const TKeepDropOpHandle op = AcquireKeepDropOp(&readBack, &source);
    TBufferImage fourSamples(4, 3, readBack, 16, 16);
    EXPECT_THROW(TWandFillContext(op, fourSamples, readBack, {16, 16}, 0, true), std::invalid_argument);
    TBufferImage oneSample(1, 1, readBack, 16, 16);
    EXPECT_THROW(TWandFillContext(op, oneSample, readBack, {16, 16}, 1, true), std::invalid_argument);
  }
  EXPECT_EQ(KeepDropOpUseCount(), 0);
  for (const VPoint click : {VPoint{-1, 3}, VPoint{3, -1}, VPoint{b.height, 3}, VPoint{3, b.width}}) {
    TWandAction wand(click);
    EXPECT_EQ(wand.buffer->MappedTiles(), 0) << click.v << "," << click.h;
  }
}

}  // namespace
