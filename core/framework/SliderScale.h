// The arithmetic of the hand-drawn sliders: where a value sits on a track,
// which value a pointer position gives, the percent labels and the two ramp
// pictures. Integer arithmetic throughout (64-bit, so no range overflows),
// so the same positions come out in every build.
//
// A slider without a parameter has an empty range, and a track can be
// narrower than its thumb under large fonts: neither may divide by zero
// (a processor fault ends the host). An empty range puts every value at the
// track's left edge; a track without span gives no value at all.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// A horizontal extent in client pixels: left inclusive, right exclusive.
struct TTrackSpan {
  int32_t left;
  int32_t right;
};

// left + ((v - minimum) * (right - 1 - left) + range / 2) / range, with the
// division truncating; the left edge for an empty range or a track of less
// than one pixel.
int32_t SliderPosition(int32_t v, int32_t minimum, int32_t maximum, TTrackSpan track);

// The value under pointer x on the inner track r:
// minimum + (range * (x - r.left) + span / 2) / span, span = r.right - 1 - r.left.
// Not clamped (the parameter clamps). None when the track has no span.
std::optional<int32_t> SliderValueAt(int32_t x, int32_t minimum, int32_t maximum, TTrackSpan r);

// The double slider's pair scale 0..255 under pointer x: ((x - r.left) * 255
// + span / 2) / span. None when the track has no span.
std::optional<int32_t> PairValueAt(int32_t x, TTrackSpan r);

// (v - minimum) * 100 / range, truncated; none for an empty range (the label
// is then left as it is).
std::optional<int32_t> PercentOfRange(int32_t v, int32_t minimum, int32_t maximum);

// The opacity label's percentage: v * 100 / 255, truncated.
int32_t OpacityPercent(int32_t v);

// One row of the brush ramp over `width` columns (every row is the same):
// black (0) left of the low value's column, white (255) from the high
// value's, and between them ((b - a) / 2 + 255 k) / (b - a) for column a + k.
// Empty when high < low or the width is not positive.
std::vector<uint8_t> BrushRampRow(int32_t width, int32_t low, int32_t high, int32_t minimum,
                                  int32_t maximum);

// One row of the threshold ramp's mask over `width` columns, for threshold
// t1 and transition t2 on the 0..255 scale: 255 left of the threshold's
// column a, 0 from the transition's column b, and falling between them as
// (255 (a - b) + (a - b) / 2 + 255 k) / (a - b) for column a + k.
std::vector<uint8_t> ThresholdRampRow(int32_t width, int32_t t1, int32_t t2);
