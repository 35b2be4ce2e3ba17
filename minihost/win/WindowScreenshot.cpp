#include "minihost/win/WindowScreenshot.h"

#include <vector>

namespace minihost {

namespace {

// The screen's pixels inside the rectangle (screen coordinates).
TImageFile CaptureScreen(const RECT& r) {
  TImageFile image;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return image;
  // From the screen, not the window's own device context: what was drawn
  // through the host's display callback and the XOR feedback both show.
  // What a window painted reaches the screen when the window system flushes
  // it, which it does as the thread waits: a wait of no time lets it, so a
  // capture right after a paint shows that paint and not the one before.
  GdiFlush();
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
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

bool Write(const TImageFile& image, const std::string& path, std::string& error) {
  if (image.width == 0) {
    error = "the window has nothing to capture";
    return false;
  }
  return WriteImageFile(path, image, error);
}

}  // namespace

TImageFile CaptureWindow(HWND window) {
  RECT r{};
  if (!window || !GetWindowRect(window, &r)) return TImageFile{};
  return CaptureScreen(r);
}

TImageFile CaptureClient(HWND window) {
  RECT r{};
  if (!window || !GetClientRect(window, &r)) return TImageFile{};
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return CaptureScreen(r);
}

bool WriteClientScreenshot(HWND window, const std::string& path, std::string& error) {
  return Write(CaptureClient(window), path, error);
}

bool WriteWindowScreenshot(HWND window, const std::string& path, std::string& error) {
  return Write(CaptureWindow(window), path, error);
}

}  // namespace minihost
