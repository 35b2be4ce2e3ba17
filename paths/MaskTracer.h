// The mask-to-path tracer over an image: the image is read in full-width
// strips, one lock each, and every band of two rows goes through the plain-row
// core. A strip that cannot be locked for lack of memory is halved.
#pragma once

#include "paths/ContourTracer.h"

#include <cstdint>

class IOfflineImage;

// Rows of a strip: about 200000 pixels; 0 (wider images) means the whole height.
int32_t TraceStripRows(int32_t width);

// Traces a one-channel image (read through 8-bit locks) along level, with the
// progress bar of kind 3 polled every row. Throws XCancel on Esc,
// std::bad_alloc when memory runs out, and what the image throws.
TContourSet TraceMaskContours(IOfflineImage& image, int32_t level, double tolerance);
// The same with strips of stripRows rows (0: one strip).
TContourSet TraceMaskContours(IOfflineImage& image, int32_t level, double tolerance,
                              int32_t stripRows);

constexpr int32_t kTraceProgressKind = 3;
