// The host's colour services: one-colour conversion and the colour picker.
// Colours are four 16-bit components; for conversions and the 8-bit picker
// they hold 8-bit values 0..255 (the HSB hue too, 0..255 for a full turn).
// Both give the host's result code back instead of throwing.
#pragma once

#include <cstdint>
#include <string>

// The colour mode a colour is in: its channel count and host image mode.
struct TColourHolder {
  int32_t channels;
  int32_t mode;
};

int16_t ConvertColour(const TColourHolder& destinationHolder, const TColourHolder& sourceHolder,
                      const uint16_t source[4], uint16_t destination[4]);

int16_t PickColour(const std::string& prompt, const uint16_t source[4],
                   const TColourHolder& sourceHolder, const TColourHolder& destinationHolder,
                   uint16_t destination[4], bool sixteenBit);
