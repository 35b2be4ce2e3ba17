// The mini host's one rule for showing a pixel map: a masked pixel is the
// picture over a fixed checkerboard by the mask value, then every overlay of
// the chain, head first, moves the colour toward its own by
// opacity x plane / 255^2. Portable, so the recording and the drawing agree
// and the rule is tested natively.
#pragma once

#include "core/host/HostApi.h"

#include <cstdint>

namespace minihost {

struct TRgb {
  uint8_t r, g, b;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};

// The checkerboard behind masked pixels: 8-pixel squares of 255 and 204 on
// the map's own coordinates, the square at (0, 0) light.
uint8_t CheckerboardAt(int32_t row, int32_t column);
// out + (over - out) x weight / 65025, rounded to the nearest, halves away
// from the colour it starts at.
uint8_t MixTowards(uint8_t out, uint8_t over, int32_t weight);
// The colour of the picture alone at map coordinates (row, column counted
// from the bounds' top-left): RGB as it is, CMYK through its black, every
// other mode as the grey of its first plane.
TRgb PictureColour(const host::PSPixelMap& map, int32_t row, int32_t column);
// The shown colour: picture, mask over the checkerboard, then the overlays
// (version 2 maps only).
TRgb ComposedColour(const host::PSPixelMap& map, int32_t row, int32_t column);

}  // namespace minihost
