// The decontaminating form's row drive against one Apply at a time, colour
// and mask, at both depths: lists alone, areas whose seeds give local slots
// on either side or both (blocks whose local colours change along a run,
// single seeds whose colour repeats through it), whole painted areas,
// random host tiles, and the most colours a side that the lanes take.
#include "keepdrop/KeepDropOperators.h"
#include "tests/keepdrop/KeepDropOpFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace keepdroptest;

namespace {

using K = EKeepDropOpKind;

std::unique_ptr<TKeepDropImp> Build(TKeepDropDepth8) {
  return BuildKeepDropOp(K::kKeepAndDropPresentDecontaminate);
}
std::unique_ptr<TSKeepDropImp> Build(TKeepDropDepth16) {
  return BuildSKeepDropOp(K::kKeepAndDropPresentDecontaminate);
}

// Rows of `width` pixels from `pixel` (colour samples of one pixel), through
// ApplyRow on one operator and Apply and Next on another; false and the row
// at the first difference.
template <class D, class Pixel, class Random>
::testing::AssertionResult RowsMatch(int32_t channels, int32_t width, int32_t rows, Pixel pixel, Random& random,
                                     bool modes = true) {
  using S = typename D::Sample;
  std::unique_ptr<TKeepDropImpOf<D>> byRow = Build(D());
  std::unique_ptr<TKeepDropImpOf<D>> byPixel = Build(D());
  const int32_t sourceStep = channels + int32_t(random() % 2);
  const int32_t outStep = channels + 1 + int32_t(random() % 2);
  std::vector<S> src(size_t(width * sourceStep)), cur(size_t(width * outStep));
  std::vector<S> outRow(cur.size(), 7), outPixel(cur.size(), 7);
  const VRect rect{0, 0, rows, width};
  byRow->Begin(rect);
  byPixel->Begin(rect);
  for (int32_t v = 0; v < rows; ++v) {
    if (modes) SetToolMode(int32_t(random() % 3));
    for (int32_t h = 0; h < width; ++h) {
      pixel(&src[size_t(h * sourceStep)]);
      for (int32_t c = 0; c <= channels; ++c) cur[size_t(h * outStep + c)] = S(random() % (D::kFull + 1));
    }
    byRow->ApplyRow(outRow.data(), outStep, cur.data(), outStep, src.data(), sourceStep, width);
    for (int32_t h = 0; h < width; ++h) {
      byPixel->Apply(&outPixel[size_t(h * outStep)], &cur[size_t(h * outStep)], &src[size_t(h * sourceStep)]);
      byPixel->Next();
    }
    if (outRow != outPixel) return ::testing::AssertionFailure() << "row " << v;
    byRow->Advance({1, -width});
    byPixel->Advance({1, -width});
  }
  byRow->End(rect);
  byPixel->End(rect);
  return ::testing::AssertionSuccess();
}

enum EAreas { kListsOnly, kKeepSeeds, kDropSeeds, kBothSeeds, kSingleSeeds, kWholeArea };

template <class D>
void CheckRandomCases(uint32_t seed) {
  constexpr int32_t kFull = D::kFull;
  constexpr int32_t kDepth = D::kDeep ? 16 : 8;
  // Near a colour: within a tenth of the scale either way.
  constexpr int32_t kNear = D::kDeep ? 2560 : 20;
  std::mt19937 random(seed);
  // The cells a pass drives lie within one host tile.
  const std::array<host::HVPoint, 4> tiles = {{{16, 32}, {64, 128}, {4, 64}, {128, 16}}};
  for (bool wide : {false, true}) {
    const bool before = AllowWideKeepDropLanes(wide);
    for (int32_t trial = 0; trial < 96; ++trial) {
      const EAreas areas = EAreas(trial % 6);
      const host::HVPoint tile = tiles[random() % tiles.size()];
      TOpRun run(kDepth, host::plugInModeRGBColor, 40, 70, tile);
      const int32_t rows = std::min(6, tile.v), width = 1 + int32_t(random() % uint32_t(std::min(70, tile.h)));
      // Local colours come in the document's three channels.
      const bool seeds = areas != kListsOnly && areas != kWholeArea;
      const int32_t channels = seeds ? 3 : std::array<int32_t, 3>{1, 3, 4}[random() % 3];
      auto sample = [&] { return int32_t(random() % 8 == 0 ? kFull : random() % (kFull + 1)); };
      auto colour = [&] {
        std::vector<uint16_t> p(static_cast<size_t>(channels));
        for (uint16_t& s : p) s = uint16_t(sample());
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
      auto block = [&](bool dot) {
        const int32_t v = int32_t(random() % uint32_t(rows)), h = int32_t(random() % uint32_t(width));
        if (dot) return VRect{v, h, v + 1, h + 1};
        return VRect{v, h, v + 1 + int32_t(random() % 4), h + 1 + int32_t(random() % 10)};
      };
      switch (areas) {
        case kListsOnly: break;
        case kKeepSeeds: PaintRect(GetKeepArea(), block(false), true); break;
        case kDropSeeds: PaintRect(GetDropArea(), block(false), true); break;
        case kBothSeeds:
          PaintRect(GetKeepArea(), block(false), true);
          PaintRect(GetDropArea(), block(false), true);
          break;
        case kSingleSeeds:
          PaintRect(GetKeepArea(), block(true), true);
          if (random() % 2) PaintRect(GetDropArea(), block(true), true);
          break;
        case kWholeArea: PaintRect(random() % 2 ? GetKeepArea() : GetDropArea(), {0, 0, 40, 70}, true); break;
      }
      KeepDropChannelCount = channels;
      auto pixel = [&](typename D::Sample* p) {
        // Half the pixels near a list colour, where the positions are interesting.
        const auto& near = random() % 2 ? keeps[random() % keeps.size()] : drops[random() % drops.size()];
        for (int32_t c = 0; c < channels; ++c)
          p[c] = typename D::Sample(random() % 2 ? std::clamp(int32_t(near[size_t(c)]) + int32_t(random() % (2 * kNear + 1)) - kNear, 0, kFull)
                                                 : sample());
      };
      ASSERT_TRUE(RowsMatch<D>(channels, width, rows, pixel, random))
          << "trial " << trial << " areas " << int(areas) << " wide " << wide;
    }
    AllowWideKeepDropLanes(before);
  }
}

TEST(DecontaminateRow, EightBitRowsGiveTheValuesOfApplyForAnyListsAreasAndTiles) {
  CheckRandomCases<TKeepDropDepth8>(53);
}

TEST(DecontaminateRow, SixteenBitRowsGiveTheValuesOfApplyForAnyListsAreasAndTiles) {
  CheckRandomCases<TKeepDropDepth16>(54);
}

// The sums are 32-bit in the lanes: at the most colours a side they take
// (the local slot included), every keep colour white and every drop colour
// black, so each direction is as large as it can be, and pixels a sample or
// two short of white, so each position is nearly full while the colour still
// moves, the lanes still give Apply's values; one colour more and the
// pixel-by-pixel form takes the row.
TEST(DecontaminateRow, TheMostColoursTheLanesTakeStillGiveTheValuesOfApply) {
  struct TCase {
    int32_t depth;
    int32_t colours;  // a side, the local slot included
    bool localSlot;
  };
  const TCase cases[] = {{8, 128, false}, {8, 128, true}, {8, 129, true}, {16, 127, false},
                         {16, 127, true}, {16, 128, false}};
  std::mt19937 random(55);
  for (const TCase& c : cases) {
    TOpRun run(c.depth, host::plugInModeRGBColor, 40, 70, {64, 128});
    const uint16_t full = c.depth == 16 ? 32768 : 255;
    const int32_t listed = c.colours - (c.localSlot ? 1 : 0);
    for (int32_t i = 0; i < listed; ++i) AddColour(*KeepColours, {full, full, full});
    for (int32_t i = 0; i < listed; ++i) AddColour(*DropColours, {0, 0, 0});
    // Seeds at the far corner: every pixel's local colour is theirs.
    if (c.localSlot) {
      PaintRect(GetKeepArea(), {30, 60, 31, 61}, true);
      PaintRect(GetDropArea(), {32, 60, 33, 61}, true);
    }
    KeepDropChannelCount = 3;
    SetToolMode(kEraseMode);
    const std::string name = std::to_string(c.depth) + " bits, " + std::to_string(c.colours) + " colours";
    if (c.depth == 16) {
      auto pixel = [&](uint16_t* p) {
        for (int32_t ch = 0; ch < 3; ++ch) p[ch] = uint16_t(random() % 4 ? 32768 - random() % 2 : random() % 32769);
      };
      EXPECT_TRUE(RowsMatch<TKeepDropDepth16>(3, 24, 2, pixel, random, false)) << name;
    } else {
      auto pixel = [&](uint8_t* p) {
        for (int32_t ch = 0; ch < 3; ++ch) p[ch] = uint8_t(random() % 4 ? 255 - random() % 2 : random() % 256);
      };
      EXPECT_TRUE(RowsMatch<TKeepDropDepth8>(3, 24, 2, pixel, random, false)) << name;
    }
  }
}

}  // namespace
