// A region of our own: a set of pixels held as disjoint rectangles with their
// bounding box. It stands where the views hand update areas to the images'
// region iterators; the Windows side converts system regions into it.
#pragma once

#include "core/image/Geometry.h"

#include <cstdint>
#include <vector>

class XRegion {
 public:
  XRegion() = default;  // empty
  explicit XRegion(const VRect& r) { SetRect(r); }
  static XRegion FromRect(const VShortRect& r);

  XRegion(const XRegion&) = default;
  XRegion(XRegion&&) noexcept = default;
  XRegion& operator=(const XRegion&) = default;
  XRegion& operator=(XRegion&&) noexcept = default;
  void Assign(const XRegion& other) { *this = other; }

  void SetRect(const VRect& r);
  void SetShortRect(const VShortRect& r);
  void SetEmpty();
  void OffsetBy(const VShortPoint& by);
  // The given region moved: the by-value copy is moved and handed back.
  static XRegion Offset(XRegion region, const VShortPoint& by);

  // Adds the rectangle's pixels (the part not yet covered is stored).
  void Include(const VRect& r);
  void Include(const XRegion& other);
  // Keeps only the pixels inside the rectangle.
  void Intersect(const VRect& r);
  // Bounds of the pixels inside the rectangle, without changing the region:
  // what the region iterators need per piece.
  XRect BoundsWithin(const VRect& r) const;

  // The bounding box; an empty region gives {0, 0, 0, 0}.
  XRect Bounds() const { return fBounds; }
  bool IsEmpty() const { return fRects.empty(); }
  bool Contains(int32_t v, int32_t h) const;
  int64_t PixelCount() const;
  const std::vector<XRect>& Rects() const { return fRects; }

 private:
  void UpdateBounds();

  std::vector<XRect> fRects;  // disjoint, none empty
  XRect fBounds;
};

inline XRegion NewRegionFromRect(const VRect& r) { return XRegion(r); }
