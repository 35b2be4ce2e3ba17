// The host's display function: the module fills the pixel map and the host
// draws it into a device context. The device context's window origin is
// zeroed around each call (the host places pixels in device terms) and the
// destination is given against the saved origin. Each operation gives the
// host's result back and throws nothing.
#pragma once

#include "core/host/ColourServices.h"
#include "core/host/HostApi.h"
#include "core/image/Geometry.h"
#include "core/image/OfflineImage.h"

#include <cstdint>

// 8-bit rows: the first byte and the distance from one row to the next.
struct TDisplayRows {
  const uint8_t* data;
  int32_t rowStep;
};

// Rectangles are in the device context's logical coordinates; the holder
// gives the image mode (16-bit modes are shown as their 8-bit twins).
int16_t DisplayGrayPixels(const VShortRect& rect, const TDisplayRows& pixels, void* context);
int16_t DisplayPixels(const VShortRect& rect, const TColourHolder& holder, const VPixelLock& lock,
                      void* context);
// Without a phase point the mask's first byte lies under the rectangle's
// top-left pixel.
int16_t DisplayMaskedPixels(const VPixelLock& lock, const VShortRect& rect,
                            const TColourHolder& holder, const TDisplayRows& mask,
                            const VShortPoint* phase, void* context);
// A version-2 map: the mask is optional, the overlay chain passes unchanged.
int16_t DisplayPixelsWithOverlays(const VShortRect& rect, const TDisplayRows* mask,
                                  const VPixelLock& lock, const TColourHolder& holder,
                                  host::PSPixelOverlay* overlays, void* context);

// The device context's window origin: sets it and returns the one it had.
// The Windows build works on the real context; the native build keeps an
// origin per context value so that the tests can watch it.
VPoint SetDisplayWindowOrigin(void* context, VPoint origin);
