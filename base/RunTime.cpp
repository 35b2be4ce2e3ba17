/*
 * Keeps a list of destructions and runs it newest first when the run time stops, or when a start
 * fails halfway. Start calls the installed construction function, whose objects register through
 * AtStop as they are built; Stop empties the list again.
 */
#include "base/RunTime.h"

#include <vector>

namespace {
struct RunTimeState {
  bool started = false;
  int32_t starts = 0;
  int32_t stops = 0;
  std::vector<std::function<void()>> destroyers;
  TRunTime::TStepWatcher watcher;
};
// Constant-initialised: the module's static initialisation sets it.
void (*gConstructStaticObjects)() = nullptr;
RunTimeState& State() {
  static RunTimeState state;
  return state;
}

void DestroyAll() {
  auto& d = State().destroyers;
  while (!d.empty()) {
    // Taken off the list before it runs, so a destruction may itself register another: the vector
    // can then grow freely, and the new entry runs next.
    std::function<void()> destroy = std::move(d.back());
    d.pop_back();
    try {
      destroy();
    } catch (...) {
      // Shutdown goes on: one failing destructor must not keep the rest alive.
    }
  }
}
}  // namespace

void TRunTime::Start() {
  RunTimeState& s = State();
  if (s.started) return;
  try {
    if (gConstructStaticObjects) gConstructStaticObjects();
  } catch (...) {
    DestroyAll();
    throw;
  }
  // Set only after construction succeeds: a failed start is not counted and can be tried again.
  s.started = true;
  ++s.starts;
}

void TRunTime::Stop() {
  RunTimeState& s = State();
  if (!s.started) return;
  DestroyAll();
  s.started = false;
  ++s.stops;
}

bool TRunTime::Started() { return State().started; }

void TRunTime::AtStop(std::function<void()> destroy) {
  State().destroyers.push_back(std::move(destroy));
}

void TRunTime::ConstructSteps(const TStartUpStep* steps, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // Only the pointer is captured, so the name's characters must last until Stop; the row itself
    // need not.
    const char* name = steps[i].name;
    AtStop([name] {
      if (State().watcher) State().watcher(name, false);
    });
    if (steps[i].construct) steps[i].construct();
    if (State().watcher) State().watcher(name, true);
  }
}

void TRunTime::SetStepWatcher(TStepWatcher watcher) { State().watcher = std::move(watcher); }

int32_t TRunTime::StartCount() { return State().starts; }
int32_t TRunTime::StopCount() { return State().stops; }

void SetStaticObjectsConstruction(void (*construct)()) { gConstructStaticObjects = construct; }
