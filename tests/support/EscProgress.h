// Progress platforms for tests. TEscPressed is for tests of cancelling: its
// clock jumps past the silent first second at every read and Esc is always
// waiting, so the first poll that may cancel does. TQuietProgress never
// cancels and shows no bar.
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

class TQuietProgress final : public IProgressPlatform {
 public:
  uint32_t Milliseconds() override { return 0; }
  bool EscapePending() override { return false; }
  void UpdateBar(const TProgress&) override {}
  void DestroyBar() override {}
};

// Installs a quiet platform for its lifetime.
class TQuietProgressScope {
 public:
  TQuietProgressScope() { SetProgressPlatform(&fQuiet); }
  ~TQuietProgressScope() { SetProgressPlatform(nullptr); }
  TQuietProgressScope(const TQuietProgressScope&) = delete;
  TQuietProgressScope& operator=(const TQuietProgressScope&) = delete;

 private:
  TQuietProgress fQuiet;
};
