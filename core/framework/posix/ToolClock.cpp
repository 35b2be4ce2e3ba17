// The native build's clock: milliseconds of the steady clock, and the
// system's usual double-click time.
#include "core/framework/Tool.h"

#include <chrono>

namespace {
class TSteadyToolClock final : public IToolClock {
 public:
  uint32_t TickCount() override {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  uint32_t DoubleClickTime() override { return 500; }
};
}  // namespace

IToolClock& PlatformToolClock() {
  static TSteadyToolClock clock;
  return clock;
}
