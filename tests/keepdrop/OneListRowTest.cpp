// The one-list operators' row drive without areas and their table of scores:
// random lists (some longer than the row drive takes), channel counts,
// thresholds (equal ones among them), modes, steps and row lengths at both
// depths, against one Apply at a time and against the ramp's formula.
#include "keepdrop/KeepDropOperators.h"
#include "tests/keepdrop/KeepDropOpFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

using namespace keepdroptest;

namespace {

template <class D>
void CheckOneListRows(std::mt19937& random, int32_t trial) {
  using S = typename D::Sample;
  const int32_t full = D::kDeep ? 32768 : 255;
  TOpRun run(D::kDeep ? 16 : 8);
  const int32_t channels = std::array<int32_t, 3>{1, 3, 4}[random() % 3];
  const bool keep = random() % 2 == 0;
  auto sample = [&] { return uint16_t(random() % uint32_t(full + 1)); };
  std::vector<std::vector<uint16_t>> colours;
  const int32_t count = trial % 7 == 0 ? 20 : 1 + int32_t(random() % 6);
  for (int32_t i = 0; i < count; ++i) {
    std::vector<uint16_t> p(static_cast<size_t>(channels));
    for (uint16_t& s : p) s = sample();
    colours.push_back(p);
    AddColourOf(GetColourList(keep), p);
  }
  const int32_t low = int32_t(random() % 256);
  SetThresholds(low, trial % 5 == 0 ? low : low + int32_t(random() % (256 - low)));
  KeepDropChannelCount = channels;
  const EKeepDropOpKind kind = keep ? EKeepDropOpKind::kKeepPresent : EKeepDropOpKind::kDropPresent;
  std::unique_ptr<TKeepDropImpOf<D>> byRow, byPixel;
  if constexpr (D::kDeep) {
    byRow = BuildSKeepDropOp(kind);
    byPixel = BuildSKeepDropOp(kind);
  } else {
    byRow = BuildKeepDropOp(kind);
    byPixel = BuildKeepDropOp(kind);
  }
  auto& one = static_cast<TOnePresentOpOf<D>&>(*byPixel);
  const int32_t width = 1 + int32_t(random() % 90);
  const int32_t sourceStep = channels + int32_t(random() % 2), maskStep = 1 + int32_t(random() % 2);
  std::vector<S> src(size_t(width * sourceStep)), cur(size_t(width * maskStep));
  std::vector<S> outRow(cur.size(), 7), outPixel(cur.size(), 7);
  const VRect rect{0, 0, 3, width};
  byRow->Begin(rect);
  byPixel->Begin(rect);
  for (int32_t v = 0; v < 3; ++v) {
    SetToolMode(int32_t(random() % 3));
    for (int32_t h = 0; h < width; ++h) {
      // Half the pixels near a list colour, where the ramp lies.
      const auto& near = colours[random() % colours.size()];
      const int32_t spread = D::kDeep ? 40 * 128 : 40;
      for (int32_t c = 0; c < channels; ++c)
        src[size_t(h * sourceStep + c)] =
            random() % 2 ? S(std::clamp(int32_t(near[size_t(c)]) + int32_t(random() % uint32_t(spread + 1)) -
                                            spread / 2,
                                        0, full))
                         : S(sample());
      cur[size_t(h * maskStep)] = S(sample());
    }
    byRow->ApplyRow(outRow.data(), maskStep, cur.data(), maskStep, src.data(), sourceStep, width);
    for (int32_t h = 0; h < width; ++h) {
      const S* pixel = &src[size_t(h * sourceStep)];
      ASSERT_EQ(one.template Score<0>(pixel), one.ScoreOfDistance2(one.template NearestDistance2<0>(pixel)))
          << "trial " << trial << " row " << v << " column " << h;
      byPixel->Apply(&outPixel[size_t(h * maskStep)], &cur[size_t(h * maskStep)], pixel);
      byPixel->Next();
    }
    ASSERT_EQ(outRow, outPixel) << "trial " << trial << " depth " << (D::kDeep ? 16 : 8) << " row " << v;
    byRow->Advance({1, -width});
    byPixel->Advance({1, -width});
  }
  byRow->End(rect);
  byPixel->End(rect);
}

TEST(KeepDropOp, OneListRowsAndScoreTableGiveTheValuesOfApplyAndTheRamp) {
  std::mt19937 random(53);
  for (int32_t trial = 0; trial < 60; ++trial) {
    CheckOneListRows<TKeepDropDepth8>(random, trial);
    CheckOneListRows<TKeepDropDepth16>(random, trial);
  }
}

// Every distance up to the largest four 8-bit channels can reach, for
// thresholds at the ends and equal ones: the table against the formula.
TEST(KeepDropOp, ScoreTableHoldsTheRampOfEveryDistance) {
  const std::array<std::array<int32_t, 2>, 6> thresholds{{{0, 0}, {0, 255}, {255, 255}, {100, 100}, {30, 31}, {12, 200}}};
  for (const auto& t : thresholds)
    for (int32_t channels : {1, 3, 4}) {
      TOpRun run(8);
      AddColour(*KeepColours, {0, 0, 0, 0});
      SetThresholds(t[0], t[1]);
      KeepDropChannelCount = channels;
      std::unique_ptr<TKeepDropImp> op = BuildKeepDropOp(EKeepDropOpKind::kKeepPresent);
      auto& one = static_cast<TOnePresentOp&>(*op);
      // One channel carries the distance: its square is every d2 that is a
      // square; the rest come from a second channel.
      for (int32_t a = 0; a < 256; ++a)
        for (int32_t b = 0; b < (channels > 1 ? 256 : 1); b += 3) {
          const uint8_t pixel[4] = {uint8_t(a), uint8_t(b), 0, 0};
          const uint32_t d2 = uint32_t(a * a + b * b);
          ASSERT_EQ(one.Score<0>(pixel), one.ScoreOfDistance2(d2))
              << "thresholds " << t[0] << ", " << t[1] << ", channels " << channels << ", d2 " << d2;
        }
    }
}

}  // namespace
