// The interactive run of the filter's start and the selection's execute:
// the refusal of low-colour displays, the work window and the palettes, the
// preferences file read and written around the message loop, and a fixed
// tear-down that also runs when something throws. The windows live above
// the core; the module's assembly hands them in as IRunWindows.
#pragma once

#include <cstdint>

class IRunWindows {
 public:
  // False when the display shows 256 colours or fewer; the refusal (box
  // 2069) has then been shown.
  virtual bool DisplayShowsEnoughColours() = 0;
  // The work window, made the application's main window; false when none
  // could be made.
  virtual bool CreateWorkWindow() = 0;
  virtual void CreatePalettes() = 0;
  // The first fit, snapped to the zoom steps, then the window shown.
  virtual void FitAndShowWorkWindow() = 0;
  // The message loop; its exit code.
  virtual int32_t RunMessageLoop() = 0;
  // The brush engine's dab caches of both depths.
  virtual void FreeDabCaches() = 0;
  virtual void DestroyPalettes() = 0;
  virtual void DeleteWorkWindow() = 0;

 protected:
  ~IRunWindows() = default;
};

// The windows of the run; none in a build without them (the run then reports
// that the work window is not available).
void SetRunWindows(IRunWindows* windows);
IRunWindows* GetRunWindows();

// Result of a run the user left without applying.
constexpr int32_t kRunNotApplied = 1110;

// The whole run through the given windows: 0 applied, 1110 not applied.
int32_t RunInteractiveSession(IRunWindows& windows);

// True from the start of an interactive run to the end of its tear-down: a
// plug-in call that arrives meanwhile (a host message our loop dispatched)
// is refused, so nothing is torn down under the running loop.
bool InteractiveRunActive();

// True while the run reads the preferences file; a workspace load clears it.
extern bool LoadingPreferencesFile;
