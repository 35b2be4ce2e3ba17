// Plays a run script inside the plug-in's own message loop: each step
// becomes steps of the loop driver, which run from a timer in whatever loop
// is pumping (the work window's, a message box's, a menu's). Document points
// become screen points through the part of the work view that the plug-in
// drew through the host's display: the image's extent there, divided by the
// document's size, is the view's zoom.
#pragma once

#include "minihost/ImageFile.h"
#include "minihost/MiniHost.h"
#include "minihost/RunScript.h"
#include "minihost/win/HostMainWindow.h"
#include "minihost/win/LoopDriver.h"
#include "minihost/win/MessageBoxCapture.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace minihost {

// The window property under which the plug-in's palettes carry their ids.
constexpr wchar_t kRunWindowIdProperty[] = L"TessaryWindowId";

// What a "ports" step saw: the plug-in's one-bit ports, oldest first, each
// marked whether the work view read it while it redrew the whole view (the
// areas the user sees, not a spare an undo step keeps).
struct TPortsRecord {
  struct TPort {
    TPortCopy copy;
    bool shown = false;
  };
  std::string label;
  int32_t line = 0;
  std::vector<TPort> ports;
  // The shown ports, oldest first.
  std::vector<const TPortCopy*> Shown() const;
};

// A port as a grey picture over its bounds: 255 where a sample is set.
TImageFile PortPicture(const TPortCopy& port);

class TRunScriptPlayer {
 public:
  // The host whose displays and document the steps read, the box capture
  // that answers boxes, the host's main window (none: send-host fails), the
  // plug-in module (for the texts of boxes by string id) and the folder
  // that screenshot names are taken in ("" the current folder; only with a
  // folder does a "ports" step also leave a picture of each port there).
  TRunScriptPlayer(THost& host, TMessageBoxCapture& boxes, THostMainWindow* hostWindow,
                   HMODULE module, std::string screenshotFolder);
  // Lets go of the keys a script still holds, so that none stays down after
  // a run that ended early.
  ~TRunScriptPlayer();
  TRunScriptPlayer(const TRunScriptPlayer&) = delete;
  TRunScriptPlayer& operator=(const TRunScriptPlayer&) = delete;

  // Builds the driver's steps; call before the plug-in's run, then Start.
  void Load(const std::vector<TScriptStep>& steps);
  void Start() { fDriver.Start(); }
  TLoopDriver& Driver() { return fDriver; }
  // Empty while nothing failed.
  const std::string& Failure() const { return fDriver.Failure(); }
  // Lines for the report: screenshots written, messages sent and answered.
  const std::vector<std::string>& Notes() const { return fNotes; }
  // The "ports" steps' records, in the order they ran.
  const std::vector<TPortsRecord>& Ports() const { return fPorts; }
  // The record with the label; fails with std::out_of_range when none has it.
  const TPortsRecord& Ports(const std::string& label) const;

  // The plug-in's work window and its view, or none.
  static HWND FindWorkWindow(HWND except);
  // A dialog of the plug-in (a dialog window with a Cancel button, which the
  // module's OK-only message boxes have not), or none.
  static HWND FindPlugInDialog();
  static HWND FindWorkView(HWND workWindow);
  // The top-level window of the run that carries the id (a palette), or none.
  static HWND FindRunWindow(int32_t id);

 private:
  // FindRunWindow, failing the step when there is none or it is hidden.
  static HWND ShownRunWindow(int32_t id);
  // The document point on the screen, or with a window id that window's
  // client point; fails the step when the view has not shown the document.
  POINT ScreenPoint(int32_t window, double x, double y);
  void Remap();
  void Add(const TScriptStep& step);
  void RecordPorts(const TScriptStep& step);
  // After a step moved the pointer.
  void Moved(const std::string& name);

  THost& fHost;
  TMessageBoxCapture& fBoxes;
  THostMainWindow* fHostWindow;
  HMODULE fModule;
  std::string fFolder;
  TLoopDriver fDriver;
  std::vector<std::string> fNotes;
  std::vector<TPortsRecord> fPorts;
  std::vector<WORD> fHeld;  // in the order they went down
  bool fMapped = false;
  RECT fImage{};  // the image in the view's client coordinates
};

}  // namespace minihost
