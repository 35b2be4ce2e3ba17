/*
 * Copies pixels between plain arrays and images with the area transfer functions, and makes host
 * allocations and locks fail on the way. The transfers lock an image piece by piece through its
 * iterator. Strip pieces can be halved and tried again when a lock throws, while tile pieces pass
 * the failure on. TCopyingImage stands for the strip kind and the buffer images for the tile kind;
 * the bound host counts calls and live buffers, which shows what a failed transfer left behind.
 */
#include "base/Exceptions.h"
#include "core/host/HostMemory.h"
#include "core/image/AreaTransfer.h"
#include "core/image/BufferImage.h"
#include "tests/core/host/BoundHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

using minihost::ECallback;

// An 8-bit image over a plain array whose every lock copies through a host
// buffer of its own: one host allocation a lock, and the interface's strip
// iterator, which splits.
class TCopyingImage : public IOfflineImage {
 public:
  // The base is set up first, so its height and width can size the array here. The pixels start at
  // 0, which the test of a transfer given up halfway relies on.
  TCopyingImage(int32_t channels, const VRect& bounds, int32_t stripHeight)
      : IOfflineImage(channels, 1, bounds), fStrip(stripHeight),
        fPixels(size_t(Height()) * size_t(Width()) * size_t(channels)) {}
  // Fails the test if a lock was not matched by an unlock.
  ~TCopyingImage() override { EXPECT_EQ(fOpen, nullptr); }

  uint32_t MemorySize() const override { return uint32_t(fPixels.size()); }
  VPoint TileSize() const override { return {fStrip, 0}; }
  VPixelLock& Lock16(VPixelLock& lock, VRect&, bool) override { return lock = {nullptr, 0, 0}; }
  // Narrows the caller's rectangle to the image and copies that part into a new host buffer, which
  // stays locked until Unlock8. There is one slot for the open buffer, so locks must not overlap.
  VPixelLock& Lock8(VPixelLock& lock, VRect& rect, bool) override {
    rect = IntersectRects(rect, *this);
    const XRect r(rect);
    // The step that fails in these tests. It throws before the open buffer is recorded, so there
    // is nothing to undo.
    host::BufferID id = AllocateHostBuffer(r.Height() * RowBytes(r));
    uint8_t* p = static_cast<uint8_t*>(LockHostBuffer(id));
    for (int32_t v = 0; v < r.Height(); ++v) std::memcpy(p + v * RowBytes(r), Row(r.top + v, r.left), size_t(RowBytes(r)));
    fOpen = id;
    return lock = {p, channelCount, RowBytes(r)};
  }
  // Copies the buffer back whether the lock was for reading or writing, since Lock8 does not keep
  // that flag.
  void Unlock8(const VRect& rect) override {
    const XRect r = IntersectRects(rect, *this);
    // A second lock on the same buffer, taken to get its address again; hence the two unlocks
    // below before it is freed.
    const uint8_t* p = static_cast<const uint8_t*>(LockHostBuffer(fOpen));
    for (int32_t v = 0; v < r.Height(); ++v) std::memcpy(Row(r.top + v, r.left), p + v * RowBytes(r), size_t(RowBytes(r)));
    UnlockHostBuffer(fOpen);
    UnlockHostBuffer(fOpen);
    FreeHostBuffer(fOpen);
    fOpen = nullptr;
  }

  // Takes image coordinates, which must lie inside the bounds, as a negative difference would
  // wrap. With bounds {0, 0, 16, 5} and one channel, row 8, column 0 is byte 40.
  uint8_t* Row(int32_t v, int32_t h) {
    return fPixels.data() + (size_t(v - top) * size_t(Width()) + size_t(h - left)) * size_t(channelCount);
  }
  std::vector<uint8_t>& Pixels() { return fPixels; }

 private:
  int32_t RowBytes(const XRect& r) const { return r.Width() * channelCount; }

  int32_t fStrip;
  std::vector<uint8_t> fPixels;
  // Null while no lock is open.
  host::BufferID fOpen = nullptr;
};

class AreaTransfers : public testing::Test {
 protected:
  // Lives in the fixture and so outlasts the images in a test body, which give their buffers back
  // to it.
  TBoundHost bound;
  minihost::THost& Host() { return bound.host; }
};

TEST_F(AreaTransfers, PaddedReadFillsLeavesOrRefusesTheOutsidePart) {
  TBufferImage image(1, 1, VRect{0, 0, 4, 4}, 64, 64);
  std::vector<uint8_t> pixels(16);
  for (int i = 0; i < 16; ++i) pixels[size_t(i)] = uint8_t(10 + i);
  // The image is passed twice because it is also the rectangle of its own bounds. Pixel (v, h)
  // becomes 10 + 4v + h, so row 0 has 12 and 13 in its last two columns.
  WriteImageArea8(image, image, VPixelLock{pixels.data(), 1, 4});
  // The right half of {0, 2, 4, 6} lies outside.
  const VRect half{0, 2, 4, 6};
  struct Case {
    const char* name;
    // Either a value to fill with, such as 0 or 9, or one of the named modes.
    int32_t mode;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"fill 0", 0, {12, 13, 0, 0, 16, 17, 0, 0, 20, 21, 0, 0, 24, 25, 0, 0}},
      {"fill 9", 9, {12, 13, 9, 9, 16, 17, 9, 9, 20, 21, 9, 9, 24, 25, 9, 9}},
      {"leave", kPadLeave, {12, 13, 1, 1, 16, 17, 1, 1, 20, 21, 1, 1, 24, 25, 1, 1}},
      {"clamp", kPadClampToEdge, {12, 13, 13, 13, 16, 17, 17, 17, 20, 21, 21, 21, 24, 25, 25, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at 1, the value that must still stand in the outside half when the mode is to leave
    // it.
    std::vector<uint8_t> out(16, 1);
    ReadPaddedArea8(half, image, VPixelLock{out.data(), 1, 4}, c.mode);
    EXPECT_EQ(out, c.expected);
  }
  std::vector<uint8_t> out(16, 1);
  EXPECT_THROW(ReadPaddedArea8(half, image, VPixelLock{out.data(), 1, 4}, kPadRefuse), XPadding);
  EXPECT_THROW(ReadPaddedArea8(VRect{10, 10, 12, 12}, image, VPixelLock{out.data(), 1, 4}, kPadRefuse),
               XPadding);
  EXPECT_EQ(out, std::vector<uint8_t>(16, 1));  // nothing read
  ReadPaddedArea8(VRect{1, 1, 3, 3}, image, VPixelLock{out.data(), 1, 2}, kPadRefuse);
  // Row 1, column 1 of the image: 10 + 4 + 1.
  EXPECT_EQ(out[0], 15);
}

TEST_F(AreaTransfers, ClampingAWhollyOutsideRectangleTakesTheNearestPixels) {
  TSBufferImage deep(1, 1, VRect{10, 10, 14, 14}, 2, 2);
  TBufferImage image(1, 1, VRect{10, 10, 14, 14}, 2, 2);
  std::vector<uint8_t> pixels(16);
  std::vector<uint16_t> samples(16);
  for (int i = 0; i < 16; ++i) samples[size_t(i)] = uint16_t(1000 * i), pixels[size_t(i)] = uint8_t(i);
  WriteImageArea8(image, image, VPixelLock{pixels.data(), 1, 4});
  WriteImageArea16(deep, deep, VPixelLock{samples.data(), 1, 4});
  struct Case {
    const char* name;
    VRect rect;
    std::vector<int32_t> expected;  // in units of the 8-bit values
  } cases[] = {
      {"above", {0, 9, 2, 12}, {0, 0, 1, 0, 0, 1}},
      {"below, wider", {20, 8, 21, 16}, {12, 12, 12, 13, 14, 15, 15, 15}},
      {"left and above", {0, 0, 2, 2}, {0, 0, 0, 0}},
      {"right", {11, 20, 13, 21}, {7, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t w = XRect(c.rect).Width();
    std::vector<uint8_t> out(c.expected.size(), 99);
    std::vector<uint16_t> deepOut(c.expected.size(), 99);
    ReadPaddedArea8(c.rect, image, VPixelLock{out.data(), 1, w}, kPadClampToEdge);
    ReadPaddedArea16(c.rect, deep, VPixelLock{deepOut.data(), 1, w});
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(out[i], c.expected[i]) << i;
      EXPECT_EQ(deepOut[i], 1000 * c.expected[i]) << i;
    }
  }
  // The 4 x 4 image has four 2 x 2 tiles, all stored by the write; reading outside added none.
  EXPECT_EQ(image.MappedTiles(), 4);
}

TEST_F(AreaTransfers, ReadingUniformTilesFillsWithTheirValueWithoutStorage) {
  TBufferImage image(3, 3, VRect{0, 0, 10, 10}, 4, 4);
  const uint8_t fill[3] = {1, 2, 3};
  // Gives the tile around this point, rows and columns 4 to 7, one value for its pixels without a
  // buffer.
  image.UnmapTile(VPoint{5, 5}, fill);
  std::vector<uint8_t> out(10 * 10 * 3, 77);
  ReadImageArea8(image, image, VPixelLock{out.data(), 3, 30});
  // A tile that was never written reads as 0.
  EXPECT_EQ(out[0], 0);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(out[(5 * 10 + 5) * 3 + size_t(c)], fill[c]);
  EXPECT_EQ(image.MappedTiles(), 0);
  EXPECT_EQ(Host().Calls(ECallback::kAllocateBuffer), 0);
}

TEST_F(AreaTransfers, ClippedWriteTouchesOnlyTheImage) {
  TBufferImage image(1, 1, VRect{0, 0, 8, 8}, 4, 4);
  std::vector<uint8_t> source(4 * 4, 5);
  WriteClippedArea8(VRect{20, 20, 24, 24}, image, VPixelLock{source.data(), 1, 4});
  EXPECT_EQ(image.MappedTiles(), 0);
  for (int i = 0; i < 16; ++i) source[size_t(i)] = uint8_t(i);
  // Only rows 0 and 1, columns 6 and 7 lie in the image. The source is still addressed from its
  // own corner at row -2, column 6, so image row 0 takes source row 2.
  WriteClippedArea8(VRect{-2, 6, 2, 10}, image, VPixelLock{source.data(), 1, 4});
  std::vector<uint8_t> out(8 * 8);
  ReadImageArea8(image, image, VPixelLock{out.data(), 1, 8});
  EXPECT_EQ(out[6], 8);          // source row 2, column 0
  EXPECT_EQ(out[8 + 7], 13);     // source row 3, column 1
  EXPECT_EQ(out[2 * 8 + 6], 0);  // below the source
  EXPECT_EQ(image.MappedTiles(), 1);
}

// Strip pieces split: an allocation failing once anywhere only halves the
// strip, and the transfer completes.
TEST_F(AreaTransfers, StripTransfersSplitAndRetryAtEveryFailingAllocation) {
  const VRect bounds{0, 0, 16, 5};
  std::vector<uint8_t> source(16 * 5);
  // Values run from 1 to 80, so a row that was skipped shows up as 0.
  for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i + 1);
  // A run without failures gives the number of allocations to go through: 16 rows in strips of 8
  // take two.
  TCopyingImage counting(1, bounds, 8);
  WriteImageArea8(counting, bounds, VPixelLock{source.data(), 1, 5});
  const int32_t allocations = Host().Calls(ECallback::kAllocateBuffer);
  ASSERT_EQ(allocations, 2);
  for (int32_t n = 0; n < allocations; ++n) {
    SCOPED_TRACE(testing::Message() << "allocation " << n << " fails");
    TCopyingImage image(1, bounds, 8);
    // Lets n allocations pass from here on and fails the next one, once. It is set again before
    // the read, as the write has used it up.
    Host().FailCalls(ECallback::kAllocateBuffer, host::memFullErr, 1, n);
    WriteImageArea8(image, bounds, VPixelLock{source.data(), 1, 5});
    EXPECT_EQ(image.Pixels(), source);
    std::vector<uint8_t> back(source.size(), 0);
    Host().FailCalls(ECallback::kAllocateBuffer, host::memFullErr, 1, n);
    ReadImageArea8(image, bounds, VPixelLock{back.data(), 1, 5});
    EXPECT_EQ(back, source);
  }
  // Failing for good after the first strip: the second is halved down to one
  // row and then given up; the rows done so far stay done.
  TCopyingImage image(1, bounds, 8);
  // One more allocation succeeds, for rows 0 to 7, and later ones fail while the strip goes from 8
  // rows to 4, 2 and 1.
  Host().failBufferAllocationsFrom = Host().bufferAllocations + 1;
  EXPECT_THROW(WriteImageArea8(image, bounds, VPixelLock{source.data(), 1, 5}), std::bad_alloc);
  EXPECT_TRUE(std::equal(source.begin(), source.begin() + 8 * 5, image.Pixels().begin()));
  EXPECT_TRUE(std::all_of(image.Pixels().begin() + 8 * 5, image.Pixels().end(), [](uint8_t p) { return p == 0; }));
  Host().failBufferAllocationsFrom = -1;
  EXPECT_EQ(Host().LiveBuffers(), 0);
}

// Tile pieces do not split: the failure passes on, each tile is written
// whole or not at all, and the image stays usable.
TEST_F(AreaTransfers, TileWriteThatFailsLeavesEachTileCompleteOrUntouched) {
  const VRect bounds{0, 0, 8, 12};  // 2 x 3 tiles of 4 x 4
  std::vector<uint8_t> source(8 * 12);
  for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i + 1);
  for (int32_t n = 0; n < 6; ++n) {
    SCOPED_TRACE(testing::Message() << "allocation " << n << " fails");
    TBufferImage image(1, 1, bounds, 4, 4);
    // Larger than the highest source value, 96, so old and new pixels can't be confused.
    const uint8_t fill = 200;
    for (VPoint p : {VPoint{0, 0}, VPoint{0, 4}, VPoint{0, 8}, VPoint{4, 0}, VPoint{4, 4}, VPoint{4, 8}})
      image.UnmapTile(p, &fill);
    Host().FailCalls(ECallback::kAllocateBuffer, host::memFullErr, 1, n);
    EXPECT_THROW(WriteImageArea8(image, bounds, VPixelLock{source.data(), 1, 12}), std::bad_alloc);
    // Tiles are written in order with one buffer each, so the n before the failure are stored and
    // the failed one is not.
    EXPECT_EQ(image.MappedTiles(), n);
    EXPECT_EQ(Host().LiveBuffers(), n);
    std::vector<uint8_t> out(source.size());
    ReadImageArea8(image, bounds, VPixelLock{out.data(), 1, 12});
    for (int32_t v = 0; v < 8; ++v)
      for (int32_t h = 0; h < 12; ++h) {
        // Tiles are numbered row by row, three to a row: pixel (5, 9) is in tile 1 * 3 + 2 = 5.
        const int32_t tile = (v / 4) * 3 + h / 4;
        ASSERT_EQ(out[size_t(v * 12 + h)], tile < n ? source[size_t(v * 12 + h)] : fill) << v << "," << h;
      }
    // A lock across all tiles still works: no lock was left open.
    TPixelLock all(image, bounds, true);
  }
  // Each image has gone at the end of its round and returned its buffers.
  EXPECT_EQ(Host().LiveBuffers(), 0);
}

TEST_F(AreaTransfers, FailedLocksLeaveNoBufferBehindAndNoCrossLockOpen) {
  TBufferImage image(1, 1, VRect{0, 0, 8, 12}, 4, 4);
  VPixelLock lock{};
  // The host gives the buffer but cannot lock it: the buffer goes back.
  Host().FailCalls(ECallback::kLockBuffer, 0, 1, 0);
  VRect one{0, 0, 2, 2};
  EXPECT_THROW(image.Lock8(lock, one, true), std::bad_alloc);
  // The tile must not count as stored once its buffer has gone back.
  EXPECT_EQ(image.MappedTiles(), 0);
  EXPECT_EQ(Host().LiveBuffers(), 0);
  // A cross-tile lock failing at its third tile keeps the two tiles it
  // allocated (with their old value) and leaves no lock open.
  Host().FailCalls(ECallback::kAllocateBuffer, host::memFullErr, 1, 2);
  VRect across{0, 0, 8, 12};
  EXPECT_THROW(image.Lock8(lock, across, true), std::bad_alloc);
  EXPECT_EQ(image.MappedTiles(), 2);
  image.Lock8(lock, one, false);
  // The tile was stored by the failed lock and must still read as its old value, 0.
  EXPECT_EQ(lock.Bytes()[0], 0);
  image.Unlock8(one);
}

}  // namespace
