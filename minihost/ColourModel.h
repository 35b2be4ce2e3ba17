// The mini host's colour model for its colour services. Components are
// 0..255 except the HSB hue, which the host counts in degrees 0..359:
// RGB; HSB (hue degrees, saturation, brightness); CMYK (255 full ink);
// Lab (L 0..255 for 0..100, a and b offset by 128); grey (255 white);
// HSL (hue 0..255 a full turn, saturation, lightness).
#pragma once

#include "core/host/HostApi.h"

#include <cstdint>

namespace minihost {

// Converts in place; paramErr for a space the host does not know.
host::OSErr ConvertColourComponents(int16_t fromSpace, int16_t toSpace, int16_t components[4]);

}  // namespace minihost
