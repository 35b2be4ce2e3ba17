/*
 * Runs a main window's message loop under a scripted user and checks where each message ends up.
 * The ApplicationLoop tests chain named steps on a TLoopDriver, and RunDriven runs the loop until
 * a step calls app.Quit. On the way app records the calls it is offered, and main records what is
 * dispatched to it, so a test can tell a key that was taken from one that went on to the window.
 * Steps run only inside RunDriven, which is why the expectations stand after it. The MainWindow
 * tests build their own application and window and need no loop.
 */
#include "base/Exceptions.h"
#include "core/framework/Messages.h"
#include "tests/support/win/LoopFixture.h"
#include "tests/support/Boxes.h"

#include <stdexcept>

namespace {
using namespace minihost;

using ApplicationLoop = LoopFixture;

// The idle handler returns true for rounds 1, 2 and 3 and false for round 4, so one burst of idle
// work calls it with counts 0, 1, 2, 3 and then stops. The key press has to start a second burst,
// rounds 5 to 8, whose counts begin at 0 again.
TEST_F(ApplicationLoop, IdleRunsWithRisingCountsAndIsReArmedByAKeyButNotByPaint) {
  int rounds = 0;
  // Three steps of idle work, then nothing left.
  app.idle = [&] { return ++rounds % 4 != 0; };
  // Noted after the pause that follows the invalidation, so a burst wrongly started by the paint
  // would already show as more than 4 entries.
  size_t afterPaint = 0;
  TLoopDriver driver;
  driver.WaitFor("idle work ends", [&] { return rounds == 4; })
      .Do("paint", [&] { InvalidateRect(main.Handle(), nullptr, TRUE); })
      .Pause(300)
      .Do("note", [&] { afterPaint = app.idleCounts.size(); })
      .Do("press a key", [&] { PressKeys({'K'}); })
      .WaitFor("idle work again", [&] { return rounds == 8; })
      .Do("quit", [&] { app.Quit(1110); });
  EXPECT_EQ(RunDriven(driver), 1110) << "Quit's code is the loop's result";
  // An assertion rather than an expectation, because the slices below step four entries in from
  // each end and would leave the vector if it were shorter.
  ASSERT_GE(app.idleCounts.size(), 8u);
  EXPECT_EQ(std::vector<int32_t>(app.idleCounts.begin(), app.idleCounts.begin() + 4),
            (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(afterPaint, 4u) << "paint and the driver's timer did not re-arm idle work";
  EXPECT_EQ(std::vector<int32_t>(app.idleCounts.end() - 4, app.idleCounts.end()),
            (std::vector<int32_t>{0, 1, 2, 3}))
      << "the key re-armed it from 0";
}

TEST_F(ApplicationLoop, AltSpaceAwayFromViewsIsDispatchedButItsKeyUpIsTakenAnywhere) {
  // Counts how often the application asks for the work view to take the focus; the pointer to this
  // local has to stay good until RunDriven returns.
  struct TFocus : IWorkViewFocus {
    void FocusWorkView() override { ++asked; }
    int asked = 0;
  } focus;
  app.workViewFocus = &focus;
  TLoopDriver driver;
  // The script waits for Alt's release because it comes last: by then both the space bar's
  // key-down and its key-up have been through the loop, and the checks on them cannot run too
  // early.
  driver.Do("pointer away from the view", [&] { MovePointer(5, 5); })
      .Pause(100)
      .Do("Alt+space", [&] { PressKeys({VK_MENU, VK_SPACE}); })
      .WaitFor("Alt up", [&] { return app.Has("up", VK_MENU); })
      .Do("quit", [&] { app.Quit(0); });
  EXPECT_EQ(RunDriven(driver), 0);
  // The two halves of one key stroke go different ways here. The key-down passes the application
  // by and is dispatched, while the key-up is taken and not dispatched, so each half needs its own
  // pair of checks.
  EXPECT_FALSE(app.Has("down", VK_SPACE)) << "Alt+space away from a view is the system's";
  EXPECT_TRUE(main.Dispatched(WM_SYSKEYDOWN, VK_SPACE));
  EXPECT_TRUE(app.Has("up", VK_SPACE)) << "the space bar's key-up is taken anywhere";
  EXPECT_FALSE(main.Dispatched(WM_SYSKEYUP, VK_SPACE));
  EXPECT_TRUE(app.Has("down", VK_MENU));
  EXPECT_FALSE(main.Dispatched(WM_SYSKEYDOWN, VK_MENU)) << "Alt itself is taken";
  // Alt's release after another key comes as a plain key-up: only its system
  // key down asked here.
  EXPECT_GE(focus.asked, 1) << "Alt asks for the work view's focus";
}

// The counterpart of the test above: with the pointer over a view, Alt+space belongs to the
// application, just as Alt+] does, and neither half of either stroke is dispatched.
TEST_F(ApplicationLoop, AltBracketAndAltSpaceOverAViewReachKeyDownWithAlt) {
  const POINT over = OverView();
  TLoopDriver driver;
  driver.Do("pointer over the view", [&] { MovePointer(over.x, over.y); })
      .Pause(100)
      // Held across steps: the modifiers are the keyboard's state when the
      // loop takes the message.
      .Do("Alt+] down", [&] {
        KeyDown(VK_MENU);
        KeyDown(VK_OEM_6);
      })
      .WaitFor("] down", [&] { return app.Has("down", VK_OEM_6); })
      .Do("] up", [&] { KeyUp(VK_OEM_6); })
      .WaitFor("] up", [&] { return app.Has("up", VK_OEM_6); })
      .Do("space down", [&] {
        // Reset here so that the count below covers only the space bar's key-down and key-up, not
        // the updates caused by the pointer move or by the bracket key.
        view.pointerUpdates = 0;
        KeyDown(VK_SPACE);
      })
      .WaitFor("space down", [&] { return app.Has("down", VK_SPACE); })
      .Do("space and Alt up", [&] {
        // The space bar goes up before Alt, so its release still comes as WM_SYSKEYUP, the message
        // checked below. Both releases are made in one step, so Alt is already up on the keyboard
        // when the loop takes the first of them, and the last pointer update can report no Alt.
        KeyUp(VK_SPACE);
        KeyUp(VK_MENU);
      })
      .WaitFor("space up", [&] { return app.Has("up", VK_SPACE); })
      .Do("quit", [&] { app.Quit(0); });
  EXPECT_EQ(RunDriven(driver), 0);
  for (uint32_t key : {uint32_t(VK_OEM_6), uint32_t(VK_SPACE)}) {
    const TAppCall* down = app.Find("down", key);
    // Stops the test when the key was not recorded, since the lines below read through the
    // pointer.
    ASSERT_NE(down, nullptr) << key;
    EXPECT_EQ(down->modifiers & kAltBit, kAltBit) << key;
    EXPECT_FALSE(down->repeat) << key;
    EXPECT_FALSE(main.Dispatched(WM_SYSKEYDOWN, key)) << key << " was not dispatched";
    EXPECT_FALSE(main.Dispatched(WM_SYSKEYUP, key)) << key;
  }
  // One update is due for the key-down and one for the key-up; a lower bound is used because
  // further pointer updates do no harm.
  EXPECT_GE(view.pointerUpdates, 2) << "after the key down and up, the view hears of the pointer";
  EXPECT_EQ(view.lastModifiers & kAltBit, 0u) << "Alt was up by the last update";
}

TEST_F(ApplicationLoop, CtrlZReachesTheAcceleratorAndNeverKeyDown) {
  TLoopDriver driver;
  // Waits for the command and for Ctrl's release, so the whole stroke has passed through the loop
  // before the checks that Z was neither offered as a key nor dispatched.
  driver.Do("Ctrl+Z", [&] { PressKeys({VK_CONTROL, 'Z'}); })
      .WaitFor("the command", [&] { return app.Has("command", 32792); })
      .WaitFor("Ctrl up", [&] { return app.Has("up", VK_CONTROL); })
      .Do("quit", [&] { app.Quit(0); });
  EXPECT_EQ(RunDriven(driver), 0);
  // Translating an accelerator uses up the key-down: it turns into command 32792, and the Z must
  // not be seen a second time as a plain key.
  EXPECT_FALSE(app.Has("down", 'Z'));
  EXPECT_FALSE(main.Dispatched(WM_KEYDOWN, 'Z'));
  EXPECT_TRUE(app.Has("down", VK_CONTROL)) << "plain keys reach KeyDown";
  EXPECT_TRUE(main.Dispatched(WM_KEYDOWN, VK_CONTROL)) << "and are still dispatched";
}

TEST_F(ApplicationLoop, WheelGivesNotchesWithItsFlagsAndIsStillDispatched) {
  TLoopDriver driver;
  driver
      .Do("wheel",
          [&] {
            // Posted, not sent, because a sent message would go straight to the window procedure
            // and bypass the loop under test.
            PostMessageW(main.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, 120), MAKELPARAM(200, 200));
            // The high word is a signed 16-bit distance: -60 travels as 0xFFC4 and has to be read
            // back with its sign to give -60 / 120 = -0.5 notches.
            PostMessageW(main.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL | MK_LBUTTON, WORD(-60)),
                         MAKELPARAM(200, 200));
          })
      .WaitFor("both", [&] { return main.wheels.size() == 2; })
      .Do("quit", [&] { app.Quit(0); });
  EXPECT_EQ(RunDriven(driver), 0);
  std::vector<std::pair<double, ModifierWord>> wheels;
  // The caps lock bit is masked out because it follows the state of the keyboard the test happens
  // to run on.
  for (const TAppCall& c : app.calls)
    if (c.what == "wheel") wheels.push_back({c.notches, c.modifiers & ~ModifierWord(kCapsLockBit)});
  // The expected modifiers equal the MK_ flags that were posted: MK_SHIFT is 4, and MK_CONTROL |
  // MK_LBUTTON is 8 + 1 = 9. That the window got both messages as well is shown by the wait on
  // main.wheels, which counts two.
  EXPECT_EQ(wheels, (std::vector<std::pair<double, ModifierWord>>{{1.0, 4}, {-0.5, 9}}));
}

TEST_F(ApplicationLoop, HandlerExceptionsAreReportedOnceAndTheLoopGoesOn) {
  TBoxWatch boxes;
  // Three kinds of throw from one handler: a standard exception shows its own text, XCancel shows
  // nothing, and a thrown int, which carries no text, shows string 15002.
  app.onKeyDown = [](uint32_t key) {
    if (key == 'R') throw std::runtime_error("tool broke");
    if (key == 'C') throw XCancel();
    if (key == 'I') throw 42;
  };
  // Each wait for a key-up is a check in itself: the release can only be recorded if the loop
  // survived the throw from the key-down before it.
  TLoopDriver driver;
  driver.Do("R", [&] { PressKeys({'R'}); })
      .WaitFor("R up", [&] { return app.Has("up", 'R'); })
      .Do("C", [&] { PressKeys({'C'}); })
      .WaitFor("C up", [&] { return app.Has("up", 'C'); })
      .Do("I", [&] { PressKeys({'I'}); })
      .WaitFor("I up", [&] { return app.Has("up", 'I'); })
      .Do("quit", [&] { app.Quit(3); });
  EXPECT_EQ(RunDriven(driver), 3);
  const auto shown = boxes.Take();
  // Two boxes for three throws, because the cancel is silent; the assertion also guards the
  // indexing below.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "tool broke");
  EXPECT_EQ(shown[0].kind, 1);
  EXPECT_EQ(shown[1].text, LoadResString(15002, 0));
  EXPECT_TRUE(main.Dispatched(WM_KEYDOWN, 'R')) << "the message still went on";
}

TEST_F(ApplicationLoop, MenuAsksTheApplicationAndShowsTheLayoutsKey) {
  // Returning true says the application knows the item and that the state it filled in applies;
  // false leaves the item as the menu has it, which is what item 32852 relies on.
  app.updateItem = [](uint32_t id, FMenuItemState& s) {
    if (id == 33000) {
      s.check = FMenuItemState::kRadioMark;
      return true;
    }
    if (id == 32792) {
      s.enabled = false;
      s.text = "Undo Nothing\tCtrl+Z";
      return true;
    }
    if (id == 32850) {
      s.check = FMenuItemState::kCheckMark;
      return true;
    }
    return false;
  };
  // Positions 2 and 1 on the bar are View and Edit. The rectangles come in screen coordinates,
  // which is what the clicks need.
  RECT viewItem{}, editItem{};
  GetMenuItemRect(main.Handle(), main.menu, 2, &viewItem);
  GetMenuItemRect(main.Handle(), main.menu, 1, &editItem);
  TMenuItemView original, zoomIn, fit, undo;
  TLoopDriver driver;
  // The script goes down three levels (the bar, View, Highlighters), and the three Escapes after
  // the first reading undo them one by one. Without all of them the click on Edit would meet a
  // menu that is still open.
  driver.Do("open View", [&] { ClickAt((viewItem.left + viewItem.right) / 2, (viewItem.top + viewItem.bottom) / 2); })
      .WaitFor("asked", [&] { return !app.updates.empty(); })
      // The "~" item sits in the View menu's last popup, Highlighters.
      .Do("to Highlighters", [&] { PressKeys({VK_UP}); })
      .Do("open Highlighters", [&] { PressKeys({VK_RIGHT}); })
      .WaitFor("asked for Hide Highlighters", [&] {
        // Opening a popup can ask about several items, so the id is looked for among all the
        // updates and not just at the end.
        for (uint32_t id : app.updates)
          if (id == 33000) return true;
        return false;
      })
      .Do("read", [&] {
        // Read while the popups are still open, after the application has been asked about their
        // items.
        original = ReadMenuItem(main.menu, 33000);
        zoomIn = ReadMenuItem(main.menu, 32850);
        fit = ReadMenuItem(main.menu, 32852);
      })
      .Do("close", [&] { PressKeys({VK_ESCAPE}); })
      .Do("close", [&] { PressKeys({VK_ESCAPE}); })
      .Do("close the bar", [&] { PressKeys({VK_ESCAPE}); })
      .Pause(100)
      .Do("open Edit", [&] { ClickAt((editItem.left + editItem.right) / 2, (editItem.top + editItem.bottom) / 2); })
      .WaitFor("asked for Undo", [&] {
        for (uint32_t id : app.updates)
          if (id == 32792) return true;
        return false;
      })
      .Do("read", [&] { undo = ReadMenuItem(main.menu, 32792); })
      .Do("close", [&] { PressKeys({VK_ESCAPE}); })
      .Do("close the bar", [&] { PressKeys({VK_ESCAPE}); })
      .Pause(100)
      .Do("quit", [&] { app.Quit(0); });
  EXPECT_EQ(RunDriven(driver), 0);
  // The character depends on the keyboard layout, so the expected menu text is built from the
  // current layout instead of being written out.
  const char tilde = KeyCharacter(GetTildeKey(), 0);
  EXPECT_EQ(original.text, std::string("&Hide Highlighters\tShift+") + tilde);
  // A radio mark counts as checked too, so the radio flag is what tells 33000 from 32850, which
  // has a plain check mark.
  EXPECT_TRUE(original.checked);
  EXPECT_TRUE(original.radio);
  EXPECT_TRUE(zoomIn.checked);
  EXPECT_FALSE(zoomIn.radio);
  EXPECT_EQ(fit.text, "&Fit on Screen\tCtrl+0") << "an item the application does not know keeps its state";
  EXPECT_FALSE(undo.enabled);
  EXPECT_EQ(undo.text, "Undo Nothing\tCtrl+Z");
}

TEST_F(ApplicationLoop, HelpCommandIsSwallowedAndUnknownCommandsGoOn) {
  TLoopDriver driver;
  driver
      .Do("commands",
          [&] {
            // The order matters: posted messages are taken first in, first out, so once 40000 has
            // reached the window the help command has been dealt with, and its absence from
            // notTaken means something.
            PostMessageW(main.Handle(), WM_COMMAND, kHelpCommand, 0);
            PostMessageW(main.Handle(), WM_COMMAND, 40000, 0);
          })
      .WaitFor("the unknown one", [&] { return !main.notTaken.empty(); })
      .Do("quit", [&] { app.Quit(0); });
  EXPECT_EQ(RunDriven(driver), 0);
  EXPECT_TRUE(app.Has("command", kHelpCommand)) << "offered to DoCommand first";
  EXPECT_EQ(main.notTaken, (std::vector<uint32_t>{40000}));
}

TEST(MainWindow, DestructionForgetsTheMainWindowAndPostsNoQuit) {
  TRecordingApplication app;
  MSG m;
  // Empties the thread's queue first, so that a WM_QUIT left by an earlier loop is not blamed on
  // the destructor below.
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  {
    // The inner scope destroys the window while the application lives on, which lets the test ask
    // the application afterwards what it still remembers.
    FWindow main;
    ASSERT_TRUE(main.Create());
    EXPECT_NE(main.menu, nullptr);
    EXPECT_NE(main.accelerators, nullptr);
    app.SetMainWindow(main.Handle());
  }
  EXPECT_EQ(app.MainWindow(), nullptr);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "a quit was posted";
}

}  // namespace

namespace {

TEST(MainWindow, PlacesByItsClientAreaAndComesBackOnScreenWhenTheDisplayChanges) {
  TRecordingApplication app;
  FWindow main;
  ASSERT_TRUE(main.Create());
  EXPECT_NE(GetMenu(main.Handle()), nullptr) << "the frame arithmetic includes the menu bar";
  // Rectangles and points list the vertical value first: this is top 100, left 150, 200 high and
  // 300 wide. Moving it to {120, 40} must therefore give bottom 320 and right 340.
  main.SetClientRect(VShortRect{100, 150, 300, 450});
  EXPECT_EQ(main.ClientScreenRect(), (VRect{100, 150, 300, 450}));
  main.MoveClientTo(VShortPoint{120, 40});
  EXPECT_EQ(main.ClientScreenRect(), (VRect{120, 40, 320, 340})) << "moved, same size";
  // Wide enough for the menu bar to stay on one line, as the frame assumes.
  main.SetClientSize(VShortPoint{150, 400});
  EXPECT_EQ(main.ClientScreenRect(), (VRect{120, 40, 270, 440})) << "resized, same place";

  // A display change finds the window beyond the right of every monitor.
  main.MoveClientTo(VShortPoint{120, 9000});
  // Sent directly, so the window has finished handling the change when the call returns.
  SendMessageW(main.Handle(), WM_DISPLAYCHANGE, 32, 0);
  RECT frame;
  GetWindowRect(main.Handle(), &frame);
  const VShortRect work = GetMonitorWorkArea(MonitorFromWindow(main.Handle(), MONITOR_DEFAULTTONEAREST));
  // The window is pulled back only as far as needed: its frame, not its client area, ends flush
  // with the right edge of the nearest monitor's work area.
  EXPECT_EQ(frame.right, work.right);
  EXPECT_EQ(main.ClientScreenRect().bottom - main.ClientScreenRect().top, 150) << "never resized";
  EXPECT_FALSE(IsWindowVisible(main.Handle())) << "a hidden window stays hidden";
}

}  // namespace
