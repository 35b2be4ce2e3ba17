// The work path as the host takes it: 26-byte big-endian records, a fill
// rule record and, for each contour, a closed subpath length record and one
// knot record a point, every control point on its knot (straight segments).
#pragma once

#include "paths/ContourTracer.h"

#include <cstddef>
#include <cstdint>

constexpr size_t kPathRecordBytes = 26;
// The widest subpath a length record can count.
constexpr int32_t kMaxSubpathKnots = 65535;

// A position in 1/256 pixel as a fraction of the document's size in pixels,
// 8.24 fixed point: trunc(position x (65536 / size)) in doubles.
int32_t PathFixed(int32_t position, int32_t size);

// The resource's size in bytes. A contour of more knots than a length record
// counts is refused with the runtime error of string 1002.
size_t PathResourceSize(const TContourSet& contours);

// Writes PathResourceSize bytes; height and width are the document's (> 0).
void WritePathResource(const TContourSet& contours, int32_t height, int32_t width, uint8_t* out);
