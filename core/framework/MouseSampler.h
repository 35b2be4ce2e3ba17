// The mouse sampler: while a brush-like tool paints, a worker thread records
// the pointer every 25 ms into a ring of points, because mouse-move messages
// come too rarely while the interface thread renders. The interface thread
// drains the ring from its own read position.
//
// Ring order: entries are written downward; the slot after s is s - 1, and
// after slot 0 comes slot 2399. W is the newest entry, R the last one the
// reader consumed; the unread entries are R - 1 down to W. The ring is empty
// when R == W and full when W - 1 == R. There is no lock: the writer moves
// only W (after the entry is written, with release), the reader only R and
// its snapshot S (W read once, with acquire). The entries are relaxed
// atomics: the writer still touches the newest entry after publishing it
// (a marker's v, a full ring's last point), and the reader may read it then.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "core/image/Geometry.h"

// One sampled point in screen coordinates, each cut to 16 bits. h == -32768
// marks the button going up; such a marker's v is 1 when the stroke after
// it continues the previous one (Shift held as it began), else 0.
// Aligned as a whole word, so every compiler loads and stores ring entries
// inline (clang otherwise calls the atomic library for a 2-aligned type).
struct alignas(4) TStrokePoint {
  int16_t v, h;
  friend bool operator==(const TStrokePoint&, const TStrokePoint&) = default;
};

constexpr int32_t kStrokeRingSize = 2400;
constexpr int16_t kStrokeMarkerH = -32768;
constexpr TStrokePoint kStrokeMarker{0, kStrokeMarkerH};

inline bool IsStrokeMarker(const TStrokePoint& p) { return p.h == kStrokeMarkerH; }
// The slot written after s, and the one written before it.
inline int32_t NextStrokeSlot(int32_t s) { return s == 0 ? kStrokeRingSize - 1 : s - 1; }
inline int32_t PreviousStrokeSlot(int32_t s) { return s == kStrokeRingSize - 1 ? 0 : s + 1; }

static_assert(std::atomic<TStrokePoint>::is_always_lock_free);

struct TStrokeRing {
  std::atomic<TStrokePoint> entries[kStrokeRingSize] = {};
  std::atomic<int32_t> write{0};     // W, moved by the sampler only
  std::atomic<int32_t> read{0};      // R, moved by the reader only
  std::atomic<int32_t> snapshot{0};  // S, the reader's copy of W for one drain
  // Where W stood before it last moved back (a release in a full ring
  // withdrawing points); -1 once it has moved on. Stored before W.
  std::atomic<int32_t> withdrawnFrom{-1};
};

// The module-wide ring; its positions start at slot 0 when the module loads.
TStrokeRing& StrokeRing();

// At every interactive run's start: nothing unread, a plain marker newest.
void ResetStrokeRing();
// The reader's snapshot of W at the start of a drain (S := W). A reader
// that consumed entries the writer has since withdrawn stands ahead of W;
// it drops back to W, or it would walk the whole ring of stale entries.
int32_t TakeStrokeSnapshot();

// After a cancelled release, with no writer left (the sampler has stopped):
// the newest entry becomes a plain end marker and the unread points are
// dropped, so the next press begins a stroke of its own.
void EndCancelledStroke();

// The writer's rules, so that every stroke that ends with a marker holds at
// least two points and a full ring drops points instead of overwriting.
void WriteStrokeSample(TStrokePoint point, bool shift, bool buttonDown);

// Inclusive bounds of the unread points from R through S, markers skipped;
// {32767, 32767, -32768, -32768} when there is none.
void GetStrokeBounds(VShortRect& bounds);

// What the sampler thread asks of the system. The Windows side reads the
// asynchronous key state and the cursor; tests script it.
class IMouseSampleSource {
 public:
  // False stands for a system that cannot start the sampler thread.
  virtual bool CanStartThread() { return true; }
  virtual void BeginSamplerThread() {}  // on the sampler thread, before the first sample
  virtual void EndSamplerThread() {}    // on the sampler thread, after the last
  virtual TStrokePoint PointerPosition() = 0;
  virtual bool ShiftDown() = 0;
  virtual bool PrimaryButtonDown() = 0;

 protected:
  ~IMouseSampleSource() = default;
};

IMouseSampleSource& PlatformMouseSampleSource();

// Scoped replacement of the sample source, for tests.
class TMouseSampleSourceOverride {
 public:
  explicit TMouseSampleSourceOverride(IMouseSampleSource& source);
  ~TMouseSampleSourceOverride();
  TMouseSampleSourceOverride(const TMouseSampleSourceOverride&) = delete;
  TMouseSampleSourceOverride& operator=(const TMouseSampleSourceOverride&) = delete;

 private:
  IMouseSampleSource* fPrevious;
};

// Starts the sampler thread unless one runs; without a thread (it could not
// be started) the stroke is painted from mouse messages only: until the
// sampler stops, SampleMouseMessage writes their points.
void StartMouseSampler();
// The same with the press's own point (screen coordinates), written as the
// stroke's first point before the thread starts, so that a thread the
// system starts late still begins the stroke where the button went down.
// Also without a thread: the press point is then the first message sample.
void StartMouseSampler(std::optional<TStrokePoint> press, bool shift);
// Stops the sampler and waits until its thread has taken its last sample
// and ended, so that no second writer can start on the ring and no thread
// outlives the plug-in call.
void StopMouseSampler();
// The same for a release at a known point: the thread's last sample is that
// point and the end marker, whatever it sampled last.
void StopMouseSampler(std::optional<TStrokePoint> release);
bool IsMouseSamplerRunning();
// The sampler started without its thread: the mouse messages write the samples.
bool IsSamplingFromMessages();
// A mouse message's pointer (screen coordinates) into the ring, by the
// writer's rules; nothing while the thread samples or no sampler started.
void SampleMouseMessage(TStrokePoint point, bool shift, bool buttonDown);
