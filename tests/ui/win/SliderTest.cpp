#include "core/framework/SettingsParameters.h"
#include "core/framework/SliderScale.h"
#include "tests/ui/win/UiFixture.h"
#include "ui/OpacitySlider.h"
#include "ui/Slider.h"

namespace {
using namespace uitest;
using minihost::PressButton;

class Sliders : public UiFixture {};

constexpr RECT kSliderRect{10, 10, 220, 40};  // 210 x 30

TEST_F(Sliders, DoubleSliderLowerHalfMovesThePairUpperHalfTheHighThumb) {
  TDoubleParameter pair('Pair', 50, 100);
  CDoubleSlider slider(&pair);
  ASSERT_TRUE(slider.Create(parent->Handle(), 400, kSliderRect));
  HWND w = slider.Handle();
  minihost::TLoopDriver driver;
  // Lower half, pressed at the low thumb and dragged far right: both move
  // until the high value meets the maximum.
  driver.Do("to the low thumb", [&] { MoveTo(w, SliderPosition(50, 0, 255, {7, 203}), 25); })
      .Pause(40)
      .Do("press low", [] { PressButton(false, true); })
      .WaitFor("tracking the pair", [&] { return slider.Tracking() && slider.MovesPair(); })
      .Do("drag right", [&] { MoveTo(w, 400, 25); })
      .WaitFor("pair at the end", [&] { return pair.High() == 255; })
      .Do("release", [] { PressButton(false, false); })
      .WaitFor("released", [&] { return !slider.Tracking(); })
      // Upper half, dragged far left: the high thumb stops at the low one.
      .Do("to the upper half", [&] { MoveTo(w, 180, 4); })
      .Pause(40)
      .Do("press high", [] { PressButton(false, true); })
      .WaitFor("tracking the high value", [&] { return slider.Tracking() && !slider.MovesPair(); })
      .Do("drag left", [&] { MoveTo(w, -300, 4); })
      .WaitFor("high at the low thumb", [&] { return pair.High() == pair.Low(); })
      .Do("release", [] { PressButton(false, false); })
      .WaitFor("released", [&] { return !slider.Tracking(); });
  Run(driver);
  EXPECT_EQ(pair.Low(), 205) << "the pair kept its distance of 50";
  EXPECT_EQ(pair.High(), 205);
  EXPECT_FALSE(slider.HoldsCapture());
}

TEST_F(Sliders, ParameterChangeRewritesTheLabelAndNeedsARange) {
  TParameter size('Size', 50, 1, 100);
  CSlider slider(&size);
  ASSERT_TRUE(slider.Create(parent->Handle(), 401, kSliderRect));
  HWND label = CreateWindowW(L"STATIC", L"-", WS_CHILD | WS_VISIBLE, 10, 50, 80, 20,
                             parent->Handle(), nullptr, nullptr, nullptr);
  slider.SetLabelWindow(label);
  size.SetValue(75);
  wchar_t text[32] = L"";
  GetWindowTextW(label, text, 32);
  EXPECT_STREQ(text, L"74%");

  // Without a parameter: nothing is divided by the empty range, the label stays.
  CSlider none(nullptr);
  ASSERT_TRUE(none.Create(parent->Handle(), 402, {10, 60, 220, 90}));
  none.SetLabelWindow(label);
  none.ParameterChanged(0);
  none.TrackTo(50);
  GetWindowTextW(label, text, 32);
  EXPECT_STREQ(text, L"74%");
  EXPECT_EQ(none.GetValue(), 0);
  DestroyWindow(label);
}

TEST_F(Sliders, NarrowTrackTakesPressesWithoutAValue) {
  TParameter size('Size', 50, 1, 100);
  CSlider slider(&size);
  // Narrower than the thumb: the track has no span at all.
  ASSERT_TRUE(slider.Create(parent->Handle(), 403, {10, 10, 19, 40}));
  slider.TrackTo(12);
  EXPECT_EQ(size.value, 50);
  UpdateWindow(slider.Handle());

  // The opacity slider's label and percentage leave no track at all.
  TParameter opacity(1041, 128, 0, 255);
  COpacitySlider narrow(&opacity);
  ASSERT_TRUE(narrow.Create(parent->Handle(), 130, {10, 50, 60, 72}));
  RedrawWindow(narrow.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  narrow.BeginTrack({20, 10});
  narrow.TrackTo(30);
  narrow.EndTrack({30, 10});
  EXPECT_EQ(opacity.value, 128);
}

TEST_F(Sliders, OpacitySliderLeavesTheViewAloneUntilRelease) {
  TParameter opacity(1041, 128, 0, 255);
  TCounter view(&opacity);
  COpacitySlider slider;
  slider.Observe(opacity);
  ASSERT_TRUE(slider.Create(parent->Handle(), 130, {10, 10, 330, 32}));
  UpdateWindow(slider.Handle());
  HWND w = slider.Handle();
  int32_t heldWhileDragging = -1;
  minihost::TLoopDriver driver;
  driver.Do("to the slider", [&] { MoveTo(w, 200, 16); })
      .Pause(40)
      .Do("press", [] { PressButton(false, true); })
      .WaitFor("tracking", [&] { return slider.Tracking(); })
      .Do("drag", [&] { MoveTo(w, 120, 16); })
      .WaitFor("held value moved", [&] { return slider.HeldValue() != 128 && slider.GetValue() != 128; })
      .Pause(600)  // a tick of the held thumb's timer changes nothing
      .Do("note", [&] { heldWhileDragging = slider.HeldValue(); })
      .Do("release", [] { PressButton(false, false); })
      .WaitFor("released", [&] { return !slider.Tracking(); });
  driver.Start();
  // The view's opacity while the thumb is held, seen from the loop.
  std::vector<int32_t> seen;
  const DWORD start = GetTickCount();
  MSG m;
  while (!driver.Finished() && GetTickCount() - start < 15000) {
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    if (slider.Tracking()) seen.push_back(opacity.value);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  EXPECT_EQ(driver.Failure(), "");
  ASSERT_FALSE(seen.empty());
  for (int32_t v : seen) EXPECT_EQ(v, 128) << "the view's opacity moved during the drag";
  EXPECT_NE(heldWhileDragging, 128);
  EXPECT_EQ(opacity.value, heldWhileDragging) << "committed on release";
  EXPECT_EQ(view.count, 1);
  EXPECT_GT(slider.LabelWidth(), 0);
}

}  // namespace

namespace {

TEST_F(Sliders, RampSlidersHandTheirTrackToTheHostDisplay) {
  TDoubleParameter brush('Brsh', 40, 200);
  TBrushEdgeAndSizeSlider size(&brush);
  TThresholdAndTransitionSlider threshold(&*ThresholdTransition);
  ASSERT_TRUE(size.Create(parent->Handle(), 410, kSliderRect));
  ASSERT_TRUE(threshold.Create(parent->Handle(), 411, {10, 50, 220, 80}));
  auto& displays = host.host.displays;
  // The inner track of a 210 x 30 double slider: the track {5, 13, 205, 24}
  // inside its sunken frame and its black frame.
  const host::HVRect inner{15, 7, 22, 203};
  struct Case {
    CDoubleSlider& slider;
    bool masked;
  } cases[] = {{size, false}, {threshold, true}};
  for (const Case& c : cases) {
    displays.clear();
    RedrawWindow(c.slider.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ASSERT_EQ(displays.size(), 1u) << (c.masked ? "threshold" : "brush");
    const minihost::TDisplayCall& call = displays[0];
    EXPECT_EQ(call.map.bounds.top, inner.top);
    EXPECT_EQ(call.map.bounds.left, inner.left);
    EXPECT_EQ(call.map.bounds.bottom, inner.bottom);
    EXPECT_EQ(call.map.bounds.right, inner.right);
    EXPECT_EQ(call.map.imageMode, host::plugInModeGrayScale);
    EXPECT_EQ(call.hasMask, c.masked);
  }
  // A brush pair with the high value below the low one has no ramp to show.
  brush.high = 10;
  displays.clear();
  RedrawWindow(size.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_TRUE(displays.empty());
}

}  // namespace
