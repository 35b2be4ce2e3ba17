// The disc sampler of the colour tools: the eyedroppers sample into the keep
// and drop lists with it, the magic brush and the magic wand into the
// reference colour.
#pragma once

#include "keepdrop/KeepDropColour.h"

#include <cstdint>

// The screen radius of every colour tool's sample, in view pixels.
constexpr double kSampleRadius = 2.5;

// The result holds every document pixel (v - y)^2 + (h - x)^2 < ceil(r^2) of
// the rectangle {floor(v - r), floor(h - r), ceil(v + r), ceil(h + r)}
// clipped to the document, and one point: the clipped rectangle's centre.
// Wholly outside the document it is empty and has no point.
void SampleDisc(TKeepDropColour& result, int32_t v, int32_t h, double radius);

// SampleDisc at the tool framework's pointer, in document coordinates, with
// the radius divided by the event view's zoom, so the disc looks the same at
// every zoom. Empty without a view.
void SampleUnderPointer(TKeepDropColour& result, double radius);
