// The record of one open navigator ('MapW', 12 bytes, little-endian): its
// client area in screen coordinates (top, left, bottom, right as i16) and
// its view mode (u32). Records come back in file order.
#pragma once

#include "core/image/Geometry.h"

#include <array>
#include <cstdint>
#include <optional>

constexpr uint32_t kNavigatorRecordKey = 'MapW';
constexpr uint32_t kNavigatorRecordSize = 12;
// A file restores at most this many navigators, as many as Ctrl+N allows:
// a damaged or hostile file must not open a window per record at every start.
constexpr int32_t kMostRestoredNavigators = 20;

struct TNavigatorRecord {
  VShortRect client{0, 0, 0, 0};
  uint32_t viewMode = 0;
  friend bool operator==(const TNavigatorRecord&, const TNavigatorRecord&) = default;
};

std::array<uint8_t, kNavigatorRecordSize> EncodeNavigatorRecord(const TNavigatorRecord& record);
// None for a payload of any other length.
std::optional<TNavigatorRecord> DecodeNavigatorRecord(uint32_t length, const uint8_t* payload);
// A saved mode in the run's range 0..highest: any larger value, however
// large, is the highest.
int32_t ClampedNavigatorMode(uint32_t saved, int32_t highest);
