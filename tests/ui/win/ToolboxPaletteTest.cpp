// The toolbox palette over real input: a run of the run time over a small
// document, with recording tools in front of the tool registry, the palette
// made by the registry, and the loop driver's pointer.
#include "base/RunTime.h"
#include "core/framework/Shell.h"
#include "core/framework/Tool.h"
#include "core/framework/ToolboxState.h"
#include "core/framework/ToolboxTool.h"
#include "core/framework/WindowPlacement.h"
#include "core/framework/win/ToolTips.h"
#include "minihost/win/LoopDriver.h"
#include "tests/keepdrop/AreaHost.h"
#include "tests/support/win/WindowPixels.h"
#include "tools/Toolbox.h"
#include "ui/PaletteRegistry.h"
#include "ui/ToolboxPalette.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using minihost::TLoopDriver;

// A toolbox tool that records its reselections.
class TRecordingTool final : public TToolboxTool {
 public:
  explicit TRecordingTool(int32_t id) : TToolboxTool(id) {}
  // Only notes the flag, true for a double click and false for a single one, and does not call the
  // base, so a recorded reselection has no further effect.
  void Reselect(bool doubleClick) override { reselects.push_back(doubleClick); }
  std::vector<bool> reselects;
};

// Time stands still until a test adds to now, and the double click interval is fixed at 500, so
// the outcome depends neither on the machine's mouse settings nor on the driver's pauses.
class TFakeClock final : public IToolClock {
 public:
  uint32_t TickCount() override { return now; }
  uint32_t DoubleClickTime() override { return 500; }
  uint32_t now = 100000;
};

// Counts its size messages.
class TCountingToolbox final : public TToolboxPalette {
 public:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SIZE) ++sizes;
    return TToolboxPalette::HandleMessage(message, wParam, lParam);
  }
  // Runs from the palette's creation on, so a test sets it to zero before the part it wants to
  // measure.
  int sizes = 0;
};

struct TShellCall {
  std::string path, verb;
};
// At namespace scope because the opener is a plain function; SetUp empties it so that no call
// carries over from the test before.
std::vector<TShellCall> gShellCalls;
// Takes the place of the real opener, so a click on the link is noted and nothing is started.
void RecordShell(const std::string& path, const std::string& verb, void*) { gShellCalls.push_back({path, verb}); }

// The palette's place on the screen, well away from the 5, 5 where SetUp and TearDown park the
// pointer, so no button is under it when a test begins.
constexpr int kLeft = 300, kTop = 120;

// The static helpers that take a driver only queue steps; nothing moves or clicks until Run. A
// check of a state in between must therefore be queued with Do as well, while checks after Run see
// only the final state.
class ToolboxPaletteWin : public testing::Test {
 protected:
  void SetUp() override {
    minihost::MovePointer(5, 5);
    gShellCalls.clear();
    // The opener set before is kept, and TearDown puts it back.
    fShell = SetShellOpener(&RecordShell);
    // The run's static objects: the palette registry with the toolbox's
    // notifier, the toolbox state and the tools built so far.
    TRunTime::Start();
    // Recording tools in front of some of those.
    for (int32_t id : {3220, 3240, 3260, 3280, 3300, 3340}) tools.push_back(std::make_unique<TRecordingTool>(id));
  }
  // Undoes SetUp from the inside out: the button is let go first in case a test stopped in the
  // middle of a press, then the palettes go, then the tools, and the run they were made in stops
  // last.
  void TearDown() override {
    minihost::PressButton(false, false);
    minihost::MovePointer(5, 5);
    DestroyPalettes();
    // The current tool may be one of the recording tools, so it has to be given up before
    // tools.clear() destroys them.
    if (FTool::sCurrent) FTool::PopToTool(nullptr);
    tools.clear();
    TRunTime::Stop();
    SetShellOpener(fShell);
  }

  // Returns null when no palette of type P came out, so callers assert on it first. The caller
  // does not delete the result; DestroyPalettes in TearDown ends it.
  template <class P = TToolboxPalette>
  P* MakeToolbox() {
    // Static inside a template, so there is one table for each P: the counting toolbox gets its
    // own maker, not that of the plain one.
    static const TPaletteRegistry::TRow rows[] = {
        {kToolboxPalette, [] { return MakePalette<P>(kToolboxPalette); },
         [](FPaletteWindow* p) { ToolboxPalette = p; }},
    };
    CreatePalettesFrom(rows, std::size(rows));
    auto* toolbox = dynamic_cast<P*>(ToolboxPalette);
    if (!toolbox) return nullptr;
    // As the preferences engine resets every object of the run.
    toolbox->Reset();
    TToolbox::SetDefaults();  // the magic brush, erase
    // Topmost at a known place, so that real clicks land on the palette and not on some window
    // over it. SWP_NOSIZE makes the two zeros for the size count for nothing.
    SetWindowPos(toolbox->Handle(), HWND_TOPMOST, kLeft, kTop, 0, 0, SWP_NOSIZE);
    // Paints at once instead of when the loop next runs; the palette takes its fixed size while
    // painting, and tests measure it before any loop.
    UpdateWindow(toolbox->Handle());
    return toolbox;
  }
  // The centre of a button on the screen.
  static POINT At(const TToolboxPalette& t, int32_t x, int32_t y) {
    // The point is worked out when a step is queued, not when it runs, so the palette must stay
    // where it is until Run is over.
    POINT p{x, y};
    ClientToScreen(t.Handle(), &p);
    return p;
  }
  static POINT Centre(const TToolboxPalette& t, int32_t id) {
    for (const TToolboxButton& b : ToolboxButtons())
      if (b.id == id) return At(t, (b.rect.left + b.rect.right) / 2, (b.rect.top + b.rect.bottom) / 2);
    // An unknown id gives the corner of the screen, which lies outside the palette at 300, 120, so
    // a click there chooses nothing.
    return POINT{0, 0};
  }
  static void Move(TLoopDriver& d, POINT p) {
    // The point is captured by value because the step runs after this call has returned. The pause
    // gives the loop time to hand the mouse messages to the palette before the next step.
    d.Do("move", [p] { minihost::MovePointer(p.x, p.y); }).Pause(40);
  }
  static void Button(TLoopDriver& d, bool down) {
    d.Do(down ? "press" : "release", [down] { minihost::PressButton(false, down); }).Pause(40);
  }
  // Leaves the pointer on the clicked spot, so the button there can stay lit until a later move.
  static void Click(TLoopDriver& d, POINT p) {
    Move(d, p);
    Button(d, true);
    Button(d, false);
  }
  void Run(TLoopDriver& d) {
    d.Start();
    d.RunPlainLoop(20000);
    EXPECT_EQ(d.Failure(), "");
  }
  TRecordingTool& Tool(int32_t id) {
    for (auto& t : tools)
      if (t->id == id) return *t;
    // A wrong id ends the test here rather than handing back a reference to nothing.
    throw std::logic_error("no such tool");
  }
  // Comparing the whole list with a single id shows both that this button is marked and that no
  // other one is.
  static std::vector<int32_t> Checked(const TToolboxPalette& t) {
    std::vector<int32_t> ids;
    for (const auto& [id, b] : t.Buttons())
      if (b.Checked()) ids.push_back(id);
    return ids;
  }
  // The tip control knows a tip by its owner window and id together. The buffer starts zeroed, so
  // a tip that is not found reads as an empty string.
  static std::string TipText(HWND owner, UINT_PTR id) {
    char text[1024] = {};
    TTTOOLINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = owner;
    info.uId = id;
    info.lpszText = text;
    SendMessageA(ToolTipWindow(), TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&info));
    return text;
  }

  // A member, so the document exists before SetUp starts the run and is still there when TearDown
  // stops it.
  keepdroptest::TAreaHost host{40, 60};  // the run's document
  std::vector<std::unique_ptr<TRecordingTool>> tools;
  TShellOpener fShell = nullptr;
};

TEST_F(ToolboxPaletteWin, ClickingEachRegisteredToolsButtonMakesItCurrentAndMovesTheCheckMark) {
  TToolboxPalette* t = MakeToolbox();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Checked(*t), std::vector<int32_t>{3260}) << "marked before it is first seen";
  RECT c{};
  GetClientRect(t->Handle(), &c);
  EXPECT_EQ(c.right, kToolboxClientWidth);
  EXPECT_EQ(c.bottom, kToolboxClientHeight);
  EXPECT_FALSE(GetWindowLongPtrW(t->Handle(), GWL_STYLE) & WS_THICKFRAME);
  EXPECT_EQ(TipText(t->Handle(), 3300), "Magic Wand (W)");
  EXPECT_EQ(TipText(t->Handle(), kEraseRestoreButton), "Erase, restore or both (X): erasing now");

  // The magic brush comes last because it is already current at the start, where a click on it
  // would be a reselection and not a choice.
  struct Step {
    int32_t button;
    uint32_t current;  // afterwards
  } steps[] = {
      {3300, 3300}, {3220, 3220}, {3340, 3340}, {3240, 3240}, {3280, 3280},
      {3270, 3270},  // the run's own brush
      {3315, 3315},  // the hand
      {3375, 3375},  // the pen
      {3376, 3376},  // the magic pen
      {3260, 3260},
  };
  TLoopDriver d;
  for (const Step& s : steps) {
    Click(d, Centre(*t, s.button));
    Move(d, At(*t, 40, 15));  // off the buttons, so the next click starts afresh
    // The step is copied, since the loop variable is gone by the time the driver runs; the rest
    // may be held by reference because Run returns before this scope ends.
    d.Do("look", [&, s] {
      EXPECT_EQ(ToolboxState.currentTool, s.current) << "after " << s.button;
      EXPECT_EQ(FTool::sCurrent ? uint32_t(FTool::sCurrent->id) : 0u, s.current) << "after " << s.button;
      EXPECT_EQ(Checked(*t), std::vector<int32_t>{int32_t(s.current)}) << "after " << s.button;
      EXPECT_EQ(t->PressedButton(), 0);
      EXPECT_NE(GetCapture(), t->Handle());
    });
  }
  Run(d);
}

TEST_F(ToolboxPaletteWin, ADoubleClickChoosesOnTheFirstReleaseAndReselectsOnTheSecond) {
  TFakeClock clock;
  // The clock is declared before the override, so it is destroyed after it.
  TToolClockOverride use(clock);
  TToolboxPalette* t = MakeToolbox();
  ASSERT_NE(t, nullptr);
  TLoopDriver d;
  // The clicks on 3300 come at 101000, 101200 and 103200. The first chooses the tool, the second
  // is 200 later, within the 500, and reselects with true, and the third is 2000 later and
  // reselects with false.
  d.Do("tick", [&] { clock.now += 1000; });
  Click(d, Centre(*t, 3300));
  d.Do("tick", [&] { clock.now += 200; });
  Click(d, Centre(*t, 3300));
  d.Do("tick", [&] { clock.now += 2000; });
  Click(d, Centre(*t, 3300));
  // The current magic brush takes a single click as a reselection too.
  Click(d, Centre(*t, 3260));
  d.Do("tick", [&] { clock.now += 2000; });
  Click(d, Centre(*t, 3260));
  Run(d);
  EXPECT_EQ(Tool(3300).reselects, (std::vector<bool>{true, false}));
  EXPECT_EQ(Tool(3260).reselects, (std::vector<bool>{false}));
  EXPECT_EQ(ToolboxState.currentTool, 3260u);
}

TEST_F(ToolboxPaletteWin, TheCurrentEyedroppersButtonNeverLightsOrPresses) {
  TToolboxPalette* t = MakeToolbox();
  ASSERT_NE(t, nullptr);
  TLoopDriver d;
  for (int32_t eyedropper : {3220, 3240}) {
    Click(d, Centre(*t, eyedropper));
    // One pixel aside is enough: the light is looked at anew only when the pointer moves, and
    // after the click it still rests on the button.
    Move(d, POINT{Centre(*t, eyedropper).x + 1, Centre(*t, eyedropper).y});
    d.Do("chosen", [&, eyedropper] {
      EXPECT_EQ(ToolboxState.currentTool, uint32_t(eyedropper));
      EXPECT_EQ(t->HotButton(), 0) << "its light goes at the next move once it is current";
    });
    // Leaves the button and comes back, so that the entry onto an eyedropper already current is
    // tried as well, and then a press on it.
    Move(d, At(*t, 40, 15));
    Move(d, Centre(*t, eyedropper));
    Button(d, true);
    d.Do("pressed", [&, eyedropper] {
      EXPECT_EQ(t->HotButton(), 0) << eyedropper;
      EXPECT_EQ(t->PressedButton(), 0) << eyedropper;
      EXPECT_NE(GetCapture(), t->Handle()) << eyedropper;
      EXPECT_TRUE(t->Buttons().at(eyedropper).Checked());
      EXPECT_FALSE(t->Buttons().at(eyedropper).Hot());
    });
    Button(d, false);
  }
  // Another button still lights under the current eyedropper.
  Move(d, Centre(*t, 3300));
  d.Do("hot", [&] { EXPECT_EQ(t->HotButton(), 3300); });
  Run(d);
  // The presses on the current eyedroppers were not taken up at all, so they do not count as
  // reselections either.
  EXPECT_TRUE(Tool(3220).reselects.empty());
  EXPECT_TRUE(Tool(3240).reselects.empty());
}

TEST_F(ToolboxPaletteWin, APressMovedOffChoosesNothingAndMovedBackShowsPressedAndChooses) {
  TToolboxPalette* t = MakeToolbox();
  ASSERT_NE(t, nullptr);
  TLoopDriver d;
  Move(d, Centre(*t, 3300));
  Button(d, true);
  d.Do("pressed", [&] {
    EXPECT_EQ(t->PressedButton(), 3300);
    EXPECT_EQ(GetCapture(), t->Handle());
    EXPECT_TRUE(t->Buttons().at(3300).Hot() && t->Buttons().at(3300).Pressed());
  });
  // The palette holds the capture during the press, so it hears this move and the release over the
  // other button too.
  Move(d, Centre(*t, 3220));
  d.Do("off", [&] {
    EXPECT_EQ(t->HotButton(), 0) << "another button does not light during the press";
    EXPECT_FALSE(t->Buttons().at(3220).Hot());
  });
  Button(d, false);
  d.Do("released elsewhere", [&] {
    EXPECT_EQ(ToolboxState.currentTool, 3260u);
    EXPECT_EQ(t->PressedButton(), 0);
    EXPECT_NE(GetCapture(), t->Handle());
    EXPECT_EQ(t->HotButton(), 3220) << "the pointer's button lights once the press is over";
  });
  // The second half starts a new press, leaves to a spot without a button and returns before the
  // release, which then counts as a click.
  Move(d, Centre(*t, 3300));
  Button(d, true);
  Move(d, At(*t, 40, 15));
  Move(d, Centre(*t, 3300));
  d.Do("back", [&] { EXPECT_TRUE(t->Buttons().at(3300).Hot() && t->Buttons().at(3300).Pressed()); });
  Button(d, false);
  Run(d);
  EXPECT_EQ(ToolboxState.currentTool, 3300u);
}

TEST_F(ToolboxPaletteWin, TheToggleStepsOncePerReleaseAndFollowsEveryChangeOfMode) {
  TToolboxPalette* t = MakeToolbox();
  ASSERT_NE(t, nullptr);
  const POINT toggle = Centre(*t, kEraseRestoreButton);
  struct Look {
    int32_t mode, icon;
  };
  std::vector<Look> seen;
  auto look = [&] {
    // The icon's id also names its tip text, so each look checks that the mode, the picture and
    // the tip changed together.
    const int32_t icon = t->Buttons().at(kEraseRestoreButton).iconId;
    seen.push_back({GetEraseRestoreMode(), icon});
    EXPECT_EQ(TipText(t->Handle(), kEraseRestoreButton), LoadToolTipText(icon)) << icon;
  };
  TLoopDriver d;
  for (int i = 0; i < 3; ++i) {
    Click(d, toggle);
    d.Do("look", look);
  }
  // The key X's call, with and without Shift, and a change of tool.
  d.Do("shift toggle", [&] { TToolbox::ToggleMode(true); }).Do("look", look);
  Click(d, Centre(*t, 3300));
  d.Do("look", look);
  Click(d, toggle);
  d.Do("look", look);
  d.Do("key toggle", [&] { TToolbox::ToggleMode(false); }).Do("look", look);
  Run(d);
  // With the magic brush the clicks step from 0 to 1, to 2 and back to 0, and the Shift call goes
  // backwards from 0 to 2. Once 3300 is chosen the mode reads 1, and the click and the key call
  // only swap 0 and 1, with icons of their own.
  const std::vector<Look> expected = {{1, 144}, {2, 145}, {0, 147}, {2, 145}, {1, 3530}, {0, 3531}, {1, 3530}};
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].mode, expected[i].mode) << "step " << i;
    EXPECT_EQ(seen[i].icon, expected[i].icon) << "step " << i;
  }
  EXPECT_FALSE(t->Buttons().at(kEraseRestoreButton).frame);
  EXPECT_FALSE(t->Buttons().at(kEraseRestoreButton).centre);
}

TEST_F(ToolboxPaletteWin, TheLogoLinkOpensTheSiteAndShowsTheHandOnlyInsideIt) {
  TToolboxPalette* t = MakeToolbox();
  ASSERT_NE(t, nullptr);
  const HCURSOR hand = LoadCursorW(nullptr, MAKEINTRESOURCEW(32649));
  std::vector<bool> hands;
  TLoopDriver d;
  // The points test the edges of the link: x 50 and y 21 are still inside, x 51 and y 22 are
  // already outside.
  for (POINT p : {POINT{3, 3}, POINT{50, 21}, POINT{51, 10}, POINT{20, 22}, POINT{55, 10}, POINT{20, 40}}) {
    Move(d, At(*t, p.x, p.y));
    // A second move of one pixel down makes sure of a fresh mouse message. At y 21 and 22 it stays
    // put, since from 21 the extra pixel would leave the link.
    Move(d, At(*t, p.x, p.y + (p.y == 21 || p.y == 22 ? 0 : 1)));
    d.Do("cursor", [&] { hands.push_back(GetCursor() == hand); });
  }
  Click(d, At(*t, 55, 10));  // on the band, outside the link
  d.Do("outside", [&] { EXPECT_TRUE(gShellCalls.empty()); });
  Click(d, At(*t, 20, 12));
  Run(d);
  EXPECT_EQ(hands, (std::vector<bool>{true, true, false, false, false, false}));
  ASSERT_EQ(gShellCalls.size(), 1u);
  EXPECT_EQ(gShellCalls[0].verb, "open");
  EXPECT_EQ(gShellCalls[0].path, kMakerSiteAddress);
}

TEST_F(ToolboxPaletteWin, ASavedRecordOfAnotherSizeEndsAtTheFixedSizeAfterOnePaint) {
  TCountingToolbox* t = MakeToolbox<TCountingToolbox>();
  ASSERT_NE(t, nullptr);
  TPalettePlacement placement;
  placement.visible = true;
  // The order is top, left, bottom, right: 160, 300, 280 and 500, which makes a client area 200
  // wide and 120 high, unlike the fixed size.
  placement.client = {int16_t(kTop + 40), int16_t(kLeft), int16_t(kTop + 40 + 120), int16_t(kLeft + 200)};
  const auto record = EncodePalettePlacement(placement);
  t->BeginLoad();
  t->ReadRecord(kToolboxPalette, uint32_t(record.size()), record.data(), false);
  t->EndLoad();
  RECT c{};
  GetClientRect(t->Handle(), &c);
  EXPECT_EQ(c.right, 200) << "the record's size, until the palette paints";
  // Drops the size messages of the creation and the load, so that only those caused by painting
  // count.
  t->sizes = 0;
  UpdateWindow(t->Handle());
  GetClientRect(t->Handle(), &c);
  EXPECT_EQ(c.right, kToolboxClientWidth);
  EXPECT_EQ(c.bottom, kToolboxClientHeight);
  EXPECT_GE(t->sizes, 1);
  // Further paints leave the size alone.
  for (int i = 0; i < 3; ++i) {
    // Without an invalid area UpdateWindow sends no paint, and the loop would test nothing.
    InvalidateRect(t->Handle(), nullptr, TRUE);
    UpdateWindow(t->Handle());
  }
  // The first paint had to send at least one size message. A palette that set its size at every
  // paint would reach four or more by now.
  EXPECT_LE(t->sizes, 2);
  // The logo band: white, the logo's field, the grey line.
  const std::vector<uint32_t> px = ClientPixels(t->Handle(), kToolboxClientWidth, kToolboxClientHeight);
  // The pixels lie row by row from the top, so the one at 30, 29 is found after 29 full rows and
  // 30 more.
  auto at = [&](int x, int y) { return px[size_t(y * kToolboxClientWidth + x)]; };
  EXPECT_EQ(at(1, 1), 0xFFFFFFu);
  EXPECT_EQ(at(3 + 3, 4 + 3), 0x1E3C96u);
  EXPECT_EQ(at(30, 29), 0x969696u);
}

}  // namespace
