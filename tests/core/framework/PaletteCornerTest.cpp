// The small palette record: visible byte, reserved byte, the client area's
// top and left as little-endian i16.
#include "core/framework/WindowPlacement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PaletteCorner, SixLittleEndianBytesRoundTrip) {
  struct Case {
    const char* name;
    TPaletteCorner corner;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"shown", {true, {300, 20}}, {1, 0, 0x2C, 0x01, 0x14, 0x00}},
      {"hidden, a monitor left and above", {false, {-20, -1280}}, {0, 0, 0xEC, 0xFF, 0x00, 0xFB}},
      {"the 16-bit ends", {true, {-32768, 32767}}, {1, 0, 0x00, 0x80, 0xFF, 0x7F}},
  };
  for (const Case& c : cases) {
    const auto bytes = EncodePaletteCorner(c.corner);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), c.bytes) << c.name;
    EXPECT_EQ(DecodePaletteCorner(uint32_t(c.bytes.size()), c.bytes.data()), c.corner) << c.name;
  }
}

TEST(PaletteCorner, AnyVisibleByteShowsTheReservedByteIsNotReadOtherLengthsAreNotOurs) {
  uint8_t bytes[12] = {7, 0xAA, 10, 0, 20, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(DecodePaletteCorner(6, bytes), (TPaletteCorner{true, {10, 20}}));
  bytes[0] = 0;
  EXPECT_EQ(DecodePaletteCorner(6, bytes), (TPaletteCorner{false, {10, 20}}));
  // The placement record of the larger palettes and every other length.
  for (uint32_t length : {0u, 5u, 7u, 12u})
    EXPECT_FALSE(DecodePaletteCorner(length, bytes)) << "length " << length;
  EXPECT_FALSE(DecodePaletteCorner(6, nullptr));
}

}  // namespace
