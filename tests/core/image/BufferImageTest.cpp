#include "base/Exceptions.h"
#include "core/image/AreaTransfer.h"
#include "core/image/BufferImage.h"
#include "core/image/TiledBitmap.h"
#include "tests/core/host/BoundHost.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Dabs lock a whole tile by its number: the same storage a lock of the tile
// gives, allocated with its fill value, and refused while a copy is open.
TEST_F(BufferImages, WholeTileLockByNumberIsTheTilesOwnStorage) {
  TBufferImage image(1, 1, VRect{0, 0, 64, 100}, 64, 64);
  const uint8_t seven = 7;
  image.UnmapTile(VPoint{0, 64}, &seven);
  const XRect tile = image.Grid().TileRectAt(0, 64);
  ASSERT_EQ(tile.Width(), 36);
  const VPixelLock whole = image.LockTileAt(image.Grid().IndexAt(0, 64), tile, true);
  EXPECT_EQ(whole.rowStep, 36);
  EXPECT_EQ(PixelAt8(whole, 63, 35).Bytes()[0], 7);
  PixelAt8(whole, 5, 3).Bytes()[0] = 90;
  image.UnlockTileAt(image.Grid().IndexAt(0, 64));
  EXPECT_EQ(image.MappedTiles(), 1);
  {
    TPixelLock l(image, VRect{5, 67, 6, 68}, false);
    EXPECT_EQ(l.Bytes()[0], 90);
  }
  VPixelLock across{};
  VRect a{0, 50, 10, 80};
  image.Lock8(across, a, true);
  EXPECT_THROW(image.LockTileAt(0, image.Grid().TileRectAt(0, 0), true), XLock);
  image.Unlock8(a);
}

// A tile's area in 32 bits wraps (65537 x 65537 to 131073, 65536 x 65536 to
// 0), which let a small buffer through the size check and the fill run past it.
TEST_F(BufferImages, TileLargerThanAnyBufferIsRefusedBeforeTheHostIsAsked) {
  struct Case {
    const char* name;
    int32_t side, channels;
    bool deep;
  } cases[] = {{"65537 square, one channel", 65537, 1, false},
               {"65536 square, 16 bits", 65536, 1, true},
               {"40000 square, four channels", 40000, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VPixelLock lock{};
    VRect r{0, 0, 2, 2};
    if (c.deep) {
      TSBufferImage image(c.channels, 1, VRect{0, 0, c.side, c.side}, c.side, c.side);
      EXPECT_THROW(image.Lock16(lock, r, true), std::bad_alloc);
      EXPECT_EQ(image.MappedTiles(), 0);
    } else {
      TBufferImage image(c.channels, 1, VRect{0, 0, c.side, c.side}, c.side, c.side);
      EXPECT_THROW(image.Lock8(lock, r, true), std::bad_alloc);
      EXPECT_EQ(image.MappedTiles(), 0);
    }
  }
  EXPECT_EQ(bound.host.Calls(minihost::ECallback::kAllocateBuffer), 0);
  EXPECT_EQ(LiveBuffers(), 0);
}

TEST_F(BufferImages, MemorySizeCountsMappedClippedAndDeepTilesAndTheOpenCopy) {
  // 70 x 100 in tiles of 32 x 64: rows of 32, 32, 6 and columns of 64, 36.
  const VRect bounds{0, 0, 70, 100};
  TBufferImage image(3, 1, bounds, 32, 64);
  TSBufferImage deep(2, 1, bounds, 32, 64);
  const uint32_t fresh = sizeof(TBufferImage) + 6 * (4 + 3), deepFresh = sizeof(TSBufferImage) + 6 * (4 + 4);
  for (VRect r : {VRect{0, 0, 1, 1}, VRect{64, 64, 65, 65}}) {  // a whole tile, the clipped corner one
    VRect a = r, b = r;
    VPixelLock lock{};
    image.Lock8(lock, a, true);
    image.Unlock8(a);
    deep.Lock16(lock, b, true);
    deep.Unlock16(b);
  }
  EXPECT_EQ(image.MemorySize(), fresh + (32 * 64 + 6 * 36) * 3);
  EXPECT_EQ(deep.MemorySize(), deepFresh + (32 * 64 + 6 * 36) * 2 * 2);
  // An open cross-tile copy counts for as long as it is open.
  VRect across{30, 60, 40, 70};
  VPixelLock lock{};
  deep.Lock16(lock, across, true);
  // Three more tiles mapped on the way (one 32 x 64, two 32 x 36).
  EXPECT_EQ(deep.MemorySize(), deepFresh + (2 * 32 * 64 + 2 * 32 * 36 + 6 * 36) * 2 * 2 + 10 * 10 * 2 * 2);
  deep.Unlock16(across);
  EXPECT_EQ(deep.MemorySize(), deepFresh + (2 * 32 * 64 + 2 * 32 * 36 + 6 * 36) * 2 * 2);
  // An unmapped tile counts only its fill value again.
  image.UnmapTile(VPoint{0, 0});
  EXPECT_EQ(image.MemorySize(), fresh + 6 * 36 * 3);
}

TEST_F(BufferImages, UnmapTileWithoutValueKeepsTheFillValueAndDropsThePixels) {
  TBufferImage image(2, 1, VRect{0, 0, 32, 64}, 32, 32);
  const uint8_t fill[2] = {40, 41};
  image.UnmapTile(VPoint{0, 40}, fill);
  {
    TPixelLock lock(image, VRect{0, 32, 32, 64}, true);
    lock.Bytes()[0] = 99;  // the tile's first pixel differs from its fill value now
  }
  image.UnmapTile(VPoint{31, 63});
  EXPECT_EQ(image.MappedTiles(), 0);
  EXPECT_EQ(LiveBuffers(), 0);
  uint8_t value[2] = {0, 0};
  EXPECT_TRUE(image.IsUniform(VRect{0, 32, 32, 64}, value));
  EXPECT_EQ(value[0], 40);
  EXPECT_EQ(value[1], 41);
  // Outside the bounds: nothing happens.
  image.UnmapTile(VPoint{32, 0}, fill);
  EXPECT_TRUE(image.IsUniform(VRect{0, 0, 32, 32}, value));
  EXPECT_EQ(value[0], 0);
}

TEST_F(BufferImages, CrossTileLockWithoutAllocateMeetingAnUnmappedTileLeavesNoLockOpen) {
  TBufferImage image(1, 1, VRect{0, 0, 64, 128}, 64, 64);
  { TPixelLock lock(image, VRect{0, 0, 64, 64}, true); }
  const uint32_t before = image.MemorySize();
  VPixelLock lock{};
  VRect across{10, 50, 20, 80};
  EXPECT_THROW(image.Lock8(lock, across, false), XUnmapped);
  EXPECT_EQ(image.MemorySize(), before);
  EXPECT_EQ(image.MappedTiles(), 1);
  // Nothing open: the next lock, also across, succeeds.
  image.Lock8(lock, across, true);
  image.Unlock8(across);
  EXPECT_EQ(image.MappedTiles(), 2);
}

// The write-back allocates nothing: under a scoped lock's destructor an
// allocation failure would be swallowed with the pixels written.
template <class Image, class Depth>
void WriteBackIntoATileUnmappedMeanwhile(minihost::THost& host) {
  using Sample = typename Image::Sample;
  Image image(1, 1, VRect{0, 0, 64, 128}, 64, 64);
  const VRect across{10, 50, 20, 80};
  const int32_t allocations = host.Calls(minihost::ECallback::kAllocateBuffer);
  VPixelLock lock = Depth::Lock(image, across, true);
  EXPECT_EQ(host.Calls(minihost::ECallback::kAllocateBuffer), allocations + 2);
  const Sample written = 200, five = 5;
  Depth::FillPixels(lock, &written, 10, 30);
  image.UnmapTile(VPoint{0, 64}, &five);  // the right-hand tile
  host.failBufferAllocationsFrom = 0;
  Depth::Unlock(image, across);
  host.failBufferAllocationsFrom = -1;
  EXPECT_EQ(host.Calls(minihost::ECallback::kAllocateBuffer), allocations + 2);
  EXPECT_EQ(image.MappedTiles(), 1);
  Sample value = 0;
  EXPECT_TRUE(image.IsUniform(VRect{0, 64, 64, 128}, &value));
  EXPECT_EQ(value, 5);
  VPixelLock left = Depth::Lock(image, VRect{19, 63, 20, 64}, false);
  EXPECT_EQ(*static_cast<Sample*>(left.data), 200);
  Depth::Unlock(image, VRect{19, 63, 20, 64});
}

TEST_F(BufferImages, CrossTileWriteBackSkipsATileUnmappedMeanwhileAndAllocatesNothing) {
  {
    SCOPED_TRACE("8 bits");
    WriteBackIntoATileUnmappedMeanwhile<TBufferImage, TDepthOps8>(bound.host);
  }
  {
    SCOPED_TRACE("16 bits");
    WriteBackIntoATileUnmappedMeanwhile<TSBufferImage, TDepthOps16>(bound.host);
  }
  EXPECT_EQ(LiveBuffers(), 0);
}

// An unlock across tiles that names another rectangle than the lock still
// closes the copy (or every later lock would throw XLock) and writes back the
// part of it that was locked.
TEST_F(BufferImages, CrossTileUnlockOfAnotherRectangleWritesBackItsLockedPartAndCloses) {
  struct Case {
    const char* name;
    VRect unlock;
    int32_t writtenFrom, writtenTo;  // columns of row 15 that get the caller's 200
  } cases[] = {{"wider", {0, 40, 30, 100}, 50, 80},
               {"the left part", {10, 50, 20, 70}, 50, 70},
               {"overlapping nothing locked", {30, 50, 40, 80}, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBufferImage image(1, 1, VRect{0, 0, 64, 128}, 64, 64);
    VRect across{10, 50, 20, 80};
    VPixelLock lock{};
    image.Lock8(lock, across, true);
    FillRect8(lock, 200, 10, 30);
    image.Unlock8(c.unlock);
    VRect again = across;
    ASSERT_NO_THROW(image.Lock8(lock, again, false));
    for (int32_t h = 50; h < 80; ++h)
      EXPECT_EQ(PixelAt8(lock, 5, h - 50).Bytes()[0], h >= c.writtenFrom && h < c.writtenTo ? 200 : 0) << h;
    image.Unlock8(again);
  }
  EXPECT_EQ(LiveBuffers(), 0);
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
  // Which tiles have storage, as the model sees it: a lock without allocate
  // fails exactly when it meets one without.
  std::vector<bool> mapped(size_t(image.Grid().TileCount()), false);
  auto markTiles = [&](const VRect& r, bool to) {
    ITileRectIterator tiles(r, image.TileSize());
    while (tiles.Next()) mapped[size_t(image.Grid().IndexAt(tiles.top, tiles.left))] = to;
  };
  auto allMapped = [&](const VRect& r) {
    ITileRectIterator tiles(r, image.TileSize());
    while (tiles.Next())
      if (!mapped[size_t(image.Grid().IndexAt(tiles.top, tiles.left))]) return false;
    return true;
  };
  auto uniformInModel = [&](const XRect& tile) {
    for (int32_t v = tile.top; v < tile.bottom; ++v)
      for (int32_t h = tile.left; h < tile.right; ++h)
        for (int32_t c = 0; c < n; ++c)
          if (cell(v, h, c) != cell(tile.top, tile.left, c)) return false;
    return true;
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
      const bool mustFail = clipped.IsEmpty() || (!allocate && !allMapped(clipped));
      try {
        lock = Depth::Lock(image, r, allocate);
      } catch (const XUnmapped&) {
        ASSERT_TRUE(mustFail && !clipped.IsEmpty()) << "XUnmapped from a lock that must succeed";
        continue;
      } catch (const XLock&) {
        ASSERT_TRUE(clipped.IsEmpty()) << "XLock from a lock that must succeed";
        continue;
      }
      ASSERT_FALSE(mustFail) << "a lock that must fail succeeded";
      markTiles(clipped, true);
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
      markTiles(r, true);
      for (int32_t v = r.top; v < r.bottom; ++v)
        for (int32_t h = r.left; h < r.right; ++h)
          for (int32_t c = 0; c < n; ++c) cell(v, h, c) = value;
    } else if (what < 8) {  // unmap a tile with a new value
      const int32_t v = bounds.top + int32_t(random() % uint32_t(bounds.Height()));
      const int32_t h = bounds.left + int32_t(random() % uint32_t(w));
      const Sample fill[4] = {Sample(random() % (top + 1u)), Sample(1), Sample(top), Sample(2)};
      image.UnmapTile(VPoint{v, h}, fill);
      markTiles(VRect{v, h, v + 1, h + 1}, false);
      const XRect tile = image.Grid().TileRectAt(v, h);
      for (int32_t tv = tile.top; tv < tile.bottom; ++tv)
        for (int32_t th = tile.left; th < tile.right; ++th)
          for (int32_t c = 0; c < n; ++c) cell(tv, th, c) = fill[c];
    } else {  // compact; the pixels stay
      const XRect r = IntersectRects(randomRect(), bounds);
      image.Compact(r);
      if (r.IsEmpty()) continue;
      ITileRectIterator tiles(r, image.TileSize());
      while (tiles.Next()) {
        const XRect tile = image.Grid().TileRectAt(tiles.top, tiles.left);
        if (uniformInModel(tile)) markTiles(tile, false);
      }
      ASSERT_EQ(image.MappedTiles(), int32_t(std::count(mapped.begin(), mapped.end(), true)));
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
