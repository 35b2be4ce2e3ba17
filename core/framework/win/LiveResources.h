// What our owners hold of the system's resources right now, counted by the
// owning classes themselves as they take and give back each one. The system's
// own counts are not to be relied on (some systems report none), so the leak
// checks read these: after a run every count must be back at 0.
#pragma once

#include <cstdint>

enum class ELiveResource : int32_t {
  kWindows = 0,      // windows bound to window objects
  kDeviceContexts,   // device contexts opened for drawing
  kGdiObjects,       // pens, brushes, bitmaps and regions
  kTimers,           // timers started by window objects
  kSamplerThreads,   // mouse sampler threads not yet ended
  kCount
};

class TLiveResources {
 public:
  static void Taken(ELiveResource kind);
  static void Given(ELiveResource kind);
  static int32_t Count(ELiveResource kind);
};
