// The mini host's tiled channels and its 8/16-bit sample rounding.
#include "minihost/Channel.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using minihost::TChannel;

namespace {

TEST(MiniHostChannel, SampleRoundingIsTheSameBothWaysAndRoundTrips) {
  // Wide samples run from 0 to 32768, so widening is v * 32768 / 255 to the nearest: 1 gives
  // 128.50 and becomes 129, 254 gives 32639.498 and becomes 32639.
  struct Case {
    uint8_t narrow;
    uint16_t wide;
  } cases[] = {{0, 0}, {1, 129}, {128, 16448}, {254, 32639}, {255, 32768}};
  for (const Case& c : cases) {
    EXPECT_EQ(minihost::Sample8To16(c.narrow), c.wide) << int(c.narrow);
    EXPECT_EQ(minihost::Sample16To8(c.wide), c.narrow) << int(c.narrow);
  }
  for (int v = 0; v < 256; ++v)
    EXPECT_EQ(minihost::Sample16To8(minihost::Sample8To16(uint8_t(v))), v) << v;
  // Halves round up: 64 / 32768 * 255 = 0.498, 65 -> 0.506.
  EXPECT_EQ(minihost::Sample16To8(64), 0);
  EXPECT_EQ(minihost::Sample16To8(65), 1);
}

TEST(MiniHostChannel, TilesFollowTheGridFromZeroAndReadsClipToTheBounds) {
  // Bounds are top, left, bottom, right, the last two exclusive. Tile edges lie at multiples of
  // the tile size from 0, not from the bounds: columns 10 to 129 touch the tiles starting at 0, 64
  // and 128, so 3 across, and rows -5 to 4 straddle 0, so 2 down. Bounds without rows have no
  // tiles in either direction.
  struct Case {
    host::HVRect bounds;
    host::HVPoint tile;
    int32_t down, across;
  } cases[] = {{{0, 0, 64, 64}, {64, 64}, 1, 1},
               {{10, 10, 70, 130}, {64, 64}, 2, 3},
               {{-5, 0, 5, 128}, {64, 64}, 2, 2},
               {{0, 0, 0, 10}, {64, 64}, 0, 0}};
  for (const Case& c : cases) {
    TChannel ch(c.bounds, 8, c.tile);
    EXPECT_EQ(ch.TilesDown(), c.down) << c.bounds.top << "," << c.bounds.left;
    EXPECT_EQ(ch.TilesAcross(), c.across) << c.bounds.top << "," << c.bounds.left;
  }
  // The last argument fills the channel: untouched pixels inside read 7, while pixels outside read
  // 0.
  TChannel ch({10, 10, 70, 130}, 8, {16, 16}, 7);
  ch.SetSample(69, 129, 200);
  ch.SetSample(70, 129, 1);  // outside: dropped
  EXPECT_EQ(ch.Sample(69, 129), 200);
  EXPECT_EQ(ch.Sample(70, 129), 0);
  EXPECT_EQ(ch.Sample(10, 10), 7);
  uint8_t out[4] = {};
  // Read cuts the rectangle down in place to what the channel holds, here rows 68 to 69 and
  // columns 128 to 129. With 16 bits a row and 8 a pixel, (69, 129) lands at byte 1 * 2 + 1 = 3.
  host::HVRect r{68, 128, 80, 140};
  ASSERT_EQ(ch.Read(0, r, {out, 16, 8, 0, 8}), 0);
  EXPECT_EQ(r.bottom, 70);
  EXPECT_EQ(r.right, 130);
  EXPECT_EQ(out[3], 200);  // first pixel read sits first
}

TEST(MiniHostChannel, MemoryDepthsConvertBetween8And16AndPackOneBit) {
  TChannel deep({0, 0, 1, 2}, 16);
  deep.SetSample(0, 0, 32768);
  deep.SetSample(0, 1, 16448);
  // Memory and channel differ in depth, so the transfer rounds each sample: 16448 * 255 / 32768 =
  // 127.998 reads as 128, and the 1 written below is stored as 129.
  uint8_t narrow[2];
  host::HVRect r{0, 0, 1, 2};
  ASSERT_EQ(deep.Read(0, r, {narrow, 16, 8, 0, 8}), 0);
  EXPECT_EQ(narrow[0], 255);
  EXPECT_EQ(narrow[1], 128);
  uint8_t in[2] = {1, 0};
  ASSERT_EQ(deep.Write({0, 0, 1, 2}, {in, 16, 8, 0, 8}), 0);
  EXPECT_EQ(deep.Sample(0, 0), 129);

  TChannel bits({0, 0, 2, 10}, 1);
  // The highest bit of a byte is the leftmost pixel: 0xA0 sets columns 0 and 2, 0x40 in the second
  // byte column 9, and 0x80 in the fourth column 8 of row 1. The last 6 bits of each row are
  // padding.
  uint8_t packed[4] = {0xA0, 0x40, 0x00, 0x80};  // two rows of 16 bits
  ASSERT_EQ(bits.Write({0, 0, 2, 10}, {packed, 16, 1, 0, 1}), 0);
  EXPECT_EQ(bits.Sample(0, 0), 1);
  EXPECT_EQ(bits.Sample(0, 1), 0);
  EXPECT_EQ(bits.Sample(0, 2), 1);
  EXPECT_EQ(bits.Sample(0, 9), 1);
  EXPECT_EQ(bits.Sample(1, 7), 0);
  EXPECT_EQ(bits.Sample(1, 8), 1);
  uint8_t back[4] = {};
  r = {0, 0, 2, 10};
  ASSERT_EQ(bits.Read(0, r, {back, 16, 1, 0, 1}), 0);
  EXPECT_EQ(back[0], 0xA0);
  EXPECT_EQ(back[1], 0x40);
  // A 1-bit channel is not read at 8 bits.
  EXPECT_EQ(bits.Read(0, r, {back, 16, 8, 0, 8}), host::FourCC("Parm"));
}

// One-bit transfers move whole tile rows: against the sample-by-sample
// addressing, over random tilings, rectangles reaching past the bounds, bit
// offsets and row strides; memory bits outside the pixels stay as they were,
// and any nonzero sample reads as 1.
TEST(MiniHostChannel, OneBitTransfersMatchTheSampleBySampleFormAtAnyPlacement) {
  std::mt19937 random(1);
  for (int32_t trial = 0; trial < 200; ++trial) {
    const host::HVRect bounds{int32_t(random() % 9), int32_t(random() % 9), 10 + int32_t(random() % 30),
                              10 + int32_t(random() % 70)};
    TChannel bits(bounds, 1, {int32_t(1 + random() % 20), int32_t(1 + random() % 40)});
    const int32_t top = int32_t(random() % 40) - 5, left = int32_t(random() % 80) - 5;
    const host::HVRect rect{top, left, top + 1 + int32_t(random() % 25), left + 1 + int32_t(random() % 60)};
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    // The stride covers offset and width but need not be a multiple of 8, so later rows can start
    // inside a byte.
    const int32_t offset = int32_t(random() % 20), rowBits = width + offset + int32_t(random() % 40);
    const host::PixelMemoryDesc layout{nullptr, rowBits, 1, 0, 1};
    std::vector<uint8_t> in(size_t((int64_t(height) * rowBits + offset) / 8 + 2));
    for (uint8_t& b : in) b = uint8_t(random());
    host::PixelMemoryDesc from = layout;
    from.data = in.data();
    from.bitOffset = offset;
    ASSERT_EQ(bits.Write(rect, from), 0);
    for (int32_t v = bounds.top; v < bounds.bottom; ++v)
      for (int32_t h = bounds.left; h < bounds.right; ++h) {
        const bool inside = v >= rect.top && v < rect.bottom && h >= rect.left && h < rect.right;
        const uint16_t want = inside ? minihost::LoadSample(from, v - rect.top, h - rect.left) : 0;
        ASSERT_EQ(bits.Sample(v, h), want) << "trial " << trial << " at " << v << ", " << h;
      }
    if (random() % 2) bits.SetSample(bounds.top, bounds.left, 5);
    std::vector<uint8_t> out(in.size()), before(in.size());
    for (uint8_t& b : out) b = uint8_t(random());
    before = out;
    host::PixelMemoryDesc to = layout;
    to.data = out.data();
    to.bitOffset = int32_t(random() % 20);
    to.rowBits = width + to.bitOffset + int32_t(random() % 40);
    out.resize(size_t((int64_t(height) * to.rowBits + to.bitOffset) / 8 + 2));
    before.resize(out.size());
    // The resize may have moved the storage, so the pointer is taken again.
    to.data = out.data();
    std::vector<uint8_t> expected = before;
    host::HVRect r = rect;
    ASSERT_EQ(bits.Read(0, r, to), 0);
    host::PixelMemoryDesc oracle = to;
    oracle.data = expected.data();
    // Read has clipped r, and the memory starts at its new corner, so the oracle counts from r and
    // not from rect.
    for (int32_t v = r.top; v < r.bottom; ++v)
      for (int32_t h = r.left; h < r.right; ++h)
        minihost::StoreSample(oracle, v - r.top, h - r.left, bits.Sample(v, h) != 0);
    ASSERT_EQ(out, expected) << "trial " << trial;
  }
}

TEST(MiniHostChannel, ScaledReadsTakeTheSourceLevelsSamples) {
  TChannel ch({0, 0, 64, 64}, 8, {32, 32});
  // The largest value is 63 * 4 + 63 / 16 = 255, which just fits 8 bits, and every row differs, so
  // a sample from a wrong row is noticed.
  for (int32_t v = 0; v < 64; ++v)
    for (int32_t h = 0; h < 64; ++h) ch.SetSample(v, h, uint16_t(v * 4 + h / 16));
  // Each level halves the size, and the one taken is the coarsest still no smaller than the
  // destination: 64 to 20 needs level 1 (32), as level 2 has only 16. For 8 x 16 the smaller
  // shrink, 4 across, decides and gives level 2.
  struct Case {
    host::HVRect destination;
    int32_t level;
  } cases[] = {{{0, 0, 64, 64}, 0}, {{0, 0, 32, 32}, 1}, {{0, 0, 20, 20}, 1}, {{0, 0, 8, 16}, 2}};
  for (const Case& c : cases) {
    host::PSScaling s{{0, 0, 64, 64}, c.destination};
    EXPECT_EQ(ch.SourceLevel(s), c.level) << c.destination.bottom;
    uint8_t out[64 * 64];
    host::HVRect r = c.destination;
    int32_t w = c.destination.right;
    ASSERT_EQ(ch.ReadScaled(r, s, {out, w * 8, 8, 0, 8}), 0);
    for (int32_t v = 0; v < r.bottom; ++v)
      for (int32_t h = 0; h < w; ++h)
        ASSERT_EQ(out[v * w + h], ch.ScaledSample(s, v, h)) << c.destination.bottom;
  }
  // At level 1 destination row 5 centres on source row 11 and takes row 10.
  host::PSScaling half{{0, 0, 64, 64}, {0, 0, 32, 32}};
  EXPECT_EQ(ch.ScaledSample(half, 5, 0), ch.Sample(10, 0));
  EXPECT_EQ(ch.LevelBounds(2).bottom, 16);
}

}  // namespace
