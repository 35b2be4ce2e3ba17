// The mini host's row copies between its tiles and interleaved pixel memory:
// every pixel step and plane offset of the block forms, with runs that end
// inside a block and cross tile lines.
#include "minihost/Channel.h"

#include <gtest/gtest.h>

#include <vector>

using minihost::TChannel;

namespace {

TEST(MiniHostChannel, InterleavedPlanesReadAndWriteEverySampleInItsPlace) {
  for (int32_t step : {1, 2, 3, 4, 5})
    for (int32_t plane = 0; plane < step; ++plane)
      for (int32_t width : {1, 7, 8, 15, 16, 17, 61, 100}) {
        TChannel ch({0, 0, 3, 160}, 8, {64, 64});
        for (int32_t v = 0; v < 3; ++v)
          for (int32_t h = 0; h < 160; ++h) ch.SetSample(v, h, uint16_t((v * 31 + h * 7) & 0xFF));
        const int32_t left = 30, rowBytes = width * step + 3;
        std::vector<uint8_t> memory(size_t(rowBytes) * 3, 0xEE);
        host::PixelMemoryDesc d{memory.data(), rowBytes * 8, step * 8, plane * 8, 8};
        host::HVRect r{0, left, 3, left + width};
        ASSERT_EQ(ch.Read(0, r, d), 0);
        for (int32_t v = 0; v < 3; ++v)
          for (int32_t b = 0; b < rowBytes; ++b) {
            int32_t x = b / step;
            bool ours = b % step == plane && x < width;
            uint8_t expected = ours ? uint8_t(((v * 31 + (left + x) * 7)) & 0xFF) : 0xEE;
            ASSERT_EQ(memory[size_t(v * rowBytes + b)], expected)
                << "step " << step << " plane " << plane << " width " << width << " at " << v << "," << b;
          }
        for (size_t i = 0; i < memory.size(); ++i) memory[i] = uint8_t(i * 5 + 1);
        ASSERT_EQ(ch.Write(r, d), 0);
        for (int32_t v = 0; v < 3; ++v)
          for (int32_t h = 0; h < 160; ++h) {
            bool inside = h >= left && h < left + width;
            uint16_t expected = inside ? memory[size_t(v * rowBytes + (h - left) * step + plane)]
                                       : uint16_t((v * 31 + h * 7) & 0xFF);
            ASSERT_EQ(ch.Sample(v, h), expected)
                << "step " << step << " plane " << plane << " width " << width << " at " << v << "," << h;
          }
      }
}

}  // namespace
