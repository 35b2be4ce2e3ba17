// The tool tips palette and the web palette as the registry makes them, in a
// run of the run time: the panes that follow tools and tabs, the default
// place, and the movie links into the web palette over real pointer input.
#include "base/RunTime.h"
#include "core/framework/HelpPaneRules.h"
#include "core/framework/WebPageRules.h"
#include "core/framework/WindowPlacement.h"
#include "minihost/win/LoopDriver.h"
#include "tools/Toolbox.h"
#include "ui/HelpPane.h"
#include "ui/PaletteRegistry.h"
#include "ui/ToolTipsPalette.h"
#include "ui/WebBrowserView.h"
#include "ui/WebPalette.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

using minihost::TLoopDriver;

bool HasStyle(HWND w, LONG style) { return w && (GetWindowLongW(w, GWL_STYLE) & style) == style; }

std::unique_ptr<IWebBrowserView> NoBrowser(HWND, const RECT&) { return nullptr; }

// Counts the times it is told to show itself while it is being hidden.
class TWatchedWebPalette final : public TWebPalette {
 public:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SHOWWINDOW && !wParam) ++hiding;
    const LRESULT r = TWebPalette::HandleMessage(message, wParam, lParam);
    if (message == WM_SHOWWINDOW && !wParam) --hiding;
    if (message == WM_WINDOWPOSCHANGING && hiding &&
        (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW))
      ++showsWhileHiding;
    return r;
  }
  int hiding = 0;
  int showsWhileHiding = 0;
};

class ToolTipsPaletteWin : public testing::Test {
 protected:
  void SetUp() override {
    minihost::MovePointer(5, 5);
    TRunTime::Start();
  }
  void TearDown() override {
    minihost::PressButton(false, false);
    minihost::MovePointer(5, 5);
    DestroyPalettes();
    SetWebBrowserMaker(nullptr);
    TRunTime::Stop();
  }
  template <class Web = TWebPalette>
  void MakePalettes() {
    const TPaletteRegistry::TRow rows[] = {
        {kToolTipsPalette, [] { return MakePalette<TTTPalette>(kToolTipsPalette); },
         [](FPaletteWindow* p) { ToolTipsPalette = p; }},
        {kWebPalette, [] { return MakePalette<Web>(kWebPalette); }, [](FPaletteWindow* p) { WebPalette = p; }},
    };
    CreatePalettesFrom(rows, std::size(rows));
    tips = dynamic_cast<TTTPalette*>(FindPalette(kToolTipsPalette));
    web = dynamic_cast<TWebPalette*>(FindPalette(kWebPalette));
    ASSERT_NE(tips, nullptr);
    ASSERT_NE(web, nullptr);
  }
  // The templates of the panes whose windows are marked visible.
  static std::vector<int32_t> VisiblePanes() {
    std::vector<int32_t> shown;
    for (int32_t i = 0; i < kHelpPaneCount; ++i)
      if (HasStyle(HelpPane(i).Handle(), WS_VISIBLE)) shown.push_back(HelpPane(i).Template());
    return shown;
  }
  // A press and release of the left button on the tab, as the control hears it.
  void ClickTab(int32_t index) {
    RECT r{};
    SendMessageW(tips->TabControl(), TCM_GETITEMRECT, WPARAM(index), LPARAM(&r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(tips->TabControl(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(tips->TabControl(), WM_LBUTTONUP, 0, at);
  }
  CPlainBrowserView* Plain() const { return dynamic_cast<CPlainBrowserView*>(web->Browser()); }

  TTTPalette* tips = nullptr;
  TWebPalette* web = nullptr;
};

TEST_F(ToolTipsPaletteWin, PanesFollowToolsAndTabsFromTheAirbrushOverview) {
  // The current tool is the magic brush, yet the airbrush's overview shows
  // until the first tool change.
  TToolbox::SelectTool(3260);
  MakePalettes();
  tips->Reset();
  EXPECT_EQ(VisiblePanes(), std::vector<int32_t>{252});
  struct Step {
    const char* what;
    int32_t tool;  // 0: the other tab clicked
    int32_t tab;
    int32_t pane;
  };
  const Step steps[] = {
      {"the magic wand", 3300, 0, 242},
      {"the shortcuts tab", 0, 1, 243},
      {"the keep eyedropper on the shortcuts tab", 3220, 0, 265},
      {"the drop eyedropper swaps the pair", 3240, 0, 267},
      {"the overview tab", 0, 0, 266},
      {"the drop highlighter", 3350, 0, 258},
      {"the same tool again", 3350, 0, 258},
      {"the airbrush", 3310, 0, 252},
  };
  for (const Step& s : steps) {
    if (s.tool) TToolbox::SelectTool(uint32_t(s.tool));
    else ClickTab(s.tab);
    EXPECT_EQ(VisiblePanes(), std::vector<int32_t>{s.pane}) << s.what;
    EXPECT_EQ(int32_t(SendMessageW(tips->TabControl(), TCM_GETCURSEL, 0, 0)), tips->ShortcutsTab() ? 1 : 0)
        << s.what;
  }
}

TEST_F(ToolTipsPaletteWin, DefaultPlaceIsAtTheTopAgainstTheRightEdgeAndTheSizeFitsEveryPane) {
  MakePalettes();
  tips->Reset();
  EXPECT_TRUE(IsWindowVisible(tips->Handle()));
  EXPECT_TRUE(tips->shown);
  EXPECT_FALSE(tips->hiddenByTab);
  RECT frame{};
  GetWindowRect(tips->Handle(), &frame);
  MONITORINFO monitor{sizeof(MONITORINFO)};
  GetMonitorInfoW(MonitorFromWindow(tips->Handle(), MONITOR_DEFAULTTONEAREST), &monitor);
  // Without a work window the fit area is the screen.
  EXPECT_EQ(frame.right, monitor.rcWork.right);
  EXPECT_EQ(frame.top, std::max<LONG>(2, monitor.rcWork.top));
  // Every pane's controls lie inside, with the margins; the tab control
  // covers the client area and the panes sit under the tab strip.
  int32_t right = 0, bottom = 0;
  for (int32_t i = 0; i < kHelpPaneCount; ++i) {
    const HWND pane = HelpPane(i).Handle();
    ASSERT_NE(pane, nullptr) << i;
    RECT p{};
    GetWindowRect(pane, &p);
    POINT at{p.left, p.top};
    ScreenToClient(tips->Handle(), &at);
    EXPECT_EQ(at.x, 0) << i;
    EXPECT_EQ(at.y, 30) << i;
    for (HWND c = GetWindow(pane, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      RECT r{};
      GetWindowRect(c, &r);
      right = std::max<int32_t>(right, r.right - frame.left);
      bottom = std::max<int32_t>(bottom, r.bottom - frame.top);
    }
  }
  EXPECT_GT(right, 0);
  EXPECT_EQ(frame.right - frame.left, right + 7);
  EXPECT_EQ(frame.bottom - frame.top, bottom + 12);
  RECT tab{};
  GetWindowRect(tips->TabControl(), &tab);
  EXPECT_EQ(tab.right - tab.left, frame.right - frame.left);
  EXPECT_FALSE(HasStyle(tips->Handle(), WS_THICKFRAME));
}

// A real click on the magic wand overview's picture, then on its text: the
// web palette gets the page once and comes to the front each time.
TEST_F(ToolTipsPaletteWin, AMovieLinkLoadsItsPageOnceAndBringsTheWebPaletteToTheFront) {
  MakePalettes();
  tips->Reset();
  TToolbox::SelectTool(3300);
  ASSERT_NE(Plain(), nullptr);
  const std::string page = GetProgramFilesPath(12417);
  ASSERT_FALSE(page.empty());
  EXPECT_NE(page.find("\\Quorvel Software\\Tessary 4.1\\Movies\\Magic_Wand_Tool\\Magic_Wand_Tool.html"),
            std::string::npos)
      << page;
  const CHelpPane* wand = TTPaneForTool(false, 3300);
  ASSERT_NE(wand, nullptr);
  // Above the tips palette in the window order.
  auto inFront = [&] {
    for (HWND w = GetWindow(tips->Handle(), GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
      if (w == web->Handle()) return true;
    return false;
  };
  auto clickOn = [&](int32_t control) {
    RECT r{};
    GetWindowRect(wand->Item(control), &r);
    minihost::ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  TLoopDriver driver;
  driver.Do("the picture", [&] { clickOn(kMovieLinkPicture); })
      .WaitFor("the page", [&] { return Plain()->Navigations() == 1 && IsWindowVisible(web->Handle()); })
      .Do("checked", [&] {
        EXPECT_EQ(Plain()->LastAddress(), page);
        EXPECT_EQ(web->CurrentAddress(), page);
        EXPECT_TRUE(inFront());
        EXPECT_TRUE(web->shown);
        // The tips palette over it again, then the text of the same link.
        SetWindowPos(tips->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        EXPECT_FALSE(inFront());
        clickOn(kMovieLinkText);
      })
      .WaitFor("in front again", inFront)
      .Pause(200)
      .Do("loaded once", [&] { EXPECT_EQ(Plain()->Navigations(), 1); });
  driver.Start();
  driver.RunPlainLoop(15000);
  EXPECT_EQ(driver.Failure(), "");
}

// Hiding by the close box and by Tab replaces the page and never shows the
// palette again; the next Tab brings it back with flags that match.
TEST_F(ToolTipsPaletteWin, HidingTheWebPaletteLoadsTheNoPageAddressAndStaysHidden) {
  MakePalettes<TWatchedWebPalette>();
  ASSERT_NE(Plain(), nullptr);
  auto* watched = dynamic_cast<TWatchedWebPalette*>(web);
  ASSERT_NE(watched, nullptr);
  const std::string page = "C:\\Movies\\a.html";
  web->Navigate(page);
  ASSERT_TRUE(IsWindowVisible(web->Handle()));
  EXPECT_EQ(Plain()->Navigations(), 1);

  SendMessageW(web->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(web->Handle()));
  EXPECT_FALSE(web->shown);
  EXPECT_EQ(Plain()->LastAddress(), kNoPageAddress);
  EXPECT_EQ(Plain()->Navigations(), 2);

  web->Navigate(page);
  EXPECT_EQ(Plain()->LastAddress(), page) << "the same link loads afresh after a hide";
  EXPECT_EQ(Plain()->Navigations(), 3);

  // Tab, Tab.
  ShowPalettes(AnyPaletteHiddenByTab(true), true);
  EXPECT_FALSE(IsWindowVisible(web->Handle()));
  EXPECT_FALSE(web->shown);
  EXPECT_TRUE(web->hiddenByTab);
  EXPECT_EQ(Plain()->LastAddress(), kNoPageAddress);
  ShowPalettes(AnyPaletteHiddenByTab(true), true);
  EXPECT_TRUE(IsWindowVisible(web->Handle()));
  EXPECT_TRUE(web->shown);
  EXPECT_FALSE(web->hiddenByTab);
  EXPECT_EQ(Plain()->Navigations(), 4) << "shown again by Tab, nothing loaded";
  EXPECT_EQ(watched->showsWhileHiding, 0) << "a palette being hidden never shows itself";
}

TEST_F(ToolTipsPaletteWin, WithoutABrowserALinkStillShowsTheWebPalette) {
  SetWebBrowserMaker(&NoBrowser);
  MakePalettes();
  EXPECT_EQ(web->Browser(), nullptr);
  EXPECT_FALSE(IsWindowVisible(web->Handle()));
  web->Navigate("C:\\Movies\\a.html");
  EXPECT_TRUE(IsWindowVisible(web->Handle()));
  EXPECT_TRUE(web->shown);
  EXPECT_EQ(web->CurrentAddress(), "C:\\Movies\\a.html");
  web->ShowPalette(false);
  EXPECT_FALSE(IsWindowVisible(web->Handle()));
  EXPECT_EQ(web->CurrentAddress(), "C:\\Movies\\a.html");
}

// The small record under 1964 as the load offers it: its corner, and shown
// after the load exactly when its visible byte is set; a record of another
// length or key is not the palette's, which then comes back where it was.
TEST_F(ToolTipsPaletteWin, TheSmallRecordPlacesThePaletteAndDecidesItsShowAfterTheLoad) {
  MakePalettes();
  struct Case {
    const char* what;
    uint32_t key, length;
    bool visible;
    bool moved, shownAfter;
  };
  const Case cases[] = {
      {"visible", 1964, 6, true, true, true},
      {"hidden", 1964, 6, false, true, false},
      {"the plain record's length", 1964, 12, false, false, true},
      {"another palette's key", 32956, 6, false, false, true},
  };
  for (const Case& c : cases) {
    tips->Reset();
    RECT before{};
    GetClientRect(tips->Handle(), &before);
    POINT home{0, 0};
    ClientToScreen(tips->Handle(), &home);
    tips->BeginLoad();
    TPaletteCorner corner;
    corner.visible = c.visible;
    corner.topLeft = VShortPoint{150, 200};
    const auto six = EncodePaletteCorner(corner);
    uint8_t payload[12] = {};
    std::copy(six.begin(), six.end(), payload);
    tips->ReadRecord(c.key, c.length, payload, false);
    tips->EndLoad();
    POINT at{0, 0};
    ClientToScreen(tips->Handle(), &at);
    if (c.moved) {
      EXPECT_EQ(at.x, 200) << c.what;
      EXPECT_EQ(at.y, 150) << c.what;
    } else {
      EXPECT_EQ(at.x, home.x) << c.what;
      EXPECT_EQ(at.y, home.y) << c.what;
    }
    EXPECT_EQ(bool(IsWindowVisible(tips->Handle())), c.shownAfter) << c.what;
    EXPECT_EQ(tips->shown, c.shownAfter) << c.what;
    EXPECT_FALSE(tips->hiddenByTab) << c.what;
    RECT after{};
    GetClientRect(tips->Handle(), &after);
    EXPECT_EQ(after.right, before.right) << c.what << ": the size is the palette's own";
  }
}

}  // namespace
