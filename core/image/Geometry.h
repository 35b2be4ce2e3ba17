// Geometry in the host's order: rectangles {top, left, bottom, right} with
// right and bottom exclusive, points and sizes {v, h}.
#pragma once

#include <cstdint>

struct VPoint {
  int32_t v, h;
  friend bool operator==(const VPoint&, const VPoint&) = default;
};

struct VRect {
  int32_t top, left, bottom, right;
  friend bool operator==(const VRect&, const VRect&) = default;
};

struct VShortPoint {
  int16_t v, h;
  friend bool operator==(const VShortPoint&, const VShortPoint&) = default;
};

struct VShortRect {
  int16_t top, left, bottom, right;
  friend bool operator==(const VShortRect&, const VShortRect&) = default;
};
