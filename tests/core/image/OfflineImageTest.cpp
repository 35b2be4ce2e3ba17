/*
 * Exercises pixel locks, the default iterators of an image and the raster buffers behind them. A
 * small image class supplies the locks: it narrows a request to its bounds, hands out an address
 * in its buffer and notes what was locked and unlocked. LockPixels8 has to turn that narrowed lock
 * back into one addressed from the requested corner, and the scoped locks add the matching unlock.
 * The order matters throughout: a lock that succeeded is unlocked once, with the requested
 * rectangle, and a lock that threw is not unlocked.
 */
#include "base/Exceptions.h"
#include "core/image/OfflineImage.h"
#include "core/image/RasterBuffer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// An 8-bit image over one raster buffer: it clips locks to its bounds,
// records the unlocks, and can be told to fail.
class TTestImage : public IOfflineImage {
 public:
  TTestImage(const VRect& bounds, int32_t channels, int32_t tileHeight = 0)
      : IOfflineImage(channels, 1, bounds), fPixels(bounds, channels), fTileHeight(tileHeight) {
    // The values step by 7 and wrap at 256; as 7 is odd, samples fewer than 256 apart differ, so a
    // slightly wrong address shows up as a wrong byte.
    for (uint32_t i = 0; i < fPixels.SampleCount(); ++i) fPixels.Data()[i] = uint8_t(i * 7 + 1);
  }

  uint32_t MemorySize() const override { return fPixels.SampleCount(); }
  // The rectangle is both input and output: it comes back narrowed to the bounds, and the lock
  // addresses the narrowed corner. A request wholly outside throws, and fLocked grows only on
  // success.
  VPixelLock& Lock8(VPixelLock& lock, VRect& rect, bool) override {
    if (fFailLock) throw XLock();
    XRect r = IntersectRects(rect, *this);
    if (r.IsEmpty()) throw XLock();
    rect = r;
    lock = PixelAt8(fPixels.Lock(), r.top - top, r.left - left);
    fLocked.push_back(r);
    return lock;
  }
  VPixelLock& Lock16(VPixelLock& lock, VRect&, bool) override { return lock = VPixelLock{nullptr, 0, 0}; }
  void Unlock8(const VRect& rect) override {
    // Noted before the throw, so a failed write-back still counts as an unlock that was tried.
    fUnlocked.push_back(rect);
    if (fFailUnlock) throw std::runtime_error("write-back failed");
  }
  VPoint TileSize() const override { return {fTileHeight, 0}; }

  uint8_t At(int32_t v, int32_t h, int32_t c) const {
    return PixelAt8(fPixels.Lock(), v - top, h - left).Bytes()[c];
  }

  TRasterBuffer fPixels;
  int32_t fTileHeight;
  bool fFailLock = false;
  bool fFailUnlock = false;
  std::vector<VRect> fLocked, fUnlocked;
};

TEST(PixelLocks, ClippedLockStillAddressesTheRequestedTopLeftPixel) {
  const VRect bounds{10, 20, 30, 50};
  struct Case {
    const char* name;
    VRect request;
    VRect locked;
  } cases[] = {
      {"inside", {12, 25, 20, 40}, {12, 25, 20, 40}},     {"past top", {5, 25, 20, 40}, {10, 25, 20, 40}},
      {"past left", {12, 0, 20, 40}, {12, 20, 20, 40}},   {"past bottom", {12, 25, 99, 40}, {12, 25, 30, 40}},
      {"past right", {12, 25, 20, 70}, {12, 25, 20, 50}}, {"past all", {0, 0, 99, 99}, {10, 20, 30, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestImage image(bounds, 3);
    VPixelLock lock = LockPixels8(image, c.request, false);
    ASSERT_EQ(image.fLocked.size(), 1u);
    EXPECT_EQ(image.fLocked[0], c.locked);
    EXPECT_EQ(lock.columnStep, 3);
    EXPECT_EQ(lock.rowStep, 90);
    // Only the locked part is read. For "past top" the request starts at row 5 and the pixels at
    // row 10, so the first row read is 5 steps of 90 bytes past the lock's address, and the rows
    // before it are not backed by the image.
    for (int32_t v = c.locked.top; v < c.locked.bottom; ++v)
      for (int32_t h = c.locked.left; h < c.locked.right; ++h)
        for (int32_t ch = 0; ch < 3; ++ch)
          ASSERT_EQ(PixelAt8(lock, v - c.request.top, h - c.request.left).Bytes()[ch], image.At(v, h, ch))
              << v << "," << h << "," << ch;
  }
}

TEST(PixelLocks, LockInsideTheBoundsIsTheImagesOwnLock) {
  TTestImage image(VRect{0, 0, 8, 8}, 1);
  VRect r{2, 3, 5, 6};
  VPixelLock own{nullptr, 0, 0};
  image.Lock8(own, r, false);
  VPixelLock lock = LockPixels8(image, VRect{2, 3, 5, 6}, true);
  EXPECT_EQ(lock.data, own.data);
  EXPECT_EQ(lock.columnStep, own.columnStep);
  EXPECT_EQ(lock.rowStep, own.rowStep);
}

TEST(PixelLocks, PixelAtCountsBytesOrSamples) {
  alignas(4) static uint8_t storage[1024];
  VPixelLock lock{storage, 3, 300};
  // The steps count samples: (1 * 300 + 1 * 3) * 2 bytes = 606, against 303 when a sample is one
  // byte.
  EXPECT_EQ(PixelAt16(lock, 1, 1).Bytes() - storage, 606);
  EXPECT_EQ(PixelAt8(lock, 1, 1).Bytes() - storage, 303);
  EXPECT_EQ(PixelAt8(lock, 1, 1).rowStep, 300);
}

TEST(PixelLocks, ScopedLockUnlocksTheRequestedRectangle) {
  TTestImage image(VRect{0, 0, 8, 8}, 1);
  {
    TPixelLock lock(image, VRect{-2, -2, 4, 4}, false);
    EXPECT_EQ(lock.Rect(), (VRect{-2, -2, 4, 4}));
    // Row 2, column 2 of a request starting at -2, -2 is the image's pixel 0, 0.
    EXPECT_EQ(PixelAt8(lock.Lock(), 2, 2).Bytes()[0], image.At(0, 0, 0));
    EXPECT_TRUE(image.fUnlocked.empty());
  }
  EXPECT_EQ(image.fUnlocked, (std::vector<VRect>{{-2, -2, 4, 4}}));
}

TEST(PixelLocks, ScopedLockWhoseLockThrowsDoesNotUnlock) {
  TTestImage image(VRect{0, 0, 8, 8}, 1);
  image.fFailLock = true;
  // The exception leaves the constructor, so no object exists and no destructor runs that could
  // unlock.
  EXPECT_THROW(TPixelLock(image, VRect{0, 0, 2, 2}, false), XLock);
  EXPECT_THROW(TPixelLock(image, VRect{20, 20, 22, 22}, false), XLock);
  EXPECT_TRUE(image.fUnlocked.empty());
}

TEST(PixelLocks, ReleaseReportsAFailedWriteBackAndTheDestructorDoesNotUnlockAgain) {
  TTestImage image(VRect{0, 0, 8, 8}, 1);
  image.fFailUnlock = true;
  {
    TPixelLock lock(image, VRect{0, 0, 2, 2}, false);
    // Release passes the exception on, yet the lock must already count as released, or the
    // destructor would add a second entry for the same rectangle.
    EXPECT_THROW(lock.Release(), std::runtime_error);
  }
  {
    TPixelLock lock(image, VRect{1, 1, 2, 2}, false);  // its destructor swallows the failure
  }
  EXPECT_EQ(image.fUnlocked, (std::vector<VRect>{{0, 0, 2, 2}, {1, 1, 2, 2}}));
}

TEST(PixelLocks, SixteenBitScopedLockGoesThroughTheSixteenBitPair) {
  TTestImage image(VRect{0, 0, 8, 8}, 1);
  {
    TSPixelLock lock(image, VRect{0, 0, 2, 2}, false);
    EXPECT_EQ(lock.Lock().data, nullptr);  // an 8-bit image's empty 16-bit lock
  }
  EXPECT_TRUE(image.fUnlocked.empty());  // the default Unlock16 does nothing
}

TEST(Images, DefaultsAreShallowAndWalkStripsOfTheTileHeight) {
  TTestImage flat(VRect{0, 0, 10, 4}, 1, 0);
  EXPECT_FALSE(flat.IsDeep());
  EXPECT_EQ(flat.channelCount, 1);
  EXPECT_EQ(flat.imageMode, 1);
  auto whole = flat.NewRectIterator(VRect{0, 0, 10, 4});
  ASSERT_TRUE(whole->Next());
  EXPECT_EQ(*whole, (VRect{0, 0, 10, 4}));
  EXPECT_FALSE(whole->Next());

  TTestImage striped(VRect{0, 0, 10, 4}, 1, 4);
  // A tile height of 4 with width 0 gives strips across the full width, the first being rows 0..4.
  auto strips = striped.NewRectIterator(VRect{0, 0, 10, 4});
  ASSERT_TRUE(strips->Next());
  EXPECT_EQ(*strips, (VRect{0, 0, 4, 4}));
  XRegion region(VRect{5, 1, 7, 3});
  auto parts = striped.NewRegionIterator(region);
  // Rows 5..7 fall inside the strip 4..8, so the strip above is passed over and one part cut to
  // the region remains.
  ASSERT_TRUE(parts->Next());
  EXPECT_EQ(*parts, (VRect{5, 1, 7, 3}));
  EXPECT_FALSE(parts->Next());
}

TEST(RasterBuffers, LockCoversTheBoundsRowAfterRow) {
  TRasterBuffer bytes(VRect{4, 6, 14, 26}, 3);
  EXPECT_EQ(bytes.Lock().columnStep, 3);
  EXPECT_EQ(bytes.Lock().rowStep, 60);
  EXPECT_EQ(bytes.SampleCount(), 600u);
  EXPECT_EQ(bytes.Bounds(), (VRect{4, 6, 14, 26}));
  EXPECT_EQ(TRasterBuffer::PixelLock(&bytes), &bytes.Lock());
  EXPECT_EQ(TRasterBuffer::PixelLock(nullptr), nullptr);
  TSRasterBuffer samples(VRect{0, 0, 2, 5}, 4);
  EXPECT_EQ(samples.Lock().rowStep, 20);
  EXPECT_EQ(samples.Lock().data, samples.Data());
}

TEST(RasterBuffers, ImpossibleSizesThrowBadAlloc) {
  // 70000 * 70000 * 4 is 19,600,000,000, beyond 32 bits; a wrapped product would ask for a buffer
  // far too small instead of failing.
  EXPECT_THROW(TRasterBuffer(VRect{0, 0, 70000, 70000}, 4), std::bad_alloc);
  EXPECT_THROW(TSRasterBuffer(VRect{0, 0, 1, 0x7fffffff}, 2), std::bad_alloc);
  // Bottom 2 lies above top 5, and the negative height counts as no samples rather than as an
  // impossible size.
  TRasterBuffer none(VRect{5, 5, 2, 9}, 1);
  EXPECT_EQ(none.SampleCount(), 0u);
}

}  // namespace
