// The undoable passes of the magic fill: holes of the mask filled to full
// opacity (with the host's own colour once colours have been changed) or
// islands cleared to 0, either those wholly inside the square around the
// pointer or, over the whole image, those no larger than the speck size.
// Each constructor runs its speck search and fill into the buffer; the host
// actions' Apply does, undoes and redoes it.
#pragma once

#include "core/image/Geometry.h"
#include "tools/HostActions.h"

#include <cstdint>

// The magic fill's step flag: set at the press, taken by the first square
// action that reaches the history as its new-step flag, then cleared.
extern bool MagicFillStep;

// Mask only, 8-bit.
class TMagicFillOpacityAction final : public THostOpacityAction {
 public:
  // The square (inside FilterRect): holes to 255 with fill, islands to 0 without.
  TMagicFillOpacityAction(const VRect& rect, bool fill);
  // The whole image, specks of at most speckSize by speckSize; a new step.
  TMagicFillOpacityAction(int32_t speckSize, bool fill);
};

// Mask only, 16-bit.
class TSMagicFillOpacityAction final : public THostSOpacityAction {
 public:
  TSMagicFillOpacityAction(const VRect& rect, bool fill);
  // Holes to 32768 by default; without fill, islands to 0 with 16-bit
  // samples, so no sample of the mask passes through 8 bits.
  explicit TSMagicFillOpacityAction(int32_t speckSize, bool fill = true);
};

// Colour and mask, 8-bit: holes only, which take the host's colour back.
class TMagicFillAction final : public THostAction {
 public:
  // Applying it marks the colours changed.
  explicit TMagicFillAction(const VRect& rect);
  // Leaves the colour-changed flag alone.
  explicit TMagicFillAction(int32_t speckSize);
};

// Colour and mask, 16-bit.
class TSMagicFillAction final : public THostSAction {
 public:
  explicit TSMagicFillAction(const VRect& rect);
  explicit TSMagicFillAction(int32_t speckSize);
};

// The square of the speck size s around the document point p, clipped to
// the working rectangle {p.v - s/2, p.h - s/2, + s, + s}; may be empty.
VRect MagicFillSquare(const VPoint& p, int32_t s, const VRect& bounds);
