// The operations of one sample depth under one name, so that the 8-bit and
// 16-bit buffer images and transfers are one template each.
#pragma once

#include "core/image/OfflineImage.h"
#include "core/image/RasterBuffer.h"
#include "core/image/RasterRows.h"

#include <cstdint>

// Used as a template argument and never as an object: the calls resolve at compile time. A member
// added here is needed under the same name and signature in TDepthOps16, or templates using it
// fail to compile for that depth.
struct TDepthOps8 : TPixelDepth8 {
  using Sample = uint8_t;
  using Raster = TRasterBuffer;
  // Selects with if constexpr which of the Lock8 and Lock16 pairs does real work.
  static constexpr bool k16Bit = false;
  // Count is samples per row, not pixels: 10 pixels of 3 channels are 30. The data goes from area
  // to buffer, and in WriteRows from buffer to area.
  static void ReadRows(const VRasterRows& area, int32_t rows, int32_t count, const VRasterRows& buffer) {
    ReadRows8(area, rows, count, buffer);
  }
  static void WriteRows(const VRasterRows& area, int32_t rows, int32_t count, const VRasterRows& buffer) {
    WriteRows8(area, rows, count, buffer);
  }
  // Here columns counts pixels, and value holds one sample for each channel.
  static void FillPixels(const VPixelLock& area, const Sample* value, int32_t rows, int32_t columns) {
    FillPixels8(area, value, rows, columns);
  }
  static bool IsUniformArea(const VPixelLock& area, Sample* value, int32_t rows, int32_t columns) {
    return IsUniformArea8(area, value, rows, columns);
  }
  static void ReplicateEdges(const VPixelLock& area, const VRect& inner, int32_t height, int32_t width) {
    ReplicateEdgesPixels8(area, inner, height, width);
  }
  // The vertical offset comes first, and both offsets are in pixels.
  static VPixelLock At(const VPixelLock& lock, int32_t dv, int32_t dh) { return PixelAt8(lock, dv, dh); }
};

// Counts and steps stay in samples at this depth too, so callers do not multiply by two.
struct TDepthOps16 : TPixelDepth16 {
  using Sample = uint16_t;
  using Raster = TSRasterBuffer;
  static constexpr bool k16Bit = true;
  static void ReadRows(const VRasterRows& area, int32_t rows, int32_t count, const VRasterRows& buffer) {
    ReadRows16(area, rows, count, buffer);
  }
  static void WriteRows(const VRasterRows& area, int32_t rows, int32_t count, const VRasterRows& buffer) {
    WriteRows16(area, rows, count, buffer);
  }
  static void FillPixels(const VPixelLock& area, const Sample* value, int32_t rows, int32_t columns) {
    FillPixels16(area, value, rows, columns);
  }
  static bool IsUniformArea(const VPixelLock& area, Sample* value, int32_t rows, int32_t columns) {
    return IsUniformArea16(area, value, rows, columns);
  }
  static void ReplicateEdges(const VPixelLock& area, const VRect& inner, int32_t height, int32_t width) {
    ReplicateEdgesPixels16(area, inner, height, width);
  }
  static VPixelLock At(const VPixelLock& lock, int32_t dv, int32_t dh) { return PixelAt16(lock, dv, dh); }
};
