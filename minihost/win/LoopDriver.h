// Drives a program's message loop from inside it. Steps run one after the
// other from a thread timer, so they run in whatever loop is pumping at the
// time: the application's own, a modal box's or a menu's. A step is either
// an action, done once it has run, or a wait for a condition with a time
// limit. The first failed wait stops the driver and posts a quit with
// kFailedCode, so a test never hangs on a loop that does not end; a loop
// still running well after the last step is ended the same way.
//
//   TLoopDriver driver;
//   driver.Do("press Ctrl+Z", [] { PressKeys({VK_CONTROL, 'Z'}); })
//         .WaitFor("undo ran", [&] { return undone; })
//         .Do("quit", [&] { app.Quit(1110); });
//   driver.Start();
//   int32_t result = app.Run();
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <initializer_list>
#include <string>
#include <vector>

namespace minihost {

class TLoopDriver {
 public:
  static constexpr int32_t kFailedCode = -7;

  explicit TLoopDriver(uint32_t tickMs = 15);
  ~TLoopDriver();
  TLoopDriver(const TLoopDriver&) = delete;
  TLoopDriver& operator=(const TLoopDriver&) = delete;

  TLoopDriver& Do(std::string name, std::function<void()> action);
  TLoopDriver& WaitFor(std::string name, std::function<bool()> condition, uint32_t limitMs = 3000);
  // Nothing for a while: lets the loop handle what the last step caused.
  TLoopDriver& Pause(uint32_t ms);

  // Starts the timer; the steps then run as the loop dispatches its ticks.
  void Start();
  bool Finished() const { return fNext >= fSteps.size() || !fFailure.empty(); }
  // Empty while nothing failed; else which step failed and how.
  const std::string& Failure() const { return fFailure; }
  // Pumps a plain loop of the caller's until the steps are through (or failed)
  // or the limit has passed; for windows tested without the application.
  void RunPlainLoop(uint32_t limitMs = 10000);

  void Tick();  // from the timer

 private:
  struct TStep {
    std::string name;
    std::function<void()> action;
    std::function<bool()> condition;
    uint32_t limitMs = 0;
  };
  void Fail(const std::string& why);
  void Stop();

  uint32_t fTickMs;
  UINT_PTR fTimer = 0;
  std::vector<TStep> fSteps;
  size_t fNext = 0;
  DWORD fStepStart = 0;
  DWORD fFinishedAt = 0;
  bool fFinished = false;  // the last step is through, since fFinishedAt
  bool fStepStarted = false;
  bool fInCondition = false;
  std::string fFailure;
};

// Real input, as a user gives it. The pointer moves by absolute moves (a
// relative move is accelerated by the system).
void MovePointer(int32_t x, int32_t y);
void PressButton(bool right, bool down);
// Moves there, presses and releases the button.
void ClickAt(int32_t x, int32_t y, bool right = false);
void KeyDown(WORD key);
void KeyUp(WORD key);
// The wheel by notches at the pointer, in one message (negative: towards
// the user).
void TurnWheel(int32_t notches);
// Presses the keys in order and releases them in reverse: {VK_CONTROL, 'Z'}.
void PressKeys(std::initializer_list<WORD> keys);

// The first top-level window of this thread with the title (and the class,
// when one is given), or none.
HWND FindThreadWindow(const std::wstring& title, const wchar_t* className = nullptr);

// One menu item as the user would see it.
struct TMenuItemView {
  bool found = false;
  std::string text;
  bool enabled = false;
  bool checked = false;
  bool radio = false;
};
// The item with the command id, looked for in the menu and its submenus.
TMenuItemView ReadMenuItem(HMENU menu, UINT id);

}  // namespace minihost
