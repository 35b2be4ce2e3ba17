// The highlighter pen's footprint for one stroke step, and the distance that
// a drag must cover before a step is taken. Positions are document
// coordinates in doubles; pixel (row, col) stands for its centre
// (col + 0.5, row + 0.5).
#pragma once

#include "core/image/Geometry.h"
#include "core/image/TiledBitmap.h"

#include <cstdint>
#include <memory>

struct THiliterPoint {
  double h, v;
  friend bool operator==(const THiliterPoint&, const THiliterPoint&) = default;
};

// The progress kind of a band (string 1229).
constexpr int32_t kHighlightBandProgress = 19;

// A step from q to p with pen radius r, clipped to `clip`, tiled with
// `tileSize`:
// - a dot when |p - q|^2 <= 4r - 1: the closed disc of radius r around p
//   (a centre at exactly r is in);
// - else a band of width 2r along the segment, half open across it
//   (-r <= b < r) and along it, with open discs of radius r at both ends.
// None when the clipped rectangle is empty, or when Esc cancels a band.
std::unique_ptr<ITiledBitmap> MakeHighlightStroke(const THiliterPoint& q, const THiliterPoint& p, double r,
                                                  const VRect& clip, const VPoint& tileSize);

// Whether a drag step at p is taken: always for the first step of a stroke,
// else once the pen has moved at least sqrt(2 x size - 1) (4r - 1 squared
// pixels) from the last processed position.
bool HighlightStepDue(const THiliterPoint& last, const THiliterPoint& p, int32_t size, bool firstStep);
