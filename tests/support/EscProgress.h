// A progress platform for tests of cancelling: its clock jumps past the
// silent first second at every read and Esc is always waiting, so the first
// poll that may cancel does.
#pragma once

#include "core/framework/Progress.h"

#include <cstdint>

class TEscPressed final : public IProgressPlatform {
 public:
  explicit TEscPressed(uint32_t stepMs = 1000) : fStep(stepMs) {}
  uint32_t Milliseconds() override { return now += fStep; }
  bool EscapePending() override { return true; }
  void UpdateBar(const TProgress&) override {}
  void DestroyBar() override { ++destroyed; }
  uint32_t now = 0;
  int32_t destroyed = 0;

 private:
  uint32_t fStep;
};
