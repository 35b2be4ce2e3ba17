/*
 * Packs palette places into fixed-size records and back, and computes window shifts and work
 * areas. Each decoder checks length and pointer before it reads, and uses the offsets its encoder
 * wrote, so the two must change together. Numbers are built byte by byte, which keeps the layout
 * independent of the machine's byte order.
 */
#include "core/framework/WindowPlacement.h"

#include <algorithm>

VShortRect CutToShortRect(const VRect& r) {
  return VShortRect{int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
}

namespace {
void PutI16(uint8_t* at, int16_t v) {
  const uint16_t u = uint16_t(v);
  at[0] = uint8_t(u);
  at[1] = uint8_t(u >> 8);
}
int16_t GetI16(const uint8_t* at) { return int16_t(uint16_t(at[0] | (at[1] << 8))); }
}  // namespace

std::array<uint8_t, kPalettePlacementSize> EncodePalettePlacement(const TPalettePlacement& p) {
  // Zero-filled, so the three upper bytes of the visible field need no writing.
  std::array<uint8_t, kPalettePlacementSize> out{};
  out[0] = p.visible ? 1 : 0;
  PutI16(&out[4], p.client.top);
  PutI16(&out[6], p.client.left);
  PutI16(&out[8], p.client.bottom);
  PutI16(&out[10], p.client.right);
  return out;
}

std::optional<TPalettePlacement> DecodePalettePlacement(uint32_t length, const uint8_t* payload) {
  if (length != kPalettePlacementSize || !payload) return std::nullopt;
  const uint32_t visible = uint32_t(payload[0]) | uint32_t(payload[1]) << 8 |
                           uint32_t(payload[2]) << 16 | uint32_t(payload[3]) << 24;
  TPalettePlacement p;
  // Any non-zero value in the four bytes counts as visible, not just the 1 that is written.
  p.visible = visible != 0;
  p.client = VShortRect{GetI16(payload + 4), GetI16(payload + 6), GetI16(payload + 8),
                        GetI16(payload + 10)};
  return p;
}

std::array<uint8_t, kPaletteCornerSize> EncodePaletteCorner(const TPaletteCorner& c) {
  std::array<uint8_t, kPaletteCornerSize> out{};
  out[0] = c.visible ? 1 : 0;
  PutI16(&out[2], c.topLeft.v);
  PutI16(&out[4], c.topLeft.h);
  return out;
}

std::optional<TPaletteCorner> DecodePaletteCorner(uint32_t length, const uint8_t* payload) {
  if (length != kPaletteCornerSize || !payload) return std::nullopt;
  TPaletteCorner c;
  c.visible = payload[0] != 0;
  c.topLeft = VShortPoint{GetI16(payload + 2), GetI16(payload + 4)};
  return c;
}

VShortPoint KeepOnScreenShift(const VShortRect& w, const VShortRect& work) {
  int32_t dh = 0, dv = 0;
  // A window from 1900 to 2100 in a work area ending at 1920 gets -180.
  if (w.left < work.left) dh = work.left - w.left;
  else if (w.right > work.right) dh = work.right - w.right;
  if (w.top <= work.top) dv = work.top - w.top;
  else if (w.bottom >= work.bottom) dv = work.bottom - w.bottom;
  return VShortPoint{int16_t(dv), int16_t(dh)};
}

VShortRect TrimWorkAreaByTaskbar(const VRect& work, const VRect& bar) {
  VRect out = work;
  // Strict comparisons: a bar that only touches the area, as when the area already ends at the
  // bar, takes nothing away.
  const bool overlaps = bar.left < work.right && bar.right > work.left && bar.top < work.bottom &&
                        bar.bottom > work.top;
  if (overlaps) {
    const bool wholeWidth = bar.left <= work.left && bar.right >= work.right;
    const bool wholeHeight = bar.top <= work.top && bar.bottom >= work.bottom;
    // max and min let the area only shrink. With an area of 0 to 1080 and a full-width bar from
    // 1040 to 1080, the bottom becomes 1040.
    if (wholeWidth && bar.top <= work.top) out.top = std::max(out.top, bar.bottom);
    else if (wholeWidth && bar.bottom >= work.bottom) out.bottom = std::min(out.bottom, bar.top);
    else if (wholeHeight && bar.left <= work.left) out.left = std::max(out.left, bar.right);
    else if (wholeHeight && bar.right >= work.right) out.right = std::min(out.right, bar.left);
  }
  return CutToShortRect(out);
}
