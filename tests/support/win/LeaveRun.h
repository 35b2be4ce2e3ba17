// Ends the next interactive run of the real module as soon as its work
// window is there, with Exit: on an unchanged document the run leaves
// without applying (1110) and shows no box. A run that shows a dialog
// instead (Make Work Path) is cancelled there. For tests of what happens
// around the run, not in it. A host has a main window for the run to take
// over; without one the run would take whatever window is active.
#pragma once

#include "minihost/win/HostMainWindow.h"
#include "minihost/win/LoopDriver.h"
#include "minihost/win/RunScriptPlayer.h"

class TLeaveRunAtOnce {
 public:
  TLeaveRunAtOnce() {
    fDriver
        .WaitFor("the work window or a dialog opens",
                 [this] {
                   fWork = minihost::TRunScriptPlayer::FindWorkWindow(fHost.Handle());
                   fDialog = minihost::TRunScriptPlayer::FindPlugInDialog();
                   return fWork != nullptr || fDialog != nullptr;
                 },
                 10000)
        .Do("Exit", [this] {
          if (fWork) PostMessageW(fWork, WM_COMMAND, 32771, 0);
          else PostMessageW(fDialog, WM_COMMAND, IDCANCEL, 0);
        });
    fDriver.Start();
  }
  const std::string& Failure() const { return fDriver.Failure(); }

 private:
  minihost::THostMainWindow fHost;
  minihost::TLoopDriver fDriver;
  HWND fWork = nullptr;
  HWND fDialog = nullptr;
};
