// The unlocks of a cell all run even when one fails, so no lock outlives the
// cell; the first failure is the one reported, once every step has run.
#pragma once

#include <exception>
#include <utility>

class TFirstFailure {
 public:
  template <class Step>
  void Attempt(Step&& step) noexcept {
    try {
      std::forward<Step>(step)();
    } catch (...) {
      if (!fFailure) fFailure = std::current_exception();
    }
  }
  void Rethrow() const {
    if (fFailure) std::rethrow_exception(fFailure);
  }

 private:
  std::exception_ptr fFailure;
};

// Runs every step, even after one throws, and rethrows the first failure.
template <class... Steps>
void RunAllKeepingFirstFailure(Steps&&... steps) {
  TFirstFailure failure;
  (failure.Attempt(std::forward<Steps>(steps)), ...);
  failure.Rethrow();
}
