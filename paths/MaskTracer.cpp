/*
 * Traces the outlines in a one-channel image by giving TraceBand each pair of neighbouring rows
 * from top to bottom. Pixels are read in full-width strips under a lock, and the last row of a
 * strip is carried over as the upper row of the next strip's first band. A row of zeros stands
 * above the image and another below it, so contours touching those edges still close; an image of
 * 10 rows gives 11 bands.
 */
#include "paths/MaskTracer.h"

#include "base/Exceptions.h"
#include "core/framework/Progress.h"
#include "core/image/AreaIterator.h"
#include "core/image/OfflineImage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

int32_t TraceStripRows(int32_t width) { return width > 0 ? 200000 / width : 0; }

TContourSet TraceMaskContours(IOfflineImage& image, int32_t level, double tolerance) {
  return TraceMaskContours(image, level, tolerance, TraceStripRows(image.Width()));
}

namespace {
// A row is sampled at its middle, so row 0 lies at half of kContourScale and not at 0.
constexpr int32_t SampleV(int32_t row) { return row * kContourScale + kContourScale / 2; }
}  // namespace

TContourSet TraceMaskContours(IOfflineImage& image, int32_t level, double tolerance,
                              int32_t stripRows) {
  const VRect bounds = image;
  const int32_t width = bounds.right - bounds.left;
  // No columns or no rows: nothing is inside, and the strip height would
  // divide by the width.
  if (width <= 0 || bounds.bottom <= bounds.top) return {};
  TProgressWindowScope progressWindow;
  TProgress progress = StartProgress(kTraceProgressKind, bounds.top, bounds.bottom, true);
  TContourSet result;
  TCrossingList list(bounds.left, width, level, tolerance);
  // The last row of the previous strip, copied while its lock still holds.
  std::vector<uint8_t> carry(size_t(width), 0);
  // Rows gathered from locks whose columns are not one byte apart.
  std::vector<uint8_t> gathered[2];
  // TraceBand needs two rows at once. The buffers take turns so that gathering the current row
  // does not overwrite the previous one.
  int32_t gatherTurn = 0;
  IStripRectIterator strips(bounds, stripRows);
  while (strips.Next()) {
    std::optional<TPixelLock> lock;
    for (;;) {
      try {
        lock.emplace(image, VRect(strips), false);
        break;
      } catch (const std::bad_alloc&) {
        // After a split the loop reads the strip's rectangle again and tries the smaller one. A
        // strip that cannot be split further lets the error out.
        if (!strips.Split()) throw;
      }
    }
    const VRect strip = lock->Rect();
    const VPixelLock& pixels = lock->Lock();
    auto rowAt = [&](int32_t row) -> const uint8_t* {
      const uint8_t* start = PixelAt8(pixels, row - strip.top, 0).Bytes();
      if (pixels.columnStep == 1) return start;
      std::vector<uint8_t>& out = gathered[gatherTurn];
      gatherTurn ^= 1;
      out.resize(size_t(width));
      for (int32_t c = 0; c < width; ++c) out[size_t(c)] = start[ptrdiff_t(c) * pixels.columnStep];
      return out.data();
    };
    const uint8_t* previous = carry.data();
    for (int32_t row = strip.top; row < strip.bottom; ++row) {
      if (!PollProgress(progress, row)) throw XCancel();
      const uint8_t* current = rowAt(row);
      TraceBand(previous, current, SampleV(row), list, result);
      previous = current;
    }
    // previous may point straight into the locked pixels, so it must be copied before the release.
    std::memcpy(carry.data(), previous, size_t(width));
    lock->Release();
  }
  const std::vector<uint8_t> zeros(size_t(width), 0);
  // By now carry holds the image's bottom row, and this band lies between it and the zeros
  // beneath.
  TraceBand(carry.data(), zeros.data(), SampleV(bounds.bottom), list, result);
  return result;
}
