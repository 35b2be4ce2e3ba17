#include "minihost/PixelMapDrawing.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace minihost {

namespace {

uint8_t At(const host::PSPixelMap& m, int32_t row, int32_t col, int32_t plane) {
  const uint8_t* p = static_cast<const uint8_t*>(m.baseAddr);
  return p[row * m.rowBytes + col * m.colBytes + plane * m.planeBytes];
}

// A rough screen colour: enough for a screenshot to show what was drawn.
void ToRgb(const host::PSPixelMap& m, int32_t row, int32_t col, uint8_t& r, uint8_t& g,
           uint8_t& b) {
  switch (m.imageMode) {
    case host::plugInModeRGBColor:
      r = At(m, row, col, 0), g = At(m, row, col, 1), b = At(m, row, col, 2);
      return;
    case host::plugInModeCMYKColor: {
      int k = 255 - At(m, row, col, 3);
      r = uint8_t((255 - At(m, row, col, 0)) * k / 255);
      g = uint8_t((255 - At(m, row, col, 1)) * k / 255);
      b = uint8_t((255 - At(m, row, col, 2)) * k / 255);
      return;
    }
    default:  // grey, duotone, Lab's lightness and every single-plane map
      r = g = b = At(m, row, col, 0);
      return;
  }
}

uint8_t Mix(uint8_t under, uint8_t over, int32_t alpha) {
  return uint8_t((under * (255 - alpha) + over * alpha + 127) / 255);
}

}  // namespace

host::OSErr DrawPixelMap(const host::PSPixelMap& m, const host::HVRect& src, int32_t dstRow,
                         int32_t dstCol, void* context) {
  if (!context || !m.baseAddr) return host::paramErr;
  int32_t w = src.right - src.left, h = src.bottom - src.top;
  if (w <= 0 || h <= 0) return host::noErr;
  int32_t stride = (w * 3 + 3) & ~3;
  std::vector<uint8_t> bits(size_t(stride) * size_t(h));
  for (int32_t y = 0; y < h; ++y) {
    int32_t row = src.top - m.bounds.top + y;
    for (int32_t x = 0; x < w; ++x) {
      int32_t col = src.left - m.bounds.left + x;
      uint8_t r, g, b;
      ToRgb(m, row, col, r, g, b);
      if (m.masks) {
        // Masked-out pixels show the host's white background.
        const host::PSPixelMask& k = *m.masks;
        // The mask's first byte lies under the phase point.
        int32_t mv = m.bounds.top + row - m.maskPhaseRow, mh = m.bounds.left + col - m.maskPhaseCol;
        int32_t a = static_cast<const uint8_t*>(k.maskData)[mv * k.rowBytes + mh * k.colBytes];
        r = Mix(255, r, a), g = Mix(255, g, a), b = Mix(255, b, a);
      }
      if (m.version >= 2)
        for (const host::PSPixelOverlay* o = m.pixelOverlays; o; o = o->next) {
          int32_t a = static_cast<const uint8_t*>(o->data)[row * o->rowBytes + col * o->colBytes];
          a = a * o->opacity / 255;
          r = Mix(r, o->r, a), g = Mix(g, o->g, a), b = Mix(b, o->b, a);
        }
      uint8_t* d = &bits[size_t(h - 1 - y) * size_t(stride) + size_t(x) * 3];
      d[0] = b, d[1] = g, d[2] = r;
    }
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  int lines = SetDIBitsToDevice(static_cast<HDC>(context), dstCol, dstRow, DWORD(w), DWORD(h), 0, 0,
                                0, UINT(h), bits.data(), &info, DIB_RGB_COLORS);
  return lines == 0 ? host::paramErr : host::noErr;
}

}  // namespace minihost
