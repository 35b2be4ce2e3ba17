// The mini host's row copies between its tiles and interleaved pixel memory:
// every pixel step and plane offset of the block forms, with runs that end
// inside a block and cross tile lines, and every pair of channel and memory
// depths over rectangles that cross tile lines both ways.
#include "minihost/Channel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using minihost::TChannel;

namespace {

TEST(MiniHostChannel, InterleavedPlanesReadAndWriteEverySampleInItsPlace) {
  for (int32_t step : {1, 2, 3, 4, 5})
    for (int32_t plane = 0; plane < step; ++plane)
      for (int32_t width : {1, 7, 8, 15, 16, 17, 61, 100}) {
        // Tile lines lie at columns 64 and 128. Runs start at column 30, so width 61 crosses the
        // first and width 100, up to column 129, crosses both.
        TChannel ch({0, 0, 3, 160}, 8, {64, 64});
        // The factor 7 is odd, so values in a row repeat only after 256 columns and no two of
        // these 160 are equal: a sample from the wrong column shows.
        for (int32_t v = 0; v < 3; ++v)
          for (int32_t h = 0; h < 160; ++h) ch.SetSample(v, h, uint16_t((v * 31 + h * 7) & 0xFF));
        // Three spare bytes end each row, so a copy that runs past the last pixel is caught by the
        // 0xEE fill.
        const int32_t left = 30, rowBytes = width * step + 3;
        std::vector<uint8_t> memory(size_t(rowBytes) * 3, 0xEE);
        // The descriptor counts in bits: step 3 and plane 2 become 24 and 16.
        host::PixelMemoryDesc d{memory.data(), rowBytes * 8, step * 8, plane * 8, 8};
        host::HVRect r{0, left, 3, left + width};
        ASSERT_EQ(ch.Read(0, r, d), 0);
        for (int32_t v = 0; v < 3; ++v)
          for (int32_t b = 0; b < rowBytes; ++b) {
            int32_t x = b / step;
            // The remainder alone is not enough: with step 1 the spare bytes also have remainder
            // 0, and x < width keeps them out.
            bool ours = b % step == plane && x < width;
            uint8_t expected = ours ? uint8_t(((v * 31 + (left + x) * 7)) & 0xFF) : 0xEE;
            ASSERT_EQ(memory[size_t(v * rowBytes + b)], expected)
                << "step " << step << " plane " << plane << " width " << width << " at " << v << "," << b;
          }
        // The other planes and the spare bytes get new values as well, and neighbouring bytes
        // differ, so a write that picks up the wrong plane is noticed.
        for (size_t i = 0; i < memory.size(); ++i) memory[i] = uint8_t(i * 5 + 1);
        ASSERT_EQ(ch.Write(r, d), 0);
        for (int32_t v = 0; v < 3; ++v)
          for (int32_t h = 0; h < 160; ++h) {
            bool inside = h >= left && h < left + width;
            // Outside the run the samples must still hold the pattern set at the start; the
            // channel is made anew for each combination.
            uint16_t expected = inside ? memory[size_t(v * rowBytes + (h - left) * step + plane)]
                                       : uint16_t((v * 31 + h * 7) & 0xFF);
            ASSERT_EQ(ch.Sample(v, h), expected)
                << "step " << step << " plane " << plane << " width " << width << " at " << v << "," << h;
          }
      }
}

TEST(MiniHostChannel, EveryDepthPairAndLayoutMovesBlocksAcrossTileLines) {
  // Bounds off the grid, tiles of 16 x 32: the rectangles cut tiles in
  // every way, one of them spans a whole tile column.
  const host::HVRect bounds{-5, 3, 45, 83};
  struct Case {
    int32_t channelDepth, memoryDepth, step, plane;  // step and plane in samples
    host::HVRect rect;
    int32_t padding;  // bytes after each memory row
  } cases[] = {
      {8, 8, 1, 0, {-3, 10, 40, 80}, 0},  {8, 8, 1, 0, {-3, 10, 40, 80}, 5},
      {8, 8, 1, 0, {-5, 32, 45, 64}, 0},  {16, 16, 1, 0, {-3, 10, 40, 80}, 0},
      {16, 16, 1, 0, {-5, 32, 45, 64}, 0}, {16, 16, 1, 0, {-3, 10, 40, 80}, 6},
      {8, 8, 3, 2, {-3, 10, 40, 80}, 1},  {8, 8, 4, 1, {0, 3, 17, 83}, 0},
      {16, 16, 3, 1, {-3, 10, 40, 80}, 2}, {16, 16, 4, 3, {0, 3, 17, 83}, 0},
      {16, 8, 1, 0, {-3, 10, 40, 80}, 3}, {16, 8, 3, 2, {-3, 10, 40, 80}, 0},
      {8, 16, 1, 0, {-3, 10, 40, 80}, 2}, {8, 16, 4, 0, {-3, 10, 40, 80}, 0},
  };
  auto pattern = [](int32_t depth, int32_t v, int32_t h) {
    // Adding 5 keeps the 16-bit sum from going negative in the top row, -5, where % would give a
    // negative result. The 8-bit form relies on the mask instead: (-5, 3) gives -134, which
    // becomes 122.
    return depth == 16 ? uint16_t(((v + 5) * 131 + h * 17) % 32769) : uint16_t((v * 31 + h * 7) & 0xFF);
  };
  // Uses the mini host's own conversions, so the test checks where samples land and that block
  // copies agree with the single-sample functions, not the rounding itself. The check after Write
  // calls it with the depths swapped.
  auto toMemory = [](uint16_t s, int32_t from, int32_t to) -> uint16_t {
    if (from == to) return s;
    return to == 8 ? minihost::Sample16To8(s) : minihost::Sample8To16(uint8_t(s));
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.channelDepth) + "->" + std::to_string(c.memoryDepth) +
                             " step " + std::to_string(c.step) + " plane " + std::to_string(c.plane) +
                             " left " + std::to_string(c.rect.left) + " padding " + std::to_string(c.padding);
    TChannel ch(bounds, c.channelDepth, {16, 32});
    for (int32_t v = bounds.top; v < bounds.bottom; ++v)
      for (int32_t h = bounds.left; h < bounds.right; ++h) ch.SetSample(v, h, pattern(c.channelDepth, v, h));
    // b is the number of bytes in one memory sample, 1 or 2.
    const int32_t b = c.memoryDepth / 8, width = c.rect.right - c.rect.left, rows = c.rect.bottom - c.rect.top;
    const int32_t rowBytes = width * c.step * b + c.padding;
    std::vector<uint8_t> memory(size_t(rowBytes) * size_t(rows), 0xEE);
    const host::PixelMemoryDesc d{memory.data(), rowBytes * 8, c.step * b * 8, c.plane * b * 8, c.memoryDepth};
    // Byte index of a sample of this plane. With 16-bit memory, step 3, plane 1, width 70 and
    // padding 2, a row has 422 bytes, and row 1, x = 2 lies at 422 + (2 * 3 + 1) * 2 = 436.
    auto at = [&](int32_t row, int32_t x) { return size_t(row * rowBytes + (x * c.step + c.plane) * b); };
    auto load = [&](int32_t row, int32_t x) {
      // Starts at zero because an 8-bit sample fills just the first byte, which is the low one on
      // a little-endian machine.
      uint16_t s = 0;
      std::memcpy(&s, &memory[at(row, x)], size_t(b));
      return s;
    };
    host::HVRect r = c.rect;
    ASSERT_EQ(ch.Read(0, r, d), 0) << name;
    for (int32_t row = 0; row < rows; ++row)
      for (int32_t x = 0; x < width; ++x)
        ASSERT_EQ(load(row, x), toMemory(pattern(c.channelDepth, c.rect.top + row, c.rect.left + x),
                                         c.channelDepth, c.memoryDepth))
            << name << " at " << row << "," << x;
    std::vector<uint8_t> others = memory;  // what is not this plane stays
    // Blanks this plane's samples in the copy. If Read kept to its plane, what remains, other
    // planes and padding alike, is the 0xEE fill.
    for (int32_t row = 0; row < rows; ++row)
      for (int32_t x = 0; x < width; ++x) std::memset(&others[at(row, x)], 0xEE, size_t(b));
    for (uint8_t byte : others) ASSERT_EQ(byte, 0xEE) << name;

    for (int32_t row = 0; row < rows; ++row)
      for (int32_t x = 0; x < width; ++x) {
        // New values, unrelated to the channel's pattern, so a Write that does nothing cannot
        // pass. The modulus 32769 keeps 16-bit samples within 0..32768.
        uint16_t m = c.memoryDepth == 16 ? uint16_t((row * 7919 + x * 13) % 32769) : uint16_t((row * 3 + x * 5 + 1) & 0xFF);
        // The other planes keep 0xEE here, so a Write that reads from a neighbouring plane brings
        // that value into the channel.
        std::memcpy(&memory[at(row, x)], &m, size_t(b));
      }
    ASSERT_EQ(ch.Write(c.rect, d), 0) << name;
    // Goes over the full bounds, not just the rectangle, to find samples written outside it.
    for (int32_t v = bounds.top; v < bounds.bottom; ++v)
      for (int32_t h = bounds.left; h < bounds.right; ++h) {
        bool inside = v >= c.rect.top && v < c.rect.bottom && h >= c.rect.left && h < c.rect.right;
        uint16_t expected = inside ? toMemory(load(v - c.rect.top, h - c.rect.left), c.memoryDepth, c.channelDepth)
                                   : pattern(c.channelDepth, v, h);
        ASSERT_EQ(ch.Sample(v, h), expected) << name << " at " << v << "," << h;
      }
  }
}

}  // namespace
