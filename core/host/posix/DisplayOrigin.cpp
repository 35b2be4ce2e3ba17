// Natively there are no device contexts: each context value keeps the origin
// last set on it, so the tests can see it saved, zeroed and restored.
#include "core/host/HostDisplay.h"

#include <map>

VPoint SetDisplayWindowOrigin(void* context, VPoint origin) {
  static std::map<void*, VPoint> origins;
  VPoint& o = origins[context];
  VPoint old = o;
  o = origin;
  return old;
}
