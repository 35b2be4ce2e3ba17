#include "core/framework/MouseSampler.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

TStrokeRing gRing;

// Raised around each sample being taken and written; a tick of the thread
// is skipped while it is above 0.
std::atomic<int32_t> gSamplerBusy{0};

IMouseSampleSource* gSourceOverride = nullptr;

IMouseSampleSource& Source() {
  return gSourceOverride ? *gSourceOverride : PlatformMouseSampleSource();
}

constexpr std::chrono::milliseconds kSamplePeriod{25};

// The running thread. Stop joins it, so at most one writer exists; the
// mutex and condition only let Stop cut the 25 ms sleep short.
struct TSampler {
  std::mutex lock;
  std::condition_variable wake;
  bool stop = false;
  std::thread thread;
  // Started without a thread; interface thread only.
  bool fromMessages = false;
  // The press's point, written before the thread starts; set only while no
  // thread runs.
  bool hasPress = false;
  TStrokePoint press{0, 0};
  // The release's own point, handed over by Stop for the last sample.
  bool hasRelease = false;
  TStrokePoint release{0, 0};

  ~TSampler() {
    // A joinable thread left at process exit would end the process.
    {
      std::lock_guard<std::mutex> guard(lock);
      stop = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
  }
};

TSampler& Sampler() {
  static TSampler sampler;
  return sampler;
}

struct TBusy {
  TBusy() { gSamplerBusy.fetch_add(1, std::memory_order_relaxed); }
  ~TBusy() { gSamplerBusy.fetch_sub(1, std::memory_order_relaxed); }
};

// Written before W moves over it; W's release store publishes it.
void Publish(int32_t slot, TStrokePoint p) {
  gRing.entries[slot].store(p, std::memory_order_relaxed);
}

TStrokePoint Entry(int32_t slot) { return gRing.entries[slot].load(std::memory_order_relaxed); }

void SamplerThread(IMouseSampleSource* source) {
  // Nothing may leave a thread procedure.
  try {
    source->BeginSamplerThread();
    TSampler& s = Sampler();
    bool sampled = false;
    TStrokePoint last{0, 0};
    for (;;) {
      {
        std::unique_lock<std::mutex> guard(s.lock);
        if (s.stop) break;
      }
      if (gSamplerBusy.load(std::memory_order_relaxed) <= 0) {
        TBusy busy;
        bool shift = source->ShiftDown();
        last = source->PointerPosition();
        bool down = source->PrimaryButtonDown();
        // The press point was written already: a first sample still on it
        // would dab there twice.
        if (sampled || !down || !(s.hasPress && last == s.press)) WriteStrokeSample(last, shift, down);
        sampled = true;
      }
      std::unique_lock<std::mutex> guard(s.lock);
      s.wake.wait_for(guard, kSamplePeriod, [&] { return s.stop; });
      if (s.stop) break;
    }
    // The release of the button ends the stroke with a marker: one last
    // sample at the release's own point when Stop gave one (a starved
    // thread's last sample may lie well before it), else at the last
    // position taken (or the pointer's, if none was).
    TBusy busy;
    bool shift = source->ShiftDown();
    bool hasRelease = false;
    {
      std::lock_guard<std::mutex> guard(s.lock);
      hasRelease = s.hasRelease;
      if (hasRelease) last = s.release;
    }
    if (hasRelease) {
      WriteStrokeSample(last, shift, false);
    } else {
      if (!sampled) last = source->PointerPosition();
      bool down = source->PrimaryButtonDown();
      WriteStrokeSample(last, shift, down);
    }
  } catch (...) {
  }
  try {
    source->EndSamplerThread();
  } catch (...) {
  }
}

}  // namespace

TStrokeRing& StrokeRing() { return gRing; }

void ResetStrokeRing() {
  int32_t w = gRing.write.load(std::memory_order_acquire);
  gRing.withdrawnFrom.store(-1, std::memory_order_relaxed);
  Publish(w, kStrokeMarker);
  gRing.read.store(w, std::memory_order_relaxed);
  gRing.snapshot.store(w, std::memory_order_relaxed);
}

int32_t TakeStrokeSnapshot() {
  int32_t w = gRing.write.load(std::memory_order_acquire);
  const int32_t from = gRing.withdrawnFrom.load(std::memory_order_relaxed);
  if (from >= 0 && from != w) {
    // The withdrawn slots follow W up to where it stood; a read position
    // among them has consumed entries that are no longer in the ring.
    const int32_t r = gRing.read.load(std::memory_order_relaxed);
    for (int32_t slot = NextStrokeSlot(w);; slot = NextStrokeSlot(slot)) {
      if (slot == r) {
        gRing.read.store(w, std::memory_order_release);
        break;
      }
      if (slot == from) break;
    }
  }
  gRing.snapshot.store(w, std::memory_order_relaxed);
  return w;
}

void EndCancelledStroke() {
  const int32_t w = gRing.write.load(std::memory_order_acquire);
  Publish(w, kStrokeMarker);
  gRing.withdrawnFrom.store(-1, std::memory_order_relaxed);
  gRing.read.store(w, std::memory_order_release);
  gRing.snapshot.store(w, std::memory_order_relaxed);
}

void WriteStrokeSample(TStrokePoint point, bool shift, bool buttonDown) {
  TBusy busy;
  const int32_t w = gRing.write.load(std::memory_order_relaxed);
  const int32_t r = gRing.read.load(std::memory_order_acquire);
  const int32_t after = NextStrokeSlot(w);
  const int32_t afterNext = NextStrokeSlot(after);
  auto moveTo = [](int32_t slot) {
    gRing.withdrawnFrom.store(-1, std::memory_order_relaxed);
    gRing.write.store(slot, std::memory_order_release);
  };
  // Moving back over the newest entries is recorded for the reader first.
  auto withdrawTo = [w](int32_t slot) {
    gRing.withdrawnFrom.store(w, std::memory_order_relaxed);
    gRing.write.store(slot, std::memory_order_release);
  };
  if (buttonDown) {
    // The first point of a stroke marks the marker before it: Shift makes
    // the new stroke continue the previous one. The reader has not seen this
    // entry as unread data (it is W itself), only as the newest marker.
    if (IsStrokeMarker(Entry(w))) Publish(w, TStrokePoint{int16_t(shift ? 1 : 0), kStrokeMarkerH});
    if (after == r) return;  // full: the point is dropped
    Publish(after, point);
    moveTo(after);
    return;
  }
  if (IsStrokeMarker(Entry(w))) return;  // the stroke has ended already
  const int32_t before = PreviousStrokeSlot(w);
  const int32_t beforePrevious = PreviousStrokeSlot(before);
  if (after == r) {
    // No room: shorten the stroke so that it still holds two points, or
    // withdraw it when it has fewer.
    if (IsStrokeMarker(Entry(before))) {
      withdrawTo(before);
    } else if (IsStrokeMarker(Entry(beforePrevious))) {
      withdrawTo(beforePrevious);
    } else {
      Publish(w, kStrokeMarker);
    }
    return;
  }
  if (afterNext == r) {
    // Room for one entry: the release position itself is dropped.
    if (IsStrokeMarker(Entry(before))) {
      withdrawTo(before);
    } else {
      Publish(after, kStrokeMarker);
      moveTo(after);
    }
    return;
  }
  Publish(after, point);
  Publish(afterNext, kStrokeMarker);
  moveTo(afterNext);
}

void GetStrokeBounds(VShortRect& bounds) {
  bounds = VShortRect{32767, 32767, -32768, -32768};
  const int32_t r = gRing.read.load(std::memory_order_relaxed);
  const int32_t s = gRing.snapshot.load(std::memory_order_relaxed);
  if (r == s) return;
  for (int32_t slot = r;; slot = NextStrokeSlot(slot)) {
    const TStrokePoint p = Entry(slot);
    if (!IsStrokeMarker(p)) {
      if (p.v < bounds.top) bounds.top = p.v;
      if (p.v > bounds.bottom) bounds.bottom = p.v;
      if (p.h < bounds.left) bounds.left = p.h;
      if (p.h > bounds.right) bounds.right = p.h;
    }
    if (slot == s) break;
  }
}

TMouseSampleSourceOverride::TMouseSampleSourceOverride(IMouseSampleSource& source)
    : fPrevious(gSourceOverride) {
  gSourceOverride = &source;
}

TMouseSampleSourceOverride::~TMouseSampleSourceOverride() { gSourceOverride = fPrevious; }

void StartMouseSampler() { StartMouseSampler(std::nullopt, false); }

void StartMouseSampler(std::optional<TStrokePoint> press, bool shift) {
  TSampler& s = Sampler();
  if (IsMouseSamplerRunning() || s.fromMessages) return;
  try {
    if (s.thread.joinable()) s.thread.join();
    {
      std::lock_guard<std::mutex> guard(s.lock);
      s.stop = false;
      s.hasRelease = false;
    }
    // No writer runs yet: the press point starts the stroke, however late
    // the thread takes its first sample.
    s.hasPress = press.has_value();
    if (press) {
      s.press = *press;
      WriteStrokeSample(*press, shift, true);
    }
    if (!Source().CanStartThread()) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    s.thread = std::thread(SamplerThread, &Source());
  } catch (...) {
    // No thread: the stroke is painted from mouse messages only.
    s.fromMessages = true;
  }
}

bool IsSamplingFromMessages() { return Sampler().fromMessages; }

void SampleMouseMessage(TStrokePoint point, bool shift, bool buttonDown) {
  if (!Sampler().fromMessages) return;
  WriteStrokeSample(point, shift, buttonDown);
}

void StopMouseSampler() { StopMouseSampler(std::nullopt); }

void StopMouseSampler(std::optional<TStrokePoint> release) {
  TSampler& s = Sampler();
  s.fromMessages = false;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.stop = true;
    s.hasRelease = release.has_value();
    if (release) s.release = *release;
  }
  s.wake.notify_all();
  if (s.thread.joinable()) {
    try {
      s.thread.join();
    } catch (...) {
    }
  }
}

bool IsMouseSamplerRunning() {
  TSampler& s = Sampler();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.thread.joinable() && !s.stop;
}
