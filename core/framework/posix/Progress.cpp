// Native stand-in of the progress platform: a real clock, no message queue
// (so no Esc) and no window for the bar.
#include "core/framework/Progress.h"

#include <chrono>

namespace {

class TNativeProgressPlatform final : public IProgressPlatform {
 public:
  uint32_t Milliseconds() override {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  bool EscapePending() override { return false; }
  void UpdateBar(const TProgress&) override {}
  void DestroyBar() override {}
};

}  // namespace

IProgressPlatform& SystemProgressPlatform() {
  static TNativeProgressPlatform platform;
  return platform;
}

bool CreateProgressControl() { return false; }
