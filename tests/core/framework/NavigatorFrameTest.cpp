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

namespace {

TEST(NavigatorFrame, ThePointerHitsItUpToItsOuterEdgeOnEverySide) {
  const VRect frame{20, 30, 50, 70};
  struct Probe {
    const char* edge;
    int32_t at;        // the edge's coordinate, inside at 0
    int32_t outward;   // the direction away from the frame's inside
    bool vertical;     // the probe moves along v
  };
  // The edges as the rings see them: the first pixel row or column inside.
  const Probe probes[] = {
      {"top", frame.top, -1, true},
      {"bottom", frame.bottom - 1, +1, true},
      {"left", frame.left, -1, false},
      {"right", frame.right - 1, +1, false},
  };
  struct Offset {
    int32_t by;  // away from the inside; negative goes in
    bool hit;
  };
  // The ring covers 1 and 2 pixels outside; 3 is beyond it.
  const Offset offsets[] = {{3, false}, {2, true}, {0, true}, {-1, true}};
  for (const Probe& p : probes)
    for (const Offset& o : offsets) {
      const int32_t along = p.at + p.outward * o.by;
      const VPoint point = p.vertical ? VPoint{along, 45} : VPoint{35, along};
      EXPECT_EQ(NavigatorFrameHit(frame, point), o.hit) << p.edge << " edge, " << o.by << " out";
    }
  // Every pixel the two outlines draw is a hit; a corner beyond them is not.
  for (const VRect& outline : NavigatorFrameOutlines(frame)) {
    EXPECT_TRUE(NavigatorFrameHit(frame, VPoint{outline.top, outline.left}));
    EXPECT_TRUE(NavigatorFrameHit(frame, VPoint{outline.bottom - 1, outline.right - 1}));
  }
  EXPECT_FALSE(NavigatorFrameHit(frame, VPoint{frame.top - 3, frame.left - 3}));
  EXPECT_FALSE(NavigatorFrameHit(frame, VPoint{frame.bottom + 2, frame.right + 2}));
}

}  // namespace
