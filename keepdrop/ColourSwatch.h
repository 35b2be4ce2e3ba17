// The picture of one colour entry in the keep and drop lists and the colour
// grids: its mean (or a grey ramp for an entry without pixels) with a small
// picture of the document over it, in which each sample point is a dot.
// Buffers hold interleaved 8-bit samples, one per document channel.
#pragma once

#include "core/image/Geometry.h"
#include "keepdrop/KeepDropColour.h"

#include <cstddef>
#include <cstdint>

struct TSwatchBuffer {
  uint8_t* pixels;
  int32_t width, height, channels;
  uint8_t* At(int32_t x, int32_t y) const { return pixels + (size_t(y) * width + x) * channels; }
};

// The ramp of an entry without pixels at a pixel: 32 x |s - 7.5| - 16 with
// s = (x + y) mod 16, that is 224, 192, ... 0, 0, 32, ... 224 along each
// diagonal.
uint8_t EmptySwatchRamp(int32_t x, int32_t y);
// The entry's mean as 8-bit samples: 16-bit documents go through the host's
// colour-space suite (its errors throw).
void SwatchMean8(const TKeepDropColour& colour, uint8_t mean[4]);
// The background: every pixel the mean, or the ramp (in Lab only into L,
// with 128 in a and b).
void FillColourCell(const TKeepDropColour& colour, const TSwatchBuffer& buffer, bool lab);
// The background and the document picture over it, everything clipped to the
// buffer; a buffer of 4 pixels high or less has no room for the picture.
void DrawColourSwatch(const TKeepDropColour& colour, const TSwatchBuffer& buffer,
                      const VRect& filterRect, bool lab);
// A frame sample is halved; an interior one blended halfway towards 255:
// (127 x b + 255 x 128) / 255 with the rounding 8-bit division.
uint8_t SwatchFrameSample(uint8_t b);
uint8_t SwatchInteriorSample(uint8_t b);
