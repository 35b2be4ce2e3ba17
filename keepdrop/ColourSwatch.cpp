/*
 * Paints a swatch in layers, each working on the samples the one before left in the buffer. The
 * background fills every pixel, the document picture then darkens its frame and lightens its
 * interior, and the sample points go on last so that the blend does not wash them out.
 */
#include "keepdrop/ColourSwatch.h"

#include "core/host/DocumentChannels.h"
#include "core/host/HostSuites.h"
#include "core/image/RasterRows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

uint8_t EmptySwatchRamp(int32_t x, int32_t y) {
  // The doubled term is odd, so its size runs from 1 to 15 and the result stays within 0 and 224,
  // with no wrap in the byte.
  const int32_t s = (x + y) & 15;
  // 32 x |s - 7.5| = 16 x |2s - 15|
  return uint8_t(16 * std::abs(2 * s - 15) - 16);
}

uint8_t SwatchFrameSample(uint8_t b) { return uint8_t(b >> 1); }
// Maps 0 to 128 and 255 to 255, so the background stays visible through the picture at half its
// contrast.
uint8_t SwatchInteriorSample(uint8_t b) { return uint8_t(Div255Rounded(127u * b + 255u * 128u)); }

void SwatchMean8(const TKeepDropColour& colour, uint8_t mean[4]) {
  if (Is16Bit()) {
    Convert16To8(colour.mean, mean, TKeepDropColour::kChannels);
    return;
  }
  for (int c = 0; c < TKeepDropColour::kChannels; ++c) mean[c] = uint8_t(colour.mean[c]);
}

void FillColourCell(const TKeepDropColour& colour, const TSwatchBuffer& b, bool lab) {
  if (b.width <= 0 || b.height <= 0 || b.channels <= 0) return;
  // The mean has kChannels samples; further buffer channels are set to 0 instead of reading past
  // it.
  const int32_t channels = std::min(b.channels, int32_t(TKeepDropColour::kChannels));
  if (colour.HasPixels()) {
    uint8_t mean[4];
    SwatchMean8(colour, mean);
    for (int32_t y = 0; y < b.height; ++y)
      for (int32_t x = 0; x < b.width; ++x) {
        uint8_t* p = b.At(x, y);
        for (int32_t c = 0; c < b.channels; ++c) p[c] = c < channels ? mean[c] : 0;
      }
    return;
  }
  for (int32_t y = 0; y < b.height; ++y)
    for (int32_t x = 0; x < b.width; ++x) {
      uint8_t* p = b.At(x, y);
      const uint8_t ramp = EmptySwatchRamp(x, y);
      for (int32_t c = 0; c < b.channels; ++c) p[c] = lab && c > 0 ? 128 : ramp;
    }
}

void DrawColourSwatch(const TKeepDropColour& colour, const TSwatchBuffer& b, const VRect& filter,
                      bool lab) {
  FillColourCell(colour, b, lab);
  if (b.width <= 0 || b.height <= 4 || b.channels <= 0) return;
  const int32_t width = int16_t(filter.right - filter.left);
  const int32_t height = int16_t(filter.bottom - filter.top);
  if (width <= 0 || height <= 0) return;
  const int32_t room = b.height - 4;
  // Document pixels per swatch pixel, set by the longer side so that both sides fit. A buffer 36
  // high leaves room for 32, so a 320 x 160 filter gives scale 10, a 32 x 16 picture, and rows 10
  // to 25 once centred.
  const double scale = double(std::max(width, height)) / room;
  const int32_t tw = int32_t(std::ceil(width / scale));
  const int32_t th = int32_t(std::ceil(height / scale));
  const int32_t left = 2, right = left + tw;
  const int32_t top = 2 + (th < room ? (room - th) / 2 : 0), bottom = top + th;
  // In Lab only L changes, which keeps the hue while the lightness shifts.
  const int32_t touched = lab ? 1 : b.channels;
  for (int32_t y = std::max(top - 1, 0); y <= std::min(bottom, b.height - 1); ++y)
    for (int32_t x = std::max(left - 1, 0); x <= std::min(right, b.width - 1); ++x) {
      const bool ring = y == top - 1 || y == bottom || x == left - 1 || x == right;
      uint8_t* p = b.At(x, y);
      for (int32_t c = 0; c < touched; ++c) p[c] = ring ? SwatchFrameSample(p[c]) : SwatchInteriorSample(p[c]);
    }
  for (const TKeepDropPoint& point : colour.points) {
    const double dx = left + std::trunc((double(point.h) - filter.left) / scale);
    const double dy = top + std::trunc((double(point.v) - filter.top) / scale);
    // Tested as doubles, because converting a value outside the int32_t range would be undefined;
    // the negated form also turns away NaN.
    if (!(dx >= 0 && dy >= 0 && dx < b.width && dy < b.height)) continue;
    const int32_t x = int32_t(dx), y = int32_t(dy);
    uint8_t* p = b.At(x, y);
    for (int32_t c = 0; c < b.channels; ++c) p[c] = 0;
  }
}
