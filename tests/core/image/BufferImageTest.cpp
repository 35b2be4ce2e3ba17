#include "core/framework/Exceptions.h"
#include "core/image/AreaTransfer.h"
#include "core/image/BufferImage.h"
#include "core/image/TiledBitmap.h"
#include "tests/core/host/BoundHost.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace {

class BufferImages : public testing::Test {
 protected:
  TBoundHost bound;
  int32_t LiveBuffers() { return bound.host.LiveBuffers(); }
};

TEST_F(BufferImages, FreshImageReadsAsZeroWithoutStorage) {
  TBufferImage image(3, 3, VRect{0, 0, 100, 150}, 64, 64);  // 2 x 3 tiles
  uint8_t value[4] = {9, 9, 9, 9};
  EXPECT_TRUE(image.IsUniform(image, value));
  EXPECT_EQ(value[0] + value[1] + value[2], 0);
  EXPECT_EQ(value[3], 9);
  EXPECT_EQ(image.MemorySize(), sizeof(TBufferImage) + 6 * (4 + 3));
  TSBufferImage deep(2, 1, VRect{0, 0, 100, 150}, 64, 64);
  EXPECT_EQ(deep.MemorySize(), sizeof(TSBufferImage) + 6 * (4 + 2 * 2));

  std::vector<uint8_t> pixels(100 * 150 * 3, 7);
  ReadImageArea8(image, image, VPixelLock{pixels.data(), 3, 150 * 3});
  std::vector<uint16_t> samples(100 * 150 * 2, 7);
  ReadImageArea16(deep, deep, VPixelLock{samples.data(), 2, 150 * 2});
  EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 0));
  EXPECT_EQ(samples, std::vector<uint16_t>(samples.size(), 0));
  EXPECT_EQ(image.MappedTiles() + deep.MappedTiles(), 0);
  EXPECT_EQ(LiveBuffers(), 0);
}

TEST_F(BufferImages, ChannelCountOrTileSizeOutOfRangeIsRefused) {
  struct Case {
    const char* name;
    int32_t channels, tileHeight, tileWidth;
  } cases[] = {{"no channel", 0, 64, 64}, {"five channels", 5, 64, 64}, {"tile height 0", 1, 0, 64},
               {"negative tile width", 3, 64, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(TBufferImage(c.channels, 1, VRect{0, 0, 100, 100}, c.tileHeight, c.tileWidth),
                 std::invalid_argument);
    EXPECT_THROW(TSBufferImage(c.channels, 1, VRect{0, 0, 100, 100}, c.tileHeight, c.tileWidth),
                 std::invalid_argument);
  }
  EXPECT_EQ(LiveBuffers(), 0);
}

// The grid divides with truncation, which is only the floor from 0 on: a tile
// left of or above 0 would be found as the one after it, and its lock would
// point before that tile's storage.
TEST_F(BufferImages, BoundsReachingBelowZeroAreRefused) {
  for (VRect bounds : {VRect{-10, 0, 50, 50}, VRect{0, -1, 50, 50}, VRect{-64, -64, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << bounds.top << "," << bounds.left);
    EXPECT_THROW(TBufferImage(1, 1, bounds, 32, 32), std::invalid_argument);
    EXPECT_THROW(TSBufferImage(1, 1, bounds, 32, 32), std::invalid_argument);
    EXPECT_THROW(ITiledBitmap(bounds, VPoint{32, 32}, false), std::invalid_argument);
  }
  // No pixel, no grid to get wrong.
  TBufferImage empty(1, 1, VRect{-5, -5, -5, -5}, 32, 32);
  EXPECT_EQ(empty.Grid().TileCount(), 0);
}

TEST_F(BufferImages, LockWithoutAllocateOfAnUnmappedTileThrowsItsFillValue) {
  TSBufferImage image(3, 3, VRect{0, 0, 64, 64}, 32, 32);
  const uint16_t fill[3] = {1, 32768, 300};
  image.UnmapTile(VPoint{40, 40}, fill);
  VPixelLock lock{};
  VRect rect{33, 33, 40, 40};
  try {
    image.Lock16(lock, rect, false);
    FAIL() << "no XUnmapped";
  } catch (const XUnmapped& e) {
    EXPECT_EQ(e.Value(0), 1);
    EXPECT_EQ(e.Value(1), 32768);
    EXPECT_EQ(e.Value(2), 300);
    EXPECT_EQ(e.Value(3), 0);
  }
  // With allocate: storage in which every pixel is the fill value.
  image.Lock16(lock, rect, true);
  EXPECT_EQ(lock.columnStep, 3);
  EXPECT_EQ(lock.rowStep, 32 * 3);
  for (int32_t v = 0; v < 7; ++v)
    for (int32_t h = 0; h < 7; ++h)
      for (int32_t c = 0; c < 3; ++c) ASSERT_EQ(PixelAt16(lock, v, h).Samples()[c], fill[c]);
  image.Unlock16(rect);
  EXPECT_EQ(image.MappedTiles(), 1);
  // The other depth's lock is empty and touches nothing.
  VRect other = rect;
  image.Lock8(lock, other, true);
  EXPECT_EQ(lock.data, nullptr);
  EXPECT_EQ(lock.columnStep + lock.rowStep, 0);
}

TEST_F(BufferImages, UniformTileIsFreedByCompactAndReportsItsValue) {
  TBufferImage image(1, 1, VRect{0, 0, 64, 128}, 64, 64);
  {
    TPixelLock lock(image, VRect{0, 64, 64, 128}, true);
    FillRect8(lock.Lock(), 77, 64, 64);
  }
  EXPECT_EQ(image.MappedTiles(), 1);
  uint8_t value = 0;
  EXPECT_FALSE(image.IsUniform(VRect{0, 64, 64, 128}, &value));
  image.Compact(image);
  EXPECT_EQ(image.MappedTiles(), 0);
  EXPECT_EQ(LiveBuffers(), 0);
  EXPECT_TRUE(image.IsUniform(VRect{0, 64, 64, 128}, &value));
  EXPECT_EQ(value, 77);
  EXPECT_FALSE(image.IsUniform(image, &value));
  EXPECT_EQ(value, 0);  // the first tile's
  // A tile with one differing pixel stays.
  {
    TPixelLock lock(image, VRect{5, 5, 6, 6}, true);
    lock.Bytes()[0] = 1;
  }
  image.Compact(image);
  EXPECT_EQ(image.MappedTiles(), 1);
}

TEST_F(BufferImages, LocksClipToTheBoundsAndRefuseWhatIsLeftEmpty) {
  TBufferImage image(1, 1, VRect{10, 10, 50, 50}, 32, 32);
  VPixelLock lock{};
  struct Case {
    const char* name;
    VRect rect, clipped;
  } cases[] = {{"beyond the bottom right", {40, 40, 60, 60}, {40, 40, 50, 50}},
               {"beyond the top left", {0, 0, 20, 20}, {10, 10, 20, 20}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VRect r = c.rect;
    image.Lock8(lock, r, true);
    EXPECT_EQ(r, c.clipped);
    image.Unlock8(r);
  }
  for (VRect outside : {VRect{60, 60, 70, 70}, VRect{20, 20, 20, 30}}) {
    VRect r = outside;
    EXPECT_THROW(image.Lock8(lock, r, true), XLock);
  }
  // Bounds off the grid: the edge tiles are smaller, and so are their row steps.
  VRect r{12, 40, 20, 45};
  image.Lock8(lock, r, true);
  EXPECT_EQ(lock.rowStep, 50 - 32);
  image.Unlock8(r);
  r = VRect{12, 12, 20, 20};
  image.Lock8(lock, r, true);
  EXPECT_EQ(lock.rowStep, 32 - 10);
  image.Unlock8(r);
}

TEST_F(BufferImages, OpenCrossTileLockRefusesEveryFurtherLockUntilItsUnlock) {
  TBufferImage image(1, 1, VRect{0, 0, 64, 128}, 64, 64);
  VPixelLock across{}, inside{}, second{};
  VRect a{10, 50, 20, 80}, one{0, 0, 5, 5}, two{0, 70, 5, 75};
  image.Lock8(across, a, true);
  EXPECT_EQ(across.rowStep, 30);
  FillRect8(across, 200, 10, 30);
  const uint32_t withCopy = image.MemorySize();
  VRect r = one;
  EXPECT_THROW(image.Lock8(inside, r, true), XLock);
  image.Unlock8(a);
  EXPECT_EQ(image.MemorySize(), withCopy - 300);
  // Two single-tile locks at once, pointing into the tiles without a copy.
  image.Lock8(inside, one, true);
  image.Lock8(second, two, true);
  EXPECT_EQ(inside.rowStep, 64);
  EXPECT_EQ(bound.host.Calls(minihost::ECallback::kAllocateBuffer), 2);
  EXPECT_EQ(PixelAt8(second, 10, 0).Bytes()[0], 200);  // written back from the copy
  image.Unlock8(two);
  image.Unlock8(one);
}

// Everything later stands on these images: random locks (inside tiles and
// across them), writes, unmaps and compacts, checked against a plain array.
template <class Image, class Sample, class Depth>
void RunModel(uint32_t seed, int32_t channels) {
  std::mt19937 random(seed);
  const XRect bounds(5, 3, 83, 70);
  const int32_t w = bounds.Width(), n = channels;
  Image image(channels, 1, bounds, 16, 24);
  std::vector<Sample> model(size_t(bounds.Height() * w * n), 0);
  auto cell = [&](int32_t v, int32_t h, int32_t c) -> Sample& {
    return model[(size_t(v - bounds.top) * size_t(w) + size_t(h - bounds.left)) * size_t(n) + size_t(c)];
  };
  auto randomRect = [&] {
    int32_t t = bounds.top - 4 + int32_t(random() % 90), l = bounds.left - 4 + int32_t(random() % 75);
    return VRect{t, l, t + 1 + int32_t(random() % 30), l + 1 + int32_t(random() % 40)};
  };
  const Sample top = sizeof(Sample) == 1 ? 255 : 32768;
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
    const int what = int(random() % 10);
    if (what < 5) {  // lock, compare, write some pixels, unlock
      VRect r = randomRect();
      XRect clipped = IntersectRects(r, bounds);
      const bool allocate = random() % 4 != 0;
      VPixelLock lock{};
      try {
        lock = Depth::Lock(image, r, allocate);
      } catch (const XLock&) {
        // Unmapped without allocate, or clipped to nothing: the model says which.
        ASSERT_TRUE(clipped.IsEmpty() || !allocate);
        continue;
      }
      ASSERT_FALSE(clipped.IsEmpty());
      const Sample value = Sample(random() % (top + 1u));
      for (int32_t v = clipped.top; v < clipped.bottom; ++v)
        for (int32_t h = clipped.left; h < clipped.right; ++h)
          for (int32_t c = 0; c < n; ++c) {
            Sample* p = static_cast<Sample*>(Depth::At(lock, v - r.top, h - r.left).data) + c;
            ASSERT_EQ(*p, cell(v, h, c)) << v << "," << h << "," << c;
            if ((v + h + c) % 3 == 0) *p = cell(v, h, c) = value;
          }
      Depth::Unlock(image, r);
    } else if (what < 7) {  // area write and read
      VRect r = IntersectRects(randomRect(), bounds);
      if (XRect(r).IsEmpty()) continue;
      std::vector<Sample> area(size_t(XRect(r).Height() * XRect(r).Width() * n));
      const Sample value = Sample(random() % (top + 1u));
      for (Sample& s : area) s = value;
      const VPixelLock at{area.data(), n, XRect(r).Width() * n};
      if constexpr (sizeof(Sample) == 1) WriteImageArea8(image, r, at); else WriteImageArea16(image, r, at);
      for (int32_t v = r.top; v < r.bottom; ++v)
        for (int32_t h = r.left; h < r.right; ++h)
          for (int32_t c = 0; c < n; ++c) cell(v, h, c) = value;
    } else if (what < 8) {  // unmap a tile with a new value
      const int32_t v = bounds.top + int32_t(random() % uint32_t(bounds.Height()));
      const int32_t h = bounds.left + int32_t(random() % uint32_t(w));
      const Sample fill[4] = {Sample(random() % (top + 1u)), Sample(1), Sample(top), Sample(2)};
      image.UnmapTile(VPoint{v, h}, fill);
      const XRect tile = image.Grid().TileRectAt(v, h);
      for (int32_t tv = tile.top; tv < tile.bottom; ++tv)
        for (int32_t th = tile.left; th < tile.right; ++th)
          for (int32_t c = 0; c < n; ++c) cell(tv, th, c) = fill[c];
    } else {  // compact; the pixels stay
      image.Compact(IntersectRects(randomRect(), bounds));
    }
  }
  std::vector<Sample> whole(model.size());
  const VPixelLock at{whole.data(), n, w * n};
  if constexpr (sizeof(Sample) == 1) ReadImageArea8(image, bounds, at); else ReadImageArea16(image, bounds, at);
  EXPECT_EQ(whole, model);
  // Compacting everything leaves storage only where pixels differ.
  image.Compact(bounds);
  ITileRectIterator tiles(bounds, image.TileSize());
  while (tiles.Next()) {
    bool same = true;
    for (int32_t v = tiles.top; v < tiles.bottom; ++v)
      for (int32_t h = tiles.left; h < tiles.right; ++h)
        for (int32_t c = 0; c < n; ++c) same = same && cell(v, h, c) == cell(tiles.top, tiles.left, c);
    Sample value[4];
    EXPECT_EQ(image.IsUniform(tiles, value), same) << tiles.top << "," << tiles.left;
  }
}

TEST_F(BufferImages, RandomLocksWritesAndCompactsAgreeWithAPlainArray) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    RunModel<TBufferImage, uint8_t, TDepthOps8>(seed, 1);
    RunModel<TBufferImage, uint8_t, TDepthOps8>(seed, 3);
    RunModel<TSBufferImage, uint16_t, TDepthOps16>(seed, 1);
    RunModel<TSBufferImage, uint16_t, TDepthOps16>(seed, 4);
  }
  EXPECT_EQ(LiveBuffers(), 0);
}

}  // namespace
