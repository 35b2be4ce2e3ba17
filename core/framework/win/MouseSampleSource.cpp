// The sampler thread reads the asynchronous input state, as the interface
// thread may be busy rendering and its queue's view lags behind.
#include <windows.h>

#include "core/framework/MouseSampler.h"
#include "core/framework/win/LiveResources.h"

namespace {

class TSystemSampleSource final : public IMouseSampleSource {
 public:
  void BeginSamplerThread() override {
    TLiveResources::Taken(ELiveResource::kSamplerThreads);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
  }
  void EndSamplerThread() override { TLiveResources::Given(ELiveResource::kSamplerThreads); }
  TStrokePoint PointerPosition() override {
    POINT p{};
    GetCursorPos(&p);
    return TStrokePoint{int16_t(p.y), int16_t(p.x)};
  }
  bool ShiftDown() override { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }
  bool PrimaryButtonDown() override {
    // The asynchronous state names the physical button: with swapped
    // buttons the primary one is the right.
    int key = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return (GetAsyncKeyState(key) & 0x8000) != 0;
  }
};

}  // namespace

IMouseSampleSource& PlatformMouseSampleSource() {
  static TSystemSampleSource source;
  return source;
}
