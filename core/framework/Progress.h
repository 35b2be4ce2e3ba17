// Progress and cancel of long operations on the user-interface thread. An
// operation keeps a TProgress on its stack and calls PollProgress between
// tiles or strips: the first second costs one clock read a poll, then Esc is
// looked for every 50 ms and the bar over the main window's bottom strip is
// redrawn every 200 ms. Cancelling is the caller's: it throws XCancel when the
// poll gives false.
#pragma once

#include "core/image/Geometry.h"

#include <cstdint>
#include <optional>

struct TProgress {
  uint32_t start;         // clock values in milliseconds
  uint32_t lastKeyCheck;
  uint32_t lastRedraw;
  int32_t kind;           // the bar's text is string row 1210 + kind
  int32_t minimum;
  int32_t maximum;
  int32_t current;        // the last value polled
  bool cancelAllowed;     // set by callers, not read by the poll
};

// A record started now: the three clocks at the same value, current at minimum.
TProgress StartProgress(int32_t kind, int32_t minimum, int32_t maximum, bool cancelAllowed = true);

// Stores the value; false when the user pressed Esc.
bool PollProgress(TProgress& record, int32_t value);
// The first key-down message waiting in the thread's queue is Esc; the
// message stays where it is and nothing behind it is looked at.
bool IsEscapePending();

// Creates the bar when it has no window (nothing more when that fails), takes
// the record's kind and position and repaints at once.
void UpdateProgressControl(const TProgress& record);
// The bar over the main window's bottom bar (child 127) or its bottom strip;
// false without a main window or when the window cannot be made.
bool CreateProgressControl();
// Destroys the bar's window, if any; never throws. The next update makes it anew.
void DestroyProgressControl();
// The bar's start-up row: no window yet, and the run's stop destroys one that
// an operation left behind, so the next run starts without it.
void ConstructProgressControl();
// The same operation under the name the painting tools use.
inline void CloseProgressWindow() { DestroyProgressControl(); }

// Closes the bar when the operation that owns it ends, also by an exception.
class TProgressWindowScope {
 public:
  TProgressWindowScope() = default;
  ~TProgressWindowScope() { DestroyProgressControl(); }
  TProgressWindowScope(const TProgressWindowScope&) = delete;
  TProgressWindowScope& operator=(const TProgressWindowScope&) = delete;
};

// (current - minimum) x 100 / (maximum - minimum), toward zero, in 64 bits:
// callers count pixels, and a 32-bit product overflows past 21 million.
// None when maximum is not above minimum (the bar keeps its position).
std::optional<int32_t> ProgressPosition(const TProgress& record);
// Where the bar goes, in the main window's client coordinates: over the
// bottom bar's rectangle moved in by a pixel at left, top and right, or,
// without one (null), over the client's bottom strip of a scroll bar's height.
VRect ProgressBarRect(const VRect* bottomBar, const VRect& client, int32_t scrollBarHeight);
// The column where the bar's filled part ends: left + the position's rounded
// share of the width, over the control's range low..high.
int32_t ProgressSplit(int32_t left, int32_t width, int32_t position, int32_t low, int32_t high);

// The platform under the poll, a seam so the timing is tested without a
// clock or a queue: the system's implementation lives in win/ or posix/.
class IProgressPlatform {
 public:
  virtual uint32_t Milliseconds() = 0;
  virtual bool EscapePending() = 0;
  virtual void UpdateBar(const TProgress& record) = 0;
  virtual void DestroyBar() = 0;

 protected:
  ~IProgressPlatform() = default;
};
IProgressPlatform& SystemProgressPlatform();
// Puts a platform in place (null: the system's again) and gives the previous one.
IProgressPlatform* SetProgressPlatform(IProgressPlatform* platform);
