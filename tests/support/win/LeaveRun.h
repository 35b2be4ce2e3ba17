// Ends the next interactive run of the real module as soon as its work
// window is there, with Exit: on an unchanged document the run leaves
// without applying (1110) and shows no box. For tests of what happens
// around the run, not in it.
#pragma once

#include "minihost/win/LoopDriver.h"
#include "minihost/win/RunScriptPlayer.h"

class TLeaveRunAtOnce {
 public:
  explicit TLeaveRunAtOnce(HWND hostWindow = nullptr) {
    fDriver
        .WaitFor("the work window opens",
                 [this, hostWindow] {
                   fWork = minihost::TRunScriptPlayer::FindWorkWindow(hostWindow);
                   return fWork != nullptr;
                 },
                 10000)
        .Do("Exit", [this] { PostMessageW(fWork, WM_COMMAND, 32771, 0); });
    fDriver.Start();
  }
  const std::string& Failure() const { return fDriver.Failure(); }

 private:
  minihost::TLoopDriver fDriver;
  HWND fWork = nullptr;
};
