#include "core/framework/NavigatorFrame.h"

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
