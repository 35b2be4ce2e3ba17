// The navigators' record: its bytes, the lengths that are not ours, and a
// saved view mode brought into the run's range.
#include "core/framework/NavigatorRecord.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(NavigatorRecord, TwelveLittleEndianBytesRoundTripAndOtherLengthsAreNotOurs) {
  const TNavigatorRecord r{VShortRect{-20, 300, 180, -2}, 3};
  const auto bytes = EncodeNavigatorRecord(r);
  const uint8_t expected[12] = {0xEC, 0xFF, 0x2C, 0x01, 0xB4, 0x00, 0xFE, 0xFF, 3, 0, 0, 0};
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
  EXPECT_EQ(DecodeNavigatorRecord(12, bytes.data()), r);
  for (uint32_t length : {0u, 8u, 11u, 13u, 16u})
    EXPECT_FALSE(DecodeNavigatorRecord(length, bytes.data())) << length;
}

TEST(NavigatorRecord, ASavedModeBeyondTheRunsRangeIsItsHighest) {
  struct Case {
    uint32_t saved;
    int32_t highest, mode;
  };
  const Case cases[] = {{0, 4, 0},          {4, 4, 4}, {5, 4, 4},          {5, 5, 5},
                        {9, 5, 5},          {9, 4, 4}, {0xFFFFFFFFu, 5, 5}, {0x80000000u, 4, 4}};
  for (const Case& c : cases)
    EXPECT_EQ(ClampedNavigatorMode(c.saved, c.highest), c.mode) << c.saved << " in 0.." << c.highest;
}

}  // namespace
