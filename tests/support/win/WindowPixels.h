// What a window shows: its client area's pixels read back through a 32-bit
// DIB, for tests that look at drawing on real windows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// The pixels of the client rectangle {0, 0, width, height}, 0x00RRGGBB, row
// by row from the top.
inline std::vector<uint32_t> ClientPixels(HWND window, int width, int height) {
  GdiFlush();
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = GetDC(window);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  GdiFlush();
  const uint32_t* p = static_cast<const uint32_t*>(bits);
  std::vector<uint32_t> out(p, p + size_t(width) * size_t(height));
  for (uint32_t& v : out) v &= 0xFFFFFF;
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(window, dc);
  return out;
}
