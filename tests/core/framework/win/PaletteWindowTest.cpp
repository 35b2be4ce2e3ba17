/*
 * Drives a palette window owned by the loop fixture's main window and checks its placement,
 * visibility and share in activation. Placement goes through records, either handed straight to
 * the palette between BeginLoad and EndLoad or written to a preferences file and read back.
 * Visibility rests on two flags, shown and hiddenByTab, which are compared with what the system
 * says of the window. The activation and menu tests run the real message loop with a driver that
 * queues steps, and they count what reaches the main window and the view.
 */
#include "core/framework/WindowPlacement.h"
#include "core/framework/win/PaletteWindow.h"
#include "tests/support/win/LoopFixture.h"
#include "tests/support/Boxes.h"
#include "tests/support/PreferenceFiles.h"

namespace {
using namespace minihost;

// Serves both as the palette's id and as the key of its preference record.
constexpr int32_t kPaletteId = 1963;

class Palettes : public LoopFixture {
 protected:
  // The base fixture goes first because it makes the main window that will own the palette.
  void SetUp() override {
    LoopFixture::SetUp();
    ASSERT_TRUE(palette.Create(kPaletteId));
    // Rectangles here are top, left, bottom, right: this one is 160 wide and 200 high.
    palette.SetClientRect(VShortRect{150, 600, 350, 760});
  }
  void TearDown() override {
    // Hidden first, so the owner is active when the windows go (an active
    // palette destroyed under Wine leaves the keyboard to no window).
    palette.Hide();
    // The palette has to go before the base fixture takes down its owner.
    palette.DestroyBound();
    SetForegroundWindow(main.Handle());
    SetActiveWindow(main.Handle());
    LoopFixture::TearDown();
  }
  // Offers the palette its load: BeginLoad, the records, EndLoad.
  void Load(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& records) {
    // The palette stays hidden while records arrive, and only EndLoad decides whether it is shown,
    // so a placement is not seen jumping about.
    palette.BeginLoad();
    EXPECT_FALSE(IsWindowVisible(palette.Handle())) << "hidden during the load";
    for (const auto& [key, bytes] : records)
      palette.ReadRecord(key, uint32_t(bytes.size()), bytes.data(), false);
    palette.EndLoad();
  }
  // Builds the bytes the palette itself would store, so the tests do not depend on their layout.
  static std::vector<uint8_t> Record(bool visible, VShortRect client) {
    const auto b = EncodePalettePlacement({visible, client});
    return std::vector<uint8_t>(b.begin(), b.end());
  }

  FPreferencePaletteWindow palette;
};

TEST_F(Palettes, IsAnOwnedToolWindowOfTheMainWindow) {
  EXPECT_EQ(GetWindow(palette.Handle(), GW_OWNER), main.Handle());
  EXPECT_TRUE(GetWindowLongW(palette.Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_EQ(palette.id, kPaletteId);
  EXPECT_EQ(palette.ClientScreenRect(), (VRect{150, 600, 350, 760})) << "SetClientRect";
  EXPECT_FALSE(palette.shown);
  EXPECT_FALSE(IsWindowVisible(palette.Handle()));
}

TEST_F(Palettes, PlacementCycleThroughTheLoad) {
  // No record: shown after the load.
  Load({});
  EXPECT_TRUE(IsWindowVisible(palette.Handle()));
  EXPECT_TRUE(palette.shown);
  EXPECT_FALSE(palette.hiddenByTab);

  // A record with visible 0: placed and left hidden. Records of other keys
  // and lengths are not the palette's.
  Load({{kPaletteId + 1, Record(true, {10, 10, 50, 50})},
        {kPaletteId, std::vector<uint8_t>(16, 0)},
        {kPaletteId, Record(false, {200, 300, 300, 420})}});
  EXPECT_FALSE(IsWindowVisible(palette.Handle()));
  EXPECT_FALSE(palette.shown);
  EXPECT_EQ(palette.ClientScreenRect(), (VRect{200, 300, 300, 420}));

  // A rectangle on a monitor that is not there comes back onto the screen, shown.
  Load({{kPaletteId, Record(true, {100, 9000, 300, 9200})}});
  // The record asks for left 9000, far to the right of the screen, and visible, so both the move
  // and the showing are checked.
  EXPECT_TRUE(IsWindowVisible(palette.Handle()));
  RECT frame;
  GetWindowRect(palette.Handle(), &frame);
  const VShortRect work = GetMonitorWorkArea(MonitorFromWindow(palette.Handle(), MONITOR_DEFAULTTONEAREST));
  EXPECT_EQ(frame.right, work.right) << "moved left until its right edge is on the work area's";
  // The stored client height is 300 - 100 = 200, and the frame adds a sizing border at top and
  // bottom and one small caption.
  EXPECT_EQ(frame.bottom - frame.top, 200 + (GetSystemMetrics(SM_CYSIZEFRAME) * 2 +
                                             GetSystemMetrics(SM_CYSMCAPTION)))
      << "moved, never resized";
}

// A palette hidden by Tab is only out of the way for the moment, so it is saved as visible and
// comes back shown with the flag cleared. One that is hidden without the flag stays hidden.
TEST_F(Palettes, PlacementRoundTripsThroughThePreferencesFile) {
  const std::string folder = TestFileFolder("tessary-palettes");
  const std::string signature = "palette test";
  struct Case {
    const char* name;
    bool show, hiddenByTab;
    bool visibleAfter;
  } cases[] = {
      {"shown", true, false, true},
      {"hidden by Tab", false, true, true},
      {"hidden", false, false, false},
  };
  for (const Case& c : cases) {
    palette.SetClientRect(VShortRect{150, 600, 350, 760});
    palette.ShowPalette(c.show);
    palette.hiddenByTab = c.hiddenByTab;
    {
      // The inner block closes the file before it is opened again for reading, since an open file
      // is not shared with a second open.
      FFile file(folder, "prefs", true);
      ASSERT_EQ(SavePreferences(signature, file), 0) << c.name;
    }
    // Another place and the opposite visibility, so the checks below can pass only if the load
    // really changed both.
    palette.SetClientRect(VShortRect{20, 20, 60, 80});
    palette.ShowPalette(!c.visibleAfter);
    {
      FFile file(folder, "prefs");
      ASSERT_EQ(LoadPreferences(file, signature, false), 0) << c.name;
    }
    EXPECT_EQ(palette.ClientScreenRect(), (VRect{150, 600, 350, 760})) << c.name;
    EXPECT_EQ(bool(IsWindowVisible(palette.Handle())), c.visibleAfter) << c.name;
    EXPECT_EQ(palette.shown, c.visibleAfter) << c.name;
    EXPECT_FALSE(palette.hiddenByTab) << c.name;
  }
}

TEST_F(Palettes, CloseBoxHidesAndClearsBothFlags) {
  palette.Show();
  // Both flags are set first, so that clearing either one can be seen.
  palette.hiddenByTab = true;
  // The system's default handling of this message would destroy the window.
  SendMessageW(palette.Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(palette.Handle())) << "never destroyed by its close box";
  EXPECT_FALSE(IsWindowVisible(palette.Handle()));
  EXPECT_FALSE(palette.shown);
  EXPECT_FALSE(palette.hiddenByTab);
}

TEST_F(Palettes, WheelGoesToTheOwnerWithTheFlagsAndNoPoint) {
  palette.Show();
  // The low word carries the Shift flag and the high word one notch backwards: -120 is 0xFF88, so
  // the whole value is 0xFF880004. The point, x 650 and y 200, lies inside the palette.
  SendMessageW(palette.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, WORD(-120)), MAKELPARAM(650, 200));
  ASSERT_EQ(main.wheels.size(), 1u);
  // The first value arrives unchanged, while the point is replaced by 0.
  EXPECT_EQ(main.wheels[0].first, uint32_t(MAKEWPARAM(MK_SHIFT, WORD(-120))));
  EXPECT_EQ(main.wheels[0].second, 0u);
}

// The main window and its palette count as one family: moving between them is no change for the
// views, while leaving or entering the family is. The pauses let the loop deliver each change
// before the next step looks at the counts.
TEST_F(Palettes, ActivatingThePaletteKeepsTheViewsActiveAForeignWindowDoesNot) {
  // A window outside the family.
  HWND foreign = CreateWindowExW(0, L"STATIC", L"foreign", WS_POPUP | WS_VISIBLE, 700, 500, 80, 60,
                                 nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(foreign, nullptr);
  palette.Show();
  TLoopDriver driver;
  driver.Do("main active", [&] { SetActiveWindow(main.Handle()); })
      .Pause(50)
      .Do("palette active", [&] {
        // Zeroed just before the switch, so the activation of the main window in the earlier step
        // is not counted.
        view.activations = view.deactivations = 0;
        SetActiveWindow(palette.Handle());
      })
      .Pause(50)
      .Do("check", [&] {
        EXPECT_EQ(GetActiveWindow(), palette.Handle());
        EXPECT_EQ(view.deactivations, 0) << "the family is still active";
        SetActiveWindow(main.Handle());
      })
      .Pause(50)
      .Do("foreign active", [&] {
        view.deactivations = 0;
        SetActiveWindow(foreign);
      })
      .Pause(50)
      .Do("check", [&] {
        EXPECT_EQ(view.deactivations, 1) << "the views heard of the deactivation";
        // The palette is entered straight from the foreign window, with the main window not in
        // between. The result is checked after the loop.
        view.activations = 0;
        SetActiveWindow(palette.Handle());
      })
      .Pause(50)
      .Do("quit", [&] { app.Quit(0); });
  EXPECT_EQ(RunDriven(driver), 0);
  EXPECT_EQ(view.activations, 1) << "the palette's activation from outside reaches the views";
  DestroyWindow(foreign);
}

TEST_F(Palettes, RightClickOnTheCaptionOpensNoMenu) {
  palette.Show();
  RECT frame;
  GetWindowRect(palette.Handle(), &frame);
  const int x = (frame.left + frame.right) / 2;
  // Half a small caption below the sizing border, which is the middle of the title bar. The x
  // above is halfway across, clear of the close box.
  const int y = frame.top + GetSystemMetrics(SM_CYSIZEFRAME) + GetSystemMetrics(SM_CYSMCAPTION) / 2;
  bool menuOpened = false;
  // Asks the system whether this thread is in a menu loop, which also covers a menu that the
  // system itself opens.
  auto inMenu = [] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetCurrentThreadId(), &info) && (info.flags & GUI_INMENUMODE);
  };
  TLoopDriver driver;
  driver.Do("right click on the caption", [&] { ClickAt(x, y, true); })
      .Pause(200)
      .Do("look", [&] {
        menuOpened = inMenu();
        // Without Esc the menu's own loop would keep running and the test would hang instead of
        // failing.
        if (menuOpened) PressKeys({VK_ESCAPE});  // the driver runs inside the menu's loop too
      })
      .Pause(50)
      .Do("quit", [&] { app.Quit(0); });
  EXPECT_EQ(RunDriven(driver), 0);
  EXPECT_FALSE(menuOpened);
}

}  // namespace
