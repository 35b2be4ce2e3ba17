// The core's one filter: a separable 8-bit Gaussian blur in place, in integers,
// with a kernel that sums to exactly 2^24 so that a uniform area keeps its
// value; both passes (across, then down) truncate.
#pragma once

#include "core/image/OfflineImage.h"

#include <cstdint>
#include <vector>

constexpr uint32_t kBlurKernelSum = uint32_t(1) << 24;

// floor(sqrt(-2 sigma^2 ln(sigma sqrt(2 pi) / 510))): where the normalised
// Gaussian density falls to 1/510. 0 (no blur) for sigma <= 0 and from
// 510 / sqrt(2 pi) on, where there is no such distance.
int32_t BlurRadius(double sigma);

// The 2r + 1 weights for the offsets -r..r, summing to 2^24.
std::vector<uint32_t> BuildKernel(double sigma, int32_t radius);

// Blurs the rectangle (clipped to the image) of a one-channel 8-bit image,
// clamping to the image's edge. std::invalid_argument for any other channel
// count, before anything is read.
void GaussianBlur8(IOfflineImage& image, const VRect& rect, double sigma);

// The blur uses 256-bit (and in 64-bit builds 512-bit) lanes where the
// processor has them; tests switch them off to check the 128-bit lanes give
// the same bytes. Returns the old setting.
bool AllowWideBlurLanes(bool allowed);
// The same with a limit in bits (128, 256 or 512): the widest lanes used.
// Returns the old limit.
int32_t LimitBlurLanes(int32_t bits);

// The rows the blur reads, blurs and writes at a time; 0 (the default) picks
// them by the width. Tests set small bands to cross band edges. Returns the
// old setting.
int32_t SetBlurBandRows(int32_t rows);
