// A device context for tests of drawing code: in the Windows build a memory
// context over a 24-bit bitmap, natively just a distinct value that the
// stand-ins key their state on.
#pragma once

#include <cstdint>

class TTestDeviceContext {
 public:
  TTestDeviceContext(int32_t width, int32_t height);
  ~TTestDeviceContext();
  TTestDeviceContext(const TTestDeviceContext&) = delete;
  TTestDeviceContext& operator=(const TTestDeviceContext&) = delete;

  void* Context() const { return fContext; }
  // The pixel at device coordinates as 0xRRGGBB; natively always 0.
  uint32_t Pixel(int32_t x, int32_t y) const;

 private:
  void* fContext = nullptr;
  void* fBitmap = nullptr;
  void* fOldBitmap = nullptr;
  char fNativeValue = 0;
};
