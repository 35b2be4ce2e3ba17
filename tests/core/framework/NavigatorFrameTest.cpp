// The navigator's frame: where it goes for a visible part anywhere in the
// image, and which pixels its two outlines toggle.
#include "core/framework/NavigatorFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The pixels that a hollow rectangle with a 1-pixel pen toggles, right and
// bottom exclusive, into a grid over {0, 0, height, width}.
void ToggleOutline(std::vector<int>& grid, int height, int width, const VRect& r) {
  auto toggle = [&](int v, int h) {
    ASSERT_TRUE(v >= 0 && v < height && h >= 0 && h < width) << "outline pixel off the image at "
                                                              << v << ", " << h;
    grid[size_t(v) * size_t(width) + size_t(h)] ^= 1;
  };
  for (int h = r.left; h < r.right; ++h) {
    toggle(r.top, h);
    toggle(r.bottom - 1, h);
  }
  for (int v = r.top + 1; v < r.bottom - 1; ++v) {
    toggle(v, r.left);
    toggle(v, r.right - 1);
  }
}

TEST(NavigatorFrame, StaysTwoPixelsInsideTheImageAndRingsTheVisiblePartFromOutside) {
  struct Case {
    const char* what;
    VRect visible, image, frame;
  };
  const Case cases[] = {
      {"inside", {10, 12, 30, 40}, {0, 0, 60, 80}, {10, 12, 30, 40}},
      {"at the top-left edge", {0, 0, 30, 40}, {0, 0, 60, 80}, {2, 2, 30, 40}},
      {"at the bottom-right edge", {20, 30, 60, 80}, {0, 0, 60, 80}, {20, 30, 58, 78}},
      {"the whole image", {0, 0, 60, 80}, {0, 0, 60, 80}, {2, 2, 58, 78}},
      {"reaching past the image", {-7, -3, 70, 95}, {0, 0, 60, 80}, {2, 2, 58, 78}},
      {"an image that does not start at 0", {5, 5, 20, 20}, {4, 6, 40, 50}, {6, 8, 20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const VRect frame = NavigatorFrameRect(c.visible, c.image);
    EXPECT_EQ(frame, c.frame);

    // The rings toggle exactly the pixels within 2 of the frame outside it,
    // all on the image; a second draw restores every one.
    const int height = c.image.bottom, width = c.image.right;
    std::vector<int> grid(size_t(height) * size_t(width), 0);
    for (const VRect& outline : NavigatorFrameOutlines(frame))
      ToggleOutline(grid, height, width, outline);
    int wrong = 0;
    for (int v = 0; v < height; ++v)
      for (int h = 0; h < width; ++h) {
        const int dv = std::max({frame.top - v, v - (frame.bottom - 1), 0});
        const int dh = std::max({frame.left - h, h - (frame.right - 1), 0});
        const bool inRing = std::max(dv, dh) >= 1 && std::max(dv, dh) <= 2;
        if (grid[size_t(v) * size_t(width) + size_t(h)] != int(inRing)) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
    for (const VRect& outline : NavigatorFrameOutlines(frame))
      ToggleOutline(grid, height, width, outline);
    EXPECT_EQ(std::count(grid.begin(), grid.end(), 1), 0);
  }
}

}  // namespace
