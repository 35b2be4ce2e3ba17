/*
 * Checks that queued steps run from inside whatever message loop the thread is in, nested ones
 * included. Do, WaitFor and Pause line the steps up in order, Start sets them going, and a loop on
 * the same thread has to pump messages for them to run. A wait that times out ends that loop,
 * drops the later steps and leaves its name in Failure, which is empty after a good run.
 */
#include "minihost/win/LoopDriver.h"
#include "minihost/win/MessageBoxCapture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {
using namespace minihost;

TEST(LoopDriver, StepsRunInsideNestedLoopsAndBoxesGetTheChosenAnswer) {
  TMessageBoxCapture boxes;
  std::vector<std::string> order;
  HWND owner = CreateWindowExW(0, L"STATIC", L"driver owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                               200, 120, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  int answer = 0;
  bool leaveLoop = false;
  TLoopDriver driver;
  driver.Do("find the owner", [&] { EXPECT_EQ(FindThreadWindow(L"driver owner", L"Static"), owner); })
      .Do("ask", [&] {
        // Chosen before the call, because MessageBoxA does not return until the box has its
        // answer.
        boxes.AnswerNext(IDNO);
        answer = MessageBoxA(owner, "Apply the changes?", "Question", MB_YESNOCANCEL | MB_ICONEXCLAMATION);
      })
      .Do("enter a modal loop", [&] {
        // A loop of its own, as a dialog or a menu runs one: it ends only when
        // a later step, run from inside it, says so.
        order.push_back("loop entered");
        bool& done = leaveLoop;
        MSG m;
        while (!done && GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
        order.push_back("loop left");
      })
      .Do("leave it from inside", [&] {
        order.push_back("step inside the loop");
        leaveLoop = true;
      })
      .WaitFor("back outside", [&] { return order.size() == 3; });
  // The last wait needs three entries, and "loop left" is added only once the nested loop has
  // returned, so the run cannot end while that step is still on the stack.
  driver.Start();
  driver.RunPlainLoop();
  EXPECT_EQ(driver.Failure(), "");
  EXPECT_EQ(answer, IDNO);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Apply the changes?");
  EXPECT_EQ(boxes.Boxes()[0].kind, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"loop entered", "step inside the loop", "loop left"}));
  DestroyWindow(owner);
}

TEST(LoopDriver, AWaitThatTimesOutEndsTheLoopAndNamesTheStep) {
  TLoopDriver driver;
  bool ranAfter = false;
  driver.WaitFor("never", [] { return false; }, 100).Do("after", [&] { ranAfter = true; });
  driver.Start();
  MSG m{};
  DWORD start = GetTickCount();
  int32_t code = 0;
  // Pumps by hand to see the quit code: GetMessageW returns 0 for WM_QUIT, whose wParam carries
  // it. The 5 seconds are checked between messages.
  while (GetTickCount() - start < 5000) {
    if (GetMessageW(&m, nullptr, 0, 0) == 0) {
      code = int32_t(m.wParam);
      break;
    }
    DispatchMessageW(&m);
  }
  EXPECT_EQ(code, TLoopDriver::kFailedCode);
  EXPECT_TRUE(driver.Finished());
  EXPECT_EQ(driver.Failure(), "step \"never\" timed out after 100 ms");
  EXPECT_FALSE(ranAfter);
}

TEST(LoopDriver, EveryPauseLastsAtLeastItsTime) {
  // Many pauses, so that every phase of the tick counter at a pause's first
  // look comes up: none may end before its time.
  TLoopDriver driver;
  std::vector<DWORD> marks;
  auto mark = [&] { marks.push_back(GetTickCount()); };
  driver.Do("mark", mark);
  for (int i = 0; i < 24; ++i) driver.Pause(40).Do("mark", mark);
  driver.Start();
  driver.RunPlainLoop(20000);
  EXPECT_EQ(driver.Failure(), "");
  ASSERT_EQ(marks.size(), 25u);
  // Unsigned subtraction gives the right span even if the tick count wraps to 0 between two marks.
  for (size_t i = 1; i < marks.size(); ++i) EXPECT_GE(marks[i] - marks[i - 1], 40u) << "pause " << i;
}

}  // namespace
