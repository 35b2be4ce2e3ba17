// The plug-in's own one-bit ports, as the channel-ports suite hands them out:
// the document's tile grid, bit-addressed transfers at any offset and row
// stride, and the scaled read into 8 bits that the view overlays use.
#include "minihost/MiniHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct TSuiteHost {
  minihost::THost host;
  const host::PSChannelPortsSuite3* ports = nullptr;
  TSuiteHost() {
    host.document.tileSize = {16, 24};
    host.Build();
    const void* table = nullptr;
    host.Filter().sSPBasic->AcquireSuite(host::kPSChannelPortsSuite,
                                         host::kPSChannelPortsSuiteVersion3, &table);
    ports = static_cast<const host::PSChannelPortsSuite3*>(table);
  }
};

bool BitAt(const std::vector<uint8_t>& memory, int64_t bit) {
  return (memory[size_t(bit >> 3)] >> (7 - (bit & 7))) & 1;
}

}  // namespace

TEST(MiniHostOneBitPorts, NewPortsTakeTheDocumentGridAndTransferBitsAtAnyOffsetAndStride) {
  TSuiteHost s;
  host::PIChannelPort port = nullptr;
  const host::HVRect bounds{3, 5, 30, 50};
  ASSERT_EQ(s.ports->New(&port, &bounds, 1, 0), 0);
  ASSERT_NE(port, nullptr);
  host::HVPoint origin{}, tile{};
  ASSERT_EQ(s.ports->GetTilingGrid(port, 0, &origin, &tile), 0);
  EXPECT_EQ(tile.v, 16);
  EXPECT_EQ(tile.h, 24);
  host::HVRect data{};
  ASSERT_EQ(s.ports->GetDataBounds(port, 0, &data), 0);
  EXPECT_EQ(data.bottom, 30);
  int32_t depth = 0;
  ASSERT_EQ(s.ports->GetDepth(port, 0, &depth), 0);
  EXPECT_EQ(depth, 1);

  // Rows 45 bits apart from bit 13: no row starts on a byte.
  struct Layout {
    int32_t rowBits, bitOffset;
  } layouts[] = {{45, 13}, {64, 0}, {37, 7}};
  const host::HVRect rect{4, 10, 12, 38};  // 8 rows of 28
  auto pattern = [](int32_t r, int32_t c) { return (r * 3 + c * 5) % 7 < 3; };
  for (const Layout& from : layouts)
    for (const Layout& to : layouts) {
      std::vector<uint8_t> in(64, 0), out(64, 0x55);
      for (int32_t r = 0; r < 8; ++r)
        for (int32_t c = 0; c < 28; ++c)
          if (pattern(r, c)) {
            const int64_t bit = int64_t(r) * from.rowBits + c + from.bitOffset;
            in[size_t(bit >> 3)] |= uint8_t(0x80 >> (bit & 7));
          }
      host::HVRect w = rect;
      host::PixelMemoryDesc source{in.data(), from.rowBits, 1, from.bitOffset, 1};
      ASSERT_EQ(s.ports->WritePixelsToBaseLevel(port, &w, &source), 0);
      host::HVRect r = rect;
      host::PixelMemoryDesc destination{out.data(), to.rowBits, 1, to.bitOffset, 1};
      ASSERT_EQ(s.ports->ReadPixelsFromLevel(port, 0, &r, &destination), 0);
      bool same = true;
      for (int32_t row = 0; row < 8; ++row)
        for (int32_t c = 0; c < 28; ++c)
          same = same && BitAt(out, int64_t(row) * to.rowBits + c + to.bitOffset) == pattern(row, c);
      EXPECT_TRUE(same) << from.rowBits << "/" << from.bitOffset << " to " << to.rowBits << "/"
                        << to.bitOffset;
      // The bit before the first pixel is the reader's own.
      if (to.bitOffset > 0) {
        EXPECT_EQ(BitAt(out, to.bitOffset - 1), BitAt({0x55}, (to.bitOffset - 1) % 8));
      }
    }

  // Scaled into 8 bits: a set pixel reads 255, a clear one 0.
  const host::PSScaling same{bounds, bounds};
  std::vector<uint8_t> overlay(28 * 8, 7);
  host::HVRect r = rect;
  host::PixelMemoryDesc eight{overlay.data(), 28 * 8, 8, 0, 8};
  ASSERT_EQ(s.ports->ReadScaledPixels(port, &r, &same, &eight), 0);
  bool scaled = true;
  for (int32_t row = 0; row < 8; ++row)
    for (int32_t c = 0; c < 28; ++c)
      scaled = scaled && overlay[size_t(row * 28 + c)] == (pattern(row, c) ? 255 : 0);
  EXPECT_TRUE(scaled);

  EXPECT_EQ(s.host.LivePlugInPorts(), 1);
  ASSERT_EQ(s.ports->Dispose(&port), 0);
  EXPECT_EQ(port, nullptr);
  EXPECT_EQ(s.host.LivePlugInPorts(), 0);
}

TEST(MiniHostOneBitPorts, CopiesShowTheLivePortsBitsInTheOrderMadeWithTheirReads) {
  TSuiteHost s;
  host::PIChannelPort first = nullptr, eight = nullptr, second = nullptr, third = nullptr;
  const host::HVRect bounds{2, 3, 12, 20};
  ASSERT_EQ(s.ports->New(&first, &bounds, 1, 0), 0);
  ASSERT_EQ(s.ports->New(&eight, &bounds, 8, 0), 0);
  ASSERT_EQ(s.ports->New(&second, &bounds, 1, 0), 0);
  // One row of set bits in the first port, at the bounds' corner.
  std::vector<uint8_t> ones(8, 0xFF);
  host::HVRect row{2, 3, 3, 20};
  host::PixelMemoryDesc memory{ones.data(), 64, 1, 0, 1};
  ASSERT_EQ(s.ports->WritePixelsToBaseLevel(first, &row, &memory), 0);
  // A plain read and a scaled one of the second.
  std::vector<uint8_t> out(512);
  host::HVRect r = bounds;
  host::PixelMemoryDesc bits{out.data(), 64, 1, 0, 1};
  ASSERT_EQ(s.ports->ReadPixelsFromLevel(second, 0, &r, &bits), 0);
  const host::PSScaling same{bounds, bounds};
  host::PixelMemoryDesc bytes{out.data(), 17 * 8, 8, 0, 8};
  r = bounds;
  ASSERT_EQ(s.ports->ReadScaledPixels(second, &r, &same, &bytes), 0);

  std::vector<minihost::TPortCopy> copies = s.host.CopyPlugInPorts(1);
  ASSERT_EQ(copies.size(), 2u) << "the 8-bit port is not one of them";
  EXPECT_EQ(copies[0].serial, 1);
  EXPECT_EQ(copies[1].serial, 3);
  EXPECT_EQ(copies[0].reads, 0);
  EXPECT_EQ(copies[1].reads, 2);
  EXPECT_EQ(copies[0].bounds.bottom, 12);
  EXPECT_EQ(copies[0].CountSet(), 17);
  EXPECT_EQ(copies[0].Sample(2, 3), 1);
  EXPECT_EQ(copies[0].Sample(3, 3), 0);
  EXPECT_EQ(copies[0].Sample(2, 2), 0) << "outside the bounds";
  EXPECT_EQ(copies[1].CountSet(), 0);
  EXPECT_EQ(s.host.CopyPlugInPorts(0).size(), 3u);

  // A disposed port goes from the copies; a new one takes the next number.
  ASSERT_EQ(s.ports->Dispose(&first), 0);
  ASSERT_EQ(s.ports->New(&third, &bounds, 1, 0), 0);
  copies = s.host.CopyPlugInPorts(1, false);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].serial, 3);
  EXPECT_EQ(copies[1].serial, 4);
  EXPECT_TRUE(copies[0].samples.empty());
  EXPECT_EQ(copies[0].reads, 2);
  for (host::PIChannelPort* p : {&eight, &second, &third}) EXPECT_EQ(s.ports->Dispose(p), 0);
}
