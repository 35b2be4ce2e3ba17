// The tool option panes in-process: every control a pane's template holds is
// taken into its bound object, follows its parameter and writes it back; a
// control bound to a template item draws and drags as one that made its own
// window; and the options palette shows one pane at a time, the current
// tool's, without touching a pane that two tools share.
#include "core/framework/OptionsPaletteRules.h"
#include "core/framework/SettingsParameters.h"
#include "core/framework/SliderScale.h"
#include "tests/ui/win/UiFixture.h"
#include "tools/Toolbox.h"
#include "ui/OptionsPalette.h"
#include "ui/OptionsPane.h"
#include "ui/PaletteRegistry.h"

#include <windowsx.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace uitest;

// Fixture for the tests below. One of them installs a process-wide decontamination test, so the
// cleanup sits in TearDown, which runs even when an ASSERT leaves the test early.
class OptionsPanes : public UiFixture {
 protected:
  void TearDown() override {
    // Cleared before the base class tears down, so that a later test does not inherit the stub.
    SetDecontaminationTestForTests(nullptr);
    UiFixture::TearDown();
  }
};

// Handles what is queued and returns once the queue is empty, without waiting. Messages posted by
// a handler during the loop are picked up too, because the queue is peeked again after each
// dispatch.
void Pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// A null window gives an empty string, so a missing display fails the comparison with a percentage
// instead of crashing the test. Text beyond 63 characters is cut.
std::string Text(HWND w) {
  char text[64] = "";
  if (w) GetWindowTextA(w, text, sizeof text);
  return text;
}

// The division truncates, and the expected texts rely on it: 120 of 255 gives 47%, 40 gives 15%,
// 175 gives 68%. The whole must not be zero.
std::string Percent(int64_t part, int64_t whole) { return std::to_string(part * 100 / whole) + "%"; }

// The client origin is 0,0, so right and bottom serve directly as width and height in the callers.
RECT Client(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  return r;
}

// A press at (x, y), moves to `to` and the release there, posted to the
// control and then handled.
void PostedDrag(HWND w, int x, int y, int to) {
  // Posting puts the press, both moves and the release in the queue before the control handles the
  // first of them. A control that reads the queue itself while it tracks the mouse can therefore
  // find the rest of the drag there.
  PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((x + to) / 2, y));
  PostMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, y));
  PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(to, y));
  Pump();
}

TEST_F(OptionsPanes, EveryBoundControlFollowsItsParameterAndADragOrClickWritesIt) {
  // The stub answers true for the whole run over the panes; TearDown takes it away again.
  SetDecontaminationTestForTests([] { return true; });
  // Counts the bindings that got through their checks. The total compared at the end keeps an
  // empty or shortened binding table from passing unnoticed.
  int32_t checked = 0;
  for (int32_t templateId : kOptionsPaneOrder) {
    TOptionsPane pane(templateId);
    ASSERT_TRUE(pane.Create(parent->Handle())) << templateId;
    ShowWindow(pane.Handle(), SW_SHOW);
    Pump();
    for (const TOptionsBinding& b : OptionsPaneBindings(templateId)) {
      const std::string at = std::to_string(templateId) + "/" + std::to_string(b.controlId);
      HWND item = pane.Item(b.controlId);
      ASSERT_NE(item, nullptr) << at;
      // A display id of 0 means the binding has no such text, which leaves the handle null.
      HWND first = b.firstDisplay ? pane.Item(b.firstDisplay) : nullptr;
      HWND second = b.secondDisplay ? pane.Item(b.secondDisplay) : nullptr;
      const RECT c = Client(item);
      switch (b.kind) {
        case EOptionsControl::kSlider: {
          TParameter* p = FindOptionsParameter(b.key);
          ASSERT_NE(p, nullptr) << at;
          CSlider* s = pane.Slider(b.controlId);
          ASSERT_NE(s, nullptr) << at;
          EXPECT_EQ(s->Handle(), item) << at << ": the template's own window";
          const int32_t range = p->maximum - p->minimum;
          // The display shows the position within the range and not the raw value. With a range of
          // 100 the parameter stands 33 above its minimum and the text must read 33%.
          p->SetValue(p->minimum + range / 3);
          EXPECT_EQ(Text(first), Percent(range / 3, range)) << at;
          // The drag ends 40 pixels past the right edge, so the value has to stop at the maximum.
          // The one after it overshoots on the left in the same way.
          PostedDrag(item, c.right / 2, c.bottom - 2, c.right + 40);
          EXPECT_EQ(p->value, p->maximum) << at;
          EXPECT_EQ(Text(first), "100%") << at;
          PostedDrag(item, c.right / 2, c.bottom - 2, -40);
          EXPECT_EQ(p->value, p->minimum) << at;
          EXPECT_EQ(Text(first), "0%") << at;
          EXPECT_FALSE(s->Tracking()) << at;
          break;
        }
        case EOptionsControl::kBrushSlider:
        case EOptionsControl::kThresholdSlider: {
          auto* pair = dynamic_cast<TDoubleParameter*>(FindOptionsParameter(b.key));
          ASSERT_NE(pair, nullptr) << at;
          ASSERT_NE(pane.Slider(b.controlId), nullptr) << at;
          EXPECT_EQ(pane.Slider(b.controlId)->Handle(), item) << at;
          // The two fields are written directly, so the observers must be notified by hand before
          // the displays can follow.
          pair->value = 40;
          pair->high = 120;
          pair->NotifyObservers();
          EXPECT_EQ(Text(first), Percent(120, 255)) << at << ": the upper thumb";
          EXPECT_EQ(Text(second), Percent(40, 255)) << at << ": the lower thumb";
          // The lower half moves the pair to the end, the upper half the
          // high thumb alone down to the low one.
          PostedDrag(item, c.right / 2, c.bottom - 2, c.right + 40);
          // The pair starts at 40 and 120, a spread of 80. The high thumb stops at 255 and the low
          // one keeps its distance, which gives 175.
          EXPECT_EQ(pair->High(), 255) << at;
          EXPECT_EQ(pair->Low(), 175) << at;
          EXPECT_EQ(Text(first), "100%") << at;
          // One pixel below the top edge is in the upper half, so the low thumb stays at 175 and
          // stops the high one there. Both texts then read 68%.
          PostedDrag(item, c.right / 2, 1, -40);
          EXPECT_EQ(pair->High(), 175) << at;
          EXPECT_EQ(Text(first), Percent(175, 255)) << at;
          EXPECT_EQ(Text(second), Percent(175, 255)) << at;
          break;
        }
        case EOptionsControl::kCheckBox:
        case EOptionsControl::kDecontaminate: {
          // The decontaminate binding is checked against the global parameter and not looked up by
          // key.
          TParameter* p = b.kind == EOptionsControl::kCheckBox ? FindOptionsParameter(b.key) : &*Decontaminate;
          ASSERT_NE(p, nullptr) << at;
          TParameterCheckBox* box = pane.CheckBox(b.controlId);
          ASSERT_NE(box, nullptr) << at;
          EXPECT_EQ(box->Handle(), item) << at;
          // First the parameter drives the box, then the click drives the parameter. Starting from
          // 1 means the click must bring both back to 0.
          p->SetValue(1);
          EXPECT_EQ(box->CheckState(), BST_CHECKED) << at;
          SendMessageW(item, BM_CLICK, 0, 0);
          Pump();
          EXPECT_EQ(p->value, 0) << at;
          EXPECT_EQ(box->CheckState(), BST_UNCHECKED) << at;
          break;
        }
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, 19);
}

// Runs the draw callback on an off-screen bitmap the size of the window's client area and returns
// its pixels, top row first. Two pictures compare equal only when size and every pixel agree.
std::vector<uint32_t> Picture(HWND w, const std::function<void(HDC)>& draw) {
  const RECT c = Client(w);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen DC, because a fresh memory DC holds a one-pixel monochrome bitmap and
  // would yield a monochrome one.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, c.right, c.bottom);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // Gives pixels the control leaves untouched a defined colour, so the comparison does not depend
  // on leftover bitmap contents.
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  draw(dc);
  // GetDIBits requires that the bitmap is not selected into a DC, so it is taken out first.
  SelectObject(dc, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = c.right;
  // A negative height asks for the rows from top to bottom.
  info.bmiHeader.biHeight = -c.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<uint32_t> pixels(size_t(c.right) * size_t(c.bottom));
  GetDIBits(dc, bitmap, 0, UINT(c.bottom), pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// Both sliders are attached to the same parameter, so one value must give one picture. Each is
// then dragged from the same starting value, and the results are compared.
TEST_F(OptionsPanes, ATemplateBoundSliderDrawsAndDragsAsOneThatMadeItsOwnWindow) {
  const struct {
    const char* name;
    int32_t templateId, controlId;
  } cases[] = {{"single", kAirbrushPane, 515}, {"brush pair", kAirbrushPane, 510}, {"thresholds", kMagicWandPane, 511}};
  for (const auto& k : cases) {
    TOptionsPane pane(k.templateId);
    ASSERT_TRUE(pane.Create(parent->Handle())) << k.name;
    ShowWindow(pane.Handle(), SW_SHOW);
    CSlider* bound = pane.Slider(k.controlId);
    ASSERT_NE(bound, nullptr) << k.name;
    const RECT c = Client(bound->Handle());
    TParameter* p = nullptr;
    for (const TOptionsBinding& b : OptionsPaneBindings(k.templateId))
      if (b.controlId == k.controlId) p = FindOptionsParameter(b.key);
    ASSERT_NE(p, nullptr) << k.name;
    auto* pair = dynamic_cast<TDoubleParameter*>(p);
    std::unique_ptr<CSlider> own;
    if (!pair) own = std::make_unique<CSlider>(p);
    else if (k.controlId == 510) own = std::make_unique<TBrushEdgeAndSizeSlider>(pair);
    else own = std::make_unique<TThresholdAndTransitionSlider>(pair);
    // Takes the size of the bound slider's client area, since pictures of different sizes could
    // not be equal.
    ASSERT_TRUE(own->Create(parent->Handle(), 900, {300, 20, 300 + c.right, 20 + c.bottom})) << k.name;
    auto draw = [&](CSlider& s) {
      return Picture(s.Handle(), [&](HDC dc) {
        // A double slider is drawn through DrawDouble, a single one through Draw.
        if (auto* d = dynamic_cast<CDoubleSlider*>(&s)) d->DrawDouble(dc);
        else s.Draw(dc, false);
      });
    };
    if (pair) {
      pair->value = 60;
      pair->high = 90;
      pair->NotifyObservers();
    } else {
      p->SetValue(p->minimum + (p->maximum - p->minimum) / 4);
    }
    const auto before = draw(*bound);
    EXPECT_EQ(before, draw(*own)) << k.name;
    // The same drag on either gives the same value, and the same picture.
    const int32_t from = c.right / 2, to = c.right * 3 / 4;
    PostedDrag(bound->Handle(), from, c.bottom - 2, to);
    // For a pair, value is the low thumb; a single slider has no high one, and 0 stands in for it.
    const int32_t low = p->value, high = pair ? pair->high : 0;
    // Proves that the drag moved something; otherwise two sliders that ignore the mouse would pass
    // the comparisons below.
    EXPECT_NE(draw(*bound), before) << k.name;
    // Back to the starting value, so the second drag does not begin where the first one ended.
    if (pair) {
      pair->value = 60;
      pair->high = 90;
      pair->NotifyObservers();
    } else {
      p->SetValue(p->minimum + (p->maximum - p->minimum) / 4);
    }
    PostedDrag(own->Handle(), from, c.bottom - 2, to);
    EXPECT_EQ(p->value, low) << k.name;
    if (pair) EXPECT_EQ(pair->high, high) << k.name;
    EXPECT_EQ(draw(*bound), draw(*own)) << k.name;
  }
}

// The visible pane of the palette, by its template; 0 for none, -1 for more
// than one.
int32_t VisiblePane() {
  // Tools can share a pane, so the loop compares template ids instead of counting hits: 3220 and
  // 3240 both find 110, which is still one pane.
  int32_t shown = 0;
  for (int32_t tool : {0, 3220, 3240, 3260, 3270, 3280, 3290, 3300, 3310, 3315, 3320, 3330, 3340, 3350, 3360, 3375,
                       3376}) {
    TOptionsPane* pane = OptionsPaneForTool(tool);
    // Reads the pane's own style bit. IsWindowVisible would also depend on whether the parent
    // windows are shown.
    if (!pane || !(GetWindowLongW(pane->Handle(), GWL_STYLE) & WS_VISIBLE)) continue;
    if (shown && shown != pane->TemplateId()) return -1;
    shown = pane->TemplateId();
  }
  return shown;
}

TEST_F(OptionsPanes, ThePaletteShowsTheCurrentToolsPaneAndLeavesASharedPaneAlone) {
  EXPECT_EQ(OptionsPaneForTool(3270), nullptr) << "no pane set without the palette";
  const TPaletteRegistry::TRow rows[] = {
      {kOptionsPalette, [] { return MakePalette<TOptionsPalette>(kOptionsPalette); },
       [](FPaletteWindow* p) { OptionsPalette = p; }},
  };
  CreatePalettesFrom(rows, 1);
  auto* palette = dynamic_cast<TOptionsPalette*>(OptionsPalette);
  ASSERT_NE(palette, nullptr);
  palette->Show();
  EXPECT_EQ(VisiblePane(), kNoOptionsPane);
  EXPECT_FALSE(GetWindowLongW(palette->Handle(), GWL_STYLE) & WS_THICKFRAME);

  // Every control of every pane lies inside the palette's client area.
  RECT client = Client(palette->Handle());
  // One tool for each of the twelve templates, 106 to 117.
  for (int32_t tool : {3310, 3360, 3270, 3330, 3220, 3340, 3260, 3280, 3376, 3300, 0, 3375}) {
    TOptionsPane* pane = OptionsPaneForTool(tool);
    ASSERT_NE(pane, nullptr) << tool;
    for (HWND c = GetWindow(pane->Handle(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      RECT r{};
      GetWindowRect(c, &r);
      // Converts both corners from screen to palette client coordinates. Right and bottom are
      // exclusive, so they may equal the client size.
      MapWindowPoints(nullptr, palette->Handle(), reinterpret_cast<POINT*>(&r), 2);
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
          << pane->TemplateId() << "/" << GetDlgCtrlID(c);
    }
  }

  // The order of the rows matters, because sameAsBefore compares a row with the one above it.
  // Going from 3220 to 3240 stays on pane 110 and must not hide or show it again, while 3340 then
  // brings 111.
  const struct {
    int32_t tool, pane;
    bool sameAsBefore;
  } steps[] = {
      {3270, 117, false}, {3220, 110, false}, {3240, 110, true},  {3340, 111, false}, {3350, 111, true},
      {3290, 109, false}, {3315, 109, true},  {3320, 109, true},  {0, 109, true},     {3310, 107, false},
      {3360, 108, false}, {3330, 106, false}, {3260, 116, false}, {3280, 115, false}, {3376, 113, false},
      {3300, 114, false}, {3375, 112, false},
  };
  for (const auto& s : steps) {
    TOptionsPane* pane = OptionsPaneForTool(s.tool);
    ASSERT_NE(pane, nullptr) << s.tool;
    // Taken before the tool is selected, so that even a hide followed by a show, which leaves the
    // pane visible, is noticed.
    const int32_t changes = pane->VisibilityChanges();
    TToolbox::SelectTool(uint32_t(s.tool));
    EXPECT_EQ(VisiblePane(), s.pane) << s.tool;
    EXPECT_EQ(pane->VisibilityChanges() == changes, s.sameAsBefore) << s.tool;
  }
  // A tool of no pane hides the shown one and shows none.
  TToolbox::SelectTool(3230);
  EXPECT_EQ(VisiblePane(), 0);
  // A pane must also come back after a tool that showed none.
  TToolbox::SelectTool(3260);
  EXPECT_EQ(VisiblePane(), kMagicBrushPane);
  DestroyPalettes();
  // The lookup must return null again once the palette is gone, as it did before the palette was
  // made.
  EXPECT_EQ(OptionsPaneForTool(3260), nullptr);
}

}  // namespace
