// Our Win32 layer's window object: one C++ object bound to one window
// handle, whose messages all pass through one guarded window procedure.
// Derived classes handle messages in HandleMessage and hand the rest to
// DefaultHandling. Nothing thrown by a handler leaves the procedure: a
// cancel ends quietly, anything else is reported and the message answers 0.
#pragma once

#include <windows.h>

#include <cstdint>
#include <set>
#include <string>

class TWindowObject {
 public:
  TWindowObject() = default;
  // Unbinds first (later messages get the system's default handling), then
  // destroys a window that is still there.
  virtual ~TWindowObject();
  TWindowObject(const TWindowObject&) = delete;
  TWindowObject& operator=(const TWindowObject&) = delete;

  HWND Handle() const { return fHandle; }
  // The object bound to a window, or none.
  static TWindowObject* FromHandle(HWND window);

  // Creates a window of a class registered with GuardedWindowProc, bound to
  // this object from its first message on. False when the system refuses
  // or a window is already bound.
  bool CreateBound(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style,
                   int x, int y, int width, int height, HWND parent, HMENU menuOrId);
  void DestroyBound();
  // Takes an existing window (a dialog's item, say) into this object: its
  // messages pass through the guarded procedure from now on, and what this
  // object does not take goes to the window's own procedure. False when
  // either is bound already or the window is none.
  bool Attach(HWND window);

  // The message handling of this object; the default is DefaultHandling.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam);
  // After the last message (WM_NCDESTROY): the handle is already forgotten.
  virtual void WindowGone() {}
  // A message on its way to this window or one below it, before it is
  // translated and dispatched: true takes it (accelerators, say).
  virtual bool PreTranslateMessage(MSG& message) { return false; }

  // The mouse capture and the system's leave notice, for this window.
  void TakeCapture();
  bool HoldsCapture() const;
  void ReleaseHeldCapture();
  bool TrackMouseLeave();

  // A timer of this window (started again: its period changes), stopped
  // at the latest when the window object is unbound.
  bool StartTimer(UINT_PTR id, UINT milliseconds);
  void StopTimer(UINT_PTR id);

 private:
  friend LRESULT CALLBACK GuardedWindowProc(HWND, UINT, WPARAM, LPARAM);
  void Unbind();

  HWND fHandle = nullptr;
  // The window's own procedure when it was attached, else none.
  WNDPROC fPrevious = nullptr;
  std::set<UINT_PTR> fTimers;
};

// The pre-translation walk of the loop: from the message's window up through
// its parents (and, for top-level windows, owners) until the stop window,
// each bound object offered the message; the stop window gets its turn also
// when the walk did not pass it. True when one took the message.
bool PreTranslateThroughWindows(MSG& message, HWND stop);
// The parent of a child window, the owner of a top-level one.
HWND ParentOrOwner(HWND window);

// A window's text as a string (empty for no window), and setting it.
std::string GetWindowTextString(HWND window);
void SetWindowTextString(HWND window, const std::string& text);

// The window procedure of every class of the framework. It also forgets the
// application's main window when that window is destroyed (posting nothing).
LRESULT CALLBACK GuardedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Inside a catch block: drops XCancel, reports a standard exception as a
// warning and anything else as unknown. Never throws.
void ReportHandlerException() noexcept;

// Registers a class of the module with GuardedWindowProc once per run of the
// run time (it is unregistered when the run time stops, so a reloaded module
// never meets a class whose procedure lived in its previous image). The
// class atom, or 0 when the system refuses.
ATOM RegisterWindowClass(const wchar_t* name, UINT style, HCURSOR cursor, HBRUSH background,
                         HICON icon);
