// The icon button over real input: a child of a parent that records each
// command with what the button looked like when it arrived.
#include "base/RunTime.h"
#include "core/framework/win/WindowObject.h"
#include "minihost/win/LoopDriver.h"
#include "tests/keepdrop/AreaHost.h"
#include "ui/IconButton.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <vector>

namespace {

using minihost::TLoopDriver;

// Drives a real icon button with pointer input and checks which commands reach its parent, and
// what state the button is in when they do. The fixture starts the run time, makes a popup parent
// with the button inside it and gives the parent a raw pointer to the button, so that the parent
// can record the button's state with each command. Tests queue their steps on a loop driver; Run
// then plays them in a message loop, and checks placed after Run see the final state. Points are
// given in the parent's client area, and kLeft and kTop turn them into screen points.
constexpr int kControlId = 77;
constexpr int kLeft = 150, kTop = 150;

struct TArrival {
  int id, code;
  HWND control;
  bool pressed, captured;
};

class TRecordingParent final : public TWindowObject {
 public:
  TRecordingParent() {
    RegisterWindowClass(L"TessaryIconButtonTestParent", 0, LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)),
                        GetSysColorBrush(COLOR_BTNFACE), nullptr);
    CreateBound(WS_EX_TOPMOST, L"TessaryIconButtonTestParent", L"", WS_POPUP | WS_VISIBLE, kLeft, kTop, 200,
                100, nullptr, nullptr);
  }
  // Until Make has set the button pointer, a command falls through to the default handling.
  // Pressed and captured are read here, at arrival, because they may have changed by the time the
  // test looks.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && button) {
      arrivals.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam), button->Pressed(),
                          GetCapture() == button->Handle()});
      return 0;
    }
    return DefaultHandling(message, wParam, lParam);
  }
  CIconButton* button = nullptr;
  std::vector<TArrival> arrivals;
};

class IconButtonWin : public testing::Test {
 protected:
  void SetUp() override {
    minihost::MovePointer(5, 5);
    TRunTime::Start();
    Make();
  }
  // Pointer and button state belong to the system, so a press left over from a failed step would
  // reach the next test. The child goes before its parent, and both before the run time stops.
  void TearDown() override {
    minihost::PressButton(false, false);
    minihost::MovePointer(5, 5);
    button.reset();
    parent.reset();
    TRunTime::Stop();
  }
  void Make() {
    parent = std::make_unique<TRecordingParent>();
    button = std::make_unique<CIconButton>();
    // The button covers 20 to 52 both ways, so (36, 36) is its centre, while (120, 60) is off it
    // but still inside the 200 x 100 parent.
    ASSERT_TRUE(button->Create(210, parent->Handle(), kControlId, RECT{20, 20, 52, 52}));
    parent->button = button.get();
    SetForegroundWindow(parent->Handle());
  }
  // Parent client points on the screen.
  static void Move(TLoopDriver& d, int x, int y) {
    // The pause lets the loop dispatch the input before the next step looks at its effect.
    d.Do("move", [x, y] { minihost::MovePointer(kLeft + x, kTop + y); }).Pause(40);
  }
  static void Button(TLoopDriver& d, bool down) {
    d.Do(down ? "press" : "release", [down] { minihost::PressButton(false, down); }).Pause(40);
  }
  void Run(TLoopDriver& d) {
    d.Start();
    d.RunPlainLoop(15000);
    EXPECT_EQ(d.Failure(), "");
  }

  keepdroptest::TAreaHost host{40, 60};  // the run's document
  std::unique_ptr<TRecordingParent> parent;
  std::unique_ptr<CIconButton> button;
};

TEST_F(IconButtonWin, PressMovedOffAndReleasedSendsNothing) {
  TLoopDriver d;
  Move(d, 36, 36);
  d.Do("hot", [&] { EXPECT_TRUE(button->Hot()); });
  Button(d, true);
  d.Do("pressed", [&] {
    EXPECT_TRUE(button->Pressed());
    EXPECT_EQ(GetCapture(), button->Handle());
  });
  Move(d, 120, 60);
  d.Do("off", [&] {
    EXPECT_FALSE(button->Hot());
    EXPECT_TRUE(button->Pressed());
  });
  Button(d, false);
  // A wrongly sent command would be posted, so it gets time to arrive before the list is checked
  // for being empty.
  d.Pause(100);
  Run(d);
  EXPECT_TRUE(parent->arrivals.empty());
  EXPECT_FALSE(button->Pressed());
  EXPECT_NE(GetCapture(), button->Handle());
  EXPECT_EQ(button->rect.right, 32);
  EXPECT_EQ(button->rect.bottom, 32);
}

TEST_F(IconButtonWin, PressOffAndBackSendsOneCommandAfterThePressHasEnded) {
  TLoopDriver d;
  Move(d, 30, 30);
  Button(d, true);
  Move(d, 120, 60);
  Move(d, 40, 40);
  d.Do("back", [&] { EXPECT_TRUE(button->Hot() && button->Pressed()); });
  Button(d, false);
  d.Pause(100);
  Run(d);
  ASSERT_EQ(parent->arrivals.size(), 1u);
  const TArrival& a = parent->arrivals[0];
  EXPECT_EQ(a.id, kControlId);
  EXPECT_EQ(a.code, 0);
  EXPECT_EQ(a.control, button->Handle());
  EXPECT_FALSE(a.pressed) << "posted: the pressed bit is clear by the time it arrives";
  EXPECT_FALSE(a.captured) << "and the capture released";
}

TEST_F(IconButtonWin, HoveringWithTheLeftButtonHeldSinceAPressElsewhereDoesNotLightIt) {
  TLoopDriver d;
  Move(d, 120, 60);
  Button(d, true);
  Move(d, 36, 36);
  Move(d, 37, 37);
  d.Do("held over it", [&] { EXPECT_FALSE(button->Hot()); });
  Button(d, false);
  d.Pause(60);
  d.Do("released elsewhere", [&] { EXPECT_TRUE(parent->arrivals.empty()); });
  Move(d, 38, 38);
  d.Do("hover", [&] { EXPECT_TRUE(button->Hot()); });
  Move(d, 120, 60);
  // The system looks for the leave on a timer of its own.
  d.WaitFor("the leave notice", [&] { return !button->LeaveTracked(); }, 3000);
  d.Do("left", [&] {
    EXPECT_FALSE(button->Hot());
    EXPECT_FALSE(button->LeaveTracked());
  });
  Run(d);
  EXPECT_TRUE(parent->arrivals.empty());
}

// The class is unregistered at the run's stop; the next run makes it again.
TEST_F(IconButtonWin, ASecondRunMakesTheButtonsAgain) {
  // Windows does not unregister a class that still has windows, so both go before the stop.
  button.reset();
  parent.reset();
  TRunTime::Stop();
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), L"TessaryIconButton", &info)) << "gone at the stop";
  TRunTime::Start();
  Make();
  EXPECT_TRUE(IsWindow(button->Handle()));
  TLoopDriver d;
  Move(d, 30, 30);
  Button(d, true);
  Button(d, false);
  d.Pause(100);
  Run(d);
  EXPECT_EQ(parent->arrivals.size(), 1u);
}

}  // namespace
