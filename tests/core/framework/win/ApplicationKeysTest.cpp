// The application's commands and keys in a running loop: real key presses
// reach the accelerators of the main window or the application's key
// handling, and their effects land on the active view and the targets.
#include "core/framework/Application.h"
#include "core/framework/ApplicationTargets.h"
#include "core/framework/Document.h"
#include "tests/support/FakeViewWindow.h"
#include "tests/support/win/LoopFixture.h"

#include <string>

namespace {
using namespace minihost;

// An action that changes nothing but counts as a step of its own, so the document has something to
// undo. The test can then recognise Ctrl+Z by the position returning to 0.
class TMarkAction final : public FAction {
 public:
  TMarkAction() { newStep = true; }
  FAction* Apply(FDocument&) override { return this; }
  uint32_t MemorySize() const override { return sizeof *this; }
};

// Joins a real view, which the Page Down key scrolls, with plain parameters the test can read. The
// view is held by reference and has to outlive this object.
class TKeyedWorkView final : public IWorkViewTarget {
 public:
  explicit TKeyedWorkView(FMagnifiedView& view) : fView(view) {}
  FMagnifiedView& View() override { return fView; }
  TParameter& HighlighterOpacity() override { return opacity; }
  TParameter& ChannelMask() override { return mask; }
  TParameter& ViewMode() override { return mode; }
  void CycleViewMode(bool down) override { cycles += down ? "down " : "up "; }

  // None of the starting numbers here is 77, and none in the mode below is 3, so the waits for
  // those values cannot succeed before the keys have worked.
  TParameter opacity{1041, 128, 0, 255};
  TParameter mask{'Chan', 1, 1, 16};
  TParameter mode{'VwMd', 2, 0, 5};
  std::string cycles;

 private:
  FMagnifiedView& fView;
};

class TKeyTargets final : public IApplicationTargets {
 public:
  IWorkViewTarget* WorkView() override { return view; }
  // Calls are appended, each ending in a space, so the log shows their order and number: a Tab
  // handled twice would not match the expected text.
  void ShowPalettes(bool show, bool includeToolbox) override {
    log += std::string(show ? "show" : "hide") + (includeToolbox ? "+toolbox " : " ");
  }
  IWorkViewTarget* view = nullptr;
  std::string log;
};

class ApplicationKeys : public testing::Test {
 protected:
  void SetUp() override {
    MovePointer(5, 5);
    // The targets are global to the application, so the previous ones are kept and put back in
    // TearDown, which GoogleTest runs even after a failed assertion in SetUp.
    fPrevious = InstallApplicationTargets(&targets);
    targets.view = &work;
    ASSERT_TRUE(main.Create());
    app.SetMainWindow(main.Handle());
    SetWindowPos(main.Handle(), HWND_TOP, kMainLeft, kMainTop, kMainWidth, kMainHeight,
                 SWP_SHOWWINDOW);
    // Key presses go to the focused window of the foreground thread, so without these calls they
    // could land in another program.
    SetForegroundWindow(main.Handle());
    SetActiveWindow(main.Handle());
    SetFocus(main.Handle());
    view.SetDocument(&doc);
    ASSERT_TRUE(viewWindow.Create(main.Handle()));
    // The visible part is the owner's to size (the work window's layout).
    RECT client{};
    GetClientRect(viewWindow.Handle(), &client);
    // Starts the visible part at the origin with the window's real size. The Page Down check
    // relies on this, as it compares the new top with nine tenths of the height, not with a
    // difference.
    view.ScrollToRect(VRect{0, 0, client.bottom, client.right}, false);
    UpdateWindow(main.Handle());
  }
  void TearDown() override {
    MovePointer(5, 5);
    // What the input left in the queue is handled before the windows go.
    MSG m;
    // One pass could miss input that is still arriving, so the queue is emptied five times with a
    // short sleep between.
    for (int i = 0; i < 5; ++i) {
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
      Sleep(10);
    }
    InstallApplicationTargets(fPrevious);
  }

  // Members are destroyed in reverse order: the view's window goes before the main window, then
  // the work view before the view it refers to, and the application last.
  TTessaryApplication app;
  TKeyTargets targets;
  TSizedDocument doc{VPoint{4000, 3000}};
  FMagnifiedView view;
  TKeyedWorkView work{view};
  TTestMainWindow main;
  TViewWindow viewWindow{view};

 private:
  IApplicationTargets* fPrevious = nullptr;
};

TEST_F(ApplicationKeys, AcceleratorsAndDirectKeysGiveTheirEffects) {
  doc.DoAction(new TMarkAction);
  const uint8_t tabletBefore = TTessaryApplication::sTabletPressureEnabled;
  // Filled by the Page Down step while the loop runs. The wait also demands a value above 0,
  // because 0 would equal the unscrolled top and pass at once.
  int32_t visibleHeight = 0;
  TLoopDriver driver;
  // The steps are only recorded here and play out inside Run. Waiting for each effect before the
  // next press keeps the keys from overtaking one another. Shift+3 sets 30 % of 255, which is 76.5
  // and rounds to 77. Ctrl+S comes last because it ends the loop.
  driver.Do("Ctrl+E", [] { PressKeys({VK_CONTROL, 'E'}); })
      .WaitFor("the tablet switch flipped",
               [&] { return TTessaryApplication::sTabletPressureEnabled != tabletBefore; })
      .Do("Shift+3", [] { PressKeys({VK_SHIFT, '3'}); })
      .WaitFor("30 % opacity", [&] { return work.opacity.value == 77; })
      .Do("3", [] { PressKeys({'3'}); })
      .WaitFor("mask mode", [&] { return work.mode.value == 3; })
      .Do("Ctrl+Z", [] { PressKeys({VK_CONTROL, 'Z'}); })
      .WaitFor("undone", [&] { return doc.Position() == 0; })
      .Do("Tab", [] { PressKeys({VK_TAB}); })
      .WaitFor("palettes hidden with the toolbox", [&] { return targets.log == "hide+toolbox "; })
      // Held as a user holds it: the loop reads Shift from the key state of
      // the moment it handles the Tab.
      .Do("Shift down", [] { minihost::KeyDown(VK_SHIFT); })
      .Pause(100)
      .Do("Tab", [] { PressKeys({VK_TAB}); })
      .WaitFor("palettes hidden without it",
               [&] { return targets.log == "hide+toolbox hide "; })
      .Do("Shift up", [] { minihost::KeyUp(VK_SHIFT); })
      .Do("Q", [] { PressKeys({'Q'}); })
      .WaitFor("view mode cycled", [&] { return work.cycles == "up "; })
      .Do("Page Down",
          [&] {
            visibleHeight = view.GetVisibleSize().v;
            PressKeys({VK_NEXT});
          })
      .WaitFor("scrolled by nine tenths",
               [&] { return visibleHeight > 0 && view.visible.top == visibleHeight * 9 / 10; })
      .Do("Ctrl+S", [] { PressKeys({VK_CONTROL, 'S'}); });
  driver.Start();
  EXPECT_EQ(app.Run(), 0) << "Save and Apply ends the loop with 0";
  EXPECT_EQ(driver.Failure(), "") << "palettes: " << targets.log << "; cycles: " << work.cycles
                               << "; visible " << visibleHeight << " top " << view.visible.top;
  // The switch is static and would stay flipped for later tests.
  TTessaryApplication::sTabletPressureEnabled = tabletBefore;
}

}  // namespace
