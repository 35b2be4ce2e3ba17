/*
 * Limits how often a long operation tests for Esc and redraws its bar, and computes the bar's
 * place and fill. StartProgress stamps a record's clocks, and PollProgress compares them with the
 * present time before it asks the platform for either. Clock, key test and bar sit behind one
 * replaceable pointer, held without a lock.
 */
#include "core/framework/Progress.h"

#include "base/RunTime.h"

#include <cstdint>

namespace {

IProgressPlatform* gPlatform = nullptr;

IProgressPlatform& Platform() { return gPlatform ? *gPlatform : SystemProgressPlatform(); }

constexpr uint32_t kSilentMilliseconds = 1000;
constexpr uint32_t kKeyCheckMilliseconds = 50;
constexpr uint32_t kRedrawMilliseconds = 200;

}  // namespace

IProgressPlatform* SetProgressPlatform(IProgressPlatform* platform) {
  // The result is never null, so handing it back later restores what was in force.
  IProgressPlatform* previous = gPlatform ? gPlatform : &SystemProgressPlatform();
  gPlatform = platform;
  return previous;
}

TProgress StartProgress(int32_t kind, int32_t minimum, int32_t maximum, bool cancelAllowed) {
  const uint32_t now = Platform().Milliseconds();
  // With equal clocks, the first poll past the silent second tests Esc and, unless it is pressed,
  // draws the bar too.
  return {now, now, now, kind, minimum, maximum, minimum, cancelAllowed};
}

bool PollProgress(TProgress& record, int32_t value) {
  record.current = value;
  IProgressPlatform& platform = Platform();
  const uint32_t now = platform.Milliseconds();
  // Unsigned differences survive the clock's wrap.
  if (now - record.start <= kSilentMilliseconds) return true;
  if (now - record.lastKeyCheck > kKeyCheckMilliseconds) {
    record.lastKeyCheck = now;
    if (platform.EscapePending()) return false;
  }
  if (now - record.lastRedraw > kRedrawMilliseconds) {
    record.lastRedraw = now;
    platform.UpdateBar(record);
  }
  return true;
}

bool IsEscapePending() { return Platform().EscapePending(); }

void UpdateProgressControl(const TProgress& record) { Platform().UpdateBar(record); }

void DestroyProgressControl() {
  // TProgressWindowScope's destructor comes through here, perhaps during unwinding, where an
  // escaping exception would end the program.
  try {
    Platform().DestroyBar();
  } catch (...) {
  }
}

void ConstructProgressControl() { TRunTime::AtStop(&DestroyProgressControl); }

std::optional<int32_t> ProgressPosition(const TProgress& record) {
  if (record.maximum <= record.minimum) return std::nullopt;
  const int64_t done = int64_t(record.current) - int64_t(record.minimum);
  const int64_t position = done * 100 / (int64_t(record.maximum) - int64_t(record.minimum));
  // Far outside the range the share still fits: the control clamps it.
  return int32_t(position < INT32_MIN ? INT32_MIN : position > INT32_MAX ? INT32_MAX : position);
}

VRect ProgressBarRect(const VRect* bottomBar, const VRect& client, int32_t scrollBarHeight) {
  if (bottomBar) return {bottomBar->top + 1, bottomBar->left + 1, bottomBar->bottom, bottomBar->right - 1};
  return {client.bottom - scrollBarHeight, client.left, client.bottom, client.right};
}

int32_t ProgressSplit(int32_t left, int32_t width, int32_t position, int32_t low, int32_t high) {
  const int64_t range = int64_t(high) - int64_t(low);
  if (range <= 0) return left;
  // Left 10, width 150 and position 33 on 0..100 give 10 + (4950 + 50) / 100 = 60.
  return left + int32_t(((int64_t(position) - low) * width + range / 2) / range);
}
