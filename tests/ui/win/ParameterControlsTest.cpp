/*
 * Exercises check boxes, custom-font labels and the size grip as real child windows of the
 * fixture's parent. For the check boxes, values travel both ways: clicks and messages reach the
 * parameter through the box, and a changed parameter reaches the box through observation. The
 * label tests read font descriptions and drawn pixels, and the grip test reads the current cursor.
 * The decontaminate tests also work on state shared beyond one test: the setting, the colour lists
 * and a replaceable test of whether decontamination is possible.
 */
#include "core/framework/SettingsParameters.h"
#include "core/host/DocumentChannels.h"
#include "keepdrop/KeepDropColourLists.h"
#include "tests/support/win/WindowPixels.h"
#include "tests/ui/win/UiFixture.h"
#include "ui/ParameterControls.h"

#include <algorithm>
#include <vector>

namespace {
using namespace uitest;

class ParameterControls : public UiFixture {};

// Counts the check states that came back through BM_SETCHECK.
class TWatchedCheckBox : public TParameterCheckBox {
 public:
  int setChecks = 0;

 protected:
  // Counts first and then passes the state on, so the box still behaves as its base class does.
  void OnSetCheck(int32_t state) override {
    ++setChecks;
    TParameterCheckBox::OnSetCheck(state);
  }
};

// The result is in screen coordinates, as GetWindowRect reports them.
POINT Centre(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST_F(ParameterControls, CheckBoxClickWritesItsParameterAndAChangeSetsTheBox) {
  TParameter flag('Flag', 0, 0, 1);
  TWatchedCheckBox box;
  // This registration is the only link made between the two, and both directions below run over
  // it. The parameter is declared first and so outlives the box.
  flag.AddObserver(&box);
  ASSERT_TRUE(box.Create(parent->Handle(), 300, {10, 10, 200, 30}, L"Flag"));
  const POINT at = Centre(box.Handle());
  minihost::TLoopDriver driver;
  // Each WaitFor holds the script until the parameter has followed, so the second click cannot
  // overtake the first.
  driver.Do("click", [&] { minihost::ClickAt(at.x, at.y); })
      .WaitFor("parameter on", [&] { return flag.value == 1; })
      .Do("click again", [&] { minihost::ClickAt(at.x, at.y); })
      .WaitFor("parameter off", [&] { return flag.value == 0; });
  Run(driver);
  // Whether the system's click came back through BM_SETCHECK or was caught
  // after the button went up, the parameter followed.
  RecordProperty("clicksThroughSetCheck", box.setChecks);

  flag.SetValue(1);
  EXPECT_EQ(box.CheckState(), BST_CHECKED);
  flag.SetValue(0);
  EXPECT_EQ(box.CheckState(), BST_UNCHECKED);
  // An indeterminate state written into a 0..1 parameter is stored as 1.
  SendMessageW(box.Handle(), BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(flag.value, 1);
}

TEST_F(ParameterControls, CheckBoxWithoutParameterShowsUncheckedAfterNotification) {
  TParameterCheckBox box;
  ASSERT_TRUE(box.Create(parent->Handle(), 301, {10, 10, 200, 30}, L"None"));
  SendMessageW(box.Handle(), BM_CLICK, 0, 0);
  // Whatever state the click left, a notification with no parameter behind it must end in an
  // unchecked box.
  box.ParameterChanged(0);
  EXPECT_EQ(box.CheckState(), BST_UNCHECKED);
}

TKeepDropColour Sampled(uint16_t grey) {
  TKeepDropColour c;
  const uint16_t pixel[4] = {grey, grey, grey, 0};
  c.AddPixel(pixel);
  return c;
}

TEST_F(ParameterControls, DecontaminateBoxFollowsKeepAndDropColours) {
  ASSERT_TRUE(HasCompositeWritePort()) << "the filter may write colour";
  // Turned on before the box exists, so an unchecked box in the first steps can only come from
  // missing colours.
  Decontaminate->SetValue(1);
  TDecontaminateCheckBox box;
  ASSERT_TRUE(box.Create(parent->Handle(), 302, {10, 10, 200, 30}, L"Decontaminate"));
  struct Expect {
    const char* after;
    bool checked, enabled;
    int32_t deco;
  };
  // Nothing here calls Update, so the box has to follow changes of the colour lists and of the
  // setting by itself. The stored setting is compared as well, because an unchecked box must not
  // write 0 back into it.
  auto check = [&](const Expect& e) {
    EXPECT_EQ(box.CheckState() == BST_CHECKED, e.checked) << e.after;
    EXPECT_EQ(IsWindowEnabled(box.Handle()) != FALSE, e.enabled) << e.after;
    EXPECT_EQ(Decontaminate->value, e.deco) << e.after;
  };
  check({"no colours: offered nowhere, the setting kept", false, false, 1});
  auto keepSet = KeepColours->SetsBegin();
  KeepColours->InsertColour(keepSet, keepSet->colours.end(), Sampled(200));
  check({"keep colour alone", false, false, 1});
  auto dropSet = DropColours->SetsBegin();
  auto drop = DropColours->InsertColour(dropSet, dropSet->colours.end(), Sampled(20));
  check({"keep and drop colours", true, true, 1});
  DropColours->EraseColour(drop);
  check({"the last drop colour removed", false, false, 1});
  // Fetched afresh, so nothing relies on the earlier iterator surviving the erase.
  dropSet = DropColours->SetsBegin();
  DropColours->InsertColour(dropSet, dropSet->colours.end(), Sampled(30));
  check({"a drop colour again", true, true, 1});
  Decontaminate->SetValue(0);
  check({"the setting off", false, true, 0});
  SendMessageW(box.Handle(), BM_CLICK, 0, 0);
  check({"a click while possible", true, true, 1});
}

TEST_F(ParameterControls, DecontaminateBoxTableThroughTheTestSeam) {
  // Static storage lets the lambda read it without a capture, while the loop changes the answer
  // from row to row.
  static bool possible = false;
  SetDecontaminationTestForTests([] { return possible; });
  TDecontaminateCheckBox box;
  ASSERT_TRUE(box.Create(parent->Handle(), 303, {10, 10, 200, 30}, L"Decontaminate"));
  // The tick needs both a possible decontamination and a setting of 1; enabling follows
  // possibility alone. The row {false, 1} comes again after {true, 1}, so the box is also seen
  // going from ticked and enabled back to neither.
  struct Case {
    bool possible;
    int32_t deco;
    bool checked, enabled;
  } cases[] = {{false, 0, false, false}, {false, 1, false, false}, {true, 0, false, true},
               {true, 1, true, true},    {false, 1, false, false}};
  for (const Case& c : cases) {
    possible = c.possible;
    Decontaminate->SetValue(c.deco);
    // Between the last two rows the setting stays 1 and only the static changes, which notifies
    // nobody, so the box has to be told to look again.
    box.Update();
    EXPECT_EQ(box.CheckState() == BST_CHECKED, c.checked) << c.possible << " " << c.deco;
    EXPECT_EQ(IsWindowEnabled(box.Handle()) != FALSE, c.enabled) << c.possible << " " << c.deco;
    EXPECT_EQ(Decontaminate->value, c.deco) << "the stored setting stays";
  }
  // Takes the replacement out, which would otherwise go on answering for later tests in this
  // process.
  SetDecontaminationTestForTests(nullptr);
}

// The dark pixels' extent in a window's client area: the rightmost column
// and the lowest row holding ink, -1 when there is none.
struct TInk {
  int right = -1, bottom = -1;
};
TInk InkOf(HWND window, int width, int height) {
  const std::vector<uint32_t> pixels = ClientPixels(window, width, height);
  TInk ink;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
      // A pixel is ink when its three channels sum to less than 288: grey 95 gives 285 and counts,
      // grey 96 gives 288 and does not. Paler smoothed edges are thus left out.
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96) {
        ink.right = std::max(ink.right, x);
        ink.bottom = std::max(ink.bottom, y);
      }
    }
  return ink;
}

TEST_F(ParameterControls, CustomFontTextShowsOnOneLineWithAmpersandsAsALabelTakesThem) {
  CStaticWithCustomFont prefixed(L"", 0), longer(L"", 0);
  ASSERT_TRUE(prefixed.Create(parent->Handle(), 305, {10, 10, 250, 40}, L"&&&&&&&&"));
  // Only 60 pixels wide but 100 high, so a wrapped text would have room to show its second line.
  ASSERT_TRUE(longer.Create(parent->Handle(), 306, {10, 60, 70, 160}, L"ww ww ww ww ww ww ww"));
  UpdateWindow(prefixed.Handle());
  UpdateWindow(longer.Handle());
  // The text's font, measured on the screen.
  const LOGFONTW description = prefixed.PaintFont();
  HFONT font = CreateFontIndirectW(&description);
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, font);
  SIZE four{}, three{};
  // Measuring takes ampersands literally, while a label draws each pair as one. The eight in the
  // text should therefore end between the widths of three and of four.
  GetTextExtentPoint32W(screen, L"&&&&", 4, &four);
  GetTextExtentPoint32W(screen, L"&&&", 3, &three);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen, &metrics);
  // The old font goes back in first, because a font must not be deleted while it is selected into
  // a device context.
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  DeleteObject(font);
  const TInk amp = InkOf(prefixed.Handle(), 240, 30);
  EXPECT_GT(amp.right, three.cx - 2) << "four ampersands are drawn";
  EXPECT_LE(amp.right, four.cx + 1) << "each pair of ampersands is one ampersand";
  const TInk words = InkOf(longer.Handle(), 60, 100);
  // Without this check an empty picture would pass the next one, since -1 is below any text
  // height.
  EXPECT_GE(words.bottom, 0);
  EXPECT_LT(words.bottom, metrics.tmHeight) << "a long text is not wrapped onto a second line";
}

TEST_F(ParameterControls, CustomFontKeepsTheDefaultFaceInAnyLetterCase) {
  LOGFONTW gui{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
  // The name now differs from the stock font's in letter case alone. EXPECT_STREQ minds case, so
  // merely echoing the name given would fail wherever the stock name has small letters.
  std::wstring upper = gui.lfFaceName;
  for (wchar_t& ch : upper) ch = wchar_t(towupper(ch));
  CStaticWithCustomFont same(upper, CStaticWithCustomFont::kBold);
  EXPECT_STREQ(same.PaintFont().lfFaceName, gui.lfFaceName);
  EXPECT_EQ(same.PaintFont().lfWeight, FW_BOLD);
  EXPECT_FALSE(same.PaintFont().lfItalic);
  CStaticWithCustomFont other(L"Courier New", CStaticWithCustomFont::kItalic);
  EXPECT_STREQ(other.PaintFont().lfFaceName, L"Courier New");
  EXPECT_EQ(other.PaintFont().lfWeight, FW_NORMAL);
  EXPECT_TRUE(other.PaintFont().lfItalic);
  // The descriptions above were read before any window existed; only here is one made and painted.
  ASSERT_TRUE(other.Create(parent->Handle(), 304, {10, 40, 200, 60}, L"Text", SS_RIGHT));
  UpdateWindow(other.Handle());
}

TEST_F(ParameterControls, SizeGripShowsTheArrowWhileDisabled) {
  CSizeGrip grip;
  ASSERT_TRUE(grip.Create(parent->Handle()));
  EXPECT_EQ(GetDlgCtrlID(grip.Handle()), 132);
  // Sent by hand, so the outcome does not depend on where the mouse is. The low word of the last
  // argument is the hit-test code and the high word the mouse message.
  SendMessageW(grip.Handle(), WM_SETCURSOR, WPARAM(grip.Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  // Loading a system cursor again gives the same shared handle, which is why handles can be
  // compared.
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, MAKEINTRESOURCEW(32642)));
  EnableWindow(grip.Handle(), FALSE);
  SendMessageW(grip.Handle(), WM_SETCURSOR, WPARAM(grip.Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
}

}  // namespace
