#include "minihost/win/WindowScreenshot.h"

#include <vector>

namespace minihost {

TImageFile CaptureWindow(HWND window) {
  TImageFile image;
  RECT r{};
  if (!window || !GetWindowRect(window, &r)) return image;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return image;
  // From the screen, not the window's own device context: what was drawn
  // through the host's display callback and the XOR feedback both show.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    image.width = w;
    image.height = h;
    image.colourChannels = 3;
    image.colourModel = "RGB";
    image.samples.resize(size_t(w) * size_t(h) * 3);
    const auto* px = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
      image.samples[i * 3 + 0] = px[i * 4 + 2];
      image.samples[i * 3 + 1] = px[i * 4 + 1];
      image.samples[i * 3 + 2] = px[i * 4 + 0];
    }
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return image;
}

bool WriteWindowScreenshot(HWND window, const std::string& path, std::string& error) {
  TImageFile image = CaptureWindow(window);
  if (image.width == 0) {
    error = "the window has nothing to capture";
    return false;
  }
  return WriteImageFile(path, image, error);
}

}  // namespace minihost
