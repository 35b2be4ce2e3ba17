/*
 * Works out the colour shown for one pixel of a map. ComposedColour takes the picture's colour by
 * image mode, mixes it over the checkerboard when there is a mask, then feeds the result through
 * the overlay chain, so the order of the overlays matters. The functions keep no state and expect
 * 8-bit samples and a row and column inside the map, which they do not check.
 */
#include "minihost/DisplayComposition.h"

namespace minihost {

namespace {
uint8_t At(const host::PSPixelMap& m, int32_t row, int32_t col, int32_t plane) {
  const uint8_t* p = static_cast<const uint8_t*>(m.baseAddr);
  return p[intptr_t(row) * m.rowBytes + intptr_t(col) * m.colBytes + intptr_t(plane) * m.planeBytes];
}
}  // namespace

uint8_t CheckerboardAt(int32_t row, int32_t column) {
  return (((row >> 3) + (column >> 3)) & 1) ? 204 : 255;
}

uint8_t MixTowards(uint8_t out, uint8_t over, int32_t weight) {
  // A negative difference is negated before the division so that both directions round alike. From
  // 255 towards 204 at weight 128 x 255 = 32640, d is -1664640 and the step -26, giving 229.
  const int32_t d = (int32_t(over) - int32_t(out)) * weight;
  const int32_t step = d >= 0 ? (d + 32512) / 65025 : -((-d + 32512) / 65025);
  return uint8_t(int32_t(out) + step);
}

TRgb PictureColour(const host::PSPixelMap& m, int32_t row, int32_t col) {
  switch (m.imageMode) {
    case host::plugInModeRGBColor:
      return {At(m, row, col, 0), At(m, row, col, 1), At(m, row, col, 2)};
    case host::plugInModeCMYKColor: {
      // The mini host's CMYK samples count ink: 255 is full ink.
      const int32_t k = 255 - At(m, row, col, 3);
      auto paper = [&](int32_t c) { return uint8_t((255 - At(m, row, col, c)) * k / 255); };
      return {paper(0), paper(1), paper(2)};
    }
    default: {
      const uint8_t g = At(m, row, col, 0);
      return {g, g, g};
    }
  }
}

TRgb ComposedColour(const host::PSPixelMap& m, int32_t row, int32_t col) {
  TRgb c = PictureColour(m, row, col);
  if (m.masks && m.masks->maskData) {
    const host::PSPixelMask& k = *m.masks;
    // The mask's first byte lies under the phase point.
    const int32_t mv = m.bounds.top + row - m.maskPhaseRow, mh = m.bounds.left + col - m.maskPhaseCol;
    // Times 255 this reaches the 65025 scale of MixTowards, so a mask byte of 255 keeps the
    // picture's colour and 0 shows the bare checkerboard.
    const int32_t a =
        static_cast<const uint8_t*>(k.maskData)[intptr_t(mv) * k.rowBytes + intptr_t(mh) * k.colBytes];
    const uint8_t under = CheckerboardAt(row, col);
    c = {MixTowards(under, c.r, a * 255), MixTowards(under, c.g, a * 255),
         MixTowards(under, c.b, a * 255)};
  }
  if (m.version >= 2)
    for (const host::PSPixelOverlay* o = m.pixelOverlays; o; o = o->next) {
      const int32_t plane =
          static_cast<const uint8_t*>(o->data)[intptr_t(row) * o->rowBytes + intptr_t(col) * o->colBytes];
      const int32_t weight = int32_t(o->opacity) * plane;
      c = {MixTowards(c.r, o->r, weight), MixTowards(c.g, o->g, weight),
           MixTowards(c.b, o->b, weight)};
    }
  return c;
}

}  // namespace minihost
