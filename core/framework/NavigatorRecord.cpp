/*
 * Packs a navigator record one byte at a time, so the layout depends on neither the machine's byte
 * order nor struct padding, and bounds a saved mode.
 */
#include "core/framework/NavigatorRecord.h"

namespace {
void PutI16(uint8_t* at, int16_t v) {
  const auto u = uint16_t(v);
  at[0] = uint8_t(u);
  at[1] = uint8_t(u >> 8);
}
// The 16-bit cast restores the sign: bytes FE FF give 0xFFFE, hence -2.
int16_t GetI16(const uint8_t* at) { return int16_t(uint16_t(at[0] | (at[1] << 8))); }
}  // namespace

std::array<uint8_t, kNavigatorRecordSize> EncodeNavigatorRecord(const TNavigatorRecord& r) {
  std::array<uint8_t, kNavigatorRecordSize> b{};
  PutI16(&b[0], r.client.top);
  PutI16(&b[2], r.client.left);
  PutI16(&b[4], r.client.bottom);
  PutI16(&b[6], r.client.right);
  for (int i = 0; i < 4; ++i) b[size_t(8 + i)] = uint8_t(r.viewMode >> (8 * i));
  return b;
}

std::optional<TNavigatorRecord> DecodeNavigatorRecord(uint32_t length, const uint8_t* p) {
  if (length != kNavigatorRecordSize || !p) return std::nullopt;
  TNavigatorRecord r;
  r.client = VShortRect{GetI16(p), GetI16(p + 2), GetI16(p + 4), GetI16(p + 6)};
  r.viewMode = uint32_t(p[8]) | uint32_t(p[9]) << 8 | uint32_t(p[10]) << 16 | uint32_t(p[11]) << 24;
  return r;
}

int32_t ClampedNavigatorMode(uint32_t saved, int32_t highest) {
  // Tested first, since a negative highest cast to unsigned would let huge modes through.
  if (highest < 0) return 0;
  return saved > uint32_t(highest) ? highest : int32_t(saved);
}
