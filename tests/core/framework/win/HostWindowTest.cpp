/*
 * Checks the take-over of a host's main window on real windows of the test's own thread. A fixture
 * builds the window, a scoped take-over hides, disables and subclasses it, and the tests then
 * compare visibility, enabled state, window procedure and keyboard speed with their values before.
 * The window procedures count the messages that get through to them in globals, which are zeroed
 * before the sends they measure. A box watch collects the message boxes that refused messages
 * bring up.
 */
#include "core/framework/win/HostWindow.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/framework/Messages.h"
#include "core/framework/win/MessageBoxOwner.h"
#include "tests/support/Boxes.h"

namespace {

int gHostMessages = 0;

// Stands for the host's own code: a count here means the message got past the subclass. The three
// counted messages are the ones the tests send.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 7 || message == 17 || message == 1547) ++gHostMessages;
  return DefWindowProcA(window, message, wParam, lParam);
}

// A top-level window of this thread under one of the host's class names.
struct THostWindowFixture {
  HWND window = nullptr;
  std::string className;

  // The class name is kept as a member because the destructor needs it again to unregister the
  // class.
  explicit THostWindowFixture(const char* name) : className(name) {
    WNDCLASSA c{};
    c.lpfnWndProc = HostProc;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = className.c_str();
    RegisterClassA(&c);
    window = CreateWindowExA(0, className.c_str(), "Host", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
  }
  ~THostWindowFixture() {
    // The window has to go first, since a class cannot be unregistered while a window of it
    // exists.
    DestroyWindow(window);
    UnregisterClassA(className.c_str(), GetModuleHandleA(nullptr));
  }
};

// This is a system-wide setting and not one of the window's, so the tests set a known value first
// and read it back after the run.
UINT KeyboardSpeed() {
  UINT speed = 0;
  SystemParametersInfoA(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
  return speed;
}

TEST(HostWindow, TheHostIsFoundByItsClassAmongTheThreadsWindows) {
  THostWindowFixture other("SomeOtherFrame");
  for (const char* name : kHostWindowClasses) {
    THostWindowFixture host(name);
    EXPECT_EQ(GetHostWindow(), host.window) << name;
    THostWindowState state;
    TakeOverHostWindow(state);  // forgetting the window again at the end
    RestoreHostWindow(state);
  }
}

TEST(HostWindow, IsHiddenDisabledAndSubclassedDuringARunAndGivenBackAfter) {
  THostWindowFixture host(kHostWindowClasses[0]);
  // 25 differs from the 16 expected during the run, so both the change and the return to the old
  // value can be seen.
  SystemParametersInfoA(SPI_SETKEYBOARDSPEED, 25, nullptr, 0);
  const LONG_PTR ownProc = GetWindowLongPtrA(host.window, GWLP_WNDPROC);
  TBoxWatch boxes;
  {
    THostWindowTakeOver run;
    EXPECT_FALSE(IsWindowVisible(host.window));
    EXPECT_FALSE(IsWindowEnabled(host.window));
    EXPECT_EQ(GetWindowLongPtrA(host.window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&HostWndProc));
    EXPECT_EQ(KeyboardSpeed(), 16u);

    // Showing and hiding the window has already sent it messages, so counting starts here.
    gHostMessages = 0;
    EXPECT_EQ(SendMessageA(host.window, 17, 0, 0), 0);
    EXPECT_EQ(SendMessageA(host.window, 1547, 0, 0), 0);
    EXPECT_EQ(gHostMessages, 0) << "refused messages reach the host";
    std::vector<TShownBox> shown = boxes.Take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, LoadResString(2070, 0));
    EXPECT_EQ(shown[0].kind, 1);
    EXPECT_EQ(shown[1].text, LoadResString(1001, 0));
    // The count goes from 0 to 1, which also proves that the two zeros above were not due to a
    // broken chain.
    SendMessageA(host.window, WM_USER + 7, 0, 0);
    EXPECT_EQ(gHostMessages, 1) << "other messages go on to the host";
  }
  EXPECT_TRUE(IsWindowVisible(host.window));
  EXPECT_TRUE(IsWindowEnabled(host.window));
  EXPECT_EQ(GetWindowLongPtrA(host.window, GWLP_WNDPROC), ownProc);
  EXPECT_EQ(KeyboardSpeed(), 25u);
}

TEST(HostWindow, AnExceptionInsideTheRunStillGivesEverythingBack) {
  THostWindowFixture host(kHostWindowClasses[1]);
  SystemParametersInfoA(SPI_SETKEYBOARDSPEED, 31, nullptr, 0);
  const LONG_PTR ownProc = GetWindowLongPtrA(host.window, GWLP_WNDPROC);
  // Catching the exception here makes the stack unwind through the take-over's destructor before
  // the checks below.
  try {
    THostWindowTakeOver run;
    throw std::runtime_error("inside the run");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(IsWindowVisible(host.window));
  EXPECT_TRUE(IsWindowEnabled(host.window));
  EXPECT_EQ(GetWindowLongPtrA(host.window, GWLP_WNDPROC), ownProc);
  EXPECT_EQ(KeyboardSpeed(), 31u);
}

TEST(HostWindow, WithoutAHostWindowTheActiveWindowIsTaken) {
  // This class name is not the host's, so the lookup has to fall back on the thread's active
  // window.
  THostWindowFixture plain("PlainFrame");
  SetActiveWindow(plain.window);
  HWND active = GetActiveWindow();
  EXPECT_EQ(GetHostWindow(), active);
  THostWindowState state;
  TakeOverHostWindow(state);
  RestoreHostWindow(state);
  EXPECT_TRUE(IsWindowEnabled(plain.window));
}

// The procedure that LaterProc replaced. It must be set before LaterProc handles a message.
WNDPROC gBelowLater = nullptr;
int gLaterMessages = 0;

// Another program's subclass, installed on the host window during the run.
LRESULT CALLBACK LaterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 7) ++gLaterMessages;
  return CallWindowProcA(gBelowLater, window, message, wParam, lParam);
}

TEST(HostWindow, ASubclassInstalledAfterOursStaysAndOursOnlyPassesMessagesOn) {
  THostWindowFixture host(kHostWindowClasses[0]);
  TBoxWatch boxes;
  {
    THostWindowTakeOver run;
    gBelowLater = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(host.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LaterProc)));
    // What the later subclass replaced is the take-over's procedure, giving the chain LaterProc,
    // HostWndProc, HostProc.
    ASSERT_EQ(reinterpret_cast<LONG_PTR>(gBelowLater), reinterpret_cast<LONG_PTR>(&HostWndProc));
  }
  // Putting the saved procedure back here would have cut LaterProc out of the chain, so the end of
  // the run leaves the window's procedure alone.
  EXPECT_EQ(GetWindowLongPtrA(host.window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&LaterProc));
  for (int run = 0; run < 2; ++run) {
    // After the run, and after a second run over the same chain.
    gHostMessages = gLaterMessages = 0;
    SendMessageA(host.window, WM_USER + 7, 0, 0);
    EXPECT_EQ(gLaterMessages, 1) << run;
    EXPECT_EQ(gHostMessages, 1) << run << ": the host's own procedure is still reached";
    SendMessageA(host.window, 1547, 0, 0);
    EXPECT_EQ(gHostMessages, 2) << run << ": outside a run nothing is refused";
    EXPECT_TRUE(boxes.Take().empty()) << run;
    // This second run lasts until the end of the loop body, so the next pass begins with it
    // already over.
    THostWindowTakeOver again;
    gHostMessages = 0;
    SendMessageA(host.window, 1547, 0, 0);
    EXPECT_EQ(gHostMessages, 0) << run << ": refused again during the next run";
    EXPECT_EQ(boxes.Take().size(), 1u) << run;
  }
  // The later subclass goes first: the next run's end takes ours out too.
  SetWindowLongPtrA(host.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gBelowLater));
  { THostWindowTakeOver last; }
  // The class still holds the procedure it was registered with, HostProc, so equality means that
  // no subclass is left on the window.
  EXPECT_EQ(GetWindowLongPtrA(host.window, GWLP_WNDPROC), GetClassLongPtrA(host.window, GCLP_WNDPROC));
}

TEST(HostWindow, AStandInBoxOwnerIsTheHostWindowElseTheActiveWindowNeverAnotherProgramsWindow) {
  {
    THostWindowFixture host(kHostWindowClasses[1]);
    THostWindowTakeOver run;
    EXPECT_EQ(MessageBoxStandInOwner(), host.window);
  }
  THostWindowFixture plain("PlainFrame");
  SetActiveWindow(plain.window);
  EXPECT_EQ(MessageBoxStandInOwner(), GetActiveWindow());
  EXPECT_EQ(GetActiveWindow(), plain.window);
  DestroyWindow(plain.window);
  // Cleared so that the fixture's destructor does not destroy the same handle a second time.
  plain.window = nullptr;
  EXPECT_EQ(MessageBoxStandInOwner(), GetActiveWindow()) << "none when none is active";
}

}  // namespace
