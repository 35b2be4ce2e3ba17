// The arithmetic of window places: the palette placement record, the shift
// that brings a window back onto its monitor, and the work area left beside
// the taskbar. All rectangles are screen coordinates cut to 16 bits.
#pragma once

#include "core/image/Geometry.h"

#include <array>
#include <cstdint>
#include <optional>

// A rectangle of 32-bit screen coordinates cut to 16 bits, side by side.
VShortRect CutToShortRect(const VRect& rect);

// The palette placement record's payload: u32 visible, then the client
// rectangle's top, left, bottom and right as i16, all little-endian.
struct TPalettePlacement {
  bool visible = false;
  VShortRect client{0, 0, 0, 0};
  friend bool operator==(const TPalettePlacement&, const TPalettePlacement&) = default;
};
constexpr uint32_t kPalettePlacementSize = 12;
std::array<uint8_t, kPalettePlacementSize> EncodePalettePlacement(const TPalettePlacement& p);
// None for a payload of any other length: such a record is not ours.
std::optional<TPalettePlacement> DecodePalettePlacement(uint32_t length, const uint8_t* payload);

// The small palette record's payload, for palettes that keep their size:
// u8 visible, u8 reserved (written 0, never read), then the client area's
// top-left corner as i16 top and i16 left, little-endian.
struct TPaletteCorner {
  bool visible = false;
  VShortPoint topLeft{0, 0};  // {v, h}: screen y, screen x
  friend bool operator==(const TPaletteCorner&, const TPaletteCorner&) = default;
};
constexpr uint32_t kPaletteCornerSize = 6;
std::array<uint8_t, kPaletteCornerSize> EncodePaletteCorner(const TPaletteCorner& c);
// None for a payload of any other length: such a record is not ours.
std::optional<TPaletteCorner> DecodePaletteCorner(uint32_t length, const uint8_t* payload);

// The move {v, h} that KeepWindowOnScreen gives a window. Horizontally a left
// edge strictly left of the work area comes to its left, else a right edge
// strictly right of it comes to its right. Vertically the top is favoured
// more: a top on or above the work area's top comes to it (no move when it
// lies on it), else a bottom on or below the work area's bottom comes to it
// (no move when on it). Never a resize: a window larger than the work area
// ends with its left or top edge on the work area's.
VShortPoint KeepOnScreenShift(const VShortRect& window, const VShortRect& workArea);

// The work area minus the taskbar where the taskbar runs along a whole side
// of it and overlaps it; otherwise the work area as it is.
VShortRect TrimWorkAreaByTaskbar(const VRect& workArea, const VRect& taskbar);
