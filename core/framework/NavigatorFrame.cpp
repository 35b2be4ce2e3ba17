/*
 * Maps the work view's visible part into navigator coordinates, trims it to the image less a
 * 2-pixel margin, and derives the outlines and the hit area from that one rectangle.
 */
#include "core/framework/NavigatorFrame.h"

#include "core/framework/View.h"

VRect NavigatorFrameRect(const VRect& visibleInView, const VRect& imageInView) {
  XRect frame(visibleInView);
  frame.Intersect(VRect{imageInView.top + 2, imageInView.left + 2, imageInView.bottom - 2,
                        imageInView.right - 2});
  return frame;
}

std::array<VRect, 2> NavigatorFrameOutlines(const VRect& f) {
  return {VRect{f.top - 1, f.left - 1, f.bottom + 1, f.right + 1},
          VRect{f.top - 2, f.left - 2, f.bottom + 2, f.right + 2}};
}

VRect NavigatorFrameRectIn(const FView& navigator, const VRect& visibleInDocument) {
  VRect visible = visibleInDocument;
  navigator.DocToViewRect(visible);
  // The image in view coordinates: the whole area less the scroll offset.
  const VPoint d = navigator.ScrollOffset();
  const VPoint size = navigator.viewSize;
  return NavigatorFrameRect(visible, VRect{-d.v, -d.h, size.v - d.v, size.h - d.h});
}

// Half-open like the outlines: a rectangle spanning 10 to 20 is hit from 8 through 21, the outer
// outline's last pixel.
bool NavigatorFrameHit(const VRect& f, const VPoint& p) {
  return f.top - 2 <= p.v && p.v < f.bottom + 2 && f.left - 2 <= p.h && p.h < f.right + 2;
}
