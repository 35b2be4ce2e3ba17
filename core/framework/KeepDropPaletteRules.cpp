/*
 * Plain integer arithmetic on rectangles, with no window touched and nothing clamped: a client
 * area lower than the button row gives negative coordinates.
 */
#include "core/framework/KeepDropPaletteRules.h"

// Multiplying before dividing keeps the half: a width of 17 gives 25, not 17.
TKeepDropButtonSize KeepDropButtonSize(int32_t vw, int32_t hh) { return {vw * 3 / 2, hh}; }

TKeepDropPaletteLayout LayoutKeepDropPalette(int32_t w, int32_t h, int32_t vw, int32_t hh) {
  const TKeepDropButtonSize b = KeepDropButtonSize(vw, hh);
  const int32_t row = h - b.height;
  TKeepDropPaletteLayout l;
  l.sizeGrip = {w - vw, h - hh, w, h};
  l.list = {0, 0, w, row - 1};
  l.newSet = {0, row, b.width, row + b.height};
  // One pixel separates the buttons: width 25 gives 0-25, 26-51 and 52-77.
  l.newColour = {b.width + 1, row, 2 * b.width + 1, row + b.height};
  l.trash = {2 * b.width + 2, row, 3 * b.width + 2, row + b.height};
  return l;
}

TPaletteRect KeepDropPaletteDefault(bool keep, const TPaletteRect& fit, int32_t wo, int32_t ho, int32_t wt) {
  // Signed division, towards zero.
  const int32_t h = (fit.bottom - fit.top - ho - 8) / 2;
  const int32_t x = fit.right - wo - 2 - wt - 5;
  const int32_t y = fit.top + ho + 4 + (keep ? 0 : h + 2);
  return {x, y, x + wo, y + h};
}
