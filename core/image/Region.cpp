/*
 * Keeps a set of pixels as disjoint rectangles by storing, for each added rectangle, just the
 * pieces that no stored one covers. Include cuts the newcomer against the list through
 * AppendDifference. Intersect and OffsetBy keep the list disjoint because clipping or moving
 * disjoint rectangles cannot make them overlap. Changes to the list end in UpdateBounds, since
 * Bounds() returns a stored box.
 */
#include "core/image/Region.h"

#include <algorithm>

namespace {

// Appends the parts of r that lie outside cut (at most four rectangles).
void AppendDifference(const XRect& r, const XRect& cut, std::vector<XRect>& out) {
  XRect inner = IntersectRects(r, cut);
  if (inner.IsEmpty()) {
    out.push_back(r);
    return;
  }
  // The top and bottom strips take r's full width and the side strips just inner's height, so the
  // pieces never overlap. In top, left, bottom, right order, r {0,0,10,10} cut by {2,3,5,20} gives
  // {0,0,2,10}, {5,0,10,10} and {2,0,5,3}, with nothing on the right.
  if (r.top < inner.top) out.push_back(XRect(r.top, r.left, inner.top, r.right));
  if (inner.bottom < r.bottom) out.push_back(XRect(inner.bottom, r.left, r.bottom, r.right));
  if (r.left < inner.left) out.push_back(XRect(inner.top, r.left, inner.bottom, inner.left));
  if (inner.right < r.right) out.push_back(XRect(inner.top, inner.right, inner.bottom, r.right));
}

}  // namespace

XRegion XRegion::FromRect(const VShortRect& r) {
  XRegion region;
  region.SetShortRect(r);
  return region;
}

void XRegion::SetRect(const VRect& r) {
  fRects.clear();
  if (!IsEmptyRect(r)) fRects.push_back(r);
  UpdateBounds();
}

void XRegion::SetShortRect(const VShortRect& r) { SetRect(VRect{r.top, r.left, r.bottom, r.right}); }

void XRegion::SetEmpty() {
  fRects.clear();
  UpdateBounds();
}

void XRegion::OffsetBy(const VShortPoint& by) {
  if (fRects.empty()) return;
  for (XRect& r : fRects) r = XRect(r.top + by.v, r.left + by.h, r.bottom + by.v, r.right + by.h);
  UpdateBounds();
}

XRegion XRegion::Offset(XRegion region, const VShortPoint& by) {
  region.OffsetBy(by);
  return region;
}

void XRegion::Include(const VRect& r) {
  if (IsEmptyRect(r)) return;
  std::vector<XRect> pieces{XRect(r)}, next;
  for (const XRect& have : fRects) {
    // The pieces all lie inside r, so a rectangle that misses r cannot cut them.
    if (IntersectRects(have, r).IsEmpty()) continue;
    next.clear();
    for (const XRect& p : pieces) AppendDifference(p, have, next);
    pieces.swap(next);
    // Already covered completely: list and bounds stay as they are.
    if (pieces.empty()) return;
  }
  fRects.insert(fRects.end(), pieces.begin(), pieces.end());
  UpdateBounds();
}

void XRegion::Include(const XRegion& other) {
  if (&other == this) return;
  for (const XRect& r : other.fRects) Include(r);
}

void XRegion::Intersect(const VRect& r) {
  std::vector<XRect> kept;
  for (const XRect& have : fRects) {
    XRect part = IntersectRects(have, r);
    if (!part.IsEmpty()) kept.push_back(part);
  }
  fRects.swap(kept);
  UpdateBounds();
}

XRect XRegion::BoundsWithin(const VRect& r) const {
  bool any = false;
  XRect box;
  for (const XRect& have : fRects) {
    XRect part = IntersectRects(have, r);
    if (part.IsEmpty()) continue;
    // The first part replaces the empty start box, so {0,0,0,0} never enters the union.
    if (any) {
      UnionRect(box, part);
    } else {
      box = part;
      any = true;
    }
  }
  return box;
}

bool XRegion::Contains(int32_t v, int32_t h) const {
  return std::any_of(fRects.begin(), fRects.end(), [&](const XRect& r) {
    return v >= r.top && v < r.bottom && h >= r.left && h < r.right;
  });
}

int64_t XRegion::PixelCount() const {
  int64_t n = 0;
  // Disjoint rectangles count no pixel twice; the product is widened to 64 bits before
  // multiplying.
  for (const XRect& r : fRects) n += int64_t(r.Height()) * r.Width();
  return n;
}

void XRegion::UpdateBounds() {
  if (fRects.empty()) {
    fBounds = XRect();
    return;
  }
  fBounds = fRects.front();
  for (const XRect& r : fRects) UnionRect(fBounds, r);
}
