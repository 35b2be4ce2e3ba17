/*
 * Turns script steps into queued driver steps that give real mouse and keyboard input, send
 * commands and check windows of the current thread. Load queues a wait for something to open, then
 * Add queues each step with its pauses; the work happens later, when the driver runs the lambdas
 * inside the message loop. Two pieces of state link the steps: fHeld lists the keys left down, and
 * fImage with fMapped keeps where the document appears in the work view until a key, wheel or menu
 * step drops it. Problems are thrown, observations go to fNotes and fPorts.
 */
#include "minihost/win/RunScriptPlayer.h"

#include "minihost/win/WindowScreenshot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace minihost {

namespace {

// The virtual key of a named key on the running layout.
WORD KeyOfName(const std::string& name) {
  const std::optional<TScriptKey> k = FindScriptKey(name);
  if (!k) throw std::runtime_error("no key is called \"" + name + "\"");
  // A key without a fixed virtual key is known by its scan code, and the current layout decides
  // which virtual key that is; 0 means the layout has none.
  const WORD key = k->virtualKey ? k->virtualKey : WORD(MapVirtualKeyW(k->scanCode, MAPVK_VSC_TO_VK));
  if (!key) throw std::runtime_error("this keyboard layout has no key \"" + name + "\"");
  return key;
}

// Gives an empty string when the module has no string with this id; longer texts are cut to fit
// the buffer.
std::string ModuleText(HMODULE module, int32_t id) {
  char text[512] = {};
  int n = LoadStringA(module, UINT(id), text, sizeof text);
  return std::string(text, n > 0 ? size_t(n) : 0);
}

struct TFindWork {
  HWND except;
  HWND found = nullptr;
};

// Takes the first visible window that has a menu and a work view, passing over the excepted one.
// FALSE ends the enumeration, either because the window is found or because an exception must not
// pass through the system's call.
BOOL CALLBACK FindWorkProc(HWND w, LPARAM param) {
  try {
    auto* f = reinterpret_cast<TFindWork*>(param);
    if (w == f->except || !IsWindowVisible(w) || !GetMenu(w)) return TRUE;
    if (!TRunScriptPlayer::FindWorkView(w)) return TRUE;
    f->found = w;
    return FALSE;
  } catch (...) {
    return FALSE;
  }
}

constexpr int kWorkViewId = 0xE900;

struct TFindRunWindow {
  int32_t id;
  HWND found = nullptr;
};

BOOL CALLBACK FindRunWindowProc(HWND w, LPARAM param) {
  try {
    auto* f = reinterpret_cast<TFindRunWindow*>(param);
    // A window without the property reads as 0, so 0 cannot serve as a run window's id; the steps
    // use it to mean the work window.
    if (int32_t(reinterpret_cast<INT_PTR>(GetPropW(w, kRunWindowIdProperty))) != f->id) return TRUE;
    f->found = w;
    return FALSE;
  } catch (...) {
    return FALSE;
  }
}

// Accepts a visible standard dialog only if it has a Cancel button, and stops at the first one.
BOOL CALLBACK FindDialogProc(HWND w, LPARAM param) {
  wchar_t name[16] = {};
  if (!IsWindowVisible(w) || !GetClassNameW(w, name, 16) || std::wstring(name) != L"#32770")
    return TRUE;
  if (!GetDlgItem(w, IDCANCEL)) return TRUE;
  *reinterpret_cast<HWND*>(param) = w;
  return FALSE;
}

}  // namespace

TRunScriptPlayer::TRunScriptPlayer(THost& host, TMessageBoxCapture& boxes,
                                   THostMainWindow* hostWindow, HMODULE module,
                                   std::string screenshotFolder)
    : fHost(host), fBoxes(boxes), fHostWindow(hostWindow), fModule(module),
      fFolder(std::move(screenshotFolder)) {}

// Keys pressed as real input stay down until released, so those still held are let go here, last
// pressed first.
TRunScriptPlayer::~TRunScriptPlayer() {
  for (auto it = fHeld.rbegin(); it != fHeld.rend(); ++it) KeyUp(*it);
}

// Makes a one-channel picture of a port's bounds. Any sample that is not zero becomes 255, so set
// bits show white on black. Bounds turned inside out give a size of 0 instead of a negative one.
TImageFile PortPicture(const TPortCopy& port) {
  TImageFile picture;
  picture.width = std::max(0, port.bounds.right - port.bounds.left);
  picture.height = std::max(0, port.bounds.bottom - port.bounds.top);
  picture.colourChannels = 1;
  picture.colourModel = "GRAYSCALE";
  picture.samples.resize(port.samples.size());
  for (size_t i = 0; i < port.samples.size(); ++i) picture.samples[i] = port.samples[i] ? 255 : 0;
  return picture;
}

// The pointers refer to the copies inside this record, so they hold only while it lives and its
// ports are not changed.
std::vector<const TPortCopy*> TPortsRecord::Shown() const {
  std::vector<const TPortCopy*> shown;
  for (const TPort& p : ports)
    if (p.shown) shown.push_back(&p.copy);
  return shown;
}

// When a label was used more than once, the earliest record is returned.
const TPortsRecord& TRunScriptPlayer::Ports(const std::string& label) const {
  for (const TPortsRecord& r : fPorts)
    if (r.label == label) return r;
  throw std::out_of_range("no ports were recorded as \"" + label + "\"");
}

// Queued after every pointer move, never run directly: the pause lets the loop handle the move,
// and the second step reads fHeld when it runs, so it sees the keys held at that time.
void TRunScriptPlayer::Moved(const std::string& name) {
  fDriver.Pause(40);
  // Wine takes the modifier keys' state from the X server at each pointer
  // move, which knows nothing of keys we pressed: held keys go down again
  // (as a key's repeat would) before anything else happens.
  fDriver.Do(name, [this] {
    for (WORD k : fHeld) KeyDown(k);
  });
}

// Finds out which ports the view really shows by forcing a repaint and comparing each port's read
// count before and after. A port that stood at 4 reads and now has 6 is shown; one still at 4 is
// not. With a screenshot folder set, each port is also written as a picture.
void TRunScriptPlayer::RecordPorts(const TScriptStep& s) {
  HWND view = FindWorkView(FindWorkWindow(fHostWindow ? fHostWindow->Handle() : nullptr));
  if (!view) throw std::runtime_error("there is no work view");
  // Must be taken before the repaint, or the reads it causes could not be told from earlier ones.
  const std::vector<TPortCopy> before = fHost.CopyPlugInPorts(1, false);
  // A full repaint reads every area the view shows.
  InvalidateRect(view, nullptr, FALSE);
  // UpdateWindow paints before it returns, so the copies taken below already count these reads.
  UpdateWindow(view);
  TPortsRecord record;
  record.label = s.text;
  record.line = s.line;
  std::string note = "ports " + s.text + ":";
  for (TPortCopy& copy : fHost.CopyPlugInPorts(1)) {
    // A port that first appears after the repaint has no earlier count, so a single read marks it
    // as shown.
    int32_t readsBefore = 0;
    for (const TPortCopy& b : before)
      if (b.serial == copy.serial) readsBefore = b.reads;
    // The copy is moved away here; everything below has to use port.copy.
    TPortsRecord::TPort port{std::move(copy), false};
    port.shown = port.copy.reads > readsBefore;
    note += " port " + std::to_string(port.copy.serial) + (port.shown ? " shown" : " not shown") + " with " +
            std::to_string(port.copy.CountSet()) + " bits set";
    if (!fFolder.empty()) {
      const std::string path = fFolder + "/" + s.text + "-" + std::to_string(port.copy.serial) + ".png";
      std::string error;
      if (!WriteImageFile(path, PortPicture(port.copy), error)) throw std::runtime_error(error);
      note += " (" + path + ")";
    }
    note += ";";
    record.ports.push_back(std::move(port));
  }
  if (record.ports.empty()) note += " none";
  else note.pop_back();
  fPorts.push_back(std::move(record));
  fNotes.push_back(note);
}

// Gives null when no window of this thread fits. Callers pass the host's own window as the
// exception so that it is not taken for the work window.
HWND TRunScriptPlayer::FindWorkWindow(HWND except) {
  TFindWork f{except};
  EnumThreadWindows(GetCurrentThreadId(), &FindWorkProc, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

HWND TRunScriptPlayer::FindPlugInDialog() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindDialogProc, reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND TRunScriptPlayer::FindWorkView(HWND workWindow) {
  return workWindow ? GetDlgItem(workWindow, kWorkViewId) : nullptr;
}

// Measures where the image lies in the view, in the view's client coordinates: it forces a repaint
// and joins the destination rectangles of the display calls that were added meanwhile. ScreenPoint
// relies on this for document coordinates.
void TRunScriptPlayer::Remap() {
  HWND view = FindWorkView(FindWorkWindow(fHostWindow ? fHostWindow->Handle() : nullptr));
  if (!view) throw std::runtime_error("there is no work view");
  // A full repaint: every piece of the image goes through the host's display.
  const size_t first = fHost.displays.size();
  InvalidateRect(view, nullptr, FALSE);
  UpdateWindow(view);
  RECT box{0, 0, 0, 0};
  bool any = false;
  for (size_t i = first; i < fHost.displays.size(); ++i) {
    const TDisplayCall& c = fHost.displays[i];
    // A display call gives only its destination corner; the size is that of the source rectangle,
    // as the pixels are drawn one to one.
    RECT r{c.destinationColumn, c.destinationRow,
           c.destinationColumn + (c.sourceRect.right - c.sourceRect.left),
           c.destinationRow + (c.sourceRect.bottom - c.sourceRect.top)};
    if (r.right <= r.left || r.bottom <= r.top) continue;
    if (!any) box = r;
    else UnionRect(&box, &box, &r);
    any = true;
  }
  if (!any) throw std::runtime_error("the work view showed no image");
  fImage = box;
  // Set only after a successful measurement, so a throw above leaves the next ScreenPoint to try
  // again.
  fMapped = true;
}

HWND TRunScriptPlayer::FindRunWindow(int32_t id) {
  TFindRunWindow f{id};
  EnumThreadWindows(GetCurrentThreadId(), &FindRunWindowProc, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

// Wine without a window manager may keep a palette below the work window
// it floats over; the order is set anew, with the window on top.
static void RaiseRunWindow(HWND window) {
  constexpr UINT kOrderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, kOrderOnly);
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, kOrderOnly);
}

// Throws for a missing or hidden window, so callers always get one that can take a pointer step or
// a picture.
HWND TRunScriptPlayer::ShownRunWindow(int32_t id) {
  HWND window = FindRunWindow(id);
  if (!window) throw std::runtime_error("the run has no window " + std::to_string(id));
  if (!IsWindowVisible(window)) throw std::runtime_error("window " + std::to_string(id) + " is hidden");
  return window;
}

// With a window id, x and y are client pixels of that run window; with 0 they are document pixels
// in the work view. The result is in screen coordinates, as MovePointer needs. It can raise a
// window or force a repaint, so it belongs in a running step.
POINT TRunScriptPlayer::ScreenPoint(int32_t window, double x, double y) {
  if (window) {
    // Rounding down keeps points left of or above the client area outside it: -0.5 becomes -1,
    // where a plain cast would give 0.
    POINT p{LONG(std::floor(x)), LONG(std::floor(y))};
    HWND shown = ShownRunWindow(window);
    // A step on a window is meant for that window, not for one over it.
    RaiseRunWindow(shown);
    ClientToScreen(shown, &p);
    return p;
  }
  // The mapping is measured at first need and reused until a step clears fMapped.
  if (!fMapped) Remap();
  HWND view = FindWorkView(FindWorkWindow(fHostWindow ? fHostWindow->Handle() : nullptr));
  if (!view) throw std::runtime_error("there is no work view");
  // At least 1, so that an empty document does not cause a division by zero below.
  const double w = std::max<int32_t>(1, fHost.document.width);
  const double h = std::max<int32_t>(1, fHost.document.height);
  // The centre of the document pixel, at the view's scale.
  POINT p{LONG(std::floor(fImage.left + (x + 0.5) * (fImage.right - fImage.left) / w)),
          LONG(std::floor(fImage.top + (y + 0.5) * (fImage.bottom - fImage.top) / h))};
  // fImage is relative to the view, so the view's own position is added last. For example, a
  // document 100 wide shown 200 wide from 10 puts pixel 3 at 10 + 3.5 * 2 = 17 before this.
  ClientToScreen(view, &p);
  return p;
}

// Only queues the steps; nothing is played until the driver runs.
void TRunScriptPlayer::Load(const std::vector<TScriptStep>& steps) {
  // A run without a work window shows a dialog or a box instead.
  fDriver.WaitFor("the work window or a dialog opens", [this] {
    return FindWorkWindow(fHostWindow ? fHostWindow->Handle() : nullptr) != nullptr ||
           FindPlugInDialog() != nullptr || !fBoxes.Boxes().empty();
  }, 10000);
  fDriver.Pause(200);
  for (const TScriptStep& s : steps) Add(s);
}

// Each lambda copies the step, because it runs long after this call has returned and the caller's
// list may be gone. Windows, keys and points are likewise looked up inside the lambdas, so that
// they reflect what earlier steps did.
void TRunScriptPlayer::Add(const TScriptStep& s) {
  // The driver quotes a step's name in its failures: quoted once there.
  const std::string name = "line " + std::to_string(s.line) + ": " + s.source;
  switch (s.kind) {
    case EScriptStep::kWait:
      fDriver.Pause(uint32_t(s.value));
      break;
    case EScriptStep::kMove:
      fDriver.Do(name, [this, s] {
        POINT p = ScreenPoint(s.window, s.x, s.y);
        MovePointer(p.x, p.y);
      });
      Moved(name);
      break;
    case EScriptStep::kPress:
    case EScriptStep::kRelease:
      // Acts wherever the pointer is; a move step has to bring it there first.
      fDriver.Do(name, [s] { PressButton(s.right, s.kind == EScriptStep::kPress); });
      fDriver.Pause(40);
      break;
    case EScriptStep::kClick:
      fDriver.Do(name, [this, s] {
        POINT p = ScreenPoint(s.window, s.x, s.y);
        MovePointer(p.x, p.y);
      });
      Moved(name);
      // Press and release are separate steps, so the loop can handle the press before the release
      // arrives.
      fDriver.Do(name, [s] { PressButton(s.right, true); });
      fDriver.Pause(40);
      fDriver.Do(name, [s] { PressButton(s.right, false); });
      fDriver.Pause(60);
      break;
    case EScriptStep::kDrag: {
      fDriver.Do(name, [this, s] {
        POINT p = ScreenPoint(s.window, s.x, s.y);
        MovePointer(p.x, p.y);
      });
      Moved(name);
      fDriver.Do(name, [s] { PressButton(s.right, true); });
      fDriver.Pause(60);
      for (int32_t i = 1; i <= s.steps; ++i) {
        // Runs from 1/steps to exactly 1, so the last move ends on the target: four steps from 0
        // to 100 go to 25, 50, 75 and 100. With no steps the button is pressed and released at the
        // start.
        const double t = double(i) / s.steps;
        fDriver.Do(name, [this, s, t] {
          POINT p = ScreenPoint(s.window, s.x + (s.toX - s.x) * t, s.y + (s.toY - s.y) * t);
          MovePointer(p.x, p.y);
        });
        // The mouse sampler takes a point every 25 ms.
        Moved(name);
      }
      fDriver.Do(name, [s] { PressButton(s.right, false); });
      fDriver.Pause(100);
      break;
    }
    case EScriptStep::kKey:
      fDriver.Do(name, [this, s] {
        // All names are resolved before the first key goes down, so an unknown name throws without
        // leaving a key pressed.
        std::vector<WORD> keys;
        // A held key stays down through the chord.
        for (const std::string& k : s.keys)
          if (WORD key = KeyOfName(k); std::find(fHeld.begin(), fHeld.end(), key) == fHeld.end())
            keys.push_back(key);
        for (WORD k : keys) KeyDown(k);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) KeyUp(*it);
        fMapped = false;  // a key may zoom or scroll
      });
      fDriver.Pause(100);
      break;
    case EScriptStep::kHold:
      fDriver.Do(name, [this, s] {
        std::vector<WORD> keys;
        // Resolved in full first, as for a chord: a bad name then changes nothing.
        for (const std::string& k : s.keys) keys.push_back(KeyOfName(k));
        for (WORD k : keys) {
          // Holding a key again, or naming it twice, does not add it a second time, so one release
          // is enough.
          if (std::find(fHeld.begin(), fHeld.end(), k) != fHeld.end()) continue;
          KeyDown(k);
          fHeld.push_back(k);
        }
      });
      fDriver.Pause(60);
      break;
    case EScriptStep::kLetGo:
      fDriver.Do(name, [this, s] {
        std::vector<WORD> keys;
        for (const std::string& k : s.keys) keys.push_back(KeyOfName(k));
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
          auto held = std::find(fHeld.begin(), fHeld.end(), *it);
          if (held == fHeld.end()) throw std::runtime_error("that key is not held");
          // Each release updates fHeld at once, so the list still matches the real keys if a later
          // one throws.
          KeyUp(*it);
          fHeld.erase(held);
        }
      });
      fDriver.Pause(60);
      break;
    case EScriptStep::kWheel:
      // Without a position the wheel turns at the pointer's present place.
      if (s.at) {
        fDriver.Do(name, [this, s] {
          POINT p = ScreenPoint(s.window, s.x, s.y);
          MovePointer(p.x, p.y);
        });
        Moved(name);
      }
      fDriver.Do(name, [this, s] {
        // A notch a message, as a wheel turns.
        for (int32_t i = 0; i < std::abs(s.value); ++i) TurnWheel(s.value > 0 ? 1 : -1);
        fMapped = false;  // what the view shows may have moved
      });
      fDriver.Pause(100);
      break;
    case EScriptStep::kPorts:
      fDriver.Do(name, [this, s] { RecordPorts(s); });
      break;
    case EScriptStep::kMenu:
      fDriver.Do(name, [this, s] {
        HWND work = FindWorkWindow(fHostWindow ? fHostWindow->Handle() : nullptr);
        if (!work) throw std::runtime_error("there is no work window");
        fMapped = false;
        // Posted, not sent: a command that opens a modal dialog would otherwise keep this step
        // from returning until the dialog closes.
        PostMessageW(work, WM_COMMAND, WPARAM(s.value), 0);
      });
      fDriver.Pause(100);
      break;
    case EScriptStep::kAnswer:
      fDriver.Do(name, [this, s] {
        // Indexed by the answer's enum value, so the order here must match the enum's. The answer
        // waits in the queue for the next box, so this step has to come before the one that opens
        // it.
        static const int kButtons[] = {IDOK, IDYES, IDNO, IDCANCEL};
        fBoxes.AnswerNext(kButtons[int(s.answer)]);
      });
      break;
    case EScriptStep::kExpectBox: {
      auto seen = std::make_shared<size_t>(0);
      fDriver.WaitFor(name, [this, s, seen] {
        // A nonzero value names a string of the module that must equal the whole box text;
        // otherwise the step's text need only occur in it. Boxes recorded before this step count
        // too, since the capture keeps them until cleared.
        const std::string wanted = s.value ? ModuleText(fModule, s.value) : s.text;
        const std::vector<TCapturedBox>& boxes = fBoxes.Boxes();
        for (const TCapturedBox& b : boxes)
          if (s.value ? b.text == wanted : b.text.find(wanted) != std::string::npos) return true;
        return false;
      }, 5000);
      break;
    }
    case EScriptStep::kExpectField:
      fDriver.WaitFor(name, [s] {
        HWND dialog = FindPlugInDialog();
        HWND field = dialog ? GetDlgItem(dialog, s.value) : nullptr;
        // A missing dialog or field is not an error yet; the wait asks again until its limit.
        if (!field) return false;
        // The text read is cut at 255 characters, so a longer expected text never matches.
        char text[256] = {};
        GetWindowTextA(field, text, int(sizeof text));
        if (s.text != text) return false;
        if (!s.selected) return true;
        DWORD first = 0, end = 0;
        SendMessageW(field, EM_GETSEL, WPARAM(&first), LPARAM(&end));
        // Selected means the whole text: for "12.5" the selection must run from 0 to 4.
        return first == 0 && end == DWORD(s.text.size());
      }, 3000);
      break;
    case EScriptStep::kScreenshot:
      fDriver.Do(name, [this, s] {
        HWND work = s.window ? ShownRunWindow(s.window) : FindWorkWindow(fHostWindow ? fHostWindow->Handle() : nullptr);
        if (!work) throw std::runtime_error("there is no work window");
        // The picture is of the window itself, so it goes on top first.
        if (s.window) RaiseRunWindow(work);
        // Paints the window and its children before returning, so the picture shows the current
        // state and not a pending repaint.
        RedrawWindow(work, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        std::string path = fFolder.empty() ? s.text : fFolder + "/" + s.text;
        std::string error;
        // Another window of the run: its client area, pixel for pixel.
        if (s.window ? !WriteClientScreenshot(work, path, error) : !WriteWindowScreenshot(work, path, error))
          throw std::runtime_error(error);
        fNotes.push_back("screenshot written to " + path);
      });
      break;
    case EScriptStep::kTablet:
      fDriver.Do(name, [this, s] {
        // The stand-in's own control entry; a process without it has no
        // stand-in as its tablet library.
        using PostProc = BOOL(WINAPI*)(uint32_t, uint32_t, int32_t, int32_t, uint32_t);
        // Finds the library only if the process has loaded it already; it does not load one.
        HMODULE tablet = GetModuleHandleA("wintab32.dll");
        const auto post =
            tablet ? reinterpret_cast<PostProc>(reinterpret_cast<void*>(GetProcAddress(tablet, "StandInPostPacket")))
                   : nullptr;
        if (!post) throw std::runtime_error("the tablet stand-in is not the tablet library");
        const bool taken = post(1, s.value > 0 ? 1u : 0u, 0, 0, uint32_t(s.value)) != FALSE;
        fNotes.push_back("tablet " + std::to_string(s.value) + (taken ? " taken" : " not taken"));
      });
      break;
    case EScriptStep::kSendHost:
      fDriver.Do(name, [this, s] {
        if (!fHostWindow || !fHostWindow->Handle()) throw std::runtime_error("there is no host window");
        // The count is compared around the call because the result alone does not tell whether the
        // window received the message.
        const int32_t before = fHostWindow->Count(UINT(s.value));
        const LRESULT r = fHostWindow->Send(UINT(s.value));
        fNotes.push_back("message " + std::to_string(s.value) + " to the host window gave " +
                         std::to_string(r) + (fHostWindow->Count(UINT(s.value)) > before
                                                  ? ", and reached it"
                                                  : ", and did not reach it"));
      });
      break;
  }
}

}  // namespace minihost
