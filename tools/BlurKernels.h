// The blur tool's kernels: a separable blur (rows, then columns of the rows'
// result) with symmetric integer Gaussian rows, one row for the whole image
// or a row per pixel chosen by a stroke mask's value. They read the current
// opacity and return a new image; they never write to the host.
#pragma once

#include "core/image/BufferImage.h"
#include "core/image/OfflineImage.h"

#include <array>
#include <cstdint>
#include <memory>

constexpr int32_t kBlurKernelRowCount = 41;
constexpr int32_t kBlurKernelTaps = 13;
// Samples read beyond each side of a line: more than any row reaches.
constexpr int32_t kBlurPadding = 12;
// The progress text while the mask is blurred (string 1225).
constexpr int32_t kBlurringProgressKind = 15;

// Tap 0 weighs the centre, tap k each of the two samples k away.
using TBlurKernel = std::array<uint16_t, kBlurKernelTaps>;
using TBlurLevels = std::array<TBlurKernel, 256>;

// Row r is a Gaussian of standard deviation r / 10, integrated over each
// pixel; rows 0 and 1 are the identity. How the rows were chosen is told
// beside the table.
extern const TBlurKernel BlurKernelRows[kBlurKernelRowCount];

// Any index into 0..40: a negative radius or a large one must not reach
// outside the table.
constexpr int32_t ClampBlurRow(int64_t row) { return row < 0 ? 0 : row > 40 ? 40 : int32_t(row); }
// radius x 10 toward zero, in 0..40 (NaN: 0).
int32_t BlurRowForRadius(double radius);

// Level L (a mask value) takes the row that a double running sum of
// radius x 10 / 255 per level has reached: at most one row more per level,
// never beyond row 40.
void BuildBlurLevels(TBlurLevels& table, double radius);

// The kernel sum at the sample p points at, its neighbours `step` apart,
// stopping at the first zero side tap. 8 bits: (sum + 127) >> 8. 16 bits:
// each product / 128 toward zero, then ((sum + 127) >> 8) x 128; under an
// identity row the sample comes back exactly.
uint8_t BlurSum8(const uint8_t* p, intptr_t step, const TBlurKernel& kernel);
uint16_t BlurSum16(const uint16_t* p, intptr_t step, const TBlurKernel& kernel);

// The blur over the source's bounds within FilterRect, one row for all.
// XCancel (Esc) and std::bad_alloc leave nothing behind; a strip that meets
// std::bad_alloc is halved and done again.
std::unique_ptr<TBufferImage> BlurImage8(IOfflineImage& source, double radius);
std::unique_ptr<TSBufferImage> BlurImage16(IOfflineImage& source, double radius);
// The same over an area of the caller's (the source's bounds or part of them).
std::unique_ptr<TBufferImage> BlurArea8(IOfflineImage& source, const VRect& area, double radius);
std::unique_ptr<TSBufferImage> BlurArea16(IOfflineImage& source, const VRect& area, double radius);

// Over the mask's bounds, each pixel with the row its mask value's level
// takes (16 bits: level min(value >> 7, 255)).
std::unique_ptr<TBufferImage> BlurImageByMask8(IOfflineImage& source, IOfflineImage& mask, double radius);
std::unique_ptr<TSBufferImage> BlurImageByMask16(IOfflineImage& source, IOfflineImage& mask, double radius);
