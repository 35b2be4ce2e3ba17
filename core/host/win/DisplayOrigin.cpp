#include "core/host/HostDisplay.h"

#include <windows.h>

VPoint SetDisplayWindowOrigin(void* context, VPoint origin) {
  POINT old{0, 0};
  HDC dc = static_cast<HDC>(context);
  if (!GetWindowOrgEx(dc, &old)) return {0, 0};
  SetWindowOrgEx(dc, origin.h, origin.v, nullptr);
  return {old.y, old.x};
}
