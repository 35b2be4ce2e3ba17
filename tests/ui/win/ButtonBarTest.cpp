/*
 * Creates the bottom and right button bars as real child windows and checks their make-up, layout,
 * painting and response to input. The bars share state with TParameter objects: a click writes the
 * parameter, and a change to the parameter moves the check marks, so the tests drive one side and
 * read the other. Mouse tests queue steps on a loop driver and then run it, while others set
 * values or call the click handler directly. The remaining test covers the icon and string
 * resources by number.
 */
#include "core/framework/ButtonBarRules.h"
#include "core/framework/Messages.h"
#include "core/framework/SettingsParameters.h"
#include "core/framework/win/VisualStyles.h"
#include "tests/ui/win/UiFixture.h"
#include "ui/ButtonBar.h"

#include <vector>

namespace {
using namespace uitest;
using minihost::PressButton;

// Members are destroyed in reverse order, so the bottom bar goes before the view mode and opacity
// parameters it was created with. Keep it declared after them.
class ButtonBars : public UiFixture {
 protected:
  // A bottom bar laid out 300 x 19 at the parent's top-left.
  void MakeBottomBar(bool filter, bool background, int32_t maximum) {
    // The view mode starts at 2, which is why button 205 (with a filter) or 204 (without) is
    // checked at first. Calling this again would destroy the parameter an existing bar was created
    // with.
    viewMode = std::make_unique<TParameter>('VwMd', 2, 0, maximum);
    // A fatal assertion in a helper leaves only the helper; the calling test carries on.
    ASSERT_TRUE(bottom.Create(parent->Handle(), *viewMode, opacity, filter, background));
    MoveWindow(bottom.Handle(), 0, 0, 300, 19, TRUE);
    UpdateWindow(bottom.Handle());
  }
  // Gives screen coordinates, as the simulated pointer needs. The rectangle is read at the time of
  // the call, so lay the bar out first; a key without a button makes at() throw.
  POINT CentreOf(CBtnBar& bar, int32_t key) {
    const RECT r = bar.Buttons().at(key).rect;
    return Screen(bar.Handle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  std::vector<int32_t> Keys(const CBtnBar& bar) {
    std::vector<int32_t> keys;
    for (const auto& [key, button] : bar.Buttons()) keys.push_back(key);
    return keys;
  }

  TParameter opacity{1041, 128, 0, 255};
  std::unique_ptr<TParameter> viewMode;
  CBottomBar bottom;
};

TEST_F(ButtonBars, BottomBarCompositionByPlugInAndBackgroundLayer) {
  struct Case {
    bool filter, background;
    int32_t maximum;
    std::vector<int32_t> order;
    int32_t checked;
  } cases[] = {
      {true, false, 4, {209, 208, 205, 206, 207}, 205},
      {true, true, 5, {209, 208, 205, 206, 207, 186}, 205},
      {false, true, 4, {209, 208, 204, 206, 207}, 204},
  };
  // One button's share of the width before any resizing. With a 17-pixel scroll bar the cell is
  // 16, so six buttons give a client width of 6 * 16 + 1 = 97.
  const int32_t cell = GetSystemMetrics(SM_CXVSCROLL) - 1;
  for (const Case& c : cases) {
    TParameter mode('VwMd', 2, 0, c.maximum);
    CBottomBar bar;
    ASSERT_TRUE(bar.Create(parent->Handle(), mode, opacity, c.filter, c.background));
    EXPECT_EQ(bar.Order(), c.order) << c.filter << c.background;
    EXPECT_EQ(bar.CheckedButton(), c.checked);
    RECT r;
    GetClientRect(bar.Handle(), &r);
    EXPECT_EQ(r.right, int32_t(c.order.size()) * cell + 1) << "first width";
    EXPECT_EQ(GetDlgCtrlID(bar.Handle()), 127);
    EXPECT_EQ(GetDlgCtrlID(bar.Slider().Handle()), 130);
  }
}

TEST_F(ButtonBars, BottomBarLaysOutSquaresFromTheRightBesideTheSlider) {
  MakeBottomBar(true, true, 5);
  // The button side is the bar's height of 19 less the one pixel left free at the top.
  const int32_t s = 18;
  int32_t x = 300;
  // Walks the composition order backwards, since the last button sits at the right edge: 186 spans
  // 282 to 300, 207 spans 264 to 282, and after six buttons x is 192.
  for (int32_t id : {186, 207, 206, 205, 208, 209}) {
    const RECT r = bottom.Buttons().at(id).rect;
    EXPECT_EQ(r.left, x - s) << id;
    EXPECT_EQ(r.right, x) << id;
    EXPECT_EQ(r.top, 1) << id;
    EXPECT_EQ(r.bottom, s + 1) << id;
    x -= s;
  }
  RECT slider;
  GetWindowRect(bottom.Slider().Handle(), &slider);
  // GetWindowRect answers in screen coordinates. A RECT is laid out as two POINTs, so a count of 2
  // converts both corners to the bar's client area.
  MapWindowPoints(nullptr, bottom.Handle(), reinterpret_cast<POINT*>(&slider), 2);
  EXPECT_EQ(slider.left, 0);
  EXPECT_EQ(slider.top, 1);
  // Half a scroll bar's width stays free between slider and buttons: with 17 pixels, 192 - 8 =
  // 184.
  EXPECT_EQ(slider.right, x - GetSystemMetrics(SM_CXVSCROLL) / 2);
  EXPECT_EQ(slider.bottom - slider.top, s);
}

TEST_F(ButtonBars, ClickPressMoveOffReleaseAndDoubleClick) {
  MakeBottomBar(true, false, 4);
  // Must follow MakeBottomBar, which replaces the parameter being watched.
  TCounter modeWatch(viewMode.get());
  minihost::TLoopDriver driver;
  const POINT mask = CentreOf(bottom, 206), cleanup = CentreOf(bottom, 207),
              solid = CentreOf(bottom, 208);
  const POINT away = Screen(parent->Handle(), 20, 150);
  // Steps that should cause a change wait for its result; steps that should change nothing are
  // followed by a fixed pause, because there is no state to wait for. The lambdas capture locals
  // by reference, so these must live until Run returns.
  driver.Do("click mask", [&] { minihost::ClickAt(mask.x, mask.y); })
      .WaitFor("mask view", [&] { return viewMode->value == 3; })
      .Do("click the checked mask button", [&] { minihost::ClickAt(mask.x, mask.y); })
      .Pause(150)
      .Do("to cleanup", [&] { minihost::MovePointer(cleanup.x, cleanup.y); })
      .WaitFor("cleanup hot", [&] { return CBtnBar::sHotId == 207; })
      .Do("press cleanup", [] { PressButton(false, true); })
      .WaitFor("cleanup pressed", [&] { return CBtnBar::sPressedId == 207 && bottom.HoldsCapture(); })
      .Do("move off", [&] { minihost::MovePointer(away.x, away.y); })
      .WaitFor("not hot", [&] { return CBtnBar::sHotId == -1; })
      .Do("release off the button", [] { PressButton(false, false); })
      .WaitFor("released", [&] { return CBtnBar::sPressedId == -1; })
      .Pause(100)
      .Do("double-click solid", [&] {
        // Both clicks come in one step with no wait between them, so that they count as a double
        // click. The first switches the mode from 3 to 1.
        minihost::ClickAt(solid.x, solid.y);
        minihost::ClickAt(solid.x, solid.y);
      })
      .WaitFor("picker asked", [&] { return !host.host.pickerPrompts.empty(); })
      .Do("leave", [&] { minihost::MovePointer(away.x, away.y); })
      .WaitFor("nothing hot", [&] { return CBtnBar::sHotId == -1; });
  Run(driver);
  EXPECT_EQ(modeWatch.count, 2) << "mask, then solid; the checked button and the release off "
                                   "the pressed one changed nothing";
  EXPECT_EQ(viewMode->value, 1);
  EXPECT_EQ(bottom.CheckedButton(), 208);
  EXPECT_TRUE(bottom.Buttons().at(208).Checked());
  EXPECT_FALSE(bottom.Buttons().at(206).Checked());
  // Fatal, because the next check indexes the first prompt.
  ASSERT_EQ(host.host.pickerPrompts.size(), 1u) << "one picker for the double click";
  EXPECT_EQ(host.host.pickerPrompts[0], LoadResString(32, 0));
  EXPECT_FALSE(bottom.HoldsCapture());
}

TEST_F(ButtonBars, ParameterChangesMoveTheCheckMark) {
  MakeBottomBar(false, true, 5);
  viewMode->SetValue(5);
  EXPECT_EQ(bottom.CheckedButton(), 186);
  viewMode->SetValue(0);
  EXPECT_EQ(bottom.CheckedButton(), 209);
  int checked = 0;
  // Adding up the flags shows that the earlier check marks were cleared as well as the new one
  // set.
  for (const auto& [id, b] : bottom.Buttons()) checked += b.Checked();
  EXPECT_EQ(checked, 1);
}

// Visual styles without their library: every button is drawn the classic way.
class TNoThemeLibrary : public IThemeLibraryLoader {
 public:
  HMODULE Load() override { return nullptr; }
  FARPROC Find(HMODULE, const char*) override { return nullptr; }
};

TEST_F(ButtonBars, ClassicCheckedFillIsTheBlendOfFaceAndHighlight) {
  TNoThemeLibrary none;
  TVisualStyles unthemed(none);
  MakeBottomBar(true, false, 4);
  bottom.UseVisualStyles(unthemed);
  // RDW_UPDATENOW paints before the call returns, so the pixels read below belong to the unthemed
  // drawing.
  RedrawWindow(bottom.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  const RECT r = bottom.Buttons().at(205).rect;
  HDC dc = GetDC(bottom.Handle());
  // Inside the sunken frame, clear of the icon's square.
  const COLORREF fill = GetPixel(dc, r.left + 2, r.top + 2);
  // Same offset inside a button that is not checked, so only the fill differs.
  const COLORREF unchecked = GetPixel(dc, bottom.Buttons().at(206).rect.left + 2, r.top + 2);
  ReleaseDC(bottom.Handle(), dc);
  EXPECT_EQ(fill, BlendColours(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNHIGHLIGHT)));
  EXPECT_EQ(fill, CheckedButtonFill());
  EXPECT_EQ(unchecked, GetSysColor(COLOR_BTNFACE));
}

TEST_F(ButtonBars, RightBarOnRgbTogglesChannels) {
  // Button key k stands for bit 1 << k, and the value 1 means all channels. Three channels can add
  // up to 2 + 4 + 8 = 14, the upper limit here.
  TParameter mask('Chan', 1, 1, 14);
  CRightBar bar;
  ASSERT_TRUE(bar.Create(parent->Handle(), mask, 3));
  EXPECT_EQ(GetDlgCtrlID(bar.Handle()), 128);
  EXPECT_EQ(bar.ButtonCount(), 4);
  RECT c;
  GetClientRect(bar.Handle(), &c);
  EXPECT_EQ(c.right, GetSystemMetrics(SM_CXVSCROLL) - 1);
  // With 17-pixel scroll bars the client area is 16 by 65. The squares are one less than the
  // width, 15, so four stacked from the bottom put red's top at 65 - 60 = 5.
  EXPECT_EQ(c.bottom, 4 * (GetSystemMetrics(SM_CYHSCROLL) - 1) + 1);
  EXPECT_EQ(bar.Buttons().at(0).iconId, 210);
  EXPECT_EQ(bar.Buttons().at(1).iconId, 211);
  EXPECT_EQ(bar.Buttons().at(0).rect.bottom, c.bottom) << "all channels at the bottom";
  EXPECT_EQ(bar.Buttons().at(1).rect.top, c.bottom - 4 * (c.right - 1)) << "red at the top";
  EXPECT_TRUE(bar.Buttons().at(0).Checked());
  UpdateWindow(bar.Handle());

  minihost::TLoopDriver driver;
  const POINT all = CentreOf(bar, 0), green = CentreOf(bar, 2), red = CentreOf(bar, 1);
  // Clicking "all" while it is checked leaves the mask at 1. Green then replaces that 1 with 4
  // rather than adding to it, red adds 2 to make 6, and "all" returns it to 1.
  driver.Do("click all at mask 1", [&] { minihost::ClickAt(all.x, all.y); })
      .Pause(100)
      .Do("click green", [&] { minihost::ClickAt(green.x, green.y); })
      .WaitFor("green alone", [&] { return mask.value == 4; })
      .Do("click red", [&] { minihost::ClickAt(red.x, red.y); })
      .WaitFor("red and green", [&] { return mask.value == 6; })
      .Do("click all", [&] { minihost::ClickAt(all.x, all.y); })
      .WaitFor("all channels", [&] { return mask.value == 1; })
      .Do("away", [&] { MoveTo(parent->Handle(), 300, 150); });
  Run(driver);
  EXPECT_TRUE(bar.Buttons().at(0).Checked());
  EXPECT_FALSE(bar.Buttons().at(2).Checked());
  // 6 is 2 + 4, so red and green are checked while "all" and blue are not.
  mask.SetValue(6);
  EXPECT_FALSE(bar.Buttons().at(0).Checked());
  EXPECT_TRUE(bar.Buttons().at(1).Checked());
  EXPECT_TRUE(bar.Buttons().at(2).Checked());
  EXPECT_FALSE(bar.Buttons().at(3).Checked());
}

TEST_F(ButtonBars, GreyDocumentHasAnEmptyRightBar) {
  TParameter mask('Chan', 1, 1, 1);
  CRightBar bar;
  ASSERT_TRUE(bar.Create(parent->Handle(), mask, 1));
  EXPECT_EQ(bar.ButtonCount(), 0);
  RECT c;
  GetClientRect(bar.Handle(), &c);
  EXPECT_EQ(c.bottom, 0);
  UpdateWindow(bar.Handle());
}

}  // namespace

namespace {

TEST(BarResources, EveryBarIconIs32By32WithItsToolTipText) {
  std::vector<int32_t> ids = {186, 204, 205, 206, 207, 208, 209};
  for (int32_t id = 210; id <= 217; ++id) ids.push_back(id);
  for (int32_t id = 222; id <= 224; ++id) ids.push_back(id);
  for (int32_t id : ids) {
    // With zero sizes, LR_DEFAULTSIZE asks for the system's icon size. LR_SHARED leaves the handle
    // with the system, so it is not destroyed here.
    HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                               IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    ASSERT_TRUE(icon) << "icon " << id;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info)) << id;
    BITMAP bits{};
    GetObjectW(info.hbmMask, sizeof bits, &bits);
    EXPECT_EQ(bits.bmWidth, 32) << id;
    // GetIconInfo makes new bitmaps that the caller must delete; a monochrome icon has only the
    // mask.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_FALSE(LoadResString(id, 0).empty()) << "tool-tip text " << id;
  }
  // Strings looked up by number that have no icon to check.
  for (int32_t id : {20, 32, 130, 1054}) EXPECT_FALSE(LoadResString(id, 0).empty()) << id;
}

}  // namespace

namespace {

class BarsOverViewParameters : public UiFixture {};

// The composite button needs both a filter and a background layer; dropping either one removes it.
// Where it exists, clicking it must bring the view mode to 5, so the parameter's range has to
// reach that far.
TEST_F(BarsOverViewParameters, CompositeButtonOnlyWhereTheViewModeReachesIt) {
  struct Case {
    int32_t kind;
    bool background;
    bool composite;
  } cases[] = {{kPlugInKindFilter, true, true},
               {kPlugInKindFilter, false, false},
               {kPlugInKindSelection, true, false}};
  for (const Case& c : cases) {
    TViewParameters view(host::plugInModeRGBColor, c.kind, c.background);
    CBottomBar bar;
    ASSERT_TRUE(bar.Create(parent->Handle(), view, c.kind == kPlugInKindFilter, c.background));
    EXPECT_EQ(bar.Buttons().count(kCompositeButton) == 1, c.composite) << c.kind << c.background;
    if (!c.composite) continue;
    bar.OnButtonClicked(kCompositeButton);
    EXPECT_EQ(view.viewMode.value, 5);
    EXPECT_EQ(bar.CheckedButton(), kCompositeButton);
  }
}

TEST_F(BarsOverViewParameters, RightBarWritesTheViewsChannelMask) {
  TViewParameters view(host::plugInModeCMYKColor, kPlugInKindFilter, false);
  CRightBar bar;
  ASSERT_TRUE(bar.Create(parent->Handle(), view, host::plugInModeCMYKColor));
  EXPECT_EQ(bar.ButtonCount(), 5);
  // The first click replaces "all channels" with bit 2, and the next two add 4 and 8, giving 14.
  for (int32_t key : {1, 2, 3}) bar.OnButtonClicked(key);
  EXPECT_EQ(view.channelMask.value, 14);
  // The fourth channel would make 14 + 16 = 30, the full set, which is stored as 1 instead.
  bar.OnButtonClicked(4);
  EXPECT_EQ(view.channelMask.value, 1) << "every channel: all channels";
  // "All" is now checked and cannot be pressed again, so a click cannot leave the view without
  // channels.
  EXPECT_FALSE(bar.CanPress(0));
}

}  // namespace
