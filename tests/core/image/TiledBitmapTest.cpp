#include "base/Exceptions.h"
#include "core/image/BitBuffer.h"
#include "core/image/TiledBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// The bytes of a buffer's words as they lie in memory.
std::vector<uint8_t> BytesOf(const TBitBuffer& buffer) {
  std::vector<uint8_t> bytes(buffer.WordCount() * 4);
  std::memcpy(bytes.data(), buffer.Words(), bytes.size());
  return bytes;
}

TEST(BitBuffers, FirstPixelIsTheMostSignificantBitOfTheFirstByte) {
  TBitBuffer buffer(VRect{0, 0, 2, 40}, false);
  ASSERT_EQ(buffer.WordCount(), 4u);  // two words a row
  // Pixels 0, 9, 31 of row 0 and 32, 39 of row 1.
  for (VPoint p : {VPoint{0, 0}, VPoint{0, 9}, VPoint{0, 31}, VPoint{1, 32}, VPoint{1, 39}})
    buffer.BitAddress(p).Set(true);
  const std::vector<uint8_t> expected = {0x80, 0x40, 0x00, 0x01, 0, 0, 0, 0,
                                         0, 0, 0, 0, 0x81, 0, 0, 0};
  EXPECT_EQ(BytesOf(buffer), expected);

  // And back: hand-made bytes read as the pixels they stand for.
  const uint8_t made[16] = {0x01, 0x00, 0x80, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02};
  std::memcpy(buffer.Words(), made, sizeof made);
  for (int32_t h = 0; h < 40; ++h) {
    SCOPED_TRACE(h);
    EXPECT_EQ(buffer.BitAddress(VPoint{0, h}).Get(), h == 7 || h == 16);
  }
  // 0x02 in the last byte is position 30 of row 1's second word: a spare bit
  // (pixel 62 of a 40-pixel row), seen by a cursor but by no pixel.
  for (int32_t h = 0; h < 40; ++h) EXPECT_FALSE(buffer.BitAddress(VPoint{1, h}).Get()) << h;
  EXPECT_TRUE((VBitCursor{buffer.Words() + 3, 30, 2}.Get()));
}

// Words per row x height beyond 32 bits must not wrap to a small array.
TEST(BitBuffers, BufferOfMoreWordsThanASizeHoldsIsRefused) {
  const int32_t widest = std::numeric_limits<int32_t>::max();  // 2^26 words a row
  for (int32_t height : {64, 256}) {
    SCOPED_TRACE(height);
    EXPECT_THROW(TBitBuffer(VRect{0, 0, height, widest}), std::bad_alloc);
    EXPECT_THROW(TBitBuffer(VRect{0, 0, height, widest}, true), std::bad_alloc);
  }
}

TEST(BitBuffers, BitAddressUsesFloorDivisionAlsoLeftOfTheBuffer) {
  TBitBuffer buffer(VRect{10, 100, 14, 140});
  struct Case {
    VPoint p;
    intptr_t word;
    int32_t bit;
  } cases[] = {{{10, 100}, 0, 0}, {{11, 133}, 3, 1}, {{11, 131}, 2, 31},
               {{10, 99}, -1, 31}, {{12, 67}, 2, 31}, {{13, 139}, 7, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.v << "," << c.p.h);
    VBitCursor cursor = buffer.BitAddress(c.p);
    EXPECT_EQ(reinterpret_cast<intptr_t>(cursor.word) - reinterpret_cast<intptr_t>(buffer.Words()),
              c.word * 4);
    EXPECT_EQ(cursor.bit, c.bit);
    EXPECT_EQ(cursor.wordsPerRow, 2);
  }
}

TEST(BitBuffers, UniformityIgnoresTheSpareBitsAtRowEnds) {
  TBitBuffer buffer(VRect{0, 0, 3, 40}, true);
  bool bit = false;
  EXPECT_TRUE(buffer.IsUniform(bit));
  EXPECT_TRUE(bit);
  // Clear the spare bits of every row (pixels 40..63 of each second word).
  for (int32_t row = 0; row < 3; ++row) {
    VBitCursor c{buffer.Words() + row * 2 + 1, 8, 2};
    for (int32_t i = 8; i < 32; ++i, c.Right()) c.Set(false);
  }
  EXPECT_TRUE(buffer.IsUniform(bit));
  buffer.BitAddress(VPoint{2, 39}).Set(false);
  EXPECT_FALSE(buffer.IsUniform(bit));
  buffer.Invert();
  EXPECT_FALSE(buffer.IsUniform(bit));
  EXPECT_FALSE(bit);
}

// The runs against a bit-by-bit model, for aligned and for shifted starts.
TEST(BitBuffers, RunsGiveTheSameBitsForEqualAndDifferentStartIndices) {
  std::mt19937 random(5);
  const VRect bounds{0, 0, 4, 150};
  struct Case {
    const char* name;
    int32_t destinationLeft, sourceLeft, bits;
  } cases[] = {{"aligned at 0", 0, 0, 150}, {"aligned at 5", 5, 5, 120}, {"aligned mid word", 37, 37, 64},
               {"shifted", 3, 20, 100},     {"shifted back", 40, 1, 90}, {"short", 30, 60, 3}};
  for (const Case& c : cases) {
    for (int op = 0; op < 3; ++op) {
      SCOPED_TRACE(testing::Message() << c.name << " op " << op);
      TBitBuffer d(bounds), s(bounds);
      for (uint32_t i = 0; i < d.WordCount(); ++i) {
        d.Words()[i] = random();
        s.Words()[i] = random();
      }
      std::vector<bool> model;
      for (int32_t v = 0; v < 4; ++v)
        for (int32_t h = 0; h < 150; ++h) {
          bool db = d.BitAddress({v, h}).Get();
          if (v >= 1 && v < 3 && h >= c.destinationLeft && h < c.destinationLeft + c.bits) {
            bool sb = s.BitAddress({v, h - c.destinationLeft + c.sourceLeft}).Get();
            db = op == 0 ? db && sb : op == 1 ? db != sb : !db;
          }
          model.push_back(db);
        }
      VBitCursor dc = d.BitAddress({1, c.destinationLeft}), sc = s.BitAddress({1, c.sourceLeft});
      if (op == 0) AndBitRows(dc, sc, 2, c.bits);
      if (op == 1) XorBitRows(dc, sc, 2, c.bits);
      if (op == 2) InvertBitRows(dc, 2, c.bits);
      size_t i = 0;
      for (int32_t v = 0; v < 4; ++v)
        for (int32_t h = 0; h < 150; ++h, ++i) ASSERT_EQ(d.BitAddress({v, h}).Get(), model[i]) << v << "," << h;
    }
  }
}

TEST(TiledBitmaps, FreshBitmapIsUniformAndLocksOnlyWithAllocation) {
  ITiledBitmap bitmap(VRect{0, 0, 100, 70}, VPoint{64, 32}, true);
  bool bit = false;
  EXPECT_TRUE(bitmap.IsUniform(bit));
  EXPECT_TRUE(bit);
  EXPECT_EQ(bitmap.MemorySize(), sizeof(ITiledBitmap) + 5 * 6);  // 2 down x 3 across

  VBitCursor cursor{};
  VRect rect{10, 40, 20, 60};
  try {
    bitmap.LockBits(cursor, rect, false);
    FAIL() << "no XUnmapped";
  } catch (const XUnmapped& e) {
    for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(e.Value(c), 255);
  }
  bitmap.LockBits(cursor, rect, true);
  for (int32_t h = 0; h < 20; ++h, cursor.Right()) EXPECT_TRUE(cursor.Get());
  EXPECT_EQ(bitmap.MemorySize(), sizeof(ITiledBitmap) + 5 * 6 + sizeof(TBitBuffer) + 64 * 32 / 8);
  EXPECT_FALSE(bitmap.IsUniform(bit));
  bitmap.UnlockBits(rect);  // still all ones: given back
  EXPECT_TRUE(bitmap.IsUniform(bit));
}

TEST(TiledBitmaps, ClearingATileAndUnlockingFreesItWhateverTheSpareBits) {
  // The right tile column is 6 pixels wide: 26 spare bits a row.
  ITiledBitmap bitmap(VRect{0, 0, 40, 70}, VPoint{64, 32}, true);
  VBitCursor cursor{};
  VRect rect{0, 64, 40, 70};
  bitmap.LockBits(cursor, rect, true);
  InvertBitRows(cursor, 40, 6);  // pixels to 0, spare bits stay ones
  bitmap.UnlockBits(rect);
  bool bit = true;
  EXPECT_TRUE(bitmap.IsUniformRect(VRect{0, 64, 40, 70}, bit));
  EXPECT_FALSE(bit);
  EXPECT_FALSE(bitmap.HasBuffer(bitmap.Grid().IndexAt(0, 64)));
  EXPECT_FALSE(bitmap.IsUniform(bit));  // the other tiles are still ones
  EXPECT_TRUE(bit);
}

TEST(TiledBitmaps, LocksRefuseEmptyAndCrossTileRectangles) {
  ITiledBitmap bitmap(VRect{0, 0, 100, 100}, VPoint{50, 50}, false);
  VBitCursor cursor{};
  struct Case {
    const char* name;
    VRect rect;
  } cases[] = {{"crosses a vertical line", {0, 40, 10, 60}},
               {"crosses a horizontal line", {45, 0, 55, 10}},
               {"outside", {200, 200, 210, 210}},
               {"empty", {5, 5, 5, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VRect r = c.rect;
    EXPECT_THROW(bitmap.LockBits(cursor, r, true), XLock);
    EXPECT_THROW(bitmap.UnlockBits(c.rect), XLock);
  }
  // Reaching beyond the bounds is clipped, and the clip is what comes back.
  VRect r{90, 90, 120, 120};
  bitmap.LockBits(cursor, r, true);
  EXPECT_EQ(r, (VRect{90, 90, 100, 100}));
  bitmap.UnlockBits(r);
  EXPECT_EQ(bitmap.MemorySize(), sizeof(ITiledBitmap) + 5 * 4);
}

TEST(TiledBitmaps, UniformRectLooksOnlyAtTheTilesItOverlaps) {
  ITiledBitmap bitmap(VRect{0, 0, 64, 128}, VPoint{32, 32}, false);
  VBitCursor cursor{};
  VRect tile{0, 96, 32, 128};
  bitmap.LockBits(cursor, tile, true);
  cursor.Set(true);
  bitmap.UnlockBits(tile);  // keeps its buffer: one pixel differs
  bool bit = true;
  EXPECT_TRUE(bitmap.IsUniformRect(VRect{0, 0, 64, 96}, bit));
  EXPECT_FALSE(bit);
  EXPECT_FALSE(bitmap.IsUniformRect(VRect{10, 90, 20, 100}, bit));
  bit = true;
  EXPECT_TRUE(bitmap.IsUniformRect(VRect{100, 0, 120, 10}, bit));  // clipped away
  EXPECT_TRUE(bit);  // left alone
}

// Every tile index divides by the tile size: one that is not positive is
// refused at construction instead of dividing by zero later.
TEST(TiledBitmaps, TileSizeThatIsNotPositiveIsRefused) {
  for (VPoint size : {VPoint{0, 32}, VPoint{32, 0}, VPoint{-1, 32}, VPoint{32, -64}}) {
    SCOPED_TRACE(testing::Message() << size.v << " x " << size.h);
    EXPECT_THROW(ITiledBitmap(VRect{0, 0, 100, 100}, size, false), std::invalid_argument);
  }
}

}  // namespace
