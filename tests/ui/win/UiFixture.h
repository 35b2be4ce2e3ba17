// The stage of the control and bar tests: a run of the run time over a small
// mini host document (so the static settings, the areas and the host's colour
// picker exist), a plain topmost parent window, and the loop driver with
// real pointer input in screen coordinates.
#pragma once

#include "core/framework/Parameter.h"
#include "base/RunTime.h"
#include "core/framework/win/WindowObject.h"
#include "minihost/win/LoopDriver.h"
#include "tests/keepdrop/AreaHost.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

namespace uitest {

constexpr int kParentLeft = 100, kParentTop = 100, kParentWidth = 520, kParentHeight = 200;

class TParentWindow : public TWindowObject {
 public:
  TParentWindow() {
    RegisterWindowClass(L"TessaryUiTestParent", 0, LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)),
                        GetSysColorBrush(COLOR_BTNFACE), nullptr);
    CreateBound(WS_EX_TOPMOST, L"TessaryUiTestParent", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                kParentLeft, kParentTop, kParentWidth, kParentHeight, nullptr, nullptr);
    SetForegroundWindow(Handle());
  }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Notifications of the children are not the tests' business.
    if (message == WM_COMMAND) return 0;
    return DefaultHandling(message, wParam, lParam);
  }
};

class UiFixture : public testing::Test {
 protected:
  void SetUp() override {
    minihost::MovePointer(5, 5);
    TRunTime::Start();
    parent = std::make_unique<TParentWindow>();
    ASSERT_TRUE(parent->Handle());
  }
  void TearDown() override {
    minihost::PressButton(false, false);
    minihost::MovePointer(5, 5);
    parent.reset();
    TRunTime::Stop();
  }
  // A client point of a window on the screen.
  static POINT Screen(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
  }
  // Moves the real pointer to a client point of the window.
  static void MoveTo(HWND window, int x, int y) {
    const POINT p = Screen(window, x, y);
    minihost::MovePointer(p.x, p.y);
  }
  void Run(minihost::TLoopDriver& driver) {
    driver.Start();
    driver.RunPlainLoop(15000);
    EXPECT_EQ(driver.Failure(), "");
  }

  keepdroptest::TAreaHost host{40, 60};
  std::unique_ptr<TParentWindow> parent;
};

// A parameter observer that counts what it is told.
class TCounter : public TParameterUI {
 public:
  explicit TCounter(TParameter* p) : TParameterUI(p) {}
  void ParameterChanged(uint32_t) override { ++count; }
  int count = 0;
};

}  // namespace uitest
