/*
 * Gives the tools the system's millisecond tick count and double-click time through one shared
 * clock object.
 */
#include "core/framework/Tool.h"

#include <windows.h>

namespace {
class TSystemToolClock final : public IToolClock {
 public:
  uint32_t TickCount() override { return GetTickCount(); }
  uint32_t DoubleClickTime() override { return GetDoubleClickTime(); }
};
}  // namespace

IToolClock& PlatformToolClock() {
  static TSystemToolClock clock;
  return clock;
}
