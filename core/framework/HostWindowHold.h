// The host's main window is out of the user's way for as long as one of
// these lives: hidden, disabled and subclassed, with the keyboard repeat
// speed of the run; given back as it was when it goes, however the run ends.
#pragma once

#include <memory>

class THostWindowHold {
 public:
  THostWindowHold();
  ~THostWindowHold();
  THostWindowHold(const THostWindowHold&) = delete;
  THostWindowHold& operator=(const THostWindowHold&) = delete;

 private:
  struct TState;
  std::unique_ptr<TState> fState;
};

// The host window comes back (shown and enabled) before the work window is
// destroyed, so activation returns to the host and not to another
// program's window; the hold's end then has nothing left to give back.
void GiveBackHostWindowNow();
