// Row operations on locked 8-bit and 16-bit areas: copies, fills, inversion,
// XOR with a constant, screen, blends, uniformity tests and edge replication.
// They check nothing: counts of 0 or less do nothing, and every area must lie
// inside the storage it addresses. 8-bit samples run 0..255, 16-bit ones
// 0..32768 (32768 is full).
#pragma once

#include "core/image/Geometry.h"
#include "core/image/OfflineImage.h"

#include <cstdint>

// The first row and the step from one row to the next, in bytes for 8-bit
// areas and in samples for 16-bit ones.
struct VRasterRows {
  void* data;
  int32_t rowStep;

  uint8_t* Bytes() const { return static_cast<uint8_t*>(data); }
  uint16_t* Samples() const { return static_cast<uint16_t*>(data); }
};

inline VRasterRows RowsOf(const VPixelLock& lock) { return {lock.data, lock.rowStep}; }

// The exact integer formulas: results must match them bit for bit.

// (x + 127) * 65793 >> 24 divides by 255, rounding; it differs from exact
// rounding of x / 255 in a few cases, and those are the results we keep.
// x <= 255 * 255 keeps the product inside 32 bits.
constexpr uint32_t Div255Rounded(uint32_t x) { return (x + 127) * 65793u >> 24; }

// The same quotient in 16-bit lanes, which SSE2 multiplies and shifts
// natively: with y = x + 127, y * 65793 = (y << 16) + y * 257, and both floor
// steps may drop fractions, so the result is (y + (y + (y >> 8) >> 8)) >> 8.
// Exact for every x <= 255 * 255 (checked exhaustively by the tests).
constexpr uint16_t Div255RoundedLanes(uint16_t x) {
  uint16_t y = uint16_t(x + 127);
  uint16_t high = uint16_t(uint16_t(y + (y >> 8)) >> 8);
  return uint16_t(uint16_t(y + high) >> 8);
}

// (x + 16384) >> 15 divides by 32768, rounding half up.
constexpr uint32_t Div32768Rounded(uint32_t x) { return (x + 16384) >> 15; }

constexpr uint8_t Invert8(uint8_t v) { return uint8_t(255 - v); }

// 0 becomes full, full and above become 0, and everything between is
// v XOR 32767, that is 32767 - v: 1 -> 32766, 16384 -> 16383.
// Read as signed, "32768 and above" is "negative": SSE2 compares signed lanes only.
constexpr uint16_t Invert16(uint16_t v) {
  int16_t sv = int16_t(v);
  return sv < 0 ? uint16_t(0) : sv == 0 ? uint16_t(32768) : uint16_t(v ^ 32767);
}

// d := ((255 - m) * s + m * d + 127) * 65793 >> 24: m = 255 keeps d, m = 0
// takes s. Products and sum stay below 2^16.
constexpr uint8_t BlendByMaskSample8(uint8_t d, uint8_t s, uint8_t m) {
  return uint8_t(Div255RoundedLanes(uint16_t(uint16_t((255 - m) * s) + uint16_t(m * d))));
}

// Screen adds coverage s to d: d := ((255 - s) * d + 255 * s + 127) * 65793 >> 24.
constexpr uint8_t ScreenSample8(uint8_t d, uint8_t s) {
  return uint8_t(Div255RoundedLanes(uint16_t(uint16_t((255 - s) * d) + uint16_t(255 * s))));
}

// d := ((32768 - s) * d + 32768 * s + 16384) >> 15 in unsigned 32-bit arithmetic.
constexpr uint16_t ScreenSample16(uint16_t d, uint16_t s) {
  return uint16_t(Div32768Rounded((32768u - s) * d + 32768u * s));
}

// x / c on integers with |x| < 2^24 and c in 1..255, truncating toward zero
// like integer division. The float quotient is correctly rounded, and its
// error (below |x| / c * 2^-24) stays under the gap of at least 1 / c between a
// non-integral x / c and the next integer, so truncation gives the exact
// integer result; unlike an integer division it vectorises.
inline int32_t DivideBySmall(int32_t x, int32_t c) { return int32_t(float(x) / float(c)); }

// Where c > 0: d := ((c - a) * s + a * d + c / 2) / c; c = 0 keeps d.
inline uint8_t CompositeSample8(int32_t d, int32_t s, int32_t a, int32_t c) {
  int32_t divisor = c + (c == 0);  // branch-free, so the loops vectorise
  int32_t q = DivideBySmall((c - a) * s + a * d + c / 2, divisor);
  return uint8_t(c == 0 ? d : q);
}

// What differs between the depths; everything else is one template.
struct TDepth8Traits {
  using Sample = uint8_t;
  static constexpr Sample Invert(Sample v) { return Invert8(v); }
  static constexpr Sample Screen(Sample d, Sample s) { return ScreenSample8(d, s); }
};
struct TDepth16Traits {
  using Sample = uint16_t;
  static constexpr Sample Invert(Sample v) { return Invert16(v); }
  static constexpr Sample Screen(Sample d, Sample s) { return ScreenSample16(d, s); }
};

// Screen by depth, the 8-bit form in its 16-bit lanes.
template <class Traits>
constexpr typename Traits::Sample ScreenSample(typename Traits::Sample d, typename Traits::Sample s) {
  return Traits::Screen(d, s);
}

// 8-bit row forms: counts are rows and bytes per row.
void ReadRows8(const VRasterRows& area, int32_t rows, int32_t bytes, const VRasterRows& buffer);
void WriteRows8(const VRasterRows& area, int32_t rows, int32_t bytes, const VRasterRows& buffer);
void FillRows8(const VRasterRows& area, uint8_t value, int32_t rows, int32_t bytes);
void InvertRows8(const VRasterRows& area, int32_t rows, int32_t bytes);
void XorRows8(const VRasterRows& area, uint8_t value, int32_t rows, int32_t bytes);
void ScreenRows8(const VRasterRows& area, int32_t rows, int32_t bytes, const VRasterRows& source);

// 8-bit pixel forms: the column step is the channel count, and each of rows x
// columns pixels is worked with all its channels. Inner rectangles are
// relative to the area's top-left corner, inside it and not empty.
void FillRect8(const VPixelLock& area, uint8_t value, int32_t rows, int32_t columns);
void FillPixels8(const VPixelLock& area, const uint8_t* value, int32_t rows, int32_t columns);
void FillOutsideRect8(const VPixelLock& area, uint8_t value, int32_t height, int32_t width,
                      const VRect& inner);
void ReplicateEdgesPixels8(const VPixelLock& area, const VRect& inner, int32_t height, int32_t width);
void ReplicateEdges8(const VRasterRows& area, const VRect& inner, int32_t height, int32_t width);
// True when every pixel equals the first, which goes to value (channel-count
// samples); an area without pixels is uniform and leaves value alone.
bool IsUniformArea8(const VPixelLock& area, uint8_t* value, int32_t rows, int32_t columns);
// Destination and source may have different column steps; the pixels carry
// the smaller of the two as channel count. Mask, weight and coverage hold one
// byte per pixel.
void BlendByMask8(const VPixelLock& destination, const VPixelLock& source, int32_t rows,
                  int32_t columns, const VRasterRows& mask);
void CompositeByCoverage8(const VPixelLock& destination, const VPixelLock& source, int32_t rows,
                          int32_t columns, const VRasterRows& weight, const VRasterRows& coverage);

// The composite uses 256-bit lanes where the processor has them; tests switch
// them off to check the 128-bit lanes give the same bytes. Returns the old
// setting.
bool AllowWideRowLanes(bool allowed);

// 16-bit forms: counts in samples.
void ReadRows16(const VRasterRows& area, int32_t rows, int32_t samples, const VRasterRows& buffer);
void WriteRows16(const VRasterRows& area, int32_t rows, int32_t samples, const VRasterRows& buffer);
void InvertRows16(const VRasterRows& area, int32_t rows, int32_t samples);
void XorRows16(const VRasterRows& area, uint16_t value, int32_t rows, int32_t samples);
void ScreenRows16(const VRasterRows& area, int32_t rows, int32_t samples, const VRasterRows& source);

// Screen of a sparse source such as a brush dab: only the span of each row
// is worked, spans[v] counting the columns of row v from offset columns left
// of the area's first and clipped to 0..count. The source must be 0 outside
// the spans (screen with 0 keeps a sample): a short span may be worked as a
// wider one. Both depths use the 256-bit lanes where allowed.
struct VSampleSpan {
  int32_t begin, end;
};
void ScreenSpans8(const VRasterRows& area, int32_t rows, int32_t bytes, const VRasterRows& source,
                  const VSampleSpan* spans, int32_t offset);
void ScreenSpans16(const VRasterRows& area, int32_t rows, int32_t samples, const VRasterRows& source,
                   const VSampleSpan* spans, int32_t offset);
void FillPixels16(const VPixelLock& area, const uint16_t* value, int32_t rows, int32_t columns);
void ReplicateEdgesPixels16(const VPixelLock& area, const VRect& inner, int32_t height, int32_t width);
void ReplicateEdges16(const VRasterRows& area, const VRect& inner, int32_t height, int32_t width);
bool IsUniformArea16(const VPixelLock& area, uint16_t* value, int32_t rows, int32_t columns);
