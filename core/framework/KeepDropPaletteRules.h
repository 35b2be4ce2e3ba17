// The arithmetic of the keep and drop colour palettes: where their five
// children go, how large the window may be, and the default places of the
// two palettes, one above the other under the options palette.
#pragma once

#include <cstdint>

struct TPaletteRect {
  int32_t left, top, right, bottom;
  friend bool operator==(const TPaletteRect&, const TPaletteRect&) = default;
};

// The buttons: 1.5 x the vertical scroll bar's width (truncated), the
// horizontal scroll bar's height.
struct TKeepDropButtonSize {
  int32_t width, height;
};
TKeepDropButtonSize KeepDropButtonSize(int32_t verticalScrollWidth, int32_t horizontalScrollHeight);

struct TKeepDropPaletteLayout {
  TPaletteRect sizeGrip, list, newSet, newColour, trash;
};
// For a client area of width x height: the list over the button row (one
// pixel above it), the three buttons at its left, the grip in the corner.
TKeepDropPaletteLayout LayoutKeepDropPalette(int32_t width, int32_t height, int32_t verticalScrollWidth,
                                             int32_t horizontalScrollHeight);

// The window's size limits.
constexpr int32_t kKeepDropMinWidth = 120, kKeepDropMinHeight = 80;
constexpr int32_t kKeepDropMaxWidth = 400, kKeepDropMaxHeight = 600;

// The default window rectangle: as wide as the options palette (wo x ho),
// left of the tool tips palette's client width wt, sharing the fit area's
// height under the options palette; the keep palette above the drop one.
TPaletteRect KeepDropPaletteDefault(bool keep, const TPaletteRect& fit, int32_t optionsWidth,
                                    int32_t optionsHeight, int32_t tipsClientWidth);
