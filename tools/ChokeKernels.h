// The choke and spread of an opacity by a real distance: a running minimum
// (choke) or maximum (spread) over a window of whole pixels, rows first and
// then columns, each followed by a step of the remaining 1/256 pixels toward
// the smaller (larger) neighbour. Integer work on 8- or 16-bit samples in
// half-tile strips, with progress and Esc.
#pragma once

#include "core/image/BufferImage.h"
#include "core/image/Geometry.h"
#include "core/image/OfflineImage.h"

#include <cstdint>
#include <memory>

// The progress text while the mask is choked (string 1222).
constexpr int32_t kChokingProgressKind = 12;

// A distance in pixels as the kernels use it: rounded to 1/256 pixel, its
// whole pixels the window's radius, the rest the fractional step.
struct TChokeDistance {
  bool erode;        // d >= 0
  int32_t whole;     // D >> 8
  int32_t fraction;  // D & 255
};
// D = floor(|d| x 256 + 0.5); d >= 0 erodes. Distances beyond what an
// image could use are held at 2^20 pixels.
TChokeDistance ChokeDistanceOf(double d);

// In place, each of the n samples from destination (step destStep) becomes
// the minimum (maximum) of the 2r + 1 samples centred on it; the r samples
// before the first come from `before`, the r after the last from `after`,
// each read with its own step. The row forms take step 1 everywhere.
void MinFilterRow(uint8_t* destination, int32_t n, const uint8_t* before, const uint8_t* after, int32_t r);
void MaxFilterRow(uint8_t* destination, int32_t n, const uint8_t* before, const uint8_t* after, int32_t r);
void MinFilterRow(uint16_t* destination, int32_t n, const uint16_t* before, const uint16_t* after, int32_t r);
void MaxFilterRow(uint16_t* destination, int32_t n, const uint16_t* before, const uint16_t* after, int32_t r);
void MinFilterColumn(uint8_t* destination, int32_t destStep, int32_t n, const uint8_t* before, int32_t beforeStep,
                     const uint8_t* after, int32_t afterStep, int32_t r);
void MaxFilterColumn(uint8_t* destination, int32_t destStep, int32_t n, const uint8_t* before, int32_t beforeStep,
                     const uint8_t* after, int32_t afterStep, int32_t r);
void MinFilterColumn(uint16_t* destination, int32_t destStep, int32_t n, const uint16_t* before,
                     int32_t beforeStep, const uint16_t* after, int32_t afterStep, int32_t r);
void MaxFilterColumn(uint16_t* destination, int32_t destStep, int32_t n, const uint16_t* before,
                     int32_t beforeStep, const uint16_t* after, int32_t afterStep, int32_t r);

// Each sample of the run moves by fraction / 256 of the way toward the
// smaller (erode) or larger (dilate) of its two neighbours as they were
// before the step; `before` and `after` are the neighbours beyond the ends.
void ErodeFractionRow(uint8_t* run, int32_t n, uint8_t before, uint8_t after, int32_t fraction);
void DilateFractionRow(uint8_t* run, int32_t n, uint8_t before, uint8_t after, int32_t fraction);
void ErodeFractionRow(uint16_t* run, int32_t n, uint16_t before, uint16_t after, int32_t fraction);
void DilateFractionRow(uint16_t* run, int32_t n, uint16_t before, uint16_t after, int32_t fraction);
void ErodeFractionColumn(uint8_t* run, int32_t step, int32_t n, uint8_t before, uint8_t after, int32_t fraction);
void DilateFractionColumn(uint8_t* run, int32_t step, int32_t n, uint8_t before, uint8_t after, int32_t fraction);
void ErodeFractionColumn(uint16_t* run, int32_t step, int32_t n, uint16_t before, uint16_t after,
                         int32_t fraction);
void DilateFractionColumn(uint16_t* run, int32_t step, int32_t n, uint16_t before, uint16_t after,
                          int32_t fraction);

// The area of the one-channel source choked (d >= 0) or spread (d < 0) by
// |d| pixels, samples beyond the source repeating its nearest edge sample.
// The result's bounds are the area grown by whole + 1 pixels and cut to
// FilterRect, on the source's tile size; outside the area its samples are
// working values. std::bad_alloc in a strip halves the strip; Esc throws
// XCancel after the strip in hand.
std::unique_ptr<TBufferImage> ChokeImage8(const VRect& area, IOfflineImage& source, double d);
std::unique_ptr<TSBufferImage> ChokeImage16(const VRect& area, IOfflineImage& source, double d);
