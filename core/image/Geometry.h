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

// A rectangle with its operations: the bounds part of every image, bitmap and
// iterator. Results are never normalised: the intersection of disjoint
// rectangles stays inverted, and IsEmpty tells.
struct XRect : VRect {
  constexpr XRect() : VRect{0, 0, 0, 0} {}
  constexpr XRect(const VRect& r) : VRect(r) {}
  constexpr XRect(int32_t t, int32_t l, int32_t b, int32_t r) : VRect{t, l, b, r} {}

  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  constexpr int32_t Height() const { return bottom - top; }
  constexpr int32_t Width() const { return right - left; }
  constexpr void Intersect(const VRect& other) {
    top = top > other.top ? top : other.top;
    left = left > other.left ? left : other.left;
    bottom = bottom < other.bottom ? bottom : other.bottom;
    right = right < other.right ? right : other.right;
  }
};

constexpr bool IsEmptyRect(const VRect& r) { return r.right <= r.left || r.bottom <= r.top; }

constexpr XRect IntersectRects(const VRect& a, const VRect& b) {
  XRect r(a);
  r.Intersect(b);
  return r;
}

// Plain minimum and maximum, also when one side is empty: {0,0,0,0} drags the
// union to the origin. Callers that grow from nothing start from the first rectangle.
constexpr void UnionRect(VRect& r, const VRect& other) {
  r.top = r.top < other.top ? r.top : other.top;
  r.left = r.left < other.left ? r.left : other.left;
  r.bottom = r.bottom > other.bottom ? r.bottom : other.bottom;
  r.right = r.right > other.right ? r.right : other.right;
}

// A rectangle relative to an area's top-left corner {v, h}.
constexpr XRect RectRelativeTo(const VRect& r, const VPoint& p) {
  return XRect(r.top - p.v, r.left - p.h, r.bottom - p.v, r.right - p.h);
}
