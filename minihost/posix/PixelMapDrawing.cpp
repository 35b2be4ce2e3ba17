#include "minihost/PixelMapDrawing.h"

namespace minihost {

// No device contexts natively: the call is recorded by the host, nothing drawn.
host::OSErr DrawPixelMap(const host::PSPixelMap&, const host::HVRect&, int32_t, int32_t, void*) {
  return host::noErr;
}

}  // namespace minihost
