// The opacity fill contexts through the tiled flood fill over buffer images:
// which samples stop a full and a clear fill at both depths, the difference
// written (fill value XOR current opacity, nothing outside the region), the
// destination tiles given back where nothing changed, and a failing lock
// ending the fill.
#include "tools/OpacityFillContext.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "minihost/MiniHost.h"
#include "tests/core/host/BoundHost.h"
#include "tests/support/FourConnected.h"
#include "tests/support/SampleAccess.h"
#include "tests/support/EscProgress.h"

namespace {

constexpr int32_t kHeight = 90, kWidth = 130, kTile = 32;
const VRect kBounds{0, 0, kHeight, kWidth};

struct OpacityFill : testing::Test {
  TBoundHost bound;
  TQuietProgressScope quiet;
};


template <class Depth>
void CheckFill(const std::string& name, uint32_t fillValue, const std::vector<uint32_t>& stops,
               const std::vector<uint32_t>& joins, uint32_t barrierOneIn) {
  std::mt19937 random(3);
  TBufferImageOf<Depth> source(1, 1, kBounds, kTile, kTile), difference(1, 1, kBounds, kTile, kTile);
  std::vector<uint32_t> values(size_t(kHeight) * kWidth);
  // One pixel in `barrierOneIn` stops the fill (few: long runs); the
  // lower-right tile stays at a stop value throughout, so the fill never
  // gets into it.
  std::uniform_int_distribution<size_t> stop(0, stops.size() - 1), join(0, joins.size() - 1);
  for (int32_t v = 0; v < kHeight; ++v)
    for (int32_t h = 0; h < kWidth; ++h) {
      const bool barrier = random() % barrierOneIn == 0 || (v >= 64 && h >= 96);
      const uint32_t value = barrier ? stops[stop(random)] : joins[join(random)];
      values[size_t(v) * kWidth + size_t(h)] = value;
      Put(source, v, h, value);
    }
  std::vector<VPoint> seeds{{0, 0}, {40, 70}, {89, 0}, {40, 70}};
  for (const VPoint& s : seeds) {
    Put(source, s.v, s.h, joins[0]);
    values[size_t(s.v) * kWidth + size_t(s.h)] = joins[0];
  }
  {
    TFillContextOf<Depth> context(source, difference, typename Depth::Sample(fillValue), kBounds,
                                  VPoint{kTile, kTile});
    TiledFloodFill(seeds.data(), seeds.data() + seeds.size(), context, 2);
  }
  // The region by a plain breadth-first walk over the same stop rule.
  const std::vector<uint8_t> in = FourConnectedRegion(kWidth, kHeight, seeds, [&](size_t i) {
    return fillValue ? values[i] < fillValue : values[i] != 0;
  });
  int32_t wrong = 0, filled = 0;
  typename Depth::Sample uniform[4] = {1, 1, 1, 1};
  EXPECT_TRUE(difference.IsUniform(VRect{64, 96, kHeight, kWidth}, uniform) && uniform[0] == 0)
      << name << ": the tile the fill only touched keeps no storage";
  for (int32_t v = 0; v < kHeight; ++v)
    for (int32_t h = 0; h < kWidth; ++h) {
      const size_t i = size_t(v) * kWidth + size_t(h);
      const uint32_t want = in[i] ? fillValue ^ values[i] : 0;
      filled += in[i];
      if (Get(difference, v, h) != want && wrong++ < 5)
        ADD_FAILURE() << name << " at " << v << "," << h << ": " << Get(difference, v, h) << " want " << want;
    }
  EXPECT_EQ(wrong, 0) << name;
  EXPECT_GT(filled, 100) << name << ": the seeds reach a region worth the name";
}

TEST_F(OpacityFill, FullAndClearFillsStopAtTheFillValueAndWriteItsDifference) {
  for (const uint32_t oneIn : {3u, 40u}) {
    const std::string barriers = " barriers 1/" + std::to_string(oneIn);
    CheckFill<TDepthOps8>("8-bit full" + barriers, 255, {255}, {0, 1, 128, 254}, oneIn);
    CheckFill<TDepthOps8>("8-bit clear" + barriers, 0, {0}, {1, 77, 254, 255}, oneIn);
    // 16-bit samples above 32768 count as full.
    CheckFill<TDepthOps16>("16-bit full" + barriers, 32768, {32768, 32769, 65535}, {0, 1, 16384, 32767}, oneIn);
    CheckFill<TDepthOps16>("16-bit clear" + barriers, 0, {0}, {1, 32767, 32768, 40000}, oneIn);
  }
}

TEST_F(OpacityFill, FailingLockEndsTheFillWithItsException) {
  TBufferImage source(1, 1, kBounds, kTile, kTile), difference(1, 1, kBounds, kTile, kTile);
  const VPoint seed{5, 5};
  for (int32_t v = 0; v < kHeight; v += kTile)
    for (int32_t h = 0; h < kWidth; h += kTile) Put(source, v, h, 0);  // mapped: only the destination allocates
  TFillContext context(source, difference, 255, kBounds, VPoint{kTile, kTile});
  // The first tile's destination gets its storage, the next one's fails.
  bound.host.FailCalls(minihost::ECallback::kAllocateBuffer, -108, 1, 1);
  EXPECT_THROW(TiledFloodFill(&seed, &seed + 1, context, 2), std::bad_alloc);
  EXPECT_EQ(Get(difference, 5, 5), 255u) << "what was filled before stays";
  EXPECT_EQ(Get(difference, 31, 31), 255u);
  EXPECT_EQ(Get(difference, 40, 40), 0u);
}

TEST_F(OpacityFill, ChannelIndexOutsideItsImageIsRefused) {
  TBufferImage source(1, 1, kBounds, kTile, kTile), difference(1, 1, kBounds, kTile, kTile);
  EXPECT_THROW(TFillContext(source, difference, 255, kBounds, VPoint{kTile, kTile}, 1), std::invalid_argument);
  EXPECT_THROW(TFillContext(source, difference, 255, kBounds, VPoint{kTile, kTile}, 0, -1),
               std::invalid_argument);
}

}  // namespace
