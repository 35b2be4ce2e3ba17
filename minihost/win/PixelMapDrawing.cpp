/*
 * Converts a part of a pixel map to a 24-bit bitmap in memory, pixel by pixel through
 * ComposedColour, and copies it unscaled to a device context.
 */
#include "minihost/PixelMapDrawing.h"

#include "minihost/DisplayComposition.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace minihost {

host::OSErr DrawPixelMap(const host::PSPixelMap& m, const host::HVRect& src, int32_t dstRow,
                         int32_t dstCol, void* context) {
  if (!context || !m.baseAddr) return host::paramErr;
  int32_t w = src.right - src.left, h = src.bottom - src.top;
  if (w <= 0 || h <= 0) return host::noErr;
  // Bitmap rows are padded to a multiple of four bytes: 5 pixels need 15 bytes and take 16.
  int32_t stride = (w * 3 + 3) & ~3;
  std::vector<uint8_t> bits(size_t(stride) * size_t(h));
  for (int32_t y = 0; y < h; ++y) {
    int32_t row = src.top - m.bounds.top + y;
    for (int32_t x = 0; x < w; ++x) {
      int32_t col = src.left - m.bounds.left + x;
      const TRgb c = ComposedColour(m, row, col);
      // A positive biHeight means the bottom row comes first in memory, so y = 0 is written to the
      // last row.
      uint8_t* d = &bits[size_t(h - 1 - y) * size_t(stride) + size_t(x) * 3];
      d[0] = c.b, d[1] = c.g, d[2] = c.r;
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
