/*
 * Plays a list of named steps from a thread timer, and supplies simulated input and window and
 * menu lookups. Start sets the timer, whose procedure passes each tick to the driver in gDriver;
 * Tick then runs an action or tests conditions. A modal loop that dispatches messages delivers the
 * timer too, so the steps go on inside a dialog that one of them opened. A failure is stored and a
 * quit message posted to end the loop.
 */
#include "minihost/win/LoopDriver.h"

#include <vector>

namespace minihost {

namespace {
// The timer procedure is given no object, so it finds the running driver here; a second Start
// takes the ticks over.
TLoopDriver* gDriver = nullptr;

void CALLBACK DriverTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  // A timer procedure: nothing may leave it.
  try {
    if (gDriver) gDriver->Tick();
  } catch (...) {
  }
}

// How long the loop may run on after the last step before the driver ends it.
constexpr DWORD kRunOnLimitMs = 3000;
}  // namespace

TLoopDriver::TLoopDriver(uint32_t tickMs) : fTickMs(tickMs) {}

TLoopDriver::~TLoopDriver() { Stop(); }

TLoopDriver& TLoopDriver::Do(std::string name, std::function<void()> action) {
  fSteps.push_back(TStep{std::move(name), std::move(action), nullptr, 0});
  return *this;
}

// The limit counts from the first tick that looks at this step, not from this call or from Start.
TLoopDriver& TLoopDriver::WaitFor(std::string name, std::function<bool()> condition,
                                  uint32_t limitMs) {
  fSteps.push_back(TStep{std::move(name), nullptr, std::move(condition), limitMs});
  return *this;
}

TLoopDriver& TLoopDriver::Pause(uint32_t ms) {
  // The start is taken at the first look and kept apart from whether it was
  // taken: a start marked by a changed tick would lie ahead of the clock, and
  // the unsigned difference would end the pause at once.
  struct TStart {
    bool taken = false;
    DWORD tick = 0;
  };
  // The closure is const and std::function may copy it, so the start sits behind a pointer that
  // all copies share.
  auto start = std::make_shared<TStart>();
  fSteps.push_back(TStep{"pause", nullptr,
                         [start, ms] {
                           const DWORD now = GetTickCount();
                           if (!start->taken) *start = {true, now};
                           return now - start->tick >= ms;
                         },
                         ms + 1000});
  return *this;
}

void TLoopDriver::Start() {
  gDriver = this;
  fNext = 0;
  fStepStarted = false;
  fFailure.clear();
  fFinishedAt = 0;
  // Without a window SetTimer ignores the id passed in and returns a new one, which KillTimer
  // needs.
  fTimer = SetTimer(nullptr, 0, fTickMs, &DriverTimerProc);
  if (!fTimer) fFailure = "the driver's timer could not be set";
}

void TLoopDriver::Stop() {
  if (fTimer) KillTimer(nullptr, fTimer);
  fTimer = 0;
  if (gDriver == this) gDriver = nullptr;
}

void TLoopDriver::Fail(const std::string& why) {
  fFailure = why;
  PostQuitMessage(kFailedCode);
  Stop();
}

void TLoopDriver::Tick() {
  if (!fFailure.empty() || fInCondition) return;
  // Each tick runs what it can; an action that opens a modal loop returns
  // only later, and the ticks inside that loop go on with the next steps.
  while (fNext < fSteps.size()) {
    TStep& step = fSteps[fNext];
    if (!fStepStarted) {
      fStepStarted = true;
      fStepStart = GetTickCount();
    }
    if (step.action) {
      // Moved on before the action runs: if it opens a modal loop, the ticks in there must find
      // the next step, not start this one again.
      ++fNext;
      fStepStarted = false;
      const std::string name = step.name;
      try {
        step.action();
      } catch (const std::exception& e) {
        Fail("step \"" + name + "\" threw: " + e.what());
        return;
      } catch (...) {
        Fail("step \"" + name + "\" threw");
        return;
      }
      return;  // one action per tick: the loop handles what it caused first
    }
    bool holds = false;
    // Should the condition pump messages itself, a tick arriving meanwhile returns at once instead
    // of testing it again.
    fInCondition = true;
    try {
      holds = step.condition();
    } catch (...) {
      // A condition that throws counts as not met yet and is tried again until the limit.
      holds = false;
    }
    fInCondition = false;
    if (!holds) {
      if (GetTickCount() - fStepStart > step.limitMs)
        Fail("step \"" + step.name + "\" timed out after " + std::to_string(step.limitMs) + " ms");
      return;
    }
    ++fNext;
    fStepStarted = false;
  }
  if (fFinishedAt == 0) fFinishedAt = GetTickCount() | 1;
  else if (GetTickCount() - fFinishedAt > kRunOnLimitMs)
    Fail("the loop did not end after the last step");
}

void TLoopDriver::RunPlainLoop(uint32_t limitMs) {
  const DWORD start = GetTickCount();
  MSG m;
  while (!Finished() && GetTickCount() - start < limitMs) {
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      // Leaves fFailure alone, so a reason that Fail stored before posting the quit message is
      // kept.
      if (m.message == WM_QUIT) return;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  if (!Finished()) fFailure = "the steps did not finish in time";
}

namespace {
void SendOne(INPUT& in) { SendInput(1, &in, sizeof in); }
}  // namespace

void MovePointer(int32_t x, int32_t y) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  // Absolute positions run over 65536 units a screen; the added half keeps the division from
  // landing one pixel short. On a 1920 wide screen x = 100 gives 3430, which maps back to 100.49,
  // so pixel 100; without the half, 3413 maps back to 99.99, so pixel 99.
  in.mi.dx = (x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN);
  in.mi.dy = (y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN);
  SendOne(in);
}

void PressButton(bool right, bool down) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = right ? (down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP)
                        : (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
  SendOne(in);
}

void ClickAt(int32_t x, int32_t y, bool right) {
  MovePointer(x, y);
  PressButton(right, true);
  PressButton(right, false);
}

namespace {
// The grey block's keys (Page Up to Down, Insert, Delete) come as extended
// keys from a keyboard; without the flag they would be the keypad's.
bool IsExtendedKey(WORD key) { return (key >= VK_PRIOR && key <= VK_DOWN) || key == VK_INSERT || key == VK_DELETE; }

void SendKey(WORD key, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = key;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  if (IsExtendedKey(key)) {
    in.ki.wScan = WORD(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
  }
  SendOne(in);
}
}  // namespace

void KeyDown(WORD key) { SendKey(key, false); }

void KeyUp(WORD key) { SendKey(key, true); }

void TurnWheel(int32_t notches) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_WHEEL;
  in.mi.mouseData = DWORD(notches * WHEEL_DELTA);
  SendOne(in);
}

void PressKeys(std::initializer_list<WORD> keys) {
  for (WORD k : keys) KeyDown(k);
  // Released in reverse, so a modifier named first is held around the rest: Ctrl down, S down, S
  // up, Ctrl up.
  for (auto it = keys.end(); it != keys.begin();) KeyUp(*--it);
}

namespace {
struct TFind {
  const std::wstring* title;
  const wchar_t* className;
  HWND found = nullptr;
};

BOOL CALLBACK FindProc(HWND w, LPARAM param) {
  try {
    auto* f = reinterpret_cast<TFind*>(param);
    wchar_t text[256] = {};
    GetWindowTextW(w, text, 255);
    // TRUE goes on to the next window, FALSE ends the search. The whole title must match, and one
    // longer than the 254 characters read cannot.
    if (*f->title != text) return TRUE;
    if (f->className) {
      wchar_t cls[256] = {};
      GetClassNameW(w, cls, 255);
      if (lstrcmpW(cls, f->className) != 0) return TRUE;
    }
    f->found = w;
    return FALSE;
  } catch (...) {
    return FALSE;
  }
}

std::string Narrow(const wchar_t* text) {
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The count includes the closing null: "ab" gives 3 and is cut back to 2 below. So 1 is an empty
  // text and 0 a failed conversion.
  if (n <= 1) return std::string();
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(size_t(n - 1));
  return out;
}
}  // namespace

HWND FindThreadWindow(const std::wstring& title, const wchar_t* className) {
  TFind f{&title, className};
  EnumThreadWindows(GetCurrentThreadId(), &FindProc, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

// Searches depth first and stops at the first item with the id. An entry that opens a submenu is
// searched but not itself reported; a null menu gives a view with found unset.
TMenuItemView ReadMenuItem(HMENU menu, UINT id) {
  TMenuItemView view;
  const int count = menu ? GetMenuItemCount(menu) : 0;
  for (int i = 0; i < count && !view.found; ++i) {
    wchar_t text[256] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 255;
    if (!GetMenuItemInfoW(menu, UINT(i), TRUE, &info)) continue;
    if (info.hSubMenu) {
      view = ReadMenuItem(info.hSubMenu, id);
      continue;
    }
    if (info.wID != id || (info.fType & MFT_SEPARATOR)) continue;
    view.found = true;
    view.text = Narrow(text);
    view.enabled = !(info.fState & (MFS_GRAYED | MFS_DISABLED));
    view.checked = (info.fState & MFS_CHECKED) != 0;
    view.radio = (info.fType & MFT_RADIOCHECK) != 0;
  }
  return view;
}

}  // namespace minihost
