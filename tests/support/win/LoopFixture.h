// A main window of the framework with a view over its client area, and an
// application that records what the loop routes to it: the stage of the
// loop and window tests, driven through the loop driver.
#pragma once

#include "core/framework/Application.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/win/FrameWindow.h"
#include "core/framework/win/ViewWindow.h"
#include "minihost/win/LoopDriver.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct TAppCall {
  std::string what;  // "down", "up", "wheel", "command"
  uint32_t key;
  ModifierWord modifiers;
  bool repeat;
  double notches;
};

class TRecordingApplication : public TTessaryApplication {
 public:
  void KeyDown(uint32_t key, ModifierWord m, bool repeat) override {
    calls.push_back({"down", key, m, repeat, 0});
    if (onKeyDown) onKeyDown(key);
  }
  void KeyUp(uint32_t key, ModifierWord m) override { calls.push_back({"up", key, m, false, 0}); }
  void MouseWheel(double notches, ModifierWord m) override {
    calls.push_back({"wheel", 0, m, false, notches});
  }
  bool DoCommand(uint32_t id) override {
    calls.push_back({"command", id, 0, false, 0});
    return id >= 32768 && id < 33100;
  }
  bool UpdateCommand(uint32_t id, FMenuItemState& state) override {
    updates.push_back(id);
    if (!updateItem) return false;
    return updateItem(id, state);
  }
  bool Idle() override { return idle ? idle() : false; }
  bool OnIdle(int32_t count) override {
    idleCounts.push_back(count);
    return FApplication::OnIdle(count);
  }

  bool Has(const char* what, uint32_t key) const {
    for (const TAppCall& c : calls)
      if (c.what == what && c.key == key) return true;
    return false;
  }
  const TAppCall* Find(const char* what, uint32_t key) const {
    for (const TAppCall& c : calls)
      if (c.what == what && c.key == key) return &c;
    return nullptr;
  }

  std::vector<TAppCall> calls;
  std::vector<uint32_t> updates;
  std::vector<int32_t> idleCounts;
  std::function<void(uint32_t)> onKeyDown;
  std::function<bool(uint32_t, FMenuItemState&)> updateItem;
  std::function<bool()> idle;
};

// The main window, recording the key messages that were dispatched to it
// and the commands nobody took.
class TTestMainWindow : public FWindow {
 public:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP ||
        message == WM_SYSKEYUP)
      dispatched.push_back({message, uint32_t(wParam)});
    if (message == WM_MOUSEWHEEL) wheels.push_back({uint32_t(wParam), uint32_t(lParam)});
    // No system menu from Alt+space in these tests: it would wait for the user.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) return 0;
    return FWindow::HandleMessage(message, wParam, lParam);
  }
  bool Dispatched(UINT message, uint32_t key) const {
    for (const auto& d : dispatched)
      if (d.first == message && d.second == key) return true;
    return false;
  }
  std::vector<std::pair<UINT, uint32_t>> dispatched;
  std::vector<std::pair<uint32_t, uint32_t>> wheels;
  std::vector<uint32_t> notTaken;

 protected:
  LRESULT CommandNotTaken(WPARAM wParam, LPARAM lParam) override {
    notTaken.push_back(LOWORD(wParam));
    return 0;
  }
};

// A view that counts the pointer updates after keys and its activations.
class TCountingView : public FMagnifiedView {
 public:
  void AfterMouseMove(VShortPoint p, ModifierWord m) override {
    ++pointerUpdates;
    lastModifiers = m;
  }
  void Activate() override { ++activations; }
  void CancelCapture() override { ++deactivations; }
  int pointerUpdates = 0;
  int activations = 0;
  int deactivations = 0;
  ModifierWord lastModifiers = 0;
};

constexpr int kMainLeft = 120, kMainTop = 120, kMainWidth = 420, kMainHeight = 300;

class LoopFixture : public testing::Test {
 protected:
  void SetUp() override {
    minihost::MovePointer(5, 5);
    ASSERT_TRUE(main.Create());
    app.SetMainWindow(main.Handle());
    SetWindowPos(main.Handle(), HWND_TOP, kMainLeft, kMainTop, kMainWidth, kMainHeight,
                 SWP_SHOWWINDOW);
    SetForegroundWindow(main.Handle());
    SetActiveWindow(main.Handle());
    SetFocus(main.Handle());
    ASSERT_TRUE(viewWindow.Create(main.Handle()));
    UpdateWindow(main.Handle());
  }
  void TearDown() override {
    minihost::MovePointer(5, 5);
    Drain();
  }
  // What the test's input left in the queue is handled before its windows go.
  static void Drain() {
    MSG m;
    for (int i = 0; i < 5; ++i) {
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
      Sleep(10);
    }
  }
  // A screen point over the view.
  POINT OverView() const {
    RECT r;
    GetWindowRect(viewWindow.Handle(), &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Runs the application's loop with the driver's steps; its result.
  int32_t RunDriven(minihost::TLoopDriver& driver) {
    driver.Start();
    int32_t result = app.Run();
    EXPECT_EQ(driver.Failure(), "");
    return result;
  }

  TRecordingApplication app;
  TTestMainWindow main;
  TCountingView view;
  TViewWindow viewWindow{view};
};
