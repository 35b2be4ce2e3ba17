/*
 * Owns a memory context with a bitmap selected into it, and reads single pixels back; the native
 * variant only hands out an address.
 */
#include "tests/support/DeviceContext.h"

#if defined(_WIN32)
#include <windows.h>

TTestDeviceContext::TTestDeviceContext(int32_t width, int32_t height) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context, because a new memory context holds a monochrome bitmap and
  // would yield another.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  fOldBitmap = SelectObject(dc, bitmap);
  fContext = dc;
  fBitmap = bitmap;
}

TTestDeviceContext::~TTestDeviceContext() {
  // A bitmap cannot be deleted while selected, so the old one goes back first.
  SelectObject(static_cast<HDC>(fContext), static_cast<HGDIOBJ>(fOldBitmap));
  DeleteObject(static_cast<HGDIOBJ>(fBitmap));
  DeleteDC(static_cast<HDC>(fContext));
}

uint32_t TTestDeviceContext::Pixel(int32_t x, int32_t y) const {
  // Device coordinates, whatever window origin the context has.
  HDC dc = static_cast<HDC>(fContext);
  POINT old;
  SetWindowOrgEx(dc, 0, 0, &old);
  COLORREF c = GetPixel(dc, x, y);
  SetWindowOrgEx(dc, old.x, old.y, nullptr);
  // COLORREF keeps red in the low byte, hence the reordering.
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

#else

TTestDeviceContext::TTestDeviceContext(int32_t, int32_t) { fContext = &fNativeValue; }
TTestDeviceContext::~TTestDeviceContext() = default;
uint32_t TTestDeviceContext::Pixel(int32_t, int32_t) const { return 0; }

#endif
