/*
 * Sizes and writes a work path as fixed-size records from traced contours. PathResourceSize goes
 * first: it gives the byte count for the buffer and throws on a contour too long for its count
 * field. WritePathResource then fills exactly that many bytes, checking neither the buffer nor the
 * counts itself.
 */
#include "paths/PathResource.h"

#include "core/framework/Messages.h"

#include <cstring>
#include <stdexcept>

int32_t PathFixed(int32_t position, int32_t size) {
  // The quotient first, then the product: the host's own order of rounding.
  const double scale = 65536.0 / double(size);
  // One pixel (256) in a size of 100 gives a scale of 655.36 and 167772.16, cut to 167772, which
  // is 0.01 in 8.24.
  return int32_t(double(position) * scale);
}

size_t PathResourceSize(const TContourSet& contours) {
  size_t records = 1;
  for (const TContourRange& r : contours.ranges) {
    const int64_t knots = int64_t(r.end) - r.first;
    // A 16-bit count would wrap and the host would read the knots as records.
    if (knots > kMaxSubpathKnots) throw std::runtime_error(LoadResString(1002, 0));
    records += size_t(knots) + 1;
  }
  return records * kPathRecordBytes;
}

namespace {
uint8_t* Put16(uint8_t* p, uint16_t value) {
  p[0] = uint8_t(value >> 8);
  p[1] = uint8_t(value);
  return p + 2;
}
uint8_t* Put32(uint8_t* p, int32_t value) {
  const uint32_t u = uint32_t(value);
  p[0] = uint8_t(u >> 24);
  p[1] = uint8_t(u >> 16);
  p[2] = uint8_t(u >> 8);
  p[3] = uint8_t(u);
  return p + 4;
}
enum : uint16_t { kClosedLength = 0, kClosedKnotUnlinked = 2, kFillRule = 6 };
}  // namespace

void WritePathResource(const TContourSet& contours, int32_t height, int32_t width, uint8_t* out) {
  std::memset(out, 0, kPathRecordBytes);
  Put16(out, kFillRule);
  out += kPathRecordBytes;
  for (const TContourRange& r : contours.ranges) {
    std::memset(out, 0, kPathRecordBytes);
    Put16(Put16(out, kClosedLength), uint16_t(r.end - r.first));
    out += kPathRecordBytes;
    for (int32_t i = r.first; i < r.end; ++i) {
      const int32_t v = PathFixed(contours.points[size_t(i)].v, height);
      const int32_t h = PathFixed(contours.points[size_t(i)].h, width);
      uint8_t* p = Put16(out, kClosedKnotUnlinked);
      // The same v, h pair three times, vertical first: 2 + 3 * 8 = 26 bytes fill the record, so
      // it needs no clearing beforehand.
      for (int k = 0; k < 3; ++k) p = Put32(Put32(p, v), h);
      out += kPathRecordBytes;
    }
  }
}
