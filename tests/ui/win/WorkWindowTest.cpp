// The interactive run with the real work window, driven in-process through
// the mini host and the loop driver: the host window around the run, the
// low-colour refusal, the View menu by plug-in kind and document, the
// children's layout, the first fit, accelerators as real keys and the Exit
// question.
#include "core/framework/File.h"
#include "core/framework/HostDoc.h"
#include "core/framework/MagnifiedView.h"
#include "core/framework/Messages.h"
#include "core/framework/WorkWindowRules.h"
#include "core/framework/ApplicationTargets.h"
#include "core/framework/Tablet.h"
#include "core/framework/win/PaletteWindow.h"
#include "core/framework/InteractiveRun.h"
#include "module/PlugInEntry.h"
#include "core/framework/win/HostWindow.h"
#include "core/framework/win/Wintab.h"
#include "minihost/MiniHost.h"
#include "minihost/win/HostMainWindow.h"
#include "minihost/win/LoopDriver.h"
#include "minihost/win/RunScriptPlayer.h"
#include "tests/support/Boxes.h"
#include "ui/RunWindows.h"
#include "ui/WorkWindow.h"
#include "ui/WorkWindowParts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>

using minihost::THost;
using minihost::THostMainWindow;
using minihost::TLoopDriver;
using minihost::TRunScriptPlayer;

namespace {

// Returns 0 if the system call fails, because speed is set before it and the call's result is not
// looked at.
UINT KeyboardSpeed() {
  UINT speed = 0;
  SystemParametersInfoA(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
  return speed;
}

// Starting a run blocks the calling thread until the run ends, so a test queues its steps on a
// driver first and the steps then execute from inside the run's own message loop. They store what
// they see in captured locals, and the checks on those follow once the run has returned.
class WorkWindowRun : public testing::Test {
 protected:
  // A preferences file left by an earlier run would carry its settings into this one, and the
  // low-colour test reads the file's absence as proof that the run never got as far as writing it.
  void SetUp() override {
    InstallWorkWindowRun();
    std::filesystem::remove_all(PreferencesPath());
  }
  // Undoes the process-wide state a test may have changed. The run windows go first: the exception
  // test installs a wrapper that lives on its own stack, and that object is already destroyed when
  // this runs. The depth reader may likewise still be a test's lambda.
  void TearDown() override {
    SetRunWindows(nullptr);
    ScreenDepthReader = fSavedDepth;
    PlugInFinished = true;
    StopRunTime();
    std::filesystem::remove_all(PreferencesPath());
  }
  static std::string PreferencesPath() { return GetUserDataFolder() + GetPreferencesFileName(); }

  // Looks the window up afresh at each call, so it is null before the window opens and again after
  // it has gone. Do not keep the handle across a run.
  HWND Work() const { return TRunScriptPlayer::FindWorkWindow(host.Handle()); }
  // The driver's first step waits for the work window.
  TLoopDriver& Driver() {
    // Each call queues another wait, so call this once per test. A test whose run never opens the
    // window must use driver directly, since this wait would not be met.
    driver.WaitFor("the work window opens", [this] { return Work() != nullptr; }, 10000);
    return driver;
  }
  // Posted rather than sent: the step returns at once and the message loop picks the command up
  // later, so a command that ends the run does not do so from inside the driver's step.
  void Post(uint32_t command) { PostMessageW(Work(), WM_COMMAND, command, 0); }

  // Prepare, start with the driver in its loop, and finish after a start
  // that applied; the start's result.
  int16_t RunFilter(THost& h) {
    // The driver starts after prepare, and the start call returns when the interactive run is
    // over. Finish is owed only after a result of 0; a run left through Exit gives 1110 and one
    // broken by an exception gives 1, and both skip it. A step that failed shows up in Failure(),
    // which is checked for either outcome.
    EXPECT_EQ(h.CallFilter(&TessaryFilterEntry, 2), 0);
    driver.Start();
    const int16_t r = h.CallFilter(&TessaryFilterEntry, 3);
    if (r == 0) {
      EXPECT_EQ(h.CallFilter(&TessaryFilterEntry, 5), 0);
    }
    EXPECT_EQ(driver.Failure(), "");
    return r;
  }
  // The selection plug-in does its whole run in a single call with selector 1, so there is no
  // prepare before it and no finish after it.
  int16_t RunSelection(THost& h) {
    driver.Start();
    const int16_t r = h.CallSelection(&TessarySelectionEntry, 1);
    EXPECT_EQ(driver.Failure(), "");
    return r;
  }

  THostMainWindow host;  // the host's own main window, under a host class
  TLoopDriver driver;
  // Records the text and kind of the message boxes a run shows and can supply the answer to the
  // next one. Tests that loop over cases call Take() in each pass, so that a count covers that
  // case alone.
  TBoxWatch boxes;
  // Initialised while the fixture is constructed, before a test body can replace the reader, so it
  // holds the real one.
  TScreenDepthReader fSavedDepth = ScreenDepthReader;
};

TEST_F(WorkWindowRun, TheHostWindowIsHeldDuringTheRunAndGivenBackAfterIt) {
  // 25 differs from the 16 expected during the run, so the change and the later return to 25 can
  // be told apart.
  SystemParametersInfoA(SPI_SETKEYBOARDSPEED, 25, nullptr, 0);
  // Taken before the run and compared with the same A call afterwards; the A and W variants may
  // return different values for one window procedure.
  const LONG_PTR ownProc = GetWindowLongPtrA(host.Handle(), GWLP_WNDPROC);
  // The starting values are the opposite of what is expected, here and for the results below, so a
  // step that never ran fails the test instead of passing it.
  bool visible = true, enabled = true, subclassed = false, looked = false;
  UINT speed = 0;
  LRESULT shutdown = 1, open = 1;
  int32_t reachedShutdown = -1, reachedOpen = -1, reachedOther = -1;
  THost h;
  Driver()
      .Do("look at the host window",
          [&] {
            visible = IsWindowVisible(host.Handle());
            enabled = IsWindowEnabled(host.Handle());
            subclassed = GetWindowLongPtrA(host.Handle(), GWLP_WNDPROC) ==
                         reinterpret_cast<LONG_PTR>(&HostWndProc);
            speed = KeyboardSpeed();
            // Messages that reached the host before this point would spoil the counts. From here a
            // count of 0 means that HostWndProc answered the message itself, and 1 that it passed
            // the message on to the host's own procedure.
            host.ResetCounts();
            shutdown = host.Send(WM_QUERYENDSESSION);
            open = host.Send(1547);
            host.Send(WM_USER + 7);
            reachedShutdown = host.Count(WM_QUERYENDSESSION);
            reachedOpen = host.Count(1547);
            reachedOther = host.Count(WM_USER + 7);
            looked = true;
          })
      .WaitFor("looked", [&] { return looked; })
      .Do("Exit", [&] { Post(32771); });
  EXPECT_EQ(RunFilter(h), 1110);
  EXPECT_FALSE(visible);
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(subclassed);
  EXPECT_EQ(speed, 16u);
  EXPECT_EQ(shutdown, 0) << "the session's end is refused";
  EXPECT_EQ(open, 0);
  EXPECT_EQ(reachedShutdown, 0);
  EXPECT_EQ(reachedOpen, 0);
  EXPECT_EQ(reachedOther, 1) << "other messages reach the host";
  // The boxes come in the order of the sends: 2070 belongs to the refused session end, as in the
  // later test that puts the same question to the work window, and 1001 follows message 1547. The
  // WM_USER message and Exit add none.
  std::vector<TShownBox> shown = boxes.Take();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, LoadResString(2070, 0));
  EXPECT_EQ(shown[1].text, LoadResString(1001, 0));
  EXPECT_TRUE(IsWindowVisible(host.Handle()));
  EXPECT_TRUE(IsWindowEnabled(host.Handle()));
  EXPECT_EQ(GetWindowLongPtrA(host.Handle(), GWLP_WNDPROC), ownProc);
  EXPECT_EQ(KeyboardSpeed(), 25u);
}

// The real windows, with a loop that throws once it has run.
class TThrowingLoop final : public IRunWindows {
 public:
  // Keeps a reference, so the real windows must outlive this wrapper. Apart from the loop, the
  // calls are passed straight through, which gives the run real windows to clean up.
  explicit TThrowingLoop(IRunWindows& real) : fReal(real) {}
  bool DisplayShowsEnoughColours() override { return fReal.DisplayShowsEnoughColours(); }
  bool CreateWorkWindow() override { return fReal.CreateWorkWindow(); }
  void CreatePalettes() override { fReal.CreatePalettes(); }
  void FitAndShowWorkWindow() override { fReal.FitAndShowWorkWindow(); }
  // The real loop runs to its end first, so the driver's steps execute and the posted command is
  // handled. The throw then drops the loop's result.
  int32_t RunMessageLoop() override {
    fReal.RunMessageLoop();
    throw std::runtime_error("the loop broke");
  }
  void FreeDabCaches() override { fReal.FreeDabCaches(); }
  void DestroyPalettes() override { fReal.DestroyPalettes(); }
  void DeleteWorkWindow() override { fReal.DeleteWorkWindow(); }

 private:
  IRunWindows& fReal;
};

TEST_F(WorkWindowRun, AnExceptionInsideTheRunStillGivesTheHostWindowBack) {
  SystemParametersInfoA(SPI_SETKEYBOARDSPEED, 21, nullptr, 0);
  const LONG_PTR ownProc = GetWindowLongPtrA(host.Handle(), GWLP_WNDPROC);
  // Wraps the windows that SetUp installed, so GetRunWindows() has to be called before
  // SetRunWindows() replaces them.
  TThrowingLoop throwing(*GetRunWindows());
  SetRunWindows(&throwing);
  THost h;
  Driver().Do("Save and apply", [&] { Post(32768); });
  // Save and apply gives 0 in the other tests, so the 1 can only stem from the exception. Its text
  // has to reach the user in exactly one box.
  EXPECT_EQ(RunFilter(h), 1);
  std::vector<TShownBox> shown = boxes.Take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "the loop broke");
  EXPECT_EQ(Work(), nullptr) << "the work window is gone";
  EXPECT_TRUE(IsWindowVisible(host.Handle()));
  EXPECT_TRUE(IsWindowEnabled(host.Handle()));
  EXPECT_EQ(GetWindowLongPtrA(host.Handle(), GWLP_WNDPROC), ownProc);
  EXPECT_EQ(KeyboardSpeed(), 21u);
}

TEST_F(WorkWindowRun, ALowColourDisplayIsRefusedBeforeAnyWindowOrFile) {
  // A lambda without captures converts to the plain reader type. It ignores the device context and
  // reports 8 bits per pixel whatever the real display has; TearDown puts the real reader back.
  ScreenDepthReader = [](HDC) { return int32_t(8); };
  bool windowSeen = false;
  // Ticks only run inside the refusal's box: the work window must not be there.
  driver.Do("look for a work window", [&] { windowSeen = Work() != nullptr; });
  THost h;
  EXPECT_EQ(RunFilter(h), 1110);
  EXPECT_FALSE(windowSeen);
  std::vector<TShownBox> shown = boxes.Take();
  // One box of the error kind ends the run with the same 1110 as Exit. The display-change test
  // expects the same text, 2069, when the depth drops while the window is already open.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, LoadResString(2069, 0));
  EXPECT_EQ(shown[0].kind, kMessageError);
  EXPECT_FALSE(std::filesystem::exists(PreferencesPath())) << "the preferences were touched";
}

TEST_F(WorkWindowRun, TheViewMenuFollowsThePlugInTheModeAndTheBackgroundLayer) {
  // One row describes the plug-in and the document, then the menu expected for them. A null
  // firstChannel means that the channel item must be absent, not that its text is empty.
  struct Case {
    const char* what;
    bool filter;
    int32_t mode;
    bool background;
    bool composite;           // item 32906
    const char* secondMode;   // item 32903
    bool quickMaskColour;     // item 32908
    const char* firstChannel; // item 32952, or none
    bool black;               // item 32955
  };
  // The CMYK row has a background layer yet expects no item 32906: the layer alone is not enough,
  // the run must be the filter's too. The same row is the only one with a fourth channel, so it
  // alone expects item 32955.
  const Case cases[] = {
      {"filter, RGB", true, host::plugInModeRGBColor, false, false, "Single &Layer\t2", false,
       "&Red\tCtrl+1", false},
      {"filter, RGB over a background", true, host::plugInModeRGBColor, true, true,
       "Single &Layer\t2", false, "&Red\tCtrl+1", false},
      {"selection, CMYK", false, host::plugInModeCMYKColor, true, false, "&Quick Mask\t2", true,
       "&Cyan\tCtrl+1", true},
      {"filter, Lab 16", true, host::plugInModeLab48, false, false, "Single &Layer\t2", false,
       "&Lightness\tCtrl+1", false},
      {"filter, grey", true, host::plugInModeGrayScale, false, false, "Single &Layer\t2", false,
       nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    THost h;
    h.document.mode = c.mode;
    // Lab48 stores 16 bits in each of its three channels, so the depth must agree with the mode;
    // the other modes listed here use 8.
    h.document.depth = c.mode == host::plugInModeLab48 ? 16 : 8;
    if (c.background) {
      // The index counts from 0, so 1 targets "Layer 1" and leaves the background layer beneath
      // it.
      h.document.layers = {minihost::TLayer{"Background"}, minihost::TLayer{"Layer 1"}};
      h.document.targetLayerIndex = 1;
    }
    // Comes after the document's fields have been set, since the host data is made from them.
    h.Build();
    minihost::TMenuItemView composite, second, quick, channel, black, placeholder, channels;
    // A driver per case, because the steps capture locals of this pass and must not outlive it.
    TLoopDriver run;
    run.WaitFor("the work window opens", [this] { return Work() != nullptr; }, 10000)
        .Do("read the menu",
            [&] {
              // The menu goes away with its window, so the items are copied into views while the
              // run is still on and compared after it.
              HMENU bar = GetMenu(Work());
              composite = minihost::ReadMenuItem(bar, 32906);
              second = minihost::ReadMenuItem(bar, 32903);
              quick = minihost::ReadMenuItem(bar, 32908);
              channel = minihost::ReadMenuItem(bar, 32952);
              black = minihost::ReadMenuItem(bar, 32955);
              placeholder = minihost::ReadMenuItem(bar, 1910);
              channels = minihost::ReadMenuItem(bar, 1900);
            })
        .Do("Exit", [&] { Post(32771); });
    run.Start();
    // The comma operator runs prepare, drops its result and yields that of start. No finish
    // follows, because these runs end through Exit.
    int16_t r = c.filter ? (h.CallFilter(&TessaryFilterEntry, 2), h.CallFilter(&TessaryFilterEntry, 3))
                         : h.CallSelection(&TessarySelectionEntry, 1);
    EXPECT_EQ(r, 1110);
    EXPECT_EQ(run.Failure(), "");
    EXPECT_EQ(composite.found, c.composite);
    // Item 32903 is expected in every row; what differs is its text, "Quick Mask" for the
    // selection plug-in and "Single Layer" for the filter.
    EXPECT_EQ(second.text, c.secondMode);
    EXPECT_EQ(quick.found, c.quickMaskColour);
    EXPECT_EQ(channel.found, c.firstChannel != nullptr);
    if (c.firstChannel) {
      EXPECT_EQ(channel.text, c.firstChannel);
    }
    EXPECT_EQ(black.found, c.black);
    EXPECT_FALSE(placeholder.found) << "the mode placeholder is replaced by its popup";
    EXPECT_FALSE(channels.found) << "the channel placeholder is replaced or removed";
    // Discards whatever this case showed, so that it is not carried into the next one.
    boxes.Take();
  }
}

// Gives a child's place in the parent's client coordinates, the system the layout uses. Mapping
// from a null window converts from screen coordinates, and the 2 treats the RECT as two points.
// Note the order: VRect takes top before left, RECT the reverse. A missing child comes back as
// four times -1, so it is reported as a mismatch rather than taken for an empty rectangle at the
// origin.
VRect ChildRect(HWND parent, int id) {
  RECT r{};
  HWND child = GetDlgItem(parent, id);
  if (!child) return VRect{-1, -1, -1, -1};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return VRect{r.top, r.left, r.bottom, r.right};
}

TEST_F(WorkWindowRun, ChildrenAreLaidOutFromTheLiveMetricsAndTheGripFollowsMaximizing) {
  const int32_t sw = GetSystemMetrics(SM_CXVSCROLL), sh = GetSystemMetrics(SM_CYHSCROLL);
  // Filled inside the steps and checked after the run, so one pass reports on the sizes that
  // follow a bad one as well.
  std::vector<std::string> mismatches;
  LONG maximizedStyle = 0, restoredStyle = 0;
  auto check = [&](int w, int h) {
    // SetWindowPos delivers the size messages before it returns, so the children have been moved
    // by the time they are measured.
    SetWindowPos(Work(), nullptr, 10, 10, w, h, SWP_NOZORDER);
    RECT c{};
    // Read back rather than worked out from w and h: these are outer sizes, and the window may not
    // accept them, as in the 100 x 100 step.
    GetClientRect(Work(), &c);
    const TWorkWindowLayout l = LayoutWorkWindow(c.right, c.bottom, sw, sh, 3);
    const struct {
      int id;
      VRect expected;
    } children[] = {{kViewChildId, l.view},      {kHScrollBarId, l.hScrollBar},
                    {kVScrollBarId, l.vScrollBar}, {kSizeGripId, l.sizeGrip},
                    {kBottomBarId, l.bottomBar},   {kRightBarId, l.rightBar}};
    for (const auto& child : children)
      if (!(ChildRect(Work(), child.id) == child.expected))
        mismatches.push_back(std::to_string(w) + "x" + std::to_string(h) + " child " +
                             std::to_string(child.id));
    // The view's visible part is the view's size (a view that kept an empty
    // one would draw the image off its place after the first press).
    const VShortPoint visible = GetWorkWindow()->View().GetVisibleSize();
    // In a very small window the bars can leave the view less than no room. A layout with bottom
    // 20 and top 30 must give a visible height of 0, not -10.
    if (visible.v != std::max(0, l.view.bottom - l.view.top) ||
        visible.h != std::max(0, l.view.right - l.view.left))
      mismatches.push_back(std::to_string(w) + "x" + std::to_string(h) + " visible size");
  };
  THost h;
  Driver()
      .Do("800 x 600", [&] { check(800, 600); })
      .Do("below the minimum size", [&] { check(100, 100); })
      .Do("1000 x 700", [&] { check(1000, 700); })
      .Do("maximize", [&] { ShowWindow(Work(), SW_MAXIMIZE); })
      .Pause(100)
      .Do("grip when maximized",
          [&] { maximizedStyle = GetWindowLongW(GetDlgItem(Work(), kSizeGripId), GWL_STYLE); })
      .Do("restore", [&] { ShowWindow(Work(), SW_RESTORE); })
      .Pause(100)
      .Do("grip when restored",
          [&] { restoredStyle = GetWindowLongW(GetDlgItem(Work(), kSizeGripId), GWL_STYLE); })
      .Do("Exit", [&] { Post(32771); });
  EXPECT_EQ(RunFilter(h), 1110);
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(mismatches.empty()) << mismatches.front();
  // The grip stays in place when maximized but is disabled and has the plain size box style;
  // restoring must bring back both the grip style and the enabled state.
  EXPECT_TRUE(maximizedStyle & SBS_SIZEBOX);
  EXPECT_TRUE(maximizedStyle & WS_DISABLED);
  EXPECT_TRUE(restoredStyle & SBS_SIZEGRIP);
  EXPECT_FALSE(restoredStyle & WS_DISABLED);
}

TEST_F(WorkWindowRun, TheFirstFitSnapsToAZoomStepAndFitOnScreenUsesTheExactQuotient) {
  THost h;
  h.document.width = 3000;
  h.document.height = 2000;
  // Rows come before columns here: the rectangle is top, left, bottom, right and the size is
  // height, width, so 3000 wide by 2000 high is written 2000, 3000.
  h.geometry.filterRect = {0, 0, 2000, 3000};
  h.geometry.wholeSize = {2000, 3000};
  h.Build();
  double first = 0, exact = 0, fitted = 0;
  Driver()
      .Do("read the first fit",
          [&] {
            TWorkWindow* w = GetWorkWindow();
            // Must be read before FitToImage below, which replaces this zoom.
            first = w->View().zoom;
            RECT outer{}, inner{};
            GetWindowRect(w->Handle(), &outer);
            // Outer size minus view size is what the frame, the menu and the bars take. With a
            // window 700 high around a view 600 high, 100 are lost to the image. The plan needs
            // this to turn the free screen area into room for the view.
            GetWindowRect(w->View().Window().Handle(), &inner);
            // The shown toolbox at the screen's edge is kept free.
            exact = PlanFitToImage(ExcludeEdgePalettes(GetFitArea(*w)), false,
                                   (outer.bottom - outer.top) - (inner.bottom - inner.top),
                                   (outer.right - outer.left) - (inner.right - inner.left),
                                   {2000, 3000})
                        .zoom;
            w->FitToImage(false);  // Fit on Screen
            fitted = w->View().zoom;
          })
      .Do("Exit", [&] { Post(32771); });
  EXPECT_EQ(RunFilter(h), 1110);
  // Also catches a step that never ran, as exact would still be 0.
  ASSERT_GT(exact, 0.0);
  EXPECT_LE(first, exact);
  int step = -1;
  // Comparing doubles with == is right here: a snapped zoom is a copy of a table entry, not a
  // computed value. The checks below then bracket the quotient. If 0.25 and 0.5 were neighbouring
  // steps and exact were 0.3, first would have to be 0.25: not above 0.3, while the next step is.
  // A next step must therefore exist, so the image has to be large enough not to fit at the
  // highest zoom.
  for (int i = 0; i < kZoomStepCount; ++i)
    if (ZoomSteps[i] == first) step = i;
  ASSERT_GE(step, 0) << "the first zoom " << first << " is no zoom step";
  ASSERT_LT(step + 1, kZoomStepCount);
  EXPECT_GT(ZoomSteps[step + 1], exact) << "the step below the quotient, not one further down";
  EXPECT_NEAR(fitted, exact, 1e-9);
}

// Takes a copy and orders it by key, then flags, then command. Two tables with the same rows
// become equal whatever order they were listed in, and a row present twice in just one of them
// still shows.
std::vector<TAcceleratorEntry> SortedEntries(std::vector<TAcceleratorEntry> rows) {
  std::sort(rows.begin(), rows.end(), [](const TAcceleratorEntry& a, const TAcceleratorEntry& b) {
    return std::tie(a.key, a.flags, a.command) < std::tie(b.key, b.flags, b.command);
  });
  return rows;
}

// The generated table's rows with the layout's "~" key, sorted.
std::vector<TAcceleratorEntry> SourceRowsForLayout() {
  // The included file is a list of TESSARY_ACCEL lines, and the macro turns each into a push_back.
  // Virtual key and no-invert are added to the row's modifiers here, so the flags match what the
  // window's table holds.
  std::vector<TAcceleratorEntry> rows;
#define TESSARY_ACCEL(key, modifiers, command) \
  rows.push_back({uint8_t(kAccelVirtKey | kAccelNoInvert | (modifiers)), uint16_t(key), uint16_t(command)});
#include "resources/AcceleratorRows.inc"
#undef TESSARY_ACCEL
  // Rekeying has to come before sorting: the key is the first sort field, and changing it
  // afterwards would leave the rows out of order.
  RekeyTildeAccelerators(rows, GetTildeKey());
  return SortedEntries(rows);
}

TEST_F(WorkWindowRun, AcceleratorsAnswerRealKeysAlsoWithAPaletteActive) {
  struct Case {
    const char* what;
    std::vector<WORD> keys;
    bool paletteActive;
    int16_t result;
  };
  // The result tells which command the keys reached: 0 for a run that applied, 1110 for one that
  // was left. The last row repeats the first with another window active, where the shortcut must
  // still work.
  const std::vector<Case> cases = {
      {"Ctrl+S", {VK_CONTROL, 'S'}, false, 0},
      {"Ctrl+Q", {VK_CONTROL, 'Q'}, false, 1110},
      {"Ctrl+W", {VK_CONTROL, 'W'}, false, 1110},
      {"Ctrl+S over an active palette", {VK_CONTROL, 'S'}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    THost h;
    std::vector<TAcceleratorEntry> table;
    // Declared outside the step that creates it, so the palette stays open while the keys are
    // pressed and the run ends.
    std::unique_ptr<FPaletteWindow> palette;
    TLoopDriver run;
    run.WaitFor("the work window opens", [this] { return Work() != nullptr; }, 10000)
        .Do("read the table",
            [&] {
              HACCEL a = GetWorkWindow()->accelerators;
              // With a null buffer the call returns the number of entries; the second call fills a
              // vector of that size. The table is copied now because it is compared after the run.
              std::vector<ACCEL> raw(static_cast<size_t>(CopyAcceleratorTableW(a, nullptr, 0)));
              CopyAcceleratorTableW(a, raw.data(), int(raw.size()));
              for (const ACCEL& e : raw) table.push_back({uint8_t(e.fVirt), e.key, e.cmd});
            })
        .Do("palette",
            [&] {
              if (!c.paletteActive) return;
              palette = std::make_unique<FPaletteWindow>();
              // A failing ASSERT leaves this lambda only, not the test. The run goes on, and the
              // key step still ends it.
              ASSERT_TRUE(palette->Create(1963));
              SetWindowPos(palette->Handle(), nullptr, 40, 40, 120, 120, SWP_NOZORDER);
              palette->Show();
              SetActiveWindow(palette->Handle());
            })
        .Pause(100)
        .Do("press", [&] {
          // Keys go down in the order listed and up in reverse, so Ctrl is held for as long as the
          // letter is down.
          for (WORD k : c.keys) minihost::KeyDown(k);
          for (auto it = c.keys.rbegin(); it != c.keys.rend(); ++it) minihost::KeyUp(*it);
        });
    run.Start();
    EXPECT_EQ(h.CallFilter(&TessaryFilterEntry, 2), 0);
    const int16_t r = h.CallFilter(&TessaryFilterEntry, 3);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(run.Failure(), "");
    if (r == 0) h.CallFilter(&TessaryFilterEntry, 5);
    palette.reset();
    EXPECT_TRUE(boxes.Take().empty());
    // The "~" rows carry the layout's key.
    EXPECT_EQ(table.size(), 53u);
    // Counting the matches shows that the four commands are really in the table; checking keys
    // alone would pass if a row were missing. No row may keep the placeholder key, whichever
    // command it has.
    int tilde = 0;
    for (const TAcceleratorEntry& e : table) {
      EXPECT_NE(e.key, kAccelTildeKey);
      if (e.command == 32901 || e.command == 32951 || e.command == 33000 || e.command == 230) {
        EXPECT_EQ(e.key, GetTildeKey()) << e.command;
        ++tilde;
      }
    }
    EXPECT_EQ(tilde, 4);
    // Row by row: the window's table is the source's, keyed for the layout.
    EXPECT_TRUE(SortedEntries(table) == SourceRowsForLayout());
  }
}

TEST_F(WorkWindowRun, AltAloneGivesTheWorkViewTheKeyboardFocus) {
  HWND before = nullptr, after = nullptr, view = nullptr;
  THost h;
  Driver()
      .Do("focus on the right bar",
          [&] {
            view = GetWorkWindow()->View().Window().Handle();
            // The focus must be somewhere else first, or the final check would pass without Alt
            // doing anything; before proves that it moved.
            SetFocus(GetDlgItem(Work(), kRightBarId));
            before = GetFocus();
          })
      .Do("Alt alone", [&] {
        // No other key comes between down and up, which is what separates Alt alone from an Alt
        // shortcut. The pause that follows lets the loop handle the messages before the focus is
        // read.
        minihost::KeyDown(VK_MENU);
        minihost::KeyUp(VK_MENU);
      })
      .Pause(200)
      .Do("look at the focus", [&] { after = GetFocus(); })
      .Do("Exit", [&] { Post(32771); });
  EXPECT_EQ(RunFilter(h), 1110);
  ASSERT_NE(view, nullptr);
  EXPECT_NE(before, view) << "the focus did not leave the view";
  EXPECT_EQ(after, view);
  EXPECT_TRUE(boxes.Take().empty());
}

TEST_F(WorkWindowRun, AcceleratorsOfRemovedItemsDoNothing) {
  struct Case {
    const char* what;
    bool filter;
    int32_t mode;
    bool background;
    std::vector<WORD> keys;
    bool viewMode;  // the key sets the view mode, else the channel mask
    int32_t expected;
  };
  // The steps start from view mode 2 and channel mask 1, so an expected 2 or 1 means that the key
  // did nothing. The two rows that change something, 5 over a background layer giving 5 and Ctrl+2
  // in RGB giving 4, show that the keys do arrive when their item exists.
  const std::vector<Case> cases = {
      {"5 without a background layer", true, host::plugInModeRGBColor, false, {'5'}, true, 2},
      {"5 over a background layer", true, host::plugInModeRGBColor, true, {'5'}, true, 5},
      {"5 in the selection plug-in", false, host::plugInModeRGBColor, true, {'5'}, true, 2},
      {"Ctrl+1 in grey", true, host::plugInModeGrayScale, false, {VK_CONTROL, '1'}, false, 1},
      {"Ctrl+4 in RGB", true, host::plugInModeRGBColor, false, {VK_CONTROL, '4'}, false, 1},
      {"Ctrl+2 in RGB", true, host::plugInModeRGBColor, false, {VK_CONTROL, '2'}, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    THost h;
    h.document.mode = c.mode;
    if (c.background) {
      h.document.layers = {minihost::TLayer{"Background"}, minihost::TLayer{"Layer 1"}};
      h.document.targetLayerIndex = 1;
    }
    h.Build();
    int32_t value = -1;
    TLoopDriver run;
    run.WaitFor("the work window opens", [this] { return Work() != nullptr; }, 10000)
        .Do("start from mode 2, all channels",
            [&] {
              // Both values are set before the keys, so the outcome does not depend on how the
              // view was left by an earlier case.
              ActiveWorkView()->ViewMode().SetValue(2);
              ActiveWorkView()->ChannelMask().SetValue(1);
            })
        .Do("press",
            [&] {
              for (WORD k : c.keys) minihost::KeyDown(k);
              for (auto it = c.keys.rbegin(); it != c.keys.rend(); ++it) minihost::KeyUp(*it);
            })
        .Pause(200)
        .Do("read",
            [&] {
              value = c.viewMode ? ActiveWorkView()->ViewMode().value
                                 : ActiveWorkView()->ChannelMask().value;
            })
        .Do("Exit", [&] { Post(32771); });
    run.Start();
    int16_t r = c.filter ? (h.CallFilter(&TessaryFilterEntry, 2), h.CallFilter(&TessaryFilterEntry, 3))
                         : h.CallSelection(&TessarySelectionEntry, 1);
    EXPECT_EQ(r, 1110);
    EXPECT_EQ(run.Failure(), "");
    EXPECT_EQ(value, c.expected);
    boxes.Take();
  }
}

// A tablet library whose contexts post their packets on another message base.
namespace fake_tablet {
// Must differ from the 0x7FF0 the test sends as the default base, or the two messages could not be
// told apart.
constexpr uint32_t kBase = 0x7E00;
int packetReads = 0;
uint32_t lastSerial = 0;
// The counter's address serves as a handle that is not null; it is never used as a pointer.
HANDLE Context() { return reinterpret_cast<HANDLE>(&packetReads); }
// Returns the size of the answer and writes it only when out is given, so a caller may ask for the
// size first. Anything other than the two queries handled here returns 0, for no such information.
UINT WINAPI Info(UINT category, UINT index, LPVOID out) {
  if (category == 1 && index == 4) {
    if (out) *static_cast<UINT*>(out) = 1;
    return sizeof(UINT);
  }
  if (category == kTabletDefaultContext) {
    TTabletContextRecord r{};
    r.messageBase = kBase;
    if (out) std::memcpy(out, &r, sizeof r);
    return sizeof r;
  }
  return 0;
}
HANDLE WINAPI Open(HWND, LPVOID, BOOL) { return Context(); }
BOOL WINAPI Close(HANDLE) { return TRUE; }
// Counts the reads and keeps the serial number, which is how the test sees that a message was
// taken for a packet. The packet itself is all zeros.
BOOL WINAPI Packet(HANDLE, UINT serial, LPVOID out) {
  ++packetReads;
  lastSerial = serial;
  if (out) std::memset(out, 0, sizeof(TTabletPacket));
  return TRUE;
}
// Stands in for both the enable and the overlap entry, which have the same signature.
BOOL WINAPI Flag(HANDLE, BOOL) { return TRUE; }
BOOL WINAPI Get(HANDLE, LPVOID record) {
  TTabletContextRecord r{};
  r.messageBase = kBase;
  std::memcpy(record, &r, sizeof r);
  return TRUE;
}
BOOL WINAPI Set(HANDLE, LPVOID) { return TRUE; }
BOOL WINAPI Queue(HANDLE, int) { return TRUE; }
// Going through void (*)() first avoids the warning some compilers give for a direct cast between
// unlike function types. The caller must cast back to the true signature before calling.
FARPROC Entry(auto* f) { return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f)); }
}  // namespace fake_tablet

TEST_F(WorkWindowRun, TabletPacketsComeOnTheGrantedContextsMessageBase) {
  // The order matters: entry i here is replaced by fakes[i] below, so a new binding needs its
  // place in both lists and in the counts of 9.
  WintabBinding* bindings[] = {&WTInfoAEntry, &WTOpenAEntry, &WTCloseEntry, &WTPacketEntry,
                               &WTEnableEntry, &WTOverlapEntry, &WTGetAEntry, &WTSetAEntry,
                               &WTQueueSizeSetEntry};
  FARPROC saved[9];
  for (int i = 0; i < 9; ++i) saved[i] = bindings[i]->entry;
  using namespace fake_tablet;
  const FARPROC fakes[9] = {Entry(&Info), Entry(&Open), Entry(&Close), Entry(&Packet), Entry(&Flag),
                            Entry(&Flag), Entry(&Get),  Entry(&Set),   Entry(&Queue)};
  // The replacement has to happen before the run starts, since the run asks for its tablet context
  // through these entries.
  for (int i = 0; i < 9; ++i) bindings[i]->entry = fakes[i];
  packetReads = 0;
  int readsOnDefault = -1, readsOnGranted = -1;
  THost h;
  Driver()
      .Do("a message on the default base",
          [&] {
            // SendMessageA returns after the window has handled the message, so the counter can be
            // read on the next line. Serials 7 and 8 differ so that lastSerial shows which message
            // was read.
            SendMessageA(Work(), 0x7FF0, 7, 0);
            readsOnDefault = packetReads;
          })
      .Do("a packet on the granted base",
          [&] {
            SendMessageA(Work(), kBase, 8, 0);
            readsOnGranted = packetReads;
          })
      .Do("Exit", [&] { Post(32771); });
  EXPECT_EQ(RunFilter(h), 1110);
  // The real entries go back before the checks, so the fakes do not stay in place for later tests.
  for (int i = 0; i < 9; ++i) bindings[i]->entry = saved[i];
  EXPECT_EQ(readsOnDefault, 0);
  EXPECT_EQ(readsOnGranted, 1);
  EXPECT_EQ(lastSerial, 8u);
}

TEST_F(WorkWindowRun, ExitOnAChangedDocumentAsksAndEndsAsAnswered) {
  struct Case {
    const char* what;
    int button;
    int16_t result;
  };
  // Yes applies and ends with 0; No ends with 1110. Cancel keeps the run open, so the later Save
  // and apply command is what gives its 0.
  const Case cases[] = {{"Yes applies", IDYES, 0}, {"No leaves", IDNO, 1110},
                        {"Cancel goes on", IDCANCEL, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    THost h;
    TLoopDriver run;
    run.WaitFor("the work window opens", [this] { return Work() != nullptr; }, 10000)
        .Do("change the document", [] { THostDoc::Instance().modified = true; })
        .Do("Ctrl+Q", [&] {
          // The answer has to be in place before the keys are pressed, because the box opens while
          // the run handles them.
          boxes.AnswerNext(c.button);
          minihost::PressKeys({VK_CONTROL, 'Q'});
        })
        .Pause(300)
        // Only a run that goes on is still here to apply.
        .Do("after the question", [&] { Post(32768); });
    run.Start();
    EXPECT_EQ(h.CallFilter(&TessaryFilterEntry, 2), 0);
    const int16_t r = h.CallFilter(&TessaryFilterEntry, 3);
    EXPECT_EQ(r, c.result);
    if (r == 0) h.CallFilter(&TessaryFilterEntry, 5);
    std::vector<TShownBox> shown = boxes.Take();
    // Exactly one question per case: after Cancel, applying the changed document must not ask
    // again.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, LoadResString(25, 0));
    EXPECT_EQ(shown[0].kind, kMessageWarning);
  }
}

}  // namespace

namespace {

TEST_F(WorkWindowRun, TheWorkWindowRefusesTheSessionsEndAndLeavesOnCloseOrALowColourDisplay) {
  // The act itself has to end the run, so the steps contain no Exit command; a run that ignored it
  // would not return.
  struct Case {
    const char* what;
    std::function<void(HWND)> act;
    int32_t box;  // 0 none
  };
  const std::vector<Case> cases = {
      {"the close box runs Exit", [](HWND w) { PostMessageW(w, WM_CLOSE, 0, 0); }, 0},
      {"a display switched to 256 colours runs Exit after its box",
       [](HWND w) {
         // Lowered only once the window is open. Set earlier, it would have the run refused at the
         // start and the display change would never be tried.
         ScreenDepthReader = [](HDC) { return int32_t(8); };
         SendMessageW(w, WM_DISPLAYCHANGE, 8, MAKELPARAM(1280, 1024));
       },
       2069},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before may have left the reader at 8, which would refuse this run before its window
    // opens.
    ScreenDepthReader = fSavedDepth;
    THost h;
    LRESULT endSession = 1;
    TLoopDriver run;
    run.WaitFor("the work window opens", [this] { return Work() != nullptr; }, 10000)
        .Do("may the session end", [&] { endSession = SendMessageW(Work(), WM_QUERYENDSESSION, 0, 0); })
        .Do(c.what, [&] { c.act(Work()); });
    run.Start();
    EXPECT_EQ(h.CallFilter(&TessaryFilterEntry, 2), 0);
    EXPECT_EQ(h.CallFilter(&TessaryFilterEntry, 3), 1110);
    EXPECT_EQ(run.Failure(), "");
    EXPECT_EQ(endSession, FALSE);
    std::vector<TShownBox> shown = boxes.Take();
    // The session-end question shows 2070 in both cases, so the count is one, plus one more where
    // the act has a box of its own.
    ASSERT_EQ(shown.size(), c.box ? 2u : 1u);
    EXPECT_EQ(shown[0].text, LoadResString(2070, 0));
    EXPECT_EQ(shown[0].kind, kMessageInformation);
    if (c.box) {
      EXPECT_EQ(shown[1].text, LoadResString(c.box, 0));
    }
  }
}

TEST_F(WorkWindowRun, TheTitleFollowsTheZoomButNotTheScrollPositionInEveryRun) {
  // The work view remembers the zoom it showed: a second run at the same
  // fitted zoom must still set the title of its new window.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "first run" : "second run");
    THost h;
    h.document.width = 3000;
    h.document.height = 2000;
    // A full path, while the titles expected below carry the file name alone.
    h.document.title = "D:\\Photos\\2024\\Beach at dusk.tif";
    h.geometry.filterRect = {0, 0, 2000, 3000};
    h.geometry.wholeSize = {2000, 3000};
    h.Build();
    std::string opened, zoomedIn, scrolled, zoomedOut;
    int32_t leftBefore = -1, leftAfter = -1;
    auto title = [this] {
      char text[256] = {};
      GetWindowTextA(Work(), text, int(sizeof text));
      return std::string(text);
    };
    TLoopDriver run;
    run.WaitFor("the work window opens", [this] { return Work() != nullptr; }, 10000)
        .Do("read the first title", [&] { opened = title(); })
        .Do("zoom to 100 %",
            [&] {
              GetWorkWindow()->View().ZoomToRect(VRect{0, 0, 2000, 3000}, 1.0);
              zoomedIn = title();
              // A marker in place of the real title: if scrolling set the title again, the marker
              // would be gone.
              SetWindowTextA(Work(), "left alone");
              leftBefore = GetWorkWindow()->View().visible.left;
            })
        .Do("scroll right by a line",
            [&] {
              // SB_LINEDOWN has the same value as SB_LINERIGHT, so in a horizontal scroll message
              // it moves one line to the right. The last parameter names the scroll bar control
              // the message comes from.
              SendMessageW(Work(), WM_HSCROLL, SB_LINEDOWN,
                           reinterpret_cast<LPARAM>(GetDlgItem(Work(), kHScrollBarId)));
              leftAfter = GetWorkWindow()->View().visible.left;
              scrolled = title();
            })
        .Do("zoom to a third",
            [&] {
              // A changed zoom must write the title again, over the marker. A third is shown with
              // one decimal as 33.3%, while 1.0 gives 100% without any.
              GetWorkWindow()->View().ZoomToRect(VRect{0, 0, 2000, 3000}, 1.0 / 3);
              zoomedOut = title();
            })
        .Do("Exit", [&] { Post(32771); });
    run.Start();
    EXPECT_EQ(h.CallFilter(&TessaryFilterEntry, 2), 0);
    EXPECT_EQ(h.CallFilter(&TessaryFilterEntry, 3), 1110);
    EXPECT_EQ(run.Failure(), "");
    // rfind with position 0 tests for a prefix. The first zoom depends on the screen's size, so
    // the percentage is left out of the comparison.
    EXPECT_EQ(opened.rfind("Tessary - Beach at dusk.tif @ ", 0), 0u) << opened;
    EXPECT_EQ(zoomedIn, "Tessary - Beach at dusk.tif @ 100%");
    // Without this check an unchanged marker would prove nothing, as a view that never scrolled
    // would keep it as well.
    EXPECT_GT(leftAfter, leftBefore) << "the view did not scroll";
    EXPECT_EQ(scrolled, "left alone");
    EXPECT_EQ(zoomedOut, "Tessary - Beach at dusk.tif @ 33.3%");
    EXPECT_TRUE(boxes.Take().empty());
  }
}

}  // namespace
