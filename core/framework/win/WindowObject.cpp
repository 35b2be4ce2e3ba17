/*
 * Ties window handles to TWindowObject instances through one map and sends messages to the object
 * bound to their window. CreateBound leaves its object in gCreating, and the first message of the
 * new window makes GuardedWindowProc bind the two; Attach binds an existing window and replaces
 * its procedure where needed. Exceptions from message handlers stop in GuardedWindowProc, where
 * they are reported. Unbind ends the binding, stops the timers and lowers the resource counts; it
 * runs at the latest in the destructor.
 */
#include "core/framework/win/WindowObject.h"

#include "core/framework/Application.h"
#include "base/Exceptions.h"
#include "core/framework/Messages.h"
#include "core/framework/win/LiveResources.h"
#include "base/RunTime.h"
#include "core/host/PlugIn.h"

#include <map>
#include <string>

namespace {
// The window object map: user-interface thread only.
std::map<HWND, TWindowObject*>& Bindings() {
  static std::map<HWND, TWindowObject*> map;
  return map;
}
// The object whose window is being created: its first messages arrive
// before CreateWindowEx returns the handle.
TWindowObject* gCreating = nullptr;

HINSTANCE Instance() { return static_cast<HINSTANCE>(ModuleHandle); }
}  // namespace

TWindowObject::~TWindowObject() {
  if (gCreating == this) gCreating = nullptr;
  // Unbind clears fHandle, so the handle is kept here. Unbinding first keeps the messages of
  // DestroyWindow away from a half-destroyed object; WindowGone is therefore not called on this
  // path.
  HWND h = fHandle;
  Unbind();
  if (h && IsWindow(h)) DestroyWindow(h);
}

TWindowObject* TWindowObject::FromHandle(HWND window) {
  auto& map = Bindings();
  auto it = map.find(window);
  return it == map.end() ? nullptr : it->second;
}

void TWindowObject::Unbind() {
  // Several paths may call Unbind for the same window; without this check a second call would
  // lower the window count twice for one binding.
  if (!fHandle) return;
  // The timers go with the binding: nothing would receive them any more.
  for (UINT_PTR id : fTimers) {
    KillTimer(fHandle, id);
    TLiveResources::Given(ELiveResource::kTimers);
  }
  fTimers.clear();
  Bindings().erase(fHandle);
  // An attached window gets its own procedure back, unless someone else
  // subclassed it since.
  if (fPrevious && IsWindow(fHandle) &&
      reinterpret_cast<WNDPROC>(GetWindowLongPtrW(fHandle, GWLP_WNDPROC)) == &GuardedWindowProc)
    SetWindowLongPtrW(fHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(fPrevious));
  fPrevious = nullptr;
  fHandle = nullptr;
  TLiveResources::Given(ELiveResource::kWindows);
}

bool TWindowObject::StartTimer(UINT_PTR id, UINT milliseconds) {
  if (!fHandle || !SetTimer(fHandle, id, milliseconds, nullptr)) return false;
  // Starting a running id again replaces its timer, so it is counted only the first time.
  if (fTimers.insert(id).second) TLiveResources::Taken(ELiveResource::kTimers);
  return true;
}

void TWindowObject::StopTimer(UINT_PTR id) {
  if (!fHandle || !fTimers.erase(id)) return;
  KillTimer(fHandle, id);
  TLiveResources::Given(ELiveResource::kTimers);
}

bool TWindowObject::CreateBound(DWORD exStyle, const wchar_t* className, const wchar_t* title,
                                DWORD style, int x, int y, int width, int height, HWND parent,
                                HMENU menuOrId) {
  if (fHandle) return false;
  TWindowObject* previous = gCreating;
  gCreating = this;
  HWND h = CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menuOrId,
                           Instance(), nullptr);
  // Still ours means that no message came and nothing was bound; otherwise GuardedWindowProc has
  // already cleared it.
  if (gCreating == this) gCreating = previous;
  if (!h) {
    Unbind();
    return false;
  }
  return fHandle == h;
}

bool TWindowObject::Attach(HWND window) {
  if (fHandle || !window || !IsWindow(window) || FromHandle(window)) return false;
  const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
  // A window that already has GuardedWindowProc is bound without a previous procedure: storing
  // GuardedWindowProc in fPrevious would make DefaultHandling call it again without end.
  if (current != &GuardedWindowProc) {
    if (!current) return false;
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GuardedWindowProc));
    fPrevious = current;
  }
  Bindings()[window] = this;
  fHandle = window;
  TLiveResources::Taken(ELiveResource::kWindows);
  return true;
}

void TWindowObject::DestroyBound() {
  // The object stays bound meanwhile, so it sees the closing messages; GuardedWindowProc unbinds
  // it at WM_NCDESTROY and calls WindowGone.
  if (fHandle) DestroyWindow(fHandle);
}

LRESULT TWindowObject::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefaultHandling(message, wParam, lParam);
}

LRESULT TWindowObject::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
  // The stored value may be a special handle instead of a function address, so it has to go
  // through CallWindowProcW.
  if (fPrevious) return CallWindowProcW(fPrevious, fHandle, message, wParam, lParam);
  return DefWindowProcW(fHandle, message, wParam, lParam);
}

void TWindowObject::TakeCapture() {
  if (fHandle) SetCapture(fHandle);
}

bool TWindowObject::HoldsCapture() const { return fHandle && GetCapture() == fHandle; }

void TWindowObject::ReleaseHeldCapture() {
  if (HoldsCapture()) ReleaseCapture();
}

bool TWindowObject::TrackMouseLeave() {
  if (!fHandle) return false;
  TRACKMOUSEEVENT track{};
  track.cbSize = sizeof track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = fHandle;
  if (!TrackMouseEvent(&track)) return false;
  // A request made once the pointer has already left (a late move message)
  // may be dropped without a notice, which would leave the cue on: when the
  // system is not tracking us, the notice is ours to send.
  TRACKMOUSEEVENT query{};
  query.cbSize = sizeof query;
  query.dwFlags = TME_QUERY;
  if (!TrackMouseEvent(&query) || query.hwndTrack != fHandle || !(query.dwFlags & TME_LEAVE))
    PostMessageW(fHandle, WM_MOUSELEAVE, 0, 0);
  return true;
}

void ReportHandlerException() noexcept {
  try {
    // Works only inside a catch block: with no exception being handled, the bare throw would end
    // the program.
    throw;
  } catch (const XCancel&) {
    // The user cancelled: nothing to say.
  } catch (const std::exception& e) {
    try {
      ReportException(e, kMessageWarning);
    } catch (...) {
    }
  } catch (...) {
    try {
      ReportUnknownException();
    } catch (...) {
    }
  }
}

HWND ParentOrOwner(HWND window) {
  return (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) ? GetParent(window)
                                                         : GetWindow(window, GW_OWNER);
}

bool PreTranslateThroughWindows(MSG& message, HWND stop) {
  for (HWND w = message.hwnd; w; w = ParentOrOwner(w)) {
    if (TWindowObject* o = TWindowObject::FromHandle(w))
      if (o->PreTranslateMessage(message)) return true;
    // The stop window has been asked just above, so the walk ends here. When the chain ends
    // without meeting it, it is asked once after the loop.
    if (w == stop) return false;
  }
  if (TWindowObject* o = stop ? TWindowObject::FromHandle(stop) : nullptr)
    return o->PreTranslateMessage(message);
  return false;
}

LRESULT CALLBACK GuardedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TWindowObject* object = nullptr;
  LRESULT result = 0;
  try {
    object = TWindowObject::FromHandle(window);
    if (!object && gCreating && !gCreating->fHandle) {
      object = gCreating;
      // Cleared before the message is handled, so that a window made inside the handler is not
      // bound to this object.
      gCreating = nullptr;
      Bindings()[window] = object;
      object->fHandle = window;
      TLiveResources::Taken(ELiveResource::kWindows);
    }
    result = object ? object->HandleMessage(message, wParam, lParam)
                    : DefWindowProcW(window, message, wParam, lParam);
  } catch (...) {
    // No exception may pass into the system code that called us. For WM_NCCREATE the result 0
    // makes the creation fail.
    ReportHandlerException();
    result = 0;
  }
  if (message == WM_NCDESTROY) {
    // A plug-in's main window going posts no quit: the host's queue is not ours.
    if (TheApplication && TheApplication->MainWindow() == window) TheApplication->SetMainWindow(nullptr);
    // The object may have gone during the message; look it up again.
    if (TWindowObject* bound = TWindowObject::FromHandle(window)) {
      // Unbound first, so in WindowGone the object has no window any more. It is not touched after
      // that call.
      bound->Unbind();
      try {
        bound->WindowGone();
      } catch (...) {
        ReportHandlerException();
      }
    }
  }
  return result;
}

ATOM RegisterWindowClass(const wchar_t* name, UINT style, HCURSOR cursor, HBRUSH background,
                         HICON icon) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (ATOM atom = ATOM(GetClassInfoExW(Instance(), name, &existing))) {
    // The existing class keeps its own style, cursor, brush and icon; the arguments are not
    // applied to it.
    if (existing.lpfnWndProc == &GuardedWindowProc) return atom;
    // A class left by an earlier image of the module: its procedure is gone.
    UnregisterClassW(name, Instance());
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = &GuardedWindowProc;
  wc.hInstance = Instance();
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.hIcon = icon;
  wc.lpszClassName = name;
  ATOM atom = RegisterClassExW(&wc);
  if (!atom) return 0;
  if (TRunTime::Started()) {
    // A copy, because the stop action runs later than the caller's string may last.
    std::wstring kept(name);
    try {
      TRunTime::AtStop([kept] { UnregisterClassW(kept.c_str(), Instance()); });
    } catch (...) {
      // Without a stop action the class would outlast the run, so the registration is undone and
      // counts as failed.
      UnregisterClassW(name, Instance());
      return 0;
    }
  }
  return atom;
}

std::string GetWindowTextString(HWND window) {
  if (!window) return std::string();
  const int length = GetWindowTextLengthA(window);
  if (length <= 0) return std::string();
  // One more for the closing zero: a 4-letter title needs 5 and is cut back to 4. The length
  // reported can be too large, so the count really copied decides.
  std::string text(size_t(length) + 1, '\0');
  const int got = GetWindowTextA(window, text.data(), length + 1);
  text.resize(size_t(got > 0 ? got : 0));
  return text;
}

void SetWindowTextString(HWND window, const std::string& text) {
  if (window) SetWindowTextA(window, text.c_str());
}
